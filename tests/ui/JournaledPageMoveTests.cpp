// The one journaled way a page moves files: the move gets a live journal or is refused before
// anything moves, its operation reaches the history under the journal's id, and neither a
// page that goes (a left page, a closed window) nor the controller going first drops it.

#include "ViewModels/AIToolsModel.h"
#include "ViewModels/AIToolsPagePresenter.h"
#include "ViewModels/CleanController.h"
#include "ViewModels/JournaledMove.h"
#include "ViewModels/SpotlightCleanupModel.h"
#include "ViewModels/SpotlightPagePresenter.h"

#include "Services/CleanJournal.h"
#include "Services/OperationStore.h"
#include "support/CleanerFixtures.h"
#include "support/MoveRig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <type_traits>

namespace {

constexpr int waitLimit = 30000;

// A move cannot be had empty: no default, no null, and a move of a handle is a copy.
static_assert(!std::is_default_constructible_v<JournaledMove>);
static_assert(!std::is_constructible_v<JournaledMove, std::nullptr_t>);
static_assert(!std::is_constructible_v<JournaledMove, std::shared_ptr<CleanJournal>>);

CleanOperation oneTrashed(const QString &path)
{
    CleanRecord record;
    record.id = QUuid::createUuid();
    record.originalPath = path;
    record.state = CleanRecord::State::trashed;
    record.trashedPath = QStringLiteral("/trash/files/") + QFileInfo(path).fileName();
    record.size = 100;
    CleanOperation operation;
    operation.id = QUuid::createUuid(); // the move's journal gives the one that counts
    operation.date = QDateTime::currentDateTimeUtc();
    operation.records = {record};
    operation.bytes = 100;
    return operation;
}

// A history whose folder is a file: no journal can be begun there.
struct BlockedHistory
{
    explicit BlockedHistory(const QTemporaryDir &folder)
    {
        const QString blocked = folder.filePath(QStringLiteral("blocked"));
        QFile file(blocked);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        junk.historyFileURL = blocked + QStringLiteral("/operations.json");
        models = std::make_unique<JunkModels>(junk);
    }
    JunkEnvironment junk = JunkEnvironment::standard();
    std::unique_ptr<JunkModels> models;
};

} // namespace

TEST(JournaledPageMove, StartsWithALiveJournalLandsUnderItsIdAndARefusedStartLeavesNone)
{
    MoveRig rig;
    QStringList refusals;
    const auto refuse = [&](const QString &why) { refusals.append(why); };

    // Started: the journal is on disk and writable until the operation lands.
    QUuid operationID;
    EXPECT_TRUE(CleanController::startJournaledMove(&rig.models->clean, refuse, [&](const JournaledMove &move) {
        EXPECT_TRUE(QFileInfo::exists(move.journal().path()));
        EXPECT_EQ(move.journal().intend(CleanRecord()), std::nullopt);
        operationID = move.journal().operationID();
        move.finish(oneTrashed(QStringLiteral("/home/a")));
        move.finish(oneTrashed(QStringLiteral("/home/again"))); // once only
        return true;
    }));
    ASSERT_EQ(rig.recorded().size(), 1);
    EXPECT_EQ(rig.recorded().first().id, operationID);
    EXPECT_EQ(rig.recorded().first().records.first().originalPath, QStringLiteral("/home/a"));
    ASSERT_TRUE(rig.models->clean.lastOperation());
    EXPECT_EQ(rig.models->clean.lastOperation()->id, operationID);
    EXPECT_TRUE(rig.journals().isEmpty()) << "the history file holds it";

    // Not started (the page refused: busy, nothing to move), or nothing moved: no journal.
    EXPECT_FALSE(
        CleanController::startJournaledMove(&rig.models->clean, refuse, [](const JournaledMove &) { return false; }));
    EXPECT_TRUE(CleanController::startJournaledMove(&rig.models->clean, refuse, [](const JournaledMove &move) {
        move.finish(CleanOperation());
        return true;
    }));
    EXPECT_TRUE(rig.journals().isEmpty());
    EXPECT_EQ(rig.recorded().size(), 1);
    EXPECT_TRUE(refusals.isEmpty());

    // May not start (no journal where the history lives, or no history at all): refused with
    // the results page's message, and nothing runs.
    BlockedHistory blocked(rig.folder);
    bool ran = false;
    const auto start = [&](const JournaledMove &) {
        ran = true;
        return true;
    };
    EXPECT_FALSE(CleanController::startJournaledMove(&blocked.models->clean, refuse, start));
    EXPECT_FALSE(CleanController::startJournaledMove(nullptr, refuse, start));
    EXPECT_FALSE(ran);
    ASSERT_EQ(refusals.size(), 2);
    EXPECT_EQ(refusals[0], blocked.models->clean.recordingProblem());
    EXPECT_EQ(refusals[1], HistoryModel::missingHistoryMessage());
    EXPECT_TRUE(rig.journals().isEmpty());
}

