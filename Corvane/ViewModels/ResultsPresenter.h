#pragma once

#include "ViewModels/ResultsLogic.h"
#include "ViewModels/ResultsRowModel.h"
#include "ViewModels/CleanController.h"
#include "ViewModels/ResultsPageState.h"
#include "ViewModels/ScanController.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The state and the derived values of the results page, and the page's one way to the
// models. The page creates one, hands it the shared scan and clean controllers and the
// shell's results state, and binds to it; the presenter holds what the page keeps for itself
// (focus, risk filter, collapsed sections, the item of the open menu) and recomputes the
// filtered and grouped lists only when one of their inputs changes: the found items, the
// search text, the chosen category, the risk filter, the order, or a collapse set. Without a
// results state it keeps one of its own. Everything it reads of the models is published from
// its own copy, updated in the same step as the lists; when the items change in part (a
// clean removing them block by block), that step waits for the next turn of the event loop,
// and so do the counts, the totals, the focused item and the clean's state.
class ResultsPresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ScanController *scanController READ scanController WRITE setScanController NOTIFY modelsChanged)
    Q_PROPERTY(CleanController *cleanController READ cleanController WRITE setCleanController NOTIFY modelsChanged)
    Q_PROPERTY(ResultsPageState *pageState READ pageState WRITE setPageState NOTIFY pageStateChanged)
    Q_PROPERTY(ResultsRowModel *rows READ rows CONSTANT)
    Q_PROPERTY(ResultsSidebarModel *sidebar READ sidebar CONSTANT)

    // Page state. Identifiers are UUID texts without braces; "" for none.
    Q_PROPERTY(QString focusedItemID READ focusedItemIDText WRITE setFocusedItemIDText NOTIFY focusedItemIDChanged)
    Q_PROPERTY(QVariant focusedItem READ focusedItemValue NOTIFY focusedItemChanged)
    Q_PROPERTY(bool hasFocusedItem READ hasFocusedItem NOTIFY focusedItemChanged)
    Q_PROPERTY(QString riskFilter READ riskFilterText WRITE setRiskFilterText NOTIFY riskFilterChanged)
    Q_PROPERTY(QStringList collapsedCategories READ collapsedCategoryTexts NOTIFY collapsedChanged)
    Q_PROPERTY(QStringList collapsedGroups READ collapsedGroupTexts NOTIFY collapsedChanged)
    Q_PROPERTY(QString contextItemID READ contextItemIDText NOTIFY contextItemChanged)
    Q_PROPERTY(QVariant contextItem READ contextItemValue NOTIFY contextItemChanged)
    Q_PROPERTY(QVariant excludeItem READ excludeItemValue NOTIFY excludeItemChanged)
    // What "排除此路径" excluded last and where it is undone; empty before any.
    Q_PROPERTY(QString excludedNotice READ excludedNotice NOTIFY excludeItemChanged)

    // The kept state: category ("" for all), search text, filter, order (see ResultsPageState).
    Q_PROPERTY(QString resultCategory READ resultCategoryText WRITE setResultCategoryText NOTIFY resultCategoryChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QString filter READ filterText WRITE setFilterText NOTIFY filterChanged)
    Q_PROPERTY(QString sort READ sortText WRITE setSortText NOTIFY sortChanged)

    // From the models
    Q_PROPERTY(int itemCount READ itemCount NOTIFY itemCountChanged)
    Q_PROPERTY(bool isCleaning READ isCleaning NOTIFY cleanStateChanged)
    Q_PROPERTY(bool hasPendingPlan READ hasPendingPlan NOTIFY cleanStateChanged)
    Q_PROPERTY(bool pendingPlanAllowsItems READ pendingPlanAllowsItems NOTIFY cleanStateChanged)
    Q_PROPERTY(QString cleanConfirmationMessage READ cleanConfirmationMessage NOTIFY cleanStateChanged)
    Q_PROPERTY(QVariant lastOperation READ lastOperation NOTIFY lastOperationChanged)
    Q_PROPERTY(bool hasLastOperation READ hasLastOperation NOTIFY lastOperationChanged)
    // Why this page's last undo did not start; empty otherwise.
    Q_PROPERTY(QString restoreProblem READ restoreProblem NOTIFY restoreProblemChanged)

    // Derived
    Q_PROPERTY(int searchMatchedCount READ searchMatchedCount NOTIFY contentChanged)
    Q_PROPERTY(int visibleCount READ visibleCount NOTIFY contentChanged)
    Q_PROPERTY(bool hasSections READ hasSections NOTIFY contentChanged)
    Q_PROPERTY(QVariantList riskChips READ riskChips NOTIFY riskChipsChanged)
    Q_PROPERTY(bool showsReset READ showsReset NOTIFY showsResetChanged)
    Q_PROPERTY(QString queueCaption READ queueCaption NOTIFY headerChanged)
    Q_PROPERTY(QString totalsText READ totalsText NOTIFY headerChanged)
    Q_PROPERTY(QString selectionText READ selectionText NOTIFY headerChanged)
    Q_PROPERTY(QString selectedSizeText READ selectedSizeText NOTIFY headerChanged)
    Q_PROPERTY(QString sortLabel READ sortLabel NOTIFY headerChanged)
    Q_PROPERTY(QVariantList sortOptions READ sortOptions CONSTANT)

