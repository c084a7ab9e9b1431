#include "TreeRemoval.h"

#include <linux/openat2.h>
#include <sys/syscall.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace TreeRemoval {

namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// A folder's names are read this many bytes at a time: a folder of 400,000 entries with
// 250-byte names took 116 MB listed whole, under 0.1 MB so (bench/removal_memory).
constexpr size_t listingBytes = 32 * 1024;
// The rest of a batch stays with its folder while a folder inside is emptied, in this many
// folders at most (further down, the rest is read again on the way back).
constexpr int maximumHeldBatches = 8;
// A folder that is not empty when its reading has removed everything it met (entries the
// reading could not see: made behind its position, or passed over by a file system whose
// positions move when entries go) is read again from its start, this many times at most; one
// that keeps refilling ends so, and its removal fails as not empty.
constexpr int maximumReadings = 64;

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

// Names as the file system hands them over (dirent64 records), those from `next` to `used`
// still to be dealt with; `end` is where the reading stands after them.
struct Batch
{
    std::unique_ptr<char[]> bytes;
    size_t next = 0;
    size_t used = 0;
    off_t end = 0;
};

// One folder on the way down: its descriptor (-1 while let go), identity, name in its parent
// and where its reading stands. Nothing here grows with the width: paths are put together only
// for a failure, and at most `maximumHeldBatches` folders hold a batch.
struct Folder
{
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
    std::string name;
    off_t position = 0;      // where the descriptor's reading goes on when `reposition`
    bool reposition = false; // the descriptor does not stand there (new, or read on past it)
    Batch held;              // the rest of its batch while a folder inside is emptied
    bool read = false;       // read to its end, or cannot be read
    int readings = 1;
    bool removedInReading = false;
    bool incomplete = false; // something inside stays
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
        m_batch.bytes = std::make_unique_for_overwrite<char[]>(listingBytes);
        if (!descend(m_parentFd, name, seen))
            return std::move(m_result);
        while (!m_stack.empty() && !m_stopped)
            step();
        return std::move(m_result);
    }

