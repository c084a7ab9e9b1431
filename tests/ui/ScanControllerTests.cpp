/*
 * Checks a junk scan from start request to published result, and the selection, totals and page
 * state built on that result. A typical test writes files under a temporary root, builds
 * JunkModels from an environment, starts a scan and compares phase, items and signal counts.
 * startScan returns while the work goes on, so results are read only after waitFor, a signal spy
 * or the scan helper has let the event loop run. Changes to the environment have to come before
 * JunkModels is constructed from it. The last two tests need no scan: they call static
 * ScanController functions on hand-built items.
 */
#include "support/JunkModelFixtures.h"
#include "ViewModels/ResultsPresenter.h"

using namespace JunkModelFixtures;

// Runs real QML against the C++ objects, so a property that lacks a change notification shows up
// as a binding that keeps its old value.
TEST_F(JunkModelTest, QmlBindsToTheModelHandedIn)
{
    writeJunk();
    JunkModels model(environment());
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml
        import Corvane
        QtObject {
            required property ScanController model
            required property ResultsPresenter presenter
            property int count: model.items.count
            property bool scanning: model.phase === ScanController.Scanning
            property string filter: presenter.filter
            property int totals: model.categoryTotals.count
            function chooseCaches() { presenter.toggleCategorySelection("cache") }
        }
    )",
                      QUrl::fromLocalFile(root.filePath(QStringLiteral("ScanModelBinding.qml"))));
    // Parse and import errors surface here with their text; creating an object from a component
    // that is not ready would only give null.
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    ResultsPresenter presenter;
    // The presenter is wired before the page exists because the page's bindings read it on
    // creation, and chooseCaches later reaches the scan's selection through it.
    presenter.setScanController(&model.scan);
    presenter.setCleanController(&model.clean);
    presenter.setPageState(&model.state);
    // Both properties are required, so they must be supplied at creation. The caller owns the
    // returned object, and since page is declared last it is destroyed first, taking its bindings
    // away before the model, presenter and engine they use.
    std::unique_ptr<QObject> page(
        component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue(&model.scan)},
                                               {QStringLiteral("presenter"), QVariant::fromValue(&presenter)}}));
    ASSERT_TRUE(page) << component.errorString().toStdString();
    EXPECT_EQ(page->property("count").toInt(), 0);
    EXPECT_EQ(page->property("filter").toString(), QStringLiteral("all"));

    model.scan.startScan(ScanSettings());
    // No event loop runs between startScan and this check, so the phase must change, and be
    // announced, before startScan returns.
    EXPECT_TRUE(page->property("scanning").toBool());
    ASSERT_TRUE(waitFor([&] { return model.scan.phase() == ScanController::Finished; }));
    EXPECT_FALSE(page->property("scanning").toBool());
    EXPECT_EQ(page->property("count").toInt(), 3);
    EXPECT_EQ(page->property("totals").toInt(), 2);
    // The call goes through the script function and the presenter, and ends with two of the three
    // finds selected.
    QMetaObject::invokeMethod(page.get(), "chooseCaches");
    EXPECT_EQ(model.scan.selectedCount(), 2);
}

// With no rule left to run, startScan must return without touching phase or progress, which the
// two spies would record even if the phase went back to Idle afterwards.
TEST_F(JunkModelTest, StartingWithEveryRuleSwitchedOffPublishesNothing)
{
    writeJunk();
    JunkModels model(environment());
    QSignalSpy phases(&model.scan, &ScanController::phaseChanged);
    QSignalSpy progress(&model.scan, &ScanController::progressChanged);
    ScanSettings settings;
    settings.disabledRuleIDs = {QStringLiteral("test.cache"), QStringLiteral("test.logs")};
    model.scan.startScan(settings);
    EXPECT_EQ(model.scan.phase(), ScanController::Idle);
    EXPECT_EQ(phases.count(), 0);
    EXPECT_EQ(progress.count(), 0);
    // The count covers both building the models and the refused start, so the two together may
    // take one volume sample.
    EXPECT_EQ(volumeSamples, 1);
    EXPECT_TRUE(model.scan.rulesForScan().isEmpty());

    // A later scan with one rule back runs only that rule.
    settings.disabledRuleIDs = {QStringLiteral("test.logs")};
    scan(model, settings);
    EXPECT_EQ(model.scan.items().size(), 2);
}

