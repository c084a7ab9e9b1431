#include "ViewModels/PrivilegedOperations.h"
#include "Services/CleanJournal.h"

#include "Services/ErrorText.h"
#include "support/EventDrain.h"
#include "support/CleanerFixtures.h"
#include "support/SablewickRig.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <future>
#include <thread>

using Phase = UninstallAuthorizationPhase;

namespace {

const QString busyText = QStringLiteral("另一个授权操作正在进行，请等待完成后再试。");

bool onMainThread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Records what an operations object publishes, and on which thread.
struct Observer
{
    std::vector<Phase> phases;
    bool allOnMainThread = true;

    explicit Observer(PrivilegedOperations &operations)
    {
        QObject::connect(&operations, &PrivilegedOperations::phaseReported, &operations,
                         [this, &operations](int phase) {
                             phases.push_back(static_cast<Phase>(phase));
                             allOnMainThread = allOnMainThread && onMainThread();
                             EXPECT_TRUE(operations.isBusy());
                             EXPECT_NE(operations.phase(), Phase::idle);
                         });
    }
};

// Holds the administrator prompt open until released, so that an operation stays running.
struct PromptGate
{
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
    // Set once the prompt is on screen (the work waits in it), not only announced.
    std::shared_ptr<std::atomic<bool>> shown = std::make_shared<std::atomic<bool>>(false);

    void install(SablewickRig &rig)
    {
        rig.environment.acquireAuthorization = [&rig, opened = opened, shown = shown] {
            shown->store(true);
            opened.wait();
            return UninstallAdminAuthorization::acquire(rig.environment.authorization);
        };
    }
};

bool waitFor(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, 20000);
}

} // namespace

TEST(PrivilegedOperations, MovePublishesEachPhaseOnTheMainThreadAndOneResult)
{
    SablewickRig rig;
    const std::string bundle = rig.bundle("Tool.app");
    PrivilegedOperations operations(rig.environment);
    Observer observer(operations);
    QSignalSpy busy(&operations, &PrivilegedOperations::busyChanged);

    int results = 0;
    std::optional<PrivilegedOperations::MoveResult> result;
    bool leaseHeldAtResult = true;
    bool resultOnMainThread = false;
    ASSERT_TRUE(operations.moveApplication(QString::fromStdString(bundle), QStringLiteral("com.example.tool"),
                                           ScratchJournal(), CleanRecord(),
                                           [&](const PrivilegedOperations::MoveResult &moved) {
                                               ++results;
                                               result = moved;
                                               resultOnMainThread = onMainThread();
                                               leaseHeldAtResult = BusyLease::isBusy();
                                               // Published back to idle before the result goes out.
                                               EXPECT_FALSE(operations.isBusy());
                                               EXPECT_EQ(operations.phase(), Phase::idle);
                                           }));
    // Busy at once, before any phase came back.
    EXPECT_TRUE(operations.isBusy());
    EXPECT_TRUE(BusyLease::isBusy());
    EXPECT_EQ(operations.phase(), Phase::idle);

    ASSERT_TRUE(waitFor([&] { return results > 0; }));
    drainPool();
    EXPECT_EQ(results, 1);
    ASSERT_TRUE(result && result->hasValue()) << diagnosticErrorText(result->error()).toStdString();
    EXPECT_TRUE(QFileInfo(result->value()).isDir());
    EXPECT_EQ(observer.phases,
              (std::vector<Phase>{Phase::preparing, Phase::preparing, Phase::requestingPermission, Phase::moving}));
    EXPECT_TRUE(observer.allOnMainThread);
    EXPECT_TRUE(resultOnMainThread);
    EXPECT_FALSE(leaseHeldAtResult);
    EXPECT_EQ(busy.count(), 2);
    EXPECT_TRUE(operations.lastSucceeded());
    EXPECT_TRUE(operations.lastErrorText().isEmpty());
    EXPECT_TRUE(operations.phaseMessage().isEmpty());
}

