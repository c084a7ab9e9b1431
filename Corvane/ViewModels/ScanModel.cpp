/*
 * Runs the scan, clean, restore and history workflows behind the pages and publishes their state
 * through signals and list models. A scan goes through startScan(), progress signals, finishScan()
 * and a queued endScanTask(). A clean goes from prepareClean() to a pending plan, then through
 * confirmClean(), a pool job and finishClean(). Restores use the same job slot, and m_isCleaning
 * lets one such job run at a time. Workers get copies of the cleaner and the data, while the store
 * and the list models are changed back on the model's thread. publishDerived() has to follow
 * changes to the items, the selection or the cleaning flag, because totals and canClean() depend
 * on them.
 */
#include "ViewModels/ScanModel.h"

#include "Models/AppSettings.h"
#include "Platform/HomeFolder.h"
#include "Platform/Paths.h"
#include "Foundation/Saturating.h"
#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "Services/RunningApplications.h"
#include "Services/ScanSession.h"
#include "Foundation/TextCompare.h"
#include "Foundation/TextFormat.h"
#include "ViewModels/AppNotifications.h"

#include <QFutureWatcher>
#include <QHash>
#include <QPromise>
#include <QThreadPool>

#include <algorithm>

namespace {

// Compared with JunkItem::ruleID in newestDeviceSupportItem(). If this text and the rule's id
// drift apart, no newest item is found and safeItemIDs() stops leaving one out.
const QString deviceSupportRuleID = QStringLiteral("dev.xcode.devicesupport");
constexpr int shownSkips = 5;

// Cleans and restores go ahead of other queued pool work; history checks do not.
constexpr int cleanPriority = 1;
constexpr int refreshPriority = 0;

// Queues work on the global pool and returns its future at once. QPromise can be moved but not
// copied, while the pool takes a copyable function, hence the shared pointer, which also keeps the
// promise alive until the work has run.
template <typename T>
QFuture<T> runInBackground(std::function<T()> work, int priority)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    // Started before queueing, so the future already counts as running while the work still waits
    // for a free thread.
    promise->start();
    QThreadPool::globalInstance()->start(
        [promise, work = std::move(work)] {
            promise->addResult(work());
            promise->finish();
        },
        priority);
    return future;
}

// Calls `done` with the result on the owner's thread, unless the owner is gone by then.
template <typename T, typename Done>
void whenFinished(QObject *owner, const QFuture<T> &future, Done done)
{
    // The watcher is a child of the owner and the owner is also the connection's context, so
    // destroying the owner removes both and `done` is not called.
    auto *watcher = new QFutureWatcher<T>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, owner, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        done(watcher->future().result());
    });
    // Set after connecting, so that the finished signal of a future that is already done is not
    // missed.
    watcher->setFuture(future);
}

// Used to intersect the selection with the items that remain after a removal.
QSet<QUuid> idsOf(const QList<JunkItem> &items)
{
    QSet<QUuid> ids;
    ids.reserve(items.size());
    for (const JunkItem &item : items)
        ids.insert(item.id);
    return ids;
}

