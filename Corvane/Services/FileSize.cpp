#include "Services/FileSize.h"

#include <QFile>
#include <QThread>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr int directoryOpenFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Deep trees keep at most this many directory descriptors open; shallower levels are
// closed first and reopened component by component (without following links) when the
// walk climbs back to them.
constexpr std::size_t maxOpenDirectories = 48;

constexpr std::size_t direntBufferSize = 64 * 1024;

struct Entry
{
    std::size_t nameOffset;
    std::size_t nameLength;
    unsigned char type;
};

// One level of the walk. Its entries are read completely when the level is entered, so
// its descriptor is only needed to inspect and open its children.
struct Frame
{
    int fd = -1;
    std::string name; // within the parent; empty for the starting folder
    dev_t device = 0;
    ino_t inode = 0;
    bool identityKnown = false;
    std::string names; // each name followed by a NUL
    std::vector<Entry> entries;
    std::size_t next = 0;
    QByteArray path; // only kept when the visitor wants paths
};

struct ModificationTime
{
    bool present = false;
    timespec newest{};

    void add(const timespec &t)
    {
        if (!present || t.tv_sec > newest.tv_sec || (t.tv_sec == newest.tv_sec && t.tv_nsec > newest.tv_nsec)) {
            newest = t;
            present = true;
        }
    }

    std::optional<QDateTime> date() const
    {
        if (!present)
            return std::nullopt;
        qint64 ms = 0;
        if (__builtin_mul_overflow(qint64(newest.tv_sec), qint64(1000), &ms)
            || __builtin_add_overflow(ms, qint64(newest.tv_nsec / 1000000), &ms))
            ms = newest.tv_sec < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
        return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    }
};

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<qint64>::max() : sum;
}

qint64 allocatedBytes(const struct stat &st)
{
    if (st.st_blocks <= 0)
        return 0;
    qint64 bytes = 0;
    return __builtin_mul_overflow(qint64(st.st_blocks), qint64(512), &bytes) ? std::numeric_limits<qint64>::max()
                                                                             : bytes;
}

bool sameIdentity(int fd, const Frame &frame)
{
    if (!frame.identityKnown)
        return true;
    struct stat st;
    return ::fstat(fd, &st) == 0 && st.st_dev == frame.device && st.st_ino == frame.inode;
}

// Pre-order walk over a folder tree relative to directory descriptors. The handler is told
// about every entry (`stop`, then `visit`) and about every regular file with its status.
class TreeWalker
{
public:
    explicit TreeWalker(const QString &root) : m_rootPath(QFile::encodeName(root))
    {
        QByteArray prefix = m_rootPath;
        while (prefix.size() > 1 && prefix.endsWith('/'))
            prefix.chop(1);
        if (prefix == "/")
            prefix.clear();
        m_pathPrefix = prefix;
    }

    ~TreeWalker()
    {
        for (std::size_t i = 0; i < m_depth; ++i) {
            if (m_frames[i].fd >= 0)
                ::close(m_frames[i].fd);
        }
    }

    TreeWalker(const TreeWalker &) = delete;
    TreeWalker &operator=(const TreeWalker &) = delete;

    bool isComplete() const { return m_complete; }