// A default-off rule runs only when switched on, in a list of its own: the disabled list
// cannot turn it on, and switching it on leaves the default rules as they were.
TEST_F(JunkModelTest, DefaultOffRulesRunOnlyWhenSwitchedOn)
{
    writeJunk();
    JunkModels model(environment());
    // Finds are checked by path as well as by number, because two cases below both expect one item
    // but from different rules.
    const QString offFind = at(QStringLiteral(".cache/offapp/ignored.bin"));
    struct Case
    {
        const char *name;
        QSet<QString> disabled;
        QSet<QString> enabled;
        qsizetype items;
        bool findsOffRule;
    };
    // With the written files, test.cache finds two items, test.logs one and test.off one. So the
    // defaults give 2 + 1 = 3, dropping the logs gives 2, adding test.off gives 4, and test.off
    // alone gives 1.
    const Case cases[] = {
        {"defaults", {}, {}, 3, false},
        {"absent from the disabled list", {QStringLiteral("test.logs")}, {}, 2, false},
        {"switched on", {}, {QStringLiteral("test.off")}, 4, true},
        {"only it", {QStringLiteral("test.cache"), QStringLiteral("test.logs")}, {QStringLiteral("test.off")}, 1, true},
        {"a default rule in the enabled list changes nothing",
         {QStringLiteral("test.cache")},
         {QStringLiteral("test.cache")},
         1,
         false},
    };
    // One model serves all cases, so each scan must replace the items of the one before; leftovers
    // would break the counts.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScanSettings settings;
        settings.disabledRuleIDs = c.disabled;
        settings.enabledRuleIDs = c.enabled;
        // canStartScan takes lists while the settings hold sets, hence the conversion. It gets the
        // same ids as the scan that follows.
        EXPECT_TRUE(model.scan.canStartScan(QStringList(c.disabled.cbegin(), c.disabled.cend()),
                                            QStringList(c.enabled.cbegin(), c.enabled.cend())));
        scan(model, settings);
        EXPECT_EQ(model.scan.items().size(), c.items);
        const bool found = std::any_of(model.scan.items().cbegin(), model.scan.items().cend(),
                                       [&offFind](const JunkItem &item) { return item.url == offFind; });
        EXPECT_EQ(found, c.findsOffRule);
    }
    // The same disabled list passed in the "only it" case, where test.off was switched on; without
    // an enabled list nothing remains to run.
    EXPECT_FALSE(model.scan.canStartScan({QStringLiteral("test.cache"), QStringLiteral("test.logs")}));
}

// Large files on the Desktop are shown for review only: never selected, whoever asks, and
// left out of what a clean frees, while the totals of the found rows count them; the
// Downloads one behaves as before.
TEST_F(JunkModelTest, ReviewOnlyFindsAreNeverSelectedNorFreed)
{
    // Both files, 2 MiB and 1 MiB, exceed the 512 KiB threshold set below, so only their folders
    // can make the results differ.
    const QString film = writeFile(at(QStringLiteral("Desktop/film.mov")), 2 * 1024 * 1024);
    const QString image = writeFile(at(QStringLiteral("Downloads/image.iso")), 1024 * 1024);
    JunkModels model(environment());
    ScanSettings settings;
    // The default rules are off, and writeJunk is not called, so the two large files are the only
    // finds and the byte sums below can be exact.
    settings.disabledRuleIDs = {QStringLiteral("test.cache"), QStringLiteral("test.logs")};
    settings.enabledRuleIDs = {QStringLiteral("test.off")};
    settings.largeFileRoots = {at(QStringLiteral("Desktop")), at(QStringLiteral("Downloads"))};
    settings.largeFileThresholdBytes = 512 * 1024;
    scan(model, settings);
    const JunkItem *onDesktop = itemAt(model, film);
    const JunkItem *inDownloads = itemAt(model, image);
    ASSERT_TRUE(onDesktop && inDownloads);
    EXPECT_TRUE(onDesktop->reviewOnly);
    EXPECT_FALSE(inDownloads->reviewOnly);

    QStringList ids;
    for (const JunkItem &item : model.scan.items())
        ids << ScanListText::idText(item.id);
    // The film is asked for in two ways, in bulk by text id and then singly by its own id, and
    // both must leave it unselected.
    model.scan.setSelected(true, ids);
    model.scan.toggleSelection(onDesktop->id);
    EXPECT_FALSE(model.scan.selection().contains(onDesktop->id));
    EXPECT_TRUE(model.scan.selection().contains(inDownloads->id));
    EXPECT_EQ(model.scan.selectionState(ids), 2); // every item that can be selected is
    // The states are 0 for none, 1 for some and 2 for all. Here one of two items is selected, yet
    // the state is 2 because the film is left out of the reckoning; counting it would give 1.
    EXPECT_EQ(model.scan.categorySelectionState(QStringLiteral("bigFile")), 2);
    const qint64 both = onDesktop->allocatedSize + inDownloads->allocatedSize;
    EXPECT_EQ(model.scan.totalBytes(), both);
    EXPECT_EQ(model.scan.categoryBytes(QStringLiteral("bigFile")), both);
    EXPECT_EQ(model.scan.selectedBytes(), inDownloads->allocatedSize);
}

