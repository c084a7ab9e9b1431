#pragma once

#include "Models/CleanRecord.h"
#include "Models/JunkItem.h"
#include "Services/ScanTypes.h"

#include <QAbstractListModel>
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

// The found items of the last scan, in the engine's order, with their selection state.
class JunkItemListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The found items belong to the scan model.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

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

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_items.size()); }
    const QList<JunkItem> &items() const { return m_items; }

    // Resets the list when it differs from the current one.
    void setItems(const QList<JunkItem> &items);
    // Removes the matching rows, one block at a time; the others keep their order.
    void removeIf(const std::function<bool(const JunkItem &)> &matches);
    // Updates the selected role of the rows whose state changed.
    void setSelection(const QSet<QUuid> &selection);

    Q_INVOKABLE QVariantMap get(int row) const;
    Q_INVOKABLE int indexOf(const QString &id) const;

signals:
    void countChanged();

private:
    QList<JunkItem> m_items;
    QSet<QUuid> m_selection;
};

// The warnings of the last scan.
class ScanWarningListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The warnings belong to the scan model.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { IdRole = Qt::UserRole + 1, PathRole, MessageRole };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_warnings.size()); }
    const QList<ScanWarning> &warnings() const { return m_warnings; }
    void setWarnings(const QList<ScanWarning> &warnings);

signals:
    void countChanged();

private:
    QList<ScanWarning> m_warnings;
};

// One total per category that has items, in category order.
struct CategoryTotal
{
    JunkCategory category = JunkCategory::cache;
    qint64 bytes = 0;

    bool operator==(const CategoryTotal &) const = default;
};

class CategoryTotalListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The category totals belong to the scan model.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { CategoryRole = Qt::UserRole + 1, TitleRole, SymbolRole, BytesRole };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_totals.size()); }
    const QList<CategoryTotal> &totals() const { return m_totals; }
    // Same categories in the same order: changed rows only; otherwise a reset.
    void setTotals(const QList<CategoryTotal> &totals);

signals:
    void countChanged();

private:
    QList<CategoryTotal> m_totals;
};

// The operation history, newest first, as the history store holds it.
class OperationListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The history belongs to the scan model.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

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

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_operations.size()); }
    const QList<CleanOperation> &operations() const { return m_operations; }
    // Follows the new list by operation id: new operations in front are inserted, missing
    // ones at the end removed, changed ones updated; any other reordering resets.
    void setOperations(const QList<CleanOperation> &operations);

    Q_INVOKABLE QVariantMap get(int row) const;
    Q_INVOKABLE int indexOf(const QString &id) const;

signals:
    void countChanged();

private:
    QList<CleanOperation> m_operations;
};
