/*
 * Turns the scan's items, the page state and the clean controller's state into the lists and texts
 * of the results page. Signals and setters call request() with a mask of the work they make
 * necessary; run() recomputes those stages, fills the row and sidebar models and then emits. Items
 * are searched, then narrowed, then grouped, and each stage is kept, so a later choice reuses the
 * earlier ones. Batch and scheduleItemsWork() merge several changes into one run. Actions change
 * the page state or call a controller, and their effects come back through the watched signals.
 */
#include "ViewModels/ResultsPresenter.h"

#include "Platform/HomeFolder.h"
#include "Platform/NativePath.h"
#include "ViewModels/DesktopNotice.h"
#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"
#include "ViewModels/ScanListModels.h"

#include <utility>

// Defers the work of several steps to the end of the outermost one.
class ResultsPresenter::Batch
{
public:
    explicit Batch(ResultsPresenter &presenter) : m_presenter(presenter) { ++m_presenter.m_batchDepth; }
    ~Batch()
    {
        // The mask is zeroed before the request, because the run it starts emits signals, and a
        // slot may open a Batch of its own that has to begin with nothing pending. If nothing was
        // requested meanwhile, no run follows.
        if (--m_presenter.m_batchDepth == 0 && m_presenter.m_pending)
            m_presenter.request(std::exchange(m_presenter.m_pending, 0u));
    }
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;

private:
    ResultsPresenter &m_presenter;
};

namespace {

struct ChipSpec
{
    Risk risk;
    const char *title;
    const char *caption;
    const char *symbol;
};

// The totals are stored in this order and read back by caseIndex(risk), so the entries have to
// follow that index. Reordering them would put one risk's count on another's chip.
constexpr ChipSpec chipSpecs[] = {
    {Risk::safe, "安全", "SAFE", "checkmark.shield"},
    {Risk::caution, "需要确认", "REVIEW", "exclamationmark.shield"},
    {Risk::danger, "谨慎", "RISK", "exclamationmark.shield"},
};

} // namespace

ResultsPresenter::ResultsPresenter(QObject *parent)
    : QObject(parent),
      m_ownState(new ResultsPageState(this)),
      m_rows(new ResultsRowModel(this)),
      m_sidebar(new ResultsSidebarModel(this))
{
    m_state = m_ownState;
    watchState();
    // One zero total per chip, the same as a count over no items, so totals computed without a
    // scan compare equal and announce no change.
    m_riskTotals.resize(3);
    run(itemsWork);
}

void ResultsPresenter::setScanController(ScanController *scan)
{
    if (scan == m_scan)
        return;
    m_scan = scan;
    watchScan();
    updateShowsReset();
    // Runs at once, past an open Batch or a queued recomputation, so the lists already belong to
    // the new scan when modelsChanged goes out.
    run(itemsWork);
    emit modelsChanged();
}

void ResultsPresenter::watchScan()
{
    // The handles are kept because the signals come from two objects, the controller and its item
    // model. Dropping them all keeps a controller that was replaced from triggering work here.
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    ScanController *scan = m_scan;
    if (!scan)
        return;
    // A new result arrives as one reset, or fills an empty list, or empties it; a clean
    // removes its items one block at a time, so those changes are taken together on the next
    // turn of the event loop (and every other change of the models with them).
    auto itemsChanged = [this] { scheduleItemsWork(); };
    JunkItemListModel *items = scan->itemModel();
    const auto wholeOrPart = [this, items](const QModelIndex &, int first, int last) {
        // Counted after the change. Inserting rows 0 to 4 and ending with 5 items means the list
        // was empty before, as 5 == 4 - 0 + 1, so the work runs at once. Removing rows 2 and 3 of
        // 10 leaves 8, which is neither 0 nor 2, so it waits for the queued run.
        const bool whole = items->count() == 0 || items->count() == last - first + 1;
        whole ? request(itemsWork) : scheduleItemsWork();
    };
    m_connections << connect(items, &QAbstractItemModel::modelReset, this, [this] { request(itemsWork); })
                  << connect(items, &QAbstractItemModel::rowsRemoved, this, wholeOrPart)
                  << connect(items, &QAbstractItemModel::rowsInserted, this, wholeOrPart)
                  << connect(items, &QAbstractItemModel::rowsMoved, this, itemsChanged)
                  << connect(items, &QAbstractItemModel::layoutChanged, this, itemsChanged)
                  << connect(scan, &ScanController::selectionChanged, this,
                             [this] { request(selectionWork | headerWork); })
                  << connect(scan, &ScanController::selectedBytesChanged, this, [this] { request(headerWork); })
                  << connect(scan, &ScanController::totalBytesChanged, this, [this] { request(headerWork); })
                  << connect(scan, &QObject::destroyed, this, [this] {
                         // Cleared before the request: destroyed comes from the QObject
                         // destructor, when the ScanController part is already gone and must not
                         // be asked for its items.
                         m_scan = nullptr;
                         request(itemsWork);
                     });
}

