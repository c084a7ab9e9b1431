/*
 * Turns scan items, warnings, category totals and clean operations into values QML can read, in
 * two forms: role tables for list delegates and QVariantMaps for access to a single row. Each list
 * class hands a role table and a key function to its RecordRows member, which matches old and new
 * rows by that key. JunkItemListModel also holds its items and the selected ids separately and
 * merges them in publish(), so a change to either has to end there. On the item and operation
 * lists, indexOf() leads from an id in text form to a row, and get() from the row to a full map.
 */
#include "ViewModels/ScanListModels.h"

#include "Platform/Paths.h"
#include "Platform/NativePath.h"

#include <QVariantList>

namespace ScanListText {

// A null id becomes text of zeros and hyphens, which idFromText() reads back as null, so the two
// indexOf() methods answer -1 for it.
QString idText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces);
}

QUuid idFromText(const QString &text)
{
    return QUuid::fromString(text);
}

namespace {
// An absent text becomes an invalid QVariant, not an empty string, so a page can tell "no value"
// from a value that is present but empty.
QVariant optionalText(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}
} // namespace

// Gives the same values as junkItemRoles(), with three differences: the id key is "id" instead of
// "itemId", "shownPath" is added, and "selected" is left for get() to insert because an item does
// not know its selection. "path" stays the raw url for use as data, while "shownPath" is meant for
// the screen. "name" has a fallback and "displayName" has none: an item ending in /Caches/Demo
// without a display name gets a name made from "Demo" and an invalid displayName.
QVariantMap itemMap(const JunkItem &item)
{
    return {
        {QStringLiteral("id"), idText(item.id)},
        {QStringLiteral("path"), item.url},
        {QStringLiteral("shownPath"), NativePath::display(item.url)},
        {QStringLiteral("name"), NativePath::display(item.displayName.value_or(Paths::lastComponent(item.url)))},
        {QStringLiteral("category"), rawValue(item.category)},
        {QStringLiteral("categoryTitle"), title(item.category)},
        {QStringLiteral("ruleId"), item.ruleID},
        {QStringLiteral("ruleTitle"), item.ruleTitle},
        {QStringLiteral("kind"), rawValue(item.kind)},
        {QStringLiteral("allocatedSize"), item.allocatedSize},
        {QStringLiteral("lastModified"), item.lastModified ? QVariant(*item.lastModified) : QVariant()},
        {QStringLiteral("risk"), rawValue(item.risk)},
        {QStringLiteral("riskTitle"), title(item.risk)},
        {QStringLiteral("reason"), item.reason},
        {QStringLiteral("consequence"), optionalText(item.consequence)},
        {QStringLiteral("relatedPath"), optionalText(item.relatedPath)},
        {QStringLiteral("relatedCount"), item.relatedCount},
        {QStringLiteral("displayName"), optionalText(item.displayName)},
        {QStringLiteral("groupTitle"), optionalText(item.groupTitle)},
    };
}

// "failureTargetMissing" has three states: invalid when the record says nothing about it,
// otherwise true or false. A page that treats it as a plain boolean merges "unknown" with "false".
QVariantMap recordMap(const CleanRecord &record)
{
    return {
        {QStringLiteral("id"), idText(record.id)},
        {QStringLiteral("originalPath"), record.originalPath},
        {QStringLiteral("name"),
         NativePath::display(record.displayName.value_or(Paths::lastComponent(record.originalPath)))},
        {QStringLiteral("trashedPath"), optionalText(record.trashedPath)},
        {QStringLiteral("size"), record.size},
        {QStringLiteral("ruleId"), record.ruleID},
        {QStringLiteral("category"), rawValue(record.category)},
        {QStringLiteral("categoryTitle"), title(record.category)},
        {QStringLiteral("state"), rawValue(record.state)},
        {QStringLiteral("restoredPath"), optionalText(record.restoredPath)},
        {QStringLiteral("failureReason"), optionalText(record.failureReason)},
        {QStringLiteral("failureTargetMissing"),
         record.failureTargetMissing ? QVariant(*record.failureTargetMissing) : QVariant()},
        {QStringLiteral("ruleTitle"), optionalText(record.ruleTitle)},
        {QStringLiteral("displayName"), optionalText(record.displayName)},
    };
}

namespace {
// Counts by walking the records on each call, so the result follows the current states and there
// is no stored counter to keep in step.
int countState(const CleanOperation &operation, CleanRecord::State state)
{
    return int(std::count_if(operation.records.cbegin(), operation.records.cend(),
                             [state](const CleanRecord &record) { return record.state == state; }));
}

// Keeps the order of the records, so position i in the list is record i of the operation.
QVariantList recordMaps(const CleanOperation &operation)
{
    QVariantList out;
    out.reserve(operation.records.size());
    for (const CleanRecord &record : operation.records)
        out.append(recordMap(record));
    return out;
}
} // namespace

