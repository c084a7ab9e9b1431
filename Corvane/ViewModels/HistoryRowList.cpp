#include "ViewModels/HistoryRowList.h"

HistoryRowList::HistoryRowList(QByteArray idKey, QByteArrayList roles, QObject *parent)
    : QAbstractListModel(parent), m_idKey(QString::fromLatin1(idKey)), m_roles(std::move(roles))
{ }

int HistoryRowList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant HistoryRowList::data(const QModelIndex &index, int role) const
{
    const int column = role - (Qt::UserRole + 1);
    if (!index.isValid() || index.row() >= m_rows.size() || column < 0 || column >= m_roles.size())
        return {};
    return m_rows[index.row()].value(QString::fromLatin1(m_roles[column]));
}

QHash<int, QByteArray> HistoryRowList::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int i = 0; i < m_roles.size(); ++i)
        names.insert(Qt::UserRole + 1 + i, m_roles[i]);
    return names;
}

void HistoryRowList::setRows(const QList<QVariantMap> &rows)
{
    bool sameIds = rows.size() == m_rows.size();
    for (qsizetype i = 0; sameIds && i < rows.size(); ++i)
        sameIds = rows[i].value(m_idKey) == m_rows[i].value(m_idKey);
    if (!sameIds) {
        const qsizetype before = m_rows.size();
        beginResetModel();
        m_rows = rows;
        endResetModel();
        if (before != m_rows.size())
            emit countChanged();
        return;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i] == m_rows[i])
            continue;
        m_rows[i] = rows[i];
        const QModelIndex at = index(int(i));
        emit dataChanged(at, at);
    }
}

QVariantMap HistoryRowList::get(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row] : QVariantMap();
}

int HistoryRowList::indexOf(const QString &id) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].value(m_idKey).toString() == id)
            return int(i);
    }
    return -1;
}
