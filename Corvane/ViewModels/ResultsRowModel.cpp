/*
 * Keeps the results list as one flat run of header and item rows over nested sections, and answers
 * a view's role queries from it. A row holds only positions into the stored sections, so rows,
 * keys, totals and sections are replaced together by setContent, which also tells the views what
 * was inserted, removed or reset. Selection and focus are kept apart from the content, survive a
 * content change, and signal just the rows they affect. Owners, icons and distinguishing folders
 * are worked out on first request and cached. The sidebar model at the end builds one entry for
 * all matched items and one per section, and marks the chosen one.
 */
#include "ViewModels/ResultsRowModel.h"

#include "Foundation/Saturating.h"
#include "Foundation/Localization.h"
#include "Platform/NativePath.h"
#include "Platform/Gui/AppIconProvider.h"

#include <algorithm>

using ResultsLogic::Row;

namespace {

// The lookups below append this braceless text to "i:", so it has to stay the form that the item
// rows' keys use.
QString idText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces);
}

} // namespace

ResultsRowModel::ResultsRowModel(QObject *parent) : RecordListModel(parent)
{
    setRoleNames({
        {RowKindRole, "rowKind"},
        {KeyRole, "key"},
        {CategoryRole, "category"},
        {CategoryTitleRole, "categoryTitle"},
        {CategorySymbolRole, "categorySymbol"},
        {GroupIdRole, "groupId"},
        {TitleRole, "title"},
        {CountTextRole, "countText"},
        {SizeTextRole, "sizeText"},
        {CollapsedRole, "collapsed"},
        {SelectionStateRole, "selectionState"},
        {SelectedRole, "selected"},
        {FocusedRole, "focused"},
        {ItemIdRole, "itemId"},
        {PathRole, "path"},
        {KindSymbolRole, "kindSymbol"},
        {OwnerAppRole, "ownerApp"},
        {IndexRole, "itemIndex"},
        {IndexTextRole, "indexText"},
        {RiskRole, "risk"},
        {KeptCopyTextRole, "keptCopyText"},
        {KeptCopyTooltipRole, "keptCopyTooltip"},
        {HelpTextRole, "helpText"},
        {AccessibleValueRole, "accessibleValue"},
        {DistinctionRole, "distinction"},
        {ReviewOnlyRole, "reviewOnly"},
        {ReviewReasonRole, "reviewReason"},
    });
}

// A row outside the list gives an empty text, so a caller may pass -1 from a failed lookup.
QString ResultsRowModel::key(int row) const
{
    return row >= 0 && row < m_keys.size() ? m_keys.at(row) : QString();
}

int ResultsRowModel::indexOfKey(const QString &key) const
{
    return m_rowOfKey.value(key, -1);
}

// The text is parsed and written out again, so an id given with braces or in capitals still finds
// its row. Text that is not a UUID parses to null and gives -1, as does an item without a row.
int ResultsRowModel::indexOfItem(const QString &id) const
{
    const QUuid uuid(id);
    if (uuid.isNull())
        return -1;
    return indexOfKey(QStringLiteral("i:") + idText(uuid));
}

// Null for headers and for rows out of range. The pointer leads into the stored sections, so it
// must not be kept across setContent, which replaces them.
const JunkItem *ResultsRowModel::itemAt(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return nullptr;
    const Row &r = m_rows.at(row);
    if (r.kind != Row::itemRow)
        return nullptr;
    return &m_sections.at(r.section).groups.at(r.group).items.at(r.item);
}

// Review-only items count neither way: a header is all selected when every item that can be is.
int ResultsRowModel::stateOf(const Totals &totals) const
{
    // This test comes first because a header with nothing selectable would otherwise pass the
    // comparison below as 0 >= 0 and look fully selected. With 3 selectable items, 2 selected give
    // 1 (partly) and 3 give 2 (all).
    if (totals.selected == 0)
        return 0;
    return totals.selected >= totals.selectable ? 2 : 1;
}

// Headers answer from their totals, items straight from the selection, so an item is 0 or 2 and
// never 1. Header answers are right only after recountSelection has run for the current selection.
int ResultsRowModel::rowState(const Row &row) const
{
    switch (row.kind) {
    case Row::categoryHeader:
        return stateOf(m_sectionTotals.at(row.section));
    case Row::groupHeader:
        return stateOf(m_groupTotals.at(row.section).at(row.group));
    case Row::itemRow:
        break;
    }
    return m_selection.contains(m_sections.at(row.section).groups.at(row.group).items.at(row.item).id) ? 2 : 0;
}

