#pragma once

#include "Models/CleanRecord.h"
#include "Models/JunkItem.h"
#include "Services/ScanTypes.h"

#include "ViewModels/RecordListModel.h"

#include <QList>
#include <QSet>
#include <QUuid>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The lists that the scan controller and the history model show to the pages. Each is filled by its model only; the
// pages read rows through roles. Identifiers travel as text (QUuid without braces).

namespace ScanListText {
QString idText(const QUuid &id);
// Accepts the forms QUuid reads (with or without braces, either case); null when malformed.
QUuid idFromText(const QString &text);
QVariantMap itemMap(const JunkItem &item);
QVariantMap recordMap(const CleanRecord &record);
// id, date, bytes, counts per state, hasTrashedRecords, records (list of record maps).
QVariantMap operationMap(const CleanOperation &operation);
} // namespace ScanListText

// A found item and whether it is chosen.
struct JunkItemRow
{
    JunkItem item;
    bool selected = false;

    bool operator==(const JunkItemRow &) const = default;
};

// The found items of the last scan, in the engine's order, with their selection state.
class JunkItemListModel : public RecordListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The found items belong to the scan model.")

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        PathRole,
        NameRole,
        CategoryRole,
        CategoryTitleRole,
        RuleIdRole,
        RuleTitleRole,
        KindRole,
        AllocatedSizeRole,
        LastModifiedRole,
        RiskRole,
        RiskTitleRole,
        ReasonRole,
        ConsequenceRole,
        RelatedPathRole,
        RelatedCountRole,
        DisplayNameRole,
        GroupTitleRole,
        SelectedRole,
    };
    Q_ENUM(Role)

    explicit JunkItemListModel(QObject *parent = nullptr);

    const QList<JunkItem> &items() const { return m_items; }

    // Rows are matched by item id: new ones inserted, missing ones removed, changed ones
    // updated.
    void setItems(const QList<JunkItem> &items);
    // Removes the matching rows, one block at a time; the others keep their order.
    void removeIf(const std::function<bool(const JunkItem &)> &matches);
    // Updates the selected role of the rows whose state changed.
    void setSelection(const QSet<QUuid> &selection);

    // The item's map (ScanListText::itemMap) with "selected".
    QVariantMap get(int row) const override;
    Q_INVOKABLE int indexOf(const QString &id) const;

protected:
    int recordCount() const override { return m_rows.size(); }
    QVariant recordValue(int row, int role) const override { return m_rows.value(row, role); }

private:
    void publish();

    QList<JunkItem> m_items;
    QSet<QUuid> m_selection;
    RecordRows<JunkItemRow, QUuid> m_rows;
};

// The warnings of the last scan.
class ScanWarningListModel : public RecordListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The warnings belong to the scan model.")

public:
    enum Role { IdRole = Qt::UserRole + 1, PathRole, MessageRole };
    Q_ENUM(Role)

    explicit ScanWarningListModel(QObject *parent = nullptr);

    const QList<ScanWarning> &warnings() const { return m_rows.records(); }
    void setWarnings(const QList<ScanWarning> &warnings) { m_rows.setRecords(warnings); }

protected:
    int recordCount() const override { return m_rows.size(); }
    QVariant recordValue(int row, int role) const override { return m_rows.value(row, role); }

private:
    RecordRows<ScanWarning, QUuid> m_rows;
};

// One total per category that has items, in category order.
struct CategoryTotal
{
    JunkCategory category = JunkCategory::cache;
    qint64 bytes = 0;

    bool operator==(const CategoryTotal &) const = default;
};

class CategoryTotalListModel : public RecordListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The category totals belong to the scan model.")

public:
    enum Role { CategoryRole = Qt::UserRole + 1, TitleRole, SymbolRole, BytesRole };
    Q_ENUM(Role)

    explicit CategoryTotalListModel(QObject *parent = nullptr);

    const QList<CategoryTotal> &totals() const { return m_rows.records(); }
    // Rows are matched by category.
    void setTotals(const QList<CategoryTotal> &totals) { m_rows.setRecords(totals); }

protected:
    int recordCount() const override { return m_rows.size(); }
    QVariant recordValue(int row, int role) const override { return m_rows.value(row, role); }

private:
    RecordRows<CategoryTotal, int> m_rows;
};

// The operation history, newest first, as the history store holds it.
class OperationListModel : public RecordListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The history belongs to the scan model.")

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        DateRole,
        BytesRole,
        RecordCountRole,
        TrashedCountRole,
        RestoredCountRole,
        FailedCountRole,
        UnavailableCountRole,
        HasTrashedRecordsRole,
        RecordsRole,
    };
    Q_ENUM(Role)

    explicit OperationListModel(QObject *parent = nullptr);

    const QList<CleanOperation> &operations() const { return m_rows.records(); }
    // Follows the new list by operation id: new operations inserted, missing ones removed,
    // changed ones updated; a new order resets.
    void setOperations(const QList<CleanOperation> &operations) { m_rows.setRecords(operations); }

    // The operation's map (ScanListText::operationMap).
    QVariantMap get(int row) const override;
    Q_INVOKABLE int indexOf(const QString &id) const;

protected:
    int recordCount() const override { return m_rows.size(); }
    QVariant recordValue(int row, int role) const override { return m_rows.value(row, role); }

private:
    RecordRows<CleanOperation, QUuid> m_rows;
};
