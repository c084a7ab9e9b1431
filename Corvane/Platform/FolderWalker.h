#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <sys/stat.h>

// A pre-order walk of a folder tree relative to directory descriptors. It never follows a
// symbolic link: neither the starting folder when it is a link, nor any link met on the way.
// Hidden entries are listed; folders are entered only when the visitor asks for it. A folder
// is listed whole when it is entered (getdents64), so deep trees keep only a bounded number
// of descriptors open and reopen the others name by name, checking their identity.
// Unreadable folders lose only their own contents; nothing is thrown.
class FolderWalker
{
public:
    enum class Type { regular, directory, symbolicLink, other };

    // One entry of the walk, valid during the visitor's call.
    class Entry
    {
    public:
        // Entries directly in the starting folder have depth 1.
        int depth() const { return m_depth; }
        QByteArray nameBytes() const { return QByteArray(m_name, m_nameLength); }
        // The name and path as text (NativePath), which encode back to the exact bytes.
        QString name() const;
        // The starting folder (without trailing "/") with the relative path appended.
        QString path() const;
        // From the entry's own status once that has been read; before that from the folder
        // listing where it says, otherwise from the status. Nothing when the entry cannot
        // be examined.
        std::optional<Type> type() const;
        // The entry's own status (lstat), read once on first use; nothing when it cannot be read.
        const struct stat *status() const;

    private:
        friend class FolderWalker;
        const FolderWalker *m_walker = nullptr;
        const char *m_name = nullptr;
        qsizetype m_nameLength = 0;
        int m_depth = 0;
        unsigned char m_direntType = 0;
        mutable bool m_statRead = false;
        mutable bool m_statValid = false;
        mutable struct stat m_stat;
    };

    enum class Action {
        next,  // go on; a folder is not entered
        enter, // enter the entry when it is a folder
        stop,  // end the walk
    };

    using Visitor = std::function<Action(const Entry &)>;

    struct Options
    {
        // Opens the starting folder through a final symbolic link too; nothing below it is
        // ever reached through a link.
        bool followRootLink = false;
        // Lists each folder's entries in the byte order of their names, so that the order of
        // the walk does not depend on the file system.
        bool sortByName = false;
        // Enters no folder on another device than the starting folder (a mount point is
        // listed, not entered).
        bool sameDevice = false;
    };

    explicit FolderWalker(const QString &root);
    FolderWalker(const QString &root, Options options);
    ~FolderWalker();
    FolderWalker(const FolderWalker &) = delete;
    FolderWalker &operator=(const FolderWalker &) = delete;

    // Opens the starting folder (not through a final link unless the options say so); false
    // when that is impossible.
    bool open();

    // The starting folder's own status, read when it was opened.
    const struct stat &rootStatus() const;

    // Walks the tree opened by `open`, telling the visitor about every entry. Any callable
    // taking `const Entry &` and returning an Action will do; it is called directly.
    template <class F>
    void walk(F &&visitor)
    {
        Entry entry;
        while (advance(entry)) {
            const Action action = visitor(std::as_const(entry));
            if (action == Action::stop)
                return;
            if (action == Action::enter && entry.type() == Type::directory && staysOnDevice(entry)
                && !(m_handOff && m_handOff->offer(entry)))
                enter(entry);
        }
    }
    void walk(const Visitor &visitor);

    // False when some folder could not be listed or entered.
    bool isComplete() const;

private:
    friend class ParallelFolderWalker;
    friend class FolderSizePool;

    // Takes over a folder the visitor asked to enter, so that another walker lists it;
    // false leaves it to this walker.
    class HandOff
    {
    public:
        virtual bool offer(const Entry &entry) = 0;

    protected:
        ~HandOff() = default;
    };

    FolderWalker();
    // Restarts the walker on a folder another walker opened (the descriptor is taken over);
    // `depth` is the folder's own depth in the whole walk.
    void restartAt(int fd, const QByteArray &path, int depth);
    // From now on enters no folder on another device than `device`.
    void keepToDevice(dev_t device);
    // Opens the folder the entry names for another walker; -1 when it cannot be opened.
    static int openFolder(const Entry &entry, QByteArray &path);

    HandOff *m_handOff = nullptr;