// A missing owner is cached too, so an item without one is not looked up again at each repaint.
// The reference leads into the cache: use it before calling this for another item, which may
// insert.
const std::optional<CacheOwnerApplication> &ResultsRowModel::ownerOf(const JunkItem &item) const
{
    auto found = m_owners.find(item.id);
    if (found == m_owners.end()) {
        std::optional<CacheOwnerApplication> owner;
        if (item.category == JunkCategory::cache)
            owner = cacheOwnerApplication(item.url, m_home);
        found = m_owners.insert(item.id, owner);
    }
    return *found;
}

QString ResultsRowModel::itemTitle(const JunkItem &item) const
{
    if (const auto &owner = ownerOf(item))
        return owner->displayName;
    return ResultsLogic::itemName(item);
}

// Telling one row apart takes the titles of its whole group, so the first request computes the
// answer for all its items and caches it under the group's id. The row must be an item row.
QString ResultsRowModel::distinctionOf(const Row &row) const
{
    const JunkGroup &group = m_sections.at(row.section).groups.at(row.group);
    auto found = m_distinctions.find(group.id);
    if (found == m_distinctions.end()) {
        QStringList titles;
        QStringList folders;
        titles.reserve(group.items.size());
        folders.reserve(group.items.size());
        // Both lists are filled in item order, since the results are matched back by position. An
        // item at /a/b/c.log without an owner contributes /a/b, its path less the last part.
        for (const JunkItem &item : group.items) {
            titles.append(itemTitle(item));
            // A row titled by its owner does not show its own name: the name tells it apart.
            folders.append(ownerOf(item) ? item.url : item.url.section(QLatin1Char('/'), 0, -2));
        }
        const QStringList shown = ResultsLogic::distinguishingFolders(titles, folders);
        QHash<QUuid, QString> byItem;
        for (qsizetype i = 0; i < group.items.size(); ++i) {
            // Items that need no distinction are left out; the lookup at the end then yields an
            // empty text for them.
            if (!shown.at(i).isEmpty())
                byItem.insert(group.items.at(i).id, shown.at(i));
        }
        found = m_distinctions.insert(group.id, byItem);
    }
    return found->value(group.items.at(row.item).id);
}

