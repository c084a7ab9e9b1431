/*
 * Adapts rows held as string-keyed maps to a list model: the order of the role names fixes the
 * role numbers, and the value under the id key, read as a string, tells rows apart.
 */
#include "ViewModels/HistoryRowList.h"

namespace {

QList<RecordRole<QVariantMap>> mapRoles(const QByteArrayList &names)
{
    QList<RecordRole<QVariantMap>> roles;
    for (int i = 0; i < names.size(); ++i) {
        const QString key = QString::fromLatin1(names[i]);
        // Three names take Qt::UserRole + 1 to + 3 in their order; a key missing from a row reads
        // as an invalid QVariant.
        roles.append({Qt::UserRole + 1 + i, names[i], [key](const QVariantMap &row) { return row.value(key); }});
    }
    return roles;
}

} // namespace

HistoryRowList::HistoryRowList(QByteArray idKey, QByteArrayList roles, QObject *parent)
    : RecordListModel(parent),
      m_rows(
          this, [key = QString::fromLatin1(idKey)](const QVariantMap &row) { return row.value(key).toString(); },
          mapRoles(roles))
{ }

void HistoryRowList::setRows(const QList<QVariantMap> &rows)
{
    m_rows.setRecords(rows);
}

QVariantMap HistoryRowList::get(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : QVariantMap();
}

int HistoryRowList::indexOf(const QString &id) const
{
    return m_rows.indexOf(id);
}
