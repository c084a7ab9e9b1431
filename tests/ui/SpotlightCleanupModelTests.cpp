/*
 * Drives the cleanup model against scripted callbacks that replace the index read, the helper, the
 * rebuild, the health status and the cache work, then checks what the model exposes. A test sets
 * up a World, builds a model from its environment(), starts an operation and spins the event loop
 * through waitFor until idle() holds, because results come back from background threads. The gate
 * for index operations is shared by all models in the process, so a test has to let its operation
 * end before the next one can start. The last tests replace little or nothing in the environment
 * and work on real temporary folders instead.
 */
#include "ViewModels/SpotlightCleanupModel.h"

#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "Services/SpotlightCachePolicy.h"
#include "support/MoveRig.h"
#include "support/ProcessFixtures.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <sys/stat.h>

namespace {

using Kind = SpotlightIndexError::Kind;
using Model = SpotlightCleanupModel;
using Prompt = Model::Prompt;
using Action = Model::HelperAction;
namespace Service = SpotlightIndexService;

// Processes events while it polls, which a plain blocking wait on the main thread would not do, so
// results queued for the model can arrive. It gives up after 30 seconds and returns false; callers
// wrap it in ASSERT_TRUE so that a timeout ends the test before later checks look at a
// half-finished model.
bool waitFor(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, 30000);
}

