/*
 * Turns found junk into a plan, moves it to the Trash in the background once confirmed, and
 * restores it on request. confirmClean opens a journal, then begin takes the guard's lease and
 * runs a copy of the engine on the pool; the result comes back to a finish method, which updates
 * the scan list and the shown operation before endJob frees the lease. Restores take the same path
 * with a journal of their own. Finished moves, a clean's or a page's, reach the history through
 * landMove. The journal has to exist before the job starts, and a job that begin refuses must give
 * its journal up.
 */
#include "ViewModels/CleanController.h"

#include "Foundation/Background.h"
#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"
#include "Platform/FileStat.h"
#include "Platform/HomeFolder.h"
#include "Platform/Paths.h"
#include "Services/RunningApplications.h"
#include "ViewModels/HistoryModel.h"
#include "ViewModels/ScanController.h"
#include "ViewModels/ScanListModels.h"
#include "Platform/NativePath.h"

#include <algorithm>
#include <cerrno>
#include <utility>

namespace {

// With 8 skipped items the confirmation names five and a last line counts the other 3; with
// exactly 5 there is no such line.
constexpr int shownSkips = 5;

// Nothing is there any more (a missing folder on the way counts too).
bool isGone(const QString &path)
{
    // errno is looked at only after the lookup has failed, so the order of the two tests matters.
    // Another error, such as a denied permission, does not count as gone and leaves the item in
    // the list.
    return !FileStat::info(path) && (errno == ENOENT || errno == ENOTDIR);
}

} // namespace

// --- Creation

CleanController::CleanController(ScanController *scan, HistoryModel *history, CleanGuard *guard, QObject *parent)
    : CleanController(scan, history, guard, Environment::standard(), parent)
{ }

CleanController::CleanController(ScanController *scan, HistoryModel *history, CleanGuard *guard,
                                 Environment environment, QObject *parent)
    : QObject(parent), m_environment(std::move(environment)), m_scan(scan), m_history(history), m_guard(guard)
{
    // A caller may leave either hook empty. Both are filled in before makeCleaner is called below,
    // since calling an empty std::function throws.
    if (!m_environment.runningApps)
        m_environment.runningApps = [] { return runningApplicationBundleIDs(true); };
    if (!m_environment.makeCleaner)
        m_environment.makeCleaner = [](const QString &home) { return CleanerEngine(home); };
    m_cleaner = std::make_unique<CleanerEngine>(m_environment.makeCleaner(HomeFolder::real()));
    m_moves = std::make_shared<JournaledMoves>(this, [this](const CleanOperation &operation,
                                                            const std::shared_ptr<CleanJournal> &journal,
                                                            bool closing) { landMove(operation, journal, closing); });

    // An uninstall elsewhere takes the guard as well: no clean may start meanwhile.
    connect(m_guard, &CleanGuard::busyChanged, this, &CleanController::publishCanClean);
    connect(m_scan, &ScanController::selectionChanged, this, &CleanController::publishCanClean);
    connect(m_scan, &ScanController::itemCountChanged, this, &CleanController::publishCanClean);
    // A new scan takes the last clean's report away, and with the old result the items its
    // cleans took off it.
    connect(m_scan, &ScanController::scanStarted, this, [this] {
        // The taken items belong to the result being replaced; if they were kept, a later restore
        // would put items of the old scan into the new list.
        m_takenItems.clear();
        setLastOperation(std::nullopt);
    });
    // The shown operation is read again from the history, so it loses what was removed there, and
    // goes away when the history no longer holds it.
    connect(m_history, &HistoryModel::recordRemoved, this, [this](const QUuid &operationID) {
        if (m_lastOperation && m_lastOperation->id == operationID)
            setLastOperation(m_history->storedOperation(operationID));
    });
    publishCanClean();
}

