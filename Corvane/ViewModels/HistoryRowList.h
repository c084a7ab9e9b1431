#pragma once

#include <QAbstractListModel>
#include <QByteArrayList>
#include <QList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// A list of prepared rows for the history page: each row is a map whose keys are the role
// names, one of which (`idKey`) identifies the row. Filled only by the history presenter.
class HistoryRowList : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The rows belong to the history presenter.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    HistoryRowList(QByteArray idKey, QByteArrayList roles, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const QList<QVariantMap> &rows() const { return m_rows; }

    // The same ids in the same order: only the changed rows are reported; otherwise a reset.
    void setRows(const QList<QVariantMap> &rows);

    Q_INVOKABLE QVariantMap get(int row) const;
    Q_INVOKABLE int indexOf(const QString &id) const;

signals:
    void countChanged();

private:
    QString m_idKey;
    QByteArrayList m_roles;
    QList<QVariantMap> m_rows;
};
