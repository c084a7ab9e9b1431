/*
 * Adds up the allocated bytes, the number and the newest modification time of the regular files in
 * a folder tree. directoryStats chooses between a walk on the calling thread and one spread over
 * several workers; both pass each entry to sizeWalkStep, whose callbacks either add a file or mark
 * the result incomplete. The spread walk gives each worker its own Totals and merges them only
 * after the walk has returned, so the sums need no lock. directoryFreshness reuses the
 * single-thread walk for the date alone.
 */
#include "Services/FileSize.h"

#include "Platform/FileStat.h"
#include "Platform/FolderWalker.h"
#include "Foundation/Saturating.h"

#include <QThread>

#include <vector>

#include <sys/stat.h>

namespace {

// Holds the newest time as a raw timespec, so a QDateTime is built once per walk and not once per
// file.
struct ModificationTime
{
    bool present = false;
    timespec newest{};

    void add(const timespec &t)
    {
        // Seconds decide and nanoseconds only break a tie: after {10, 3}, {10, 5} replaces it and
        // {9, 900} does not. The `present` test lets the first time in even when it lies before
        // 1970 and would lose against the zero start value.
        if (!present || t.tv_sec > newest.tv_sec || (t.tv_sec == newest.tv_sec && t.tv_nsec > newest.tv_nsec)) {
            newest = t;
            present = true;
        }
    }

    std::optional<QDateTime> date() const
    {
        if (!present)
            return std::nullopt;
        return FileStat::dateFromTimespec(newest.tv_sec, newest.tv_nsec);
    }
};

// Walks a folder tree and hands the status of every regular file to `regular`. `stop` is
// polled and `visit` told about every entry before the entry is examined. False when the
// walk was stopped or something could not be listed, entered or examined.
template <class Stop, class Visit, class Regular>
bool walkRegularFiles(const QString &folderPath, const Stop &stop, const Visit &visit, Regular &&regular)
{
    // A folder mounted inside belongs to another file system, not to the item sized here.
    FolderWalker walker(folderPath, {.sameDevice = true});
    if (!walker.open())
        return false;
    bool complete = true;
    walker.walk([&](const FolderWalker::Entry &entry) {
        if (stop()) {
            // The stop is recorded here, so a cancelled walk returns false even if each entry seen
            // so far was read without trouble.
            complete = false;
            return FolderWalker::Action::stop;
        }
        visit(entry);
        return sizeWalkStep(entry, regular, [&] { complete = false; });
    });
    // Two sources of failure meet here: `complete` covers a stop and what sizeWalkStep reported,
    // isComplete() what the walker noted itself.
    return complete && walker.isComplete();
}

// What one worker of a parallel walk adds up.
struct Totals
{
    qint64 bytes = 0;
    qint64 files = 0;
    ModificationTime modified;
    bool complete = true;
};

} // namespace