TEST(PrivilegedOperations, OneOperationAtATimeAcrossObjects)
{
    SablewickRig rig;
    PromptGate gate;
    gate.install(rig);
    const std::string bundle = rig.bundle("Tool.app");
    QStringList entries;
    const auto expected = rig.trashEntries(entries, {"a", "b"});

    PrivilegedOperations uninstaller(rig.environment);
    PrivilegedOperations trash(rig.environment);
    Observer observer(uninstaller);

    std::vector<QString> refusals;
    int moveResults = 0;
    int deletionResults = 0;
    bool secondStartedFromResult = false;
    std::optional<PrivilegedOperations::DeletionResult> deletion;
    const auto deleteEntries = [&] {
        return trash.deleteTrash(trashEntriesOf(entries), expected, ScratchDeletionJournal(),
                                 [&](const PrivilegedOperations::DeletionResult &result) {
                                     ++deletionResults;
                                     deletion = result;
                                 });
    };
    const auto refused = [&](const auto &result) {
        EXPECT_TRUE(onMainThread());
        refusals.push_back(result ? QString() : result.error().localizedDescription);
    };

    ASSERT_TRUE(uninstaller.moveApplication(QString::fromStdString(bundle), QStringLiteral("com.example.tool"),
                                            ScratchJournal(), CleanRecord(),
                                            [&](const PrivilegedOperations::MoveResult &moved) {
                                                ++moveResults;
                                                EXPECT_TRUE(moved);
                                                // The lease is free once the result is here.
                                                secondStartedFromResult = deleteEntries();
                                            }));
    ASSERT_TRUE(waitFor([&] { return uninstaller.phase() == Phase::requestingPermission; }));

    // The same object, another object and a lease held elsewhere: each refused, nothing disturbed.
    EXPECT_FALSE(uninstaller.moveApplication(QStringLiteral("/elsewhere.app"), std::nullopt, ScratchJournal(),
                                             CleanRecord(), refused));
    EXPECT_FALSE(trash.deleteTrash(trashEntriesOf(entries), expected, ScratchDeletionJournal(), refused));
    EXPECT_FALSE(trash.isBusy());
    EXPECT_TRUE(refusals.empty()); // delivered after the call returns
    ASSERT_TRUE(waitFor([&] { return refusals.size() == 2; }));
    EXPECT_EQ(refusals, (std::vector<QString>{busyText, busyText}));
    EXPECT_TRUE(uninstaller.isBusy());
    EXPECT_EQ(uninstaller.phase(), Phase::requestingPermission);
    EXPECT_TRUE(uninstaller.lastErrorText().isEmpty());

    gate.open.set_value();
    ASSERT_TRUE(waitFor([&] { return deletionResults > 0; }));
    drainPool();
    EXPECT_EQ(moveResults, 1);
    EXPECT_EQ(deletionResults, 1);
    EXPECT_TRUE(secondStartedFromResult);
    ASSERT_TRUE(deletion && deletion->hasValue()) << diagnosticErrorText(deletion->error()).toStdString();
    EXPECT_EQ(deletion->value().removed, entries);
    EXPECT_EQ(observer.phases,
              (std::vector<Phase>{Phase::preparing, Phase::preparing, Phase::requestingPermission, Phase::moving}));
    EXPECT_EQ(rig.operationsSent(), 2);
    EXPECT_FALSE(BusyLease::isBusy());

    // A lease held outside any object refuses too.
    auto elsewhere = BusyLease::acquire();
    ASSERT_TRUE(elsewhere);
    EXPECT_FALSE(trash.deleteTrash(trashEntriesOf(entries), expected, ScratchDeletionJournal(), refused));
    ASSERT_TRUE(waitFor([&] { return refusals.size() == 3; }));
    EXPECT_EQ(refusals.back(), busyText);
    EXPECT_FALSE(trash.isBusy());
}

TEST(PrivilegedOperations, CancellationAndTearDown)
{
    SablewickRig rig;
    QStringList entries;
    const auto expected = rig.trashEntries(entries, {"a"});

    // Cancelled while the prompt is open: ends with cancellation, nothing sent, lease free.
    {
        PromptGate gate;
        gate.install(rig);
        PrivilegedOperations operations(rig.environment);
        std::optional<PrivilegedOperations::DeletionResult> result;
        int results = 0;
        ASSERT_TRUE(operations.deleteTrash(trashEntriesOf(entries), expected, ScratchDeletionJournal(),
                                           [&](const PrivilegedOperations::DeletionResult &r) {
                                               ++results;
                                               result = r;
                                           }));
        ASSERT_TRUE(waitFor([&] { return operations.phase() == Phase::requestingPermission; }));
        operations.cancel();
        gate.open.set_value();
        ASSERT_TRUE(waitFor([&] { return results > 0; }));
        drainPool();
        EXPECT_EQ(results, 1);
        ASSERT_TRUE(result && !result->hasValue());
        EXPECT_TRUE(result->error().isTaskCancellation());
        EXPECT_FALSE(operations.lastSucceeded());
        EXPECT_EQ(operations.lastErrorText(), result->error().localizedDescription);
        EXPECT_FALSE(operations.lastErrorText().isEmpty());
        EXPECT_EQ(operations.phase(), Phase::idle);
        EXPECT_FALSE(operations.isBusy());
        EXPECT_EQ(rig.operationsSent(), 0);
        EXPECT_FALSE(BusyLease::isBusy());
    }

    // Destroyed while the prompt is open: the destruction does not wait for the prompt (were
    // it to wait, this would never end: the prompt is answered only afterwards); the work is
    // cancelled at its next check, nothing is sent, its result goes nowhere, the lease comes
    // back once it has ended.
    {
        PromptGate gate;
        gate.install(rig);
        int results = 0;
        auto operations = std::make_unique<PrivilegedOperations>(rig.environment);
        ASSERT_TRUE(operations->deleteTrash(trashEntriesOf(entries), expected, ScratchDeletionJournal(),
                                            [&](const auto &) { ++results; }));
        ASSERT_TRUE(waitFor([&] { return operations->phase() == Phase::requestingPermission; }));
        // The phase is announced just before the prompt opens: destroyed in between, the work
        // would end at its cancellation check without ever asking.
        ASSERT_TRUE(waitFor([&] { return gate.shown->load(); }));
        operations.reset();
        EXPECT_TRUE(BusyLease::isBusy()) << "the prompt is still open";
        gate.open.set_value();
        ASSERT_TRUE(waitFor([] { return !BusyLease::isBusy(); }));
        drainPool();
        EXPECT_EQ(results, 0);
        EXPECT_EQ(rig.operationsSent(), 0);
    }
}

