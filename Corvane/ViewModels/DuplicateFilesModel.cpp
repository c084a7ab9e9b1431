/*
 * Searches folders for duplicate files on a background task, lists the copies found and moves
 * chosen ones to the Trash. A search runs from scan through the task to finishSearch, and its
 * items enter the lists through setItems, which regroups them into cleanable and protected copies.
 * Both cleans end in finishClean, which drops the trashed items, clears the selection, saves the
 * cache and then announces the result. The item list, m_selection and m_isCleaning are the shared
 * state: groups and counts are derived from the items, and m_isCleaning keeps a second clean or a
 * change of roots from starting meanwhile.
 */
#include "ViewModels/DuplicateFilesModel.h"

#include "Platform/HomeFolder.h"
#include "Platform/Paths.h"
#include "Foundation/Saturating.h"
#include "Services/DuplicateResultCache.h"
#include "Services/DuplicateScanner.h"
#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "Services/RunningApplications.h"
#include "Foundation/TextFormat.h"
#include "ViewModels/HistoryModel.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <chrono>

namespace {

constexpr auto progressInterval = std::chrono::milliseconds(200);

// Counts the entries a search looked at and reports the count through the task at most
// every progressInterval. Used on the searching thread only.
class VisitCounter
{
public:
    explicit VisitCounter(const TaskReporter<qint64> &reporter) : m_reporter(reporter) { }

    void visit()
    {
        ++m_visited;
        flush();
    }

    // Reports a count not yet reported once the interval has passed.
    void flush()
    {
        if (m_visited == m_reported)
            return;
        const auto now = std::chrono::steady_clock::now();
        // m_reported starts at -1, so the first call reports at once, even a count of 0. If 1 was
        // just reported, visits 2 to 500 within the next 200 ms only raise m_visited; the first
        // call after that reports the total reached.
        if (m_reported >= 0 && now - m_lastReport < progressInterval)
            return;
        m_lastReport = now;
        m_reported = m_visited;
        m_reporter.report(m_visited);
    }

private:
    // Held by reference, so a counter must not outlive the reporter it was given.
    const TaskReporter<qint64> &m_reporter;
    qint64 m_visited = 0;
    qint64 m_reported = -1;
    std::chrono::steady_clock::time_point m_lastReport;
};

QString movedMessage(const CleanOperation &operation)
{
    // The byte count is clamped before the unsigned conversion: -1 would otherwise become
    // 18446744073709551615.
    return formatText(localizedText(QStringLiteral("已移入废纸篓 %lld 项 · %@")),
                      {qint64(operation.trashedCount()),
                       formatByteCount(quint64(std::max<qint64>(0, operation.bytes)))});
}

} // namespace

// --- Creation

DuplicateFilesModel::DuplicateFilesModel(QObject *parent) : DuplicateFilesModel(Environment::standard(), parent) { }

DuplicateFilesModel::DuplicateFilesModel(Environment environment, QObject *parent)
    : QObject(parent),
      m_environment(std::move(environment)),
      m_items(new JunkItemListModel(this)),
      m_groups(new DuplicateGroupListModel(this)),
      m_protectedGroups(new DuplicateGroupListModel(this))
{
    m_home = Paths::standardize(m_environment.home.isEmpty() ? HomeFolder::real() : m_environment.home);
    if (!m_environment.runningApps)
        m_environment.runningApps = [] { return runningApplicationBundleIDs(true); };
    if (!m_environment.search) {
        m_environment.search = [](const QStringList &roots, const ScanHooks &hooks) {
            return DuplicateScanner::scan(roots, DuplicateScanner::standardMinimumSize,
                                          DuplicateScanner::standardMaximumFiles, hooks);
        };
    }
    // Built from the standardized home and needed before loadCache: publishing cached items asks
    // this engine's protector which of them are cleanable.
    m_cleaner = std::make_unique<CleanerEngine>(m_home, m_environment.providers, m_environment.fileManager);

    loadCache();
}

DuplicateFilesModel::~DuplicateFilesModel()
{
    // The searches are cancelled and waited for as their tasks go.
    // A clean in flight reaches the history through its move; its caller still hears of it.
    if (m_isCleaning && m_cleanFuture.isValid()) {
        // The background work may still be moving files. The completion is called from here
        // because the normal finishing callback belongs to a model that is going away.
        m_cleanFuture.waitForFinished();
        if (m_cleanFuture.resultCount() > 0 && !m_cleanFuture.result().records.isEmpty() && m_cleanCompletion)
            m_cleanCompletion(m_cleanFuture.result());
    }
}