CleanController::~CleanController()
{
    // Cleans and restores in flight have already moved files: recorded before going.
    m_moves->close();
    // Only a restore needs this: cleans are recorded through m_moves, closed just above. The
    // result count is checked because a future can finish without a result, and result() may not
    // be called then.
    if (m_isCleaning && m_jobFuture.isValid() && m_job == Job::restore) {
        m_jobFuture.waitForFinished();
        if (m_jobFuture.resultCount() > 0 && m_history)
            m_history->mergeUpdated(m_jobFuture.result(), m_jobJournal);
    }
    // Freed while this object is still whole, and without telling it.
    if (m_guard)
        disconnect(m_guard, nullptr, this, nullptr);
    m_lease.release();
}

// --- Publishing

bool CleanController::canClean() const
{
    return m_scan && !m_scan->selection().isEmpty() && !isGuardBusy() && !m_scan->items().isEmpty();
}

// canClean is computed afresh at each call, so the last announced value is kept just to tell
// whether a signal is due. It is stored before the signal, so a slot that leads back here finds
// nothing more to announce.
void CleanController::publishCanClean()
{
    const bool clean = canClean();
    if (clean == m_publishedCanClean)
        return;
    m_publishedCanClean = clean;
    emit canCleanChanged();
}

void CleanController::setCleaning(bool cleaning)
{
    if (cleaning == m_isCleaning)
        return;
    m_isCleaning = cleaning;
    emit isCleaningChanged();
    publishCanClean();
}

void CleanController::setPendingPlan(std::optional<CleanPlan> plan)
{
    if (plan == m_pendingPlan)
        return;
    m_pendingPlan = std::move(plan);
    emit pendingPlanChanged();
}

void CleanController::setLastOperation(std::optional<CleanOperation> operation)
{
    // The message shares the operation's signal, so an equal operation is no reason to stop while
    // a message is still set. Setting nothing over nothing after a refused clean still clears the
    // text and tells the views.
    if (operation == m_lastOperation && m_lastCleanMessage.isEmpty())
        return;
    m_lastOperation = std::move(operation);
    m_lastCleanMessage.clear();
    emit lastOperationChanged();
}

QVariant CleanController::lastOperationValue() const
{
    return m_lastOperation ? QVariant(ScanListText::operationMap(*m_lastOperation)) : QVariant();
}

// --- Plan

void CleanController::presentPlan(CleanPlan plan)
{
    // A clean whose history cannot be written does not start: the confirmation says why and
    // offers no move.
    QString block;
    // A plan that allows nothing moves nothing, so the history is not asked and the text about the
    // skipped items stays visible.
    if (m_history && !plan.allowed.isEmpty())
        block = m_history->cleanRecordingProblem().value_or(QString());
    const bool changed = block != m_historyBlock;
    m_historyBlock = block;
    // setPendingPlan stays silent for an equal plan, so a changed reason has to be announced here.
    // With a different plan its own signal does that, and the reason is already stored by then.
    if (changed && plan == m_pendingPlan)
        emit pendingPlanChanged();
    setPendingPlan(std::move(plan));
}

void CleanController::prepareClean()
{
    if (!canClean())
        return;
    // The running applications are read at this moment. confirmClean later runs this stored plan
    // and does not make a new one.
    presentPlan(m_cleaner->makePlan(m_scan->selectedItems(), m_environment.runningApps()));
}

void CleanController::prepareCleanItem(const JunkItem &item)
{
    if (isGuardBusy() || !m_scan)
        return;
    const QList<JunkItem> &items = m_scan->items();
    // The caller may hold an item from an earlier list, so its id must still be among the current
    // items.
    const bool found =
        std::any_of(items.cbegin(), items.cend(), [&item](const JunkItem &found) { return found.id == item.id; });
    if (!found)
        return;
    presentPlan(m_cleaner->makePlan({item}, m_environment.runningApps()));
}

void CleanController::prepareCleanItem(const QString &id)
{
    if (!m_scan)
        return;
    // The model's row is used directly as an index into items(), so the two must keep the same
    // order.
    const int row = m_scan->itemModel()->indexOf(id);
    if (row >= 0)
        prepareCleanItem(m_scan->items().at(row));
}