// The first switch serves roles that headers answer as well, the second those that need an item. A
// header asked for an item role gets an invalid value.
QVariant ResultsRowModel::recordValue(int rowIndex, int role) const
{
    const Row &row = m_rows.at(rowIndex);
    const JunkCategoryGroup &section = m_sections.at(row.section);
    // A category header has a negative group position, so the group is null there. The item is
    // non-null for item rows alone, and the role branches use these two pointers to tell the three
    // kinds apart.
    const JunkGroup *group = row.group >= 0 ? &section.groups.at(row.group) : nullptr;
    const JunkItem *item = row.kind == Row::itemRow ? &group->items.at(row.item) : nullptr;

    switch (role) {
    case RowKindRole:
        return int(row.kind);
    case KeyRole:
        return m_keys.at(rowIndex);
    case CategoryRole:
        return rawValue(section.category);
    case CategoryTitleRole:
        return title(section.category);
    case CategorySymbolRole:
        return symbolName(section.category);
    case GroupIdRole:
        return group ? group->id : QString();
    case TitleRole:
        if (item)
            return itemTitle(*item);
        // A group named after a folder shows its name as a path is shown.
        return group ? NativePath::display(localizedText(group->title)) : title(section.category);
    case CountTextRole:
        if (item)
            return QString();
        return ResultsLogic::countText(group ? m_groupTotals.at(row.section).at(row.group).count
                                             : m_sectionTotals.at(row.section).count);
    case SizeTextRole:
        if (item)
            return ResultsLogic::sizeText(item->allocatedSize);
        return ResultsLogic::sizeText(group ? m_groupTotals.at(row.section).at(row.group).bytes
                                            : m_sectionTotals.at(row.section).bytes);
    case CollapsedRole:
        if (row.kind == Row::categoryHeader)
            return m_collapsedCategories.contains(section.category);
        if (row.kind == Row::groupHeader)
            return m_collapsedGroups.contains(group->id);
        return false;
    case SelectionStateRole:
        return rowState(row);
    case SelectedRole:
        return item && m_selection.contains(item->id);
    case FocusedRole:
        // A null focused id means no focus; without this test an item whose own id is null would
        // appear focused.
        return item && !m_focused.isNull() && item->id == m_focused;
    case ReviewOnlyRole:
        if (item)
            return item->reviewOnly.has_value();
        // A header counts as review-only when nothing under it can be selected.
        return (group ? m_groupTotals.at(row.section).at(row.group) : m_sectionTotals.at(row.section)).selectable == 0;
    default:
        break;
    }
    if (!item)
        return {};
    switch (role) {
    case ItemIdRole:
        return idText(item->id);
    case PathRole:
        return NativePath::display(item->url); // shown only; actions go by the item's id
    case KindSymbolRole:
        return ResultsLogic::kindSymbol(item->kind, item->category);
    case OwnerAppRole: {
        // Only an owner whose icon can be drawn is asked for one; the others keep the symbol.
        const auto &owner = ownerOf(*item);
        if (!owner)
            return QString();
        // The answer is kept per application path, negative ones included, so items sharing an
        // owner ask for its icon once.
        auto icon = m_ownerIcons.find(owner->appPath);
        if (icon == m_ownerIcons.end())
            icon = m_ownerIcons.insert(owner->appPath, AppIconProvider::hasIcon(owner->appPath));
        return *icon ? owner->appPath : QString();
    }
    case IndexRole:
        // The position within the item's group, not the row in the list.
        return qint64(row.item);
    case IndexTextRole:
        return ResultsLogic::indexText(row.item);
    case RiskRole:
        return rawValue(item->risk);
    case KeptCopyTextRole:
        return ResultsLogic::keptCopyText(*item);
    case KeptCopyTooltipRole:
        return ResultsLogic::keptCopyTooltip(*item);
    case HelpTextRole:
        return ResultsLogic::helpText(*item);
    case AccessibleValueRole:
        // Gives the item's own name even where the visible title is the owning application's.
        return ResultsLogic::itemName(*item);
    case DistinctionRole:
        return distinctionOf(row);
    case ReviewReasonRole:
        return item->reviewOnly.value_or(QString());
    default:
        return {};
    }
}

// Walks the sections rather than the rows, so items hidden by a collapsed header still count
// towards it. The totals must already have the shape of the sections, as they are indexed in step.
// Selected ids that are not in the content are ignored.
void ResultsRowModel::recountSelection()
{
    for (qsizetype s = 0; s < m_sections.size(); ++s) {
        Totals &sectionTotals = m_sectionTotals[s];
        sectionTotals.selected = 0;
        const QList<JunkGroup> &groups = m_sections.at(s).groups;
        for (qsizetype g = 0; g < groups.size(); ++g) {
            Totals &groupTotals = m_groupTotals[s][g];
            groupTotals.selected = 0;
            for (const JunkItem &item : groups.at(g).items)
                if (m_selection.contains(item.id))
                    ++groupTotals.selected;
            sectionTotals.selected += groupTotals.selected;
        }
    }
}

