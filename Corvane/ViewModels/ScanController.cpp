/*
 * Runs the junk scan and keeps its published result, with the selection of found items and the
 * totals derived from both. startScan empties the old result and hands the engine a task whose
 * progress goes to setProgress and whose report goes to finishScan. Changes of the list and of the
 * selection go through setItems, takeItems and setSelection, which end in publishDerived, so
 * totals and their signals follow the data. m_resultOrder remembers each item's place in the
 * finished report, which lets putBackItems undo takeItems without a new scan.
 */
#include "ViewModels/ScanController.h"

#include "Foundation/Saturating.h"
#include "Foundation/TextCompare.h"
#include "Platform/HomeFolder.h"
#include "Platform/Paths.h"
#include "ViewModels/AppNotifications.h"

#include <algorithm>

namespace {

// Items of this rule are compared with each other in newestDeviceSupportItem; the winner is left
// out of the safe selection.
const QString deviceSupportRuleID = QStringLiteral("dev.xcode.devicesupport");

QSet<QUuid> idsOf(const QList<JunkItem> &items)
{
    QSet<QUuid> ids;
    ids.reserve(items.size());
    for (const JunkItem &item : items)
        ids.insert(item.id);
    return ids;
}

} // namespace

// --- Creation

ScanController::ScanController(QObject *parent) : ScanController(Environment::standard(), parent) { }

ScanController::ScanController(Environment environment, QObject *parent)
    : QObject(parent),
      m_environment(std::move(environment)),
      m_items(new JunkItemListModel(this)),
      m_warnings(new ScanWarningListModel(this)),
      m_categoryTotals(new CategoryTotalListModel(this))
{
    // Both hooks are called later without a test, by refreshVolume and startScan, so an
    // environment that leaves them empty gets the real implementations here.
    if (!m_environment.volumeInfo)
        m_environment.volumeInfo = [] { return SystemMetrics::volumeInfo(); };
    if (!m_environment.makeScanEngine)
        m_environment.makeScanEngine = [](const QString &home) { return ScanEngine(home); };

    // Assigned directly rather than through setVolume: nothing can be connected to this object
    // yet, so a signal would reach nobody.
    m_volume = m_environment.volumeInfo();

    auto catalog = RuleCatalog::load(m_environment.rulesPath);
    // A failed load leaves both rule lists empty and only records the text. canStartScan then
    // returns false and startScan returns early, so neither has to look at the error.
    if (catalog) {
        m_allRules = catalog->rules;
        for (const ScanRule &rule : std::as_const(m_allRules)) {
            // m_rules is the default-enabled subset behind ruleCount. Scans don't draw on it:
            // rulesForScan starts from m_allRules, because a switch can also turn on a rule that
            // is off by default.
            if (rule.defaultEnabled)
                m_rules.append(rule);
        }
    } else {
        m_loadError = catalog.error().description();
    }
}

void ScanController::readRulesAhead()
{
    RuleCatalog::readAhead(Environment::standard().rulesPath);
}

// Stops the scan and waits for it (the task's destruction does both).
ScanController::~ScanController() = default;

// --- Publishing

void ScanController::setPhase(Phase phase, const QString &message)
{
    // Phase and message share one signal, so a new message within the same phase still has to
    // count as a change.
    if (phase == m_phase && message == m_phaseMessage)
        return;
    m_phase = phase;
    m_phaseMessage = message;
    emit phaseChanged();
}

void ScanController::setItems(const QList<JunkItem> &items)
{
    // The model comes first because publishDerived computes its figures from the list held there.
    m_items->setItems(items);
    publishDerived();
}

void ScanController::setProgress(const std::optional<ScanProgress> &progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    emit progressChanged();
}

void ScanController::setSelection(const QSet<QUuid> &requested)
{
    // Review-only items are never selected, whoever asks.
    QSet<QUuid> selection = requested;
    // Only listed items are checked here. Ids of items that have left the list are not filtered,
    // which is why takeItems intersects the selection with the remaining ids itself.
    for (const JunkItem &item : items()) {
        if (item.reviewOnly)
            selection.remove(item.id);
    }
    // Compared after the filtering, so a request that differs only by review-only items counts as
    // no change and emits nothing.
    if (selection == m_selection)
        return;
    m_selection = selection;
    // The model gets the new selection before the signal, so a listener that reads the list sees
    // the same state as one that reads selection().
    m_items->setSelection(m_selection);
    emit selectionChanged();
    publishDerived();
}

void ScanController::setVolume(const VolumeInfo &volume)
{
    if (volume == m_volume)
        return;
    m_volume = volume;
    emit volumeChanged();
}

void ScanController::refreshVolume()
{
    setVolume(m_environment.volumeInfo());
}