    template <class Handler>
    void run(Handler &handler)
    {
        m_keepPaths = handler.wantsPaths();
        const int rootFd = ::open(m_rootPath.constData(), directoryOpenFlags);
        if (rootFd < 0) {
            m_complete = false;
            return;
        }
        m_buffer = std::make_unique<char[]>(direntBufferSize);
        m_frames.resize(1);
        m_frames[0].fd = rootFd;
        m_frames[0].path = m_pathPrefix;
        m_openCount = 1;
        m_depth = 1;
        if (!readEntries(m_frames[0]))
            m_complete = false;

        QByteArray scratch;
        while (m_depth > 0) {
            const std::size_t level = m_depth - 1;
            Frame &frame = m_frames[level];
            if (frame.next == frame.entries.size()) {
                closeFrame(frame);
                --m_depth;
                continue;
            }
            const Entry entry = frame.entries[frame.next++];
            if (handler.stop()) {
                m_complete = false;
                return;
            }
            const char *name = frame.names.data() + entry.nameOffset;
            if (m_keepPaths) {
                scratch = frame.path;
                scratch += '/';
                scratch.append(name, qsizetype(entry.nameLength));
                handler.visit(QFile::decodeName(scratch));
            } else {
                handler.visit(QString());
            }

            unsigned char type = entry.type;
            if (type == DT_REG || type == DT_UNKNOWN) {
                if (!ensureOpen(level)) {
                    abandon(level);
                    continue;
                }
                struct stat st;
                if (::fstatat(m_frames[level].fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                    m_complete = false;
                    continue;
                }
                if (S_ISREG(st.st_mode)) {
                    handler.regular(st);
                    continue;
                }
                if (!S_ISDIR(st.st_mode))
                    continue;
                type = DT_DIR;
            }
            if (type == DT_DIR)
                descend(level, std::string(name, entry.nameLength));
            // Links, devices, sockets and pipes count nothing and are never entered.
        }
    }

private:
    bool readEntries(Frame &frame)
    {
        frame.names.clear();
        frame.entries.clear();
        frame.next = 0;
        char *buffer = m_buffer.get();
        for (;;) {
            const long count = ::syscall(SYS_getdents64, frame.fd, buffer, direntBufferSize);
            if (count == 0)
                return true;
            if (count < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            // struct linux_dirent64: u64 d_ino, s64 d_off, u16 d_reclen, u8 d_type, char d_name[].
            for (long offset = 0; offset < count;) {
                const char *record = buffer + offset;
                unsigned short length = 0;
                std::memcpy(&length, record + 16, sizeof length);
                const unsigned char type = static_cast<unsigned char>(record[18]);
                const char *name = record + 19;
                offset += length;
                if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                    continue;
                const std::size_t nameLength = std::strlen(name);
                frame.entries.push_back({frame.names.size(), nameLength, type});
                frame.names.append(name, nameLength + 1);
            }
        }
    }

    void descend(std::size_t level, const std::string &name)
    {
        if (!ensureOpen(level)) {
            abandon(level);
            return;
        }
        const int fd = ::openat(m_frames[level].fd, name.c_str(), directoryOpenFlags);
        if (fd < 0) {
            // Replaced by a link or a file since it was listed: nothing to enter.
            if (errno != ELOOP && errno != ENOTDIR)
                m_complete = false;
            return;
        }
        if (m_frames.size() <= m_depth)
            m_frames.emplace_back();
        Frame &child = m_frames[m_depth];
        child.fd = fd;
        child.name = name;
        child.identityKnown = false;
        if (m_keepPaths) {
            child.path = m_frames[level].path;
            child.path += '/';
            child.path += QByteArray::fromStdString(name);
        }
        ++m_openCount;
        ++m_depth;
        trimOpenDescriptors(m_depth - 1);
        if (!readEntries(child))
            m_complete = false;
    }

    // Gives up the rest of a level whose descriptor could not be reopened.
    void abandon(std::size_t level)
    {
        m_complete = false;
        m_frames[level].next = m_frames[level].entries.size();
    }

    void closeFrame(Frame &frame)
    {
        if (frame.fd >= 0) {
            ::close(frame.fd);
            frame.fd = -1;
            --m_openCount;
        }
    }

    void trimOpenDescriptors(std::size_t keep)
    {
        for (std::size_t i = 0; m_openCount > maxOpenDirectories && i < m_depth; ++i) {
            Frame &frame = m_frames[i];
            if (i == keep || frame.fd < 0)
                continue;
            struct stat st;
            if (::fstat(frame.fd, &st) == 0) {
                frame.device = st.st_dev;
                frame.inode = st.st_ino;
                frame.identityKnown = true;
            }
            closeFrame(frame);
        }
    }

    // Reopens a level closed by trimOpenDescriptors from its nearest open ancestor, one
    // component at a time, checking that each folder is still the one that was listed.
    bool ensureOpen(std::size_t level)
    {
        if (m_frames[level].fd >= 0)
            return true;
        std::ptrdiff_t ancestor = std::ptrdiff_t(level) - 1;
        while (ancestor >= 0 && m_frames[std::size_t(ancestor)].fd < 0)
            --ancestor;
        int current = -1;
        bool owned = false;
        std::size_t i = 0;
        if (ancestor < 0) {
            current = ::open(m_rootPath.constData(), directoryOpenFlags);
            if (current < 0)
                return false;
            if (!sameIdentity(current, m_frames[0])) {
                ::close(current);
                return false;
            }
            owned = true;
            i = 1;
        } else {
            current = m_frames[std::size_t(ancestor)].fd;
            i = std::size_t(ancestor) + 1;
        }
        for (; i <= level; ++i) {
            const int fd = ::openat(current, m_frames[i].name.c_str(), directoryOpenFlags);
            if (owned)
                ::close(current);
            if (fd < 0)
                return false;
            if (!sameIdentity(fd, m_frames[i])) {
                ::close(fd);
                return false;
            }
            current = fd;
            owned = true;
        }
        m_frames[level].fd = current;
        ++m_openCount;
        trimOpenDescriptors(level);
        return true;
    }

    QByteArray m_rootPath;
    QByteArray m_pathPrefix;
    std::unique_ptr<char[]> m_buffer;
    std::vector<Frame> m_frames;
    std::size_t m_depth = 0;
    std::size_t m_openCount = 0;
    bool m_keepPaths = false;
    bool m_complete = true;
};

class StatsHandler
{
public:
    StatsHandler(const FileSize::CancelTest &isCancelled, const FileSize::EntryVisitor &visitor)
        : m_isCancelled(isCancelled), m_visitor(visitor), m_thread(isCancelled ? nullptr : QThread::currentThread())
    {
    }

    bool wantsPaths() const { return m_visitor.wantsPath(); }

    bool stop() const { return m_isCancelled ? m_isCancelled() : m_thread && m_thread->isInterruptionRequested(); }

    void visit(const QString &path) const
    {
        if (m_visitor.wantsPath())
            m_visitor.visit(path);
        else if (m_visitor.isSet())
            m_visitor.tick();
    }

    void regular(const struct stat &st)
    {
        bytes = saturatingAdd(bytes, allocatedBytes(st));
        files = saturatingAdd(files, 1);
        modified.add(st.st_mtim);
    }

    qint64 bytes = 0;
    qint64 files = 0;
    ModificationTime modified;

private:
    const FileSize::CancelTest &m_isCancelled;
    const FileSize::EntryVisitor &m_visitor;
    QThread *m_thread;
};

class FreshnessHandler
{
public:
    bool wantsPaths() const { return false; }
    bool stop() const { return false; }
    void visit(const QString &) const { }
    void regular(const struct stat &st) { modified.add(st.st_mtim); }

    ModificationTime modified;
};

} // namespace

namespace FileSize {

DirectoryStats directoryStats(const QString &folderPath, const CancelTest &isCancelled, const EntryVisitor &visit)
{
    StatsHandler handler(isCancelled, visit);
    TreeWalker walker(folderPath);
    walker.run(handler);
    return {handler.bytes, handler.files, handler.modified.date(), walker.isComplete()};
}

DirectoryFreshness directoryFreshness(const QString &folderPath)
{
    FreshnessHandler handler;
    TreeWalker walker(folderPath);
    walker.run(handler);
    return {handler.modified.date(), walker.isComplete()};
}

} // namespace FileSize
