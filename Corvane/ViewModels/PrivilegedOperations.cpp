/*
 * Both operations wrap their blocking client call in a lambda and hand it to start(), which takes
 * the lease, creates the task and wires its callbacks. start() sets m_task, m_abandon, m_cancel
 * and m_running together, and the finished handler clears them before it calls the caller's
 * handler. cancel() and approveHelper() act only on that shared state. A failed approval is stored
 * and the operation cancelled, so the finished handler can swap the cancellation for the real
 * cause.
 */
#include "ViewModels/PrivilegedOperations.h"

#include "Services/CleanJournal.h"
#include "Services/ErrorText.h"
#include "Services/SablewickRegistration.h"

#include <QCoreApplication>
#include <QFuture>

#include <utility>

PrivilegedOperations::PrivilegedOperations(QObject *parent)
    : PrivilegedOperations(UninstallAuthorizationClient::Environment::installed(), parent)
{ }

PrivilegedOperations::PrivilegedOperations(UninstallAuthorizationClient::Environment environment, QObject *parent)
    : QObject(parent), m_environment(std::move(environment))
{ }

// A running task is cancelled and waited for; its result goes nowhere.
PrivilegedOperations::~PrivilegedOperations()
{
    // Never waits for a prompt or a call that is still open: the work goes on with its own
    // copies, its late answer is dropped, and its task goes once it has ended.
    if (m_task && m_abandon)
        m_abandon();
    // After m_abandon the continuation holds its own reference to an unfinished task, so dropping
    // this one does not end it here.
    m_task.reset();
    m_finishedTasks.clear();
}

bool PrivilegedOperations::moveApplication(const QString &applicationPath, const std::optional<QString> &bundleID,
                                           CleanJournal &journal, const CleanRecord &intent,
                                           std::function<void(const MoveResult &)> done)
{
    // The lambda copies its arguments because the work may outlive both the caller and this
    // object. shared_from_this() requires the journal to be owned by a shared_ptr already; it
    // throws otherwise.
    return start<MoveResult>(
        [applicationPath, bundleID, intent,
         journal = journal.shared_from_this()](BusyLease lease, const UninstallAuthorizationClient::Progress &progress,
                                               const CancellationToken *cancel,
                                               const UninstallAuthorizationClient::Environment &environment) {
            return UninstallAuthorizationClient::moveApplication(std::move(lease), applicationPath, bundleID, *journal,
                                                                 intent, progress, cancel, environment);
        },
        std::move(done));
}

bool PrivilegedOperations::deleteTrash(const QList<UninstallAuthorizationClient::TrashEntry> &entries,
                                       const QHash<QString, UninstallIdentity> &expected, CleanJournal &journal,
                                       std::function<void(const DeletionResult &)> done)
{
    return start<DeletionResult>(
        [entries, expected,
         journal = journal.shared_from_this()](BusyLease lease, const UninstallAuthorizationClient::Progress &progress,
                                               const CancellationToken *cancel,
                                               const UninstallAuthorizationClient::Environment &environment) {
            return UninstallAuthorizationClient::deleteTrash(std::move(lease), entries, expected, *journal, progress,
                                                             cancel, environment);
        },
        std::move(done));
}

