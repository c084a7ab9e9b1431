#include "Services/StageFiles.h"

#include "Platform/FileStat.h"

#include <QUuid>

#include <algorithm>

#include <sys/stat.h>

namespace StageFiles {

const struct stat *regularFileStatus(const FolderWalker::Entry &entry)
{
    if (entry.type() != FolderWalker::Type::regular)
        return nullptr;
    const struct stat *st = entry.status();
    if (!st || !S_ISREG(st->st_mode) || !entry.pathIsExact())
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

void sortLargestFirst(QList<JunkItem> &items)
{
    std::stable_sort(items.begin(), items.end(),
                     [](const JunkItem &a, const JunkItem &b) { return a.allocatedSize > b.allocatedSize; });
}

} // namespace StageFiles