void ScanController::publishDerived()
{
    m_categoryTotals->setTotals(categoryTotals());
    const int count = m_items->count();
    // Each figure is compared with the last one announced, not with the one before this call, so
    // calling this again without a change emits none of these three signals.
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
}

// --- Scan

QVariant ScanController::progressValue() const
{
    // An invalid QVariant arrives in QML as undefined.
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

QDateTime ScanController::stageStartedAt() const
{
    return m_progress && m_progress->stageStartedAt ? *m_progress->stageStartedAt : QDateTime();
}

double ScanController::progressFraction() const
{
    // Guards the division. With 3 of 12 rules done the result is 0.25; the clamp keeps the value
    // within range even if a report counts more completed rules than the total.
    if (!m_progress || m_progress->totalRules <= 0)
        return 0;
    return std::clamp(double(m_progress->completedRules) / double(m_progress->totalRules), 0.0, 1.0);
}

QList<ScanRule> ScanController::rulesForScan() const
{
    QList<ScanRule> out;
    for (const ScanRule &rule : m_allRules) {
        if (m_ruleSwitches.runsRule(rule.id, rule.defaultEnabled))
            out.append(rule);
    }
    return out;
}

bool ScanController::canStartScan(const QStringList &disabledRuleIDs, const QStringList &enabledRuleIDs) const
{
    // A local copy of the switches, so asking does not disturb m_ruleSwitches, which rulesForScan
    // reads.
    ScanSettings switches;
    switches.disabledRuleIDs = QSet<QString>(disabledRuleIDs.cbegin(), disabledRuleIDs.cend());
    switches.enabledRuleIDs = QSet<QString>(enabledRuleIDs.cbegin(), enabledRuleIDs.cend());
    return std::any_of(m_allRules.cbegin(), m_allRules.cend(),
                       [&switches](const ScanRule &rule) { return switches.runsRule(rule.id, rule.defaultEnabled); });
}

void ScanController::startScan(const ScanSettings &settings)
{
    // Stored before the check below because rulesForScan reads them. A call that then returns
    // early has therefore still replaced the switches.
    m_ruleSwitches.disabledRuleIDs = settings.disabledRuleIDs;
    m_ruleSwitches.enabledRuleIDs = settings.enabledRuleIDs;
    const QList<ScanRule> rules = rulesForScan();
    if (m_scanTask || rules.isEmpty())
        return;

    // The phase changes and scanStarted goes out while the old items are still listed, so
    // listeners can read them a last time before they are cleared.
    setPhase(Scanning);
    emit scanStarted();
    // With no order known, putBackItems accepts nothing until the next report is in, so items of
    // the old result cannot slip into the emptied list.
    m_resultOrder.clear();
    setItems({});
    m_warnings->setWarnings({});
    setSelection({});
    if (m_lastScanCancelled) {
        m_lastScanCancelled = false;
        emit lastScanChanged();
    }
    // A first progress with the rule total and zero completed makes hasProgress true and the
    // fraction 0 before the engine has reported anything.
    ScanProgress start;
    start.totalRules = rules.size();
    setProgress(start);
    refreshVolume();

    const ScanEngine engine = m_environment.makeScanEngine(HomeFolder::real());
    m_scanTask = std::make_unique<ScanEngine::Task>(this);
    // Kept only to recognise this task by address in the finished handler; it is compared there,
    // not dereferenced.
    ScanEngine::Task *task = m_scanTask.get();
    m_scanTask->onProgress([this](const ScanProgress &progress) { setProgress(progress); });
    m_scanTask->onFinished([this, task](const ScanReport &report) {
        // Still the running scan while the result is published, so a listener of the result
        // cannot start another; the finished event ends the task's stream, so a start right
        // after it goes through. The task is still delivering this result: it is deleted on a
        // later turn.
        finishScan(report);
        if (m_scanTask.get() == task)
            m_finishedScanTasks.push_back(std::move(m_scanTask));
        // The controller is the context object: if it is destroyed before the queued call runs, Qt
        // drops the call and the vector's own destruction frees the task.
        QMetaObject::invokeMethod(
            this,
            [this, task] {
                std::erase_if(m_finishedScanTasks, [task](const auto &finished) { return finished.get() == task; });
            },
            Qt::QueuedConnection);
    });
    // Started last, once both handlers are set and the old result is cleared.
    engine.start(*task, rules, settings);
}

void ScanController::finishScan(const ScanReport &report)
{
    // The order is rebuilt before the items are published, so a listener of the item signals can
    // already take items off and put them back.
    m_resultOrder.clear();
    m_resultOrder.reserve(report.items.size());
    for (qsizetype i = 0; i < report.items.size(); ++i)
        m_resultOrder.insert(report.items[i].id, i);
    setItems(report.items);
    m_warnings->setWarnings(report.warnings);
    setSelection({});
    m_lastScanDate = QDateTime::currentDateTimeUtc();
    m_lastDuration = report.duration;
    // A cancelled scan takes this same path and also ends in Finished; this flag is what tells a
    // partial result from a complete one.
    m_lastScanCancelled = report.wasCancelled;
    emit lastScanChanged();
    setProgress(std::nullopt);
    setPhase(Finished);
    refreshVolume();
    // Emitted after the items, warnings, last-scan values and phase are in place, so a listener
    // can read the whole result at once.
    emit scanFinished();
    AppNotifications::instance().post(AppNotifications::scanCompleted);
}

void ScanController::cancelScan()
{
    // The task stays in m_scanTask until its report has been handled, so startScan keeps returning
    // early for a while after a cancel.
    if (m_scanTask)
        m_scanTask->cancel();
}

// --- Totals

qint64 ScanController::totalBytes() const
{
    return totalAllocatedSize(items());
}

qint64 ScanController::selectedBytes() const
{
    return totalPromisedBytes(selectedItems());
}

QList<ScanController::CategoryTotal> ScanController::categoryTotals() const
{
    return categoryTotals(items());
}

QList<ScanController::CategoryTotal> ScanController::categoryTotals(const QList<JunkItem> &items)
{
    QList<CategoryTotal> totals;
    // Going by category rather than by item gives the totals the fixed order of allCases, whatever
    // order the items have. Two items of one category with 10 and 5 bytes make a single entry of
    // 15.
    for (JunkCategory category : allCases<JunkCategory>()) {
        bool found = false;
        qint64 bytes = 0;
        for (const JunkItem &item : items) {
            if (item.category != category)
                continue;
            found = true;
            bytes = saturatingAdd(bytes, item.allocatedSize);
        }
        // Tested by presence, not by size: a category whose items add up to 0 bytes still gets an
        // entry.
        if (found)
            totals.append({category, bytes});
    }
    return totals;
}

qint64 ScanController::categoryBytes(const QString &category) const
{
    const auto wanted = fromRawValue<JunkCategory>(category);
    if (!wanted)
        return 0;
    // Reads the totals last published to the model instead of adding up the items again.
    for (const CategoryTotal &total : m_categoryTotals->totals()) {
        if (total.category == *wanted)
            return total.bytes;
    }
    return 0;
}

// --- Selection

QList<JunkItem> ScanController::selectedItems() const
{
    QList<JunkItem> chosen;
    // Walking the items, not the id set, gives list order and skips selected ids that match no
    // listed item.
    for (const JunkItem &item : items()) {
        if (m_selection.contains(item.id))
            chosen.append(item);
    }
    return chosen;
}

void ScanController::toggleSelection(const QUuid &id)
{
    QSet<QUuid> selection = m_selection;
    // remove returns true when the id was there, which already is the switch to off; otherwise the
    // id is inserted.
    if (!selection.remove(id))
        selection.insert(id);
    setSelection(selection);
}

void ScanController::setSelected(bool selected, const QList<JunkItem> &items)
{
    // The batch is applied to a copy and handed over once, so many items cause one
    // selectionChanged, not one per item.
    QSet<QUuid> selection = m_selection;
    for (const JunkItem &item : items) {
        if (selected)
            selection.insert(item.id);
        else
            selection.remove(item.id);
    }
    setSelection(selection);
}

// Review-only items count neither way: a list is all selected when every item that can be.
int ScanController::selectionState(const QList<JunkItem> &items) const
{
    const auto selectable =
        std::count_if(items.cbegin(), items.cend(), [](const JunkItem &item) { return !item.reviewOnly; });
    if (selectable == 0)
        return 0;
    const auto selected = std::count_if(items.cbegin(), items.cend(),
                                        [this](const JunkItem &item) { return m_selection.contains(item.id); });
    if (selected == 0)
        return 0;
    // The two counts are comparable because setSelection keeps listed review-only items out of the
    // selection. For five items of which two are review-only, three selected give 2 and one
    // selected gives 1; a list of only review-only items has already returned 0.
    return selected == selectable ? 2 : 1;
}

void ScanController::toggleSelection(const QString &id)
{
    const QUuid uuid = ScanListText::idFromText(id);
    if (!uuid.isNull())
        toggleSelection(uuid);
}

bool ScanController::isSelected(const QString &id) const
{
    return m_selection.contains(ScanListText::idFromText(id));
}

void ScanController::setSelected(bool selected, const QStringList &ids)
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

int ScanController::selectionState(const QStringList &ids) const
{
    // The texts carry no review-only flag, so those ids are gathered in one pass over the items
    // and then looked up per text.
    QSet<QUuid> reviewOnly;
    for (const JunkItem &item : items()) {
        if (item.reviewOnly)
            reviewOnly.insert(item.id);
    }
    qsizetype selectable = 0;
    qsizetype selected = 0;
    for (const QString &text : ids) {
        const QUuid id = ScanListText::idFromText(text);
        if (reviewOnly.contains(id))
            continue;
        ++selectable;
        if (m_selection.contains(id))
            ++selected;
    }
    // Also covers an empty list and one of only review-only ids, where both counts are 0 and would
    // otherwise compare as all selected.
    if (selected == 0)
        return 0;
    return selected == selectable ? 2 : 1;
}

QList<JunkItem> ScanController::itemsOfCategory(const QString &category) const
{
    if (category.isEmpty())
        return items();
    const auto wanted = fromRawValue<JunkCategory>(category);
    QList<JunkItem> out;
    // An unknown category gives an empty list, unlike the empty text, which means all. Selecting
    // it then changes nothing and its state is 0.
    if (!wanted)
        return out;
    for (const JunkItem &item : items()) {
        if (item.category == *wanted)
            out.append(item);
    }
    return out;
}

void ScanController::setCategorySelected(const QString &category, bool selected)
{
    setSelected(selected, itemsOfCategory(category));
}

int ScanController::categorySelectionState(const QString &category) const
{
    return selectionState(itemsOfCategory(category));
}

void ScanController::selectSafeItems()
{
    setSelection(safeItemIDs(items()));
}

QSet<QUuid> ScanController::safeItemIDs(const QList<JunkItem> &items)
{
    // Chosen among all items of the rule, whatever their risk, and then left out by id. If the
    // newest is not a safe item, it would not have been selected anyway and no other folder is
    // held back in its place.
    const std::optional<JunkItem> newest = newestDeviceSupportItem(items);
    QSet<QUuid> ids;
    for (const JunkItem &item : items) {
        if (item.risk == Risk::safe && !item.reviewOnly && !(newest && newest->id == item.id))
            ids.insert(item.id);
    }
    return ids;
}

std::optional<JunkItem> ScanController::newestDeviceSupportItem(const QList<JunkItem> &items)
{
    // Points into the caller's list, which stays unchanged during the loop; the result is returned
    // as a copy.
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
        // True when both dates are absent or both are present and equal; only then does the name
        // decide.
        const bool sameDate = b.has_value() == c.has_value() && (!b || *b == *c);
        if (sameDate) {
            // On equal dates the later-sorting name wins. Names that compare equal keep the
            // earlier item.
            if (localizedStandardLess(Paths::lastComponent(best->url), Paths::lastComponent(candidate.url)))
                best = &candidate;
        } else if (!b || (c && *b < *c)) {
            // Reached when the dates differ. A candidate with a date beats a best without one, and
            // a candidate without a date loses to a best that has one.
            best = &candidate;
        }
    }
    if (!best)
        return std::nullopt;
    return *best;
}

