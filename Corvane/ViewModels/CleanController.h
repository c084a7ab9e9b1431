#pragma once

#include "Models/CleanRecord.h"
#include "Models/JunkItem.h"
#include "Services/CleanPlan.h"
#include "Services/CleanerEngine.h"
#include "ViewModels/CleanGuard.h"
#include "ViewModels/JournaledMove.h"
#include "ViewModels/JunkEnvironment.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class HistoryModel;
class ScanController;

// Cleans and restores of found junk: the plan and its confirmation, the clean, the undo and
// every restore, on the clean engine it owns. Lives on the main thread; the work runs on the
// pool ahead of ordinary work and finishes here, where the scan's list and the history are
// brought up to date.
//
// Cleans and restores take the shared clean guard: every entry point (confirmClean,
// undoLastOperation, restoreOperation, restoreRecords, restoreAll) begins a lease before any
// work starts, so a second press while a clean, restore or uninstall runs is ignored.
// `isCleaning`, which only this controller sets, is true while its own lease is held. A
// clean or restore still running when the controller is destroyed is waited for and recorded.
class CleanController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application creates the clean controller.")

    Q_PROPERTY(bool isCleaning READ isCleaning NOTIFY isCleaningChanged)
    // Something is selected among found items and no clean, restore or uninstall runs.
    Q_PROPERTY(bool canClean READ canClean NOTIFY canCleanChanged)
    Q_PROPERTY(bool hasPendingPlan READ hasPendingPlan NOTIFY pendingPlanChanged)
    Q_PROPERTY(bool pendingPlanAllowsItems READ pendingPlanAllowsItems NOTIFY pendingPlanChanged)
    Q_PROPERTY(int pendingAllowedCount READ pendingAllowedCount NOTIFY pendingPlanChanged)
    Q_PROPERTY(int pendingSkippedCount READ pendingSkippedCount NOTIFY pendingPlanChanged)
    Q_PROPERTY(qint64 pendingAllowedBytes READ pendingAllowedBytes NOTIFY pendingPlanChanged)
    Q_PROPERTY(QString cleanConfirmationMessage READ cleanConfirmationMessage NOTIFY pendingPlanChanged)
    // The last clean, or the operation a restore updated last (a map, or undefined).
    Q_PROPERTY(QVariant lastOperation READ lastOperationValue NOTIFY lastOperationChanged)
    Q_PROPERTY(bool hasLastOperation READ hasLastOperation NOTIFY lastOperationChanged)
    // Set when the last clean moved nothing; empty otherwise.
    Q_PROPERTY(QString lastCleanMessage READ lastCleanMessage NOTIFY lastOperationChanged)
    // Why the last restore asked for did not start (its history could not be written); empty
    // once another is asked for.
    Q_PROPERTY(QString restoreProblem READ restoreProblem NOTIFY restoreProblemChanged)

public:
    using Environment = JunkEnvironment;

    // Cleans the items of `scan` and records in `history`, one job at a time under `guard`;
    // all three must outlive the controller.
    CleanController(ScanController *scan, HistoryModel *history, CleanGuard *guard, QObject *parent = nullptr);
    CleanController(ScanController *scan, HistoryModel *history, CleanGuard *guard, Environment environment,
                    QObject *parent = nullptr);
    ~CleanController() override;

    bool isCleaning() const { return m_isCleaning; }
    bool canClean() const;
    // The guard this controller's jobs take, for pages that start jobs of their own.
    CleanGuard *guard() const { return m_guard; }

    // --- Plan

    const std::optional<CleanPlan> &pendingPlan() const { return m_pendingPlan; }
    bool hasPendingPlan() const { return m_pendingPlan.has_value(); }
    // False as well when the history cannot be written: then nothing may move.
    bool pendingPlanAllowsItems() const
    {
        return m_pendingPlan && !m_pendingPlan->allowed.isEmpty() && m_historyBlock.isEmpty();
    }
    // Why the pending plan may not run although it allows items; empty otherwise.
    QString historyBlock() const { return m_historyBlock; }
    int pendingAllowedCount() const { return m_pendingPlan ? int(m_pendingPlan->allowed.size()) : 0; }
    int pendingSkippedCount() const { return m_pendingPlan ? int(m_pendingPlan->skipped.size()) : 0; }
    qint64 pendingAllowedBytes() const { return m_pendingPlan ? m_pendingPlan->allowedBytes() : 0; }

    // The plan for the selected items, in item order.
    Q_INVOKABLE void prepareClean();
    // The plan for one found item; the selection is left alone.
    void prepareCleanItem(const JunkItem &item);
    Q_INVOKABLE void prepareCleanItem(const QString &id);
    // Closes the confirmation without cleaning.
    Q_INVOKABLE void dismissPendingPlan();
    // The confirmation text of the pending plan; empty without one.
    QString cleanConfirmationMessage() const;
    static QString cleanConfirmationMessage(const CleanPlan &plan);

    // --- Clean

    // Runs the pending plan in the background and returns at once. A plan that allows no
    // item is only closed. The clean starts only when its journal could be written to the
    // history's folder; otherwise nothing moves, and the result (no operation, finished at
    // once) carries the reason in lastCleanMessage.
    Q_INVOKABLE void confirmClean();

    const std::optional<CleanOperation> &lastOperation() const { return m_lastOperation; }
    // Whether the last operation is one of this controller's own cleans of found items (not a
    // feature page's move): the results page reports only those.
    bool lastOperationIsOwnClean() const { return m_lastOperation && m_ownCleanIDs.contains(m_lastOperation->id); }
    QVariant lastOperationValue() const;
    bool hasLastOperation() const { return m_lastOperation.has_value(); }
    QString lastCleanMessage() const { return m_lastCleanMessage; }

    // --- Restore: each does nothing while a clean, restore or uninstall runs, or when nothing
    // of the operation is in the Trash. The operation is taken from the history by its id.
    // Like a clean, a restore starts only when its journal could be written to the history's
    // folder; otherwise nothing moves and restoreProblem says why.

    QString restoreProblem() const { return m_restoreProblem; }

    // Undo of the last operation (the after-clean banner).
    Q_INVOKABLE void undoLastOperation();
    void restoreOperation(const QUuid &operationID);
    Q_INVOKABLE void restoreOperation(const QString &operationID);
    void restoreRecords(const QUuid &operationID, const QSet<QUuid> &recordIDs);
    Q_INVOKABLE void restoreAll();

    // Records an operation that a package tool carried out (nothing of ours moved; moves
    // go through a JournaledMove) and shows it as the last operation.
    void recordOperation(const CleanOperation &operation);
    // Why a page's move could not be recorded now (translated), asked before its confirmation.
    // beginJournaledMove stays the check that counts.
    std::optional<QString> recordingProblem();

    // The one way a page moves files: a move whose journal was begun beside the history, or
    // why nothing may move (translated; also without a history). Its finished operation lands
    // in the history here and shows as the last operation, whatever becomes of the page; a
    // move still running when the controller goes is waited for and recorded.
    Expected<JournaledMove, QString> beginJournaledMove();
    // Begins that move through `controller` and hands it to `start`, which says whether the
    // move started; when nothing may move (no controller, no history, no journal), `refuse`
    // gets why. A move that did not start is abandoned.
    static bool startJournaledMove(CleanController *controller, const std::function<void(const QString &)> &refuse,
                                   const std::function<bool(const JournaledMove &)> &start);
    // A permanent deletion from the Trash, journaled beside the history like a move
    // (CleanJournal::beginDeletion) and recorded nowhere: it finishes without an operation,
    // and one still running when the controller goes is waited for, as a move is.
    Expected<JournaledMove, PlatformError> beginJournaledDeletion();

    const CleanerEngine &cleaner() const { return *m_cleaner; }

