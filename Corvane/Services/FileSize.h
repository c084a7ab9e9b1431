#pragma once

#include <QDateTime>
#include <QString>

#include <concepts>
#include <functional>
#include <optional>

// Folder-tree walks that size a folder by the allocated bytes of its regular files.
// Both run synchronously on the caller's thread, list hidden files and bundle contents,
// never follow symbolic links (a link counts nothing and its target is not entered) and
// never throw: whatever cannot be listed or read only lowers `isComplete`.
namespace FileSize {

struct DirectoryStats
{
    qint64 bytes = 0;                        // allocated size (st_blocks × 512) of the regular files, saturating
    qint64 files = 0;                        // regular files counted, saturating
    std::optional<QDateTime> latestModified; // newest content modification date, UTC
    bool isComplete = true;

    bool operator==(const DirectoryStats &) const = default;
};

struct DirectoryFreshness
{
    std::optional<QDateTime> latestModified;
    bool isComplete = true;

    bool operator==(const DirectoryFreshness &) const = default;
};

// Told about every entry the walk yields (folders, links and files alike), before the
// entry is inspected. A visitor made from a callable without arguments only counts
// entries: the walk then never builds the entry's path.
class EntryVisitor
{
public:
    EntryVisitor() = default;
    EntryVisitor(std::nullptr_t) { }

    template <class F>
    requires(!std::same_as<std::remove_cvref_t<F>, EntryVisitor> && std::invocable<F &, const QString &>)
        EntryVisitor(F &&withPath)
        : m_withPath(std::forward<F>(withPath))
    { }

    template <class F>
    requires(!std::same_as<std::remove_cvref_t<F>,
                           EntryVisitor> && !std::invocable<F &, const QString &> && std::invocable<F &>)
        EntryVisitor(F &&tick)
        : m_tick(std::forward<F>(tick))
    { }

    bool wantsPath() const { return bool(m_withPath); }
    bool isSet() const { return m_withPath || m_tick; }
    void visit(const QString &path) const { m_withPath(path); }
    void tick() const { m_tick(); }

private:
    std::function<void(const QString &)> m_withPath;
    std::function<void()> m_tick;
};

// Polled once per entry, before anything else is done with it; true stops the walk with
// the totals so far and `isComplete` false. Without one, the walk stops when the current
// thread has been asked to stop (QThread::requestInterruption).
using CancelTest = std::function<bool()>;

// How a walk spreads over threads.
struct WalkOptions
{
    // Workers; 0 takes the processor count (at most 8), 1 walks on the calling thread alone.
    int threads = 0;
    // Entries walked on the calling thread before folders are handed to other workers;
    // nothing means the walker's own default.
    std::optional<qint64> spreadAfterEntries;
};

// Sizes a folder. An empty folder is complete even when a stop was already requested.
// A large tree is walked by several workers, but `isCancelled` and `visit` are only ever
// called on the calling thread: `visit` is told about the other workers' entries a little
// later, in bunches. A visitor that wants paths keeps the walk on the calling thread, and
// `isCancelled` then runs once per entry before it; with several workers the others stop
// at their next entry once it answered true. The totals do not depend on the threads.
DirectoryStats directoryStats(const QString &folderPath, const CancelTest &isCancelled = {},
                              const EntryVisitor &visit = {}, const WalkOptions &options = {});

// The newest modification date of the regular files below a folder; walks the whole tree.
DirectoryFreshness directoryFreshness(const QString &folderPath);

} // namespace FileSize