void ResultsPresenter::setCleanController(CleanController *clean)
{
    if (clean == m_clean)
        return;
    m_clean = clean;
    watchClean();
    request(cleanWork);
    emit modelsChanged();
}

void ResultsPresenter::watchClean()
{
    for (const auto &connection : std::as_const(m_cleanConnections))
        disconnect(connection);
    m_cleanConnections.clear();
    CleanController *clean = m_clean;
    if (!clean)
        return;
    const auto cleanChanged = [this] { request(cleanWork); };
    m_cleanConnections << connect(clean, &CleanController::isCleaningChanged, this, cleanChanged)
                       << connect(clean, &CleanController::pendingPlanChanged, this, cleanChanged)
                       << connect(clean, &CleanController::lastOperationChanged, this,
                                  [this] {
                                      // A refusal concerned the operation shown before.
                                      setRestoreProblem(QString());
                                      request(cleanWork);
                                  })
                       // Another request (here or on another page) replaced the refused one.
                       << connect(clean, &CleanController::restoreProblemChanged, this,
                                  [this] {
                                      // Only the clearing is taken over. A refusal may answer a
                                      // request made on another page, so its text is not shown
                                      // from here; undoOperation() fetches it for requests of this
                                      // presenter.
                                      if (m_clean && m_clean->restoreProblem().isEmpty())
                                          setRestoreProblem(QString());
                                  })
                       << connect(clean, &QObject::destroyed, this, [this] {
                              m_clean = nullptr;
                              setRestoreProblem(QString());
                              request(cleanWork);
                          });
}

void ResultsPresenter::setPageState(ResultsPageState *state)
{
    // The fallback keeps m_state non-null for the code that reads it unchecked.
    if (!state)
        state = m_ownState;
    if (state == m_state)
        return;
    m_state = state;
    watchState();
    updateShowsReset();
    request(searchWork | headerWork);
    // Sent without comparing, since the new state may differ from the old one in any of these
    // values.
    emit resultCategoryChanged();
    emit queryChanged();
    emit filterChanged();
    emit sortChanged();
    emit pageStateChanged();
}

void ResultsPresenter::watchState()
{
    for (const auto &connection : std::as_const(m_stateConnections))
        disconnect(connection);
    m_stateConnections.clear();
    ResultsPageState *state = m_state;
    // Each change asks for the least that covers it: a query searches again, a new order also
    // renews the header's sort label, a category only narrows the kept search result. The filter
    // is passed on as a signal and starts no recomputation.
    m_stateConnections << connect(state, &ResultsPageState::queryChanged, this, [this] {
        updateShowsReset();
        request(searchWork);
        emit queryChanged();
    }) << connect(state, &ResultsPageState::sortChanged, this, [this] {
        request(searchWork | headerWork);
        emit sortChanged();
    }) << connect(state, &ResultsPageState::resultCategoryChanged, this, [this] {
        updateShowsReset();
        request(visibleWork);
        emit resultCategoryChanged();
    }) << connect(state, &ResultsPageState::filterChanged, this, &ResultsPresenter::filterChanged);
    // The own state is a child of this object and is itself the fallback, so only a foreign one
    // needs replacing when it is destroyed.
    if (state != m_ownState) {
        m_stateConnections << connect(state, &QObject::destroyed, this, [this] { setPageState(nullptr); });
    }
}

// --- Recomputation

void ResultsPresenter::request(unsigned work)
{
    // While a whole run is queued, a narrower request is dropped, not remembered. Running it now
    // would work from an index and a search result that lag behind the scan's items.
    if (m_itemsWorkScheduled && (work & itemsWork) != itemsWork)
        return;
    if (m_batchDepth > 0) {
        m_pending |= work;
        return;
    }
    run(work);
}