namespace FileSize {

static DirectoryStats sequentialDirectoryStats(const QString &folderPath, const CancelTest &isCancelled,
                                               const EntryVisitor &visit);
static DirectoryStats parallelDirectoryStats(const QString &folderPath, const CancelTest &isCancelled,
                                             const EntryVisitor &visit, const WalkOptions &options);

DirectoryStats directoryStats(const QString &folderPath, const CancelTest &isCancelled, const EntryVisitor &visit,
                              const WalkOptions &options)
{
    // Other workers' entries are reported only as a count, so a visitor that wants paths needs the
    // single-thread walk. A thread count of 0 takes the spread walk too.
    if (options.threads != 1 && !visit.wantsPath())
        return parallelDirectoryStats(folderPath, isCancelled, visit, options);
    return sequentialDirectoryStats(folderPath, isCancelled, visit);
}

DirectoryStats sequentialDirectoryStats(const QString &folderPath, const CancelTest &isCancelled,
                                        const EntryVisitor &visit)
{
    // The interruption flag is consulted only without a cancel test; a given test replaces it
    // entirely.
    QThread *const thread = isCancelled ? nullptr : QThread::currentThread();
    const auto stop = [&] { return isCancelled ? isCancelled() : thread && thread->isInterruptionRequested(); };
    const auto visitEntry = [&](const FolderWalker::Entry &entry) {
        if (visit.wantsPath())
            visit.visit(entry.path());
        else if (visit.isSet())
            visit.tick();
    };
    DirectoryStats stats;
    ModificationTime modified;
    stats.isComplete = walkRegularFiles(folderPath, stop, visitEntry, [&](const struct stat &st) {
        stats.bytes = saturatingAdd(stats.bytes, FileStat::allocatedSize(st));
        stats.files = saturatingAdd(stats.files, 1);
        modified.add(st.st_mtim);
    });
    stats.latestModified = modified.date();
    return stats;
}

DirectoryStats parallelDirectoryStats(const QString &folderPath, const CancelTest &isCancelled,
                                      const EntryVisitor &visit, const WalkOptions &options)
{
    using Action = FolderWalker::Action;
    // Taken before the walk starts, so it names the caller's thread and not one of the workers.
    QThread *const thread = isCancelled ? nullptr : QThread::currentThread();
    // Calling thread only.
    const auto stop = [&] { return isCancelled ? isCancelled() : thread && thread->isInterruptionRequested(); };

    ParallelFolderWalker::Options walkOptions;
    walkOptions.threads = options.threads;
    walkOptions.sameDevice = true;
    if (options.spreadAfterEntries)
        walkOptions.spreadAfterEntries = *options.spreadAfterEntries;
    ParallelFolderWalker walker(folderPath, walkOptions);
    if (!walker.open())
        return {0, 0, std::nullopt, false};
    // One slot per worker, sized before the walk and not resized during it: the references taken
    // below stay valid, and no two workers write to the same slot.
    std::vector<Totals> totals(std::size_t(walker.threadCount()));
    walker.walk(
        [&](int worker, const FolderWalker::Entry &entry) {
            Totals &own = totals[std::size_t(worker)];
            // Worker 0 stands for the calling thread, the only one that may run `stop` and the
            // visitor. The others go straight to the sizing step.
            if (worker == 0) {
                if (stop())
                    return Action::stop;
                if (visit.isSet())
                    visit.tick();
            }
            return sizeWalkStep(
                entry,
                [&](const struct stat &st) {
                    own.bytes = saturatingAdd(own.bytes, FileStat::allocatedSize(st));
                    own.files = saturatingAdd(own.files, 1);
                    own.modified.add(st.st_mtim);
                },
                [&] { own.complete = false; });
        },
        [&](qint64 othersEntries) {
            // Entries of the other workers arrive as a number and are replayed one by one: 300
            // entries give 300 ticks.
            if (visit.isSet())
                for (qint64 i = 0; i < othersEntries; ++i)
                    visit.tick();
            return !stop();
        });

    DirectoryStats stats;
    ModificationTime modified;
    // A stop by worker 0 does not touch its `complete` flag, so wasStopped() has to be asked as
    // well.
    bool complete = walker.isComplete() && !walker.wasStopped();
    for (const Totals &own : totals) {
        stats.bytes = saturatingAdd(stats.bytes, own.bytes);
        stats.files = saturatingAdd(stats.files, own.files);
        // A worker that met no regular file still holds a zero timespec; adding it would bring in
        // a false date of 1970.
        if (own.modified.present)
            modified.add(own.modified.newest);
        complete = complete && own.complete;
    }
    stats.latestModified = modified.date();
    stats.isComplete = complete;
    return stats;
}

DirectoryFreshness directoryFreshness(const QString &folderPath)
{
    ModificationTime modified;
    // The stop test is constantly false, so neither a cancel test nor an interruption request ends
    // this walk early.
    const bool complete = walkRegularFiles(
        folderPath, [] { return false; }, [](const FolderWalker::Entry &) {},
        [&](const struct stat &st) { modified.add(st.st_mtim); });
    return {modified.date(), complete};
}

} // namespace FileSize