// Everything new is built in locals while the old rows stay in place, because the old and new keys
// must be compared before the views are told which change is coming.
void ResultsRowModel::setContent(const QList<JunkCategoryGroup> &sections,
                                 const QSet<JunkCategory> &collapsedCategories, const QSet<QString> &collapsedGroups,
                                 const QString &home)
{
    const QList<Row> rows = ResultsLogic::flatten(sections, collapsedCategories, collapsedGroups);
    QStringList keys;
    keys.reserve(rows.size());
    for (const Row &row : rows)
        keys.append(ResultsLogic::rowKey(sections, row));

    // Totals of the headers, and the selection counts against the current selection.
    QList<Totals> sectionTotals;
    QList<QList<Totals>> groupTotals;
    sectionTotals.reserve(sections.size());
    groupTotals.reserve(sections.size());
    for (const JunkCategoryGroup &section : sections) {
        Totals total;
        QList<Totals> perGroup;
        perGroup.reserve(section.groups.size());
        for (const JunkGroup &group : section.groups) {
            // The selected count stays at its default here; recountSelection fills it in once the
            // totals are installed.
            Totals groupTotal;
            groupTotal.count = group.items.size();
            groupTotal.bytes = totalAllocatedSize(group.items);
            for (const JunkItem &item : group.items) {
                if (!item.reviewOnly)
                    ++groupTotal.selectable;
            }
            total.count += groupTotal.count;
            total.selectable += groupTotal.selectable;
            total.bytes = saturatingAdd(total.bytes, groupTotal.bytes);
            perGroup.append(groupTotal);
        }
        sectionTotals.append(total);
        groupTotals.append(perGroup);
    }

    // One block inserted or removed between a common start and a common end is passed on as
    // such; any other change resets the list, and so does a content that shares no row with
    // the old one (a new scan, emptied or filled): the views start again from the top.
    const qsizetype oldSize = m_keys.size();
    const qsizetype newSize = keys.size();
    qsizetype prefix = 0;
    while (prefix < oldSize && prefix < newSize && m_keys.at(prefix) == keys.at(prefix))
        ++prefix;
    // The common end is limited to what the common start left over. For two equal lists the start
    // takes every row and the end stays 0; without the limit each row would count twice and the
    // removed count would turn negative.
    qsizetype suffix = 0;
    while (suffix < oldSize - prefix && suffix < newSize - prefix
           && m_keys.at(oldSize - 1 - suffix) == keys.at(newSize - 1 - suffix))
        ++suffix;
    // Old keys A B C D and new keys A D share one row at each end, which leaves 2 removed and 0
    // inserted: rows 1 to 2 go. Old A B C and new A D C leave 1 and 1, which is no single block
    // and resets.
    const qsizetype removed = oldSize - prefix - suffix;
    const qsizetype inserted = newSize - prefix - suffix;

    // Has to run between the matching begin and end calls, so that a view never sees new data
    // under the old row count.
    auto install = [&] {
        m_sections = sections;
        m_rows = rows;
        m_keys = keys;
        m_collapsedCategories = collapsedCategories;
        m_collapsedGroups = collapsedGroups;
        m_sectionTotals = sectionTotals;
        m_groupTotals = groupTotals;
        // A distinction depends on the other items of the group, so a changed content makes it
        // stale.
        m_distinctions.clear();
        // Owners were looked up relative to the home folder. While that stays the same they
        // outlast a content change and need no second lookup.
        if (m_home != home) {
            m_owners.clear();
            m_ownerIcons.clear();
        }
        m_home = home;
        m_rowOfKey.clear();
        m_rowOfKey.reserve(m_keys.size());
        for (int i = 0; i < m_keys.size(); ++i)
            m_rowOfKey.insert(m_keys.at(i), i);
        // Must follow the new totals, which hold no selected counts yet; the selection itself is
        // unchanged.
        recountSelection();
    };

    // Going from empty to 5 rows would look like a plain insertion, with 0 removed and 5 inserted;
    // this flag sends it to the reset instead. Two empty lists are not a replacement.
    const bool replaced = prefix == 0 && suffix == 0 && (oldSize > 0 || newSize > 0);
    if (removed == 0 && inserted == 0) {
        install();
    } else if (removed == 0 && !replaced) {
        // The last row is inclusive: 3 rows inserted after a common start of 2 are rows 2 to 4.
        beginInsertRows({}, int(prefix), int(prefix + inserted - 1));
        install();
        endInsertRows();
    } else if (inserted == 0 && !replaced) {
        beginRemoveRows({}, int(prefix), int(prefix + removed - 1));
        install();
        endRemoveRows();
    } else {
        beginResetModel();
        install();
        endResetModel();
        if (oldSize != newSize)
            emit countChanged();
        // After a reset the views read every row afresh, so the data signal below would be
        // redundant.
        return;
    }
    // Rows that kept their key may still show new counts, sizes, collapse or selection states, so
    // the whole list is announced, with no role list, meaning all roles. An empty list has no
    // valid last index to pass.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1));
    if (oldSize != newSize)
        emit countChanged();
}

// The rows must come in ascending order without duplicates. Neighbours are joined into one signal:
// 2, 3, 4, 7 become 2 to 4 and 7 to 7.
void ResultsRowModel::emitChangedRuns(const QList<int> &changed, const QList<int> &roles)
{
    qsizetype i = 0;
    while (i < changed.size()) {
        qsizetype j = i;
        while (j + 1 < changed.size() && changed.at(j + 1) == changed.at(j) + 1)
            ++j;
        emit dataChanged(index(changed.at(i)), index(changed.at(j)), roles);
        i = j + 1;
    }
}