void ResultsPresenter::scheduleItemsWork()
{
    if (m_itemsWorkScheduled)
        return;
    m_itemsWorkScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // run() lowers the flag, so if a whole run took place before this call arrives, the
            // call does nothing. Fifty blocks removed within one turn of the event loop thus queue
            // one call and cost one run.
            if (m_itemsWorkScheduled)
                request(itemsWork);
        },
        Qt::QueuedConnection);
}

void ResultsPresenter::run(unsigned work)
{
    // Without a scan the stages work over this list, so old results are replaced by empty ones
    // instead of staying on the page.
    static const QList<JunkItem> noItems;
    const QList<JunkItem> &items = m_scan ? m_scan->items() : noItems;

    // Everything is worked out and kept first; the lists and the signals follow.
    if ((work & itemsWork) == itemsWork) {
        // Lowered at the start, so a change that arrives while this run emits its signals can
        // queue the next one.
        m_itemsWorkScheduled = false;
        m_itemIndex.clear();
        m_itemIndex.reserve(items.size());
        // The first position wins for a repeated id: for A, B, A the index holds A at 0 and B at
        // 1.
        for (qsizetype i = 0; i < items.size(); ++i)
            if (!m_itemIndex.contains(items.at(i).id))
                m_itemIndex.insert(items.at(i).id, i);
    }
    // The whole mask is compared, so a request that shares only some of its bits does not start a
    // search.
    if ((work & searchWork) == searchWork) {
        const QString query = m_state->query();
        const JunkSorting sorting = sort();
        m_searchMatched = ResultsLogic::searchMatchedItems(items, query);
        // Grouped before category and risk narrow the items, so the other categories stay in the
        // sidebar while one is chosen.
        m_sidebarSections = ResultsLogic::groupedResults(m_searchMatched, sorting, HomeFolder::real());
    }
    if ((work & visibleWork) == visibleWork) {
        const std::optional<JunkCategory> category = resultCategory();
        const JunkSorting sorting = sort();
        m_visible = ResultsLogic::visibleItems(m_searchMatched, category, m_riskFilter);
        // Without narrowing the list groups the same items as the sidebar.
        if (!category && !m_riskFilter)
            m_sections = m_sidebarSections;
        else
            m_sections = ResultsLogic::groupedResults(m_visible, sorting, HomeFolder::real());
    }
    bool chipsChanged = false;
    if (work & chipsWork) {
        QList<ResultsLogic::RiskTotal> totals;
        for (const ChipSpec &spec : chipSpecs)
            totals.append(ResultsLogic::riskTotal(items, spec.risk));
        chipsChanged = totals != m_riskTotals;
        m_riskTotals = totals;
    }
    bool countChanged = false;
    bool headerDiffers = false;
    if (work & headerWork) {
        Header header;
        header.itemCount = m_scan ? m_scan->itemCount() : 0;
        const qint64 total = m_scan ? m_scan->totalBytes() : 0;
        const qint64 selected = m_scan ? m_scan->selectedBytes() : 0;
        header.queueCaption = ResultsLogic::queueCaption(header.itemCount);
        header.totalsText = ResultsLogic::totalsText(header.itemCount, total);
        header.selectionText = ResultsLogic::selectionText(m_scan ? m_scan->selectedCount() : 0, selected);
        header.selectedSizeText = ResultsLogic::compactSizeText(selected);
        header.sortLabel = ResultsLogic::sortLabel(sort());
        // Both comparisons need the old header, so they come before it is replaced. The count has
        // a signal of its own; a new sort label, for example, announces only the header.
        countChanged = header.itemCount != m_header.itemCount;
        headerDiffers = header != m_header;
        m_header = header;
    }
    bool focusChanged = false;
    if ((work & itemsWork) == itemsWork) {
        // Has to follow the rebuilding of the index, since the lookup goes through it. When the
        // item is gone, m_focusedItemID stays as it is and only the stored item becomes empty.
        const std::optional<JunkItem> focused = liveFocusedItem();
        focusChanged = focused != m_focusedItem;
        m_focusedItem = focused;
    }
    bool cleanChanged = false;
    bool operationChanged = false;
    if (work & cleanWork) {
        CleanState clean;
        QVariant operation;
        if (const CleanController *controller = m_clean) {
            clean.isCleaning = controller->isCleaning();
            clean.hasPendingPlan = controller->hasPendingPlan();
            clean.pendingPlanAllowsItems = controller->pendingPlanAllowsItems();
            clean.confirmationMessage = controller->cleanConfirmationMessage();
            // When this is false the variant stays invalid, so the page gets no last operation
            // although the controller may hold one.
            if (controller->lastOperationIsOwnClean())
                operation = controller->lastOperationValue();
        }
        cleanChanged = clean != m_cleanState;
        operationChanged = operation != m_lastOperation;
        m_cleanState = clean;
        m_lastOperation = operation;
    }

    if ((work & visibleWork) == visibleWork)
        m_sidebar->setEntries(ResultsSidebarModel::entriesFor(m_searchMatched, m_sidebarSections), resultCategory());
    if (work & rowsWork) {
        // The selection goes in first, so the model already holds the current one when it takes
        // over new content.
        if (m_scan)
            m_rows->setSelection(m_scan->selection());
        m_rows->setContent(m_sections, m_collapsedCategories, m_collapsedGroups, HomeFolder::real());
    }
    if (work & selectionWork)
        m_rows->setSelection(m_scan ? m_scan->selection() : QSet<QUuid>());
    // The presenter's signals come last, when its results and both models are in place, so a slot
    // that reads back finds values that match. What to emit is held in locals, so a further run
    // started by a slot does not change it. contentChanged is sent without a comparison, the
    // others only on a difference.
    if ((work & visibleWork) == visibleWork)
        emit contentChanged();
    if (chipsChanged)
        emit riskChipsChanged();
    if (countChanged)
        emit itemCountChanged();
    if (headerDiffers)
        emit headerChanged();
    if (focusChanged)
        emit focusedItemChanged();
    if (cleanChanged)
        emit cleanStateChanged();
    if (operationChanged)
        emit lastOperationChanged();
}

