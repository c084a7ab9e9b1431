#include "ViewModels/ScanListModels.h"

#include "Platform/Paths.h"

#include <QVariantList>

namespace ScanListText {

QString idText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces);
}

QUuid idFromText(const QString &text)
{
    return QUuid::fromString(text);
}

namespace {
QVariant optionalText(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}
} // namespace

QVariantMap itemMap(const JunkItem &item)
{
    return {
        {QStringLiteral("id"), idText(item.id)},
        {QStringLiteral("path"), item.url},
        {QStringLiteral("name"), item.displayName.value_or(Paths::lastComponent(item.url))},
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

QVariantMap recordMap(const CleanRecord &record)
{
    return {
        {QStringLiteral("id"), idText(record.id)},
        {QStringLiteral("originalPath"), record.originalPath},
        {QStringLiteral("name"), record.displayName.value_or(Paths::lastComponent(record.originalPath))},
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
int countState(const CleanOperation &operation, CleanRecord::State state)
{
    return int(std::count_if(operation.records.cbegin(), operation.records.cend(),
                             [state](const CleanRecord &record) { return record.state == state; }));
}

QVariantList recordMaps(const CleanOperation &operation)
{
    QVariantList out;
    out.reserve(operation.records.size());
    for (const CleanRecord &record : operation.records)
        out.append(recordMap(record));
    return out;
}
} // namespace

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

// --- JunkItemListModel

int JunkItemListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant JunkItemListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const JunkItem &item = m_items[index.row()];
    switch (role) {
    case IdRole:
        return idText(item.id);
    case PathRole:
    case Qt::DisplayRole:
        return item.url;
    case NameRole:
        return item.displayName.value_or(Paths::lastComponent(item.url));
    case CategoryRole:
        return rawValue(item.category);
    case CategoryTitleRole:
        return title(item.category);
    case RuleIdRole:
        return item.ruleID;
    case RuleTitleRole:
        return item.ruleTitle;
    case KindRole:
        return rawValue(item.kind);
    case AllocatedSizeRole:
        return item.allocatedSize;
    case LastModifiedRole:
        return item.lastModified ? QVariant(*item.lastModified) : QVariant();
    case RiskRole:
        return rawValue(item.risk);
    case RiskTitleRole:
        return title(item.risk);
    case ReasonRole:
        return item.reason;
    case ConsequenceRole:
        return item.consequence ? QVariant(*item.consequence) : QVariant();
    case RelatedPathRole:
        return item.relatedPath ? QVariant(*item.relatedPath) : QVariant();
    case RelatedCountRole:
        return item.relatedCount;
    case DisplayNameRole:
        return item.displayName ? QVariant(*item.displayName) : QVariant();
    case GroupTitleRole:
        return item.groupTitle ? QVariant(*item.groupTitle) : QVariant();
    case SelectedRole:
        return m_selection.contains(item.id);
    default:
        return {};
    }
}

QHash<int, QByteArray> JunkItemListModel::roleNames() const
{
    return {
        {IdRole, "itemId"},
        {PathRole, "path"},
        {NameRole, "name"},
        {CategoryRole, "category"},
        {CategoryTitleRole, "categoryTitle"},
        {RuleIdRole, "ruleId"},
        {RuleTitleRole, "ruleTitle"},
        {KindRole, "kind"},
        {AllocatedSizeRole, "allocatedSize"},
        {LastModifiedRole, "lastModified"},
        {RiskRole, "risk"},
        {RiskTitleRole, "riskTitle"},
        {ReasonRole, "reason"},
        {ConsequenceRole, "consequence"},
        {RelatedPathRole, "relatedPath"},
        {RelatedCountRole, "relatedCount"},
        {DisplayNameRole, "displayName"},
        {GroupTitleRole, "groupTitle"},
        {SelectedRole, "selected"},
    };
}

void JunkItemListModel::setItems(const QList<JunkItem> &items)
{
    if (items == m_items)
        return;
    const bool countChanges = items.size() != m_items.size();
    beginResetModel();
    m_items = items;
    endResetModel();
    if (countChanges)
        emit countChanged();
}

void JunkItemListModel::removeIf(const std::function<bool(const JunkItem &)> &matches)
{
    bool removed = false;
    qsizetype row = m_items.size();
    while (row > 0) {
        --row;
        if (!matches(m_items[row]))
            continue;
        const qsizetype last = row;
        while (row > 0 && matches(m_items[row - 1]))
            --row;
        beginRemoveRows({}, int(row), int(last));
        m_items.remove(row, last - row + 1);
        endRemoveRows();
        removed = true;
    }
    if (removed)
        emit countChanged();
}

void JunkItemListModel::setSelection(const QSet<QUuid> &selection)
{
    if (selection == m_selection)
        return;
    const QSet<QUuid> previous = std::exchange(m_selection, selection);
    for (qsizetype row = 0; row < m_items.size(); ++row) {
        const QUuid &id = m_items[row].id;
        if (previous.contains(id) != m_selection.contains(id)) {
            const QModelIndex at = index(int(row));
            emit dataChanged(at, at, {SelectedRole});
        }
    }
}

QVariantMap JunkItemListModel::get(int row) const
{
    if (row < 0 || row >= m_items.size())
        return {};
    QVariantMap map = itemMap(m_items[row]);
    map.insert(QStringLiteral("selected"), m_selection.contains(m_items[row].id));
    return map;
}

int JunkItemListModel::indexOf(const QString &id) const
{
    const QUuid wanted = idFromText(id);
    if (wanted.isNull())
        return -1;
    for (qsizetype row = 0; row < m_items.size(); ++row) {
        if (m_items[row].id == wanted)
            return int(row);
    }
    return -1;
}

// --- ScanWarningListModel

int ScanWarningListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_warnings.size());
}