// The failed and unavailable counts are made here with countState(), the trashed and restored ones
// come from the operation itself. operationRoles() offers the same values, so a new key usually
// needs a role there too.
QVariantMap operationMap(const CleanOperation &operation)
{
    return {
        {QStringLiteral("id"), idText(operation.id)},
        {QStringLiteral("date"), operation.date},
        {QStringLiteral("bytes"), operation.bytes},
        {QStringLiteral("recordCount"), int(operation.records.size())},
        {QStringLiteral("trashedCount"), operation.trashedCount()},
        {QStringLiteral("restoredCount"), operation.restoredCount()},
        {QStringLiteral("failedCount"), countState(operation, CleanRecord::State::failed)},
        {QStringLiteral("unavailableCount"), countState(operation, CleanRecord::State::unavailable)},
        {QStringLiteral("hasTrashedRecords"), operation.hasTrashedRecords()},
        {QStringLiteral("records"), recordMaps(operation)},
    };
}

} // namespace ScanListText

using namespace ScanListText;

namespace {

// Ties each role number to the name delegates use and to a getter on the row. The names are looked
// up as text from QML, so renaming one breaks its bindings without a compile error. The id role is
// called "itemId" because QML reserves "id" in a delegate. SelectedRole reads the flag stored in
// the row by publish(), not the live selection set.
QList<RecordRole<JunkItemRow>> junkItemRoles()
{
    using M = JunkItemListModel;
    using R = JunkItemRow;
    return {
        {Qt::DisplayRole, "display", [](const R &row) { return row.item.url; }},
        {M::IdRole, "itemId", [](const R &row) { return idText(row.item.id); }},
        {M::PathRole, "path", [](const R &row) { return row.item.url; }},
        {M::NameRole, "name",
         [](const R &row) {
             return NativePath::display(row.item.displayName.value_or(Paths::lastComponent(row.item.url)));
         }},
        {M::CategoryRole, "category", [](const R &row) { return rawValue(row.item.category); }},
        {M::CategoryTitleRole, "categoryTitle", [](const R &row) { return title(row.item.category); }},
        {M::RuleIdRole, "ruleId", [](const R &row) { return row.item.ruleID; }},
        {M::RuleTitleRole, "ruleTitle", [](const R &row) { return row.item.ruleTitle; }},
        {M::KindRole, "kind", [](const R &row) { return rawValue(row.item.kind); }},
        {M::AllocatedSizeRole, "allocatedSize", [](const R &row) { return row.item.allocatedSize; }},
        {M::LastModifiedRole, "lastModified",
         [](const R &row) { return row.item.lastModified ? QVariant(*row.item.lastModified) : QVariant(); }},
        {M::RiskRole, "risk", [](const R &row) { return rawValue(row.item.risk); }},
        {M::RiskTitleRole, "riskTitle", [](const R &row) { return title(row.item.risk); }},
        {M::ReasonRole, "reason", [](const R &row) { return row.item.reason; }},
        {M::ConsequenceRole, "consequence", [](const R &row) { return optionalText(row.item.consequence); }},
        {M::RelatedPathRole, "relatedPath", [](const R &row) { return optionalText(row.item.relatedPath); }},
        {M::RelatedCountRole, "relatedCount", [](const R &row) { return row.item.relatedCount; }},
        {M::DisplayNameRole, "displayName", [](const R &row) { return optionalText(row.item.displayName); }},
        {M::GroupTitleRole, "groupTitle", [](const R &row) { return optionalText(row.item.groupTitle); }},
        {M::SelectedRole, "selected", [](const R &row) { return row.selected; }},
    };
}

// Role numbers mean something only together with their own model: each enum restarts at
// Qt::UserRole + 1, so 257 is IdRole here but CategoryRole in CategoryTotalListModel. The alias M
// keeps a table tied to the right enum.
QList<RecordRole<ScanWarning>> warningRoles()
{
    using M = ScanWarningListModel;
    return {
        {Qt::DisplayRole, "display", [](const ScanWarning &warning) { return warning.message; }},
        {M::IdRole, "warningId", [](const ScanWarning &warning) { return idText(warning.id); }},
        {M::PathRole, "path", [](const ScanWarning &warning) { return warning.path; }},
        {M::MessageRole, "message", [](const ScanWarning &warning) { return warning.message; }},
    };
}

// "category" carries the raw value, which ScanModel::categoryBytes() and the other category calls
// accept back; "title" is display text and must not be used as a key.
QList<RecordRole<CategoryTotal>> totalRoles()
{
    using M = CategoryTotalListModel;
    return {
        {Qt::DisplayRole, "display", [](const CategoryTotal &total) { return title(total.category); }},
        {M::CategoryRole, "category", [](const CategoryTotal &total) { return rawValue(total.category); }},
        {M::TitleRole, "title", [](const CategoryTotal &total) { return title(total.category); }},
        {M::SymbolRole, "symbol", [](const CategoryTotal &total) { return symbolName(total.category); }},
        {M::BytesRole, "bytes", [](const CategoryTotal &total) { return total.bytes; }},
    };
}

// "records" builds the whole list of record maps on each read, so its cost grows with the size of
// the operation. There is no display role in this table.
QList<RecordRole<CleanOperation>> operationRoles()
{
    using M = OperationListModel;
    using O = CleanOperation;
    return {
        {M::IdRole, "operationId", [](const O &operation) { return idText(operation.id); }},
        {M::DateRole, "date", [](const O &operation) { return operation.date; }},
        {M::BytesRole, "bytes", [](const O &operation) { return operation.bytes; }},
        {M::RecordCountRole, "recordCount", [](const O &operation) { return int(operation.records.size()); }},
        {M::TrashedCountRole, "trashedCount", [](const O &operation) { return operation.trashedCount(); }},
        {M::RestoredCountRole, "restoredCount", [](const O &operation) { return operation.restoredCount(); }},
        {M::FailedCountRole, "failedCount",
         [](const O &operation) { return countState(operation, CleanRecord::State::failed); }},
        {M::UnavailableCountRole, "unavailableCount",
         [](const O &operation) { return countState(operation, CleanRecord::State::unavailable); }},
        {M::HasTrashedRecordsRole, "hasTrashedRecords",
         [](const O &operation) { return operation.hasTrashedRecords(); }},
        {M::RecordsRole, "records", [](const O &operation) { return recordMaps(operation); }},
    };
}

} // namespace

