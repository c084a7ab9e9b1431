#pragma once

#include "Platform/CacheOwner.h"
#include "ViewModels/RecordListModel.h"
#include "ViewModels/ResultsLogic.h"

#include <QHash>
#include <QSet>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The results list as one flat list of category headers, group headers and items, so a
// plain ListView builds only the rows on screen. Filled by ResultsPresenter. A new content
// that only adds or removes one block of rows (a section opened or closed) reaches the view
// as that insertion or removal; rows that keep their key are updated in place. Anything
// else (a new order, a new result) is a reset.
class ResultsRowModel : public RecordListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The rows belong to the results presenter.")

public:
    enum Role {
        RowKindRole = Qt::UserRole + 1, // 0 category header, 1 group header, 2 item
        KeyRole,
        CategoryRole, // raw value
        CategoryTitleRole,
        CategorySymbolRole,
        GroupIdRole,        // headers of groups and items
        TitleRole,          // category title, group title (looked up) or item title
        CountTextRole,      // headers: "%lld 项"
        SizeTextRole,       // byte count of the header's items or of the item
        CollapsedRole,      // headers
        SelectionStateRole, // headers: 0 none, 1 some, 2 all; items: 0 or 2
        SelectedRole,
        FocusedRole,
        ItemIdRole,
        PathRole,
        KindSymbolRole,
        OwnerAppRole,  // path of the owning application of a cache item when it has an icon, or empty
        IndexRole,     // position of the item in its group
        IndexTextRole, // "[%03d]"
        RiskRole,
        KeptCopyTextRole,
        KeptCopyTooltipRole,
        HelpTextRole,
        AccessibleValueRole, // display name or file name
        DistinctionRole,     // items whose title repeats in their group: the telling folders
        ReviewOnlyRole,      // items the clean would refuse, shown for review and never ticked;
                             // headers whose items are all such
        ReviewReasonRole,    // why, for review-only items; empty otherwise
    };
    Q_ENUM(Role)

    explicit ResultsRowModel(QObject *parent = nullptr);

    const QList<ResultsLogic::Row> &rows() const { return m_rows; }
    const QList<JunkCategoryGroup> &sections() const { return m_sections; }
    Q_INVOKABLE QString key(int row) const;

    void setContent(const QList<JunkCategoryGroup> &sections, const QSet<JunkCategory> &collapsedCategories,
                    const QSet<QString> &collapsedGroups, const QString &home);
    // Updates the selection roles of the rows whose state changed.
    void setSelection(const QSet<QUuid> &selection);
    void setFocusedItem(const QUuid &id);

    // The row of a key, or -1.
    Q_INVOKABLE int indexOfKey(const QString &key) const;
    Q_INVOKABLE int indexOfItem(const QString &id) const;
    // The item of a row; null for header rows.
    const JunkItem *itemAt(int row) const;

protected:
    int recordCount() const override { return int(m_rows.size()); }
    QVariant recordValue(int row, int role) const override;

private:
    struct Totals
    {
        qint64 count = 0;
        qint64 bytes = 0; // the space the items promise: review-only ones count 0
        qint64 selected = 0;
        qint64 selectable = 0; // the items that are not review-only
    };

    int stateOf(const Totals &totals) const;
    int rowState(const ResultsLogic::Row &row) const;
    void recountSelection();
    void emitChangedRuns(const QList<int> &changed, const QList<int> &roles);
    const std::optional<CacheOwnerApplication> &ownerOf(const JunkItem &item) const;
    QString itemTitle(const JunkItem &item) const;
    QString distinctionOf(const ResultsLogic::Row &row) const;

    QList<JunkCategoryGroup> m_sections;
    QList<ResultsLogic::Row> m_rows;
    QStringList m_keys;
    QHash<QString, int> m_rowOfKey;
    QSet<JunkCategory> m_collapsedCategories;
    QSet<QString> m_collapsedGroups;
    QSet<QUuid> m_selection;
    QUuid m_focused;
    QString m_home;
    QList<Totals> m_sectionTotals;
    QList<QList<Totals>> m_groupTotals;
    mutable QHash<QUuid, std::optional<CacheOwnerApplication>> m_owners;
    // Per application path: whether its icon can be drawn.
    mutable QHash<QString, bool> m_ownerIcons;
    // Per group id, worked out when a row of the group is first asked for.
    mutable QHash<QString, QHash<QUuid, QString>> m_distinctions;
};

// The category sidebar: the all-categories entry, then one entry per category with
// search-matched items. Entries are matched by their category.
class ResultsSidebarModel : public RecordListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The sidebar rows belong to the results presenter.")

public:
    enum Role {
        CategoryRole = Qt::UserRole + 1, // raw value; empty for all categories
        SymbolRole,
        TitleRole,
        CountRole,
        BytesRole,
        DetailTextRole, // "%lld 项 · %@"
        HighlightedRole,
    };
    Q_ENUM(Role)

    struct Entry
    {
        std::optional<JunkCategory> category;
        qint64 count = 0;
        qint64 bytes = 0;

        bool operator==(const Entry &) const = default;
    };
    struct Row
    {
        Entry entry;
        bool highlighted = false;

        bool operator==(const Row &) const = default;
    };

    explicit ResultsSidebarModel(QObject *parent = nullptr);

    QList<Entry> entries() const;

    // Entries of the search-matched items' sections; the all entry first.
    static QList<Entry> entriesFor(const QList<JunkItem> &searchMatched, const QList<JunkCategoryGroup> &sections);

    void setEntries(const QList<Entry> &entries, const std::optional<JunkCategory> &chosen);

protected:
    int recordCount() const override { return m_rows.size(); }
    QVariant recordValue(int row, int role) const override { return m_rows.value(row, role); }

private:
    RecordRows<Row, QString> m_rows;
};
