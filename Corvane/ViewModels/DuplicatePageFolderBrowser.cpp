#include "ViewModels/DuplicatePageFolderBrowser.h"

#include "Platform/HomeFolder.h"
#include "Platform/Paths.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

DuplicatePageFolderBrowser::DuplicatePageFolderBrowser(QObject *parent) : QObject(parent)
{
    setFolder(HomeFolder::real());
    if (m_folder.isEmpty())
        setFolder(QStringLiteral("/"));
}

void DuplicatePageFolderBrowser::setFolder(const QString &folder)
{
    if (folder.isEmpty() || !folder.startsWith(QLatin1Char('/')))
        return;
    const QString clean = Paths::standardize(folder);
    const QFileInfo info(clean);
    if (!info.isDir() || !info.isReadable())
        return;
    m_folder = clean;
    list();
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
    return QFileInfo(pathOf(name)).isDir();
}

void DuplicatePageFolderBrowser::list()
{
    QDir::Filters filters = QDir::Dirs | QDir::NoDotAndDotDot;
    if (m_showsHidden)
        filters |= QDir::Hidden;
    const auto byName = [](const QString &a, const QString &b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    };
    m_entries = QDir(m_folder).entryList(filters, QDir::NoSort);
    std::stable_sort(m_entries.begin(), m_entries.end(), byName);
    if (m_includesFiles) {
        QStringList files =
            QDir(m_folder).entryList((filters & ~QDir::Dirs) | QDir::Files | QDir::System, QDir::NoSort);
        std::stable_sort(files.begin(), files.end(), byName);
        m_entries << files;
    }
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