TEST_F(JunkModelTest, CancellingGivesAFinishedPartialResult)
{
    writeJunk();
    JunkEnvironment env = environment();
    // The folder-rule stage runs until the scan is stopped.
    env.makeScanEngine = [](const QString &scanHome) {
        ScanEngine::Environment engineEnvironment = ScanEngine::Environment::standard();
        engineEnvironment.stages.customFolders = [](const QList<CustomScanRule> &, const QString &,
                                                    const ScanHooks &hooks) {
            while (!hooks.cancelled()) {
                hooks.visit();
                QThread::msleep(1);
            }
            // The empty outcome means that the items counted at the end come from the rules alone.
            return ScanOutcome{};
        };
        return ScanEngine(scanHome, engineEnvironment);
    };
    JunkModels model(env);
    model.scan.cancelScan(); // nothing runs: nothing happens
    EXPECT_EQ(model.scan.phase(), ScanController::Idle);

    ScanSettings settings;
    CustomScanRule folderRule;
    folderRule.id = QUuid::createUuid();
    // The replaced stage ignores the path; the folder rule is there to bring the stage into the
    // scan, which raises the rule total from 2 to 3.
    folderRule.path = at(QStringLiteral("Projects"));
    settings.customScanRules = {folderRule};
    QSignalSpy finished(&model.scan, &ScanController::scanFinished);
    model.scan.startScan(settings);
    EXPECT_EQ(model.scan.totalRules(), 2); // the engine's first event adds the stage
    // Waiting for the stage's title makes the stop land after the rules have delivered their three
    // items; an earlier cancel could lose some of them.
    ASSERT_TRUE(waitFor([&] { return model.scan.currentRuleTitle() == ScanEngine::customFoldersTitle; }));
    EXPECT_EQ(model.scan.totalRules(), 3);
    EXPECT_EQ(model.scan.phase(), ScanController::Scanning);
    model.scan.cancelScan();
    // The spy's wait needs a signal emitted during the wait, so scanFinished has to arrive through
    // the event loop after cancelScan has returned.
    ASSERT_TRUE(finished.wait(waitLimit));
    EXPECT_EQ(model.scan.phase(), ScanController::Finished);
    EXPECT_TRUE(model.scan.lastScanCancelled());
    EXPECT_EQ(model.scan.items().size(), 3); // what the rules found before the stop
    // A cancelled scan also posts the completion notice, and exactly once.
    EXPECT_EQ(notifications, QStringList{AppNotifications::scanCompleted});

    // The next scan starts afresh.
    QCoreApplication::processEvents();
    // With the folder rule still present, the scan would enter the endless stage again and nobody
    // would cancel it.
    settings.customScanRules.clear();
    scan(model, settings);
    EXPECT_FALSE(model.scan.lastScanCancelled());
}