// Holds a background call until the test lets it go.
class Latch
{
public:
    // Marks the arrival before blocking, so a test that sees waiting() return true knows the
    // background call is inside the callback. The predicate makes an open() that came first count:
    // the call then passes straight through.
    void wait()
    {
        std::unique_lock lock(m_mutex);
        m_waiting = true;
        m_changed.wait(lock, [this] { return m_open; });
    }
    // Tells that a call has reached the latch, not that it is still held there: the flag is never
    // reset, so this stays true after open().
    bool waiting()
    {
        std::lock_guard lock(m_mutex);
        return m_waiting;
    }
    // Works once. Nothing closes the latch again, so later calls to wait() return without
    // blocking.
    void open()
    {
        {
            // The flag changes under the mutex so that a waiter between testing the predicate and
            // falling asleep cannot miss the wake-up. The inner scope releases the mutex before
            // notifying, so the woken thread can take it at once.
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_waiting = false;
    bool m_open = false;
};

// A scripted outside world: every call is counted and must come off the main thread.
struct World
{
    QString home = QDir::tempPath();
    // Atomic because tests change it while a model is alive and background calls may be reading
    // it.
    std::atomic<IndrovaAvailability::Value> availability{IndrovaAvailability::notRegistered};
    // Taken by the callbacks around nextRead, nextManage, nextRebuild, readLatch and actions.
    // health and rebuildLatch are read without it, so set those before starting the operation that
    // reads them.
    std::mutex mutex;
    // Reads succeed unless a test says otherwise; the 4096 and the text come back in the checks of
    // indexSize() and indexReadDiagnostics().
    SpotlightIndexReadResult nextRead = IndexSizeRead{4096, "read ok"};
    // The default value counts as success: the disable test leaves it alone and expects
    // result=success in the diagnostics.
    Model::ManageResult nextManage;
    // Holds an error when the rebuild failed. Left empty it means the rebuild was submitted.
    Service::RebuildOutcome nextRebuild;
    Service::Health health{SpotlightIndexHealthState::enabled, "plocate"};
    // Null means the call is not held. Set a latch before starting the operation that should stop
    // at it, and open it before the World goes away, since the destructor waits for the pool.
    std::shared_ptr<Latch> readLatch;
    std::shared_ptr<Latch> rebuildLatch;
    std::atomic<int> reads = 0, manages = 0, rebuilds = 0, healthReads = 0;
    // Only ever goes from false to true, so one check at the end of a test covers all the
    // callbacks that ran before it.
    std::atomic<bool> ranOnMainThread = false;
    std::vector<Action> actions;

    // Work a model left running (a status read after a measurement) still calls this world.
    ~World() { QThreadPool::globalInstance()->waitForDone(); }

    // Records the breach instead of failing on the spot, which leaves the assertion to the test's
    // own thread.
    void offMain()
    {
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            ranOnMainThread = true;
    }

    // The callbacks capture this World by pointer, so it has to outlive the model and the calls
    // the model leaves behind. Declaring the World before the Model gives that order: the model is
    // destroyed first, then the World's destructor waits for the pool. No clean callback is set
    // here; tests that clean through a scripted result add their own.
    Model::Environment environment()
    {
        Model::Environment environment;
        environment.home = home;
        environment.read = [this]() -> SpotlightIndexReadResult {
            offMain();
            ++reads;
            std::shared_ptr<Latch> latch;
            {
                // The pointer is copied under the lock but waited on outside it. Waiting with the
                // mutex held would block the other callbacks and failReads() until the latch
                // opened.
                std::lock_guard lock(mutex);
                latch = readLatch;
            }
            if (latch)
                latch->wait();
            // The result is picked after the latch opens, so what a held read returns is what
            // nextRead holds at that moment, not what it held when the read began.
            std::lock_guard lock(mutex);
            return nextRead;
        };
        environment.availability = [this] {
            offMain();
            return IndrovaAvailability(availability.load());
        };
        environment.manage = [this](Action action) {
            offMain();
            ++manages;
            std::lock_guard lock(mutex);
            actions.push_back(action);
            return nextManage;
        };
        environment.diagnostics = [this] {
            offMain();
            return QStringLiteral("five lines");
        };
        // A fixed clock lets indexReadAt() be compared exactly. It does not call offMain(), so the
        // thread it runs on is not checked.
        environment.now = [] { return QDateTime(QDate(2026, 3, 1), QTime(9, 30, 5)); };
        environment.health = [this] {
            offMain();
            ++healthReads;
            return health;
        };
        environment.rebuild = [this] {
            offMain();
            ++rebuilds;
            // Waits before taking the mutex, for the same reason as the read callback: a held
            // rebuild must not block the others.
            if (rebuildLatch)
                rebuildLatch->wait();
            std::lock_guard lock(mutex);
            return nextRebuild;
        };
        // Ignores the home folder it is given, so no disk is touched. The two rows of 2000 and
        // 3000 bytes are the basis of the 5000 selected bytes and of the "/c/a" and "/c/b" ids
        // used in the tests below.
        environment.measure = [this](const QString &) {
            offMain();
            return QList<SpotlightCacheRow>{
                {"/c/a", "Spotlight 缓存", "~/Library/Caches/com.apple.Spotlight", "/c/a", 2000, false},
                {"/c/b", "扩展缓存", "~/Library/Spotlight/ExtensionsCache", "/c/b", 3000, false},
            };
        };
        return environment;
    }

    // Makes the following reads fail until nextRead is replaced; it is not used up by one read.
    // The diagnostics text is always "diag", which the read test compares against.
    void failReads(Kind kind, const char *message = "x")
    {
        std::lock_guard lock(mutex);
        nextRead = Unexpected{SpotlightIndexError{QString::fromUtf8(message), QStringLiteral("diag"), kind}};
    }
};

// Covers the index operation, the cache scan and the clean. A health read or an availability
// refresh can still be under way when this is true, so tests that depend on those add their own
// condition to the wait.
bool idle(const Model &model)
{
    return !model.isIndexBusy() && !model.isScanning() && !model.isCleaning();
}

// Runs each case with a fresh World and model: optionally one successful read first, then the read
// under test. The failure's kind decides the prompt, the repair flag and the pending read, while
// staleness also needs an earlier size to age.
TEST(SpotlightModelIndex, ReadOutcomesAndThePromptTheyLeave)
{
    struct Case
    {
        const char *name;
        IndrovaAvailability::Value availability;
        bool earlierSize; // a successful read first
        // No value means the read under test succeeds.
        std::optional<Kind> failure;
        Prompt prompt;
        // True just where earlierSize is true, since without a size there is nothing that could be
        // out of date. A busy daemon ages the size too, although it leaves no prompt.
        bool stale;
        bool repair;
        // Set when the read has to be repeated by itself once approval comes; a plain failure
        // leaves repeating it to the user.
        bool pending;
    };
    const Case cases[] = {
        {"success", IndrovaAvailability::ready, false, std::nullopt, Prompt::none, false, false, false},
        {"not registered, refused locally", IndrovaAvailability::notRegistered, false, Kind::helperUnavailable,
         Prompt::enableHelper, false, false, false},
        {"connection lost after a size", IndrovaAvailability::ready, true, Kind::helperConnection, Prompt::repairHelper,
         true, true, false},
        {"version mismatch", IndrovaAvailability::ready, false, Kind::versionMismatch, Prompt::repairHelper, false,
         true, false},
        {"not permitted", IndrovaAvailability::ready, true, Kind::notPermitted, Prompt::grantFullDiskAccess, true,
         false, false},
        {"awaiting approval", IndrovaAvailability::requiresApproval, false, Kind::approvalRequired,
         Prompt::awaitingApproval, false, false, true},
        {"busy daemon", IndrovaAvailability::ready, true, Kind::busy, Prompt::none, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        world.availability = c.availability;
        Model model(world.environment());
        if (c.earlierSize) {
            // This read must be finished before failReads() runs: the callback picks its result
            // late, so a read still under way could return the failure meant for the next one.
            ASSERT_TRUE(model.readIndexSize());
            ASSERT_TRUE(waitFor([&] { return idle(model); }));
        }
        if (c.failure)
            world.failReads(*c.failure, "failed text");
        ASSERT_TRUE(model.readIndexSize());
        // Checked before the event loop has run again, so the result cannot have been delivered
        // yet and the model must still report the read.
        EXPECT_TRUE(model.isReadingSize());
        EXPECT_EQ(model.indexOperation(), Model::Operation::read);
        ASSERT_TRUE(waitFor([&] { return idle(model); }));
        // From here on the model has taken in the result, and the six checks that follow apply to
        // success and failure alike or compare against the case's own values.
        EXPECT_EQ(model.readPrompt(), c.prompt);
        EXPECT_EQ(model.isIndexSizeStale(), c.stale);
        EXPECT_EQ(model.needsHelperRepair(), c.repair);
        EXPECT_EQ(model.pendingReadAfterApproval(), c.pending);
        EXPECT_EQ(model.indexFailureKind(), c.failure);
        if (c.failure) {
            EXPECT_EQ(model.indexErrorMessage(), std::optional(QStringLiteral("failed text")));
            EXPECT_EQ(model.indexReadDiagnostics(), std::optional(QStringLiteral("diag")));
            EXPECT_EQ(model.indexSize().has_value(), c.earlierSize) << "a failure keeps the earlier size";
        } else {
            EXPECT_EQ(model.indexSize(), std::optional<qint64>(4096));
            EXPECT_EQ(model.indexReadAt(), std::optional(QDateTime(QDate(2026, 3, 1), QTime(9, 30, 5))));
            EXPECT_EQ(model.indexReadDiagnostics(), std::optional(QStringLiteral("read ok")));
        }
        EXPECT_FALSE(world.ranOnMainThread);
    }
}

// Two models with separate Worlds share one gate, which is why the check is a static function of
// the class. A refusal is a false return value that leaves the refused model idle and its
// callbacks uncalled.
TEST(SpotlightModelIndex, OneIndexOperationAtATimeAcrossModels)
{
    World world;
    world.availability = IndrovaAvailability::ready;
    world.readLatch = std::make_shared<Latch>();
    Model model(world.environment());
    // Its own counters show whether a refused call of the second model reached the environment all
    // the same.
    World otherWorld;
    Model other(otherWorld.environment());

    ASSERT_TRUE(model.readIndexSize());
    // Once the latch reports a waiting call, the read is held inside its callback and cannot
    // finish during the refusals below.
    ASSERT_TRUE(waitFor([&] { return world.readLatch->waiting(); }));
    EXPECT_TRUE(Model::indexOperationRunning());
    // Refused while the read runs, here and in the other model; nothing changes.
    EXPECT_FALSE(model.readIndexSize());
    EXPECT_FALSE(model.manageHelper(Action::disable));
    EXPECT_FALSE(model.rebuildIndex());
    EXPECT_FALSE(other.readIndexSize());
    EXPECT_FALSE(other.manageHelper(Action::enable));
    EXPECT_FALSE(other.rebuildIndex());
    EXPECT_FALSE(other.isIndexBusy());
    EXPECT_EQ(model.indexOperation(), Model::Operation::read);

    world.readLatch->open();
    ASSERT_TRUE(waitFor([&] { return idle(model); }));
    EXPECT_FALSE(Model::indexOperationRunning());
    // Exactly one read, the held one: the refused second read was dropped, not queued for later.
    EXPECT_EQ(world.reads, 1);
    EXPECT_EQ(world.manages, 0);
    EXPECT_EQ(world.rebuilds, 0);
    EXPECT_EQ(otherWorld.reads + otherWorld.manages + otherWorld.rebuilds, 0);
    // Free again for either model.
    EXPECT_TRUE(other.rebuildIndex());
    // Waiting here also hands a free gate to the next test; an operation still running would make
    // its first call return false.
    ASSERT_TRUE(waitFor([&] { return idle(other); }));
}

// The gate has to be released by the model's destruction. The read cannot have released it,
// because it is still held at the latch when the gate is checked.
TEST(SpotlightModelIndex, ModelGoneWhileReadingFreesTheGate)
{
    World world;
    world.readLatch = std::make_shared<Latch>();
    {
        Model model(world.environment());
        ASSERT_TRUE(model.readIndexSize());
        ASSERT_TRUE(waitFor([&] { return world.readLatch->waiting(); }));
    }
    EXPECT_FALSE(Model::indexOperationRunning());
    // Without this the blocked call would never return, and waitForDone() would wait for ever.
    world.readLatch->open();
    QThreadPool::globalInstance()->waitForDone();
}

// Starts each case from a successful read, so that there is a size to keep and perhaps to age. A
// failed rebuild passes its message and diagnostics on, while a submitted one leaves a message and
// no error.
TEST(SpotlightModelIndex, RebuildOutcomes)
{
    struct Case
    {
        const char *name;
        Service::RebuildOutcome outcome;
        std::optional<QString> error;
        std::optional<QString> message;
        // A submitted rebuild is followed by one health read, a failed one by none.
        int healthReads;
    };
    // Carries permissionDenied on purpose, unlike the dismissed error below: the model is expected
    // to report operationFailed for both.
    const SpotlightIndexError failed{QStringLiteral("Error executing command: Not authorized\n"),
                                     QStringLiteral("pkexec diag"), Kind::permissionDenied};
    const SpotlightIndexError dismissed{QStringLiteral("Error executing command as another user: Request dismissed\n"),
                                        QStringLiteral("pkexec diag"), Kind::operationFailed};
    const Case cases[] = {
        {"submitted", std::nullopt, std::nullopt,
         localizedText(QStringLiteral("索引重建已提交，可能需要几分钟才能完成。")), 1},
        {"dismissed prompt: recorded as a failure", dismissed, dismissed.message, std::nullopt, 0},
        {"failed", failed, failed.message, std::nullopt, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        world.nextRebuild = c.outcome;
        Model model(world.environment());
        ASSERT_TRUE(model.readIndexSize());
        ASSERT_TRUE(waitFor([&] { return idle(model); }));
        ASSERT_TRUE(model.rebuildIndex());
        EXPECT_TRUE(model.isRebuilding());
        // Being idle is not enough in the submitted case, because the health read that follows a
        // rebuild is not part of idle(); the counter shows that it has run.
        ASSERT_TRUE(waitFor([&] { return idle(model) && world.healthReads == c.healthReads; }));
        EXPECT_EQ(model.indexOperation(), Model::Operation::rebuild);
        EXPECT_EQ(model.indexErrorMessage(), c.error);
        EXPECT_EQ(model.indexMessage(), c.message);
        // The kind is set by the model and not copied from the error: permissionDenied goes in and
        // operationFailed comes out.
        EXPECT_EQ(model.indexFailureKind(), c.error ? std::optional(Kind::operationFailed) : std::nullopt);
        EXPECT_EQ(model.indexReadDiagnostics(),
                  c.error ? std::optional(QStringLiteral("pkexec diag")) : std::optional<QString>());
        EXPECT_EQ(model.isIndexSizeStale(), !c.outcome.has_value()) << "only a submitted rebuild ages the size";
        // Whatever the outcome, the number itself stays on show; only its freshness may change.
        EXPECT_EQ(model.indexSize(), std::optional<qint64>(4096));
    }
}

// Four separate scenes, each with its own World and model, so no state passes from one to the
// next. Together they fix how success, refusal, cancellation and an availability error differ in
// message, kind and diagnostics.
TEST(SpotlightModelHelper, ActionsAndTheirDiagnostics)
{
    {
        SCOPED_TRACE("disable with a size shown");
        World world;
        world.availability = IndrovaAvailability::ready;
        Model model(world.environment());
        ASSERT_TRUE(model.readIndexSize());
        ASSERT_TRUE(waitFor([&] { return idle(model); }));
        ASSERT_TRUE(model.manageHelper(Action::disable));
        EXPECT_EQ(model.indexOperation(), Model::Operation::helper);
        // Unlike enabling, disabling the helper has no read to follow it.
        EXPECT_FALSE(model.pendingReadAfterApproval());
        ASSERT_TRUE(waitFor([&] { return idle(model); }));
        EXPECT_TRUE(model.isIndexSizeStale());
        // The model writes the first line from the action and its result, and appends the text of
        // the diagnostics callback, here "five lines".
        EXPECT_EQ(model.indexReadDiagnostics(),
                  std::optional(QStringLiteral("operation=disable; result=success\nfive lines")));
        EXPECT_FALSE(model.indexFailureKind());
    }
    {
        SCOPED_TRACE("enable refused at the prompt");
        World world;
        world.nextManage = IndrovaSetupError(IndrovaRegistrationError{IndrovaRegistrationError::Outcome::notAuthorized,
                                                                      127, QStringLiteral("pkexec run")});
        Model model(world.environment());
        ASSERT_TRUE(model.manageHelper(Action::enable));
        // The wish to read is noted as soon as enabling starts and taken back when it fails, so
        // that a later availability refresh finds no read to start.
        EXPECT_TRUE(model.pendingReadAfterApproval());
        ASSERT_TRUE(waitFor([&] { return idle(model); }));
        EXPECT_FALSE(model.pendingReadAfterApproval());
        // A registration error has no index kind of its own, so the model reports
        // helperUnavailable, and its message points to the diagnostics instead of quoting them.
        EXPECT_EQ(model.indexFailureKind(), std::optional(Kind::helperUnavailable));
        EXPECT_EQ(model.indexErrorMessage(), localizedText(QStringLiteral("辅助读取设置失败，请查看诊断。")));
        const QString diagnostics = model.indexReadDiagnostics().value_or(QString());
        // Only the beginning and the end are compared, which leaves the detail between the status
        // and the appended diagnostics free to vary.
        EXPECT_TRUE(
            diagnostics.startsWith(QStringLiteral("operation=enable\nRegistrationError(notAuthorized, status=127)")))
            << diagnostics.toStdString();
        EXPECT_TRUE(diagnostics.endsWith(QStringLiteral("\nfive lines"))) << diagnostics.toStdString();
    }
    {
        SCOPED_TRACE("enable dismissed at the prompt: the user's answer, not a failure");
        World world;
        // A failed read comes first, so that there is a standing failure which the cancelled
        // prompt must neither replace nor clear.
        world.failReads(Kind::helperUnavailable);
        Model model(world.environment());
        ASSERT_TRUE(model.readIndexSize());
        ASSERT_TRUE(waitFor([&] { return idle(model); }));
        world.nextManage = IndrovaSetupError(
            IndrovaRegistrationError{IndrovaRegistrationError::Outcome::cancelled, 126, QStringLiteral("pkexec run")});
        ASSERT_TRUE(model.manageHelper(Action::enable));
        ASSERT_TRUE(waitFor([&] { return idle(model); }));
        EXPECT_FALSE(model.pendingReadAfterApproval());
        // The error text goes away and a neutral message takes its place, while the failure kind
        // remains. The two are therefore not always set together.
        EXPECT_FALSE(model.indexErrorMessage());
        EXPECT_EQ(model.indexMessage(), localizedText(QStringLiteral("已取消管理员授权。")));
        // The read's failure still stands, and so does the way out of it.
        EXPECT_EQ(model.indexFailureKind(), std::optional(Kind::helperUnavailable));
        EXPECT_EQ(model.readPrompt(), Prompt::enableHelper);
        const QString diagnostics = model.indexReadDiagnostics().value_or(QString());
        EXPECT_TRUE(diagnostics.startsWith(
            QStringLiteral("operation=enable; result=cancelled\nRegistrationError(cancelled, status=126)")))
            << diagnostics.toStdString();
    }
    {
        SCOPED_TRACE("the availability's own failure keeps its kind");
        World world;
        // This setup error wraps an index error, which already has a kind. It passes through
        // unchanged, unlike the registration error above that becomes helperUnavailable.
        world.nextManage = IndrovaSetupError(SpotlightIndexError{QStringLiteral("m"), {}, Kind::unsupportedSignature});
        Model model(world.environment());
        ASSERT_TRUE(model.manageHelper(Action::repair));
        ASSERT_TRUE(waitFor([&] { return idle(model); }));
        EXPECT_EQ(model.indexFailureKind(), std::optional(Kind::unsupportedSignature));
    }
}

// Follows one pending read through three steps: enabling succeeds but approval is missing, the
// daemon becomes ready while a rebuild occupies the gate, and a further refresh finds the gate
// free. Only the last step may read.
TEST(SpotlightModelHelper, EnabledButWaitingReadsOnceTheDaemonIsReady)
{
    World world;
    world.availability = IndrovaAvailability::requiresApproval;
    Model model(world.environment());
    ASSERT_TRUE(model.manageHelper(Action::enable));
    // Waits for the availability as well, because the checks below depend on the value reported
    // after the helper action.
    ASSERT_TRUE(
        waitFor([&] { return idle(model) && model.helperAvailability() == IndrovaAvailability::requiresApproval; }));
    EXPECT_EQ(model.readPrompt(), Prompt::awaitingApproval);
    EXPECT_TRUE(model.pendingReadAfterApproval());
    EXPECT_EQ(world.reads, 0);

    // A refresh while a rebuild runs leaves the read pending.
    world.availability = IndrovaAvailability::ready;
    // Holding the rebuild keeps the gate occupied for as long as the refresh needs to report that
    // the daemon is ready.
    world.rebuildLatch = std::make_shared<Latch>();
    ASSERT_TRUE(model.rebuildIndex());
    ASSERT_TRUE(waitFor([&] { return world.rebuildLatch->waiting(); }));
    model.refreshHelperAvailability();
    ASSERT_TRUE(waitFor([&] { return model.helperAvailability() == IndrovaAvailability::ready; }));
    world.rebuildLatch->open();
    // The health read belongs to the submitted rebuild. Waiting for it shows that the rebuild has
    // run its course, and the end of the rebuild alone must not start the pending read.
    ASSERT_TRUE(waitFor([&] { return idle(model) && world.healthReads == 1; }));
    EXPECT_EQ(world.reads, 0);
    EXPECT_TRUE(model.pendingReadAfterApproval());

    // The availability is ready already and does not change here, so it is the refresh itself that
    // starts the read, not a change of value.
    model.refreshHelperAvailability();
    ASSERT_TRUE(waitFor([&] { return world.reads == 1 && idle(model); }));
    EXPECT_FALSE(model.pendingReadAfterApproval());
    EXPECT_EQ(model.indexSize(), std::optional<qint64>(4096));
}

// One call starts the availability, size, cache and health work together, and the wait needs all
// of them to have come back before the values are checked.
TEST(SpotlightModelLoad, AppearanceReadsAvailabilitySizeCachesAndStatus)
{
    World world;
    world.availability = IndrovaAvailability::ready;
    Model model(world.environment());
    // Checks the signals and indexes of the entry model while the scan fills it; in Fatal mode an
    // inconsistency aborts the run.
    QAbstractItemModelTester tester(model.entryModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.loadOnAppear();
    // The health read is counted when it returns on its thread; its state reaches the model
    // a moment later.
    ASSERT_TRUE(waitFor([&] {
        return world.reads == 1 && world.healthReads == 1 && idle(model)
               && model.indexState() == SpotlightIndexHealthState::enabled;
    }));
    EXPECT_EQ(model.helperAvailability(), IndrovaAvailability::ready);
    EXPECT_TRUE(model.hasScannedCaches());
    EXPECT_EQ(model.entries().size(), 2);
    EXPECT_TRUE(model.allSelected()) << "every measured folder starts chosen";
    // 2000 for "/c/a" plus 3000 for "/c/b".
    EXPECT_EQ(model.selectedBytes(), 5000);
    EXPECT_EQ(model.indexState(), SpotlightIndexHealthState::enabled);
    EXPECT_EQ(model.locateTool(), QStringLiteral("plocate"));
    EXPECT_FALSE(world.ranOnMainThread);

    // A helper action running: the appearance does nothing at all.
    World busyWorld;
    // This latch is never opened. A read started here would keep the model from turning idle, and
    // the last wait would time out.
    busyWorld.readLatch = std::make_shared<Latch>();
    Model busy(busyWorld.environment());
    ASSERT_TRUE(busy.manageHelper(Action::enable));
    busy.loadOnAppear();
    EXPECT_FALSE(busy.isScanning());
    ASSERT_TRUE(waitFor([&] { return idle(busy); }));
}

// Selection works on ids. Toggling everything clears the choice only when all entries are chosen;
// from a partial choice it fills up instead.
TEST(SpotlightModelCaches, SelectionRules)
{
    World world;
    Model model(world.environment());
    // With no entries this is false, although "all of none" could also be read as true.
    EXPECT_FALSE(model.allSelected());
    model.toggleSelectAll(); // an empty list stays empty
    EXPECT_TRUE(model.selected().isEmpty());
    model.scanCaches();
    ASSERT_TRUE(waitFor([&] { return idle(model) && model.hasScannedCaches(); }));
    model.toggle(QStringLiteral("/c/a"));
    // The scan chose both entries, so toggling one id takes it out and leaves the other.
    EXPECT_EQ(model.selected(), QSet<QString>{QStringLiteral("/c/b")});
    EXPECT_FALSE(model.allSelected());
    model.toggleSelectAll();
    EXPECT_TRUE(model.allSelected());
    model.toggleSelectAll();
    EXPECT_TRUE(model.selected().isEmpty());
    // A second measurement chooses everything again.
    model.scanCaches();
    // hasScannedCaches() is still true from the first scan and would prove nothing here.
    // allSelected() was false after the choice was cleared, so it shows that the new rows have
    // arrived.
    ASSERT_TRUE(waitFor([&] { return idle(model) && model.allSelected(); }));
}

// Builds a record with a fresh id on each call; fields not set here keep their defaults.
CleanRecord record(const QString &path, CleanRecord::State state, qint64 size)
{
    CleanRecord r;
    r.id = QUuid::createUuid();
    r.originalPath = path;
    r.size = size;
    r.state = state;
    return r;
}

// Each case scripts what the clean returns and checks which rows stay, which of the two messages
// appears and whether the operation is recorded. Rows leave the list only if their record says
// trashed; a failed or unrecorded one stays and remains chosen.
TEST(SpotlightModelCaches, CleanOutcomes)
{
    struct Case
    {
        const char *name;
        // No value means the plan let nothing through, which gives an error message. An operation
        // without records means that the clean ran and moved nothing, which gives an ordinary
        // message.
        std::optional<CleanOperation> operation;
        QStringList left;
        bool completed;
        std::optional<QString> lastMessage;
        std::optional<QString> errorMessage;
    };
    CleanOperation partial;
    partial.records = {record("/c/a", CleanRecord::State::trashed, 2000),
                       record("/c/b", CleanRecord::State::failed, 3000)};
    // Counts what was moved and leaves out the 3000 bytes of the failed record, so the message
    // speaks of one item and 2000 bytes.
    partial.bytes = 2000;
    CleanOperation zero;
    // The operation's bytes stay at their default, and the expected text still spells out a size
    // of zero.
    zero.records = {record("/c/a", CleanRecord::State::trashed, 0)};
    const QString none = localizedText(QStringLiteral("没有缓存被移入废纸篓，可能已被移除或正在使用。"));
    const Case cases[] = {
        {"one moved, one failed",
         partial,
         {"/c/b"},
         true,
         QStringLiteral("已移入废纸篓 1 项 · ") + formatByteCount(2000),
         std::nullopt},
        {"zero bytes spelled out",
         zero,
         {"/c/b"},
         true,
         QStringLiteral("已移入废纸篓 1 项 · ") + formatByteCount(0),
         std::nullopt},
        {"nothing recorded", CleanOperation{}, {"/c/a", "/c/b"}, false, none, std::nullopt},
        {"plan allowed nothing",
         std::nullopt,
         {"/c/a", "/c/b"},
         false,
         std::nullopt,
         localizedText(QStringLiteral("没有可清理的索引缓存，路径可能已被移除。"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MoveRig moves;
        World world;
        Model::Environment environment = world.environment();
        // Filled on the clean's thread and read by the test after the model is idle. It is
        // declared before the model, so it outlives the callback that refers to it.
        QList<JunkItem> handed;
        environment.clean = [&c, &handed](const QList<JunkItem> &items, CleanJournal &) {
            handed = items;
            return c.operation;
        };
        Model model(environment);
        model.scanCaches();
        ASSERT_TRUE(waitFor([&] { return idle(model) && model.hasScannedCaches(); }));
        EXPECT_TRUE(model.cleanSelected(moves.begin()));
        EXPECT_TRUE(model.isCleaning());
        // The move given to this refused call must leave no trace: the count of recorded
        // operations below is still 1 at most.
        EXPECT_FALSE(model.cleanSelected(moves.begin())) << "refused while cleaning";
        ASSERT_TRUE(waitFor([&] { return idle(model); }));
        // An operation without records is not kept, and neither is a plan that allowed nothing.
        EXPECT_EQ(moves.recorded().size(), c.completed ? 1 : 0);
        QStringList left;
        for (const SpotlightCacheRow &row : model.entries())
            left << row.id;
        EXPECT_EQ(left, c.left);
        for (const QString &id : left)
            EXPECT_TRUE(model.selected().contains(id)) << "entries left stay chosen";
        EXPECT_EQ(model.lastMessage(), c.lastMessage);
        EXPECT_EQ(model.errorMessage(), c.errorMessage);
        // Both chosen rows are handed over in list order, so index 0 is "/c/a", and its measured
        // 2000 bytes arrive as the allocated size.
        ASSERT_EQ(handed.size(), 2);
        EXPECT_EQ(handed[0].ruleID, QStringLiteral("spotlight.cache"));
        EXPECT_EQ(handed[0].category, JunkCategory::cache);
        EXPECT_EQ(handed[0].kind, ItemKind::directory);
        EXPECT_EQ(handed[0].allocatedSize, 2000);
    }
}

// A folder whose owner runs stays, chosen, and the page says why: the plan's reason, as
// CleanPlan words it for a running owner (tracker-miner-fs-3 for Tracker's cache).
TEST(SpotlightModelCaches, AFolderLeftOutForItsRunningOwnerSaysWhy)
{
    const QString running = QStringLiteral("索引程序正在运行（tracker-miner-fs-3），跳过");
    CleanOperation moved;
    moved.records = {record("/c/a", CleanRecord::State::trashed, 2000)};
    moved.bytes = 2000;
    // Names the row by its title and then gives the skip's reason, so the text depends on the
    // title that the World's measure gives "/c/b".
    const QString leftOut = QStringLiteral("「扩展缓存」未移入废纸篓：") + running;
    const struct
    {
        const char *name;
        std::optional<CleanOperation> operation;
        QStringList left;
        std::optional<QString> lastMessage;
        std::optional<QString> errorMessage;
    } cases[] = {
        {"the other moved",
         moved,
         {"/c/b"},
         QStringLiteral("已移入废纸篓 1 项 · ") + formatByteCount(2000) + u'\n' + leftOut,
         std::nullopt},
        {"nothing else chosen", std::nullopt, {"/c/a", "/c/b"}, std::nullopt, leftOut},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        MoveRig moves;
        Model::Environment environment = world.environment();
        environment.clean = [&c, running](const QList<JunkItem> &items, CleanJournal &) {
            QList<CleanPlan::Skip> skipped;
            for (const JunkItem &item : items) {
                // The item's url is the row's url, which is how the skip finds its way back to the
                // entry "/c/b".
                if (item.url == QLatin1String("/c/b"))
                    skipped.append({item, running});
            }
            // Carries the skips next to the operation; the callbacks in the other tests return
            // only an operation, which the same environment field accepts.
            return SpotlightCleanOutcome{c.operation, skipped};
        };
        Model model(environment);
        model.scanCaches();
        ASSERT_TRUE(waitFor([&] { return idle(model) && model.hasScannedCaches(); }));
        EXPECT_TRUE(model.cleanSelected(moves.begin()));
        ASSERT_TRUE(waitFor([&] { return idle(model); }));
        QStringList left;
        for (const SpotlightCacheRow &row : model.entries())
            left << row.id;
        EXPECT_EQ(left, c.left);
        EXPECT_TRUE(model.selected().contains(QStringLiteral("/c/b"))) << "the folder left out stays chosen";
        EXPECT_EQ(model.lastMessage(), c.lastMessage);
        EXPECT_EQ(model.errorMessage(), c.errorMessage);
    }
}

// The real folder walk and the real clean engine on a fixture home with its own Trash.
TEST(SpotlightModelCaches, MeasuresAndMovesTheFixtureCachesToItsTrash)
{
    QTemporaryDir home;
    QTemporaryDir runtime;
    // The XDG rules ask for a runtime folder that only its owner can enter, hence mode 0700.
    ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), 0700), 0);
    ScopedEnvironmentVariable runtimeDir("XDG_RUNTIME_DIR", runtime.path().toStdString());
    // Puts the Trash under the fixture home, where the test looks for it afterwards, instead of
    // under the home of whoever runs the tests.
    ScopedEnvironmentVariable dataHome("XDG_DATA_HOME", (home.path() + "/.local/share").toStdString());
    const QString cache = home.path() + "/Library/Caches/com.apple.Spotlight";
    ASSERT_TRUE(QDir().mkpath(cache));
    ASSERT_TRUE(writeWholeFile((cache + "/store.db").toStdString(), std::string(10000, 'x')));

    MoveRig moves;
    // Apart from home the environment keeps its defaults, so measuring and cleaning run on the
    // files written above.
    Model::Environment environment;
    environment.home = home.path();
    Model model(environment);
    model.scanCaches();
    ASSERT_TRUE(waitFor([&] { return !model.isScanning() && model.hasScannedCaches(); }));
    ASSERT_EQ(model.entries().size(), 1);
    EXPECT_EQ(model.entries()[0].detail, QStringLiteral("~/Library/Caches/com.apple.Spotlight"));
    // A lower bound, because a measured size may include whole disk blocks: with blocks of 4096
    // bytes, a file of 10000 bytes takes up 12288.
    EXPECT_GE(model.entries()[0].bytes, 10000);

    const JournaledMove move = moves.begin();
    // Taken before the move is handed to the model, so that the recorded operation can be looked
    // up by the id its journal had from the start.
    const QUuid operationID = move.journal().operationID();
    ASSERT_TRUE(model.cleanSelected(move));
    ASSERT_TRUE(waitFor([&] { return !model.isCleaning(); }));
    const auto recorded = moves.recorded(operationID);
    ASSERT_TRUE(recorded) << "recorded under its journal's id";
    EXPECT_EQ(recorded->trashedCount(), 1);
    // Once the operation is recorded, its journal must be gone.
    EXPECT_TRUE(moves.journals().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(cache));
    EXPECT_TRUE(QFileInfo::exists(home.path() + "/.local/share/Trash/files/com.apple.Spotlight"));
    EXPECT_TRUE(model.entries().isEmpty());
}

// On a Linux home the desktop search's caches are listed where they exist, after the macOS ones.
TEST(SpotlightModelCaches, ListsTheDesktopSearchCachesThatExist)
{
    QTemporaryDir home;
    QTemporaryDir runtime;
    ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), 0700), 0);
    ScopedEnvironmentVariable runtimeDir("XDG_RUNTIME_DIR", runtime.path().toStdString());
    const QString tracker = home.path() + "/.cache/tracker3";
    ASSERT_TRUE(QDir().mkpath(tracker + "/files"));
    // The data lies one level below the listed folder, so the size is right only if the walk goes
    // into subfolders.
    ASSERT_TRUE(writeWholeFile((tracker + "/files/meta.db").toStdString(), std::string(8192, 'x')));
    // Baloo's folder is not there: no entry for it.
    ASSERT_TRUE(QDir().mkpath(home.path() + "/.local/share"));

    Model::Environment environment;
    environment.home = home.path();
    Model model(environment);
    model.scanCaches();
    ASSERT_TRUE(waitFor([&] { return !model.isScanning() && model.hasScannedCaches(); }));
    // Neither the macOS folders nor Baloo's index exist in this home, and a missing folder gives
    // no row, not one with zero bytes.
    ASSERT_EQ(model.entries().size(), 1);
    const SpotlightCacheRow &row = model.entries()[0];
    EXPECT_EQ(row.title, localizedText(QStringLiteral("Tracker 3 缓存")));
    EXPECT_EQ(row.detail, QStringLiteral("~/.cache/tracker3"));
    // The url is the full path used for cleaning, while the detail above is the same path
    // shortened for display.
    EXPECT_EQ(row.url, tracker);
    EXPECT_GE(row.bytes, 8192);
    EXPECT_TRUE(model.allSelected());
}

// What a clean hands on is named for the history after the cache it is: the desktop search's
// by their own names, the macOS folders as Spotlight's.
TEST(SpotlightModelCaches, EachCacheGoesIntoTheHistoryUnderItsOwnName)
{
    QTemporaryDir home;
    QTemporaryDir runtime;
    ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), 0700), 0);
    ScopedEnvironmentVariable runtimeDir("XDG_RUNTIME_DIR", runtime.path().toStdString());
    ScopedEnvironmentVariable cacheHome("XDG_CACHE_HOME", (home.path() + "/.cache").toStdString());
    ScopedEnvironmentVariable dataHome("XDG_DATA_HOME", (home.path() + "/.local/share").toStdString());
    // One macOS folder and two of the desktop search, each with some data so that it is measured
    // and listed.
    for (const char *folder : {"/Library/Caches/com.apple.Spotlight", "/.cache/tracker3", "/.local/share/baloo"}) {
        ASSERT_TRUE(QDir().mkpath(home.path() + folder));
        ASSERT_TRUE(writeWholeFile((home.path() + folder + "/data").toStdString(), std::string(4096, 'x')));
    }

    MoveRig moves;
    Model::Environment environment;
    environment.home = home.path();
    QList<JunkItem> handed;
    // Keeps the items and moves nothing. The return type is written out because a lambda that
    // returns just std::nullopt would otherwise have the type std::nullopt_t.
    environment.clean = [&handed](const QList<JunkItem> &items, CleanJournal &) -> std::optional<CleanOperation> {
        handed = items;
        return std::nullopt;
    };
    Model model(environment);
    model.scanCaches();
    ASSERT_TRUE(waitFor([&] { return !model.isScanning() && model.hasScannedCaches(); }));
    ASSERT_EQ(model.entries().size(), 3);
    ASSERT_TRUE(model.allSelected());
    ASSERT_TRUE(model.cleanSelected(moves.begin()));
    ASSERT_TRUE(waitFor([&] { return !model.isCleaning(); }));
    QStringList titles;
    for (const JunkItem &item : std::as_const(handed))
        titles << item.ruleTitle;
    // Also fixes the order, macOS first. The titles are compared with the plain source texts,
    // whereas a row's title on the page is compared with its localized text.
    EXPECT_EQ(titles, QStringList({"Spotlight 缓存", "Tracker 3 缓存", "Baloo 索引"}));
}

} // namespace
