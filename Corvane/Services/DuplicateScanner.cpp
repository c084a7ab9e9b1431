#include "Services/DuplicateScanner.h"

#include "Services/DuplicateCollector.h"
#include "Services/DuplicateComparison.h"
#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"
#include "Platform/NativePath.h"

#include <QUuid>

#include <algorithm>
#include <thread>
#include <vector>

// The search in stages, each in a file of its own: the walk (DuplicateCollector), the
// reading (DuplicateDigest, DuplicateHashPool) and the comparison by size, prefix and whole
// file (DuplicateComparison). Here they are put together and the sets become items.

namespace {

int threadCount(const DuplicateScanner::Options &options)
{
    if (options.threads > 0)
        return options.threads;
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

} // namespace

namespace DuplicateScanner {

bool keeperOrder(const FileEntry &a, const FileEntry &b)
{
    if (!a.modified || !b.modified)
        return !a.modified && b.modified;
    return *a.modified < *b.modified;
}

std::optional<QList<DuplicateSet>> findDuplicateSets(const QStringList &roots, qint64 minimumSize, qint64 maximumFiles,
                                                     const ScanHooks &hooks, const Options &options)
{
    if (roots.isEmpty())
        return QList<DuplicateSet>();
    const int threads = threadCount(options);
    if (threads <= 1) {
        const Collection collection = collectFiles(roots, minimumSize, maximumFiles, hooks);
        if (collection.cancelled)
            return std::nullopt;
        if (collection.files.size() < 2)
            return QList<DuplicateSet>();
        Digests digests;
        if (!digestPassByPass(collection.files, digests, hooks))
            return std::nullopt;
        return buildSets(collection.files, digests);
    }

    // The roots are walked on several workers; the files are then hashed on a few threads,
    // each read as soon as another file may equal it.
    Collection collection =
        collectFilesInParallel(roots, minimumSize, maximumFiles, hooks, threads, options.spreadAfterEntries);
    if (collection.cancelled)
        return std::nullopt;
    if (collection.files.size() < 2)
        return QList<DuplicateSet>();
    QList<FileEntry> files;
    files.reserve(collection.files.size());
    Pipeline pipeline(files, hooks, threads);
    for (FileEntry &file : collection.files) {
        files.append(std::move(file));
        pipeline.collected(files.back());
        // Finished prefixes turn into whole-file jobs while the rest is still handed out.
        if ((files.size() & 255) == 0)
            pipeline.pump();
    }
    if (!pipeline.finish())
        return std::nullopt;
    return buildSets(files, pipeline.digests());
}

QList<JunkItem> itemsForSets(const QList<DuplicateSet> &sets, qsizetype limit)
{
    // The copies first as positions, largest first, cut to the limit; items are made for
    // those only.
    struct Copy
    {
        qsizetype set;
        qsizetype member;
        qint64 allocatedSize;
    };
    std::vector<Copy> copies;
    for (qsizetype s = 0; s < sets.size(); ++s) {
        for (qsizetype i = 1; i < sets[s].size(); ++i) {
            if (sets[s][i].linkCount > 1)
                continue; // another name of it stays: removing this one frees nothing
            copies.push_back({s, i, sets[s][i].allocatedSize});
        }
    }
    std::stable_sort(copies.begin(), copies.end(),
                     [](const Copy &a, const Copy &b) { return a.allocatedSize > b.allocatedSize; });
    if (qsizetype(copies.size()) > std::max<qsizetype>(limit, 0))
        copies.resize(std::size_t(std::max<qsizetype>(limit, 0)));

    const QString reasonFormat = localizedText(QStringLiteral("与另外 %lld 个文件内容完全相同；保留的是：%@"));
    const QString consequence = localizedText(QStringLiteral("删除这份副本不会丢内容，但请确认保留的那份还在原处。"));
    QList<JunkItem> items;
    items.reserve(qsizetype(copies.size()));
    for (const Copy &position : copies) {
        const DuplicateSet &set = sets[position.set];
        const FileEntry &keeper = set.first();
        const FileEntry &copy = set[position.member];
        const qint64 others = qint64(set.size()) - 1;
        JunkItem item;
        item.id = QUuid::createUuid();
        item.url = copy.url;
        item.category = JunkCategory::duplicate;
        item.ruleID = QStringLiteral("user.duplicates");
        item.ruleTitle = QStringLiteral("重复文件");
        item.kind = ItemKind::file;
        item.allocatedSize = copy.allocatedSize;
        item.lastModified = copy.modified;
        item.risk = Risk::caution;
        item.reason = formatText(reasonFormat, {others, NativePath::display(keeper.url)});
        item.consequence = consequence;
        item.relatedPath = keeper.url;
        item.relatedCount = others;
        item.foundAs = FileFingerprint{copy.identity.device, copy.identity.inode, copy.size, copy.modified};
        item.relatedFoundAs =
            FileFingerprint{keeper.identity.device, keeper.identity.inode, keeper.size, keeper.modified};
        items.append(std::move(item));
    }
    return items;
}

ScanOutcome scan(const QStringList &roots, qint64 minimumSize, qint64 maximumFiles, const ScanHooks &hooks,
                 const Options &options)
{
    const std::optional<QList<DuplicateSet>> sets = findDuplicateSets(roots, minimumSize, maximumFiles, hooks, options);
    if (!sets)
        return {};
    return {itemsForSets(*sets), {}};
}

} // namespace DuplicateScanner
