#include "TreeRemoval.h"

#include <linux/openat2.h>
#include <sys/syscall.h>

#include <cerrno>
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

// One folder on the way down: its descriptor (-1 while let go), identity and what is left
// of its listing.
struct Folder
{
    int fd = -1;
    struct stat identity
    { };
    std::string name;
    std::string path;
    bool listed = false;
    bool incomplete = false; // something inside stays
    std::vector<std::string> children;
    size_t next = 0;
};

class Walk
{
public:
    Walk(int parentFd, const Options &options) : m_parentFd(parentFd), m_options(options) { }
    ~Walk()
    {
        for (Folder &folder : m_stack)
            closeFolder(folder);
    }
    Walk(const Walk &) = delete;
    Walk &operator=(const Walk &) = delete;

    Result run(const std::string &name, const struct stat &seen, const std::string &path)
    {
        if (!S_ISDIR(seen.st_mode)) {
            if (::unlinkat(m_parentFd, name.c_str(), 0) == 0)
                removedOne();
            else
                fail(Failure::Kind::failed, errno, path);
            return std::move(m_result);
        }
        if (!descend(m_parentFd, name, seen, path))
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
        if (folder.next < folder.children.size()) {
            if (m_options.cancelled && m_options.cancelled()) {
                fail(Failure::Kind::cancelled, ECANCELED, folder.path);
                m_stopped = true;
                return;
            }
            const std::string child = folder.children[folder.next++];
            removeChild(folder.fd, child, folder.path + '/' + child);
            return;
        }
        ascend();
    }

    // Removes a file or link at once; opens a folder and goes down into it.
    void removeChild(int fd, const std::string &name, const std::string &path)
    {
        struct stat seen
        { };
        if (::fstatat(fd, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                fail(Failure::Kind::failed, errno, path);
            return;
        }
        if (S_ISDIR(seen.st_mode)) {
            if (m_options.beforeOpeningFolder)
                m_options.beforeOpeningFolder(path);
            descend(fd, name, seen, path);
            return;
        }
        if (::unlinkat(fd, name.c_str(), 0) == 0)
            removedOne();
        else if (errno != ENOENT)
            fail(Failure::Kind::failed, errno, path);
    }

    // Opens the folder `name` below `fd`, which must be the one `seen` describes, and puts
    // it on the stack.
    bool descend(int fd, const std::string &name, const struct stat &seen, const std::string &path)
    {
        int opened = openFolderBeneath(fd, name, m_options.stayOnFileSystem);
        if (opened < 0 && errno == EACCES && m_options.grantOwnerRights && seen.st_uid == ::geteuid())
            opened = openAfterGrantingOwnerRights(fd, name, seen);
        if (opened < 0) {
            const int error = errno;
            const bool changed = error == ELOOP || error == ENOTDIR || error == EXDEV;
            fail(changed ? Failure::Kind::changed : Failure::Kind::failed, error, path);
            return false;
        }
        struct stat now
        { };
        if (::fstat(opened, &now) != 0 || !sameFile(now, seen)) {
            ::close(opened);
            fail(Failure::Kind::changed, ESTALE, path);
            return false;
        }
        letGoOfOneIfNeeded();
        Folder folder;
        folder.fd = opened;
        folder.identity = now;
        folder.name = name;
        folder.path = path;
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

    // Makes room for one more folder by letting go of the highest one still open; one
    // descriptor stays spare for a listing or for opening a parent again.
    void letGoOfOneIfNeeded()
    {
        if (m_open < maximumOpenFolders - 1)
            return;
        for (Folder &folder : m_stack) {
            if (folder.fd >= 0) {
                closeFolder(folder);
                return;
            }
        }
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
        if (m_options.grantOwnerRights && folder.identity.st_uid == ::geteuid()
            && (folder.identity.st_mode & S_IRWXU) != S_IRWXU)
            ::fchmod(folder.fd, (folder.identity.st_mode | S_IRWXU) & 07777);
        // Its own descriptor for reading, so the folder's stays usable.
        const int listFd = ::openat(folder.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR *dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
        if (!dir) {
            fail(Failure::Kind::failed, errno, folder.path);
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
            fail(Failure::Kind::failed, error, folder.path);
    }

    // Everything inside the top folder is dealt with: removes it from its parent.
    void ascend()
    {
        Folder done = std::move(m_stack.back());
        m_stack.pop_back();
        const int parentFd = m_stack.empty() ? m_parentFd : reachParent(done);
        closeFolder(done);
        if (parentFd < 0)
            return;
        if (done.incomplete)
            return;
        if (::unlinkat(parentFd, done.name.c_str(), AT_REMOVEDIR) == 0)
            removedOne();
        else
            fail(Failure::Kind::failed, errno, done.path);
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
        if (opened < 0 || ::fstat(opened, &now) != 0 || !sameFile(now, parent.identity)) {
            const int error = opened < 0 ? errno : ESTALE;
            if (opened >= 0)
                ::close(opened);
            fail(Failure::Kind::changed, error, parent.path);
            m_stopped = true;
            return -1;
        }
        ++m_open; // the child's goes next
        parent.fd = opened;
        return opened;
    }

    void removedOne()
    {
        ++m_result.removedCount;
        if (m_options.removed)
            m_options.removed(m_result.removedCount);
    }

    void fail(Failure::Kind kind, int error, const std::string &path)
    {
        m_result.failures.push_back({kind, error, path});
        for (Folder &folder : m_stack)
            folder.incomplete = true;
        if (!m_options.continueOnError)
            m_stopped = true;
    }

    const int m_parentFd;
    const Options &m_options;
    std::vector<Folder> m_stack;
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
    Walk walk(parentFd, options);
    return walk.run(name, seen, path);
}

} // namespace TreeRemoval