std::optional<JunkItem> ResultsPresenter::liveFocusedItem() const
{
    return m_focusedItemID ? itemWithID(*m_focusedItemID) : std::nullopt;
}

// Brings the stored item in line with the id when no run does it. Id and item have separate
// signals: moving from one id without an item to another changes the first and not the second.
void ResultsPresenter::publishFocusedItem()
{
    const std::optional<JunkItem> focused = liveFocusedItem();
    if (focused == m_focusedItem)
        return;
    m_focusedItem = focused;
    emit focusedItemChanged();
}

// --- Page state

void ResultsPresenter::setFocusedItemID(const std::optional<QUuid> &id)
{
    // A null id counts as no focus, so the two ways of saying "none" compare equal and cause no
    // signal.
    const std::optional<QUuid> value = id && id->isNull() ? std::nullopt : id;
    if (value == m_focusedItemID)
        return;
    m_focusedItemID = value;
    m_rows->setFocusedItem(value.value_or(QUuid()));
    emit focusedItemIDChanged();
    publishFocusedItem();
}

QString ResultsPresenter::focusedItemIDText() const
{
    return m_focusedItemID ? ScanListText::idText(*m_focusedItemID) : QString();
}

void ResultsPresenter::setFocusedItemIDText(const QString &id)
{
    const QUuid uuid = ScanListText::idFromText(id);
    setFocusedItemID(uuid.isNull() ? std::nullopt : std::optional<QUuid>(uuid));
}

std::optional<JunkItem> ResultsPresenter::itemWithID(const QUuid &id) const
{
    if (!m_scan || id.isNull())
        return std::nullopt;
    // The index may lag behind a clean by one turn of the event loop: check the item.
    const QList<JunkItem> &items = m_scan->items();
    const auto found = m_itemIndex.constFind(id);
    // The position is checked before it is trusted. If item 0 of 5 was just removed, an id indexed
    // at 3 now sits at 2 and the comparison of ids fails; for the one indexed at 4 the size check
    // prevents reading past the 4 items left.
    if (found != m_itemIndex.cend() && *found < items.size() && items.at(*found).id == id)
        return items.at(*found);
    // With no whole run queued the index is current, so an id it lacks is absent. The list is
    // walked only in the gap before the queued run.
    if (!m_itemsWorkScheduled)
        return std::nullopt;
    for (const JunkItem &item : items)
        if (item.id == id)
            return item;
    return std::nullopt;
}