void CleanController::dismissPendingPlan()
{
    setPendingPlan(std::nullopt);
}

QString CleanController::cleanConfirmationMessage() const
{
    // The reason is not cleared when a plan is dismissed, so it counts only while a plan is
    // pending.
    if (m_pendingPlan && !m_historyBlock.isEmpty())
        return m_historyBlock;
    return m_pendingPlan ? cleanConfirmationMessage(*m_pendingPlan) : QString();
}

QString CleanController::cleanConfirmationMessage(const CleanPlan &plan)
{
    QStringList lines;
    if (plan.allowed.isEmpty()) {
        // Nothing would move: say so instead of offering a move of zero items.
        lines.append(localizedText(QStringLiteral("所选项目都不能移入废纸篓，不会移动任何文件。")));
    } else {
        // Held at zero before the unsigned cast: -1 would otherwise become 18446744073709551615
        // bytes.
        const qint64 bytes = std::max<qint64>(0, plan.allowedBytes());
        lines.append(
            formatText(localizedText(QStringLiteral("%lld 项 · %@ 将移入废纸篓，之后可在「删除历史」里恢复。")),
                       {qint64(plan.allowed.size()), formatByteCount(quint64(bytes))}));
    }
    if (!plan.skipped.isEmpty()) {
        lines.append(QString());
        lines.append(formatText(localizedText(QStringLiteral("%lld 项会被跳过：")), {qint64(plan.skipped.size())}));
        const QString itemFormat = localizedText(QStringLiteral("· %@：%@"));
        for (qsizetype i = 0; i < std::min<qsizetype>(shownSkips, plan.skipped.size()); ++i) {
            const CleanPlan::Skip &skip = plan.skipped[i];
            lines.append(
                formatText(itemFormat, {NativePath::display(Paths::lastComponent(skip.item.url)), skip.reason}));
        }
        if (plan.skipped.size() > shownSkips) {
            lines.append(formatText(localizedText(QStringLiteral("· 其余 %lld 项…")),
                                    {qint64(plan.skipped.size() - shownSkips)}));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

// --- The guarded path

bool CleanController::begin(Job job, std::function<QList<CleanOperation>()> work,
                            void (CleanController::*finish)(const QList<CleanOperation> &))
{
    // Returns false before anything has run when there is no guard or its lease is taken; the
    // caller then still owns its journal and must drop it. `work` runs off the main thread, so it
    // should carry copies of what it needs and leave the controller's members alone.
    if (!m_guard)
        return false;
    CleanGuard::Lease lease = m_guard->begin();
    if (!lease)
        return false;
    m_lease = std::move(lease);
    setCleaning(true);
    m_job = job;
    m_jobFuture = Background::runInBackground(
        this, std::move(work),
        [this, finish](const QList<CleanOperation> &result) {
            // Emptied before the finish method runs, while isCleaning is still true, so the
            // destructor cannot find this result and merge it a second time.
            m_jobFuture = {};
            (this->*finish)(result);
        },
        Background::userInitiated);
    return true;
}

// The lease goes last. While isCleaningChanged is handled the guard is still busy, so no slot can
// start another job from there, and canClean can turn true only once the lease is released.
void CleanController::endJob()
{
    setCleaning(false);
    m_lease.release();
}

bool CleanController::isGuardBusy() const
{
    return !m_guard || m_guard->isBusy();
}

// --- Clean

void CleanController::confirmClean()
{
    if (!m_pendingPlan)
        return;
    // A restore or an uninstall started while the question was open: keep asking until it
    // is over.
    if (isGuardBusy())
        return;
    // Copied first, because the next line empties the member. The background work takes its own
    // copy from this one.
    const CleanPlan plan = *m_pendingPlan;
    setPendingPlan(std::nullopt);
    // Nothing to move means no journal, no lease and no cleanFinished; only items that have left
    // the disk are taken off the list.
    if (plan.allowed.isEmpty()) {
        dropVanishedItems(plan.skipped, {});
        return;
    }
    // Write-ahead: without a journal in the history's folder nothing may move.
    const Expected<JournaledMove, QString> move = beginJournaledMove();
    if (!move) {
        // Set by hand, since setLastOperation would clear the message that has to be shown.
        m_lastOperation.reset();
        m_lastCleanMessage = move.error();
        emit lastOperationChanged();
        // Finished as a clean that ran would be: on a later turn.
        QMetaObject::invokeMethod(this, &CleanController::cleanFinished, Qt::QueuedConnection);
        return;
    }
    // The job returns only its operation, so the skipped items wait here for finishClean.
    m_jobSkips = plan.skipped;
    // Noted before the job starts: landMove can show the operation ahead of finishClean, and
    // lastOperationIsOwnClean must already know it then.
    m_ownCleanIDs.insert(move->journal().operationID());
    const CleanerEngine cleaner = *m_cleaner;
    const bool started = begin(
        Job::clean,
        [cleaner, plan, move = *move] {
            const CleanOperation operation = cleaner.execute(plan, move.journal());
            // Hands the operation over for landMove to store, so the record of the clean does not
            // depend on finishClean being reached.
            move.finish(operation);
            return QList<CleanOperation>{operation};
        },
        &CleanController::finishClean);
    if (!started)
        move->abandon();
}

void CleanController::finishClean(const QList<CleanOperation> &result)
{
    // value(0) gives an empty operation for an empty list, where first() would not be allowed.
    const CleanOperation operation = result.value(0);
    QSet<QString> trashedPaths;
    for (const CleanRecord &record : operation.records) {
        if (record.state == CleanRecord::State::trashed)
            trashedPaths.insert(record.originalPath);
    }
    if (m_scan) {
        const QList<JunkItem> taken =
            m_scan->takeItems([&trashedPaths](const JunkItem &item) { return trashedPaths.contains(item.url); });
        // Kept under the operation's id, so that a restore of this clean can list the same items
        // again without a scan.
        if (!taken.isEmpty())
            m_takenItems.insert(operation.id, taken);
    }
    // The exchange leaves the member empty, so these skips cannot be counted again for the next
    // clean.
    dropVanishedItems(std::exchange(m_jobSkips, {}), operation.records);

    // The history holds it already (landMove).
    m_lastOperation = operation;
    m_lastCleanMessage = cleanOutcomeMessage(operation).value_or(QString());
    emit lastOperationChanged();
    // The result is published while the lease is still held, and cleanFinished comes after its
    // release, so a slot of that signal can start the next job.
    endJob();
    emit cleanFinished();
}

void CleanController::dropVanishedItems(const QList<CleanPlan::Skip> &skipped, const QList<CleanRecord> &records)
{
    // A found item that is gone since (skipped or failed for it) is no longer there to clean.
    QSet<QString> gone;
    for (const CleanPlan::Skip &skip : skipped) {
        if (isGone(skip.item.url))
            gone.insert(skip.item.url);
    }
    for (const CleanRecord &record : records) {
        // A record that failed while its file is still there, for example for lack of permission,
        // stays listed and can be tried again. Items dropped here are not kept in m_takenItems, as
        // no restore could bring them back.
        if (record.state == CleanRecord::State::failed && isGone(record.originalPath))
            gone.insert(record.originalPath);
    }
    if (m_scan && !gone.isEmpty())
        m_scan->removeItems([&gone](const JunkItem &item) { return gone.contains(item.url); });
}

// --- Restore

std::optional<CleanOperation> CleanController::currentOperation(const QUuid &id) const
{
    // The stored operation wins over the shown one, which serves only when the history is missing
    // or does not have this id.
    if (m_history) {
        if (auto stored = m_history->storedOperation(id))
            return stored;
    }
    if (m_lastOperation && m_lastOperation->id == id)
        return m_lastOperation;
    return std::nullopt;
}

void CleanController::finishRestore(const QList<CleanOperation> &updated)
{
    if (m_history)
        m_history->mergeUpdated(updated, std::move(m_jobJournal));
    // This lets go of the reference without discarding the journal, unlike dropJobJournal: files
    // may have moved by now, and the journal is their record if the history was not there to merge
    // them.
    m_jobJournal.reset();
    putBackRestoredItems(updated);
    if (!updated.isEmpty())
        setLastOperation(updated.last());
    if (m_scan)
        m_scan->refreshVolume();
    endJob();
    emit restoreFinished();
}

void CleanController::putBackRestoredItems(const QList<CleanOperation> &updated)
{
    QList<JunkItem> back;
    for (const CleanOperation &operation : updated) {
        const auto taken = m_takenItems.find(operation.id);
        if (taken == m_takenItems.end())
            continue;
        // Only a file back at its own place is the item found there; one put back under
        // another name (its place was taken meanwhile) waits for the next scan.
        QSet<QString> returned;
        for (const CleanRecord &record : operation.records) {
            if (record.state != CleanRecord::State::restored)
                continue;
            const QString original = Paths::standardize(record.originalPath);
            // A record without a restored path counts as back in its place. One restored from
            // "/a/x" to "/a/x 2" does not match and is left out. Both sides are standardized, so
            // two spellings of one path compare equal.
            if (record.restoredPath.value_or(original) == original)
                returned.insert(original);
        }
        QList<JunkItem> &items = taken.value();
        // erase returns the next item, so the iterator advances only when nothing was erased. If a
        // clean took three items and one comes back, the other two stay for a later restore.
        for (auto item = items.begin(); item != items.end();) {
            if (returned.contains(Paths::standardize(item->url))) {
                back.append(*item);
                item = items.erase(item);
            } else {
                ++item;
            }
        }
        // Erasing the entry ends the life of the list `items` refers to, so this has to come after
        // its last use.
        if (items.isEmpty())
            m_takenItems.erase(taken);
    }
    if (m_scan && !back.isEmpty())
        m_scan->putBackItems(back);
}

void CleanController::undoLastOperation()
{
    if (m_lastOperation)
        restoreOperation(m_lastOperation->id);
}

void CleanController::restoreOperation(const QUuid &operationID)
{
    restore(operationID, std::nullopt);
}

void CleanController::restoreOperation(const QString &operationID)
{
    restoreOperation(ScanListText::idFromText(operationID));
}

void CleanController::restoreRecords(const QUuid &operationID, const QSet<QUuid> &recordIDs)
{
    restore(operationID, recordIDs);
}

void CleanController::restore(const QUuid &operationID, const std::optional<QSet<QUuid>> &recordIDs)
{
    // The reason kept is the last request's only.
    setRestoreProblem(QString());
    // Checked before the journal is opened, so a request that is ignored leaves no journal behind.
    if (isGuardBusy())
        return;
    const auto operation = currentOperation(operationID);
    if (!operation || !operation->hasTrashedRecords())
        return;
    const std::shared_ptr<CleanJournal> written = beginRestoreJournal();
    if (!written)
        return;
    const CleanerEngine cleaner = *m_cleaner;
    const bool started = begin(
        Job::restore,
        [cleaner, operation = *operation, recordIDs, written] {
            return QList<CleanOperation>{cleaner.restore(operation, recordIDs, *written)};
        },
        &CleanController::finishRestore);
    if (!started)
        dropJobJournal();
}

void CleanController::dropJobJournal()
{
    if (m_jobJournal)
        m_jobJournal->discard();
    m_jobJournal.reset();
}

std::shared_ptr<CleanJournal> CleanController::beginRestoreJournal()
{
    // Written ahead like a clean: a restore the history cannot record would be taken for an
    // emptied Trash at the next start, so without a journal nothing moves.
    if (!m_history) {
        setRestoreProblem(HistoryModel::missingHistoryMessage());
        return {};
    }
    auto journal = m_history->beginRestoreJournal();
    if (!journal) {
        setRestoreProblem(journal.error());
        return {};
    }
    setRestoreProblem(QString());
    // Shared by two holders: the background work writes to it, and the member lets finishRestore
    // or the destructor pass it to the history along with the result.
    m_jobJournal = journal.value();
    return m_jobJournal;
}

void CleanController::setRestoreProblem(const QString &problem)
{
    if (problem == m_restoreProblem)
        return;
    m_restoreProblem = problem;
    emit restoreProblemChanged();
}

void CleanController::restoreAll()
{
    setRestoreProblem(QString());
    // The targets are copies, so the history may change while the job runs. All of them go under
    // one lease and one journal, and finishRestore gets them back in one result.
    QList<CleanOperation> targets;
    if (m_history) {
        for (const CleanOperation &operation : m_history->operations()) {
            if (operation.hasTrashedRecords())
                targets.append(operation);
        }
    }
    if (isGuardBusy() || targets.isEmpty())
        return;
    const std::shared_ptr<CleanJournal> written = beginRestoreJournal();
    if (!written)
        return;
    const CleanerEngine cleaner = *m_cleaner;
    const bool started = begin(
        Job::restore, [cleaner, targets, written] { return cleaner.restoreAll(targets, *written); },
        &CleanController::finishRestore);
    if (!started)
        dropJobJournal();
}

void CleanController::recordOperation(const CleanOperation &operation)
{
    // An operation without records is ignored altogether, so it does not replace the one on show.
    if (operation.records.isEmpty())
        return;
    if (m_history)
        m_history->append(operation);
    setLastOperation(operation);
    if (m_scan)
        m_scan->refreshVolume();
}

void CleanController::landMove(const CleanOperation &operation, const std::shared_ptr<CleanJournal> &journal,
                               bool closing)
{
    // Without the history the journal stays for the recovery at the next start.
    if (m_history)
        m_history->append(operation, journal);
    // During destruction only the history is updated; signals and the scan's volume are left alone
    // because the controller is going away.
    if (closing)
        return;
    setLastOperation(operation);
    if (m_scan)
        m_scan->refreshVolume();
}

std::optional<QString> CleanController::recordingProblem()
{
    return m_history ? m_history->cleanRecordingProblem() : HistoryModel::missingHistoryMessage();
}

Expected<JournaledMove, QString> CleanController::beginJournaledMove()
{
    if (!m_history)
        return Unexpected{HistoryModel::missingHistoryMessage()};
    auto journal = m_history->beginCleanJournal();
    if (!journal)
        return Unexpected{journal.error()};
    return m_moves->open(journal.value());
}

Expected<JournaledMove, PlatformError> CleanController::beginJournaledDeletion()
{
    if (!m_history)
        return Unexpected{PlatformError::fromErrno(ENOENT, PlatformError::FileOperation::write, QString())};
    // Begun directly beside the history's file and not through the history model, which is why
    // errors arrive as a PlatformError and not as translated text.
    auto journal = CleanJournal::beginDeletion(m_history->store().fileURL());
    if (!journal)
        return Unexpected{journal.error()};
    return m_moves->open(journal.value());
}

bool CleanController::startJournaledMove(CleanController *controller,
                                         const std::function<void(const QString &)> &refuse,
                                         const std::function<bool(const JournaledMove &)> &start)
{
    const Expected<JournaledMove, QString> move =
        controller ? controller->beginJournaledMove()
                   : Expected<JournaledMove, QString>(Unexpected{HistoryModel::missingHistoryMessage()});
    if (!move) {
        refuse(move.error());
        return false;
    }
    // `refuse` is not called when `start` returns false, so `start` has to report its own reason.
    // The move is abandoned here, and `start` should not do that itself.
    const bool started = start(*move);
    if (!started)
        move->abandon();
    return started;
}