public:
    explicit ResultsPresenter(QObject *parent = nullptr);

    ScanController *scanController() const { return m_scan; }
    void setScanController(ScanController *scan);
    CleanController *cleanController() const { return m_clean; }
    void setCleanController(CleanController *clean);
    ResultsPageState *pageState() const { return m_state; }
    void setPageState(ResultsPageState *state);

    // --- Kept state

    const std::optional<JunkCategory> &resultCategory() const { return m_state->resultCategory(); }
    QString resultCategoryText() const { return m_state->resultCategoryText(); }
    void setResultCategoryText(const QString &category) { m_state->setResultCategoryText(category); }
    QString query() const { return m_state->query(); }
    void setQuery(const QString &query) { m_state->setQuery(query); }
    QString filterText() const { return m_state->filterText(); }
    void setFilterText(const QString &filter) { m_state->setFilterText(filter); }
    JunkSorting sort() const { return m_state->sort(); }
    QString sortText() const { return m_state->sortText(); }
    void setSortText(const QString &sort) { m_state->setSortText(sort); }

    // --- From the models

    int itemCount() const { return m_header.itemCount; }
    bool isCleaning() const { return m_cleanState.isCleaning; }
    bool hasPendingPlan() const { return m_cleanState.hasPendingPlan; }
    bool pendingPlanAllowsItems() const { return m_cleanState.pendingPlanAllowsItems; }
    QString cleanConfirmationMessage() const { return m_cleanState.confirmationMessage; }
    // The results' own last clean (or its restore); another page's move is that page's to report.
    QVariant lastOperation() const { return m_lastOperation; }
    bool hasLastOperation() const { return m_lastOperation.isValid(); }
    QString restoreProblem() const { return m_restoreProblem; }
    ResultsRowModel *rows() const { return m_rows; }
    ResultsSidebarModel *sidebar() const { return m_sidebar; }

    // --- Page state

    const std::optional<QUuid> &focusedItemID() const { return m_focusedItemID; }
    void setFocusedItemID(const std::optional<QUuid> &id);
    QString focusedItemIDText() const;
    void setFocusedItemIDText(const QString &id);
    // The first found item with the focused id, as of the last update; none when it has gone.
    const std::optional<JunkItem> &focusedItem() const { return m_focusedItem; }
    QVariant focusedItemValue() const;
    bool hasFocusedItem() const { return m_focusedItem.has_value(); }

    const std::optional<Risk> &riskFilter() const { return m_riskFilter; }
    void setRiskFilter(const std::optional<Risk> &risk);
    QString riskFilterText() const { return m_riskFilter ? rawValue(*m_riskFilter) : QString(); }
    void setRiskFilterText(const QString &risk);

    const QSet<JunkCategory> &collapsedCategories() const { return m_collapsedCategories; }
    const QSet<QString> &collapsedGroups() const { return m_collapsedGroups; }
    QStringList collapsedCategoryTexts() const;
    QStringList collapsedGroupTexts() const;

    const std::optional<JunkItem> &contextItem() const { return m_contextItem; }
    QString contextItemIDText() const;
    QVariant contextItemValue() const;
    const std::optional<JunkItem> &excludeItem() const { return m_excludeItem; }
    QVariant excludeItemValue() const;
    QString excludedNotice() const { return m_excludeItem ? excludedNoticeText(m_excludeItem->url) : QString(); }
    static QString excludedNoticeText(const QString &path);

    // --- Derived

    const QList<JunkItem> &searchMatchedItems() const { return m_searchMatched; }
    const QList<JunkItem> &visibleItems() const { return m_visible; }
    // Sections of the visible items (the list) and of the search-matched items (the sidebar).
    const QList<JunkCategoryGroup> &sections() const { return m_sections; }
    const QList<JunkCategoryGroup> &sidebarSections() const { return m_sidebarSections; }
    int searchMatchedCount() const { return int(m_searchMatched.size()); }
    int visibleCount() const { return int(m_visible.size()); }
    bool hasSections() const { return !m_sections.isEmpty(); }
    ResultsLogic::RiskTotal riskTotal(Risk risk) const;
    QVariantList riskChips() const;
    bool showsReset() const;
    QString queueCaption() const { return m_header.queueCaption; }
    QString totalsText() const { return m_header.totalsText; }
    QString selectionText() const { return m_header.selectionText; }
    QString selectedSizeText() const { return m_header.selectedSizeText; }
    QString sortLabel() const { return m_header.sortLabel; }
    QVariantList sortOptions() const;

    // --- Actions

    // The sidebar: "" chooses all categories; a category is chosen, opened in the list and
    // the focus cleared.
    Q_INVOKABLE void chooseCategory(const QString &category);
    // A risk chip: the active one clears the filter, another switches to its risk.
    Q_INVOKABLE void pressRiskChip(const QString &risk);
    // Category none, risk filter none, search text empty, in this order.
    Q_INVOKABLE void resetFilters();
    Q_INVOKABLE void expandAll();
    // Collapses every section and group shown now; hidden ones drop out of the sets.
    Q_INVOKABLE void collapseAll();
    Q_INVOKABLE void toggleCategoryCollapsed(const QString &category);
    Q_INVOKABLE void toggleGroupCollapsed(const QString &groupID);
    // Header boxes: all visible items of the section or group are deselected when all are
    // selected, selected otherwise.
    Q_INVOKABLE void toggleCategorySelection(const QString &category);
    Q_INVOKABLE void toggleGroupSelection(const QString &groupID);
    Q_INVOKABLE void toggleItemSelection(const QString &id);
    Q_INVOKABLE void focusItem(const QString &id);
    // Secondary click: focus first, then the menu's item.
    Q_INVOKABLE void openContextMenu(const QString &id);
    // The menu's close: clears the menu's item.
    Q_INVOKABLE void clearContextItem();
    // The popover dismissed: clears the menu's item only when it is still this one.
    Q_INVOKABLE void contextMenuDismissed(const QString &id);
    Q_INVOKABLE void setExcludeItem(const QString &id);
    // The after-clean banner's undo: nothing while a clean or restore runs.
    Q_INVOKABLE void undoLastOperation();
    // The undo of the operation the banner shows (normally the last one); whether its restore
    // started. When the controller refused, restoreProblem says why.
    bool undoOperation(const QString &operationID);
    // The one-item clean plan of the item menu; the page confirms it. Nothing for an item the
    // clean would refuse (review-only).
    Q_INVOKABLE void prepareCleanItem(const QString &id);
    // Shows the item in the file manager.
    Q_INVOKABLE void revealItem(const QString &id) const;
    // The clean confirmation's answers.
    Q_INVOKABLE void confirmClean();
    Q_INVOKABLE void dismissPendingPlan();