// Finished on a worker, the operation lands on the controller's thread; one still running
// when the controller goes is waited for and reaches the history file.
TEST(JournaledPageMove, AMoveFinishedOnAWorkerLandsAndTheControllerWaitsForARunningOne)
{
    QTemporaryDir folder;
    JunkEnvironment junk;
    junk.historyFileURL = folder.filePath(QStringLiteral("operations.json"));
    auto models = std::make_unique<JunkModels>(junk);

    const JournaledMove landed = models->clean.beginJournaledMove().value();
    std::thread([landed] { landed.finish(oneTrashed(QStringLiteral("/home/worker"))); }).join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !models->history.operations().isEmpty(); }, waitLimit));
    EXPECT_EQ(models->history.operations().first().id, landed.journal().operationID());

    QSemaphore go;
    std::optional<JournaledMove> running = models->clean.beginJournaledMove().value();
    const QUuid runningID = running->journal().operationID();
    std::thread worker([move = *running, &go] {
        go.acquire();
        move.finish(oneTrashed(QStringLiteral("/home/late")));
    });
    running.reset();
    go.release();
    models.reset(); // the controller waits for the worker's move, then the history saves it
    worker.join();
    OperationStore stored(junk.historyFileURL);
    ASSERT_EQ(stored.operations().size(), 2);
    EXPECT_EQ(stored.operations().first().id, runningID);
    EXPECT_TRUE(QDir(folder.path()).entryList({QStringLiteral("*.journal")}, QDir::Files).isEmpty());
}

// --- The locate page's caches and the AI tools' caches, each with a page that goes while its
// clean runs, or once the clean ended but before its result reached the page.

namespace {

enum class Gone { whileRunning, afterFinishing };

// The clean a page starts, and the one it hands to the history, held at the move until let go.
struct HeldClean
{
    QSemaphore entered;
    QSemaphore proceed;
    std::atomic<bool> holding = false;

    void at()
    {
        if (!holding)
            return;
        entered.release();
        proceed.acquire();
    }
};

// Runs a page's clean to the point `gone`, destroys the page, lets the clean end and returns
// what the history holds then.
template <typename Start>
QList<CleanOperation> cleanThenGo(MoveRig &rig, HeldClean &held, Gone gone, QObject *page, const Start &start)
{
    held.holding = gone == Gone::whileRunning;
    EXPECT_TRUE(start(rig.begin()));
    if (gone == Gone::whileRunning) {
        EXPECT_TRUE(held.entered.tryAcquire(1, waitLimit));
        delete page;
        held.proceed.release();
    } else {
        QThreadPool::globalInstance()->waitForDone(); // ended, nothing delivered yet
        delete page;
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.recorded().isEmpty(); }, waitLimit));
    QThreadPool::globalInstance()->waitForDone();
    return rig.recorded();
}

} // namespace

TEST(JournaledPageMove, TheLocatePageCleanReachesTheHistoryWhenThePageGoes)
{
    for (const Gone gone : {Gone::whileRunning, Gone::afterFinishing}) {
        SCOPED_TRACE(gone == Gone::whileRunning ? "while running" : "after finishing");
        MoveRig rig;
        HeldClean held;
        QTemporaryDir home;
        SpotlightCleanupModel::Environment environment;
        environment.home = home.path();
        environment.measure = [](const QString &) {
            return QList<SpotlightCacheRow>{{"/c/a", "Spotlight 缓存", "~/Library/Caches/x", "/c/a", 100, false}};
        };
        environment.clean = [&held](const QList<JunkItem> &items, CleanJournal &journal) {
            EXPECT_FALSE(journal.writeError());
            held.at();
            return std::optional(oneTrashed(items.first().url));
        };
        auto *model = new SpotlightCleanupModel(environment);
        model->scanCaches();
        ASSERT_TRUE(QTest::qWaitFor([&] { return model->hasScannedCaches() && !model->isScanning(); }, waitLimit));
        const QList<CleanOperation> recorded = cleanThenGo(rig, held, gone, model, [model](const JournaledMove &move) {
            return model->cleanSelected(move);
        });
        ASSERT_EQ(recorded.size(), 1);
        EXPECT_EQ(recorded.first().records.first().originalPath, QStringLiteral("/c/a"));
        EXPECT_TRUE(rig.journals().isEmpty());
    }
}

