/*
 * Answers row counts, single role values and whole rows for a list of records, checking the row
 * before asking the subclass's recordCount and recordValue, so that recordValue can rely on a
 * valid row.
 */
#include "ViewModels/RecordListModel.h"

int RecordListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : recordCount();
}

QVariant RecordListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return recordValue(index.row(), role);
}

QVariantMap RecordListModel::get(int row) const
{
    if (row < 0 || row >= recordCount())
        return {};
    QVariantMap map;
    for (auto it = m_roleNames.cbegin(); it != m_roleNames.cend(); ++it)
        map.insert(QString::fromUtf8(it.value()), recordValue(row, it.key()));
    return map;
}
