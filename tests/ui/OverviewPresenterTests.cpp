/*
 * Drives an OverviewPresenter over a JunkModels built on a small home of known files, and checks
 * the texts, gauge values, buttons and category rows it offers to the page. A test wires the scan
 * controller and results state into the presenter, usually with the settings, then runs scans,
 * cleans and restores through the model's controllers. These finish through the event loop, so a
 * signal spy is made before the action and waited on after it. The last test feeds the row model
 * directly, to watch which change signals it emits.
 */
#include "ViewModels/OverviewPresenter.h"
#include "ViewModels/ResultsPresenter.h"
#include "support/JunkModelFixtures.h"

#include "Models/AppSettings.h"
#include "Platform/HomeFolder.h"
#include "Platform/Paths.h"
#include "Platform/UserDefaults.h"
#include "Foundation/Localization.h"
#include "support/EngineFixtures.h"
#include "support/PlatformFixtures.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace EngineFixtures;

namespace {

// wait() returns as soon as its signal arrives, so a passing test does not spend this time.
constexpr int waitLimit = 30'000; // ms; only a ceiling for a hung test

// Starts from the shared rule() helper with a single pattern and overrides what the overview
// displays or sorts by. With defaultEnabled set, both rules take part in a scan without any
// setting being changed, which is why the progress text later reads 0/2.
ScanRule makeRule(const QString &id, const QString &title, const QString &pattern, JunkCategory category, Risk risk)
{
    ScanRule out = rule(id, {pattern});
    out.title = title;
    out.category = category;
    out.risk = risk;
    out.defaultEnabled = true;
    return out;
}

// A fixture home with two caches and a log, its own Trash and history, and Chinese texts.
class OverviewPresenterTest : public JunkModelFixtures::JunkFixtureHome
{
protected:
    // Must stay above settings: members are built in declaration order and destroyed in reverse,
    // and settings is constructed from this object.
    UserDefaults defaults;
    AppSettings settings{defaults};

    void SetUp() override
    {
        // The two rules differ in category and in risk, so a scan gives two rows, and the safe and
        // the caution wording can both be checked.
        prepare({
            makeRule(QStringLiteral("test.cache"), QStringLiteral("测试缓存"), QStringLiteral("~/.cache/testapp/*"),
                     JunkCategory::cache, Risk::safe),
            makeRule(QStringLiteral("test.logs"), QStringLiteral("测试日志"),
                     QStringLiteral("~/Library/Logs/testapp/*"), JunkCategory::log, Risk::caution),
        });
        // A fatal assertion inside prepare() only leaves prepare(), so the failure has to be
        // checked here before files are written into a home that may not be set up.
        if (HasFatalFailure())
            return;
        writeFile(Paths::join(home, QStringLiteral(".cache/testapp/folder/data.bin")), 64 * 1024);
        writeFile(Paths::join(home, QStringLiteral(".cache/testapp/blob.bin")), 32 * 1024);
        writeFile(Paths::join(home, QStringLiteral("Library/Logs/testapp/old.log")), 4096);
    }

    // Builds the outside world of a model. The rule path is a parameter so that a test can pass
    // one that does not load; the history goes under the fixture's root, and running apps and disk
    // figures are fixed values that do not depend on the machine.
    JunkEnvironment environment(const QString &rules)
    {
        JunkEnvironment env;
        env.rulesPath = rules;
        env.historyFileURL = root.filePath(QStringLiteral("operations.json"));
        env.runningApps = [] { return QSet<QString>(); };
        // Total first, then available: 500 GB with 125 GB available leaves 375 GB used, the 0.75
        // fraction checked below.
        env.volumeInfo = [] { return VolumeInfo{500'000'000'000, 125'000'000'000}; };
        return env;
    }

    // Runs one scan to its end. The ASSERT only leaves this helper, so after a timeout the calling
    // test carries on to its own checks.
    static void scan(OverviewPresenter &presenter, JunkModels &model)
    {
        // The spy must exist before startScan(). wait() looks for a signal emitted after it is
        // called, which works because the scan reports its end from the event loop.
        QSignalSpy finished(&model.scan, &ScanController::scanFinished);
        presenter.startScan();
        ASSERT_TRUE(finished.wait(waitLimit));
        QCoreApplication::processEvents(); // the task ends on a later turn
    }

