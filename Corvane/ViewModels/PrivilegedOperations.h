#pragma once

#include "Foundation/Background.h"
#include "Services/UninstallAuthorizationClient.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Runs the two privileged operations (the authorized move of an application, the authorized
// deletion of Trash entries) for one page, on the main thread: it takes the process's busy
// lease, runs the blocking flow as a background task, publishes each phase as it comes and
// delivers the one result here. Back to idle when the result is delivered.
//
// One operation at a time: a request while this object runs one, or while any other
// privileged operation of the process holds the lease, fails with the busy message (delivered
// like any result, after the call returns) and changes nothing else.
class PrivilegedOperations : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Pages create their privileged operations.")

    Q_PROPERTY(int phase READ phaseValue NOTIFY phaseChanged)
    Q_PROPERTY(QString phaseMessage READ phaseMessage NOTIFY phaseChanged)
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)
    Q_PROPERTY(QString lastErrorText READ lastErrorText NOTIFY lastResultChanged)
    Q_PROPERTY(bool lastSucceeded READ lastSucceeded NOTIFY lastResultChanged)

public:
    using Phase = UninstallAuthorizationPhase;
    using MoveResult = Expected<QString, PlatformError>;
    using DeletionResult = Expected<UninstallAuthorizationClient::TrashDeletionResult, PlatformError>;

    explicit PrivilegedOperations(QObject *parent = nullptr);
    PrivilegedOperations(UninstallAuthorizationClient::Environment environment, QObject *parent = nullptr);
    ~PrivilegedOperations() override;

    // False when refused as busy; `done` then gets the busy failure. Otherwise `done` gets
    // the operation's result once, on this object's thread, unless the object went first:
    // then the operation is cancelled at its next check, its result dropped, and the object's
    // destruction does not wait for it (a prompt or a call may stay open a while).
    // The move is written ahead in `journal` (kept until the result) under `intent`.
    bool moveApplication(const QString &applicationPath, const std::optional<QString> &bundleID, CleanJournal &journal,
                         const CleanRecord &intent, std::function<void(const MoveResult &)> done);
    // The deletion is written ahead in `journal` (a deletion journal, kept until the result).
    bool deleteTrash(const QList<UninstallAuthorizationClient::TrashEntry> &entries,
                     const QHash<QString, UninstallIdentity> &expected, CleanJournal &journal,
                     std::function<void(const DeletionResult &)> done);

    // Asks the running operation to stop at its next check; it then ends with cancellation.
    Q_INVOKABLE void cancel();
    // While the running operation waits for the helper's approval: asks the administrator,
    // through the system's own prompt, to let the helper run. The waiting operation notices
    // an approval by itself; a dismissed prompt leaves it waiting; a failed approval ends it
    // at once with that failure. Nothing otherwise.
    Q_INVOKABLE void approveHelper();

    Phase phase() const { return m_phase; }
    int phaseValue() const { return static_cast<int>(m_phase); }
    QString phaseMessage() const { return uninstallAuthorizationPhaseMessage(m_phase); }
    bool isBusy() const { return m_running; }
    QString lastErrorText() const { return m_lastErrorText; }
    bool lastSucceeded() const { return m_lastSucceeded; }

signals:
    void phaseChanged();
    // Every phase the running operation reports, repeats included, in order.
    void phaseReported(int phase);
    void busyChanged();
    void lastResultChanged();
    // After each result of an operation that ran (not after a busy refusal).
    void operationFinished(bool succeeded);

private:
    template <typename Result>
    using Task = CancellableTask<Result, Phase>;

    template <typename Result, typename Flow>
    bool start(Flow flow, std::function<void(const Result &)> done);
    void setPhase(Phase phase);
    void finish(const std::optional<PlatformError> &error);

    UninstallAuthorizationClient::Environment m_environment;
    Phase m_phase = Phase::idle;
    bool m_running = false;
    bool m_approving = false;
    // Why the approval failed; the running operation, stopped for it, ends with this.
    std::optional<PlatformError> m_approvalFailure;
    QString m_lastErrorText;
    bool m_lastSucceeded = false;
    std::shared_ptr<CancellationToken> m_cancel;
    // The running task, and finished ones until the event loop is back (a result handler may
    // start the next operation while its own task is still on the stack).
    std::shared_ptr<void> m_task;
    // Lets the running task go on by itself when this object goes first.
    std::function<void()> m_abandon;
    std::vector<std::shared_ptr<void>> m_finishedTasks;
};
