/*
 * Presents duplicate files to QML as two nested lists: a group row carries a pointer to its own
 * list of copies. Groups are recognised by the path of their keeper and copies by their id.
 * setGroups() takes in a new result and reuses the inner lists of groups that remain, while
 * setSelection() only renews the marks inside them. The group model creates the inner lists, is
 * their parent and deletes them.
 */
#include "ViewModels/DuplicateFilesLists.h"

#include "Platform/Paths.h"
#include "ViewModels/ScanListModels.h"
#include "Platform/NativePath.h"

#include <QQmlEngine>

namespace {

QList<RecordRole<DuplicateCopyRow>> copyRoles()
{
    using M = DuplicateCopyListModel;
    using R = DuplicateCopyRow;
    // A file without a modification date gives an invalid QVariant, which tells it apart from a
    // real date. A missing display name gives an empty string.
    return {
        {M::IdRole, "id", [](const R &row) { return ScanListText::idText(row.item.id); }},
        {M::PathRole, "path", [](const R &row) { return row.item.url; }},
        {M::NameRole, "name", [](const R &row) { return NativePath::display(Paths::lastComponent(row.item.url)); }},
        {M::FolderRole, "folder", [](const R &row) { return NativePath::display(Paths::parent(row.item.url)); }},
        {M::AllocatedSizeRole, "allocatedSize", [](const R &row) { return row.item.allocatedSize; }},
        {M::LastModifiedRole, "lastModified",
         [](const R &row) { return row.item.lastModified ? QVariant(*row.item.lastModified) : QVariant(); }},
        {M::RelatedCountRole, "relatedCount", [](const R &row) { return row.item.relatedCount; }},
        {M::DisplayNameRole, "displayName", [](const R &row) { return row.item.displayName.value_or(QString()); }},
        {M::SelectedRole, "selected", [](const R &row) { return row.selected; }},
    };
}

QList<RecordRole<DuplicateGroupRow>> groupRoles()
{
    using M = DuplicateGroupListModel;
    using R = DuplicateGroupRow;
    // The copy count covers the group's items only and does not add one for the keeper.
    return {
        {M::KeeperRole, "keeper", [](const R &row) { return row.group.keeper; }},
        {M::KeeperNameRole, "keeperName",
         [](const R &row) { return NativePath::display(Paths::lastComponent(row.group.keeper)); }},
        {M::KeeperFolderRole, "keeperFolder",
         [](const R &row) { return NativePath::display(Paths::parent(row.group.keeper)); }},
        {M::CopyCountRole, "copyCount", [](const R &row) { return int(row.group.items.size()); }},
        {M::TotalBytesRole, "totalBytes", [](const R &row) { return row.group.totalBytes(); }},
        {M::CopiesRole, "copies", [](const R &row) { return QVariant::fromValue(row.copies); }},
    };
}

} // namespace

// --- Copies of one group

DuplicateCopyListModel::DuplicateCopyListModel(QObject *parent)
    : RecordListModel(parent),
      m_rows(
          this, [](const DuplicateCopyRow &row) { return row.item.id; }, copyRoles())
{ }

QList<JunkItem> DuplicateCopyListModel::items() const
{
    QList<JunkItem> items;
    for (const DuplicateCopyRow &row : m_rows.records())
        items.append(row.item);
    return items;
}

void DuplicateCopyListModel::setItems(const QList<JunkItem> &items, const QSet<QUuid> &selection)
{
    QList<DuplicateCopyRow> rows;
    rows.reserve(items.size());
    // The selected mark is worked out here from the ids, so a changed selection needs another call
    // with the same items.
    for (const JunkItem &item : items)
        rows.append({item, selection.contains(item.id)});
    m_rows.setRecords(std::move(rows));
}

// --- Groups

DuplicateGroupListModel::DuplicateGroupListModel(QObject *parent)
    : RecordListModel(parent),
      m_rows(
          this, [](const DuplicateGroupRow &row) { return row.group.keeper; }, groupRoles())
{ }

QList<DuplicateGroup> DuplicateGroupListModel::groups() const
{
    QList<DuplicateGroup> groups;
    for (const DuplicateGroupRow &row : m_rows.records())
        groups.append(row.group);
    return groups;
}

void DuplicateGroupListModel::setGroups(const QList<DuplicateGroup> &groups, const QSet<QUuid> &selection)
{
    m_selection = selection;
    // Remembers the inner lists by keeper, so that a group found again keeps its list object and
    // whatever is bound to it. With old groups A and B and new groups B and C, B keeps its list, C
    // gets a new one and A's is deleted at the end.
    QHash<QString, DuplicateCopyListModel *> kept;
    for (const DuplicateGroupRow &row : m_rows.records())
        kept.insert(row.group.keeper, row.copies);
    QList<DuplicateGroupRow> rows;
    rows.reserve(groups.size());
    for (const DuplicateGroup &group : groups) {
        // Taking the entry out leaves only lists without a group in `kept`. A keeper that came up
        // twice would find nothing the second time and get a list of its own, so two rows never
        // share one.
        DuplicateCopyListModel *copies = kept.take(group.keeper);
        if (!copies) {
            copies = new DuplicateCopyListModel(this);
            // QML receives these lists through the copies role, and its engine must not delete
            // them while the rows still point to them.
            QQmlEngine::setObjectOwnership(copies, QQmlEngine::CppOwnership);
        }
        copies->setItems(group.items, selection);
        rows.append({group, copies});
    }
    // The new rows go in before the leftover lists are given up, so no current row points to a
    // list that is about to be deleted.
    m_rows.setRecords(std::move(rows));
    // Delegates of the old rows may still hold their lists until they are gone.
    for (DuplicateCopyListModel *copies : std::as_const(kept))
        copies->deleteLater();
}

void DuplicateGroupListModel::setSelection(const QSet<QUuid> &selection)
{
    m_selection = selection;
    // Works from the items stored in the rows and leaves the group records alone, since a group
    // row holds no selection of its own.
    for (const DuplicateGroupRow &row : m_rows.records())
        row.copies->setItems(row.group.items, selection);
}

DuplicateCopyListModel *DuplicateGroupListModel::copies(int row) const
{
    // An index outside the rows gives null, so callers have to check. The list stays owned by this
    // model.
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).copies : nullptr;
}

QStringList DuplicateGroupListModel::copyIDs() const
{
    QStringList ids;
    // Runs through the groups in row order and adds their items only; a keeper is known here by
    // path and adds no id.
    for (const DuplicateGroupRow &row : m_rows.records()) {
        for (const JunkItem &item : row.group.items)
            ids.append(ScanListText::idText(item.id));
    }
    return ids;
}

QVariantMap DuplicateGroupListModel::get(int row) const
{
    QVariantMap map = RecordListModel::get(row);
    // An empty map ends the call before m_rows.at(row) is used with that index.
    if (map.isEmpty())
        return map;
    QVariantList copies;
    DuplicateCopyListModel *list = m_rows.at(row).copies;
    for (int index = 0; index < list->count(); ++index)
        copies.append(list->get(index));
    // Replaces the list pointer from the copies role with plain maps, one for each copy, so the
    // result is a snapshot that does not follow later changes.
    map.insert(QStringLiteral("copies"), copies);
    return map;
}