// Gives an empty string when the store has no problem, one line for a load or save problem, and
// two lines, load first, when both exist.
QString joinedProblems(const OperationStore &store)
{
    QStringList lines;
    if (auto text = store.loadProblemText())
        lines.append(*text);
    if (auto text = store.saveProblemText())
        lines.append(*text);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// --- Creation

ScanModel::ScanModel(QObject *parent) : ScanModel(Environment::standard(), parent) { }

// Prepares the volume info, the cleaner, the history store and the rules, then publishes the
// stored history. A catalogue that fails to load does not stop construction: m_loadError is set,
// the rule lists stay empty and startScan() then returns without scanning.
ScanModel::ScanModel(Environment environment, QObject *parent)
    : QObject(parent),
      m_environment(std::move(environment)),
      m_items(new JunkItemListModel(this)),
      m_warnings(new ScanWarningListModel(this)),
      m_categoryTotals(new CategoryTotalListModel(this)),
      m_operationModel(new OperationListModel(this))
{
    // Functions the caller left empty get the system version. This has to come before the calls
    // below, because calling an empty std::function throws.
    if (!m_environment.volumeInfo)
        m_environment.volumeInfo = [] { return SystemMetrics::volumeInfo(); };
    if (!m_environment.runningApps)
        m_environment.runningApps = [] { return runningApplicationBundleIDs(true); };
    if (!m_environment.makeScanEngine)
        m_environment.makeScanEngine = [](const QString &home) { return ScanEngine(home); };
    if (!m_environment.makeCleaner)
        m_environment.makeCleaner = [](const QString &home) { return CleanerEngine(home); };

    m_volume = m_environment.volumeInfo();
    m_cleaner = std::make_unique<CleanerEngine>(m_environment.makeCleaner(HomeFolder::real()));
    m_store = std::make_unique<OperationStore>(
        m_environment.historyFileURL.isEmpty() ? OperationStore::defaultFileURL() : m_environment.historyFileURL,
        m_environment.historyClock);

    auto catalog = RuleCatalog::load(m_environment.rulesPath);
    if (catalog) {
        m_allRules = catalog->rules;
        // m_allRules keeps the whole catalogue, while m_rules holds those enabled by default. The
        // user's disabled ids are applied later, in rulesForScan(), and can only narrow m_rules.
        for (const ScanRule &rule : std::as_const(m_allRules)) {
            if (rule.defaultEnabled)
                m_rules.append(rule);
        }
    } else {
        m_loadError = catalog.error().description();
    }

    publishOperations();
}

ScanModel::~ScanModel()
{
    // Stops the scan and waits for its worker.
    m_scanTask.reset();
    // A clean or restore in flight has already moved files: record it before going.
    if (m_isCleaning && m_jobFuture.isValid()) {
        // Blocks until the worker is done. The finished callback cannot run any more, so its store
        // update is done here instead. The callback empties m_jobFuture before it records
        // anything, which prevents the same result from being stored twice.
        m_jobFuture.waitForFinished();
        if (m_jobFuture.resultCount() > 0) {
            const QList<CleanOperation> result = m_jobFuture.result();
            // A clean yields a new operation to append, while a restore yields changed versions of
            // operations to update. m_job tells the two apart, since both futures have the same
            // type.
            for (const CleanOperation &operation : result) {
                if (m_job == Job::clean)
                    m_store->append(operation);
                else
                    m_store->update(operation);
            }
        }
    }
}

// --- Publishing

void ScanModel::setPhase(Phase phase, const QString &message)
{
    if (phase == m_phase && message == m_phaseMessage)
        return;
    m_phase = phase;
    m_phaseMessage = message;
    emit phaseChanged();
}

// The derived values are published after the list has its new items, because they are computed
// from that list.
void ScanModel::setItems(const QList<JunkItem> &items)
{
    m_items->setItems(items);
    publishDerived();
}

void ScanModel::setWarnings(const QList<ScanWarning> &warnings)
{
    m_warnings->setWarnings(warnings);
}

void ScanModel::setProgress(const std::optional<ScanProgress> &progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    emit progressChanged();
}

// The item list gets the selection before the signal goes out, so a handler that reads the rows
// already sees the new selected flags.
void ScanModel::setSelection(const QSet<QUuid> &selection)
{
    if (selection == m_selection)
        return;
    m_selection = selection;
    m_items->setSelection(m_selection);
    emit selectionChanged();
    publishDerived();
}

void ScanModel::setVolume(const VolumeInfo &volume)
{
    if (volume == m_volume)
        return;
    m_volume = volume;
    emit volumeChanged();
}

void ScanModel::sampleVolume()
{
    setVolume(m_environment.volumeInfo());
}

// Publishes the derived values because canClean() is false while a job runs, even if the selection
// has not changed.
void ScanModel::setCleaning(bool cleaning)
{
    if (cleaning == m_isCleaning)
        return;
    m_isCleaning = cleaning;
    emit isCleaningChanged();
    publishDerived();
}

void ScanModel::setPendingPlan(std::optional<CleanPlan> plan)
{
    if (plan == m_pendingPlan)
        return;
    m_pendingPlan = std::move(plan);
    emit pendingPlanChanged();
}

// An equal operation still counts as a change when an outcome message is present, because the
// message must be cleared. finishClean() sets both members itself, since calling this would erase
// the message it has just made.
void ScanModel::setLastOperation(std::optional<CleanOperation> operation)
{
    if (operation == m_lastOperation && m_lastCleanMessage.isEmpty())
        return;
    m_lastOperation = std::move(operation);
    m_lastCleanMessage.clear();
    emit lastOperationChanged();
}

void ScanModel::setRefreshingHistory(bool refreshing)
{
    if (refreshing == m_isRefreshingHistory)
        return;
    m_isRefreshingHistory = refreshing;
    emit isRefreshingHistoryChanged();
}

// Has to run after each store change: it brings the history list up to date and also picks up a
// load or save problem that the change has caused or ended.
void ScanModel::publishOperations()
{
    m_operationModel->setOperations(m_store->operations());
    const QString problem = joinedProblems(*m_store);
    if (problem != m_historyProblem) {
        m_historyProblem = problem;
        emit historyProblemChanged();
    }
}

// Compares each computed value with the one last announced, so a signal goes out on a real change
// only. Swapping a selected item of 100 bytes for another of 100 bytes leaves selectedBytes
// unchanged and sends no selectedBytesChanged.
void ScanModel::publishDerived()
{
    m_categoryTotals->setTotals(categoryTotals());
    const int count = m_items->count();
    if (count != m_publishedItemCount) {
        m_publishedItemCount = count;
        emit itemCountChanged();
    }
    const qint64 total = totalBytes();
    if (total != m_publishedTotalBytes) {
        m_publishedTotalBytes = total;
        emit totalBytesChanged();
    }
    const qint64 selected = selectedBytes();
    if (selected != m_publishedSelectedBytes) {
        m_publishedSelectedBytes = selected;
        emit selectedBytesChanged();
    }
    const bool clean = canClean();
    if (clean != m_publishedCanClean) {
        m_publishedCanClean = clean;
        emit canCleanChanged();
    }
}

// --- Scan

QVariant ScanModel::progressValue() const
{
    if (!m_progress)
        return {};
    return QVariantMap{
        {QStringLiteral("completedRules"), m_progress->completedRules},
        {QStringLiteral("totalRules"), m_progress->totalRules},
        {QStringLiteral("currentRuleTitle"), m_progress->currentRuleTitle},
        {QStringLiteral("reclaimedBytes"), m_progress->reclaimedBytes},
        {QStringLiteral("foundItems"), m_progress->foundItems},
        {QStringLiteral("visitedEntries"), m_progress->visitedEntries},
        {QStringLiteral("stageStartedAt"), stageStartedAt()},
    };
}

QDateTime ScanModel::stageStartedAt() const
{
    return m_progress && m_progress->stageStartedAt ? *m_progress->stageStartedAt : QDateTime();
}

// With 3 of 12 rules done the result is 0.25. No progress or a total of 0 gives 0, which avoids
// the division, and the clamp keeps the value within 0 to 1 if the counts disagree.
double ScanModel::progressFraction() const
{
    if (!m_progress || m_progress->totalRules <= 0)
        return 0;
    return std::clamp(double(m_progress->completedRules) / double(m_progress->totalRules), 0.0, 1.0);
}

QList<ScanRule> ScanModel::rulesForScan() const
{
    QList<ScanRule> out;
    for (const ScanRule &rule : m_rules) {
        if (!m_settingsRuleDisabledIDs.contains(rule.id))
            out.append(rule);
    }
    return out;
}

// Takes the disabled ids from the caller instead of the stored ones, so a page can ask before any
// scan has taken over its settings. It does not look at a running scan; startScan() does.
bool ScanModel::canStartScan(const QStringList &disabledRuleIDs) const
{
    return std::any_of(m_rules.cbegin(), m_rules.cend(),
                       [&disabledRuleIDs](const ScanRule &rule) { return !disabledRuleIDs.contains(rule.id); });
}

void ScanModel::startScan(AppSettings *settings)
{
    if (settings)
        startScan(settings->scanSettings());
}

// Clears the results of the previous scan, shows a start state and launches the session. It
// returns without touching the results when a session still exists or when no rule is left.
void ScanModel::startScan(const ScanSettings &settings)
{
    // Stored before rulesForScan() is called, because that method reads the disabled ids from this
    // member.
    m_settingsRuleDisabledIDs = settings.disabledRuleIDs;
    const QList<ScanRule> rules = rulesForScan();
    if (m_scanTask || rules.isEmpty())
        return;

    setPhase(Scanning);
    setResultCategory(std::nullopt);
    setItems({});
    setWarnings({});
    setSelection({});
    setLastOperation(std::nullopt);
    if (m_lastScanCancelled) {
        m_lastScanCancelled = false;
        emit lastScanChanged();
    }
    // Gives pages the rule total at once, so the fraction starts at 0 of n instead of waiting for
    // the session's first report.
    ScanProgress start;
    start.totalRules = rules.size();
    setProgress(start);
    sampleVolume();

    const ScanEngine engine = m_environment.makeScanEngine(HomeFolder::real());
    // The token is kept in the model so that cancelScan() can reach the running session.
    m_scanCancellation = CancellationToken::make();
    m_scanTask = engine.scan(rules, settings, m_scanCancellation);
    connect(m_scanTask.get(), &ScanSession::progress, this, [this](const ScanProgress &progress) {
        setProgress(progress);
    });
    connect(m_scanTask.get(), &ScanSession::finished, this, [this](const ScanReport &report) {
        finishScan(report);
        // The session is still delivering this signal: let it go on a later turn.
        QMetaObject::invokeMethod(this, &ScanModel::endScanTask, Qt::QueuedConnection);
    });
}

// Until this runs, m_scanTask is still set and startScan() returns early, even though the phase is
// already Finished. Code that wants to scan again in answer to scanFinished has to wait for a
// later turn of the event loop.
void ScanModel::endScanTask()
{
    m_scanTask.reset();
    m_scanCancellation.reset();
}

// Also handles a cancelled scan: whatever the report holds is published, and m_lastScanCancelled
// tells the difference. Results, scan details and the cleared progress come before the phase
// change, so handlers of phaseChanged find the final data.
void ScanModel::finishScan(const ScanReport &report)
{
    setItems(report.items);
    setWarnings(report.warnings);
    setSelection({});
    m_lastScanDate = QDateTime::currentDateTimeUtc();
    m_lastDuration = report.duration;
    m_lastScanCancelled = report.wasCancelled;
    emit lastScanChanged();
    setProgress(std::nullopt);
    setPhase(Finished);
    sampleVolume();
    emit scanFinished();
    AppNotifications::instance().post(AppNotifications::scanCompleted);
}

// Just asks the session to stop. The phase, progress and items change later, when the session
// delivers its finished signal. Without a scan there is no token and nothing happens.
void ScanModel::cancelScan()
{
    if (m_scanCancellation)
        m_scanCancellation->cancel();
}

// --- Totals

qint64 ScanModel::totalBytes() const
{
    return totalAllocatedSize(items());
}

// Sums by walking the items, so selected ids without an item add nothing. saturatingAdd() keeps a
// huge sum from wrapping round to a negative number.
qint64 ScanModel::selectedBytes() const
{
    qint64 total = 0;
    for (const JunkItem &item : items()) {
        if (m_selection.contains(item.id))
            total = saturatingAdd(total, item.allocatedSize);
    }
    return total;
}

QList<ScanModel::CategoryTotal> ScanModel::categoryTotals() const
{
    return categoryTotals(items());
}

// The outer loop fixes the order to that of allCases(), whatever the order of the items. `found`
// is kept apart from the sum, so a category whose items all have size 0 still gets a row. Two
// cache items of 300 and 200 bytes give one row with 500.
QList<ScanModel::CategoryTotal> ScanModel::categoryTotals(const QList<JunkItem> &items)
{
    QList<CategoryTotal> totals;
    for (JunkCategory category : allCases<JunkCategory>()) {
        bool found = false;
        qint64 bytes = 0;
        for (const JunkItem &item : items) {
            if (item.category != category)
                continue;
            found = true;
            bytes = saturatingAdd(bytes, item.allocatedSize);
        }
        if (found)
            totals.append({category, bytes});
    }
    return totals;
}

// Reads the published totals instead of summing again. An unknown category and one without items
// both give 0.
qint64 ScanModel::categoryBytes(const QString &category) const
{
    const auto wanted = fromRawValue<JunkCategory>(category);
    if (!wanted)
        return 0;
    for (const CategoryTotal &total : m_categoryTotals->totals()) {
        if (total.category == *wanted)
            return total.bytes;
    }
    return 0;
}

// --- Selection

bool ScanModel::canClean() const
{
    return !m_selection.isEmpty() && !m_isCleaning && !items().isEmpty();
}

// QSet::remove() returns false when the id was not in the set, and that is the case in which it
// has to be added.
void ScanModel::toggleSelection(const QUuid &id)
{
    QSet<QUuid> selection = m_selection;
    if (!selection.remove(id))
        selection.insert(id);
    setSelection(selection);
}

// Edits a copy and hands it over once, so selecting a hundred items sends one selectionChanged
// instead of a hundred.
void ScanModel::setSelected(bool selected, const QList<JunkItem> &items)
{
    QSet<QUuid> selection = m_selection;
    for (const JunkItem &item : items) {
        if (selected)
            selection.insert(item.id);
        else
            selection.remove(item.id);
    }
    setSelection(selection);
}

// Returns 0 for none, 1 for some and 2 for all, as a three-state check box needs. Two selected out
// of three give 1. The empty list is answered first, because 0 of 0 would otherwise be open to
// reading as "all".
int ScanModel::selectionState(const QList<JunkItem> &items) const
{
    if (items.isEmpty())
        return 0;
    const auto selected = std::count_if(items.cbegin(), items.cend(),
                                        [this](const JunkItem &item) { return m_selection.contains(item.id); });
    if (selected == 0)
        return 0;
    return selected == items.size() ? 2 : 1;
}

void ScanModel::toggleSelection(const QString &id)
{
    const QUuid uuid = ScanListText::idFromText(id);
    if (!uuid.isNull())
        toggleSelection(uuid);
}

bool ScanModel::isSelected(const QString &id) const
{
    return m_selection.contains(ScanListText::idFromText(id));
}

// Malformed ids are skipped, so one bad entry does not stop the rest from being applied.
void ScanModel::setSelected(bool selected, const QStringList &ids)
{
    QSet<QUuid> selection = m_selection;
    for (const QString &text : ids) {
        const QUuid id = ScanListText::idFromText(text);
        if (id.isNull())
            continue;
        if (selected)
            selection.insert(id);
        else
            selection.remove(id);
    }
    setSelection(selection);
}

// Malformed text still counts towards the size of the list: two selected ids and one unreadable
// one give 1, not 2.
int ScanModel::selectionState(const QStringList &ids) const
{
    if (ids.isEmpty())
        return 0;
    qsizetype selected = 0;
    for (const QString &text : ids) {
        if (m_selection.contains(ScanListText::idFromText(text)))
            ++selected;
    }
    if (selected == 0)
        return 0;
    return selected == ids.size() ? 2 : 1;
}

// An empty category means all items, while an unknown one means none. As a result
// setCategorySelected() with an empty text acts on the whole list, and a mistyped category changes
// nothing.
QList<JunkItem> ScanModel::itemsOfCategory(const QString &category) const
{
    if (category.isEmpty())
        return items();
    const auto wanted = fromRawValue<JunkCategory>(category);
    QList<JunkItem> out;
    if (!wanted)
        return out;
    for (const JunkItem &item : items()) {
        if (item.category == *wanted)
            out.append(item);
    }
    return out;
}

void ScanModel::setCategorySelected(const QString &category, bool selected)
{
    setSelected(selected, itemsOfCategory(category));
}

int ScanModel::categorySelectionState(const QString &category) const
{
    return selectionState(itemsOfCategory(category));
}

void ScanModel::selectSafeItems()
{
    setSelection(safeItemIDs(items()));
}

// Takes the items with risk safe, except the newest device support item, which stays unselected
// even if it is rated safe. With three such items dated 2021, 2022 and 2023, the first two are
// returned.
QSet<QUuid> ScanModel::safeItemIDs(const QList<JunkItem> &items)
{
    const std::optional<JunkItem> newest = newestDeviceSupportItem(items);
    QSet<QUuid> ids;
    for (const JunkItem &item : items) {
        if (item.risk == Risk::safe && !(newest && newest->id == item.id))
            ids.insert(item.id);
    }
    return ids;
}

// Scans the list once and keeps the best candidate so far. The later date wins and a dated item
// beats an undated one. On equal or missing dates the name that sorts last wins, so of "16.4" and
// "17.0" the second is chosen. The pointer stays valid because the list is not changed, and a copy
// is returned.
std::optional<JunkItem> ScanModel::newestDeviceSupportItem(const QList<JunkItem> &items)
{
    const JunkItem *best = nullptr;
    for (const JunkItem &candidate : items) {
        if (candidate.ruleID != deviceSupportRuleID)
            continue;
        if (!best) {
            best = &candidate;
            continue;
        }
        // An absent date is the distant past.
        const auto &b = best->lastModified;
        const auto &c = candidate.lastModified;
        // The has_value() comparison comes first, so both dates are known to exist by the time
        // they are dereferenced.
        const bool sameDate = b.has_value() == c.has_value() && (!b || *b == *c);
        if (sameDate) {
            if (localizedStandardLess(Paths::lastComponent(best->url), Paths::lastComponent(candidate.url)))
                best = &candidate;
        } else if (!b || (c && *b < *c)) {
            best = &candidate;
        }
    }
    if (!best)
        return std::nullopt;
    return *best;
}

// --- Page state

void ScanModel::setResultCategory(const std::optional<JunkCategory> &category)
{
    if (category == m_resultCategory)
        return;
    m_resultCategory = category;
    emit resultCategoryChanged();
}

// Empty text removes the category choice, while text that names no category is ignored and leaves
// the current choice in place.
void ScanModel::setResultCategoryText(const QString &category)
{
    if (category.isEmpty()) {
        setResultCategory(std::nullopt);
        return;
    }
    if (const auto value = fromRawValue<JunkCategory>(category))
        setResultCategory(*value);
}

void ScanModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
}

