/*
 * Keeps the clean history in step between its store on disk, the list model on view and the
 * journals of cleans and restores. Construction first looks for journals left behind and has their
 * contents recovered in the background. A clean or restore asks for a journal first, then hands it
 * to append() or mergeUpdated() with the outcome. Paths gather in m_unsettledJournals until the
 * store has no unsaved changes, and only then does settleJournals() discard the files. Changes to
 * the store end in publishOperations(), which refreshes the list and the problem text.
 */
#include "ViewModels/HistoryModel.h"

#include "Foundation/Background.h"
#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"
#include "Platform/HomeFolder.h"
#include "Platform/Trash.h"
#include "Services/AppUninstall.h"

#include <cerrno>

namespace {

// A load problem and a save problem can stand together, one per line; the result is empty when
// there is neither.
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

HistoryModel::HistoryModel(CleanGuard *guard, QObject *parent)
    : HistoryModel(guard, Environment::standard(), parent) { }

HistoryModel::HistoryModel(CleanGuard *guard, Environment environment, QObject *parent)
    : QObject(parent),
      m_environment(std::move(environment)),
      m_operationModel(new OperationListModel(this)),
      m_guard(guard)
{
    m_store = std::make_unique<OperationStore>(m_environment.historyFileURL.isEmpty() ? OperationStore::defaultFileURL()
                                                                                      : m_environment.historyFileURL,
                                               m_environment.historyClock);
    // Recovery only starts here; the publish below shows what the store already holds, and
    // finishRecovery() publishes again once the rest has landed.
    recoverInterruptedCleans();
    publishOperations();
}

void HistoryModel::recoverInterruptedCleans()
{
    // Reading the journals and the Trash may take a while: not on this thread. Nothing may
    // move (and no refresh runs) until what they hold has landed.
    if (!CleanJournal::anyLeftBehind(m_store->fileURL()))
        return;
    // Without a guard the lease stays empty, and the refreshing flag is then what holds
    // refreshHistory() back.
    if (m_guard)
        m_recoveryLease = m_guard->begin();
    setRefreshingHistory(true);
    // The paths and the check are copied into locals so that the background work reads no member
    // of this object.
    const QString historyFile = m_store->fileURL();
    const QString homeTrash =
        m_environment.homeTrashFolder.isEmpty() ? Trash::defaultHomeTrashFolder() : m_environment.homeTrashFolder;
    CleanJournal::RemovalCheck removals = m_environment.journalRemovals;
    if (!removals)
        removals = AppUninstall::flatpakRemovalCheck(Flatpak::Environment::installed(), HomeFolder::real());
    // The future is kept so that the destructor can wait for it and land its result.
    m_recovery = Background::runInBackground(
        this,
        [historyFile, homeTrash, removals] {
            CleanJournal::recoverDeletions(historyFile);
            return Recovery{CleanJournal::recover(historyFile, homeTrash, nullptr, removals),
                            CleanJournal::recoverRestores(historyFile, homeTrash)};
        },
        [this](const Recovery &recovery) { finishRecovery(recovery); }, Background::userInitiated);
}

void HistoryModel::finishRecovery(const Recovery &recovery)
{
    // Clearing the future marks the result as taken; otherwise the destructor would land it a
    // second time.
    m_recovery = {};
    m_unsettledJournals.append(CleanJournal::land(*m_store, recovery.cleans, recovery.restores));
    // Released only after land() has put the recovered records into the store, so that no clean
    // starts from a history that lacks them.
    m_recoveryLease.release();
    setRefreshingHistory(false);
    publishOperations();
    emit historyRefreshed();
}

// A journal is the fallback for a record not yet on disk. If saving fails after append(), its path
// stays in the list, and a later retryHistorySave() that succeeds lets this method discard it.
void HistoryModel::settleJournals()
{
    if (m_store->hasUnsavedChanges() || m_unsettledJournals.isEmpty())
        return;
    for (const QString &path : std::as_const(m_unsettledJournals))
        CleanJournal::discardFile(path);
    m_unsettledJournals.clear();
}

// The text tells the user that no file was moved, so it fits only failures met before any move
// begins.
QString HistoryModel::notRecordedMessage(const QString &reason)
{
    return formatText(localizedText(QStringLiteral("清理历史无法写入，未移动任何文件：%@")), {reason});
}

namespace {

QString notRecordedText(const QString &reason)
{
    return HistoryModel::notRecordedMessage(reason);
}

} // namespace

// An empty result means that writing may go on; a text is the reason to stop. On failure the list
// and problem text are published again, as the attempt may have changed what the store reports.
std::optional<QString> HistoryModel::prepareHistoryForWrite()
{
    if (!m_store->prepareForWrite())
        return std::nullopt;
    publishOperations();
    return notRecordedText(
        localizedText(QStringLiteral("原有的历史文件无法读取，也无法移到一旁；为保留它，未写入新的历史。")));
}

// The history is checked before the journal is created, so a history that cannot be written leaves
// no new journal behind. Either failure comes back as a text ready to show.
Expected<std::shared_ptr<CleanJournal>, QString> HistoryModel::beginCleanJournal()
{
    if (auto problem = prepareHistoryForWrite())
        return Unexpected{*problem};
    auto journal = CleanJournal::begin(m_store->fileURL());
    if (!journal)
        return Unexpected{notRecordedText(journal.error().localizedDescription)};
    return journal.value();
}

// Passes the same history check as beginCleanJournal() but opens the restore kind of journal,
// which recovery reads separately.
Expected<std::shared_ptr<CleanJournal>, QString> HistoryModel::beginRestoreJournal()
{
    if (auto problem = prepareHistoryForWrite())
        return Unexpected{*problem};
    auto journal = CleanJournal::beginRestore(m_store->fileURL());
    if (!journal)
        return Unexpected{notRecordedText(journal.error().localizedDescription)};
    return journal.value();
}

// Builds the "no such file" text from the error code alone, without touching the disk.
QString HistoryModel::missingHistoryMessage()
{
    return notRecordedText(
        PlatformError::fromErrno(ENOENT, PlatformError::FileOperation::write, QString()).localizedDescription);
}

// Answers in advance whether a clean could be recorded, without opening a journal. Empty means
// that no problem was found.
std::optional<QString> HistoryModel::cleanRecordingProblem()
{
    if (auto problem = prepareHistoryForWrite())
        return problem;
    if (auto error = CleanJournal::checkWritable(m_store->fileURL()))
        return notRecordedText(error->localizedDescription);
    return std::nullopt;
}

HistoryModel::~HistoryModel()
{
    // Lands what the recovery found, if it is still running: its journals stay otherwise.
    if (m_recovery.isValid()) {
        // This blocks until the background work ends. A run that was cancelled may have no result,
        // and asking for one would then be an error, hence the count.
        m_recovery.waitForFinished();
        if (m_recovery.resultCount() > 0)
            CleanJournal::land(*m_store, m_recovery.result().cleans, m_recovery.result().restores);
    }
}

bool HistoryModel::isGuardBusy() const
{
    return m_guard && m_guard->isBusy();
}

quint64 HistoryModel::guardGeneration() const
{
    // Without a guard the value is 0 at both ends of a refresh, so the comparison in
    // finishRefresh() still holds.
    return m_guard ? m_guard->generation() : 0;
}

void HistoryModel::setRefreshingHistory(bool refreshing)
{
    if (refreshing == m_isRefreshingHistory)
        return;
    m_isRefreshingHistory = refreshing;
    emit isRefreshingHistoryChanged();
}

void HistoryModel::publishOperations()
{
    // The list is handed over on each call, while the problem signal goes out only when its text
    // differs.
    m_operationModel->setOperations(m_store->operations());
    const QString problem = joinedProblems(*m_store);
    if (problem != m_historyProblem) {
        m_historyProblem = problem;
        emit historyProblemChanged();
    }
}

QVariantMap HistoryModel::operation(const QString &operationID) const
{
    // An unknown id gives row -1 and so an empty map.
    const int row = m_operationModel->indexOf(operationID);
    return row >= 0 ? m_operationModel->get(row) : QVariantMap();
}

// Searches the store itself, not the list model, and returns a copy that stays valid when the
// store changes.
std::optional<CleanOperation> HistoryModel::storedOperation(const QUuid &id) const
{
    for (const CleanOperation &operation : m_store->operations()) {
        if (operation.id == id)
            return operation;
    }
    return std::nullopt;
}

void HistoryModel::append(const CleanOperation &operation, std::shared_ptr<CleanJournal> journal)
{
    // The record goes in before its journal is listed for discarding. In the other order,
    // settleJournals() could drop the journal while the record existed only in memory.
    m_store->append(operation);
    if (journal)
        m_unsettledJournals.append(journal->path());
    settleJournals();
    publishOperations();
}

void HistoryModel::mergeUpdated(const QList<CleanOperation> &updated, std::shared_ptr<CleanJournal> journal)
{
    // All updates go in before the one settling step, because a single journal covers the whole
    // batch.
    for (const CleanOperation &operation : updated)
        m_store->update(operation);
    if (journal)
        m_unsettledJournals.append(journal->path());
    settleJournals();
    publishOperations();
}

void HistoryModel::refreshHistory()
{
    // The flag is also up during recovery, so a refresh cannot start then. A call refused here
    // emits no historyRefreshed().
    if (isGuardBusy() || m_isRefreshingHistory)
        return;
    setRefreshingHistory(true);
    // The snapshot and the generation are taken together before the work starts; finishRefresh()
    // uses them to tell whether the result still applies.
    const QList<CleanOperation> snapshot = m_store->operations();
    const quint64 generation = guardGeneration();
    const OperationStore::AttributeProbe probe = m_environment.historyProbe;
    Background::runInBackground(
        this, [snapshot, probe] { return OperationStore::refreshedOperations(snapshot, probe); },
        [this, snapshot, generation](const QList<CleanOperation> &refreshed) {
            finishRefresh(snapshot, refreshed, generation);
        });
}

void HistoryModel::finishRefresh(const QList<CleanOperation> &snapshot, const QList<CleanOperation> &refreshed,
                                 quint64 generation)
{
    // A clean or restore that began meanwhile may have changed what was checked.
    if (!isGuardBusy() && generation == guardGeneration()) {
        m_store->applyRefreshedOperations(snapshot, refreshed);
        publishOperations();
    }
    // Runs for a dropped result too; otherwise the flag would stay up and block each later
    // refresh.
    setRefreshingHistory(false);
    emit historyRefreshed();
}

std::optional<PlatformError> HistoryModel::removeHistoryRecord(const QUuid &recordID, const QUuid &operationID)
{
    // While the guard is busy the store is left untouched and the caller gets a "cancelled" error.
    if (isGuardBusy()) {
        return PlatformError(QString::fromLatin1(ErrorDomain::cocoa), CocoaError::userCancelled,
                             localizedText(QStringLiteral("操作已取消。")));
    }
    // On failure the state is published, but recordRemoved() is not sent and no journal is
    // settled.
    if (auto error = m_store->removeRecord(recordID, operationID)) {
        publishOperations();
        return error;
    }
    settleJournals();
    publishOperations();
    emit recordRemoved(operationID);
    return std::nullopt;
}

bool HistoryModel::retryHistorySave()
{
    // retrySave() returns an error or nothing, so an empty result means saved. Settling follows at
    // once, as the journals kept for the unsaved records may now go.
    const bool saved = !m_store->retrySave().has_value();
    settleJournals();
    publishOperations();
    return saved;
}