signals:
    void isCleaningChanged();
    void canCleanChanged();
    void pendingPlanChanged();
    void lastOperationChanged();
    void restoreProblemChanged();
    // After the result of a clean or restore is published.
    void cleanFinished();
    void restoreFinished();

private:
    enum class Job { clean, restore };

    void setCleaning(bool cleaning);
    void setPendingPlan(std::optional<CleanPlan> plan);
    void setLastOperation(std::optional<CleanOperation> operation);
    void publishCanClean();
    // The one guarded entry of every clean and restore: takes the guard and sets isCleaning,
    // then runs `work` on the pool and hands its result to `finish`.
    bool begin(Job job, std::function<QList<CleanOperation>()> work,
               void (CleanController::*finish)(const QList<CleanOperation> &));
    // Clears isCleaning and frees the guard.
    void endJob();
    // True while any clean, restore or uninstall runs (or without a guard: then nothing may).
    bool isGuardBusy() const;
    void finishClean(const QList<CleanOperation> &result);
    // Takes the found items that are gone from the disk out of the results: the plan's skipped
    // ones and those of failed records.
    void dropVanishedItems(const QList<CleanPlan::Skip> &skipped, const QList<CleanRecord> &records);
    // One operation's restore: every trashed record, or those named.
    void restore(const QUuid &operationID, const std::optional<QSet<QUuid>> &recordIDs);
    // Shows a new plan, first checking that its clean could be recorded.
    void presentPlan(CleanPlan plan);
    void finishRestore(const QList<CleanOperation> &updated);
    // Lists again the found items whose records the restore put back at their own place.
    void putBackRestoredItems(const QList<CleanOperation> &updated);
    // The journal of a restore about to start, kept as the job's; nothing, and restoreProblem
    // set, without a history or when the history's folder cannot take one.
    std::shared_ptr<CleanJournal> beginRestoreJournal();
    // Stores a page's finished move (see JournaledMove).
    void landMove(const CleanOperation &operation, const std::shared_ptr<CleanJournal> &journal, bool closing);
    void setRestoreProblem(const QString &problem);
    // Discards the job's journal of a job that did not start.
    void dropJobJournal();
    std::optional<CleanOperation> currentOperation(const QUuid &id) const;

    Environment m_environment;
    QPointer<ScanController> m_scan;
    QPointer<HistoryModel> m_history;
    QPointer<CleanGuard> m_guard;
    std::unique_ptr<CleanerEngine> m_cleaner;

    bool m_isCleaning = false;
    CleanGuard::Lease m_lease; // held while a clean or restore of this controller runs
    bool m_publishedCanClean = false;
    std::optional<CleanPlan> m_pendingPlan;
    std::optional<CleanOperation> m_lastOperation;
    QString m_lastCleanMessage;

    // The clean or restore running now, kept so that the controller can still record it when
    // it is destroyed first.
    Job m_job = Job::clean;
    QFuture<QList<CleanOperation>> m_jobFuture;
    std::shared_ptr<CleanJournal> m_jobJournal; // the running restore's write-ahead record
    std::shared_ptr<JournaledMoves> m_moves;    // every clean's, this controller's own included
    QString m_historyBlock;
    QString m_restoreProblem;
    QList<CleanPlan::Skip> m_jobSkips; // the running clean's skipped items
    QSet<QUuid> m_ownCleanIDs;         // the operations of this controller's cleans
    // The found items each clean of the shown result took off the list, by operation; a
    // restore lists those whose files are back in their place again.
    QHash<QUuid, QList<JunkItem>> m_takenItems;
};