std::optional<JunkItem> ResultsPresenter::itemWithID(const QString &id) const
{
    return itemWithID(ScanListText::idFromText(id));
}

QVariant ResultsPresenter::focusedItemValue() const
{
    return m_focusedItem ? QVariant(ScanListText::itemMap(*m_focusedItem)) : QVariant();
}

void ResultsPresenter::setRiskFilter(const std::optional<Risk> &risk)
{
    if (risk == m_riskFilter)
        return;
    m_riskFilter = risk;
    emit riskFilterChanged();
    // The chips carry an active mark, so they change with the filter although their totals do not.
    emit riskChipsChanged();
    updateShowsReset();
    request(visibleWork);
}

void ResultsPresenter::setRiskFilterText(const QString &risk)
{
    // Text that names no risk clears the filter just as empty text does, while pressRiskChip()
    // ignores such text.
    setRiskFilter(risk.isEmpty() ? std::nullopt : fromRawValue<Risk>(risk));
}

QStringList ResultsPresenter::collapsedCategoryTexts() const
{
    QStringList out;
    // A QSet has no fixed order, so the cases are walked instead, which gives equal sets equal
    // lists. collapsedGroupTexts() sorts for the same reason.
    for (JunkCategory category : allCases<JunkCategory>())
        if (m_collapsedCategories.contains(category))
            out.append(rawValue(category));
    return out;
}

QStringList ResultsPresenter::collapsedGroupTexts() const
{
    QStringList out(m_collapsedGroups.cbegin(), m_collapsedGroups.cend());
    out.sort();
    return out;
}

void ResultsPresenter::setCollapsed(const QSet<JunkCategory> &categories, const QSet<QString> &groups)
{
    if (categories == m_collapsedCategories && groups == m_collapsedGroups)
        return;
    m_collapsedCategories = categories;
    m_collapsedGroups = groups;
    emit collapsedChanged();
    // Folding changes neither the grouping nor the totals, so only the rows are laid out again
    // from the kept sections.
    request(rowsWork);
}

QString ResultsPresenter::contextItemIDText() const
{
    return m_contextItem ? ScanListText::idText(m_contextItem->id) : QString();
}

QVariant ResultsPresenter::contextItemValue() const
{
    return m_contextItem ? QVariant(ScanListText::itemMap(*m_contextItem)) : QVariant();
}

QVariant ResultsPresenter::excludeItemValue() const
{
    return m_excludeItem ? QVariant(ScanListText::itemMap(*m_excludeItem)) : QVariant();
}

QString ResultsPresenter::excludedNoticeText(const QString &path)
{
    return formatText(localizedText(
                          QStringLiteral("已排除 %@：以后的扫描都会跳过它。可在「扫描规则」的「排除路径」中移除。")),
                      {NativePath::display(path)});
}

void ResultsPresenter::setContextItem(const std::optional<JunkItem> &item)
{
    if (item == m_contextItem)
        return;
    // Keeps the item itself and not just its id, so the menu still has its data after the item has
    // left the scan's list.
    m_contextItem = item;
    emit contextItemChanged();
}

// --- Derived

ResultsLogic::RiskTotal ResultsPresenter::riskTotal(Risk risk) const
{
    return m_riskTotals.value(caseIndex(risk));
}

QVariantList ResultsPresenter::riskChips() const
{
    QVariantList chips;
    for (const ChipSpec &spec : chipSpecs) {
        const ResultsLogic::RiskTotal total = riskTotal(spec.risk);
        const QString title = localizedText(QString::fromUtf8(spec.title));
        // An unset filter equals no risk, so without a filter no chip is marked active.
        chips.append(QVariantMap{
            {QStringLiteral("risk"), rawValue(spec.risk)},
            {QStringLiteral("title"), title},
            {QStringLiteral("caption"), QString::fromUtf8(spec.caption)},
            {QStringLiteral("symbol"), QString::fromUtf8(spec.symbol)},
            {QStringLiteral("count"), total.count},
            {QStringLiteral("sizeText"), ResultsLogic::compactSizeText(total.bytes)},
            {QStringLiteral("countText"), ResultsLogic::countText(total.count)},
            {QStringLiteral("tooltip"), formatText(localizedText(QStringLiteral("只看 %@ 项")), {title})},
            {QStringLiteral("active"), m_riskFilter == spec.risk},
        });
    }
    return chips;
}