// --- JunkItemListModel

JunkItemListModel::JunkItemListModel(QObject *parent)
    : RecordListModel(parent),
      m_rows(
          this, [](const JunkItemRow &row) { return row.item.id; }, junkItemRoles())
{ }

// Builds one row per item, in item order, and stores whether its id is selected. With items A and
// B and the selection {B}, the rows carry false and true. Selected ids without an item are
// ignored. setRecords() then compares by id, so rebuilding the full list does not mean that the
// view is reset.
void JunkItemListModel::publish()
{
    QList<JunkItemRow> rows;
    rows.reserve(m_items.size());
    for (const JunkItem &item : std::as_const(m_items))
        rows.append({item, m_selection.contains(item.id)});
    m_rows.setRecords(std::move(rows));
}

// The selection is left alone: an id that is still selected marks its item again when the item
// comes back. ScanModel clears or narrows the selection itself.
void JunkItemListModel::setItems(const QList<JunkItem> &items)
{
    if (items == m_items)
        return;
    m_items = items;
    publish();
}

// Ids of removed items stay in m_selection. The caller passes a narrowed set to setSelection()
// afterwards, as ScanModel::finishClean() and ScanModel::removeItems() do.
void JunkItemListModel::removeIf(const std::function<bool(const JunkItem &)> &matches)
{
    m_items.removeIf(matches);
    publish();
}

// The equality test avoids rebuilding the rows when a page selects what is already selected.
void JunkItemListModel::setSelection(const QSet<QUuid> &selection)
{
    if (selection == m_selection)
        return;
    m_selection = selection;
    publish();
}

// Reads m_items directly, which works because publish() makes the rows in the same order. With
// three items the valid rows are 0 to 2; -1, as returned by a failed indexOf(), and 3 both give an
// empty map.
QVariantMap JunkItemListModel::get(int row) const
{
    if (row < 0 || row >= m_items.size())
        return {};
    QVariantMap map = itemMap(m_items[row]);
    map.insert(QStringLiteral("selected"), m_selection.contains(m_items[row].id));
    return map;
}

// Malformed text is answered with -1 before the lookup, so a null id is not searched for as if it
// were a real key.
int JunkItemListModel::indexOf(const QString &id) const
{
    const QUuid wanted = idFromText(id);
    return wanted.isNull() ? -1 : m_rows.indexOf(wanted);
}

// --- ScanWarningListModel

ScanWarningListModel::ScanWarningListModel(QObject *parent)
    : RecordListModel(parent),
      m_rows(
          this, [](const ScanWarning &warning) { return warning.id; }, warningRoles())
{ }

// --- CategoryTotalListModel

CategoryTotalListModel::CategoryTotalListModel(QObject *parent)
    : RecordListModel(parent),
      m_rows(
          this, [](const CategoryTotal &total) { return int(total.category); }, totalRoles())
{ }

// --- OperationListModel

OperationListModel::OperationListModel(QObject *parent)
    : RecordListModel(parent),
      m_rows(
          this, [](const CleanOperation &operation) { return operation.id; }, operationRoles())
{ }

// An out-of-range row gives an empty map, so the -1 of a failed indexOf() can be passed in
// directly.
QVariantMap OperationListModel::get(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    return operationMap(m_rows.at(row));
}

// Follows the same rule as the item list: unreadable or null id text gives -1 without a lookup.
int OperationListModel::indexOf(const QString &id) const
{
    const QUuid wanted = idFromText(id);
    return wanted.isNull() ? -1 : m_rows.indexOf(wanted);
}