    // Moves to the next entry of the walk; false when the walk is over.
    bool advance(Entry &entry);
    // Descends into the folder the current entry names.
    void enter(const Entry &entry);
    // False for a folder on another device when the walk keeps to one.
    bool staysOnDevice(const Entry &entry) const;

    struct State;
    std::unique_ptr<State> m_state;
};

// What a walk that adds up sizes does with an entry: folders are entered, links and special
// files passed over; a regular file's status goes to countFile. An entry whose status cannot
// be read is passed over after unreadable() runs.
template <typename CountFile, typename Unreadable>
FolderWalker::Action sizeWalkStep(const FolderWalker::Entry &entry, CountFile &&countFile, Unreadable &&unreadable)
{
    using Type = FolderWalker::Type;
    using Action = FolderWalker::Action;
    const auto type = entry.type();
    if (type == Type::directory)
        return Action::enter;
    // Links, devices, sockets and pipes count nothing and are never entered.
    if (type == Type::symbolicLink || type == Type::other)
        return Action::next;
    // A regular file by the listing, or a type the listing does not give.
    const struct stat *st = entry.status();
    if (!st) {
        unreadable();
        return Action::next;
    }
    if (S_ISREG(st->st_mode)) {
        countFile(*st);
        return Action::next;
    }
    return S_ISDIR(st->st_mode) ? Action::enter : Action::next;
}

// The same walk over several threads: folders the visitor enters are handed to a bounded
// set of workers (own threads of this walk, never the global pool) once the tree turns
// out to be large; a small tree is walked on the calling thread alone. Each worker walks
// the subtrees it takes depth first like FolderWalker, descriptor-relative and never
// through a link, with at most FolderWalker's bound of open folders; folders waiting for
// a worker hold one descriptor each and at most a few per worker wait.
//
// Visitor contract: `visit(worker, entry)` runs on the worker's own thread; calls with one
// worker number never overlap, calls with different numbers do. Worker 0 is the calling
// thread. A visitor keeps one accumulator per worker and the caller merges them after
// `walk` returns; the order of entries across workers is not defined, so results that
// depend on order are sorted afterwards. `poll` runs on the calling thread only, at least
// every few milliseconds while other workers walk, with the number of entries they visited
// since the last call; false stops the walk. A visitor answering `stop` stops all workers
// before their next entry.
class ParallelFolderWalker
{
public:
    struct Options
    {
        bool followRootLink = false;
        bool sortByName = false;
        bool sameDevice = false; // as FolderWalker's
        // Workers; 0 takes the processor count, at most 8.
        int threads = 0;
        // Entries the calling thread walks alone before it hands folders out; small trees
        // never start a thread.
        qint64 spreadAfterEntries = 2048;
    };

    using Visitor = std::function<FolderWalker::Action(int worker, const FolderWalker::Entry &)>;
    using Poll = std::function<bool(qint64 entriesByOthers)>;

    // The processor count, between 1 and 8.
    static int defaultThreadCount();

    ParallelFolderWalker(const QString &root, Options options);
    ~ParallelFolderWalker();
    ParallelFolderWalker(const ParallelFolderWalker &) = delete;
    ParallelFolderWalker &operator=(const ParallelFolderWalker &) = delete;

    bool open();
    const struct stat &rootStatus() const;
    int threadCount() const;

    void walk(const Visitor &visit, const Poll &poll = {});

    // What a visitor keeps about the folders above an entry travels with a handed-over
    // folder: `capture` runs on the handing worker's thread right after its visitor asked
    // to enter the folder, `restore` on the taking worker's thread before the folder's first
    // entry is visited.
    using Context = std::shared_ptr<void>;
    using CaptureContext = std::function<Context(int worker)>;
    using RestoreContext = std::function<void(int worker, const Context &context)>;
    void walk(const Visitor &visit, const Poll &poll, const CaptureContext &capture, const RestoreContext &restore);

    // False when some folder could not be listed or entered.
    bool isComplete() const;
    // True when the walk ended before every entry was visited (a visitor answered stop,
    // or `poll` answered false while entries were left).
    bool wasStopped() const;

private:
    struct Shared;
    std::unique_ptr<Shared> m_shared;
};