void ScanModel::setFilter(ResultFilter filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    emit filterChanged();
}

// Text that matches no filter leaves the current one unchanged; setSortText() treats unknown sort
// text the same way.
void ScanModel::setFilterText(const QString &filter)
{
    if (const auto value = fromRawValue<ResultFilter>(filter))
        setFilter(*value);
}

void ScanModel::setSort(JunkSorting sort)
{
    if (sort == m_sort)
        return;
    m_sort = sort;
    emit sortChanged();
}

void ScanModel::setSortText(const QString &sort)
{
    if (const auto value = fromRawValue<JunkSorting>(sort))
        setSort(*value);
}

// --- Clean

void ScanModel::prepareClean()
{
    if (!canClean())
        return;
    QList<JunkItem> chosen;
    for (const JunkItem &item : items()) {
        if (m_selection.contains(item.id))
            chosen.append(item);
    }
    setPendingPlan(m_cleaner->makePlan(chosen, m_environment.runningApps()));
}

// Plans a single item without looking at or changing the selection. The item must still be in the
// list, so a page holding an outdated copy cannot start a plan for something already removed.
void ScanModel::prepareCleanItem(const JunkItem &item)
{
    if (m_isCleaning)
        return;
    const bool found = std::any_of(items().cbegin(), items().cend(),
                                   [&item](const JunkItem &found) { return found.id == item.id; });
    if (!found)
        return;
    setPendingPlan(m_cleaner->makePlan({item}, m_environment.runningApps()));
}

