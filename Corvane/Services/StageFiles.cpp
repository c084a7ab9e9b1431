/*
 * Walks a folder with several workers and turns the picked regular files into items in a
 * repeatable order. `walkFolder` asks the caller's `enter` and `pick` about folders and files,
 * collects the items in one list per worker, then joins the lists and sorts them with
 * `pathOrderBefore`. The hooks run on worker 0 and in the progress callback, which are also where
 * the cancelled flag is set.
 */
#include "Services/StageFiles.h"

#include "Platform/FileStat.h"

#include <QUuid>

#include <algorithm>
#include <cstring>
#include <vector>

#include <sys/stat.h>

namespace StageFiles {

const struct stat *regularFileStatus(const FolderWalker::Entry &entry)
{
    if (entry.type() != FolderWalker::Type::regular)
        return nullptr;
    const struct stat *st = entry.status();
    if (!st || !S_ISREG(st->st_mode))
        return nullptr;
    return st;
}

JunkItem fileItem(const JunkItem &pattern, const QString &path, qint64 allocatedSize, const struct stat &st)
{
    JunkItem item = pattern;
    item.id = QUuid::createUuid();
    item.url = path;
    item.kind = ItemKind::file;
    item.allocatedSize = allocatedSize;
    item.lastModified = FileStat::dateFromTimespec(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    return item;
}

bool pathOrderBefore(const QString &a, const QString &b)
{
    // UTF-16 order differs from byte order only between surrogates and U+E000..U+FFFF;
    // '/' sorts before every other character, so one folder's contents stay together.
    const qsizetype n = std::min(a.size(), b.size());
    const QChar *const pa = a.constData();
    const QChar *const pb = b.constData();
    // Paths of one walk share long beginnings: those are skipped four characters at a time.
    qsizetype i = 0;
    // Four UTF-16 units fill one quint64, and memcpy reads them at any alignment. A difference
    // just ends the skipping: the next loop starts at the same `i` and finds the differing
    // character, so the machine's byte order has no effect.
    for (; i + 4 <= n; i += 4) {
        quint64 x;
        quint64 y;
        std::memcpy(&x, pa + i, sizeof x);
        std::memcpy(&y, pb + i, sizeof y);
        if (x != y)
            break;
    }
    for (; i < n; ++i) {
        const char16_t x = pa[i].unicode();
        const char16_t y = pb[i].unicode();
        if (x == y)
            continue;
        // Puts "a/b" before "a-b", although '-' (0x2D) has a smaller code than '/' (0x2F).
        if (x == u'/' || y == u'/')
            return x == u'/';
        // Moves U+E000..U+FFFF down to 0xD800..0xF7FF and surrogates up to 0xF800..0xFFFF, because
        // UTF-8 gives characters written as surrogate pairs the largest lead bytes.
        const auto rank = [](char16_t c) {
            return c >= 0xD800 && c < 0xE000 ? c + 0x2000 : (c >= 0xE000 ? c - 0x800 : c);
        };
        return rank(x) < rank(y);
    }
    // One path is the beginning of the other: "a" comes before "a/b", and equal paths give false,
    // as the sort requires.
    return a.size() < b.size();
}

void sortLargestFirst(QList<JunkItem> &items)
{
    std::stable_sort(items.begin(), items.end(),
                     [](const JunkItem &a, const JunkItem &b) { return a.allocatedSize > b.allocatedSize; });
}

FolderFinds walkFolder(const QString &folder, const FileSize::WalkOptions &walk, const ScanHooks &hooks,
                       const EnterFolder &enter, const PickFile &pick, LinkedRoots *linkedRoots)
{
    FolderFinds finds;
    ParallelFolderWalker::Options options;
    options.followRootLink = linkedRoots != nullptr;
    options.threads = walk.threads;
    if (walk.spreadAfterEntries)
        options.spreadAfterEntries = *walk.spreadAfterEntries;
    ParallelFolderWalker walker(folder, options);
    if (!walker.open())
        return finds;
    if (linkedRoots) {
        // Device and inode name the folder itself, whatever path or link led to it; they are known
        // only once the walker is open.
        const std::pair identity{walker.rootStatus().st_dev, walker.rootStatus().st_ino};
        auto &walked = linkedRoots->walked;
        if (std::find(walked.cbegin(), walked.cend(), identity) != walked.cend())
            return finds;
        walked.push_back(identity);
    }

    // Each worker keeps its own finds.
    std::vector<QList<JunkItem>> found(std::size_t(walker.threadCount()));
    walker.walk(
        [&](int worker, const FolderWalker::Entry &entry) {
            if (worker == 0) {
                if (hooks.cancelled()) {
                    finds.cancelled = true;
                    return FolderWalker::Action::stop;
                }
                if (hooks.visit)
                    hooks.visit();
            }
            const auto type = entry.type();
            if (!type)
                return FolderWalker::Action::next;
            if (*type == FolderWalker::Type::directory)
                return enter(entry) ? FolderWalker::Action::enter : FolderWalker::Action::next;
            const struct stat *st = regularFileStatus(entry);
            if (!st)
                return FolderWalker::Action::next;
            // No lock is needed: a worker appends to its own list, and the outer vector is not
            // resized during the walk.
            if (auto item = pick(entry, *st))
                found[std::size_t(worker)].append(std::move(*item));
            return FolderWalker::Action::next;
        },
        [&](qint64 othersEntries) {
            // Entries met by the other workers are reported here in bulk: 5 of them give 5 visits.
            for (qint64 i = 0; i < othersEntries && hooks.visit; ++i)
                hooks.visit();
            if (hooks.cancelled()) {
                finds.cancelled = true;
                return false;
            }
            return true;
        });
    for (QList<JunkItem> &own : found)
        finds.items.append(std::move(own));
    // Which worker meets a file can vary between runs, so the joined lists have no fixed order
    // until this sort.
    std::stable_sort(finds.items.begin(), finds.items.end(),
                     [](const JunkItem &a, const JunkItem &b) { return pathOrderBefore(a.url, b.url); });
    return finds;
}

} // namespace StageFiles