signals:
    void modelsChanged();
    void pageStateChanged();
    void resultCategoryChanged();
    void queryChanged();
    void filterChanged();
    void sortChanged();
    void itemCountChanged();
    void cleanStateChanged();
    void lastOperationChanged();
    void restoreProblemChanged();
    void focusedItemIDChanged();
    void focusedItemChanged();
    void riskFilterChanged();
    void collapsedChanged();
    void contextItemChanged();
    void excludeItemChanged();
    void contentChanged();
    void riskChipsChanged();
    void showsResetChanged();
    void headerChanged();

private:
    enum Work : unsigned {
        rowsWork = 1,
        visibleWork = 2 | rowsWork,
        searchWork = 4 | visibleWork,
        chipsWork = 8,
        headerWork = 16,
        selectionWork = 32,
        cleanWork = 128,
        itemsWork = 64 | searchWork | chipsWork | headerWork | selectionWork | cleanWork,
    };
    // Runs the work at once, or at the end of the outermost batch; nothing but the whole
    // items work while that waits for the next turn (it does all the rest too).
    void request(unsigned work);
    void run(unsigned work);
    void scheduleItemsWork();
    std::optional<JunkItem> liveFocusedItem() const;
    void publishFocusedItem();
    class Batch;

    // What the header and the clean bar read of the models, as of the last update.
    struct Header
    {
        int itemCount = 0;
        QString queueCaption;
        QString totalsText;
        QString selectionText;
        QString selectedSizeText;
        QString sortLabel;

        bool operator==(const Header &) const = default;
    };
    struct CleanState
    {
        bool isCleaning = false;
        bool hasPendingPlan = false;
        bool pendingPlanAllowsItems = false;
        QString confirmationMessage;

        bool operator==(const CleanState &) const = default;
    };

    std::optional<JunkItem> itemWithID(const QString &id) const;
    std::optional<JunkItem> itemWithID(const QUuid &id) const;
    QList<JunkItem> sectionItems(JunkCategory category) const;
    QList<JunkItem> groupItems(const QString &groupID) const;
    void setCollapsed(const QSet<JunkCategory> &categories, const QSet<QString> &groups);
    void setContextItem(const std::optional<JunkItem> &item);
    void setRestoreProblem(const QString &problem);
    void updateShowsReset();

    void watchScan();
    void watchClean();
    void watchState();

    QPointer<ScanController> m_scan;
    QPointer<CleanController> m_clean;
    QPointer<ResultsPageState> m_state;
    ResultsPageState *m_ownState;
    QList<QMetaObject::Connection> m_connections;
    QList<QMetaObject::Connection> m_cleanConnections;
    QList<QMetaObject::Connection> m_stateConnections;
    ResultsRowModel *m_rows;
    ResultsSidebarModel *m_sidebar;

    std::optional<QUuid> m_focusedItemID;
    std::optional<Risk> m_riskFilter;
    QSet<JunkCategory> m_collapsedCategories;
    QSet<QString> m_collapsedGroups;
    std::optional<JunkItem> m_contextItem;
    std::optional<JunkItem> m_excludeItem;
    // The item of the last menu opened, for the menu's actions after it closed.
    std::optional<JunkItem> m_lastMenuItem;
    QString m_restoreProblem;

    QHash<QUuid, qsizetype> m_itemIndex;
    QList<JunkItem> m_searchMatched;
    QList<JunkItem> m_visible;
    QList<JunkCategoryGroup> m_sections;
    QList<JunkCategoryGroup> m_sidebarSections;
    QList<ResultsLogic::RiskTotal> m_riskTotals;
    bool m_showsReset = false;
    std::optional<JunkItem> m_focusedItem;
    Header m_header;
    CleanState m_cleanState;
    QVariant m_lastOperation; // invalid without an own last clean

    int m_batchDepth = 0;
    unsigned m_pending = 0;
    bool m_itemsWorkScheduled = false;
};