// While the result is published the scan still runs: a listener of the result cannot start
// another. Once it is delivered, a start from the same turn runs a new scan.
TEST_F(JunkModelTest, AStartIsRefusedUntilTheFinishedScanHasEnded)
{
    writeJunk();
    JunkModels model(environment());
    int started = 0;
    QObject::connect(&model.scan, &ScanController::scanStarted, &model.scan, [&] { ++started; });
    int refusedInListener = 0;
    // Connected before the spy, so the listener tries its nested start while scanFinished is still
    // being delivered.
    const auto listener = QObject::connect(&model.scan, &ScanController::scanFinished, &model.scan, [&] {
        model.scan.startScan({});
        // An accepted start would already show Scanning here, as the later start in this test
        // does; a phase still at Finished means the call was refused.
        if (model.scan.phase() == ScanController::Finished)
            ++refusedInListener;
    });
    QSignalSpy finished(&model.scan, &ScanController::scanFinished);
    model.scan.startScan({});
    ASSERT_TRUE(finished.wait(waitLimit));
    EXPECT_EQ(refusedInListener, 1);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(model.scan.phase(), ScanController::Finished);
    EXPECT_EQ(model.scan.items().size(), 3);
    // Without this the listener would go on attempting starts during the scans below, which should
    // come from the test body alone.
    QObject::disconnect(listener);

    // Straight after the result, from the same turn, the press is not dropped.
    finished.clear();
    model.scan.startScan({});
    ASSERT_TRUE(finished.wait(waitLimit));
    // Nothing processes events between the end of the wait and this call, so the model must
    // already accept a start at this point.
    model.scan.startScan({});
    EXPECT_EQ(model.scan.phase(), ScanController::Scanning);
    ASSERT_TRUE(waitFor([&] { return finished.count() == 2; }));
    // One scan from the first part and two from this one; the refused nested start adds none.
    EXPECT_EQ(started, 3);
}

// A rule table that cannot be loaded leaves the model usable but inert: the error is readable
// straight after construction, and a start is refused even with nothing disabled.
TEST_F(JunkModelTest, AMissingRuleTableIsReportedAndScansNeverStart)
{
    JunkEnvironment env = environment();
    env.rulesPath = root.filePath(QStringLiteral("missing.json"));
    JunkModels model(env);
    ASSERT_TRUE(model.scan.loadError());
    EXPECT_FALSE(model.scan.loadErrorText().isEmpty());
    EXPECT_TRUE(model.scan.rules().isEmpty());
    EXPECT_FALSE(model.scan.canStartScan({}));
    model.scan.startScan(ScanSettings());
    EXPECT_EQ(model.scan.phase(), ScanController::Idle);
}

TEST_F(JunkModelTest, SelectionAndTotals)
{
    writeJunk();
    JunkModels model(environment());
    scan(model);
    // These are copies, so ids and sizes stay usable for comparison whatever the model does with
    // its own list.
    const JunkItem blob = *itemAt(model, at(QStringLiteral(".cache/testapp/blob.bin")));
    const JunkItem log = *itemAt(model, at(QStringLiteral("Library/Logs/testapp/old.log")));
    QSignalSpy selection(&model.scan, &ScanController::selectionChanged);
    QSignalSpy rows(model.scan.itemModel(), &QAbstractItemModel::dataChanged);

    EXPECT_EQ(model.scan.selectionState(QList<JunkItem>{}), 0);
    model.scan.toggleSelection(ScanListText::idText(blob.id));
    EXPECT_TRUE(model.scan.isSelected(ScanListText::idText(blob.id)));
    // Toggling one item must repaint through a single dataChanged, not a reset of the whole list.
    EXPECT_EQ(rows.count(), 1);
    EXPECT_EQ(model.scan.selectionState(QList<JunkItem>{blob, log}), 1);
    model.scan.setSelected(true, QList<JunkItem>{blob, log});
    EXPECT_EQ(model.scan.selectionState(QList<JunkItem>{blob, log}), 2);
    model.scan.setSelected(true, QList<JunkItem>{blob, log}); // no change, no signal
    // The two signals come from the toggle and the first setSelected, which added the log; the
    // repeated call is silent.
    EXPECT_EQ(selection.count(), 2);

    // A selected id whose item is gone counts nothing.
    model.scan.toggleSelection(QUuid::createUuid());
    EXPECT_EQ(model.scan.selectedBytes(), blob.allocatedSize + log.allocatedSize);
    model.scan.setSelected(false, QStringList{ScanListText::idText(log.id)});
    EXPECT_EQ(model.scan.selectedBytes(), blob.allocatedSize);

    // Page state: setters announce real changes only; unknown texts are refused.
    QSignalSpy filter(&model.state, &ResultsPageState::filterChanged);
    model.state.setFilterText(QStringLiteral("safe"));
    model.state.setFilterText(QStringLiteral("safe"));
    model.state.setFilterText(QStringLiteral("bogus"));
    EXPECT_EQ(model.state.filter(), ResultFilter::safe);
    // Of the three calls only the first changes the value: the second repeats it and the third is
    // refused, leaving the filter at safe.
    EXPECT_EQ(filter.count(), 1);
    model.state.setSortText(QStringLiteral("name"));
    EXPECT_EQ(model.state.sort(), JunkSorting::name);
}

