#include "Platform/FolderWalker.h"

#include <QFile>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int directoryOpenFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Deep trees keep at most this many folders open; the shallower ones are closed and
// reopened name by name (never through a link) when the walk climbs back to them.
constexpr std::size_t maxOpenDirectories = 32;

bool roundTrips(const QByteArray &name)
{
    return QFile::encodeName(QFile::decodeName(name)) == name;
}

} // namespace

struct FolderWalker::State
{
    struct Frame
    {
        int fd = -1;
        QByteArray name; // within the parent; empty for the starting folder
        dev_t device = 0;
        ino_t inode = 0;
        bool identityKnown = false;
        std::vector<std::pair<QByteArray, unsigned char>> entries;
        std::size_t next = 0;
        QByteArray path;
        bool exact = true;
    };

    QByteArray rootPath;
    QByteArray prefix;
    std::vector<Frame> frames;
    std::size_t depth = 0;
    std::size_t openCount = 0;
    bool complete = true;

    ~State()
    {
        for (std::size_t i = 0; i < depth; ++i)
            closeFrame(frames[i]);
    }

    void closeFrame(Frame &frame)
    {
        if (frame.fd >= 0) {
            ::close(frame.fd);
            frame.fd = -1;
            --openCount;
        }
    }

    bool readEntries(Frame &frame)
    {
        frame.entries.clear();
        frame.next = 0;
        const int copy = ::fcntl(frame.fd, F_DUPFD_CLOEXEC, 0);
        if (copy < 0)
            return false;
        DIR *dir = ::fdopendir(copy);
        if (!dir) {
            ::close(copy);
            return false;
        }
        bool ok = true;
        for (;;) {
            errno = 0;
            const dirent *entry = ::readdir(dir);
            if (!entry) {
                ok = errno == 0;
                break;
            }
            const char *name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            frame.entries.emplace_back(QByteArray(name), entry->d_type);
        }
        ::closedir(dir);
        return ok;
    }

    static bool sameIdentity(int fd, const Frame &frame)
    {
        if (!frame.identityKnown)
            return true;
        struct stat st;
        return ::fstat(fd, &st) == 0 && st.st_dev == frame.device && st.st_ino == frame.inode;
    }