private:
    void step()
    {
        // Asked on every step, down and up: a long chain is climbed back one folder a step, and
        // a long folder read and emptied one entry a step.
        if (m_options.cancelled && m_options.cancelled()) {
            fail(Failure::Kind::cancelled, ECANCELED, pathOf(m_stack.size()));
            m_stopped = true;
            return;
        }
        Folder &folder = m_stack.back();
        if (const dirent64 *entry = nextEntry(folder)) {
            removeChild(folder, entry->d_name);
            return;
        }
        if (folder.read)
            ascend();
        else
            readMore(folder);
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

    // The next entry of the batch (the top folder's) that is still to be removed; null once
    // the batch is spent.
    const dirent64 *nextEntry(Folder &folder)
    {
        while (m_batch.next < m_batch.used) {
            const auto *entry = reinterpret_cast<const dirent64 *>(m_batch.bytes.get() + m_batch.next);
            m_batch.next += entry->d_reclen;
            folder.position = entry->d_off;
            const std::string_view name(entry->d_name);
            if (name != "." && name != "..")
                return entry;
        }
        return nullptr;
    }

    // Reads the top folder's next batch of names, from where its reading stands.
    void readMore(Folder &folder)
    {
        m_batch.next = m_batch.used = 0;
        if (folder.reposition) {
            if (::lseek(folder.fd, folder.position, SEEK_SET) < 0) {
                folder.read = true;
                fail(Failure::Kind::failed, errno, pathOf(m_stack.size()));
                return;
            }
            folder.reposition = false;
        }
        const ssize_t got = ::getdents64(folder.fd, m_batch.bytes.get(), listingBytes);
        if (got < 0) {
            folder.read = true;
            fail(Failure::Kind::failed, errno, pathOf(m_stack.size()));
            return;
        }
        m_batch.used = static_cast<size_t>(got);
        folder.read = got == 0;
        for (size_t at = 0; at < m_batch.used;) {
            const auto *entry = reinterpret_cast<const dirent64 *>(m_batch.bytes.get() + at);
            m_batch.end = entry->d_off;
            at += entry->d_reclen;
        }
    }

    // The top folder's reading is left for a folder inside: the rest of its batch stays with it
    // while there is room, else it is read again from after the entry left at.
    void setAside(Folder &folder)
    {
        if (m_batch.next < m_batch.used && m_held < maximumHeldBatches) {
            folder.held = std::move(m_batch);
            folder.position = folder.held.end;
            ++m_held;
            m_batch = Batch{};
            if (!m_spare.empty()) {
                m_batch.bytes = std::move(m_spare.back());
                m_spare.pop_back();
            } else {
                m_batch.bytes = std::make_unique_for_overwrite<char[]>(listingBytes);
            }
        } else if (m_batch.next < m_batch.used) {
            folder.reposition = true;
        }
        m_batch.next = m_batch.used = 0;
    }

    // The folder back on top takes up the rest of its batch, where it kept one.
    void takeUp(Folder &folder)
    {
        if (folder.held.bytes) {
            m_spare.push_back(std::move(m_batch.bytes));
            m_batch = std::move(folder.held);
            folder.held = Batch{};
            --m_held;
        } else {
            m_batch.next = m_batch.used = 0;
        }
    }

    // Removes a file or link at once; opens a folder and goes down into it.
    void removeChild(Folder &folder, const std::string &name)
    {
        struct stat seen
        { };
        if (::fstatat(folder.fd, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                fail(Failure::Kind::failed, errno, pathOf(m_stack.size(), name));
            return;
        }
        if (S_ISDIR(seen.st_mode)) {
            if (m_options.beforeOpeningFolder)
                m_options.beforeOpeningFolder(pathOf(m_stack.size(), name));
            descend(folder.fd, name, seen);
            return;
        }
        if (::unlinkat(folder.fd, name.c_str(), 0) == 0) {
            folder.removedInReading = true;
            removedOne();
        } else if (errno != ENOENT) {
            fail(Failure::Kind::failed, errno, pathOf(m_stack.size(), name));
        }
    }

    // Opens the folder `name` below `fd`, which must be the one `seen` describes, and puts
    // it on the stack; the folder it leaves goes on reading after `name` when it is back on top.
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
        if (m_options.grantOwnerRights && now.st_uid == ::geteuid() && (now.st_mode & S_IRWXU) != S_IRWXU)
            ::fchmod(opened, (now.st_mode | S_IRWXU) & 07777);
        letGoOfOneIfNeeded();
        if (!m_stack.empty())
            setAside(m_stack.back());
        Folder folder;
        folder.fd = opened;
        folder.device = now.st_dev;
        folder.inode = now.st_ino;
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
    // ones are always the lowest on the way down); one descriptor stays spare for opening a
    // parent again.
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

    // The top folder is read to its end: removes it from its parent, or reads it again when
    // it is not empty yet after a reading that removed something.
    void ascend()
    {
        Folder &done = m_stack.back();
        const bool reopened = m_stack.size() > 1 && m_stack[m_stack.size() - 2].fd < 0;
        const int parentFd = m_stack.size() == 1 ? m_parentFd : reachParent(done);
        if (parentFd < 0)
            return;
        int error = 0;
        if (!done.incomplete && ::unlinkat(parentFd, done.name.c_str(), AT_REMOVEDIR) != 0) {
            error = errno;
            if ((error == ENOTEMPTY || error == EEXIST) && done.removedInReading && done.readings < maximumReadings) {
                if (reopened) {
                    closeFolder(m_stack[m_stack.size() - 2]);
                    m_firstOpen = m_stack.size() - 1;
                }
                ++done.readings;
                done.removedInReading = false;
                done.read = false;
                done.position = 0;
                done.reposition = true;
                return;
            }
        }
        const bool incomplete = done.incomplete;
        const std::string donePath = error != 0 ? pathOf(m_stack.size()) : std::string();
        closeFolder(done);
        m_stack.pop_back();
        m_firstOpen = std::min(m_firstOpen, m_stack.size());
        if (!m_stack.empty())
            takeUp(m_stack.back());
        if (incomplete) {
            if (!m_stack.empty())
                m_stack.back().incomplete = true;
        } else if (error != 0) {
            fail(Failure::Kind::failed, error, donePath);
        } else {
            if (!m_stack.empty())
                m_stack.back().removedInReading = true;
            removedOne();
        }
    }

    // The descriptor of the folder below the top one on the stack, opened again through ".."
    // of the top one when it was let go; -1 (and the walk stops) when ".." is another folder.
    int reachParent(const Folder &child)
    {
        Folder &parent = m_stack[m_stack.size() - 2];
        if (parent.fd >= 0)
            return parent.fd;
        const int opened = ::openat(child.fd, "..", folderFlags);
        struct stat now
        { };
        if (opened < 0 || ::fstat(opened, &now) != 0 || now.st_dev != parent.device || now.st_ino != parent.inode) {
            const int error = opened < 0 ? errno : ESTALE;
            if (opened >= 0)
                ::close(opened);
            fail(Failure::Kind::changed, error, pathOf(m_stack.size() - 1));
            m_stopped = true;
            return -1;
        }
        ++m_open;
        parent.fd = opened;
        parent.reposition = true;
        m_firstOpen = m_stack.size() - 2;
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
    Batch m_batch;  // the top folder's
    int m_held = 0; // folders below that hold the rest of theirs
    std::vector<std::unique_ptr<char[]>> m_spare;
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
