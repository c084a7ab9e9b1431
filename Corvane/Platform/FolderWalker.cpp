/*
 * Walks a folder tree depth first without recursion, on one thread or several. Each level of the
 * stack holds one folder's listing; `advance` hands out the next entry, `enter` puts a subfolder
 * on the stack, and a level that runs out is closed and dropped. Children are opened relative to
 * their parent's descriptor, so a link put in a folder's place is not followed. The parallel walk
 * starts on the calling thread and, once the tree proves large, hands open subfolders to helpers
 * through a shared stack until all workers are out of work or a stop is asked for. Call `open`
 * before `walk`.
 */
#include "Platform/FolderWalker.h"
#include "Platform/NativePath.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr int directoryOpenFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Deep trees keep at most this many folders open; the shallower ones are closed and
// reopened name by name (never through a link) when the walk climbs back to them.
constexpr std::size_t maxOpenDirectories = 48;

constexpr std::size_t direntBufferSize = 64 * 1024;

} // namespace

struct FolderWalker::State
{
    // Offsets rather than pointers, since the string of names moves as it grows.
    struct Listed
    {
        std::size_t nameOffset;
        qsizetype nameLength;
        unsigned char type;
    };

    // One level of the walk. Its entries are read completely when the level is entered, so
    // its descriptor is only needed to examine and open its children.
    struct Frame
    {
        // Frame has no destructor, so the vector can move levels without closing anything;
        // closeFrame does that. In a live level -1 means that `trim` closed it.
        int fd = -1;
        std::string name; // within the parent; empty for the starting folder
        dev_t device = 0;
        ino_t inode = 0;
        bool identityKnown = false;
        std::string names; // each name followed by a NUL
        std::vector<Listed> entries;
        std::size_t next = 0;
        // The level's path, built only when an entry's path is asked for.
        QByteArray path;
        bool pathKnown = false;
    };

    QByteArray rootPath;
    QByteArray prefix;
    int rootOpenFlags = directoryOpenFlags;
    bool sameDevice = false;
    dev_t device = 0; // of the whole walk's starting folder
    bool sortByName = false;
    struct stat rootStatus
    { };
    // One buffer serves all levels, because a listing is complete before the next begins.
    std::unique_ptr<char[]> buffer;
    // The first `depth` elements are live. Those beyond are closed and kept so that later folders
    // reuse their strings and vectors.
    std::vector<Frame> frames;
    std::size_t depth = 0;
    std::size_t openCount = 0;
    bool complete = true;
    // A subtree handed over by another walker: its top folder cannot be reopened by name,
    // so it stays open, and its entries continue the depths of the whole walk.
    bool pinRoot = false;
    int baseDepth = 0;
    QByteArray scratch; // reused for entry paths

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

    // Lists the folder; false when the listing stopped early (what was read is kept).
    bool listEntries(Frame &frame)
    {
        const bool whole = readEntries(frame);
        if (sortByName) {
            // Taken after reading, when the string no longer moves. The order is by bytes, so Z
            // sorts before a.
            const char *names = frame.names.data();
            std::sort(frame.entries.begin(), frame.entries.end(), [names](const Listed &a, const Listed &b) {
                return std::string_view(names + a.nameOffset, std::size_t(a.nameLength))
                       < std::string_view(names + b.nameOffset, std::size_t(b.nameLength));
            });
        }
        return whole;
    }

