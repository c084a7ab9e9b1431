#pragma once

#include "Models/CleanRecord.h"
#include "Platform/PlatformError.h"
#include "Foundation/Expected.h"
#include "Services/CleanJournal.h"
#include "Services/OperationStore.h"
#include "ViewModels/CleanGuard.h"
#include "ViewModels/JunkEnvironment.h"
#include "ViewModels/ScanListModels.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

// The history of cleans: the operation store and its list, the re-check against the Trash,
// record removal and the retry of an unsaved history. Lives on the main thread; a refresh
// runs on the pool and finishes here.
//
// Destructive work (cleans, restores, uninstalls) runs under the clean guard handed in, which
// guards the history as well: a refresh never runs while one of them does, and its result is
// dropped when one began meanwhile; it is merged into the history by operation id, so
// operations recorded meanwhile are kept. A record is never removed during one.
//
// Cleans and restores are written ahead (see CleanJournal): each starts only with a journal
// from beginCleanJournal() or beginRestoreJournal(), which is removed once the history file
// holds its result. When the model is built, journals left by interrupted cleans and
// restores (or by ones whose history could not be saved) are completed from the file system
// on the pool and land in the history here; meanwhile the model counts as refreshing and
// holds the clean guard, so nothing moves before the history matches the files.
class HistoryModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application creates the history model.")

    Q_PROPERTY(OperationListModel *operations READ operationModel CONSTANT)
    Q_PROPERTY(bool isRefreshingHistory READ isRefreshingHistory NOTIFY isRefreshingHistoryChanged)
    // Why the history file could not be read or written; empty while all is well.
    Q_PROPERTY(QString historyProblem READ historyProblem NOTIFY historyProblemChanged)

public:
    using Environment = JunkEnvironment;

    // `guard` must outlive the model (none: nothing ever runs).
    explicit HistoryModel(CleanGuard *guard, QObject *parent = nullptr);
    HistoryModel(CleanGuard *guard, Environment environment, QObject *parent = nullptr);
    ~HistoryModel() override;

    OperationStore &store() { return *m_store; }
    const QList<CleanOperation> &operations() const { return m_operationModel->operations(); }
    OperationListModel *operationModel() const { return m_operationModel; }
    Q_INVOKABLE QVariantMap operation(const QString &operationID) const;
    // The stored operation with this id.
    std::optional<CleanOperation> storedOperation(const QUuid &id) const;
    bool isRefreshingHistory() const { return m_isRefreshingHistory; }
    // True until the journals left behind have landed.
    bool isRecovering() const { return m_recovery.isValid(); }
    QString historyProblem() const { return m_historyProblem; }

    // Re-checks the history against the Trash in the background. Returns at once, and does
    // nothing while a clean, restore, uninstall or refresh runs.
    Q_INVOKABLE void refreshHistory();
    // Removes one record from the history (never the file). Fails with the user-cancelled
    // error while a clean, restore or uninstall runs, or with the store's save error.
    std::optional<PlatformError> removeHistoryRecord(const QUuid &recordID, const QUuid &operationID);
    // Writes an unsaved history again; true when the file now holds it.
    Q_INVOKABLE bool retryHistorySave();

    // The journal of a clean about to start, or why the history cannot take it (a translated
    // text that says nothing was moved).
    Expected<std::shared_ptr<CleanJournal>, QString> beginCleanJournal();
    // The same question without starting a journal (for a confirmation): why a clean could
    // not be recorded now, or nothing.
    std::optional<QString> cleanRecordingProblem();
    // The journal of a restore about to start, or why the history cannot take it (translated).
    Expected<std::shared_ptr<CleanJournal>, QString> beginRestoreJournal();
    // Why nothing may move where no history is at hand (translated): the text a failed
    // journal gives.
    static QString missingHistoryMessage();
    // Why nothing moved or went because the history's folder refused its journal (translated).
    static QString notRecordedMessage(const QString &reason);

    // The bookkeeping of cleans and restores: a new operation is stored, updated ones are
    // merged in by their id; a journal, when there is one, goes once the file holds them.
    void append(const CleanOperation &operation, std::shared_ptr<CleanJournal> journal = {});
    void mergeUpdated(const QList<CleanOperation> &updated, std::shared_ptr<CleanJournal> journal = {});

signals:
    void isRefreshingHistoryChanged();
    void historyProblemChanged();
    // After a refresh ended, applied or dropped, and after the recovery at start.
    void historyRefreshed();
    // After a record of the operation left the history.
    void recordRemoved(const QUuid &operationID);

private:
    // Moves a damaged history aside when needed; the translated reason when that fails.
    std::optional<QString> prepareHistoryForWrite();

    bool isGuardBusy() const;
    quint64 guardGeneration() const;
    void setRefreshingHistory(bool refreshing);
    // Publishes the store's operations and its problem text.
    void publishOperations();
    // Lands the operations of journals left behind; starts once, when the model is built.
    void recoverInterruptedCleans();
    struct Recovery
    {
        QList<CleanJournal::Recovered> cleans;
        QList<CleanJournal::RecoveredRestore> restores;
    };
    void finishRecovery(const Recovery &recovery);
    // Removes the journals whose operations the history file now holds.
    void settleJournals();
    void finishRefresh(const QList<CleanOperation> &snapshot, const QList<CleanOperation> &refreshed,
                       quint64 generation);

    Environment m_environment;
    OperationListModel *m_operationModel;
    std::unique_ptr<OperationStore> m_store;
    QPointer<CleanGuard> m_guard;
    bool m_isRefreshingHistory = false;
    QString m_historyProblem;
    QStringList m_unsettledJournals;   // paths of journals whose operations are not yet saved
    QFuture<Recovery> m_recovery;      // valid while the recovery at start runs
    CleanGuard::Lease m_recoveryLease; // held meanwhile
};
