#pragma once

#include "Models/JunkItem.h"
#include "Services/DuplicateCleaner.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QUuid>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The lists that DuplicateFilesModel shows; only the model fills them. Identifiers travel as
// text (QUuid without braces).

// The copies of one group, largest first, with their selection state.
class DuplicateCopyListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The copies belong to the duplicate files model.")
    Q_PROPERTY(int count READ count CONSTANT)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        PathRole, // full path of the copy
        NameRole, // last path component
        FolderRole, // the path without its last component
        AllocatedSizeRole,
        LastModifiedRole, // date, or undefined
        RelatedCountRole,
        DisplayNameRole, // text, or empty
        SelectedRole,
    };
    Q_ENUM(Role)

    explicit DuplicateCopyListModel(QList<JunkItem> items, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_items.size()); }
    const QList<JunkItem> &items() const { return m_items; }
    // Updates the selected role of the rows whose state changed.
    void setSelection(const QSet<QUuid> &selection);

    Q_INVOKABLE QVariantMap get(int row) const;

private:
    QList<JunkItem> m_items;
    QSet<QUuid> m_selection;
};

// One row per kept file, groups by total size, largest first.
class DuplicateGroupListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The groups belong to the duplicate files model.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        KeeperRole = Qt::UserRole + 1, // full path of the kept file
        KeeperNameRole,
        KeeperFolderRole,
        CopyCountRole,
        TotalBytesRole,
        CopiesRole, // DuplicateCopyListModel
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_groups.size()); }
    const QList<DuplicateGroup> &groups() const { return m_groups; }
    // Resets the list when it differs from the current one.
    void setGroups(const QList<DuplicateGroup> &groups, const QSet<QUuid> &selection);
    void setSelection(const QSet<QUuid> &selection);
    DuplicateCopyListModel *copies(int row) const;

    // Ids of every copy of every group, groups in order and copies in their order.
    Q_INVOKABLE QStringList copyIDs() const;
    Q_INVOKABLE QVariantMap get(int row) const;

signals:
    void countChanged();

private:
    QList<DuplicateGroup> m_groups;
    QList<DuplicateCopyListModel *> m_copies;
    QSet<QUuid> m_selection;
};