void ScanModel::prepareCleanItem(const QString &id)
{
    // The row can be used on items() because the item list builds its rows in the order of its
    // items.
    const int row = m_items->indexOf(id);
    if (row >= 0)
        prepareCleanItem(items().at(row));
}

void ScanModel::dismissPendingPlan()
{
    setPendingPlan(std::nullopt);
}

QString ScanModel::cleanConfirmationMessage() const
{
    return m_pendingPlan ? cleanConfirmationMessage(*m_pendingPlan) : QString();
}

// Lists what will move, then up to shownSkips skipped items with their reasons, then a line for
// the rest. With 8 skipped items, 5 are named and the last line says 3; with exactly 5 there is no
// such line.
QString ScanModel::cleanConfirmationMessage(const CleanPlan &plan)
{
    QStringList lines;
    if (plan.allowed.isEmpty()) {
        // Nothing would move: say so instead of offering a move of zero items.
        lines.append(localizedText(QStringLiteral("所选项目都不能移入废纸篓，不会移动任何文件。")));
    } else {
        // Raised to at least 0 because the value is then cast to an unsigned type, where -1 would
        // show as an enormous size.
        const qint64 bytes = std::max<qint64>(0, plan.allowedBytes());
        lines.append(formatText(localizedText(QStringLiteral("%lld 项 · %@ 将移入废纸篓，之后可在「历史」里恢复。")),
                                {qint64(plan.allowed.size()), formatByteCount(quint64(bytes))}));
    }
    if (!plan.skipped.isEmpty()) {
        lines.append(QString());
        lines.append(formatText(localizedText(QStringLiteral("%lld 项会被跳过：")), {qint64(plan.skipped.size())}));
        const QString itemFormat = localizedText(QStringLiteral("· %@：%@"));
        for (qsizetype i = 0; i < std::min<qsizetype>(shownSkips, plan.skipped.size()); ++i) {
            const CleanPlan::Skip &skip = plan.skipped[i];
            lines.append(formatText(itemFormat, {Paths::lastComponent(skip.item.url), skip.reason}));
        }
        if (plan.skipped.size() > shownSkips) {
            lines.append(formatText(localizedText(QStringLiteral("· 其余 %lld 项…")),
                                    {qint64(plan.skipped.size() - shownSkips)}));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

void ScanModel::confirmClean()
{
    if (!m_pendingPlan)
        return;
    // A restore started while the question was open: keep asking until it is over.
    if (m_isCleaning)
        return;
    // Copied before the pending plan is cleared, since clearing destroys the original. A second
    // confirmation then finds no plan and returns, and a plan that allows nothing just closes the
    // question.
    const CleanPlan plan = *m_pendingPlan;
    setPendingPlan(std::nullopt);
    if (plan.allowed.isEmpty())
        return;

    // The flag, generation and job kind are set before the work is queued. refreshHistory() then
    // refuses to start, and a refresh already under way is recognised as outdated.
    setCleaning(true);
    ++m_jobGeneration;
    m_job = Job::clean;
    // The worker uses its own copies of the cleaner and the plan, so it does not reach into the
    // model from another thread.
    const CleanerEngine cleaner = *m_cleaner;
    m_jobFuture = runInBackground<QList<CleanOperation>>(
        [cleaner, plan] { return QList<CleanOperation>{cleaner.execute(plan)}; }, cleanPriority);
    whenFinished(this, m_jobFuture, [this](const QList<CleanOperation> &result) {
        m_jobFuture = {};
        finishClean(result.value(0));
    });
}

// Removes the items that were moved, stores the operation and announces the outcome. Items whose
// records have another state stay in the list, so they can be tried again.
void ScanModel::finishClean(const CleanOperation &operation)
{
    QSet<QString> trashedPaths;
    for (const CleanRecord &record : operation.records) {
        if (record.state == CleanRecord::State::trashed)
            trashedPaths.insert(record.originalPath);
    }
    m_items->removeIf([&trashedPaths](const JunkItem &item) { return trashedPaths.contains(item.url); });
    setSelection(m_selection & idsOf(items()));
    // Needed even after setSelection(), which returns early when the selection is unchanged.
    // Cleaning one unselected item through prepareCleanItem() is such a case: the count and the
    // total change, the selection does not.
    publishDerived();

    m_store->append(operation);
    publishOperations();
    m_lastOperation = operation;
    m_lastCleanMessage = cleanOutcomeMessage(operation).value_or(QString());
    emit lastOperationChanged();
    // Cleared after the store and the list are up to date, so a handler that starts another job at
    // this point works with the new state.
    setCleaning(false);
    emit cleanFinished();
}

// Returns how many items went. The selection is narrowed to the remaining items, and the derived
// values are published separately because removing unselected items leaves the selection
// unchanged.
int ScanModel::removeItems(const std::function<bool(const JunkItem &)> &matches)
{
    const int before = m_items->count();
    m_items->removeIf(matches);
    const int removed = before - m_items->count();
    if (removed > 0) {
        setSelection(m_selection & idsOf(items()));
        publishDerived();
    }
    return removed;
}

QVariant ScanModel::lastOperationValue() const
{
    return m_lastOperation ? QVariant(ScanListText::operationMap(*m_lastOperation)) : QVariant();
}

// --- Restore

std::optional<CleanOperation> ScanModel::currentOperation(const QUuid &id) const
{
    for (const CleanOperation &operation : m_store->operations()) {
        if (operation.id == id)
            return operation;
    }
    if (m_lastOperation && m_lastOperation->id == id)
        return m_lastOperation;
    return std::nullopt;
}

// Takes a function that starts the job instead of a running future, so nothing starts before the
// flag and generation are set, or at all if another job is running.
void ScanModel::beginRestore(std::function<QFuture<QList<CleanOperation>>()> work)
{
    if (m_isCleaning)
        return;
    setCleaning(true);
    ++m_jobGeneration;
    m_job = Job::restore;
    m_jobFuture = work();
    whenFinished(this, m_jobFuture, [this](const QList<CleanOperation> &updated) {
        m_jobFuture = {};
        finishRestore(updated);
    });
}

// Writes the results to the store before publishing the list. An empty result leaves the last
// operation as it is; otherwise the last one in the list takes its place and the old clean message
// is cleared.
void ScanModel::finishRestore(const QList<CleanOperation> &updated)
{
    for (const CleanOperation &operation : updated)
        m_store->update(operation);
    publishOperations();
    if (!updated.isEmpty())
        setLastOperation(updated.last());
    setCleaning(false);
    emit restoreFinished();
}

// Passes just the id, so restoreOperation() looks up the current state and records restored
// earlier are not taken from an old copy.
void ScanModel::undoLastOperation()
{
    if (m_lastOperation)
        restoreOperation(m_lastOperation->id);
}

// Returns without a signal when a job is running, the id is unknown or nothing is left in the
// trash. The operation is captured by value, because the store may change while the worker runs.
void ScanModel::restoreOperation(const QUuid &operationID)
{
    if (m_isCleaning)
        return;
    const auto operation = currentOperation(operationID);
    if (!operation || !operation->hasTrashedRecords())
        return;
    const CleanerEngine cleaner = *m_cleaner;
    beginRestore([cleaner, operation = *operation] {
        return runInBackground<QList<CleanOperation>>(
            [cleaner, operation] { return QList<CleanOperation>{cleaner.restore(operation)}; }, cleanPriority);
    });
}

void ScanModel::restoreOperation(const QString &operationID)
{
    restoreOperation(ScanListText::idFromText(operationID));
}

// Has the same conditions as restoreOperation(), but passes on the chosen record ids, so a part of
// an operation can be restored.
void ScanModel::restoreRecords(const QUuid &operationID, const QSet<QUuid> &recordIDs)
{
    if (m_isCleaning)
        return;
    const auto operation = currentOperation(operationID);
    if (!operation || !operation->hasTrashedRecords())
        return;
    const CleanerEngine cleaner = *m_cleaner;
    beginRestore([cleaner, operation = *operation, recordIDs] {
        return runInBackground<QList<CleanOperation>>(
            [cleaner, operation, recordIDs] { return QList<CleanOperation>{cleaner.restore(operation, recordIDs)}; },
            cleanPriority);
    });
}

// Unreadable record ids are dropped. An unreadable operation id becomes null and then goes through
// the normal lookup.
void ScanModel::restoreRecords(const QString &operationID, const QStringList &recordIDs)
{
    QSet<QUuid> ids;
    for (const QString &text : recordIDs) {
        const QUuid id = ScanListText::idFromText(text);
        if (!id.isNull())
            ids.insert(id);
    }
    restoreRecords(ScanListText::idFromText(operationID), ids);
}

// Gathers the operations that still have trashed records and restores them in one job, so the
// cleaning flag is set and cleared once and restoreFinished is sent once for the whole batch.
void ScanModel::restoreAll()
{
    QList<CleanOperation> targets;
    for (const CleanOperation &operation : m_store->operations()) {
        if (operation.hasTrashedRecords())
            targets.append(operation);
    }
    if (m_isCleaning || targets.isEmpty())
        return;
    const CleanerEngine cleaner = *m_cleaner;
    beginRestore([cleaner, targets] {
        return runInBackground<QList<CleanOperation>>([cleaner, targets] { return cleaner.restoreAll(targets); },
                                                      cleanPriority);
    });
}

// --- History

QVariantMap ScanModel::operation(const QString &operationID) const
{
    const int row = m_operationModel->indexOf(operationID);
    return row >= 0 ? m_operationModel->get(row) : QVariantMap();
}

// Checks a snapshot of the history on the pool, so the store itself is not read from the worker.
// It runs at the lower priority and yields to queued cleans and restores. A second call during a
// refresh returns at once.
void ScanModel::refreshHistory()
{
    if (m_isCleaning || m_isRefreshingHistory)
        return;
    setRefreshingHistory(true);
    const QList<CleanOperation> snapshot = m_store->operations();
    // Remembered to detect a job that both starts and ends during the check. If this is 4 and a
    // clean raises the counter to 5, m_isCleaning may be false again by the end, but 4 no longer
    // matches and the result is dropped.
    const quint64 generation = m_jobGeneration;
    const OperationStore::AttributeProbe probe = m_environment.historyProbe;
    const auto future = runInBackground<QList<CleanOperation>>(
        [snapshot, probe] { return OperationStore::refreshedOperations(snapshot, probe); }, refreshPriority);
    whenFinished(this, future, [this, snapshot, generation](const QList<CleanOperation> &refreshed) {
        finishRefresh(snapshot, refreshed, generation);
    });
}

void ScanModel::finishRefresh(const QList<CleanOperation> &snapshot, const QList<CleanOperation> &refreshed,
                              quint64 generation)
{
    // A clean or restore that began meanwhile may have changed what was checked.
    if (!m_isCleaning && generation == m_jobGeneration) {
        m_store->applyRefreshedOperations(snapshot, refreshed);
        publishOperations();
    }
    // Done even when the result was dropped, since otherwise the flag would stay set and block
    // later refreshes.
    setRefreshingHistory(false);
    emit historyRefreshed();
}

// Returns nothing on success and an error otherwise. It refuses while a job runs, because that job
// will write its own version of an operation to the store when it ends.
std::optional<PlatformError> ScanModel::removeHistoryRecord(const QUuid &recordID, const QUuid &operationID)
{
    if (m_isCleaning) {
        return PlatformError(QString::fromLatin1(ErrorDomain::cocoa), CocoaError::userCancelled,
                             localizedText(QStringLiteral("操作已取消。")));
    }
    if (auto error = m_store->removeRecord(recordID, operationID)) {
        // Published on failure as well, so that a problem the store has noted reaches the page.
        publishOperations();
        return error;
    }
    publishOperations();
    // The last operation is a separate copy, so it has to be read again after the store changed.
    // If the operation is no longer in the store, `current` stays empty and the last operation is
    // cleared.
    if (m_lastOperation && m_lastOperation->id == operationID) {
        std::optional<CleanOperation> current;
        for (const CleanOperation &operation : m_store->operations()) {
            if (operation.id == operationID) {
                current = operation;
                break;
            }
        }
        setLastOperation(current);
    }
    return std::nullopt;
}

// An empty string means success; otherwise the text is the error's description for the user.
QString ScanModel::removeHistoryRecord(const QString &recordID, const QString &operationID)
{
    const auto error = removeHistoryRecord(ScanListText::idFromText(recordID), ScanListText::idFromText(operationID));
    return error ? error->localizedDescription : QString();
}

// retrySave() returns an error or nothing, so an empty result means saved. Publishing afterwards
// lets the history problem text disappear on success or show the new error.
bool ScanModel::retryHistorySave()
{
    const bool saved = !m_store->retrySave().has_value();
    publishOperations();
    return saved;
}

// Adds an operation carried out elsewhere to the history and makes it the last one, so
// undoLastOperation() applies to it. An operation without records is ignored, since there would be
// nothing to show or restore.
void ScanModel::recordOperation(const CleanOperation &operation)
{
    if (operation.records.isEmpty())
        return;
    m_store->append(operation);
    publishOperations();
    setLastOperation(operation);
}
