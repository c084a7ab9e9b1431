#include "Services/FileSize.h"

#include "Platform/FileStat.h"
#include "Platform/FolderWalker.h"
#include "Foundation/Saturating.h"

#include <QThread>

#include <sys/stat.h>

namespace {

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
        return FileStat::dateFromTimespec(newest.tv_sec, newest.tv_nsec);
    }
};

// Walks a folder tree and hands the status of every regular file to `regular`. `stop` is
// polled and `visit` told about every entry before the entry is examined. False when the
// walk was stopped or something could not be listed, entered or examined.
template <class Stop, class Visit, class Regular>
bool walkRegularFiles(const QString &folderPath, const Stop &stop, const Visit &visit, Regular &&regular)
{
    FolderWalker walker(folderPath);
    if (!walker.open())
        return false;
    bool complete = true;
    walker.walk([&](const FolderWalker::Entry &entry) {
        if (stop()) {
            complete = false;
            return FolderWalker::Action::stop;
        }
        visit(entry);
        const auto type = entry.type();
        if (type == FolderWalker::Type::directory)
            return FolderWalker::Action::enter;
        // Links, devices, sockets and pipes count nothing and are never entered.
        if (type == FolderWalker::Type::symbolicLink || type == FolderWalker::Type::other)
            return FolderWalker::Action::next;
        // A regular file by the listing, or a type the listing does not give.
        const struct stat *st = entry.status();
        if (!st) {
            complete = false;
            return FolderWalker::Action::next;
        }
        if (S_ISREG(st->st_mode)) {
            regular(*st);
            return FolderWalker::Action::next;
        }
        return S_ISDIR(st->st_mode) ? FolderWalker::Action::enter : FolderWalker::Action::next;
    });
    return complete && walker.isComplete();
}

} // namespace

namespace FileSize {

DirectoryStats directoryStats(const QString &folderPath, const CancelTest &isCancelled, const EntryVisitor &visit)
{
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

DirectoryFreshness directoryFreshness(const QString &folderPath)
{
    ModificationTime modified;
    const bool complete = walkRegularFiles(
        folderPath, [] { return false; }, [](const FolderWalker::Entry &) {},
        [&](const struct stat &st) { modified.add(st.st_mtim); });
    return {modified.date(), complete};
}

} // namespace FileSize
