#include "TreeRemoval.h"

#include <linux/openat2.h>
#include <sys/syscall.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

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

uint32_t hashOf(std::string_view name)
{
    return static_cast<uint32_t>(std::hash<std::string_view>{}(name));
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

// One folder on the way down, as climbing back needs it: its identity (to know it again
// through ".." of its child, and to find its own entry in its parent), where its parent's
// reading goes on after that entry, and how its own reading went. Names, descriptors and
// batches are kept apart, for a few levels only.
struct Level
{
    ino_t inode = 0;
    dev_t device = 0;
    off_t after = 0;       // the parent's reading position right after this folder's entry
    uint32_t nameHash = 0; // of its name there, to tell it renamed
    uint8_t readings = 1;
    bool removedInReading = false;
    bool incomplete = false; // something inside stays
};
static_assert(sizeof(Level) <= 32, "a few dozen bytes a level");

// An open level's descriptor, and its name in its parent while that is known.
struct OpenLevel
{
    int fd = -1;
    bool named = false;
    std::string name;
};

// The rest of a level's batch, kept while a folder inside it is emptied.
struct HeldBatch
{
    size_t level = 0;
    Batch batch;
};

// A failure's path: the first levels' names up to this many bytes, the last open levels' up to
// the rest, and this between them for the levels left out.
constexpr size_t headBytes = 1024;
constexpr std::string_view leftOut = "/\u2026";
constexpr size_t tailBytes = maximumFailurePathBytes - headBytes - leftOut.size();

class Walk
{
public:
    Walk(int parentFd, const std::string &name, const std::string &path, const Options &options)
        : m_parentFd(parentFd), m_name(name), m_path(path), m_options(options)
    { }
    ~Walk()
    {
        for (OpenLevel &open : m_open) {
            if (open.fd >= 0)
                ::close(open.fd);
        }
    }
    Walk(const Walk &) = delete;
    Walk &operator=(const Walk &) = delete;

    Result run(const struct stat &seen)
    {
        if (!S_ISDIR(seen.st_mode)) {
            if (::unlinkat(m_parentFd, m_name.c_str(), 0) == 0)
                removedOne();
            else
                fail(Failure::Kind::failed, errno, m_path);
            return std::move(m_result);
        }
        m_batch.bytes = std::make_unique_for_overwrite<char[]>(listingBytes);
        if (!descend(m_parentFd, m_name, seen))
            return std::move(m_result);
        while (!m_levels.empty() && !m_stopped)
            step();
        return std::move(m_result);
    }

private:
    size_t top() const { return m_levels.size() - 1; }
    OpenLevel &open(size_t level) { return m_open[level % maximumOpenFolders]; }
    const OpenLevel &open(size_t level) const { return m_open[level % maximumOpenFolders]; }
    bool isOpen(size_t level) const { return level >= m_firstOpen && level < m_levels.size(); }

    void step()
    {
        // Asked on every step, down and up: a long chain is climbed back one folder a step, and
        // a long folder read and emptied one entry a step.
        if (isCancelled())
            return;
        if (const dirent64 *entry = nextEntry()) {
            removeChild(entry->d_name);
            return;
        }
        if (m_read)
            ascend();
        else
            readMore();
    }

    bool isCancelled()
    {
        if (!m_options.cancelled || !m_options.cancelled())
            return false;
        failAt(Failure::Kind::cancelled, ECANCELED, top());
        m_stopped = true;
        return true;
    }

    // The path of the level `level` (0 the entry itself), or of the entry `child` in it: the
    // first levels' names, then those of the open levels above it that are known, "…" for any
    // left out between them.
    std::string pathOf(size_t level, std::string_view child = {}) const
    {
        std::string path = m_path;
        const size_t head = std::min(m_headEnds.size(), level);
        path.append(m_head, 0, head == 0 ? 0 : m_headEnds[head - 1]);
        size_t from = level + 1;
        for (size_t bytes = 0; from > head + 1 && isOpen(from - 1) && open(from - 1).named; --from) {
            bytes += open(from - 1).name.size() + 1;
            if (bytes > tailBytes)
                break;
        }
        if (from > head + 1)
            path += leftOut;
        for (size_t index = from; index <= level; ++index)
            path.append(1, '/').append(open(index).name);
        if (!child.empty())
            path.append(1, '/').append(child);
        return path;
    }

    // The next entry of the batch (the top folder's) that is still to be removed; null once
    // the batch is spent.
    const dirent64 *nextEntry()
    {
        while (m_batch.next < m_batch.used) {
            const auto *entry = reinterpret_cast<const dirent64 *>(m_batch.bytes.get() + m_batch.next);
            m_batch.next += entry->d_reclen;
            m_position = entry->d_off;
            const std::string_view name(entry->d_name);
            if (name != "." && name != "..")
                return entry;
        }
        return nullptr;
    }

    // Reads the top folder's next batch of names, from where its reading stands.
    void readMore()
    {
        m_batch.next = m_batch.used = 0;
        const int fd = open(top()).fd;
        if (m_reposition) {
            if (::lseek(fd, m_position, SEEK_SET) < 0) {
                m_read = true;
                failAt(Failure::Kind::failed, errno, top());
                return;
            }
            m_reposition = false;
        }
        const ssize_t got = ::getdents64(fd, m_batch.bytes.get(), listingBytes);
        if (got < 0) {
            m_read = true;
            failAt(Failure::Kind::failed, errno, top());
            return;
        }
        m_batch.used = static_cast<size_t>(got);
        m_read = got == 0;
        for (size_t at = 0; at < m_batch.used;) {
            const auto *entry = reinterpret_cast<const dirent64 *>(m_batch.bytes.get() + at);
            m_batch.end = entry->d_off;
            at += entry->d_reclen;
        }
    }

    // The top folder's reading is left for a folder inside: the rest of its batch stays with it
    // while there is room, else it is read again from after the entry left at.
    void setAside()
    {
        if (m_batch.next < m_batch.used && m_held.size() < maximumHeldBatches) {
            m_held.push_back({top(), std::move(m_batch)});
            m_batch = Batch{};
            if (!m_spare.empty()) {
                m_batch.bytes = std::move(m_spare.back());
                m_spare.pop_back();
            } else {
                m_batch.bytes = std::make_unique_for_overwrite<char[]>(listingBytes);
            }
        }
        m_batch.next = m_batch.used = 0;
    }

    // The folder back on top goes on reading after the entry of `finished`, taking up the
    // rest of its batch where it kept one.
    void takeUp(const Level &finished)
    {
        m_read = false;
        m_reposition = true;
        m_position = finished.after;
        m_batch.next = m_batch.used = 0;
        const auto held = std::find_if(m_held.begin(), m_held.end(),
                                       [level = top()](const HeldBatch &h) { return h.level == level; });
        if (held != m_held.end()) {
            m_spare.push_back(std::move(m_batch.bytes));
            m_batch = std::move(held->batch);
            m_held.erase(held);
        }
    }

    // Removes a file or link at once; opens a folder and goes down into it.
    void removeChild(const std::string &name)
    {
        Level &folder = m_levels.back();
        const int fd = open(top()).fd;
        struct stat seen
        { };
        if (::fstatat(fd, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                failAt(Failure::Kind::failed, errno, top(), name);
            return;
        }
        if (S_ISDIR(seen.st_mode)) {
            if (m_options.beforeOpeningFolder)
                m_options.beforeOpeningFolder(pathOf(top(), name));
            descend(fd, name, seen);
            return;
        }
        if (::unlinkat(fd, name.c_str(), 0) == 0) {
            folder.removedInReading = true;
            removedOne();
        } else if (errno != ENOENT) {
            failAt(Failure::Kind::failed, errno, top(), name);
        }
    }

    // Opens the folder `name` below `fd`, which must be the one `seen` describes, and puts
    // it on the stack; the folder it leaves goes on reading after `name` when it is back on top.
    bool descend(int fd, const std::string &name, const struct stat &seen)
    {
        int opened = openFolderBeneath(fd, name, m_options.stayOnFileSystem);
        if (opened < 0 && errno == EACCES && m_options.grantOwnerRights && seen.st_uid == ::geteuid())
            opened = openAfterGrantingOwnerRights(fd, name, seen);
        const auto failHere = [&](Failure::Kind kind, int error) {
            if (m_levels.empty())
                fail(kind, error, m_path);
            else
                failAt(kind, error, top(), name);
        };
        if (opened < 0) {
            const int error = errno;
            const bool changed = error == ELOOP || error == ENOTDIR || error == EXDEV;
            failHere(changed ? Failure::Kind::changed : Failure::Kind::failed, error);
            return false;
        }
        struct stat now
        { };
        if (::fstat(opened, &now) != 0 || !sameFile(now, seen)) {
            ::close(opened);
            failHere(Failure::Kind::changed, ESTALE);
            return false;
        }
        if (m_options.grantOwnerRights && now.st_uid == ::geteuid() && (now.st_mode & S_IRWXU) != S_IRWXU)
            ::fchmod(opened, (now.st_mode | S_IRWXU) & 07777);
        letGoOfOneIfNeeded();
        if (!m_levels.empty())
            setAside();
        Level level;
        level.inode = now.st_ino;
        level.device = now.st_dev;
        level.after = m_position;
        level.nameHash = hashOf(name);
        m_levels.push_back(level);
        OpenLevel &slot = open(top());
        slot.fd = opened;
        slot.named = true;
        slot.name = name;
        ++m_openCount;
        if (top() > 0 && m_headEnds.size() == top() - 1 && m_head.size() + name.size() + 1 <= headBytes) {
            m_head.append(1, '/').append(name);
            m_headEnds.push_back(static_cast<uint32_t>(m_head.size()));
        }
        m_position = 0;
        m_reposition = false;
        m_read = false;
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
        if (m_openCount < maximumOpenFolders - 1 || m_firstOpen >= m_levels.size())
            return;
        closeLevel(m_firstOpen++);
    }

    void closeLevel(size_t level)
    {
        OpenLevel &slot = open(level);
        if (slot.fd >= 0) {
            ::close(slot.fd);
            slot.fd = -1;
            --m_openCount;
        }
        slot.named = false;
    }

    // The top folder is read to its end: removes it from its parent, or reads it again when
    // it is not empty yet after a reading that removed something.
    void ascend()
    {
        Level &done = m_levels.back();
        const bool reopened = top() > 0 && !isOpen(top() - 1);
        const int parentFd = top() == 0 ? m_parentFd : reachParent();
        if (parentFd < 0)
            return;
        int error = 0;
        if (!done.incomplete) {
            const std::string *name = top() == 0 ? &m_name : findName(parentFd, error);
            if (m_stopped)
                return;
            if (name && ::unlinkat(parentFd, name->c_str(), AT_REMOVEDIR) != 0) {
                error = errno;
                if ((error == ENOTEMPTY || error == EEXIST) && done.removedInReading
                    && done.readings < maximumReadings) {
                    if (reopened) {
                        closeLevel(top() - 1);
                        m_firstOpen = top();
                    }
                    ++done.readings;
                    done.removedInReading = false;
                    m_read = false;
                    m_position = 0;
                    m_reposition = true;
                    m_batch.next = m_batch.used = 0;
                    return;
                }
            }
        }
        const Level finished = done;
        std::string donePath = error != 0 && m_result.failureCount == 0 ? pathOf(top()) : std::string();
        closeLevel(top());
        m_levels.pop_back();
        if (const size_t named = m_levels.empty() ? 0 : top(); m_headEnds.size() > named) {
            m_headEnds.resize(named);
            m_head.resize(m_headEnds.empty() ? 0 : m_headEnds.back());
        }
        m_firstOpen = std::min(m_firstOpen, m_levels.size());
        if (!m_levels.empty())
            takeUp(finished);
        if (finished.incomplete) {
            if (!m_levels.empty())
                m_levels.back().incomplete = true;
        } else if (error != 0) {
            fail(Failure::Kind::failed, error, std::move(donePath));
        } else {
            if (!m_levels.empty())
                m_levels.back().removedInReading = true;
            removedOne();
        }
    }

    // The descriptor of the folder below the top one, opened again through ".." of the top one
    // when it was let go; -1 (and the walk stops) when ".." is another folder.
    int reachParent()
    {
        const size_t parent = top() - 1;
        if (isOpen(parent))
            return open(parent).fd;
        const Level &recorded = m_levels[parent];
        const int opened = ::openat(open(top()).fd, "..", folderFlags);
        struct stat now
        { };
        if (opened < 0 || ::fstat(opened, &now) != 0 || now.st_dev != recorded.device || now.st_ino != recorded.inode) {
            const int error = opened < 0 ? errno : ESTALE;
            if (opened >= 0)
                ::close(opened);
            failAt(Failure::Kind::changed, error, parent);
            m_stopped = true;
            return -1;
        }
        OpenLevel &slot = open(parent);
        slot.fd = opened;
        ++m_openCount;
        m_firstOpen = parent;
        // Its name, when the first levels' names hold it.
        slot.named = parent > 0 && parent <= m_headEnds.size();
        if (slot.named) {
            const size_t from = parent == 1 ? 0 : m_headEnds[parent - 2];
            slot.name.assign(m_head, from + 1, m_headEnds[parent - 1] - from - 1);
        }
        return opened;
    }

    // The top folder's name in its parent, open as `parentFd`: the one kept, else that of the
    // entry found by its identity (the first reading of the parent compares the listing's inode
    // numbers, the second, where the listing tells others, the status of every folder). Null
    // with `error` ENOENT when the folder is not there under the name it had (renamed or moved
    // away meanwhile), or the reading's error; null and the walk stopped when cancelled.
    const std::string *findName(int parentFd, int &error)
    {
        OpenLevel &slot = open(top());
        if (slot.named)
            return &slot.name;
        const Level &done = m_levels.back();
        int failure = ENOENT;
        for (const bool byInode : {true, false}) {
            if (::lseek(parentFd, 0, SEEK_SET) < 0) {
                failure = errno;
                break;
            }
            for (bool first = true;; first = false) {
                if (!first && isCancelled())
                    return nullptr;
                const ssize_t got = ::getdents64(parentFd, m_batch.bytes.get(), listingBytes);
                if (got < 0)
                    failure = errno;
                if (got <= 0)
                    break;
                for (size_t at = 0; at < size_t(got);) {
                    const auto *entry = reinterpret_cast<const dirent64 *>(m_batch.bytes.get() + at);
                    at += entry->d_reclen;
                    const std::string_view name(entry->d_name);
                    const bool candidate =
                        byInode ? entry->d_ino == done.inode : entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN;
                    struct stat now
                    { };
                    if (!candidate || name == "." || name == ".."
                        || ::fstatat(parentFd, entry->d_name, &now, AT_SYMLINK_NOFOLLOW) != 0
                        || now.st_dev != done.device || now.st_ino != done.inode)
                        continue;
                    m_batch.next = m_batch.used = 0;
                    // Where it stays when renamed, for the failure's path.
                    slot.name = name;
                    slot.named = true;
                    if (hashOf(name) == done.nameHash)
                        return &slot.name;
                    error = ENOENT;
                    return nullptr;
                }
            }
            if (failure != ENOENT)
                break;
        }
        m_batch.next = m_batch.used = 0;
        error = failure;
        return nullptr;
    }

    void removedOne()
    {
        ++m_result.removedCount;
        if (m_options.removed)
            m_options.removed(m_result.removedCount);
    }

    // Counts a failure, keeping the first; marks the folder on top as keeping something (its
    // parents learn it on the way up).
    void fail(Failure::Kind kind, int error, std::string path)
    {
        if (m_result.failureCount++ == 0)
            m_result.firstFailure = Failure{kind, error, std::move(path)};
        if (!m_levels.empty())
            m_levels.back().incomplete = true;
        if (!m_options.continueOnError)
            m_stopped = true;
    }

    // The same for the level `level`, or its entry `child`; the path is put together for the
    // first failure only.
    void failAt(Failure::Kind kind, int error, size_t level, std::string_view child = {})
    {
        fail(kind, error, m_result.failureCount == 0 ? pathOf(level, child) : std::string());
    }

    const int m_parentFd;
    const std::string &m_name;
    const std::string &m_path;
    const Options &m_options;
    std::deque<Level> m_levels;
    std::array<OpenLevel, maximumOpenFolders> m_open;
    size_t m_firstOpen = 0; // the levels from here to the top are open, those below let go
    int m_openCount = 0;
    // The first levels' names below the entry ("/a/b"), and where each ends in it.
    std::string m_head;
    std::vector<uint32_t> m_headEnds;
    bool m_stopped = false;
    // The top folder's reading: its batch, the position after the last entry taken from it,
    // whether the descriptor must be moved there first, and whether it is read to its end (or
    // cannot be read).
    Batch m_batch;
    off_t m_position = 0;
    bool m_reposition = false;
    bool m_read = false;
    std::vector<HeldBatch> m_held; // levels below that hold the rest of theirs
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
        return Result{0, Failure{Failure::Kind::failed, errno, path}, 1};
    return removeEntry(parentFd, name, seen, path, options);
}

Result removeEntry(int parentFd, const std::string &name, const struct stat &seen, const std::string &path,
                   const Options &options)
{
    Walk walk(parentFd, name, path, options);
    return walk.run(seen);
}

} // namespace TreeRemoval
