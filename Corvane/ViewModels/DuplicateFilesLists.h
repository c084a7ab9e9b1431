#pragma once

#include "Models/JunkItem.h"
#include "Services/DuplicateCleaner.h"
#include "ViewModels/RecordListModel.h"

#include <QList>
#include <QSet>
#include <QUuid>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The lists of DuplicateFilesModel's result: the model fills its own, and the page's presenter
// keeps copies that follow them at its updates. Identifiers travel as text (QUuid without
// braces).

// One copy of a group and whether it is chosen.
struct DuplicateCopyRow
{
    JunkItem item;
    bool selected = false;

    bool operator==(const DuplicateCopyRow &) const = default;
};

// The copies of one group, largest first, with their selection state.
class DuplicateCopyListModel : public RecordListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The copies belong to the duplicate files model.")

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        PathRole,   // full path of the copy
        NameRole,   // last path component
        FolderRole, // the path without its last component
        AllocatedSizeRole,
        LastModifiedRole, // date, or undefined
        RelatedCountRole,
        DisplayNameRole, // text, or empty
        SelectedRole,
    };
    Q_ENUM(Role)

    explicit DuplicateCopyListModel(QObject *parent = nullptr);

    QList<JunkItem> items() const;
    // The copies of the group, with the selected role from `selection`.
    void setItems(const QList<JunkItem> &items, const QSet<QUuid> &selection);

protected:
    int recordCount() const override { return m_rows.size(); }
    QVariant recordValue(int row, int role) const override { return m_rows.value(row, role); }

private:
    RecordRows<DuplicateCopyRow, QUuid> m_rows;
};

// One group and the list of its copies (owned by the group list).
struct DuplicateGroupRow
{
    DuplicateGroup group;
    DuplicateCopyListModel *copies = nullptr;

    bool operator==(const DuplicateGroupRow &) const = default;
};

// One row per kept file, groups by total size, largest first. Rows are matched by their kept
// file; a group that stays keeps its list of copies.
class DuplicateGroupListModel : public RecordListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The groups belong to the duplicate files model.")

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

    explicit DuplicateGroupListModel(QObject *parent = nullptr);

    QList<DuplicateGroup> groups() const;
    void setGroups(const QList<DuplicateGroup> &groups, const QSet<QUuid> &selection);
    void setSelection(const QSet<QUuid> &selection);
    DuplicateCopyListModel *copies(int row) const;

    // Ids of every copy of every group, groups in order and copies in their order.
    Q_INVOKABLE QStringList copyIDs() const;
    // The copies role as a list of maps.
    QVariantMap get(int row) const override;

protected:
    int recordCount() const override { return m_rows.size(); }
    QVariant recordValue(int row, int role) const override { return m_rows.value(row, role); }

private:
    RecordRows<DuplicateGroupRow, QString> m_rows;
    QSet<QUuid> m_selection;
};