QString DuplicateFilesModel::cacheURL() const
{
    return m_environment.cacheFileURL.isEmpty() ? DuplicateResultCache::defaultFileURL() : m_environment.cacheFileURL;
}

bool DuplicateFilesModel::cacheEnabled() const
{
    // A value set in the environment wins either way; the process-wide switch is asked only when
    // none is set.
    return m_environment.cacheEnabled.value_or(!DuplicateResultCache::disabledByEnvironment());
}

// --- Publishing

void DuplicateFilesModel::setPhase(Phase phase, const QString &message)
{
    if (phase == m_phase && message == m_phaseMessage)
        return;
    // Both members change before the signal, so a slot reads the new pair. Callers that pass no
    // message clear the old one.
    m_phase = phase;
    m_phaseMessage = message;
    emit phaseChanged();
}

void DuplicateFilesModel::setItems(const QList<JunkItem> &items)
{
    if (items == m_items->items())
        return;
    m_items->setItems(items);
    // The groups and both counts are rebuilt before itemsChanged, since the properties notified by
    // that signal read them.
    rebuildGroups();
    emit itemsChanged();
    emit selectionChanged();
}

void DuplicateFilesModel::rebuildGroups()
{
    const QList<JunkItem> cleanable = cleanableItems();
    const QList<JunkItem> guarded = protectedItems();
    m_cleanableCount = int(cleanable.size());
    // These count copies, not groups: two kept files with three cleanable copies each give 6. An
    // item in neither list is counted in neither number.
    m_protectedCount = int(guarded.size());
    m_groups->setGroups(groups(cleanable), m_selection);
    m_protectedGroups->setGroups(groups(guarded), m_selection);
}

void DuplicateFilesModel::setCleaning(bool cleaning)
{
    if (cleaning == m_isCleaning)
        return;
    m_isCleaning = cleaning;
    emit isCleaningChanged();
}

void DuplicateFilesModel::setLastMessage(std::optional<QString> message)
{
    if (message == m_lastMessage)
        return;
    m_lastMessage = std::move(message);
    emit lastMessageChanged();
}

void DuplicateFilesModel::setSelection(const QSet<QUuid> &selection)
{
    // Only what the clean moves can be chosen: the protected copies go through their own sheet.
    QSet<QUuid> movable;
    for (const JunkItem &item : cleanableItems()) {
        if (selection.contains(item.id))
            movable.insert(item.id);
    }
    // Compares the filtered set, not the requested one, so asking for a protected or unknown id on
    // top of the current selection changes nothing and emits nothing.
    if (movable == m_selection)
        return;
    m_selection = movable;
    publishSelection();
}

void DuplicateFilesModel::publishSelection()
{
    m_items->setSelection(m_selection);
    m_groups->setSelection(m_selection);
    m_protectedGroups->setSelection(m_selection);
    emit selectionChanged();
}

// --- Search

void DuplicateFilesModel::scan(const QStringList &roots)
{
    if (roots.isEmpty() || m_phase == Scanning)
        return;
    // A finished search stays in m_search until the next one starts, so it is also put aside here.
    retireSearch();

    setPhase(Scanning);
    setItems({});
    setSelection({});
    setLastMessage(std::nullopt);

    m_scannedEntries = 0;
    emit progressChanged();

    m_search = std::make_unique<SearchTask>(this);
    m_search->onProgress([this](const qint64 &visited) {
        if (visited != m_scannedEntries) {
            m_scannedEntries = visited;
            emit progressChanged();
        }
    });
    m_search->onFinished([this](const ScanOutcome &outcome) { finishSearch(outcome); });
    // The roots and the search function are copied into the task, so the pool thread does not read
    // the model's members.
    m_search->start([roots, search = m_environment.search](const TaskReporter<qint64> &reporter) {
        VisitCounter counter(reporter);
        ScanHooks hooks;
        // Cancellation checks also flush the counter, so a count held back by the interval can
        // still go out while no new entry is visited. The hooks refer to locals of this lambda and
        // are valid only until search returns.
        hooks.isCancelled = [&] {
            counter.flush();
            return reporter.isCancelled();
        };
        hooks.visit = [&] { counter.visit(); };
        return search(roots, hooks);
    });
}

