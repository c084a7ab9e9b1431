#include "ViewModels/DuplicateFilesLists.h"

#include "Platform/Paths.h"
#include "ViewModels/ScanListModels.h"

#include <QQmlEngine>

namespace {

QVariantMap copyMap(const JunkItem &item, bool selected)
{
    return {
        {QStringLiteral("id"), ScanListText::idText(item.id)},
        {QStringLiteral("path"), item.url},
        {QStringLiteral("name"), Paths::lastComponent(item.url)},
        {QStringLiteral("folder"), Paths::parent(item.url)},
        {QStringLiteral("allocatedSize"), item.allocatedSize},
        {QStringLiteral("lastModified"), item.lastModified ? QVariant(*item.lastModified) : QVariant()},
        {QStringLiteral("relatedCount"), item.relatedCount},
        {QStringLiteral("displayName"), item.displayName.value_or(QString())},
        {QStringLiteral("selected"), selected},
    };
}

} // namespace

// --- Copies of one group

DuplicateCopyListModel::DuplicateCopyListModel(QList<JunkItem> items, QObject *parent)
    : QAbstractListModel(parent), m_items(std::move(items))
{
}

int DuplicateCopyListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant DuplicateCopyListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const JunkItem &item = m_items[index.row()];
    switch (role) {
    case IdRole: return ScanListText::idText(item.id);
    case PathRole: return item.url;
    case NameRole: return Paths::lastComponent(item.url);
    case FolderRole: return Paths::parent(item.url);
    case AllocatedSizeRole: return item.allocatedSize;
    case LastModifiedRole: return item.lastModified ? QVariant(*item.lastModified) : QVariant();
    case RelatedCountRole: return item.relatedCount;
    case DisplayNameRole: return item.displayName.value_or(QString());
    case SelectedRole: return m_selection.contains(item.id);
    default: return {};
    }
}

QHash<int, QByteArray> DuplicateCopyListModel::roleNames() const
{
    return {
        {IdRole, "id"},
        {PathRole, "path"},
        {NameRole, "name"},
        {FolderRole, "folder"},
        {AllocatedSizeRole, "allocatedSize"},
        {LastModifiedRole, "lastModified"},
        {RelatedCountRole, "relatedCount"},
        {DisplayNameRole, "displayName"},
        {SelectedRole, "selected"},
    };
}

void DuplicateCopyListModel::setSelection(const QSet<QUuid> &selection)
{
    const QSet<QUuid> previous = std::exchange(m_selection, selection);
    for (qsizetype row = 0; row < m_items.size(); ++row) {
        const QUuid &id = m_items[row].id;
        if (previous.contains(id) != m_selection.contains(id)) {
            const QModelIndex changed = index(int(row));
            emit dataChanged(changed, changed, {SelectedRole});
        }
    }
}

QVariantMap DuplicateCopyListModel::get(int row) const
{
    if (row < 0 || row >= m_items.size())
        return {};
    return copyMap(m_items[row], m_selection.contains(m_items[row].id));
}

// --- Groups

int DuplicateGroupListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_groups.size());
}

QVariant DuplicateGroupListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const DuplicateGroup &group = m_groups[index.row()];
    switch (role) {
    case KeeperRole: return group.keeper;
    case KeeperNameRole: return Paths::lastComponent(group.keeper);
    case KeeperFolderRole: return Paths::parent(group.keeper);
    case CopyCountRole: return int(group.items.size());
    case TotalBytesRole: return group.totalBytes();
    case CopiesRole: return QVariant::fromValue(m_copies[index.row()]);
    default: return {};
    }
}

QHash<int, QByteArray> DuplicateGroupListModel::roleNames() const
{
    return {
        {KeeperRole, "keeper"},
        {KeeperNameRole, "keeperName"},
        {KeeperFolderRole, "keeperFolder"},
        {CopyCountRole, "copyCount"},
        {TotalBytesRole, "totalBytes"},
        {CopiesRole, "copies"},
    };
}

void DuplicateGroupListModel::setGroups(const QList<DuplicateGroup> &groups, const QSet<QUuid> &selection)
{
    if (groups == m_groups) {
        setSelection(selection);
        return;
    }
    const bool countChanges = groups.size() != m_groups.size();
    const QList<DuplicateCopyListModel *> old = m_copies;
    beginResetModel();
    m_groups = groups;
    m_selection = selection;
    m_copies.clear();
    for (const DuplicateGroup &group : m_groups) {
        auto *copies = new DuplicateCopyListModel(group.items, this);
        QQmlEngine::setObjectOwnership(copies, QQmlEngine::CppOwnership);
        copies->setSelection(selection);
        m_copies.append(copies);
    }
    endResetModel();
    // Delegates of the old rows may still hold their lists until they are gone.
    for (DuplicateCopyListModel *copies : old)
        copies->deleteLater();
    if (countChanges)
        emit countChanged();
}

void DuplicateGroupListModel::setSelection(const QSet<QUuid> &selection)
{
    m_selection = selection;
    for (DuplicateCopyListModel *copies : std::as_const(m_copies))
        copies->setSelection(selection);
}

DuplicateCopyListModel *DuplicateGroupListModel::copies(int row) const
{
    return row >= 0 && row < m_copies.size() ? m_copies[row] : nullptr;
}

QStringList DuplicateGroupListModel::copyIDs() const
{
    QStringList ids;
    for (const DuplicateGroup &group : m_groups) {
        for (const JunkItem &item : group.items)
            ids.append(ScanListText::idText(item.id));
    }
    return ids;
}

QVariantMap DuplicateGroupListModel::get(int row) const
{
    if (row < 0 || row >= m_groups.size())
        return {};
    const DuplicateGroup &group = m_groups[row];
    QVariantList copies;
    for (const JunkItem &item : group.items)
        copies.append(copyMap(item, m_selection.contains(item.id)));
    return {
        {QStringLiteral("keeper"), group.keeper},
        {QStringLiteral("keeperName"), Paths::lastComponent(group.keeper)},
        {QStringLiteral("keeperFolder"), Paths::parent(group.keeper)},
        {QStringLiteral("copyCount"), int(group.items.size())},
        {QStringLiteral("totalBytes"), group.totalBytes()},
        {QStringLiteral("copies"), copies},
    };
}