int ScanController::removeItems(const std::function<bool(const JunkItem &)> &matches)
{
    return int(takeItems(matches).size());
}

QList<JunkItem> ScanController::takeItems(const std::function<bool(const JunkItem &)> &matches)
{
    // Copies are collected before the removal, since afterwards the model no longer holds them.
    // The predicate is passed to the model as well, so it must give the same answer for an item
    // both times.
    QList<JunkItem> taken;
    for (const JunkItem &item : items()) {
        if (matches(item))
            taken.append(item);
    }
    if (taken.isEmpty())
        return taken;
    m_items->removeIf(matches);
    setSelection(m_selection & idsOf(items()));
    // Needed besides setSelection, which returns early when none of the removed items was
    // selected; the item count and totals have changed even then. m_resultOrder is left as it is,
    // so the items can come back.
    publishDerived();
    return taken;
}

int ScanController::putBackItems(const QList<JunkItem> &returning)
{
    const QSet<QUuid> listed = idsOf(items());
    QList<JunkItem> merged = items();
    int added = 0;
    for (const JunkItem &item : returning) {
        // An id found in m_resultOrder belongs to the result now shown, and one missing from the
        // listed ids has been taken off it.
        if (m_resultOrder.contains(item.id) && !listed.contains(item.id)) {
            merged.append(item);
            ++added;
        }
    }
    if (added == 0)
        return 0;
    // The list is always the result less what was taken off, so the result's order holds.
    std::stable_sort(merged.begin(), merged.end(), [this](const JunkItem &a, const JunkItem &b) {
        // With the order A 0, B 1, C 2, D 3 and B taken off, the merged list A, C, D, B sorts back
        // to A, B, C, D. The ids being compared have an entry in the order, so the default of
        // value() does not come into play.
        return m_resultOrder.value(a.id) < m_resultOrder.value(b.id);
    });
    // The selection needs no change: takeItems dropped these ids when the items left.
    setItems(merged);
    return added;
}
