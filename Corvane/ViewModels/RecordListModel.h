#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <utility>

template <typename Record, typename Key>
class RecordRows;

// A list of typed records for QML: `count`, `get(row)` and the role names of a role table.
// The rows themselves live in a RecordRows (below), which a list either is (RecordList) or
// holds beside its own invokables. Main thread only.
class RecordListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Record lists belong to their models.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override { return m_roleNames; }

    int count() const { return rowCount(); }
    // The row's roles as a map keyed by their names; empty for a bad row.
    Q_INVOKABLE virtual QVariantMap get(int row) const;

signals:
    void countChanged();

protected:
    explicit RecordListModel(QObject *parent = nullptr) : QAbstractListModel(parent) { }

    // For lists that keep their rows themselves (without a RecordRows).
    void setRoleNames(QHash<int, QByteArray> names) { m_roleNames = std::move(names); }

    virtual int recordCount() const = 0;
    // The value of a role of a valid row.
    virtual QVariant recordValue(int row, int role) const = 0;

private:
    template <typename Record, typename Key>
    friend class RecordRows;

    QHash<int, QByteArray> m_roleNames;
};

// One role of a record list: its number, its name in QML and how it is read from a record.
// A role below Qt::UserRole (the display role) is answered but not named.
template <typename Record>
struct RecordRole
{
    int role;
    QByteArray name;
    std::function<QVariant(const Record &)> value;
};

// The typed rows of a RecordListModel. `setRecords` moves the list to a new content by the
// records' keys: rows whose key is gone are removed, rows with a new key inserted, and rows
// that keep their key but changed report dataChanged with the roles whose values differ.
// The list is reset only when nothing of it stays: no key in common, the kept keys in
// another order, or a key given twice. Records need operator==; keys qHash.
template <typename Record, typename Key>
class RecordRows
{
public:
    using KeyOf = std::function<Key(const Record &)>;

    RecordRows(RecordListModel *host, KeyOf key, QList<RecordRole<Record>> roles)
        : m_host(host), m_key(std::move(key)), m_roles(std::move(roles))
    {
        QHash<int, QByteArray> names;
        for (const RecordRole<Record> &role : m_roles) {
            if (role.role >= Qt::UserRole)
                names.insert(role.role, role.name);
        }
        m_host->m_roleNames = names;
    }

    const QList<Record> &records() const { return m_records; }
    int size() const { return int(m_records.size()); }
    const Record &at(int row) const { return m_records.at(row); }
    int indexOf(const Key &key) const
    {
        for (int row = 0; row < m_records.size(); ++row) {
            if (m_key(m_records.at(row)) == key)
                return row;
        }
        return -1;
    }
    const Record *find(const Key &key) const
    {
        const int row = indexOf(key);
        return row < 0 ? nullptr : &m_records.at(row);
    }

    QVariant value(int row, int role) const
    {
        for (const RecordRole<Record> &one : m_roles) {
            if (one.role == role)
                return one.value(m_records.at(row));
        }
        return {};
    }

    void setRecords(QList<Record> next)
    {
        if (next == m_records)
            return;
        const qsizetype before = m_records.size();
        QHash<Key, int> nextRow;
        nextRow.reserve(next.size());
        bool unique = true;
        for (int row = 0; row < next.size() && unique; ++row) {
            const Key key = m_key(next.at(row));
            unique = !nextRow.contains(key);
            nextRow.insert(key, row);
        }

        // Where each old row goes (-1: removed); the kept rows must keep their order.
        QList<int> target;
        target.reserve(before);
        int kept = 0;
        int last = -1;
        bool ordered = true;
        for (const Record &record : std::as_const(m_records)) {
            const int to = unique ? nextRow.value(m_key(record), -1) : -1;
            target.append(to);
            if (to >= 0) {
                ++kept;
                ordered = ordered && to > last;
                last = to;
            }
        }
        if (!unique || !ordered || (kept == 0 && before > 0 && !next.isEmpty())) {
            m_host->beginResetModel();
            m_records = std::move(next);
            m_host->endResetModel();
            if (before != m_records.size())
                emit m_host->countChanged();
            return;
        }

        // Removals, last run first so the earlier rows keep their places.
        for (int end = int(before) - 1; end >= 0;) {
            if (target.at(end) >= 0) {
                --end;
                continue;
            }
            int first = end;
            while (first > 0 && target.at(first - 1) < 0)
                --first;
            m_host->beginRemoveRows({}, first, end);
            m_records.remove(first, end - first + 1);
            m_host->endRemoveRows();
            end = first - 1;
        }

        // Insertions in order: every row before a run is in place when it comes.
        QList<bool> isNew(next.size(), true);
        for (const int to : std::as_const(target)) {
            if (to >= 0)
                isNew[to] = false;
        }
        for (int first = 0; first < next.size();) {
            if (!isNew.at(first)) {
                ++first;
                continue;
            }
            int end = first;
            while (end + 1 < next.size() && isNew.at(end + 1))
                ++end;
            m_host->beginInsertRows({}, first, end);
            m_records.insert(first, end - first + 1, next.at(first));
            for (int row = first + 1; row <= end; ++row)
                m_records[row] = next.at(row);
            m_host->endInsertRows();
            first = end + 1;
        }

        // The kept rows that changed, in runs of neighbours with the same changed roles.
        int runStart = -1;
        QList<int> runRoles;
        const auto closeRun = [&](int end) {
            if (runStart >= 0)
                emit m_host->dataChanged(m_host->index(runStart), m_host->index(end), runRoles);
            runStart = -1;
        };
        for (int row = 0; row < next.size(); ++row) {
            QList<int> roles;
            if (!isNew.at(row) && !(m_records.at(row) == next.at(row))) {
                for (const RecordRole<Record> &one : m_roles) {
                    if (one.value(m_records.at(row)) != one.value(next.at(row)))
                        roles.append(one.role);
                }
                m_records[row] = next.at(row);
            }
            if (roles.isEmpty() || roles != runRoles)
                closeRun(row - 1);
            if (!roles.isEmpty() && runStart < 0) {
                runStart = row;
                runRoles = roles;
            }
        }
        closeRun(int(next.size()) - 1);

        if (before != m_records.size())
            emit m_host->countChanged();
    }

private:
    RecordListModel *m_host;
    KeyOf m_key;
    QList<RecordRole<Record>> m_roles;
    QList<Record> m_records;
};

// A record list that is nothing more than its rows (QML sees a RecordListModel).
template <typename Record, typename Key>
class RecordList final : public RecordListModel
{
public:
    RecordList(typename RecordRows<Record, Key>::KeyOf key, QList<RecordRole<Record>> roles, QObject *parent = nullptr)
        : RecordListModel(parent), m_rows(this, std::move(key), std::move(roles))
    { }

    const QList<Record> &records() const { return m_rows.records(); }
    const RecordRows<Record, Key> &rows() const { return m_rows; }
    void setRecords(QList<Record> records) { m_rows.setRecords(std::move(records)); }

protected:
    int recordCount() const override { return m_rows.size(); }
    QVariant recordValue(int row, int role) const override { return m_rows.value(row, role); }

private:
    RecordRows<Record, Key> m_rows;
};
