#pragma once

#include "Models/JunkItem.h"
#include "Platform/FolderWalker.h"

#include <QList>
#include <QString>

struct stat;

// What the stages that report single files share: which entries of a walk count as files
// and how a found file becomes an item.
namespace StageFiles {

// The entry's own status when it is a regular file whose path names it exactly; nothing
// for anything else.
const struct stat *regularFileStatus(const FolderWalker::Entry &entry);

// An item for one file: the pattern's category, rule, texts and risk, with a new
// identifier, kind file, the path, the allocated size and the file's modification date.
JunkItem fileItem(const JunkItem &pattern, const QString &path, qint64 allocatedSize, const struct stat &st);

// The order of a walk that lists every folder by name: component by component, each
// compared by its bytes.
bool pathOrderBefore(const QString &a, const QString &b);

// Largest first; items of one size keep their order.
void sortLargestFirst(QList<JunkItem> &items);

} // namespace StageFiles