bool ResultsPresenter::showsReset() const
{
    return m_showsReset;
}

// The last answer is kept so that the signal goes out only when it flips: going from "a" to "ab"
// changes the query but not this. Code that changes the category, the risk filter or the query has
// to lead here, or the button goes stale.
void ResultsPresenter::updateShowsReset()
{
    const bool shows = ResultsLogic::showsReset(resultCategory(), m_riskFilter, query());
    if (shows == m_showsReset)
        return;
    m_showsReset = shows;
    emit showsResetChanged();
}

QVariantList ResultsPresenter::sortOptions() const
{
    QVariantList options;
    for (JunkSorting sorting : allCases<JunkSorting>())
        options.append(QVariantMap{{QStringLiteral("value"), rawValue(sorting)},
                                   {QStringLiteral("title"), ResultsLogic::sortTitle(sorting)}});
    return options;
}

// --- Actions

void ResultsPresenter::chooseCategory(const QString &category)
{
    if (!m_scan)
        return;
    // Going back to all categories leaves folding and focus alone. Choosing one also unfolds it,
    // so that its groups show, and drops the focus.
    if (category.isEmpty()) {
        m_state->setResultCategory(std::nullopt);
        return;
    }
    const auto value = fromRawValue<JunkCategory>(category);
    if (!value)
        return;
    // The category asks for visibleWork and the unfolding for rowsWork; held together they cost
    // one run at the end of the scope. The property signals sent in between go out while the lists
    // are still the old ones.
    Batch batch(*this);
    m_state->setResultCategory(*value);
    QSet<JunkCategory> categories = m_collapsedCategories;
    categories.remove(*value);
    setCollapsed(categories, m_collapsedGroups);
    setFocusedItemID(std::nullopt);
}

void ResultsPresenter::pressRiskChip(const QString &risk)
{
    const auto value = fromRawValue<Risk>(risk);
    if (!value)
        return;
    // Pressing the active chip again turns it off: with safe set, safe leads to no filter and
    // caution to caution.
    setRiskFilter(m_riskFilter == value ? std::nullopt : value);
}

void ResultsPresenter::resetFilters()
{
    // Category and risk ask for visibleWork, the query for searchWork; the merged mask runs once.
    // Without a scan only the risk filter is reset. Order and folding stay.
    Batch batch(*this);
    if (m_scan)
        m_state->setResultCategory(std::nullopt);
    setRiskFilter(std::nullopt);
    if (m_scan)
        m_state->setQuery(QString());
}

void ResultsPresenter::expandAll()
{
    setCollapsed({}, {});
}

void ResultsPresenter::collapseAll()
{
    // Built from the sections shown now and put in place of the earlier sets, so a category folded
    // before but filtered out at the moment is no longer remembered as folded.
    setCollapsed(ResultsLogic::allCategories(m_sections), ResultsLogic::allGroupIDs(m_sections));
}

void ResultsPresenter::toggleCategoryCollapsed(const QString &category)
{
    const auto value = fromRawValue<JunkCategory>(category);
    if (!value)
        return;
    QSet<JunkCategory> categories = m_collapsedCategories;
    // remove() tells whether the category was folded; if it was not, it is added instead.
    if (!categories.remove(*value))
        categories.insert(*value);
    setCollapsed(categories, m_collapsedGroups);
}

void ResultsPresenter::toggleGroupCollapsed(const QString &groupID)
{
    QSet<QString> groups = m_collapsedGroups;
    if (!groups.remove(groupID))
        groups.insert(groupID);
    setCollapsed(m_collapsedCategories, groups);
}

// Reads the shown sections, so search, category and risk filter limit what a header's toggle acts
// on. Folding does not: items of folded groups are included.
QList<JunkItem> ResultsPresenter::sectionItems(JunkCategory category) const
{
    for (const JunkCategoryGroup &section : m_sections)
        if (section.category == category)
            return section.allItems();
    return {};
}

QList<JunkItem> ResultsPresenter::groupItems(const QString &groupID) const
{
    for (const JunkCategoryGroup &section : m_sections)
        for (const JunkGroup &group : section.groups)
            if (group.id == groupID)
                return group.items;
    return {};
}