// Compares every row's state before and after, so headers are signalled along with the items.
// Selecting the first of three selectable items in a group moves the item from 0 to 2 and its
// group header from 0 to 1.
void ResultsRowModel::setSelection(const QSet<QUuid> &selection)
{
    if (selection == m_selection)
        return;
    QList<int> before;
    before.reserve(m_rows.size());
    for (const Row &row : std::as_const(m_rows))
        before.append(rowState(row));
    m_selection = selection;
    // Header states come from these counts, so they have to be renewed before the second
    // comparison.
    recountSelection();
    QList<int> changed;
    for (int i = 0; i < m_rows.size(); ++i)
        if (rowState(m_rows.at(i)) != before.at(i))
            changed.append(i);
    emitChangedRuns(changed, {SelectionStateRole, SelectedRole});
}

// A null id clears the focus. An id without a row is still remembered, and its row shows as
// focused once a later content brings it in.
void ResultsRowModel::setFocusedItem(const QUuid &id)
{
    if (id == m_focused)
        return;
    const QUuid previous = m_focused;
    m_focused = id;
    QList<int> changed;
    // At most two rows change: the one losing the focus and the one gaining it. Either may be null
    // or have no row, and is then passed over.
    for (const QUuid &one : {previous, id}) {
        if (one.isNull())
            continue;
        const int row = indexOfKey(QStringLiteral("i:") + idText(one));
        if (row >= 0)
            changed.append(row);
    }
    std::sort(changed.begin(), changed.end());
    for (int row : changed)
        emit dataChanged(index(row), index(row), {FocusedRole});
}

// --- Sidebar

namespace {

// An entry without a category stands for all items, so each reader that needs the category has a
// fallback: an empty text, the grid symbol or the translated title for all.
QList<RecordRole<ResultsSidebarModel::Row>> sidebarRoles()
{
    using M = ResultsSidebarModel;
    using R = ResultsSidebarModel::Row;
    return {
        {M::CategoryRole, "category",
         [](const R &row) { return row.entry.category ? rawValue(*row.entry.category) : QString(); }},
        {M::SymbolRole, "symbol",
         [](const R &row) {
             return row.entry.category ? symbolName(*row.entry.category) : QStringLiteral("square.grid.2x2");
         }},
        {M::TitleRole, "title",
         [](const R &row) {
             return row.entry.category ? title(*row.entry.category) : localizedText(QStringLiteral("全部"));
         }},
        {M::CountRole, "count", [](const R &row) { return row.entry.count; }},
        {M::BytesRole, "bytes", [](const R &row) { return row.entry.bytes; }},
        {M::DetailTextRole, "detailText",
         [](const R &row) { return ResultsLogic::sidebarDetailText(row.entry.count, row.entry.bytes); }},
        {M::HighlightedRole, "highlighted", [](const R &row) { return row.highlighted; }},
    };
}

} // namespace

// The first function gives the row's key, the same text as its category role, and so empty for the
// entry of all items.
ResultsSidebarModel::ResultsSidebarModel(QObject *parent)
    : RecordListModel(parent),
      m_rows(
          this, [](const Row &row) { return row.entry.category ? rawValue(*row.entry.category) : QString(); },
          sidebarRoles())
{ }

QList<ResultsSidebarModel::Entry> ResultsSidebarModel::entries() const
{
    QList<Entry> entries;
    for (const Row &row : m_rows.records())
        entries.append(row.entry);
    return entries;
}

// The entry for all items is always present and first, even when the search matches nothing. Its
// figures come from the matched items themselves, not from adding up the sections.
QList<ResultsSidebarModel::Entry> ResultsSidebarModel::entriesFor(const QList<JunkItem> &searchMatched,
                                                                  const QList<JunkCategoryGroup> &sections)
{
    Entry all;
    all.count = searchMatched.size();
    all.bytes = totalAllocatedSize(searchMatched);
    QList<Entry> entries{all};
    for (const JunkCategoryGroup &section : sections)
        entries.append(Entry{section.category, section.itemCount(), section.totalBytes()});
    return entries;
}

void ResultsSidebarModel::setEntries(const QList<Entry> &entries, const std::optional<JunkCategory> &chosen)
{
    QList<Row> rows;
    rows.reserve(entries.size());
    // Both sides are optional, and two empty ones are equal, so with no category chosen the entry
    // for all items is highlighted. A chosen category that has no entry leaves every row unmarked.
    for (const Entry &entry : entries)
        rows.append({entry, entry.category == chosen});
    m_rows.setRecords(std::move(rows));
}
