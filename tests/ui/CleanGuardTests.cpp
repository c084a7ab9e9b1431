/*
 * Tests the exclusive lock that keeps a junk clean and a command-line uninstall from running at
 * once. The first two tests drive the guard alone and check who holds it as leases are taken,
 * moved and dropped. The last two join the presenter, the package model, the clean controller and
 * the history around one shared guard. Their uninstaller blocks on a gate, so a test can start it,
 * look at the state in the middle of the work, open the gate and wait for the model to go idle
 * before reading the results.
 */
#include "ViewModels/CLIPackageModel.h"
#include "ViewModels/CleanGuard.h"
#include "ViewModels/CommandLineUninstallerPresenter.h"

#include "support/JunkModelFixtures.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

using namespace JunkModelFixtures;

namespace {

TEST(CleanGuard, OneLeaseAtATime)
{
    CleanGuard guard;
    QSignalSpy busy(&guard, &CleanGuard::busyChanged);
    EXPECT_FALSE(guard.isBusy());
    EXPECT_EQ(guard.generation(), 0u);

    CleanGuard::Lease first = guard.begin();
    EXPECT_TRUE(first.isHeld());
    EXPECT_TRUE(guard.isBusy());
    // The generation counts granted leases: 1 here, still 1 after the refused begin, 2 after the
    // next granted one. A release does not move it.
    EXPECT_EQ(guard.generation(), 1u);
    EXPECT_EQ(busy.count(), 1);

    // A second begin while one runs is refused and changes nothing.
    CleanGuard::Lease second = guard.begin();
    EXPECT_FALSE(second.isHeld());
    // Releasing a refused lease must not free the guard, which the first lease still holds.
    second.release();
    EXPECT_TRUE(guard.isBusy());
    EXPECT_EQ(guard.generation(), 1u);
    EXPECT_EQ(busy.count(), 1);

    first.release();
    EXPECT_FALSE(first.isHeld());
    EXPECT_FALSE(guard.isBusy());
    EXPECT_EQ(busy.count(), 2);
    first.release(); // once only
    EXPECT_EQ(busy.count(), 2);

    CleanGuard::Lease again = guard.begin();
    EXPECT_TRUE(again.isHeld());
    EXPECT_EQ(guard.generation(), 2u);
}

TEST(CleanGuard, TheLeaseFreesTheGuardHoweverItGoes)
{
    struct Case
    {
        const char *name;
        // Gets an idle guard and must leave it idle, with one signal for taking the lease and one
        // for letting it go.
        std::function<void(CleanGuard &)> run; // takes a lease and lets it go
    };
    const Case cases[] = {
        {"the lease leaves its scope", [](CleanGuard &guard) { CleanGuard::Lease lease = guard.begin(); }},
        {"the lease is released", [](CleanGuard &guard) { guard.begin().release(); }},
        {"a moved lease leaves its scope",
         [](CleanGuard &guard) {
             CleanGuard::Lease lease = guard.begin();
             CleanGuard::Lease moved(std::move(lease));
             lease.release(); // the moved-from lease holds nothing
             // Ownership went along with the move, so the guard stays busy until the moved lease
             // is destroyed at the end of the lambda.
             EXPECT_TRUE(guard.isBusy());
         }},
        {"a held lease is assigned over",
         [](CleanGuard &guard) {
             CleanGuard::Lease lease = guard.begin();
             // Assigning an empty lease over a held one frees the guard at once, not at the end of
             // the scope, so the check can stand right here.
             lease = CleanGuard::Lease();
             EXPECT_FALSE(guard.isBusy());
         }},
        {"a lease is moved into a slot that held another guard's",
         [](CleanGuard &guard) {
             CleanGuard other;
             CleanGuard::Lease slot = other.begin();
             // The slot drops the other guard's lease and takes over this one. It is destroyed
             // before the other guard, since locals go in reverse order.
             slot = guard.begin();
             EXPECT_FALSE(other.isBusy());
             EXPECT_TRUE(guard.isBusy());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CleanGuard guard;
        QSignalSpy busy(&guard, &CleanGuard::busyChanged);
        c.run(guard);
        EXPECT_FALSE(guard.isBusy());
        // A missed release would leave the count at 1, and one that signals twice would raise it
        // to 3.
        EXPECT_EQ(busy.count(), 2);
    }

    // A lease that outlives its guard lets go without touching it.
    auto guard = std::make_unique<CleanGuard>();
    CleanGuard::Lease lease = guard->begin();
    guard.reset();
    EXPECT_FALSE(lease.isHeld());
}

// An uninstaller that stays in its work until the test opens the gate.
struct Gate
{
    std::mutex mutex;
    std::condition_variable opened;
    // Never goes back to false, so a wait() that comes after release() returns at once.
    bool open = false;

    ~Gate() { release(); }

    void release()
    {
        {
            // Setting the flag under the mutex means wait() can't miss it between its check and
            // its sleep. The lock ends before the notify, so a woken thread need not queue for it.
            const std::lock_guard lock(mutex);
            open = true;
        }
        opened.notify_all();
    }

    void wait()
    {
        std::unique_lock lock(mutex);
        // The predicate covers spurious wake-ups as well as a gate that was opened earlier.
        opened.wait(lock, [this] { return open; });
    }
};

// The name is also the last uninstall argument: "black" gives the arguments uninstall and black.
CLIPackage package(const QString &name)
{
    CLIPackage p;
    p.manager = CLIPackageManager::pipx;
    p.name = name;
    p.version = QStringLiteral("1.0");
    p.sourceLabel = QStringLiteral("pipx");
    p.commandPath = QStringLiteral("/usr/bin/pipx");
    p.uninstallArguments = {QStringLiteral("uninstall"), name};
    return p;
}

CLIPackageModel::Environment gatedUninstall(const std::shared_ptr<Gate> &gate, std::optional<QString> failure = {})
{
    CLIPackageModel::Environment environment;
    // Reports the package whatever has been uninstalled, so a reload still finds something to
    // select.
    environment.load = [] { return CLIPackageService::ProviderResult{{package(QStringLiteral("black"))}, {}, {}}; };
    // Holding the shared pointer by value keeps the gate alive as long as the worker function. No
    // failure text means that the uninstall succeeded.
    environment.uninstall = [gate, failure](const CLIPackage &) {
        gate->wait();
        return failure;
    };
    environment.clock = [] { return QDateTime(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC); };
    return environment;
}

void waitIdle(const CLIPackageModel &model)
{
    // On a timeout the assertion leaves only this helper; the failure is recorded and the calling
    // test goes on.
    ASSERT_TRUE(waitFor([&] { return !model.isScanning() && !model.isWorking(); }));
}

} // namespace

TEST_F(JunkModelTest, ACleanAndACommandLineUninstallNeverRunTogether)
{
    writeJunk();
    JunkModels model(environment());
    scan(model);
    model.scan.setCategorySelected(QStringLiteral("cache"), true);
    // The plan is ready before the uninstall starts, so the refusal further down can't be put down
    // to a missing plan.
    model.clean.prepareClean();
    ASSERT_TRUE(model.clean.pendingPlanAllowsItems());

    auto gate = std::make_shared<Gate>();
    CLIPackageModel packages(gatedUninstall(gate), {package(QStringLiteral("black"))});
    CommandLineUninstallerPresenter presenter;
    presenter.setModel(&packages);
    // The only link in this test between the package side and the guard inside the junk models.
    presenter.setCleanController(&model.clean);
    packages.select(packages.packages().first());
    ASSERT_TRUE(presenter.canUninstall());
    QSignalSpy canClean(&model.clean, &CleanController::canCleanChanged);

    // While the uninstall runs: no clean, no restore, no history refresh or record removal.
    presenter.confirmUninstall();
    ASSERT_TRUE(packages.isWorking());
    EXPECT_TRUE(model.guard.isBusy());
    EXPECT_FALSE(model.clean.canClean());
    EXPECT_EQ(canClean.count(), 1);
    model.clean.confirmClean();
    EXPECT_FALSE(model.clean.isCleaning());
    // The refused confirm must keep the plan, because the same plan is confirmed later without
    // another prepareClean().
    EXPECT_TRUE(model.clean.hasPendingPlan()); // still asking
    model.history.refreshHistory();
    EXPECT_FALSE(model.history.isRefreshingHistory());
    // The ids are random and match no record, yet the refusal comes back as userCancelled.
    const auto removal = model.history.removeHistoryRecord(QUuid::createUuid(), QUuid::createUuid());
    ASSERT_TRUE(removal);
    EXPECT_EQ(removal->code, CocoaError::userCancelled);

    // Done: the operation is in the history and the guard is free again.
    gate->release();
    waitIdle(packages);
    EXPECT_FALSE(model.guard.isBusy());
    ASSERT_EQ(model.history.operations().size(), 1);
    EXPECT_EQ(model.history.operations()[0].records[0].displayName, QStringLiteral("black"));
    EXPECT_TRUE(model.clean.canClean());

    // While the clean runs the uninstaller offers nothing and starts nothing.
    QSignalSpy cleaned(&model.clean, &CleanController::cleanFinished);
    // With a package selected, the presenter's refusal below comes from the clean and not from an
    // empty selection.
    packages.select(packages.packages().first());
    model.clean.confirmClean();
    ASSERT_TRUE(model.clean.isCleaning());
    EXPECT_FALSE(presenter.canUninstall());
    presenter.confirmUninstall();
    EXPECT_FALSE(packages.isWorking());
    ASSERT_TRUE(cleaned.wait(waitLimit));
    EXPECT_FALSE(model.guard.isBusy());
    EXPECT_TRUE(presenter.canUninstall());
    // One operation from the uninstall and one from the clean.
    EXPECT_EQ(model.history.operations().size(), 2);
}

TEST_F(JunkModelTest, AnUninstallFreesTheGuardHoweverItEnds)
{
    struct Case
    {
        const char *name;
        std::optional<QString> failure;
        // Ends the uninstall in its way; the presenter may be destroyed.
        std::function<void(std::unique_ptr<CommandLineUninstallerPresenter> &, CLIPackageModel &, Gate &)> end;
    };
    // Serves both success and failure, since the case's failure value decides how the opened gate
    // lets the uninstall end.
    const auto finish = [](std::unique_ptr<CommandLineUninstallerPresenter> &, CLIPackageModel &model, Gate &gate) {
        gate.release();
        waitIdle(model);
    };
    const Case cases[] = {
        {"it succeeds", std::nullopt, finish},
        {"it fails", QStringLiteral("pipx: permission denied"), finish},
        {"the page takes another model", std::nullopt,
         [](std::unique_ptr<CommandLineUninstallerPresenter> &presenter, CLIPackageModel &, Gate &) {
             presenter->setModel(nullptr);
         }},
        {"the page closes", std::nullopt,
         [](std::unique_ptr<CommandLineUninstallerPresenter> &presenter, CLIPackageModel &, Gate &) {
             presenter.reset();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        JunkModels model(environment());
        auto gate = std::make_shared<Gate>();
        CLIPackageModel packages(gatedUninstall(gate, c.failure), {package(QStringLiteral("black"))});
        auto presenter = std::make_unique<CommandLineUninstallerPresenter>();
        presenter->setModel(&packages);
        presenter->setCleanController(&model.clean);
        packages.select(packages.packages().first());

        presenter->confirmUninstall();
        ASSERT_TRUE(model.guard.isBusy());
        c.end(presenter, packages, *gate);
        // In the last two cases the gate is still closed here, so it is the presenter letting go
        // that frees the guard, not the end of the uninstall.
        EXPECT_FALSE(model.guard.isBusy());
        // The temporary lease ends with this statement and leaves the guard free again.
        EXPECT_TRUE(model.guard.begin().isHeld());
        // Lets a still blocked uninstall finish before the loop destroys the model. After the
        // first two cases the gate is already open and this changes nothing.
        gate->release();
        waitIdle(packages);
    }
}
