/*
 * Browses the file system one folder at a time and keeps a separate list of ticked paths. The
 * constructor, goUp and enter all move through setFolder, which checks the target, stores it,
 * rebuilds the entries with list and announces folderChanged. The two filter setters rebuild and
 * announce in the same way. Ticks do not depend on the current folder, so they survive moving
 * around.
 */
#include "ViewModels/DuplicatePageFolderBrowser.h"

#include "Platform/FileStat.h"
#include "Platform/FolderWalker.h"
#include "Platform/HomeFolder.h"
#include "Platform/NativePath.h"
#include "Platform/Paths.h"

#include <algorithm>

#include <unistd.h>

DuplicatePageFolderBrowser::DuplicatePageFolderBrowser(QObject *parent) : QObject(parent)
{
    // setFolder refuses silently, so an m_folder that is still empty means the home folder could
    // not be opened and the root is tried instead.
    setFolder(HomeFolder::real());
    if (m_folder.isEmpty())
        setFolder(QStringLiteral("/"));
}

void DuplicatePageFolderBrowser::setFolder(const QString &folder)
{
    if (folder.isEmpty() || !folder.startsWith(QLatin1Char('/')))
        return;
    const QString clean = Paths::standardize(folder);
    // Both checks come before m_folder changes, so a refused move keeps the old folder with its
    // entries and emits nothing.
    if (!FileStat::leadsToFolder(clean) || ::access(NativePath::encode(clean).constData(), R_OK) != 0)
        return;
    m_folder = clean;
    list();
    // Emitted even when the same folder is set again, which makes that call a way to reload the
    // listing.
    emit folderChanged();
}

void DuplicatePageFolderBrowser::setShowsHidden(bool shows)
{
    if (m_showsHidden == shows)
        return;
    m_showsHidden = shows;
    list();
    emit folderChanged();
}

void DuplicatePageFolderBrowser::setIncludesFiles(bool includes)
{
    if (m_includesFiles == includes)
        return;
    m_includesFiles = includes;
    list();
    emit folderChanged();
}

bool DuplicatePageFolderBrowser::isFolder(const QString &name) const
{
    return FileStat::leadsToFolder(pathOf(name));
}

void DuplicatePageFolderBrowser::list()
{
    // Listed by the names' bytes (QDir leaves out names that are not UTF-8); links are
    // followed to tell folders from files.
    QStringList folders;
    QStringList files;
    // The current folder may itself be a link, since leadsToFolder accepts one, so the walker has
    // to follow it.
    FolderWalker walker(m_folder, {.followRootLink = true});
    // A folder that cannot be opened ends up with no entries rather than those of the previous
    // one.
    if (walker.open()) {
        walker.walk([&](const FolderWalker::Entry &entry) {
            const QString name = entry.name();
            if (!m_showsHidden && name.startsWith(QLatin1Char('.')))
                return FolderWalker::Action::next;
            // Only links need the extra look at their target; a link that leads to no folder
            // counts as a file.
            const bool folder =
                entry.type() == FolderWalker::Type::directory
                || (entry.type() == FolderWalker::Type::symbolicLink && FileStat::leadsToFolder(entry.path()));
            if (folder)
                folders << name;
            else if (m_includesFiles)
                files << name;
            return FolderWalker::Action::next;
        });
    }
    const auto byName = [](const QString &a, const QString &b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        // Names that differ only in case fall back to an exact comparison, so "A" comes before "a"
        // whatever order the walker gave.
        return folded != 0 ? folded < 0 : a < b;
    };
    std::stable_sort(folders.begin(), folders.end(), byName);
    std::stable_sort(files.begin(), files.end(), byName);
    m_entries = folders + files;
}

void DuplicatePageFolderBrowser::goUp()
{
    if (canGoUp())
        setFolder(Paths::parent(m_folder));
}

void DuplicatePageFolderBrowser::enter(const QString &name)
{
    setFolder(pathOf(name));
}

QString DuplicatePageFolderBrowser::pathOf(const QString &name) const
{
    return Paths::join(m_folder, name);
}

void DuplicatePageFolderBrowser::toggle(const QString &path)
{
    if (path.isEmpty())
        return;
    const QString clean = Paths::standardize(path);
    // Standardized paths are stored, while isChosen compares the text it is given as it stands.
    if (!m_chosen.removeOne(clean))
        m_chosen << clean;
    emit chosenChanged();
}

void DuplicatePageFolderBrowser::clearChosen()
{
    if (m_chosen.isEmpty())
        return;
    m_chosen.clear();
    emit chosenChanged();
}
