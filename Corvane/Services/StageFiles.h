#pragma once

#include "Models/JunkItem.h"
#include "Platform/FolderWalker.h"
#include "Services/FileSize.h"
#include "Services/ScanTypes.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <sys/types.h>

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

// What one folder's walk found, and whether the hooks stopped it.
struct FolderFinds
{
    QList<JunkItem> items;
    bool cancelled = false;
};

// Whether the walk enters a folder; called on any worker.
using EnterFolder = std::function<bool(const FolderWalker::Entry &entry)>;
// The item for a regular file, or nothing; called on any worker.
using PickFile = std::function<std::optional<JunkItem>(const FolderWalker::Entry &entry, const struct stat &st)>;

// Roots reached through their own links (a link below a root is never followed): the folders
// walked so far, so that roots leading to one folder find its files once.
struct LinkedRoots
{
    std::vector<std::pair<dev_t, ino_t>> walked;
};

// Walks folder over walk's workers; a folder that does not open finds nothing. The folder
// itself is not entered through a link, unless `linkedRoots` is given: then a link in its place
// is followed, and a folder already walked finds nothing. The hooks run on the calling thread
// only. The finds are put in path order, so that the same files come whatever the number of
// workers.
FolderFinds walkFolder(const QString &folder, const FileSize::WalkOptions &walk, const ScanHooks &hooks,
                       const EnterFolder &enter, const PickFile &pick, LinkedRoots *linkedRoots = nullptr);

} // namespace StageFiles