QVariant ScanWarningListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ScanWarning &warning = m_warnings[index.row()];
    switch (role) {
    case IdRole:
        return idText(warning.id);
    case PathRole:
        return warning.path;
    case MessageRole:
    case Qt::DisplayRole:
        return warning.message;
    default:
        return {};
    }
}

QHash<int, QByteArray> ScanWarningListModel::roleNames() const
{
    return {{IdRole, "warningId"}, {PathRole, "path"}, {MessageRole, "message"}};
}

void ScanWarningListModel::setWarnings(const QList<ScanWarning> &warnings)
{
    if (warnings == m_warnings)
        return;
    const bool countChanges = warnings.size() != m_warnings.size();
    beginResetModel();
    m_warnings = warnings;
    endResetModel();
    if (countChanges)
        emit countChanged();
}

// --- CategoryTotalListModel

int CategoryTotalListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_totals.size());
}

QVariant CategoryTotalListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const CategoryTotal &total = m_totals[index.row()];
    switch (role) {
    case CategoryRole:
        return rawValue(total.category);
    case TitleRole:
    case Qt::DisplayRole:
        return title(total.category);
    case SymbolRole:
        return symbolName(total.category);
    case BytesRole:
        return total.bytes;
    default:
        return {};
    }
}

QHash<int, QByteArray> CategoryTotalListModel::roleNames() const
{
    return {{CategoryRole, "category"}, {TitleRole, "title"}, {SymbolRole, "symbol"}, {BytesRole, "bytes"}};
}

void CategoryTotalListModel::setTotals(const QList<CategoryTotal> &totals)
{
    if (totals == m_totals)
        return;
    const bool sameCategories = totals.size() == m_totals.size()
        && std::equal(totals.cbegin(), totals.cend(), m_totals.cbegin(),
                      [](const CategoryTotal &a, const CategoryTotal &b) { return a.category == b.category; });
    if (sameCategories) {
        for (qsizetype row = 0; row < totals.size(); ++row) {
            if (totals[row] == m_totals[row])
                continue;
            m_totals[row] = totals[row];
            const QModelIndex at = index(int(row));
            emit dataChanged(at, at, {BytesRole});
        }
        return;
    }
    const bool countChanges = totals.size() != m_totals.size();
    beginResetModel();
    m_totals = totals;
    endResetModel();
    if (countChanges)
        emit countChanged();
}