void DuplicateFilesModel::retireSearch()
{
    if (!m_search)
        return;
    // Nothing of it is published any more; it goes once its work has ended, never from
    // inside one of its own notices.
    m_search->detach();
    m_search->cancel();
    // Taken before the move empties m_search. The callback uses the pointer only to find its own
    // entry, as several retired searches can be waiting at the same time.
    SearchTask *task = m_search.get();
    m_retiredSearches.push_back(std::move(m_search));
    Background::whenFinished(this, task->future(), [this, task](const ScanOutcome &) {
        std::erase_if(m_retiredSearches, [task](const auto &retired) { return retired.get() == task; });
    });
}

void DuplicateFilesModel::startScan(AppSettings *settings)
{
    if (settings)
        scan(settings->duplicateRoots());
}

void DuplicateFilesModel::finishSearch(const ScanOutcome &outcome)
{
    // Only the current search gets here: an abandoned or replaced one was detached.
    m_scannedEntries = 0;
    emit progressChanged();

    // Items go in before the phase changes, so whoever reacts to Finished finds the result in
    // place. The selection is still empty from scan.
    setItems(outcome.items);
    setPhase(Finished);
    // Only the first warning is shown; with no warnings the message is cleared.
    setLastMessage(outcome.warnings.isEmpty() ? std::nullopt
                                              : std::optional<QString>(outcome.warnings.first().message));
    saveCache();
    emit scanFinished();
}

void DuplicateFilesModel::cancelScan()
{
    // The cache is not written on this path, so abandoning a search does not replace the result
    // saved earlier.
    if (m_search && !m_search->isFinished())
        retireSearch();
    if (m_scannedEntries != 0) {
        m_scannedEntries = 0;
        emit progressChanged();
    }
    setPhase(Idle);
}

