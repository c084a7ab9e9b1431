#pragma once

#include "ViewModels/RecordListModel.h"

#include <QByteArrayList>
#include <QList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// A list of prepared rows for the history page: each row is a map whose keys are the role
// names, one of which (`idKey`) identifies the row. Filled only by the history presenter.
class HistoryRowList : public RecordListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The rows belong to the history presenter.")

public:
    HistoryRowList(QByteArray idKey, QByteArrayList roles, QObject *parent = nullptr);

    const QList<QVariantMap> &rows() const { return m_rows.records(); }

    // Moves the list to the new rows by their ids: rows inserted, removed or changed in place.
    void setRows(const QList<QVariantMap> &rows);

    Q_INVOKABLE QVariantMap get(int row) const override;
    Q_INVOKABLE int indexOf(const QString &id) const;

protected:
    int recordCount() const override { return m_rows.size(); }
    QVariant recordValue(int row, int role) const override { return m_rows.value(row, role); }

private:
    RecordRows<QVariantMap, QString> m_rows;
};
