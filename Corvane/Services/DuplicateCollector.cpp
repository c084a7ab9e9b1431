#include "Services/DuplicateCollector.h"

#include "Platform/FolderWalker.h"
#include "Platform/PackageFolders.h"
#include "Platform/Paths.h"
#include "Services/StageFiles.h"
#include "Platform/NativePath.h"

#include <QSet>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include <sys/stat.h>

namespace {

using FileEntry = DuplicateScanner::FileEntry;
static_assert(std::is_nothrow_move_constructible_v<FileEntry>); // a growing vector moves its entries
using Identity = FileStat::Identity;

struct IdentityHash
{
    std::size_t operator()(const Identity &identity) const noexcept
    {
        return std::hash<quint64>()(identity.inode ^ (identity.device * 0x9e3779b97f4a7c15ULL));
    }
};

Identity identityOf(const struct stat &st)
{
    return Identity{quint64(st.st_dev), quint64(st.st_ino)};
}

FileEntry fileEntry(QString url, qint64 size, const struct stat &st)
{
    FileEntry file;
    file.url = std::move(url);
    file.size = size;
    const qint64 allocated = FileStat::allocatedSize(st);
    file.allocatedSize = allocated > 0 ? allocated : size;
    file.modified = FileStat::dateFromTimespec(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    file.identity = identityOf(st);
    file.linkCount = quint64(st.st_nlink);
    return file;
}

// Hidden folders, packages and mounts of one of their own ancestors are not entered.
FolderWalker::Action enterFolder(std::vector<Identity> &ancestors, const FolderWalker::Entry &entry)
{
    const QByteArray name = entry.nameBytes();
    if (name.isEmpty() || name.front() == '.')
        return FolderWalker::Action::next;
    if (PackageFolders::isPackageName(NativePath::decode(name)))
        return FolderWalker::Action::next;
    const struct stat *st = entry.status();
    if (!st)
        return FolderWalker::Action::next;
    const Identity identity = identityOf(*st);
    if (std::find(ancestors.begin(), ancestors.end(), identity) != ancestors.end())
        return FolderWalker::Action::next;
    ancestors.push_back(identity);
    return FolderWalker::Action::enter;
}

// One entry of a walk: ancestors (the folders above the entry, the root first) are cut to
// its depth, folders go to enterFolder and regular files to consider(status).
template <typename Consider>
FolderWalker::Action handleEntry(std::vector<Identity> &ancestors, const FolderWalker::Entry &entry,
                                 Consider &&consider)
{
    using Type = FolderWalker::Type;
    ancestors.resize(std::min(ancestors.size(), std::size_t(entry.depth())));
    const std::optional<Type> type = entry.type();
    if (type == Type::directory)
        return enterFolder(ancestors, entry);
    if (type != Type::regular)
        return FolderWalker::Action::next; // links, devices, sockets, pipes
    const struct stat *st = entry.status();
    if (!st)
        return FolderWalker::Action::next;
    if (S_ISDIR(st->st_mode))
        return enterFolder(ancestors, entry);
    if (S_ISREG(st->st_mode))
        consider(*st);
    return FolderWalker::Action::next;
}

// Collects the candidate files below the roots through the folder walker, each folder's
// entries by name.
class Walker
{
public:
    Walker(qint64 minimumSize, qint64 maximumFiles, const ScanHooks &hooks)
        : m_minimumSize(minimumSize), m_maximumFiles(maximumFiles), m_hooks(hooks)
    { }

    Walker(const Walker &) = delete;
    Walker &operator=(const Walker &) = delete;

    const DuplicateScanner::Collection &run(const QStringList &roots)
    {
        for (const QString &root : roots) {
            if (!walkRoot(root))
                break;
        }
        return m_collection;
    }

private:
    using Action = FolderWalker::Action;
    using Type = FolderWalker::Type;

    // False when the whole collection stops (cancelled or full).
    bool walkRoot(const QString &root)
    {
        const QString standardized = Paths::standardize(root);
        if (standardized.isEmpty())
            return true;
        // The root itself may be reached through links; nothing below it is.
        FolderWalker walker(standardized, {.followRootLink = true, .sortByName = true});
        if (!walker.open())
            return true;
        const Identity identity = identityOf(walker.rootStatus());
        if (std::find(m_walkedRoots.begin(), m_walkedRoots.end(), identity) != m_walkedRoots.end())
            return true; // the same folder again: all its files are already collected
        m_walkedRoots.push_back(identity);

        m_ancestors.assign(1, identity);
        bool goOn = true;
        walker.walk([&](const FolderWalker::Entry &entry) {
            if (m_hooks.cancelled()) {
                m_collection.cancelled = true;
                goOn = false;
                return Action::stop;
            }
            if (qint64(m_collection.files.size()) >= m_maximumFiles) {
                goOn = false;
                return Action::stop;
            }
            if (m_hooks.visit)
                m_hooks.visit();
            return handle(entry);
        });
        return goOn;
    }

    Action handle(const FolderWalker::Entry &entry)
    {
        return handleEntry(m_ancestors, entry, [&](const struct stat &st) { consider(entry, st); });
    }

    void consider(const FolderWalker::Entry &entry, const struct stat &st)
    {
        const qint64 size = st.st_size > 0 ? qint64(st.st_size) : 0;
        if (size < m_minimumSize)
            return;
        const Identity identity = identityOf(st);
        if (m_seenFiles.contains(identity))
            return; // another name of a file already collected
        QString url = entry.path();
        if (m_seenPaths.contains(url))
            return;
        m_seenFiles.insert(identity);
        m_seenPaths.insert(url);

        m_collection.files.append(fileEntry(std::move(url), size, st));
    }

    const qint64 m_minimumSize;
    const qint64 m_maximumFiles;
    const ScanHooks &m_hooks;
    std::vector<Identity> m_walkedRoots;
    std::vector<Identity> m_ancestors;
    std::unordered_set<Identity, IdentityHash> m_seenFiles;
    QSet<QString> m_seenPaths;
    DuplicateScanner::Collection m_collection;
};

// Collects what Walker collects, each root on several workers. A worker keeps its own
// finds and the folders above the entry it is at; a handed-over folder takes the folders
// above it along. The finds of a root are put in path order (the order in which Walker
// meets them), and only then is every later name of a file dropped and the list cut at
// the cap, so the result does not depend on the number of workers.
class ParallelCollector
{
public:
    ParallelCollector(qint64 minimumSize, qint64 maximumFiles, const ScanHooks &hooks, int threads,
                      std::optional<qint64> spreadAfterEntries)
        : m_minimumSize(minimumSize),
          m_maximumFiles(maximumFiles),
          m_hooks(hooks),
          m_threads(threads),
          m_spreadAfterEntries(spreadAfterEntries)
    { }

    DuplicateScanner::Collection run(const QStringList &roots)
    {
        DuplicateScanner::Collection collection;
        std::vector<Identity> walkedRoots;
        QList<FileEntry> found;
        for (const QString &root : roots) {
            if (!walkRoot(root, walkedRoots, found)) {
                collection.cancelled = true;
                return collection;
            }
        }
        std::unordered_set<Identity, IdentityHash> seenFiles;
        QSet<QString> seenPaths;
        const auto expected = std::min<qint64>(found.size(), std::max<qint64>(m_maximumFiles, 0));
        collection.files.reserve(qsizetype(expected));
        seenFiles.reserve(std::size_t(expected));
        seenPaths.reserve(qsizetype(expected));
        for (FileEntry &file : found) {
            if (qint64(collection.files.size()) >= m_maximumFiles)
                break;
            if (seenFiles.contains(file.identity) || seenPaths.contains(file.url))
                continue; // another name of a file already collected
            seenFiles.insert(file.identity);
            seenPaths.insert(file.url);
            collection.files.append(std::move(file));
        }
        return collection;
    }

private:
    using Action = FolderWalker::Action;
    using Type = FolderWalker::Type;
    using Ancestors = std::vector<Identity>;

    struct WorkerState
    {
        Ancestors ancestors;          // the root first
        std::vector<FileEntry> files; // moved, not copied, as it grows
    };

    // False when cancelled.
    bool walkRoot(const QString &root, std::vector<Identity> &walkedRoots, QList<FileEntry> &found)
    {
        const QString standardized = Paths::standardize(root);
        if (standardized.isEmpty())
            return true;
        ParallelFolderWalker::Options options;
        options.followRootLink = true; // the root itself may be reached through links; nothing below it is
        options.threads = m_threads;
        if (m_spreadAfterEntries)
            options.spreadAfterEntries = *m_spreadAfterEntries;
        ParallelFolderWalker walker(standardized, options);
        if (!walker.open())
            return true;
        const Identity identity = identityOf(walker.rootStatus());
        if (std::find(walkedRoots.begin(), walkedRoots.end(), identity) != walkedRoots.end())
            return true; // the same folder again: all its files are already collected
        walkedRoots.push_back(identity);

        std::vector<WorkerState> states(std::size_t(walker.threadCount()));
        states.front().ancestors.assign(1, identity);
        bool cancelled = false;
        walker.walk(
            [&](int worker, const FolderWalker::Entry &entry) {
                if (worker == 0) {
                    if (m_hooks.cancelled()) {
                        cancelled = true;
                        return Action::stop;
                    }
                    if (m_hooks.visit)
                        m_hooks.visit();
                }
                return handle(states[std::size_t(worker)], entry);
            },
            [&](qint64 othersEntries) {
                for (qint64 i = 0; i < othersEntries && m_hooks.visit; ++i)
                    m_hooks.visit();
                if (m_hooks.cancelled()) {
                    cancelled = true;
                    return false;
                }
                return true;
            },
            [&](int worker) -> ParallelFolderWalker::Context {
                return std::make_shared<Ancestors>(states[std::size_t(worker)].ancestors);
            },
            [&](int worker, const ParallelFolderWalker::Context &context) {
                states[std::size_t(worker)].ancestors = *static_cast<const Ancestors *>(context.get());
            });
        if (cancelled)
            return false;
        qsizetype count = 0;
        for (const WorkerState &state : states)
            count += qsizetype(state.files.size());
        QList<FileEntry> files;
        files.reserve(count);
        for (WorkerState &state : states) {
            std::move(state.files.begin(), state.files.end(), std::back_inserter(files));
            state.files = {};
        }
        std::stable_sort(files.begin(), files.end(), [](const FileEntry &a, const FileEntry &b) {
            return StageFiles::pathOrderBefore(a.url, b.url);
        });
        if (found.isEmpty()) {
            found = std::move(files);
        } else {
            found.reserve(found.size() + files.size());
            std::move(files.begin(), files.end(), std::back_inserter(found));
        }
        return true;
    }

    Action handle(WorkerState &state, const FolderWalker::Entry &entry)
    {
        return handleEntry(state.ancestors, entry, [&](const struct stat &st) {
            const qint64 size = st.st_size > 0 ? qint64(st.st_size) : 0;
            if (size >= m_minimumSize)
                state.files.push_back(fileEntry(entry.path(), size, st));
        });
    }

    const qint64 m_minimumSize;
    const qint64 m_maximumFiles;
    const ScanHooks &m_hooks;
    const int m_threads;
    const std::optional<qint64> m_spreadAfterEntries;
};

} // namespace

namespace DuplicateScanner {

Collection collectFiles(const QStringList &roots, qint64 minimumSize, qint64 maximumFiles, const ScanHooks &hooks)
{
    Walker walker(minimumSize, maximumFiles, hooks);
    return walker.run(roots);
}

Collection collectFilesInParallel(const QStringList &roots, qint64 minimumSize, qint64 maximumFiles,
                                  const ScanHooks &hooks, int threads, std::optional<qint64> spreadAfterEntries)
{
    return ParallelCollector(minimumSize, maximumFiles, hooks, threads, spreadAfterEntries).run(roots);
}

} // namespace DuplicateScanner