// --- OperationListModel

int OperationListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_operations.size());
}

QVariant OperationListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const CleanOperation &operation = m_operations[index.row()];
    switch (role) {
    case IdRole:
        return idText(operation.id);
    case DateRole:
        return operation.date;
    case BytesRole:
        return operation.bytes;
    case RecordCountRole:
        return int(operation.records.size());
    case TrashedCountRole:
        return operation.trashedCount();
    case RestoredCountRole:
        return operation.restoredCount();
    case FailedCountRole:
        return countState(operation, CleanRecord::State::failed);
    case UnavailableCountRole:
        return countState(operation, CleanRecord::State::unavailable);
    case HasTrashedRecordsRole:
        return operation.hasTrashedRecords();
    case RecordsRole:
        return recordMaps(operation);
    default:
        return {};
    }
}

QHash<int, QByteArray> OperationListModel::roleNames() const
{
    return {
        {IdRole, "operationId"},
        {DateRole, "date"},
        {BytesRole, "bytes"},
        {RecordCountRole, "recordCount"},
        {TrashedCountRole, "trashedCount"},
        {RestoredCountRole, "restoredCount"},
        {FailedCountRole, "failedCount"},
        {UnavailableCountRole, "unavailableCount"},
        {HasTrashedRecordsRole, "hasTrashedRecords"},
        {RecordsRole, "records"},
    };
}

void OperationListModel::setOperations(const QList<CleanOperation> &operations)
{
    if (operations == m_operations)
        return;
    const qsizetype countBefore = m_operations.size();

    QSet<QUuid> newIDs;
    for (const CleanOperation &operation : operations)
        newIDs.insert(operation.id);
    QSet<QUuid> oldIDs;
    for (const CleanOperation &operation : m_operations)
        oldIDs.insert(operation.id);

    // The operations both lists hold must keep their relative order, and ids must be unique.
    QList<QUuid> keptOld;
    for (const CleanOperation &operation : m_operations) {
        if (newIDs.contains(operation.id))
            keptOld.append(operation.id);
    }
    QList<QUuid> keptNew;
    for (const CleanOperation &operation : operations) {
        if (oldIDs.contains(operation.id))
            keptNew.append(operation.id);
    }
    const bool unique = newIDs.size() == operations.size() && oldIDs.size() == m_operations.size();
    if (!unique || keptOld != keptNew) {
        beginResetModel();
        m_operations = operations;
        endResetModel();
    } else {
        for (qsizetype row = m_operations.size() - 1; row >= 0; --row) {
            if (newIDs.contains(m_operations[row].id))
                continue;
            beginRemoveRows({}, int(row), int(row));
            m_operations.removeAt(row);
            endRemoveRows();
        }
        for (qsizetype row = 0; row < operations.size(); ++row) {
            if (row < m_operations.size() && m_operations[row].id == operations[row].id)
                continue;
            beginInsertRows({}, int(row), int(row));
            m_operations.insert(row, operations[row]);
            endInsertRows();
        }
        for (qsizetype row = 0; row < operations.size(); ++row) {
            if (m_operations[row] == operations[row])
                continue;
            m_operations[row] = operations[row];
            const QModelIndex at = index(int(row));
            emit dataChanged(at, at);
        }
    }
    if (m_operations.size() != countBefore)
        emit countChanged();
}

QVariantMap OperationListModel::get(int row) const
{
    if (row < 0 || row >= m_operations.size())
        return {};
    return operationMap(m_operations[row]);
}

int OperationListModel::indexOf(const QString &id) const
{
    const QUuid wanted = idFromText(id);
    if (wanted.isNull())
        return -1;
    for (qsizetype row = 0; row < m_operations.size(); ++row) {
        if (m_operations[row].id == wanted)
            return int(row);
    }
    return -1;
}