// Rows follow the category order, not size: developer with 10 bytes comes before cache with 900 +
// 100 = 1000. Categories without items get no row, so an empty list gives an empty result.
TEST(ScanRules, CategoryTotalsFollowTheCategoryOrder)
{
    const QList<JunkItem> items{
        junk(QStringLiteral("/h/a"), 900, Risk::safe, JunkCategory::cache),
        junk(QStringLiteral("/h/b"), 10, Risk::safe, JunkCategory::developer),
        junk(QStringLiteral("/h/c"), 100, Risk::safe, JunkCategory::cache),
    };
    const auto totals = ScanController::categoryTotals(items);
    ASSERT_EQ(totals.size(), 2);
    EXPECT_EQ(totals[0], (CategoryTotal{JunkCategory::developer, 10}));
    EXPECT_EQ(totals[1], (CategoryTotal{JunkCategory::cache, 1000}));
    EXPECT_TRUE(ScanController::categoryTotals({}).isEmpty());
}

TEST(ScanRules, NewestDeviceSupportItemStaysUnselected)
{
    const QString rule = QStringLiteral("dev.xcode.devicesupport");
    const QDateTime day(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC);
    const QString folder = QStringLiteral("/h/Library/Developer/Xcode/iOS DeviceSupport/");
    struct Case
    {
        const char *name;
        QList<JunkItem> items;
        int newest; // index, -1 for none
    };
    // The date decides first and the name only breaks a tie. At equal dates 16.10 beats 16.2
    // because 10 is greater than 2, where plain text order would choose 16.2. B, one day later,
    // beats Z, and a dated A beats an undated Z.
    const QList<Case> cases{
        {"same date, digit runs compare as numbers",
         {junk(folder + "iPhone 16.2", 1, Risk::safe, JunkCategory::developer, rule, day),
          junk(folder + "iPhone 16.10", 1, Risk::safe, JunkCategory::developer, rule, day)},
         1},
        {"latest date wins",
         {junk(folder + "B", 1, Risk::safe, JunkCategory::developer, rule, day.addDays(1)),
          junk(folder + "Z", 1, Risk::safe, JunkCategory::developer, rule, day)},
         0},
        {"an absent date loses",
         {junk(folder + "Z", 1, Risk::safe, JunkCategory::developer, rule, std::nullopt),
          junk(folder + "A", 1, Risk::safe, JunkCategory::developer, rule, day)},
         1},
        {"other rules do not count",
         {junk(folder + "A", 1, Risk::safe, JunkCategory::developer, QStringLiteral("dev.other"), day)},
         -1},
    };
    for (const Case &c : cases) {
        const auto newest = ScanController::newestDeviceSupportItem(c.items);
        // With no device support item nothing is held back, so all the items count as safe. The
        // continue also keeps the index of -1 from being used below.
        if (c.newest < 0) {
            EXPECT_FALSE(newest) << c.name;
            EXPECT_EQ(ScanController::safeItemIDs(c.items).size(), c.items.size()) << c.name;
            continue;
        }
        ASSERT_TRUE(newest) << c.name;
        EXPECT_EQ(newest->id, c.items[c.newest].id) << c.name;
        // The newest item is left out although its risk is safe, so the two-item cases each yield
        // one id.
        const QSet<QUuid> safe = ScanController::safeItemIDs(c.items);
        EXPECT_FALSE(safe.contains(newest->id)) << c.name;
        EXPECT_EQ(safe.size(), c.items.size() - 1) << c.name;
    }

    const QList<JunkItem> risks{junk(QStringLiteral("/h/a"), 1, Risk::safe),
                                junk(QStringLiteral("/h/b"), 1, Risk::caution),
                                junk(QStringLiteral("/h/c"), 1, Risk::danger)};
    // Risk is the other condition: of three items only the one rated safe is returned, and caution
    // is excluded just like danger.
    EXPECT_EQ(ScanController::safeItemIDs(risks), QSet<QUuid>{risks[0].id});
}