namespace {

// The AI tools' page over a fixture home whose one old Claude archive the real engine moves;
// its running-application check holds the move when asked to.
struct AIToolsRig
{
    AIToolsRig()
    {
        archive = fixture.writeFile(".cache/claude/claude-2.0.zip", QByteArray(9000, 'c'));
        EXPECT_TRUE(cleanerSetModified(archive, QDateTime::currentSecsSinceEpoch() - 60 * 86400));
        AIToolsModel::Environment environment;
        environment.home = fixture.home();
        environment.activity = [] {
            return AIToolCachePolicy::Activity{{}, QList<AIToolCachePolicy::ProcessSignature>{}};
        };
        environment.cleanerProviders = activity.providers();
        environment.cleanerProviders.runningApps = [this] {
            held.at();
            return QSet<QString>();
        };
        environment.fileManager = fixture.fileManager();
        model = new AIToolsModel(environment);
    }

    // Scanned, its one unit chosen and planned.
    bool planned()
    {
        model->startScan();
        if (!QTest::qWaitFor([&] { return model->phase() == AIToolsModel::Phase::finished; }, waitLimit))
            return false;
        model->toggleSelection(QStringLiteral("ai.claude.cache"));
        model->prepareClean();
        return model->pendingPlan().has_value();
    }

    MoveRig moves;
    HeldClean held;
    CleanerFixtureHome fixture;
    CleanerFakeActivity activity;
    QString archive;
    AIToolsModel *model = nullptr;
};

} // namespace

TEST(JournaledPageMove, TheAIToolsCleanReachesTheHistoryWhenThePageGoes)
{
    for (const Gone gone : {Gone::whileRunning, Gone::afterFinishing}) {
        SCOPED_TRACE(gone == Gone::whileRunning ? "while running" : "after finishing");
        AIToolsRig rig;
        ASSERT_TRUE(rig.planned());
        const QList<CleanOperation> recorded =
            cleanThenGo(rig.moves, rig.held, gone, rig.model,
                        [model = rig.model](const JournaledMove &move) { return model->confirmClean(move); });
        ASSERT_EQ(recorded.size(), 1);
        EXPECT_EQ(recorded.first().trashedCount(), 1);
        EXPECT_FALSE(QFileInfo::exists(rig.archive));
        EXPECT_TRUE(rig.moves.journals().isEmpty());
    }
}

// Both pages refuse before anything moves when the history cannot be written, with the
// message the results page shows, and leave their files where they are.
TEST(JournaledPageMove, TheLocateAndAIToolsPagesRefuseWithoutAWritableHistory)
{
    AIToolsRig rig;
    ASSERT_TRUE(rig.planned());
    BlockedHistory blocked(rig.moves.folder);
    const QString expected = blocked.models->clean.recordingProblem().value_or(QString());
    ASSERT_FALSE(expected.isEmpty());

    AIToolsPagePresenter aiPage;
    aiPage.setModel(rig.model);
    aiPage.setCleanController(&blocked.models->clean);
    aiPage.confirmClean();
    EXPECT_FALSE(rig.model->isVerifyingClean());
    EXPECT_FALSE(rig.model->pendingPlan());
    EXPECT_EQ(rig.model->message(), expected);
    EXPECT_TRUE(QFileInfo::exists(rig.archive));

    bool cleaned = false;
    SpotlightCleanupModel::Environment environment;
    environment.home = rig.fixture.home();
    environment.measure = [](const QString &) {
        return QList<SpotlightCacheRow>{{"/c/a", "Spotlight 缓存", "~/Library/Caches/x", "/c/a", 100, false}};
    };
    environment.clean = [&cleaned](const QList<JunkItem> &, CleanJournal &) {
        cleaned = true;
        return std::optional<CleanOperation>();
    };
    SpotlightCleanupModel spotlight(environment);
    SpotlightPagePresenter locatePage;
    locatePage.setModel(&spotlight);
    locatePage.setCleanController(&blocked.models->clean);
    spotlight.scanCaches();
    ASSERT_TRUE(QTest::qWaitFor([&] { return locatePage.cleanEnabled(); }, waitLimit));
    locatePage.requestClean();
    locatePage.confirmClean();
    EXPECT_FALSE(spotlight.isCleaning());
    EXPECT_EQ(spotlight.errorMessage(), expected);
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_FALSE(cleaned);
    EXPECT_TRUE(blocked.models->history.operations().isEmpty());
    delete rig.model;
}