void DuplicateFilesModel::waitForScan()
{
    if (!m_search)
        return;
    // This covers the work alone; finishSearch still has to run from the event loop. m_search is
    // checked again on each pass because a processed event may retire it.
    m_search->wait();
    // Delivers the task's queued notice.
    while (m_search && !m_search->isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// --- Result

QList<JunkItem> DuplicateFilesModel::cleanableItems() const
{
    QList<JunkItem> result;
    for (const JunkItem &item : items()) {
        if (m_cleaner->protector().isCleanable(item.url))
            result.append(item);
    }
    return result;
}

QList<JunkItem> DuplicateFilesModel::protectedItems() const
{
    QList<JunkItem> result;
    const QStringList personal = DuplicateCleaner::personalFolders(m_home);
    for (const JunkItem &item : items()) {
        // Testing for not cleanable first keeps this list and cleanableItems apart, so no item
        // appears in both group lists.
        if (!m_cleaner->protector().isCleanable(item.url)
            && DuplicateCleaner::isRemovableDuplicate(item, m_home, personal))
            result.append(item);
    }
    return result;
}

qint64 DuplicateFilesModel::totalBytes() const
{
    return totalAllocatedSize(items());
}

QList<DuplicateGroup> DuplicateFilesModel::groups(const QList<JunkItem> &items)
{
    return DuplicateCleaner::groups(items);
}

// --- Selection

QList<JunkItem> DuplicateFilesModel::selectedItems() const
{
    QList<JunkItem> result;
    for (const JunkItem &item : items()) {
        if (m_selection.contains(item.id))
            result.append(item);
    }
    return result;
}

qint64 DuplicateFilesModel::selectedBytes() const
{
    // This is a different sum from the allocated sizes in totalBytes, so the two figures need not
    // agree.
    return totalPromisedBytes(selectedItems());
}

void DuplicateFilesModel::toggle(const QUuid &id)
{
    QSet<QUuid> selection = m_selection;
    // remove returns false when the id was not selected, and only then is it added. Adding a
    // protected id has no effect, since setSelection drops it again.
    if (!selection.remove(id))
        selection.insert(id);
    setSelection(selection);
}

void DuplicateFilesModel::toggle(const QString &id)
{
    const QUuid uuid = ScanListText::idFromText(id);
    if (!uuid.isNull())
        toggle(uuid);
}

bool DuplicateFilesModel::isSelected(const QString &id) const
{
    return m_selection.contains(ScanListText::idFromText(id));
}

void DuplicateFilesModel::selectAll()
{
    QSet<QUuid> selection;
    for (const JunkItem &item : items())
        selection.insert(item.id);
    // setSelection keeps the cleanable ones: of five items with two protected, three end up
    // selected.
    setSelection(selection);
}

void DuplicateFilesModel::clearSelection()
{
    setSelection({});
}

// --- Clean

void DuplicateFilesModel::cleanSelected(Completion onComplete)
{
    const QList<JunkItem> selected = selectedItems();
    if (selected.isEmpty() || m_isCleaning)
        return;
    // Set before planning, so a slot or a second click cannot start another clean. Each early
    // return below has to reset it.
    setCleaning(true);

    const CleanPlan plan = DuplicateCleaner::guardPlan(m_cleaner->makePlan(selected, m_environment.runningApps()));
    // When the plan allows nothing, the first skip reason becomes the message; onComplete is not
    // called and cleanFinished is not emitted.
    if (plan.allowed.isEmpty()) {
        setCleaning(false);
        const QString reason =
            plan.skipped.isEmpty() ? localizedText(QStringLiteral("没有可处理的文件。")) : plan.skipped.first().reason;
        setLastMessage(formatText(localizedText(QStringLiteral("没有文件被移入废纸篓：%@")), {reason}));
        return;
    }

    const std::optional<JournaledMove> move = beginMove();
    if (!move) {
        setCleaning(false);
        return;
    }
    // Kept in a member rather than in the callback so that the destructor can reach it if the
    // model goes first.
    m_cleanCompletion = std::move(onComplete);
    m_cleanFuture = Background::runInBackground(
        this,
        [engine = *m_cleaner, plan, move = *move] {
            const CleanOperation operation = DuplicateCleaner::executeGuarded(engine, plan, move.journal());
            // Handed over here, so that the history gets it whether this model lives or not.
            move.finish(operation);
            return operation;
        },
        [this](const CleanOperation &operation) {
            // The future and the completion are both emptied before finishClean runs, so the
            // completion is not called a second time by the destructor.
            m_cleanFuture = {};
            const Completion completion = std::exchange(m_cleanCompletion, {});
            finishClean(operation, completion,
                        localizedText(QStringLiteral("没有文件被移入废纸篓，可能已被移除或位于受保护目录。")));
        },
        Background::userInitiated);
}

void DuplicateFilesModel::cleanProtected(const QList<JunkItem> &copies, Completion onComplete)
{
    // Too many copies are refused as a whole, not cut down: 20 are taken, 21 do nothing and leave
    // no message.
    if (copies.isEmpty() || copies.size() > protectedCleanLimit || m_isCleaning)
        return;
    QSet<QUuid> protectedIDs;
    // Worked out again from the current items, so a copy that has left the result or is no longer
    // protected is not accepted.
    for (const JunkItem &item : protectedItems())
        protectedIDs.insert(item.id);
    const QList<JunkItem> accepted =
        DuplicateCleaner::acceptedProtectedCopies(copies, protectedIDs, m_home, protectedCleanLimit);
    if (accepted.isEmpty()) {
        setLastMessage(localizedText(QStringLiteral("没有可移入废纸篓的受保护文件，保留副本可能已不存在。")));
        return;
    }
    // Comes before setCleaning, so a refusal has no flag to reset; beginMove has already set the
    // message.
    const std::optional<JournaledMove> move = beginMove();
    if (!move)
        return;
    setCleaning(true);
    const CleanOperation operation =
        DuplicateCleaner::moveProtectedCopies(accepted, m_cleaner->fileManager(), QDateTime::currentDateTimeUtc(),
                                              move->journal());
    move->finish(operation);
    finishClean(operation, onComplete,
                localizedText(QStringLiteral("没有文件被移入废纸篓，可能已被移除或保留副本不可用。")));
}

std::optional<JournaledMove> DuplicateFilesModel::beginMove()
{
    // Without a move source the result is an error, so neither kind of clean moves a file that the
    // history could not record.
    auto move = m_environment.beginMove
                    ? m_environment.beginMove()
                    : Expected<JournaledMove, QString>(Unexpected{HistoryModel::missingHistoryMessage()});
    if (!move) {
        setLastMessage(move.error());
        return std::nullopt;
    }
    return *move;
}

void DuplicateFilesModel::cleanProtected(const QStringList &ids)
{
    QHash<QUuid, JunkItem> byID;
    for (const JunkItem &item : items())
        byID.insert(item.id, item);
    QList<JunkItem> copies;
    // Unknown ids are skipped, but a repeated id is added each time and counts towards the limit.
    for (const QString &text : ids) {
        const auto found = byID.constFind(ScanListText::idFromText(text));
        if (found != byID.cend())
            copies.append(*found);
    }
    cleanProtected(copies);
}

void DuplicateFilesModel::finishClean(const CleanOperation &operation, const Completion &onComplete,
                                      const QString &emptyMessage)
{
    // The history holds it already (the move handed it over).
    if (!operation.records.isEmpty() && onComplete)
        onComplete(operation);
    // Runs after the completion, which therefore still sees the trashed copies in the items and
    // isCleaning as true.
    removeTrashed(operation);
    // A protected clean ends here too, so it also clears what was selected for the normal clean.
    setSelection({});
    setCleaning(false);
    saveCache();
    // Decided by the trashed count, not by the records: an operation whose records all have
    // another state shows emptyMessage.
    setLastMessage(operation.trashedCount() > 0 ? movedMessage(operation) : emptyMessage);
    emit cleanFinished(operation.records.isEmpty() ? QVariantMap() : ScanListText::operationMap(operation));
}

void DuplicateFilesModel::removeTrashed(const CleanOperation &operation)
{
    QSet<QString> trashed;
    for (const CleanRecord &record : operation.records) {
        if (record.state == CleanRecord::State::trashed)
            trashed.insert(record.originalPath);
    }
    if (trashed.isEmpty())
        return;
    QList<JunkItem> kept;
    for (const JunkItem &item : items()) {
        // Matched by exact path against the records marked trashed; copies with any other outcome
        // stay listed.
        if (!trashed.contains(item.url))
            kept.append(item);
    }
    setItems(kept);
}

void DuplicateFilesModel::keepWithinRoots(const QStringList &roots)
{
    if (m_isCleaning)
        return;
    QStringList folders;
    for (const QString &root : roots)
        folders.append(Paths::standardize(root));
    const auto listed = [&folders](const QString &path) {
        const QString standardized = Paths::standardize(path);
        return std::any_of(folders.cbegin(), folders.cend(), [&standardized](const QString &folder) {
            return Paths::isSameOrInside(standardized, folder);
        });
    };
    QList<JunkItem> kept;
    QSet<QUuid> keptIDs;
    for (const JunkItem &item : items()) {
        // Both ends must be listed: with only /a left, a copy in /a whose kept file is in /b goes.
        // A copy without a kept file is judged by its own path, and an empty list of roots drops
        // everything.
        if (listed(item.url) && (!item.relatedPath || listed(*item.relatedPath))) {
            kept.append(item);
            keptIDs.insert(item.id);
        }
    }
    // kept is a subset of the items, so equal sizes mean nothing was dropped.
    if (kept.size() == items().size())
        return;
    // Trimmed before setItems, so the rebuilt groups and the signal's listeners do not see ids of
    // dropped copies.
    m_selection &= keptIDs;
    setItems(kept);
    // Called directly because setSelection would find m_selection already up to date and return
    // without telling the lists.
    publishSelection();
    saveCache();
}

void DuplicateFilesModel::waitForClean()
{
    if (!m_cleanFuture.isValid())
        return;
    m_cleanFuture.waitForFinished();
    // The end of the work is not the end of the clean: the flag falls in finishClean, which the
    // event loop still has to deliver.
    while (m_isCleaning)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// --- Cache

void DuplicateFilesModel::saveCache() const
{
    if (!cacheEnabled())
        return;
    DuplicateResultCache::save(cacheURL(), items(), QDateTime::currentDateTimeUtc());
}

void DuplicateFilesModel::loadCache()
{
    if (!cacheEnabled())
        return;
    // The standard cache takes over a result left in the data folder by earlier versions.
    if (m_environment.cacheFileURL.isEmpty())
        DuplicateResultCache::adoptLegacyFile(DuplicateResultCache::legacyFileURL(), cacheURL());
    const auto cached = DuplicateResultCache::load(cacheURL());
    if (!cached)
        return;
    // Nothing is selected after loading, since the cache supplies items only. An empty cached list
    // leaves the phase at Idle.
    setItems(*cached);
    if (!cached->isEmpty())
        setPhase(Finished);
}
