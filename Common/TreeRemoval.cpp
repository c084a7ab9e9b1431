#include "TreeRemoval.h"

#include <linux/openat2.h>
#include <sys/syscall.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace TreeRemoval {

namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int openBeneath(int dirFd, const std::string &name, bool sameFileSystem, int flags)
{
    open_how how{};
    how.flags = static_cast<uint64_t>(flags);
    how.resolve =
        RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS | (sameFileSystem ? RESOLVE_NO_XDEV : 0);
    const long opened = ::syscall(SYS_openat2, dirFd, name.c_str(), &how, sizeof how);
    if (opened >= 0 || errno != ENOSYS)
        return static_cast<int>(opened);
    // Kernels before 5.6: one component at a time, never a link.
    if (name.find('/') != std::string::npos || name == "..") {
        errno = EINVAL;
        return -1;
    }
    return ::openat(dirFd, name.c_str(), flags);
}

// A descriptor that only names the folder (no read right needed), opened as folders are.
int openPathBeneath(int dirFd, const std::string &name, bool sameFileSystem)
{
    return openBeneath(dirFd, name, sameFileSystem, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// One folder on the way down: its descriptor (-1 while let go), identity, name in its parent
// and what is left of its listing. Nothing here grows with the depth: paths are put together
// only for a failure.
struct Folder
{
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
    uid_t owner = 0;
    mode_t mode = 0;
    std::string name;
    bool listed = false;
    bool incomplete = false; // something inside stays
    std::vector<std::string> children;
    size_t next = 0;
};

class Walk
{
public:
    Walk(int parentFd, const std::string &path, const Options &options)
        : m_parentFd(parentFd), m_path(path), m_options(options)
    { }
    ~Walk()
    {
        for (size_t index = m_firstOpen; index < m_stack.size(); ++index)
            closeFolder(m_stack[index]);
    }
    Walk(const Walk &) = delete;
    Walk &operator=(const Walk &) = delete;

    Result run(const std::string &name, const struct stat &seen)
    {
        if (!S_ISDIR(seen.st_mode)) {
            if (::unlinkat(m_parentFd, name.c_str(), 0) == 0)
                removedOne();
            else
                fail(Failure::Kind::failed, errno, m_path);
            return std::move(m_result);
        }
        if (!descend(m_parentFd, name, seen))
            return std::move(m_result);
        while (!m_stack.empty() && !m_stopped)
            step();
        return std::move(m_result);
    }

private:
    void step()
    {
        Folder &folder = m_stack.back();
        if (!folder.listed) {
            list(folder);
            return;
        }
        // Asked on every step, down and up: a long chain is climbed back one folder a step.
        if (m_options.cancelled && m_options.cancelled()) {
            fail(Failure::Kind::cancelled, ECANCELED, pathOf(m_stack.size()));
            m_stopped = true;
            return;
        }
        if (folder.next < folder.children.size()) {
            const std::string child = folder.children[folder.next++];
            removeChild(folder.fd, child);
            return;
        }
        ascend();
    }

    // The path of the folder at `depth` (1 the entry itself), or of the entry `child` in it.
    std::string pathOf(size_t depth, const std::string &child = {}) const
    {
        std::string path = m_path;
        for (size_t index = 1; index < depth && index < m_stack.size(); ++index)
            path += '/' + m_stack[index].name;
        if (!child.empty())
            path += '/' + child;
        return path;
    }

    // Removes a file or link at once; opens a folder and goes down into it.
    void removeChild(int fd, const std::string &name)
    {
        struct stat seen
        { };
        if (::fstatat(fd, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                fail(Failure::Kind::failed, errno, pathOf(m_stack.size(), name));
            return;
        }
        if (S_ISDIR(seen.st_mode)) {
            if (m_options.beforeOpeningFolder)
                m_options.beforeOpeningFolder(pathOf(m_stack.size(), name));
            descend(fd, name, seen);
            return;
        }
        if (::unlinkat(fd, name.c_str(), 0) == 0)
            removedOne();
        else if (errno != ENOENT)
            fail(Failure::Kind::failed, errno, pathOf(m_stack.size(), name));
    }

    // Opens the folder `name` below `fd`, which must be the one `seen` describes, and puts
    // it on the stack.
    bool descend(int fd, const std::string &name, const struct stat &seen)
    {
        int opened = openFolderBeneath(fd, name, m_options.stayOnFileSystem);
        if (opened < 0 && errno == EACCES && m_options.grantOwnerRights && seen.st_uid == ::geteuid())
            opened = openAfterGrantingOwnerRights(fd, name, seen);
        const auto failurePath = [&] { return m_stack.empty() ? m_path : pathOf(m_stack.size(), name); };
        if (opened < 0) {
            const int error = errno;
            const bool changed = error == ELOOP || error == ENOTDIR || error == EXDEV;
            fail(changed ? Failure::Kind::changed : Failure::Kind::failed, error, failurePath());
            return false;
        }
        struct stat now
        { };
        if (::fstat(opened, &now) != 0 || !sameFile(now, seen)) {
            ::close(opened);
            fail(Failure::Kind::changed, ESTALE, failurePath());
            return false;
        }
        letGoOfOneIfNeeded();
        Folder folder;
        folder.fd = opened;
        folder.device = now.st_dev;
        folder.inode = now.st_ino;
        folder.owner = now.st_uid;
        folder.mode = now.st_mode;
        folder.name = name;
        m_stack.push_back(std::move(folder));
        ++m_open;
        return true;
    }

    // A folder of this user that it cannot open (made unreadable): its owner gives itself its
    // rights back, through a path descriptor that must be the folder seen, so no link is
    // followed, then opens it again. -1 with errno EACCES when that cannot be done.
    int openAfterGrantingOwnerRights(int fd, const std::string &name, const struct stat &seen)
    {
        const int held = openPathBeneath(fd, name, m_options.stayOnFileSystem);
        if (held < 0) {
            errno = EACCES;
            return -1;
        }
        struct stat now
        { };
        bool granted = false;
        if (::fstat(held, &now) == 0 && sameFile(now, seen) && S_ISDIR(now.st_mode) && now.st_uid == ::geteuid()) {
            // A path descriptor takes no fchmod; its own /proc link leads to exactly that folder.
            const std::string self = "/proc/self/fd/" + std::to_string(held);
            granted = ::chmod(self.c_str(), (now.st_mode | S_IRWXU) & 07777) == 0;
        }
        ::close(held);
        if (!granted) {
            errno = EACCES;
            return -1;
        }
        return openFolderBeneath(fd, name, m_options.stayOnFileSystem);
    }

    // Makes room for one more folder by letting go of the highest one still open (the open
    // ones are always the lowest on the way down); one descriptor stays spare for a listing
    // or for opening a parent again.
    void letGoOfOneIfNeeded()
    {
        if (m_open < maximumOpenFolders - 1 || m_firstOpen >= m_stack.size())
            return;
        closeFolder(m_stack[m_firstOpen++]);
    }

    void closeFolder(Folder &folder)
    {
        if (folder.fd >= 0) {
            ::close(folder.fd);
            folder.fd = -1;
            --m_open;
        }
    }

    void list(Folder &folder)
    {
        folder.listed = true;
        if (m_options.grantOwnerRights && folder.owner == ::geteuid() && (folder.mode & S_IRWXU) != S_IRWXU)
            ::fchmod(folder.fd, (folder.mode | S_IRWXU) & 07777);
        // Its own descriptor for reading, so the folder's stays usable.
        const int listFd = ::openat(folder.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR *dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
        if (!dir) {
            fail(Failure::Kind::failed, errno, pathOf(m_stack.size()));
            if (listFd >= 0)
                ::close(listFd);
            return;
        }
        errno = 0;
        while (const dirent *entry = ::readdir(dir)) {
            const std::string name(entry->d_name);
            if (name != "." && name != "..")
                folder.children.push_back(name);
            errno = 0;
        }
        const int error = errno;
        ::closedir(dir);
        if (error != 0)
            fail(Failure::Kind::failed, error, pathOf(m_stack.size()));
    }

    // Everything inside the top folder is dealt with: removes it from its parent.
    void ascend()
    {
        const std::string donePath = m_stack.size() == 1 ? m_path : std::string();
        Folder done = std::move(m_stack.back());
        m_stack.pop_back();
        m_firstOpen = std::min(m_firstOpen, m_stack.size());
        const int parentFd = m_stack.empty() ? m_parentFd : reachParent(done);
        closeFolder(done);
        if (parentFd < 0)
            return;
        if (done.incomplete) {
            if (!m_stack.empty())
                m_stack.back().incomplete = true;
            return;
        }
        if (::unlinkat(parentFd, done.name.c_str(), AT_REMOVEDIR) == 0)
            removedOne();
        else
            fail(Failure::Kind::failed, errno, m_stack.empty() ? donePath : pathOf(m_stack.size(), done.name));
    }

    // The descriptor of the folder now on top of the stack, opened again through ".." of
    // its child when it was let go; -1 (and the walk stops) when ".." is another folder.
    int reachParent(const Folder &child)
    {
        Folder &parent = m_stack.back();
        if (parent.fd >= 0)
            return parent.fd;
        const int opened = ::openat(child.fd, "..", folderFlags);
        struct stat now
        { };
        if (opened < 0 || ::fstat(opened, &now) != 0 || now.st_dev != parent.device || now.st_ino != parent.inode) {
            const int error = opened < 0 ? errno : ESTALE;
            if (opened >= 0)
                ::close(opened);
            fail(Failure::Kind::changed, error, pathOf(m_stack.size()));
            m_stopped = true;
            return -1;
        }
        ++m_open; // the child's goes next
        parent.fd = opened;
        m_firstOpen = m_stack.size() - 1;
        return opened;
    }

    void removedOne()
    {
        ++m_result.removedCount;
        if (m_options.removed)
            m_options.removed(m_result.removedCount);
    }

    // Marks the folder on top as keeping something; its parents learn it on the way up.
    void fail(Failure::Kind kind, int error, std::string path)
    {
        m_result.failures.push_back({kind, error, std::move(path)});
        if (!m_stack.empty())
            m_stack.back().incomplete = true;
        if (!m_options.continueOnError)
            m_stopped = true;
    }

    const int m_parentFd;
    const std::string &m_path;
    const Options &m_options;
    std::deque<Folder> m_stack;
    size_t m_firstOpen = 0; // the folders from here to the top are open, those below let go
    int m_open = 0;
    bool m_stopped = false;
    Result m_result;
};

} // namespace

int openFolderBeneath(int dirFd, const std::string &name, bool sameFileSystem)
{
    return openBeneath(dirFd, name, sameFileSystem, folderFlags);
}

Result removeEntry(int parentFd, const std::string &name, const std::string &path, const Options &options)
{
    struct stat seen
    { };
    if (::fstatat(parentFd, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0)
        return Result{0, {{Failure::Kind::failed, errno, path}}};
    return removeEntry(parentFd, name, seen, path, options);
}

Result removeEntry(int parentFd, const std::string &name, const struct stat &seen, const std::string &path,
                   const Options &options)
{
    Walk walk(parentFd, path, options);
    return walk.run(name, seen);
}

} // namespace TreeRemoval