// Approving the waiting helper: a refusal ends the operation at once with its reason, a
// dismissed prompt keeps it waiting, an approval lets it go on.
TEST(PrivilegedOperations, ApprovingTheWaitingHelper)
{
    SablewickRig rig;
    const std::string bundle = rig.bundle("Tool.app");
    // Enabled but not active: the daemon waits for approval; each pause lasts until the unit
    // turns active or the operation is stopped.
    rig.setStatus("enabled", "inactive");
    rig.environment.approvalMaxPolls = 1 << 30;
    rig.environment.sleep = [active = rig.state + "/active"](std::chrono::milliseconds,
                                                             const CancellationToken *cancel) {
        while (!(cancel && cancel->isCancelled()) && readWholeFile(active) != std::optional<std::string>("active\n"))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return !(cancel && cancel->isCancelled());
    };
    const auto pkexecCalls = [&rig] {
        const std::string calls = rig.calls("pkexec");
        return std::count(calls.begin(), calls.end(), '\n');
    };
    const auto start = [&](PrivilegedOperations &operations, std::optional<PrivilegedOperations::MoveResult> &result) {
        EXPECT_TRUE(
            operations.moveApplication(QString::fromStdString(bundle), QStringLiteral("com.example.tool"),
                                       ScratchJournal(), CleanRecord(),
                                       [&result](const PrivilegedOperations::MoveResult &moved) { result = moved; }));
        EXPECT_TRUE(waitFor([&] { return operations.phase() == Phase::waitingForApproval; }));
    };

    struct Case
    {
        const char *name;
        int exit;
        const char *failure;
    };
    const Case refusals[] = {
        {"systemctl enable fails", 1,
         "辅助服务注册失败：systemctl 未能启用 com.quellmarch.corva.sablewick.socket。请在终端运行 systemctl status "
         "com.quellmarch.corva.sablewick.socket 查看原因，或重新安装 corvane 软件包。"},
        // pkexec that fails without saying why: polkit itself failed.
        {"pkexec fails", 127,
         "无法向 polkit 请求管理员授权：polkit 没有运行、没有回应，或未安装本程序的授权规则。请确认 polkit "
         "服务正在运行，"
         "必要时重新安装 corvane 软件包后重试。"},
    };
    for (const Case &c : refusals) {
        SCOPED_TRACE(c.name);
        rig.setExit("pkexec", c.exit);
        PrivilegedOperations operations(rig.environment);
        std::optional<PrivilegedOperations::MoveResult> result;
        start(operations, result);
        operations.approveHelper();
        ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
        ASSERT_FALSE(result->hasValue());
        EXPECT_EQ(result->error().localizedDescription, QString::fromUtf8(c.failure));
        EXPECT_EQ(operations.lastErrorText(), QString::fromUtf8(c.failure));
        EXPECT_FALSE(operations.isBusy());
        EXPECT_EQ(rig.operationsSent(), 0);
    }

    // Dismissed: silent, still waiting; approved afterwards: the move goes on and succeeds.
    rig.setExit("pkexec", 126);
    PrivilegedOperations operations(rig.environment);
    std::optional<PrivilegedOperations::MoveResult> result;
    start(operations, result);
    const auto before = pkexecCalls();
    operations.approveHelper();
    // A second prompt starts only once the first answer has been taken in; a request while
    // one is open is ignored.
    ASSERT_TRUE(waitFor([&] {
        operations.approveHelper();
        return pkexecCalls() == before + 2;
    }));
    EXPECT_FALSE(result) << "dismissed twice, still waiting";
    // Approved by the administrator elsewhere: the unit turns active.
    writeWholeFile(rig.state + "/active", "active\n");
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    ASSERT_TRUE(result->hasValue()) << "the dismissed prompt did not end the operation: "
                                    << diagnosticErrorText(result->error()).toStdString();
    EXPECT_EQ(rig.operationsSent(), 1);
}