    // Reads the categories through the model's role in row order, so a comparison with a list
    // checks the sorting as well as the content.
    static QStringList rowCategories(const OverviewPresenter &presenter)
    {
        QStringList out;
        const OverviewCategoryModel *rows = presenter.categories();
        for (int i = 0; i < rows->rowCount(); ++i)
            out << rows->data(rows->index(i), OverviewCategoryModel::CategoryRole).toString();
        return out;
    }
};

} // namespace

TEST_F(OverviewPresenterTest, FollowsAScanFromTheFirstLaunchToItsResults)
{
    JunkModels model(environment(rulesPath));
    OverviewPresenter presenter;
    // Attached while the model is still empty, so it watches the first fill and the later changes
    // too. In Fatal mode an inconsistent signal or index aborts the test program.
    QAbstractItemModelTester tester(presenter.categories(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    presenter.setScanController(&model.scan);
    presenter.setResultsState(&model.state);
    presenter.setSettings(&settings);

    // First launch: nothing scanned, the disk as sampled when the model was made.
    EXPECT_EQ(presenter.buttons(), QStringLiteral("start"));
    EXPECT_TRUE(presenter.canStartScan());
    EXPECT_EQ(presenter.gaugeValueText(), QStringLiteral("待扫描"));
    // An invalid QVariant stands for no count at all, which is different from a count of 0.
    EXPECT_FALSE(presenter.gaugeCount().isValid());
    EXPECT_TRUE(presenter.lastScanText().isEmpty());
    EXPECT_TRUE(presenter.categoriesSlot().isEmpty());
    EXPECT_EQ(presenter.categories()->rowCount(), 0);
    EXPECT_TRUE(presenter.diskReadable());
    EXPECT_EQ(presenter.diskCapacityText(), QStringLiteral("可用 125 GB / 500 GB"));
    EXPECT_DOUBLE_EQ(presenter.diskUsedFraction(), 0.75);

    // An open row closes as soon as a scan starts, before any result arrives.
    presenter.setExpandedCategory(QStringLiteral("cache"));
    QSignalSpy finished(&model.scan, &ScanController::scanFinished);
    // No event loop runs between this call and the wait below, so the checks in between see the
    // state startScan() itself leaves: scanning, with 0 of 2 rules done.
    presenter.startScan();
    EXPECT_TRUE(presenter.isScanning());
    EXPECT_TRUE(presenter.expandedCategory().isEmpty());
    EXPECT_EQ(presenter.buttons(), QStringLiteral("cancel"));
    EXPECT_EQ(presenter.gaugeValueText(), QStringLiteral("0%"));
    EXPECT_EQ(presenter.ruleProgressText(), QStringLiteral("0/2 条规则"));
    // The gauge shows either progress or category totals. While scanning, the totals are empty and
    // the progress is valid; once results are in, it is the other way round.
    EXPECT_TRUE(presenter.gaugeTotals().isEmpty());
    EXPECT_TRUE(presenter.gaugeProgress().isValid());
    EXPECT_EQ(presenter.statusTitle(), QStringLiteral("扫描中…"));
    ASSERT_TRUE(finished.wait(waitLimit));
    QCoreApplication::processEvents();

    // Results: the caches outweigh the log; nothing reopens by itself.
    EXPECT_TRUE(presenter.hasResults());
    EXPECT_EQ(presenter.buttons(), QStringLiteral("openResults"));
    EXPECT_EQ(presenter.scanHeadline(), QStringLiteral("有 3 项文件值得检查"));
    EXPECT_EQ(presenter.gaugeSubtitle(), QStringLiteral("扫描发现"));
    EXPECT_EQ(presenter.gaugeCount().toLongLong(), 3);
    EXPECT_FALSE(presenter.gaugeProgress().isValid());
    EXPECT_EQ(presenter.itemCountText(), QStringLiteral("3 项"));
    EXPECT_EQ(presenter.categoriesSlot(), QStringLiteral("panel"));
    EXPECT_FALSE(presenter.lastScanText().isEmpty());
    EXPECT_TRUE(presenter.expandedCategory().isEmpty());
    // Largest first: the two caches hold about 96 KiB and the log 4 KiB.
    EXPECT_EQ(rowCategories(presenter), (QStringList{QStringLiteral("cache"), QStringLiteral("log")}));
    const QVariantList totals = presenter.gaugeTotals();
    ASSERT_EQ(totals.size(), 2);
    EXPECT_EQ(totals[0].toMap().value(QStringLiteral("category")).toString(), QStringLiteral("cache"));

    const OverviewCategoryModel *rows = presenter.categories();
    // The count and the risk word come from the items of the row: two safe caches, then one log
    // whose rule is marked caution.
    EXPECT_EQ(rows->data(rows->index(0), OverviewCategoryModel::SummaryRole).toString(), QStringLiteral("2 项 · 安全"));
    EXPECT_EQ(rows->data(rows->index(1), OverviewCategoryModel::SummaryRole).toString(),
              QStringLiteral("1 项 · 需确认"));
    EXPECT_EQ(rows->data(rows->index(1), OverviewCategoryModel::RuleTitlesRole).toString(), QStringLiteral("测试日志"));
    EXPECT_TRUE(rows->data(rows->index(0), OverviewCategoryModel::IsFirstRole).toBool());
    EXPECT_FALSE(rows->data(rows->index(1), OverviewCategoryModel::IsFirstRole).toBool());

    // One row open at a time; a second tap closes it.
    QSignalSpy rowChanges(rows, &QAbstractItemModel::dataChanged);
    presenter.toggleCategory(QStringLiteral("log"));
    presenter.toggleCategory(QStringLiteral("cache"));
    EXPECT_EQ(presenter.expandedCategory(), QStringLiteral("cache"));
    EXPECT_TRUE(rows->data(rows->index(0), OverviewCategoryModel::ExpandedRole).toBool());
    EXPECT_FALSE(rows->data(rows->index(1), OverviewCategoryModel::ExpandedRole).toBool());
    presenter.toggleCategory(QStringLiteral("cache"));
    EXPECT_TRUE(presenter.expandedCategory().isEmpty());
    EXPECT_EQ(rowChanges.size(), 3); // log on; log off and cache on (neighbours, one signal); cache off

    // A rescan clears and refills the rows.
    presenter.toggleCategory(QStringLiteral("log"));
    scan(presenter, model);
    EXPECT_TRUE(presenter.expandedCategory().isEmpty());
    EXPECT_EQ(rows->rowCount(), 2);
}

TEST_F(OverviewPresenterTest, RowsFollowAClean)
{
    JunkModels model(environment(rulesPath));
    OverviewPresenter presenter;
    QAbstractItemModelTester tester(presenter.categories(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    presenter.setScanController(&model.scan);
    presenter.setResultsState(&model.state);
    presenter.setSettings(&settings);
    scan(presenter, model);
    ASSERT_EQ(presenter.categories()->rowCount(), 2);
    const VolumeInfo sampled = model.scan.volume();

    // The selection takes item ids as text without braces, so the ids are converted to the same
    // form here.
    QStringList logs;
    for (const JunkItem &item : model.scan.items()) {
        if (item.category == JunkCategory::log)
            logs << item.id.toString(QUuid::WithoutBraces);
    }
    model.scan.setSelected(true, logs);
    QSignalSpy cleaned(&model.clean, &CleanController::cleanFinished);
    // A clean has two steps: prepareClean() builds the pending plan from the selection, and
    // confirmClean() carries it out. Checking the plan in between makes a plan that allows no
    // items fail here rather than at the wait.
    model.clean.prepareClean();
    ASSERT_TRUE(model.clean.pendingPlanAllowsItems());
    model.clean.confirmClean();
    ASSERT_TRUE(cleaned.wait(waitLimit));

    // The log was the only item of its category, so its whole row goes and the count falls from 3
    // to 2.
    EXPECT_EQ(rowCategories(presenter), QStringList{QStringLiteral("cache")});
    EXPECT_EQ(presenter.scanHeadline(), QStringLiteral("有 2 项文件值得检查"));
    EXPECT_EQ(presenter.itemCountText(), QStringLiteral("2 项"));
    EXPECT_EQ(model.scan.volume(), sampled);
}

// The disk card is counted apart from the scan: read when the page appears and after every
// clean, restore or operation recorded by another page, never only at the last scan.
TEST_F(OverviewPresenterTest, DiskFiguresAreReadWhenThePageAppearsAndAfterEachChange)
{
    // Captured by reference in volumeInfo below, so changing it changes what the next reading
    // returns. It is declared before the model so that it outlives it.
    qint64 available = 125'000'000'000;
    JunkEnvironment env = environment(rulesPath);
    env.volumeInfo = [&available] { return VolumeInfo{500'000'000'000, available}; };
    JunkModels model(env);
    OverviewPresenter presenter;
    presenter.setScanController(&model.scan);
    presenter.setResultsState(&model.state);
    presenter.setSettings(&settings);
    scan(presenter, model);
    EXPECT_EQ(presenter.diskCapacityText(), QStringLiteral("可用 125 GB / 500 GB"));

    // The scan is already over, so the new figure can only show up if appear() takes a fresh
    // reading. Each later step uses another value for the same reason: an old text cannot pass for
    // a new one.
    available = 100'000'000'000;
    presenter.appear();
    EXPECT_EQ(presenter.diskCapacityText(), QStringLiteral("可用 100 GB / 500 GB"));

    // Set before the clean starts, so that the reading taken when it ends finds 90 GB.
    available = 90'000'000'000;
    QSignalSpy cleaned(&model.clean, &CleanController::cleanFinished);
    model.scan.setCategorySelected(QStringLiteral("log"), true);
    model.clean.prepareClean();
    ASSERT_TRUE(model.clean.pendingPlanAllowsItems());
    model.clean.confirmClean();
    ASSERT_TRUE(cleaned.wait(waitLimit));
    EXPECT_EQ(presenter.diskCapacityText(), QStringLiteral("可用 90 GB / 500 GB"));

    available = 80'000'000'000;
    QSignalSpy restored(&model.clean, &CleanController::restoreFinished);
    model.clean.restoreAll();
    ASSERT_TRUE(restored.wait(waitLimit));
    EXPECT_EQ(presenter.diskCapacityText(), QStringLiteral("可用 80 GB / 500 GB"));

    // A clean of another page (duplicates, privacy) recorded into the history.
    available = 70'000'000'000;
    // Made by hand and handed straight to recordOperation(), without a plan or a cleanFinished
    // signal. The text is checked right after the call, so the disk has to be read again within
    // it.
    CleanOperation other;
    other.id = QUuid::createUuid();
    other.date = QDateTime::currentDateTimeUtc();
    CleanRecord record;
    record.id = QUuid::createUuid();
    record.originalPath = Paths::join(home, QStringLiteral("elsewhere"));
    other.records << record;
    model.clean.recordOperation(other);
    EXPECT_EQ(presenter.diskCapacityText(), QStringLiteral("可用 70 GB / 500 GB"));
}

// A restore puts files back where the scan found them: the overview and the results count
// them again, whether everything, one operation or one record came back.
TEST_F(OverviewPresenterTest, CountsFollowARestore)
{
    JunkModels model(environment(rulesPath));
    OverviewPresenter overview;
    ResultsPresenter results;
    QAbstractItemModelTester tester(overview.categories(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester rowsTester(results.rows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Both presenters share one scan controller and one page state. The results presenter also
    // gets the clean controller, which its undo at the end of the test works with.
    overview.setScanController(&model.scan);
    overview.setResultsState(&model.state);
    overview.setSettings(&settings);
    results.setScanController(&model.scan);
    results.setCleanController(&model.clean);
    results.setPageState(&model.state);
    scan(overview, model);
    // Kept as a value from before any clean; later comparisons check the items and their order
    // against it.
    const QList<JunkItem> found = model.scan.items();
    ASSERT_EQ(found.size(), 3);
    const qint64 foundBytes = model.scan.totalBytes();
    const QString foundTotals = results.totalsText();

    // Each spy serves several operations. wait() needs a new signal after it is called, so one
    // left over from an earlier clean or restore does not satisfy it.
    QSignalSpy cleaned(&model.clean, &CleanController::cleanFinished);
    QSignalSpy restored(&model.clean, &CleanController::restoreFinished);
    // An ASSERT in here only leaves the lambda, so a failed clean is reported but the test goes
    // on.
    const auto clean = [&](const QString &category) {
        model.scan.setCategorySelected(category, true);
        model.clean.prepareClean();
        ASSERT_TRUE(model.clean.pendingPlanAllowsItems());
        model.clean.confirmClean();
        ASSERT_TRUE(cleaned.wait(waitLimit));
        QCoreApplication::processEvents(); // the results page takes a clean's rows on the next turn
    };
    // To be called right after a restore has been started; it waits for the end and then gives the
    // presenters one more turn to catch up.
    const auto settle = [&] {
        ASSERT_TRUE(restored.wait(waitLimit));
        QCoreApplication::processEvents();
    };
    // Compares both pages with the state after the scan. The trace names the step, since the same
    // checks run twice. The selection has to be empty: items that were selected for a clean do not
    // come back selected.
    const auto expectEverything = [&](const char *step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(model.scan.items(), found); // in the scan's order
        EXPECT_TRUE(model.scan.selection().isEmpty());
        EXPECT_EQ(overview.scanHeadline(), QStringLiteral("有 3 项文件值得检查"));
        EXPECT_EQ(overview.itemCountText(), QStringLiteral("3 项"));
        EXPECT_EQ(overview.gaugeCount().toLongLong(), 3);
        EXPECT_EQ(overview.totalBytes(), foundBytes);
        EXPECT_EQ(overview.gaugeTotals().size(), 2);
        EXPECT_EQ(rowCategories(overview), (QStringList{QStringLiteral("cache"), QStringLiteral("log")}));
        EXPECT_EQ(results.itemCount(), 3);
        EXPECT_EQ(results.visibleCount(), 3);
        EXPECT_EQ(results.totalsText(), foundTotals);
    };

    // Restore-all from the history page, after two cleans.
    clean(QStringLiteral("log"));
    clean(QStringLiteral("cache"));
    EXPECT_EQ(overview.itemCountText(), QStringLiteral("0 项"));
    EXPECT_EQ(results.itemCount(), 0);
    model.clean.restoreAll();
    settle();
    expectEverything("restore all");

    // One record of a clean, then the rest of it through the banner's undo.
    clean(QStringLiteral("cache"));
    // A copy, so its id and records stay valid while the restores below change the history. The
    // two records are the folder and blob.bin, which also confirms that this is the cache clean.
    const CleanOperation operation = model.history.operations().first();
    ASSERT_EQ(operation.records.size(), 2);
    const CleanRecord &one = operation.records[0];
    model.clean.restoreRecords(operation.id, {one.id});
    settle();
    // The log, which this second round did not clean, plus the one restored cache. Either cache is
    // larger than the log, so the row order holds whichever came back.
    EXPECT_EQ(model.scan.itemCount(), 2);
    EXPECT_EQ(overview.itemCountText(), QStringLiteral("2 项"));
    EXPECT_EQ(results.itemCount(), 2);
    EXPECT_EQ(rowCategories(overview), (QStringList{QStringLiteral("cache"), QStringLiteral("log")}));
    // Looked up by path, as the test does not fix which of the two caches is the first record.
    bool listed = false;
    for (const JunkItem &item : model.scan.items())
        listed = listed || item.url == one.originalPath;
    EXPECT_TRUE(listed);
    // Only the record still cleaned is left to restore, which takes the count from 2 back to 3.
    results.undoLastOperation();
    settle();
    expectEverything("record, then undo");
}

TEST_F(OverviewPresenterTest, NoScanStartsWhenEveryRuleIsSwitchedOff)
{
    JunkModels model(environment(rulesPath));
    OverviewPresenter presenter;
    presenter.setScanController(&model.scan);
    presenter.setResultsState(&model.state);
    presenter.setSettings(&settings);
    // Created after the wiring, so signals from the setters are not counted. The check below asks
    // for at least one signal, not an exact number.
    QSignalSpy changes(&presenter, &OverviewPresenter::stateChanged);

    settings.setDisabledBuiltinRuleList({QStringLiteral("test.cache"), QStringLiteral("test.logs")});
    EXPECT_FALSE(presenter.canStartScan());
    EXPECT_GE(changes.size(), 1);
    // Called although canStartScan() is false, to check that startScan() refuses by itself and
    // does not depend on the page disabling its button.
    presenter.startScan();
    EXPECT_EQ(model.scan.phase(), ScanController::Idle);

    // One rule left on is enough to allow a scan again.
    settings.setDisabledBuiltinRuleList({QStringLiteral("test.cache")});
    EXPECT_TRUE(presenter.canStartScan());
}

TEST_F(OverviewPresenterTest, ABrokenRuleTableIsShownAndBlocksScanning)
{
    // The path names a file this test does not create, so loading the rules fails. The button
    // stays "start"; it is canStartScan() that carries the block.
    JunkModels model(environment(root.filePath(QStringLiteral("missing.json"))));
    OverviewPresenter presenter;
    presenter.setScanController(&model.scan);
    presenter.setResultsState(&model.state);
    presenter.setSettings(&settings);
    EXPECT_FALSE(presenter.loadErrorText().isEmpty());
    EXPECT_FALSE(presenter.canStartScan());
    EXPECT_EQ(presenter.buttons(), QStringLiteral("start"));
}

TEST_F(OverviewPresenterTest, OpeningResultsResetsSearchAndFilter)
{
    JunkModels model(environment(rulesPath));
    OverviewPresenter presenter;
    presenter.setScanController(&model.scan);
    presenter.setResultsState(&model.state);

    struct Case
    {
        const char *category;
        // An empty category text has to end as no value, which means results of all categories.
        std::optional<JunkCategory> expected;
    };
    const Case cases[] = {{"cache", JunkCategory::cache}, {"", std::nullopt}};
    for (const Case &c : cases) {
        // Set again for each case, so that all three values differ from what prepareResults()
        // should leave and none passes by already being right.
        model.state.setResultCategoryText(QStringLiteral("log"));
        model.state.setQuery(QStringLiteral("chrome"));
        model.state.setFilter(ResultFilter::safe);
        presenter.prepareResults(QString::fromUtf8(c.category));
        EXPECT_EQ(model.state.resultCategory(), c.expected);
        EXPECT_TRUE(model.state.query().isEmpty());
        EXPECT_EQ(model.state.filter(), ResultFilter::all);
    }
}

TEST_F(OverviewPresenterTest, ForgetsAModelThatGoesAway)
{
    // Declared outside the inner block so that it outlives the model. When the block ends, the
    // presenter has to drop its controller, results and rows instead of keeping pointers to
    // destroyed objects.
    OverviewPresenter presenter;
    {
        JunkModels model(environment(rulesPath));
        presenter.setScanController(&model.scan);
        presenter.setResultsState(&model.state);
        presenter.setSettings(&settings);
        scan(presenter, model);
        ASSERT_TRUE(presenter.hasResults());
    }
    EXPECT_EQ(presenter.scanController(), nullptr);
    EXPECT_FALSE(presenter.hasResults());
    EXPECT_EQ(presenter.categories()->rowCount(), 0);
    presenter.startScan(); // no model: nothing happens
}

TEST(OverviewCategoryModel, RowsAreKeptByCategory)
{
    using Row = OverviewView::CategoryRow;
    // Fills in only the fields this test looks at; the category is what identifies a row from one
    // setRows() to the next.
    const auto row = [](JunkCategory category, qint64 bytes) {
        Row out;
        out.category = category;
        out.bytes = bytes;
        out.itemCount = 1;
        return out;
    };
    OverviewCategoryModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRows({row(JunkCategory::cache, 5), row(JunkCategory::log, 3)});
    model.setExpanded(QStringLiteral("log"));
    // The spies start after the first fill, so the counts cover only the two updates below.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);

    // The first row goes: the next one heads the list and keeps its open state.
    model.setRows({row(JunkCategory::log, 2)});
    EXPECT_EQ(removes.count(), 1);
    ASSERT_EQ(model.count(), 1);
    EXPECT_TRUE(model.data(model.index(0), OverviewCategoryModel::IsFirstRole).toBool());
    EXPECT_TRUE(model.data(model.index(0), OverviewCategoryModel::ExpandedRole).toBool());
    EXPECT_EQ(model.data(model.index(0), OverviewCategoryModel::BytesRole).toLongLong(), 2);

    // A larger one comes in front: the kept row is no longer first.
    model.setRows({row(JunkCategory::cache, 9), row(JunkCategory::log, 2)});
    EXPECT_EQ(inserts.count(), 1);
    EXPECT_TRUE(model.data(model.index(0), OverviewCategoryModel::IsFirstRole).toBool());
    EXPECT_FALSE(model.data(model.index(1), OverviewCategoryModel::IsFirstRole).toBool());
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(model.get(0).value(QStringLiteral("category")).toString(), QStringLiteral("cache"));
}