    void trim(std::size_t keep)
    {
        for (std::size_t i = 0; openCount > maxOpenDirectories && i < depth; ++i) {
            Frame &frame = frames[i];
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

    // Reopens a level closed by `trim` from its nearest open ancestor, one name at a time,
    // checking that every folder is still the one that was listed.
    bool ensureOpen(std::size_t level)
    {
        if (frames[level].fd >= 0)
            return true;
        std::ptrdiff_t ancestor = std::ptrdiff_t(level) - 1;
        while (ancestor >= 0 && frames[std::size_t(ancestor)].fd < 0)
            --ancestor;
        int current = -1;
        bool owned = false;
        std::size_t i = 0;
        if (ancestor < 0) {
            current = ::open(rootPath.constData(), directoryOpenFlags);
            if (current < 0 || !sameIdentity(current, frames[0])) {
                if (current >= 0)
                    ::close(current);
                return false;
            }
            owned = true;
            i = 1;
        } else {
            current = frames[std::size_t(ancestor)].fd;
            i = std::size_t(ancestor) + 1;
        }
        for (; i <= level; ++i) {
            const int fd = ::openat(current, frames[i].name.constData(), directoryOpenFlags);
            if (owned)
                ::close(current);
            if (fd < 0)
                return false;
            if (!sameIdentity(fd, frames[i])) {
                ::close(fd);
                return false;
            }
            current = fd;
            owned = true;
        }
        frames[level].fd = current;
        ++openCount;
        trim(level);
        return true;
    }

    void descend(std::size_t level, const QByteArray &name)
    {
        const int fd = ::openat(frames[level].fd, name.constData(), directoryOpenFlags);
        if (fd < 0) {
            // Replaced by a link or a file since it was listed: nothing to enter.
            if (errno != ELOOP && errno != ENOTDIR && errno != ENOENT)
                complete = false;
            return;
        }
        if (frames.size() <= depth)
            frames.emplace_back();
        Frame &child = frames[depth];
        const Frame &parent = frames[level];
        child.fd = fd;
        child.name = name;
        child.identityKnown = false;
        child.path = parent.path + '/' + name;
        child.exact = parent.exact && roundTrips(name);
        ++openCount;
        ++depth;
        trim(depth - 1);
        if (!readEntries(child))
            complete = false;
    }
};

FolderWalker::FolderWalker(const QString &root) : m_state(std::make_unique<State>())
{
    m_state->rootPath = QFile::encodeName(root);
    QByteArray prefix = m_state->rootPath;
    while (prefix.size() > 1 && prefix.endsWith('/'))
        prefix.chop(1);
    if (prefix == "/")
        prefix.clear();
    m_state->prefix = prefix;
}

FolderWalker::~FolderWalker() = default;

bool FolderWalker::open()
{
    State &s = *m_state;
    if (s.depth > 0)
        return true;
    if (s.rootPath.isEmpty() || s.rootPath.contains('\0'))
        return false;
    const int fd = ::open(s.rootPath.constData(), directoryOpenFlags);
    if (fd < 0)
        return false;
    s.frames.resize(1);
    State::Frame &root = s.frames[0];
    root.fd = fd;
    root.path = s.prefix;
    root.exact = true;
    s.openCount = 1;
    s.depth = 1;
    if (!s.readEntries(root))
        s.complete = false;
    return true;
}

void FolderWalker::walk(const Visitor &visitor)
{
    State &s = *m_state;
    while (s.depth > 0) {
        const std::size_t level = s.depth - 1;
        if (s.frames[level].next == s.frames[level].entries.size()) {
            s.closeFrame(s.frames[level]);
            --s.depth;
            continue;
        }
        if (!s.ensureOpen(level)) {
            s.complete = false;
            s.frames[level].next = s.frames[level].entries.size();
            continue;
        }
        const auto &[name, direntType] = s.frames[level].entries[s.frames[level].next++];
        Entry entry;
        entry.m_walker = this;
        entry.m_name = name;
        entry.m_depth = int(s.depth);
        entry.m_direntType = direntType;
        const Action action = visitor(entry);
        if (action == Action::stop)
            return;
        if (action == Action::enter && entry.type() == Type::directory)
            s.descend(level, entry.m_name);
    }
}

bool FolderWalker::isComplete() const
{
    return m_state->complete;
}

QString FolderWalker::Entry::name() const
{
    return QFile::decodeName(m_name);
}

QString FolderWalker::Entry::path() const
{
    const State &s = *m_walker->m_state;
    return QFile::decodeName(s.frames[s.depth - 1].path + '/' + m_name);
}

bool FolderWalker::Entry::pathIsExact() const
{
    const State &s = *m_walker->m_state;
    return s.frames[s.depth - 1].exact && roundTrips(m_name);
}

std::optional<FolderWalker::Type> FolderWalker::Entry::type() const
{
    switch (m_direntType) {
    case DT_REG: return Type::regular;
    case DT_DIR: return Type::directory;
    case DT_LNK: return Type::symbolicLink;
    case DT_UNKNOWN: break;
    default: return Type::other;
    }
    const struct stat *st = status();
    if (!st)
        return std::nullopt;
    if (S_ISREG(st->st_mode))
        return Type::regular;
    if (S_ISDIR(st->st_mode))
        return Type::directory;
    if (S_ISLNK(st->st_mode))
        return Type::symbolicLink;
    return Type::other;
}

const struct stat *FolderWalker::Entry::status() const
{
    if (!m_statRead) {
        m_statRead = true;
        const State &s = *m_walker->m_state;
        m_statValid = ::fstatat(s.frames[s.depth - 1].fd, m_name.constData(), &m_stat, AT_SYMLINK_NOFOLLOW) == 0;
    }
    return m_statValid ? &m_stat : nullptr;
}