void ResultsPresenter::toggleCategorySelection(const QString &category)
{
    const auto value = fromRawValue<JunkCategory>(category);
    if (!m_scan || !value)
        return;
    const QList<JunkItem> items = sectionItems(*value);
    if (items.isEmpty())
        return;
    // State 2 means all are selected, and only then is the selection taken away. With 3 of 5
    // selected the first toggle selects the rest, the second clears them.
    m_scan->setSelected(m_scan->selectionState(items) != 2, items);
}

void ResultsPresenter::toggleGroupSelection(const QString &groupID)
{
    if (!m_scan)
        return;
    const QList<JunkItem> items = groupItems(groupID);
    if (items.isEmpty())
        return;
    m_scan->setSelected(m_scan->selectionState(items) != 2, items);
}

void ResultsPresenter::toggleItemSelection(const QString &id)
{
    if (!m_scan)
        return;
    if (const auto item = itemWithID(id))
        m_scan->toggleSelection(item->id);
}

void ResultsPresenter::focusItem(const QString &id)
{
    setFocusedItemIDText(id);
}

void ResultsPresenter::openContextMenu(const QString &id)
{
    const auto item = itemWithID(id);
    if (!item)
        return;
    setFocusedItemID(item->id);
    // Kept apart from the context item, which is cleared when the menu closes, so setExcludeItem()
    // can still find the item afterwards.
    m_lastMenuItem = item;
    setContextItem(item);
}

void ResultsPresenter::clearContextItem()
{
    setContextItem(std::nullopt);
}

void ResultsPresenter::contextMenuDismissed(const QString &id)
{
    // The id is compared because a dismissal may come late: closing the menu of one item must not
    // clear the item of a menu opened since.
    if (m_contextItem && m_contextItem->id == ScanListText::idFromText(id))
        setContextItem(std::nullopt);
}

void ResultsPresenter::setExcludeItem(const QString &id)
{
    // The menu's item may have left the list already (its exclusion removes it).
    auto item = itemWithID(id);
    if (!item && m_lastMenuItem && m_lastMenuItem->id == ScanListText::idFromText(id))
        item = m_lastMenuItem;
    // An id found in neither place leaves the earlier item as it is, and naming the same item
    // again sends no signal.
    if (!item || item == m_excludeItem)
        return;
    m_excludeItem = item;
    emit excludeItemChanged();
}

void ResultsPresenter::undoLastOperation()
{
    if (m_clean && m_clean->lastOperation())
        undoOperation(ScanListText::idText(m_clean->lastOperation()->id));
}

bool ResultsPresenter::undoOperation(const QString &operationID)
{
    // Checked first also because isCleaning() is read again after the call to learn whether the
    // restore began; work already running would pass for it.
    if (!m_clean || m_clean->isCleaning())
        return false;
    const auto &last = m_clean->lastOperation();
    // The controller's last operation takes its undo, any other one is restored by its id.
    if (last && ScanListText::idText(last->id) == operationID)
        m_clean->undoLastOperation();
    else
        m_clean->restoreOperation(operationID);
    // The controller marks the restore as running at once; when it refused, nothing started.
    const bool started = m_clean->isCleaning();
    // Set directly, since the handler in watchClean() takes over only an empty text.
    setRestoreProblem(started ? QString() : m_clean->restoreProblem());
    return started;
}

void ResultsPresenter::setRestoreProblem(const QString &problem)
{
    if (problem == m_restoreProblem)
        return;
    m_restoreProblem = problem;
    emit restoreProblemChanged();
}

void ResultsPresenter::prepareCleanItem(const QString &id)
{
    if (!m_clean)
        return;
    // Stops only for an item that is found and marked review-only; an id without an item in the
    // list still goes on to the controller.
    if (const auto item = itemWithID(id); item && item->reviewOnly)
        return;
    m_clean->prepareCleanItem(id);
}

void ResultsPresenter::revealItem(const QString &id) const
{
    if (const auto item = itemWithID(id))
        DesktopNotice::reveal(item->url);
}

// Only passes the call on, as dismissPendingPlan() does. The page's state follows when the
// controller's signals reach watchClean() and request cleanWork.
void ResultsPresenter::confirmClean()
{
    if (m_clean)
        m_clean->confirmClean();
}

void ResultsPresenter::dismissPendingPlan()
{
    if (m_clean)
        m_clean->dismissPendingPlan();
}