    // Reads the raw records with getdents64, which carry the entry type and so often save a status
    // call. After an error the entries read so far stay and false is returned.
    bool readEntries(Frame &frame)
    {
        frame.names.clear();
        frame.entries.clear();
        frame.next = 0;
        char *data = buffer.get();
        for (;;) {
            const long count = ::syscall(SYS_getdents64, frame.fd, data, direntBufferSize);
            if (count == 0)
                return true;
            if (count < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            // struct linux_dirent64: u64 d_ino, s64 d_off, u16 d_reclen, u8 d_type, char d_name[].
            for (long offset = 0; offset < count;) {
                const char *record = data + offset;
                unsigned short length = 0;
                // Copied because reading through a cast pointer would break the aliasing rules.
                // The offsets follow from the field sizes: 8 + 8 puts the length at 16, the type
                // at 18 and the name at 19.
                std::memcpy(&length, record + 16, sizeof length);
                const unsigned char type = static_cast<unsigned char>(record[18]);
                const char *name = record + 19;
                // The record length includes padding: a three-letter name needs 19 + 4 bytes and
                // takes 24.
                offset += length;
                // Skips the folder itself and its parent, which would make the walk circle; names
                // such as .a and ..a pass.
                if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                    continue;
                const std::size_t nameLength = std::strlen(name);
                // The offset is the size before appending: ab and then xyz lie at 0 and 3. The NUL
                // is kept so that a name can go straight to system calls.
                frame.entries.push_back({frame.names.size(), qsizetype(nameLength), type});
                frame.names.append(name, nameLength + 1);
            }
        }
    }

    static bool sameIdentity(int fd, const Frame &frame)
    {
        if (!frame.identityKnown)
            return true;
        struct stat st;
        return ::fstat(fd, &st) == 0 && st.st_dev == frame.device && st.st_ino == frame.inode;
    }

    // Closes levels from the top down, since the walk comes back to those last. When a 49th folder
    // opens, level 0 is closed, or level 1 if the root is pinned. The level `keep`, just opened,
    // stays.
    void trim(std::size_t keep)
    {
        for (std::size_t i = 0; openCount > maxOpenDirectories && i < depth; ++i) {
            Frame &frame = frames[i];
            if (i == keep || frame.fd < 0 || (i == 0 && pinRoot))
                continue;
            struct stat st;
            // Remembers device and inode before closing, for ensureOpen to compare.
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
        // No level above is open, so it begins at the root path. A pinned root does not get here,
        // because `trim` leaves it open.
        if (ancestor < 0) {
            current = ::open(rootPath.constData(), rootOpenFlags);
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
            const int fd = ::openat(current, frames[i].name.c_str(), directoryOpenFlags);
            // Folders passed on the way are closed again; with levels 0 to 2 closed, reopening
            // level 2 opens three folders and keeps one. A descriptor borrowed from an open
            // ancestor is not owned and stays.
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

    // The current level, with its path built.
    const Frame &currentWithPath()
    {
        // Climbs to the nearest level whose path is known, then builds downwards. It ends at level
        // 0 at the latest, since `open` and restartAt both set the root's path.
        std::size_t level = depth - 1;
        while (!frames[level].pathKnown)
            --level;
        for (++level; level < depth; ++level) {
            const Frame &parent = frames[level - 1];
            Frame &frame = frames[level];
            // Reuses the buffer an earlier folder at this depth left behind.
            frame.path.resize(0);
            frame.path.append(QByteArrayView(parent.path));
            frame.path.append('/');
            frame.path.append(frame.name.data(), qsizetype(frame.name.size()));
            frame.pathKnown = true;
        }
        return frames[depth - 1];
    }

    void descend(std::size_t level, const std::string &name)
    {
        const int fd = ::openat(frames[level].fd, name.c_str(), directoryOpenFlags);
        if (fd < 0) {
            // Replaced by a link or a file since it was listed: nothing to enter. A folder
            // that has gone took its contents along uncounted.
            if (errno != ELOOP && errno != ENOTDIR)
                complete = false;
            return;
        }
        // Grows when the walk gets deeper than before; references to frames taken earlier are
        // invalid afterwards.
        if (frames.size() <= depth)
            frames.emplace_back();
        Frame &child = frames[depth];
        child.fd = fd;
        child.name = name;
        child.identityKnown = false;
        child.pathKnown = false;
        ++openCount;
        ++depth;
        trim(depth - 1);
        if (!listEntries(child))
            complete = false;
    }
};

FolderWalker::FolderWalker(const QString &root) : FolderWalker(root, Options()) { }

FolderWalker::FolderWalker(const QString &root, Options options) : m_state(std::make_unique<State>())
{
    // Lifts the rule for the starting folder alone; folders below are opened with the unchanged
    // flags.
    if (options.followRootLink)
        m_state->rootOpenFlags = directoryOpenFlags & ~O_NOFOLLOW;
    m_state->sortByName = options.sortByName;
    m_state->sameDevice = options.sameDevice;
    m_state->rootPath = NativePath::encode(root);
    QByteArray prefix = m_state->rootPath;
    // "/home/" becomes "/home", and "/" becomes empty, so that appending a slash and a name gives
    // "/etc" rather than "//etc".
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
    // A NUL would end the path early in the system call and open another folder.
    if (s.rootPath.isEmpty() || s.rootPath.contains('\0'))
        return false;
    const int fd = ::open(s.rootPath.constData(), s.rootOpenFlags);
    if (fd < 0)
        return false;
    if (::fstat(fd, &s.rootStatus) != 0) {
        ::close(fd);
        return false;
    }
    s.device = s.rootStatus.st_dev;
    s.buffer = std::make_unique_for_overwrite<char[]>(direntBufferSize);
    s.frames.resize(1);
    State::Frame &root = s.frames[0];
    root.fd = fd;
    root.path = s.prefix;
    root.pathKnown = true;
    s.openCount = 1;
    root.device = s.rootStatus.st_dev;
    root.inode = s.rootStatus.st_ino;
    root.identityKnown = true;
    s.depth = 1;
    // Still a success: the entries read are walked, and isComplete reports the gap.
    if (!s.listEntries(root))
        s.complete = false;
    return true;
}

void FolderWalker::walk(const Visitor &visitor)
{
    // The explicit argument picks the template; a plain call would come back to this overload.
    walk<const Visitor &>(visitor);
}

bool FolderWalker::advance(Entry &entry)
{
    State &s = *m_state;
    while (s.depth > 0) {
        const std::size_t level = s.depth - 1;
        State::Frame &frame = s.frames[level];
        // Checked before ensureOpen, so that a level with nothing left is not reopened. The parent
        // then goes on at its own `next`.
        if (frame.next == frame.entries.size()) {
            s.closeFrame(frame);
            --s.depth;
            continue;
        }
        if (!s.ensureOpen(level)) {
            // Gives up the rest of a level whose folder could not be reopened.
            s.complete = false;
            frame.next = frame.entries.size();
            continue;
        }
        const State::Listed &listed = frame.entries[frame.next++];
        // The entry points into this level's names, so it must be used before the walk moves on.
        entry.m_walker = this;
        entry.m_name = frame.names.data() + listed.nameOffset;
        entry.m_nameLength = listed.nameLength;
        // Entries of the starting folder have depth 1. Those of a folder handed over at depth 3
        // get 3 + 1.
        entry.m_depth = s.baseDepth + int(s.depth);
        entry.m_direntType = listed.type;
        // The same Entry may be filled again and again, so the status of the last one must be
        // forgotten.
        entry.m_statRead = false;
        entry.m_statValid = false;
        return true;
    }
    return false;
}

FolderWalker::FolderWalker() : m_state(std::make_unique<State>())
{
    // This walker is started by restartAt instead of `open`, so it needs its buffer now.
    m_state->buffer = std::make_unique_for_overwrite<char[]>(direntBufferSize);
}

// Starts a new walk at an open folder and owns the descriptor from here on. Levels left by a
// stopped walk are closed first. `complete` is not set back, so isComplete covers all folders the
// walker was given.
void FolderWalker::restartAt(int fd, const QByteArray &path, int depth)
{
    State &s = *m_state;
    for (std::size_t i = 0; i < s.depth; ++i)
        s.closeFrame(s.frames[i]);
    if (s.frames.empty())
        s.frames.resize(1);
    State::Frame &root = s.frames[0];
    root.fd = fd;
    root.name.clear();
    root.path = path;
    root.pathKnown = true;
    root.identityKnown = false;
    s.openCount = 1;
    s.depth = 1;
    s.pinRoot = true;
    s.baseDepth = depth;
    if (!s.listEntries(root))
        s.complete = false;
}

// Opens the entry for another walker; the caller owns the result. Failures count towards
// completeness as in `descend`, and `path` is written only on success.
int FolderWalker::openFolder(const Entry &entry, QByteArray &path)
{
    State &s = *entry.m_walker->m_state;
    const int fd = ::openat(s.frames[s.depth - 1].fd,
                            std::string(entry.m_name, std::size_t(entry.m_nameLength)).c_str(), directoryOpenFlags);
    if (fd < 0) {
        if (errno != ELOOP && errno != ENOTDIR)
            s.complete = false;
        return -1;
    }
    const State::Frame &parent = s.currentWithPath();
    path = parent.path;
    path.append('/');
    path.append(entry.m_name, entry.m_nameLength);
    return fd;
}

// Call this for the entry that `advance` gave last, as the name is opened in the current level.
void FolderWalker::enter(const Entry &entry)
{
    // A copy: the parent's names may move when the list of levels grows.
    m_state->descend(m_state->depth - 1, std::string(entry.m_name, std::size_t(entry.m_nameLength)));
}

// A walker started by restartAt knows just its own folder, so the device of the whole walk has to
// be given.
void FolderWalker::keepToDevice(dev_t device)
{
    m_state->sameDevice = true;
    m_state->device = device;
}

bool FolderWalker::staysOnDevice(const Entry &entry) const
{
    if (!m_state->sameDevice)
        return true;
    // Asked for only when the option is on, as it can cost a system call. An entry whose status
    // cannot be read counts as not staying.
    const struct stat *st = entry.status();
    return st && st->st_dev == m_state->device;
}

const struct stat &FolderWalker::rootStatus() const
{
    return m_state->rootStatus;
}

bool FolderWalker::isComplete() const
{
    return m_state->complete;
}

QString FolderWalker::Entry::name() const
{
    return NativePath::decode(QByteArrayView(m_name, m_nameLength));
}

QString FolderWalker::Entry::path() const
{
    // The scratch buffer and the cached folder paths belong to the walker, so despite `const` this
    // must stay on the walker's thread and come before `enter`.
    State &s = *m_walker->m_state;
    s.scratch.resize(0);
    s.scratch.append(QByteArrayView(s.currentWithPath().path));
    s.scratch.append('/');
    s.scratch.append(m_name, m_nameLength);
    return NativePath::decode(s.scratch);
}

std::optional<FolderWalker::Type> FolderWalker::Entry::type() const
{
    // A status already read wins; otherwise the listing's type saves a call. Some file systems
    // report DT_UNKNOWN, which leads to `status`.
    const struct stat *st = m_statRead && m_statValid ? &m_stat : nullptr;
    if (!st) {
        switch (m_direntType) {
        case DT_REG:
            return Type::regular;
        case DT_DIR:
            return Type::directory;
        case DT_LNK:
            return Type::symbolicLink;
        case DT_UNKNOWN:
            break;
        default:
            return Type::other;
        }
        st = status();
    }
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

// Reads at most once for each entry handed out, and remembers a failure too. A link is described
// itself, not its target. The name is looked up in the current level, so call it before `enter`.
const struct stat *FolderWalker::Entry::status() const
{
    if (!m_statRead) {
        m_statRead = true;
        const State &s = *m_walker->m_state;
        m_statValid = ::fstatat(s.frames[s.depth - 1].fd, m_name, &m_stat, AT_SYMLINK_NOFOLLOW) == 0;
    }
    return m_statValid ? &m_stat : nullptr;
}

// ---------------------------------------------------------------------------------------
// The parallel walk

namespace {

// A folder waiting for a worker, already open.
struct Task
{
    // Owned by the task until restartAt takes it; ~Shared closes what still waits.
    int fd = -1;
    QByteArray path;
    int depth = 0;
    std::shared_ptr<void> context;
};

// The calling thread wakes this often while idle, so that the poll is still called.
constexpr auto idlePollInterval = std::chrono::milliseconds(2);

// A helper adds its visited entries to the shared count this many at a time (and at the end
// of each folder it took), so that the workers do not all write one cache line per entry.
constexpr qint64 entryReportBatch = 32;

} // namespace

struct ParallelFolderWalker::Shared
{
    // A cache line of its own: each worker writes its count as it goes.
    struct alignas(64) Worker final : FolderWalker::HandOff
    {
        Shared *shared = nullptr;
        int index = 0;
        std::unique_ptr<FolderWalker> walker;
        qint64 unreported = 0; // entries a helper visited that othersEntries does not hold yet

        bool offer(const FolderWalker::Entry &entry) override { return shared->offer(*this, entry); }
    };

    QString root;
    Options options;
    int threads = 1;
    FolderWalker rootWalker;
    std::vector<std::unique_ptr<Worker>> workers;
    std::vector<std::jthread> helpers;

    std::mutex mutex;
    std::condition_variable wake;
    std::vector<Task> waiting; // a stack: the newest folders are walked first
    std::atomic<int> waitingCount{0};
    int started = 1; // workers taking part, the calling thread included
    int idle = 0;
    bool done = false;
    // Read for every entry by every worker: kept apart from what is written often.
    alignas(64) std::atomic<bool> stopRequested{false};
    std::atomic<bool> stopped{false};
    alignas(64) std::atomic<qint64> othersEntries{0};
    // Touched by the calling thread alone, hence not atomic.
    alignas(64) qint64 ownEntries = 0;

    const Visitor *visit = nullptr;
    const Poll *poll = nullptr;
    const CaptureContext *capture = nullptr;
    const RestoreContext *restore = nullptr;

    Shared(const QString &rootPath, Options walkOptions)
        : root(rootPath),
          options(walkOptions),
          rootWalker(rootPath, {walkOptions.followRootLink, walkOptions.sortByName, walkOptions.sameDevice})
    {
        threads = options.threads > 0 ? std::min(options.threads, 64) : ParallelFolderWalker::defaultThreadCount();
    }

    ~Shared()
    {
        for (const Task &task : waiting)
            ::close(task.fd);
    }

    void requestStop()
    {
        // The mutex keeps a worker between its test and its wait from missing the wake-up, so
        // callers must not hold it.
        std::lock_guard lock(mutex);
        stopRequested.store(true, std::memory_order_relaxed);
        wake.notify_all();
    }

    // Runs on the calling thread; false once the walk is to stop.
    bool pollNow()
    {
        // Takes the helpers' count and sets it to zero in one step, so each entry is reported
        // once.
        const qint64 others = othersEntries.exchange(0, std::memory_order_relaxed);
        if (poll && *poll && !(*poll)(others)) {
            requestStop();
            return false;
        }
        return true;
    }

    bool offer(Worker &worker, const FolderWalker::Entry &entry)
    {
        if (threads < 2)
            return false;
        // A small tree stays on the calling thread. The index is tested first because `helpers` is
        // that thread's to read and change.
        if (worker.index == 0 && helpers.empty()) {
            if (ownEntries < options.spreadAfterEntries)
                return false;
            startHelpers();
        }
        // Each waiting folder holds a descriptor; beyond about one per worker, the walk that met
        // the folder enters it itself.
        if (waitingCount.load(std::memory_order_relaxed) >= threads)
            return false;
        Task task;
        task.depth = entry.depth();
        task.fd = FolderWalker::openFolder(entry, task.path);
        if (task.fd < 0)
            return true; // gone or replaced since it was listed: nothing to enter
        // Runs on the worker that met the folder, before the task can be taken.
        if (capture && *capture)
            task.context = (*capture)(worker.index);
        std::lock_guard lock(mutex);
        waiting.push_back(std::move(task));
        waitingCount.fetch_add(1, std::memory_order_relaxed);
        wake.notify_one();
        return true;
    }

    void startHelpers()
    {
        // Held until `started` is raised. A helper running earlier could find the stack empty,
        // count itself as idle 1 of 1 started and end the walk.
        std::lock_guard lock(mutex);
        for (int i = 1; i < threads; ++i) {
            Worker &helper = *workers[std::size_t(i)];
            helper.walker.reset(new FolderWalker());
            helper.walker->m_state->sortByName = options.sortByName;
            helper.walker->m_state->sameDevice = options.sameDevice;
            helper.walker->m_state->device = rootWalker.rootStatus().st_dev;
            helper.walker->m_handOff = &helper;
            helpers.emplace_back([this, i] { run(*workers[std::size_t(i)]); });
        }
        started = threads;
    }

    FolderWalker::Action step(Worker &worker, const FolderWalker::Entry &entry)
    {
        if (stopRequested.load(std::memory_order_relaxed)) {
            stopped.store(true, std::memory_order_relaxed);
            return FolderWalker::Action::stop;
        }
        if (worker.index == 0) {
            ++ownEntries;
            // Polls at every 64th own entry, and not before helpers exist: until then the visitor
            // sees everything on this thread.
            if ((ownEntries & 63) == 0 && !helpers.empty() && !pollNow()) {
                stopped.store(true, std::memory_order_relaxed);
                return FolderWalker::Action::stop;
            }
        } else if (++worker.unreported == entryReportBatch) {
            reportEntries(worker);
        }
        const FolderWalker::Action action = (*visit)(worker.index, entry);
        if (action == FolderWalker::Action::stop) {
            stopped.store(true, std::memory_order_relaxed);
            // The returned stop ends this worker's walk; the request reaches the others.
            requestStop();
        }
        return action;
    }

    void reportEntries(Worker &worker)
    {
        if (worker.unreported > 0)
            othersEntries.fetch_add(worker.unreported, std::memory_order_relaxed);
        worker.unreported = 0;
    }

    void walkWith(Worker &worker, FolderWalker &walker)
    {
        walker.walk([this, &worker](const FolderWalker::Entry &entry) { return step(worker, entry); });
    }

    // Takes waiting folders until every worker is out of work or the walk stops.
    void run(Worker &worker)
    {
        for (;;) {
            Task task;
            {
                std::unique_lock lock(mutex);
                for (;;) {
                    if (stopRequested.load(std::memory_order_relaxed) || done)
                        return;
                    if (!waiting.empty()) {
                        task = std::move(waiting.back());
                        waiting.pop_back();
                        waitingCount.fetch_sub(1, std::memory_order_relaxed);
                        break;
                    }
                    // The last busy worker found nothing, and folders come only from busy ones, so
                    // the walk is over. With four started, three wait at idle 3 and the fourth
                    // makes it 4.
                    if (++idle == started) {
                        done = true;
                        wake.notify_all();
                        return;
                    }
                    const auto ready = [this] {
                        return !waiting.empty() || done || stopRequested.load(std::memory_order_relaxed);
                    };
                    if (worker.index == 0) {
                        // pollNow runs the caller's code and may lock the mutex through
                        // requestStop. Things may change meanwhile, so the wait tests `ready`
                        // again before sleeping.
                        lock.unlock();
                        const bool goOn = pollNow();
                        lock.lock();
                        if (goOn)
                            wake.wait_for(lock, idlePollInterval, ready);
                    } else {
                        wake.wait(lock, ready);
                    }
                    --idle;
                }
            }
            if (restore && *restore)
                (*restore)(worker.index, task.context);
            task.context.reset();
            worker.walker->restartAt(task.fd, task.path, task.depth);
            walkWith(worker, *worker.walker);
            // Brings the shared count up to date before the worker can go idle.
            reportEntries(worker);
        }
    }
};

int ParallelFolderWalker::defaultThreadCount()
{
    // The count is 0 when it cannot be determined, which becomes 1; 16 becomes 8.
    const unsigned cores = std::thread::hardware_concurrency();
    return int(std::clamp(cores, 1u, 8u));
}

ParallelFolderWalker::ParallelFolderWalker(const QString &root, Options options)
    : m_shared(std::make_unique<Shared>(root, options))
{ }

ParallelFolderWalker::~ParallelFolderWalker()
{
    // `walk` joins its helpers itself; some are left here only if an exception ended it.
    if (m_shared->helpers.empty())
        return;
    m_shared->requestStop();
    m_shared->helpers.clear();
}

bool ParallelFolderWalker::open()
{
    return m_shared->rootWalker.open();
}

const struct stat &ParallelFolderWalker::rootStatus() const
{
    return m_shared->rootWalker.rootStatus();
}

int ParallelFolderWalker::threadCount() const
{
    return m_shared->threads;
}

void ParallelFolderWalker::walk(const Visitor &visit, const Poll &poll)
{
    walk(visit, poll, {}, {});
}

void ParallelFolderWalker::walk(const Visitor &visit, const Poll &poll, const CaptureContext &capture,
                                const RestoreContext &restore)
{
    // `done`, `started` and the stop flag are not set back, so an object serves one walk. The
    // callbacks are kept as pointers and must live until the helpers are joined.
    Shared &s = *m_shared;
    s.visit = &visit;
    s.poll = &poll;
    s.capture = &capture;
    s.restore = &restore;
    s.workers.clear();
    for (int i = 0; i < s.threads; ++i) {
        auto worker = std::make_unique<Shared::Worker>();
        worker->shared = &s;
        worker->index = i;
        s.workers.push_back(std::move(worker));
    }
    Shared::Worker &own = *s.workers.front();
    // The calling thread walks the starting folder itself and then helps with the rest.
    s.rootWalker.m_handOff = &own;
    own.walker.reset(new FolderWalker());
    own.walker->m_state->sortByName = s.options.sortByName;
    own.walker->m_state->sameDevice = s.options.sameDevice;
    own.walker->m_state->device = s.rootWalker.rootStatus().st_dev;
    own.walker->m_handOff = &own;
    s.walkWith(own, s.rootWalker);
    // With helpers this shares the work until the last folder is done. Without them it ends at
    // once: `idle` becomes 1 and equals `started`.
    s.run(own);
    if (!s.stopRequested.load(std::memory_order_relaxed) && !s.done)
        s.requestStop();
    if (!s.helpers.empty()) {
        // Must come before the callbacks are cleared below, since the helpers call them.
        s.helpers.clear(); // joins
        s.pollNow();       // hands over the last counts
    }
    s.rootWalker.m_handOff = nullptr;
    s.visit = nullptr;
    s.poll = nullptr;
    s.capture = nullptr;
    s.restore = nullptr;
}

bool ParallelFolderWalker::isComplete() const
{
    const Shared &s = *m_shared;
    bool complete = s.rootWalker.isComplete();
    // A helper that was not started has no walker. Ask after `walk` has joined the threads, as the
    // flags are plain fields of each walker.
    for (const auto &worker : s.workers)
        complete = complete && (!worker->walker || worker->walker->isComplete());
    return complete;
}

bool ParallelFolderWalker::wasStopped() const
{
    return m_shared->stopped.load(std::memory_order_relaxed);
}