template <typename Result, typename Flow>
bool PrivilegedOperations::start(Flow flow, std::function<void(const Result &)> done)
{
    // An operation of this object refuses the request before the process-wide lease is even tried.
    std::optional<BusyLease> lease = m_running ? std::optional<BusyLease>() : BusyLease::acquire();
    if (!lease) {
        // Refused: the running operation and the published state stay as they are.
        QMetaObject::invokeMethod(
            this,
            [done = std::move(done)] {
                if (done)
                    done(Result(Unexpected{UninstallAuthorizationClient::busyFailure()}));
            },
            Qt::QueuedConnection);
        return false;
    }

    auto task = std::make_shared<Task<Result>>(this);
    m_task = task;
    // Holds the task weakly, so this function alone never keeps a finished task alive.
    m_abandon = [weak = std::weak_ptr<Task<Result>>(task)] {
        const auto running = weak.lock();
        if (!running)
            return;
        // Detached before it is cancelled, so that the cancellation's result does not reach
        // callbacks that use this object.
        running->detach();
        running->cancel();
        // Kept by the continuation until the work has ended; released on the application's
        // thread, where waiting for a finished future costs nothing.
        QFuture<Result> future = running->future();
        future.then(QCoreApplication::instance(), [running](QFuture<Result>) {});
    };
    m_cancel = task->token();
    // Set before the signal, so a busyChanged handler that asks for another operation is refused
    // as busy.
    m_running = true;
    emit busyChanged();

    task->onProgress([this](const Phase &phase) {
        setPhase(phase);
        emit phaseReported(static_cast<int>(phase));
    });
    // A failure left over from an earlier run must not be blamed on this one.
    m_approvalFailure.reset();
    task->onFinished([this, done = std::move(done)](const Result &given) {
        // Stopped because the approval failed: that failure is the operation's.
        const Result result = m_approvalFailure && !given && given.error().isTaskCancellation()
                                  ? Result(Unexpected{*std::exchange(m_approvalFailure, {})})
                                  : given;
        // Cleared even when unused: if the work succeeded before it noticed the cancel, its
        // success stands and the approval failure is dropped.
        m_approvalFailure.reset();
        // This handler is still being called from the task, so the task is set aside here and
        // destroyed on a later turn of the event loop.
        m_finishedTasks.push_back(std::exchange(m_task, {}));
        m_abandon = {};
        QMetaObject::invokeMethod(
            this, [this] { m_finishedTasks.clear(); }, Qt::QueuedConnection);
        m_cancel.reset();
        // Runs before done, so that done finds this object idle and can start the next operation.
        // operationFinished comes after done, and isBusy() may then already be true again for that
        // next operation.
        finish(result ? std::nullopt : std::optional<PlatformError>(result.error()));
        if (done)
            done(result);
        emit operationFinished(result.hasValue());
    });
    // The lease travels with the work; the flow gives it back when it returns, on every way out.
    auto held = std::make_shared<std::optional<BusyLease>>(std::move(lease));
    task->start([flow = std::move(flow), held, environment = m_environment](const TaskReporter<Phase> &reporter) {
        const UninstallAuthorizationClient::Progress progress = [&reporter](Phase phase) { reporter.report(phase); };
        // Moves the lease out of the shared holder and empties the holder, so the flow's argument
        // alone carries it and no copy of this lambda can hold it longer.
        BusyLease taken = std::move(**held);
        held->reset();
        return flow(std::move(taken), progress, reporter.token().get(), environment);
    });
    return true;
}

void PrivilegedOperations::cancel()
{
    if (m_cancel)
        m_cancel->cancel();
}

void PrivilegedOperations::setPhase(Phase phase)
{
    if (phase == m_phase)
        return;
    m_phase = phase;
    emit phaseChanged();
}

void PrivilegedOperations::finish(const std::optional<PlatformError> &error)
{
    // The signals go out in steps: during phaseChanged and busyChanged, lastSucceeded and
    // lastErrorText still describe the previous operation. Read them on lastResultChanged.
    setPhase(Phase::idle);
    m_running = false;
    emit busyChanged();
    m_lastSucceeded = !error.has_value();
    m_lastErrorText = error ? error->localizedDescription : QString();
    emit lastResultChanged();
}

void PrivilegedOperations::approveHelper()
{
    // m_approving keeps a second request from opening another prompt while one is unanswered.
    if (!m_running || m_phase != Phase::waitingForApproval || m_approving)
        return;
    m_approving = true;
    Background::runInBackground(
        this, [environment = m_environment] { return UninstallAuthorizationClient::approveHelper(environment); },
        [this](const std::optional<PlatformError> &failure) {
            m_approving = false;
            // The state is checked again because the operation may have ended or moved on while
            // the prompt was open.
            if (!failure || isUserCancellation(*failure) || !m_running || m_phase != Phase::waitingForApproval)
                return;
            // Stored before cancel(), since the finished handler looks for it when the
            // cancellation arrives.
            m_approvalFailure = failure;
            cancel();
        },
        Background::userInitiated);
}
