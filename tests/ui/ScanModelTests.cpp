/*
 * Drives a ScanModel through scanning, cleaning, restoring and history keeping, with real files in
 * a temporary home and a Trash of its own. The fixture redirects the home and data folders first;
 * a test then writes junk files, builds a model from environment(), scans, selects items, plans
 * and confirms. Scans, cleans and restores end on a later turn of the event loop, so a test
 * creates its signal spy before it starts the work and waits on that spy afterwards. The fixture
 * also counts volume samples and collects posted notifications, which lets tests check side
 * effects the model does not return. The tests at the end that use no fixture call static
 * functions or a list model directly, with items built in memory.
 */
#include "ViewModels/AppNotifications.h"
#include "ViewModels/ScanModel.h"

#include "Platform/HomeFolder.h"
#include "Platform/Paths.h"
#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "Services/ScanEngine.h"
#include "support/EngineFixtures.h"
#include "support/PlatformFixtures.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace EngineFixtures;

namespace {

constexpr int waitLimit = 30'000; // ms; only a ceiling for a hung test, never a measurement

// Keeps the event loop running while it polls, so signals and finished tasks still arrive. It
// suits conditions that span several signals, where waiting on one spy could miss another. On a
// timeout it returns false and fails nothing by itself, so callers wrap it in ASSERT_TRUE.
bool waitFor(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, waitLimit);
}

// Starts from the shared rule fixture and overrides what these tests depend on. Passing false for
// enabled keeps a rule in the table but out of the model's usable rules: the fixture's table has
// three rules, of which model.rules() returns two.
ScanRule makeRule(const QString &id, const QString &pattern, JunkCategory category, Risk risk, bool enabled = true)
{
    ScanRule out = rule(id, {pattern});
    out.category = category;
    out.risk = risk;
    out.defaultEnabled = enabled;
    return out;
}

// Builds an item in memory without creating a file. The id is new on every call, so two calls with
// the same path give two different items to code that compares ids, and an item made here is
// unknown to a model that has scanned.
JunkItem junk(const QString &path, qint64 size, Risk risk = Risk::safe, JunkCategory category = JunkCategory::cache,
              const QString &ruleID = QStringLiteral("rule.test"), std::optional<QDateTime> modified = std::nullopt)
{
    JunkItem item;
    item.id = QUuid::createUuid();
    item.url = path;
    item.allocatedSize = size;
    item.risk = risk;
    item.category = category;
    item.ruleID = ruleID;
    item.lastModified = modified;
    return item;
}

// A fixture home with its own data folder (Trash and history), a small rule table in a
// temporary file and Chinese texts.
class ScanModelTest : public ::testing::Test
{
protected:
    // Member order matters from here on. The paths below are derived from this folder, and the
    // overrides use those paths, so they have to be declared later. Destruction runs in reverse,
    // which lifts the overrides before the folder itself is deleted.
    QTemporaryDir root;
    QString home = root.filePath(QStringLiteral("home"));
    QString data = root.filePath(QStringLiteral("share"));
    QString rulesPath = root.filePath(QStringLiteral("Rules.json"));
    // Points the Trash and the history file into the temporary folder. It must be in force before
    // a model is built, because the model loads its history on creation; otherwise a test would
    // work on the data of whoever runs it.
    PlatformScopedEnvironment dataHome{"XDG_DATA_HOME", data};
    HomeFolder::ScopedOverride homeOverride{home};
    LocalizationBundle chinese{QStringLiteral(":/strings"), {QStringLiteral("zh-Hans")}};
    // Declared after the bundle it installs, so it is destroyed first and the main bundle is put
    // back while this one still exists. The literal Chinese texts expected in the tests depend on
    // it.
    LocalizationBundle::ScopedMainOverride texts{chinese};
    // Raised by the volumeInfo callback in environment(). Tests read it as the number of times the
    // model has sampled the volume so far, starting with the one sample taken on creation.
    int volumeSamples = 0;
    QStringList notifications;
    QMetaObject::Connection notificationConnection;

    // Prepares what a model reads on creation, so it has to finish before a test body builds one.
    // The patterns begin with ~ and reach the test files because the home override is already in
    // place. A failed ASSERT here makes GoogleTest skip the test body.
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        QDir().mkpath(home);
        QDir().mkpath(data);
        RuleCatalog catalog;
        catalog.version = 1;
        catalog.rules = {
            makeRule(QStringLiteral("test.cache"), QStringLiteral("~/.cache/testapp/*"), JunkCategory::cache, Risk::safe),
            makeRule(QStringLiteral("test.logs"), QStringLiteral("~/Library/Logs/testapp/*"), JunkCategory::log,
                     Risk::caution),
            makeRule(QStringLiteral("test.off"), QStringLiteral("~/.cache/offapp/*"), JunkCategory::cache, Risk::safe,
                     false),
        };
        // The table goes through a real file because the model is given only a path. Closing the
        // file flushes the buffered bytes, so a model built later reads the whole catalog.
        QFile file(rulesPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(catalog.encode());
        file.close();

        // The notifier is a shared instance that lives longer than the fixture, and no context
        // object is passed, so Qt will not drop this connection on its own. The handle is kept for
        // TearDown.
        notificationConnection = QObject::connect(&AppNotifications::instance(), &AppNotifications::posted,
                                                  [this](const QString &name) { notifications.append(name); });
    }

    // The connected lambda holds a pointer to this fixture. Left connected, it would write into a
    // destroyed object as soon as the next test's scan posts a notification.
    void TearDown() override { QObject::disconnect(notificationConnection); }

    QString at(const QString &relative) const { return Paths::join(home, relative); }
    QString historyFile() const { return Paths::join(data, QStringLiteral("Corvane/operations.json")); }
    QString trashFiles() const { return Paths::join(data, QStringLiteral("Trash/files")); }
    QString trashInfo() const { return Paths::join(data, QStringLiteral("Trash/info")); }

    // Three finds: two safe caches (a folder and a file) and a log of caution risk.
    void writeJunk()
    {
        writeFile(at(QStringLiteral(".cache/testapp/folder/data.bin")), 8192);
        writeFile(at(QStringLiteral(".cache/testapp/blob.bin")), 4096);
        writeFile(at(QStringLiteral("Library/Logs/testapp/old.log")), 4096);
        writeFile(at(QStringLiteral(".cache/offapp/ignored.bin")), 4096);
    }

    // Returns a fresh environment that a test may change before it hands it to a model. The volume
    // callback captures the fixture, which is fine for models that are locals of a test body,
    // since they are gone before the fixture is.
    ScanModel::Environment environment()
    {
        ScanModel::Environment env;
        env.rulesPath = rulesPath;
        // An empty set keeps the outcome independent of the programs that happen to run on the
        // test machine.
        env.runningApps = [] { return QSet<QString>(); };
        env.volumeInfo = [this] {
            // Counting before building the value makes every sample different: the first is {1001,
            // 1}, the second {1002, 2}.
            ++volumeSamples;
            return VolumeInfo{1000 + volumeSamples, volumeSamples};
        };
        return env;
    }

    // Scans and waits until the scan task has ended.
    static void scan(ScanModel &model, const ScanSettings &settings = {})
    {
        // The spy has to exist before the start, or an early signal would be missed. A failing
        // ASSERT leaves only this helper and not the calling test, so a test that goes on to use
        // the results may report follow-up failures.
        QSignalSpy finished(&model, &ScanModel::scanFinished);
        model.startScan(settings);
        ASSERT_TRUE(finished.wait(waitLimit));
        // The task ends on a later turn; until then a new scan is refused.
        QCoreApplication::processEvents();
    }

    // Returns null when no item has this path. The pointer leads into the model's own list and
    // must not be kept across a clean or a new scan, which change that list; tests that need the
    // item later copy it first.
    static const JunkItem *itemAt(const ScanModel &model, const QString &path)
    {
        for (const JunkItem &item : model.items()) {
            if (item.url == path)
                return &item;
        }
        return nullptr;
    }

    // Runs the current selection through planning and confirmation, so the caller must have
    // selected something that can be cleaned. The middle check stops early on a plan that allows
    // nothing: confirming such a plan starts no clean, and the wait would run into its time limit.
    static void cleanSelection(ScanModel &model)
    {
        QSignalSpy done(&model, &ScanModel::cleanFinished);
        model.prepareClean();
        ASSERT_TRUE(model.pendingPlanAllowsItems());
        model.confirmClean();
        ASSERT_TRUE(done.wait(waitLimit));
    }

    // Lists hidden and system entries as well, so a leftover of any kind shows up in a comparison.
    // Names come sorted, which allows comparing with a fixed list. A folder that does not exist
    // also gives an empty list.
    static QStringList entryNames(const QString &folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                      QDir::Name);
    }
};

} // namespace

// One model goes through its whole life here, and the sections build on each other: the clean uses
// the scan's items, the undo uses the clean's records. Counters and spies run on as well, so
// volumeSamples reads 1 after creation, 2 after the start of the scan and 3 after its end. Moving
// or inserting a step changes the numbers expected further down.
TEST_F(ScanModelTest, ScanCleanHistoryAndUndoEndToEnd)
{
    writeJunk();
    ScanModel model(environment());
    // In Fatal mode the testers abort the run as soon as a list announces row changes that do not
    // match its contents. They stay attached for the whole test and so cover every insertion and
    // removal that the later steps cause.
    QAbstractItemModelTester itemsTester(model.itemModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester historyTester(model.operationModel(),
                                           QAbstractItemModelTester::FailureReportingMode::Fatal);

    // Creation: rules, history, one volume sample, nothing started.
    EXPECT_EQ(model.phase(), ScanModel::Idle);
    EXPECT_EQ(model.allRules().size(), 3);
    EXPECT_EQ(model.rules().size(), 2);
    // The argument is the set of switched-off rule ids. With one of the two usable rules off there
    // is still something to scan; with both off there is nothing.
    EXPECT_TRUE(model.canStartScan({QStringLiteral("test.cache")}));
    EXPECT_FALSE(model.canStartScan({QStringLiteral("test.cache"), QStringLiteral("test.logs")}));
    EXPECT_FALSE(model.loadError());
    EXPECT_TRUE(model.operations().isEmpty());
    EXPECT_TRUE(model.historyProblem().isEmpty());
    EXPECT_EQ(volumeSamples, 1);

    // Start: published at once, before any engine event.
    model.setResultCategoryText(QStringLiteral("log"));
    QSignalSpy progress(&model, &ScanModel::progressChanged);
    QSignalSpy phases(&model, &ScanModel::phaseChanged);
    QSignalSpy finished(&model, &ScanModel::scanFinished);
    // Records the phase at the very moment the notification is posted. Checking the phase after
    // the wait could not show whether it had changed before or after the notification. The
    // optional stays empty if nothing is posted, and an empty optional equals no phase.
    std::optional<ScanModel::Phase> phaseAtNotification;
    const auto listener = QObject::connect(&AppNotifications::instance(), &AppNotifications::posted, &model,
                                           [&] { phaseAtNotification = model.phase(); });
    model.startScan(ScanSettings());
    EXPECT_EQ(model.phase(), ScanModel::Scanning);
    // A category filter was set just before the start. Finding it empty shows that a new scan
    // resets it, so old page state cannot hide new results.
    EXPECT_TRUE(model.resultCategoryText().isEmpty());
    ASSERT_TRUE(model.progress());
    EXPECT_EQ(model.totalRules(), 2);
    EXPECT_EQ(model.completedRules(), 0);
    EXPECT_EQ(volumeSamples, 2);
    model.startScan(ScanSettings()); // a second request is not queued
    // Still one change after two requests: the second start was turned away without publishing
    // anything.
    EXPECT_EQ(phases.count(), 1);

    ASSERT_TRUE(finished.wait(waitLimit));
    // The listener writes to a local variable by reference, and its purpose is served once the
    // first notification has been recorded.
    QObject::disconnect(listener);
    EXPECT_GT(progress.count(), 2); // the start, and the engine's events
    EXPECT_EQ(model.phase(), ScanModel::Finished);
    EXPECT_EQ(phases.count(), 2);
    EXPECT_FALSE(model.progress());
    EXPECT_FALSE(model.lastScanCancelled());
    EXPECT_TRUE(model.lastScanDate());
    EXPECT_EQ(volumeSamples, 3);
    EXPECT_EQ(notifications, QStringList{QStringLiteral("corvane.scan.completed")});
    EXPECT_EQ(phaseAtNotification, ScanModel::Finished);

    // Right after the result, before the task has ended, a new scan is still refused.
    model.startScan(ScanSettings());
    // The finished signal is emitted while the task is still winding down. The request in between
    // is dropped and not remembered: the phase stays Finished and the change count stays at 2.
    EXPECT_EQ(model.phase(), ScanModel::Finished);
    EXPECT_EQ(phases.count(), 2);
    QCoreApplication::processEvents();

    const QString folder = at(QStringLiteral(".cache/testapp/folder"));
    const QString blob = at(QStringLiteral(".cache/testapp/blob.bin"));
    const QString log = at(QStringLiteral("Library/Logs/testapp/old.log"));
    ASSERT_EQ(model.items().size(), 3);
    // Checked with ASSERT because the lines below dereference these pointers.
    ASSERT_TRUE(itemAt(model, folder) && itemAt(model, blob) && itemAt(model, log));
    EXPECT_TRUE(model.selection().isEmpty()); // nothing preselected
    EXPECT_EQ(model.itemModel()->rowCount(), 3);
    for (int row = 0; row < 3; ++row)
        EXPECT_FALSE(model.itemModel()->index(row).data(JunkItemListModel::SelectedRole).toBool());
    // Three items give two totals, since the folder and the blob share the cache category.
    const auto totals = model.categoryTotals();
    ASSERT_EQ(totals.size(), 2);
    EXPECT_EQ(totals[0].category, JunkCategory::cache);
    EXPECT_EQ(totals[1].category, JunkCategory::log);
    EXPECT_EQ(model.categoryTotalModel()->rowCount(), 2);
    // Compared with the sizes the items report and not with the bytes written, because the space
    // allocated for a file depends on the file system.
    EXPECT_EQ(model.totalBytes(), itemAt(model, folder)->allocatedSize + itemAt(model, blob)->allocatedSize
                                      + itemAt(model, log)->allocatedSize);

    // Select the safe items and plan.
    model.selectSafeItems();
    EXPECT_EQ(model.selection(), (QSet<QUuid>{itemAt(model, folder)->id, itemAt(model, blob)->id}));
    // The states are 2 for all selected, 0 for none and 1 for some. An empty category text stands
    // for the whole result, where two of three items are selected, hence 1.
    EXPECT_EQ(model.categorySelectionState(QStringLiteral("cache")), 2);
    EXPECT_EQ(model.categorySelectionState(QStringLiteral("log")), 0);
    EXPECT_EQ(model.categorySelectionState(QString()), 1);
    const qint64 selectedBytes = itemAt(model, folder)->allocatedSize + itemAt(model, blob)->allocatedSize;
    EXPECT_EQ(model.selectedBytes(), selectedBytes);
    ASSERT_TRUE(model.canClean());
    model.prepareClean();
    ASSERT_TRUE(model.pendingPlan());
    EXPECT_EQ(model.pendingAllowedCount(), 2);
    EXPECT_EQ(model.cleanConfirmationMessage(),
              QStringLiteral("2 项 · ") + formatByteCount(quint64(selectedBytes))
                  + QStringLiteral(" 将移入废纸篓，之后可在「历史」里恢复。"));

    // Execute: isCleaning until the result is published.
    QSignalSpy cleaned(&model, &ScanModel::cleanFinished);
    // Confirming takes the plan and raises isCleaning before it returns, so a second press finds
    // nothing to confirm. The end of the work is reported later through cleanFinished.
    model.confirmClean();
    EXPECT_FALSE(model.pendingPlan());
    EXPECT_TRUE(model.isCleaning());
    EXPECT_FALSE(model.canClean());
    ASSERT_TRUE(cleaned.wait(waitLimit));
    EXPECT_FALSE(model.isCleaning());
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(QFileInfo::exists(blob));
    EXPECT_TRUE(QFileInfo::exists(log));
    // Each trashed item consists of two entries: the moved file or folder under files, and a
    // .trashinfo file of the same name under info. A folder moves as a whole and needs one such
    // pair, whatever it contains.
    EXPECT_EQ(entryNames(trashFiles()), (QStringList{QStringLiteral("blob.bin"), QStringLiteral("folder")}));
    EXPECT_EQ(entryNames(trashInfo()),
              (QStringList{QStringLiteral("blob.bin.trashinfo"), QStringLiteral("folder.trashinfo")}));
    EXPECT_TRUE(QFileInfo::exists(Paths::join(trashFiles(), QStringLiteral("folder/data.bin"))));

    // Results and selection lose the cleaned items; the log stays.
    ASSERT_EQ(model.items().size(), 1);
    EXPECT_EQ(model.items()[0].url, log);
    EXPECT_TRUE(model.selection().isEmpty());
    EXPECT_EQ(volumeSamples, 3); // a clean does not sample the volume

    // History: in memory, in the banner and in the file, in the stored format.
    ASSERT_EQ(model.operations().size(), 1);
    // Copied on purpose: the undo below changes the model's own entry, while the ids needed for
    // the later calls are read from this copy.
    const CleanOperation operation = model.operations()[0];
    ASSERT_TRUE(model.lastOperation());
    EXPECT_EQ(*model.lastOperation(), operation);
    EXPECT_TRUE(model.lastCleanMessage().isEmpty());
    EXPECT_EQ(operation.trashedCount(), 2);
    EXPECT_EQ(operation.bytes, selectedBytes);
    QFile history(historyFile());
    ASSERT_TRUE(history.open(QIODevice::ReadOnly));
    const QByteArray stored = history.readAll();
    history.close();
    // The file must match the encoder's output byte for byte, so the file and the list in memory
    // cannot drift apart unnoticed. The checks that follow pin the format itself, which this
    // comparison alone would let change.
    EXPECT_EQ(stored, CleanHistoryFormat::encode(model.operations()).value());
    const QJsonArray array = QJsonDocument::fromJson(stored).array();
    ASSERT_EQ(array.size(), 1);
    // Dates are stored in UTC with whole seconds, as in 2024-05-01T08:00:00Z. A fraction or a
    // numeric offset would not match.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$"))
                    .match(array[0].toObject().value(QStringLiteral("date")).toString())
                    .hasMatch());
    EXPECT_TRUE(stored.startsWith("[\n    {\n        \"bytes\": "));
    // Slashes are written escaped in the stored JSON, so the expected path needs the same
    // treatment: /h/a is searched for as \/h\/a.
    EXPECT_TRUE(stored.contains(QByteArray("\"originalPath\": \"") + blob.toUtf8().replace("/", "\\/") + '"'));
    EXPECT_TRUE(stored.contains("\"state\": \"trashed\""));

    // Undo from the banner; the second press while it runs is ignored, and so is every
    // other clean or restore entry.
    QSignalSpy restored(&model, &ScanModel::restoreFinished);
    QSignalSpy cleaning(&model, &ScanModel::isCleaningChanged);
    // Marks the model as busy before returning. The calls that follow all meet that state; the
    // single isCleaning change counted afterwards shows that none of them started work of its own.
    model.undoLastOperation();
    EXPECT_TRUE(model.isCleaning());
    model.undoLastOperation();
    model.restoreOperation(operation.id);
    model.restoreAll();
    model.refreshHistory();
    EXPECT_FALSE(model.isRefreshingHistory());
    // Removing a record is refused while a restore runs, and the refusal is reported through an
    // error instead of being silent. Code that calls this has to expect userCancelled as a normal
    // answer.
    const auto removal = model.removeHistoryRecord(operation.records[0].id, operation.id);
    ASSERT_TRUE(removal);
    EXPECT_EQ(removal->code, CocoaError::userCancelled);
    EXPECT_EQ(cleaning.count(), 1);
    ASSERT_TRUE(restored.wait(waitLimit));
    // Gives a wrongly queued second restore the chance to show up before the signals are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(restored.count(), 1);
    EXPECT_EQ(cleaning.count(), 2);
    EXPECT_FALSE(model.isCleaning());

    EXPECT_TRUE(QFileInfo::exists(Paths::join(folder, QStringLiteral("data.bin"))));
    EXPECT_TRUE(QFileInfo::exists(blob));
    EXPECT_TRUE(entryNames(trashFiles()).isEmpty());
    EXPECT_TRUE(entryNames(trashInfo()).isEmpty());
    ASSERT_EQ(model.operations().size(), 1);
    // Restoring does not delete history. The operation stays in the list with its records marked
    // as restored, and the file is rewritten to match.
    EXPECT_EQ(model.operations()[0].restoredCount(), 2);
    EXPECT_EQ(model.operations()[0].bytes, selectedBytes); // a restore leaves the bytes alone
    EXPECT_EQ(*model.lastOperation(), model.operations()[0]);
    // The same operation as QML sees it, as a map of plain values. With no record left in the
    // Trash, hasTrashedRecords turns false.
    const QVariantMap banner = model.lastOperationValue().toMap();
    EXPECT_EQ(banner.value(QStringLiteral("restoredCount")).toInt(), 2);
    EXPECT_EQ(banner.value(QStringLiteral("hasTrashedRecords")).toBool(), false);
    ASSERT_TRUE(history.open(QIODevice::ReadOnly));
    EXPECT_EQ(history.readAll(), CleanHistoryFormat::encode(model.operations()).value());

    // Nothing of the operation is in the Trash any more: a further undo does nothing.
    model.undoLastOperation();
    // The call returned without setting the flag, so no task was started for an operation with
    // nothing left to restore.
    EXPECT_FALSE(model.isCleaning());
}

// Asks the meta-object, because that is the route by which QML would assign the property. An
// unknown name gives index -1 and an invalid property, which would also count as not writable; the
// validity check keeps a renamed property from passing unnoticed.
TEST_F(ScanModelTest, IsCleaningIsOnlySetByTheModel)
{
    const QMetaObject &meta = ScanModel::staticMetaObject;
    const QMetaProperty property = meta.property(meta.indexOfProperty("isCleaning"));
    ASSERT_TRUE(property.isValid());
    EXPECT_FALSE(property.isWritable());
}

TEST_F(ScanModelTest, QmlBindsToTheModelHandedIn)
{
    writeJunk();
    ScanModel model(environment());
    // Declaration order sets the lifetimes: the page is destroyed first, then the component and
    // the engine, and the model last. The bindings therefore do not outlive the object they read
    // from.
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    // Each property of this page binds to a different kind of model value: a list count, an enum
    // comparison, a text and a second list. The tests below read the page's properties, so a
    // missing change signal in the model shows up as a stale value.
    component.setData(R"(
        import QtQml
        import Corvane
        QtObject {
            required property ScanModel model
            property int count: model.items.count
            property bool scanning: model.phase === ScanModel.Scanning
            property string filter: model.filter
            property int totals: model.categoryTotals.count
            function chooseCaches() { model.setCategorySelected("cache", true) }
        }
    )",
                      QUrl::fromLocalFile(root.filePath(QStringLiteral("ScanModelBinding.qml"))));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    // The model is a required property, so it has to be supplied at creation; without it the page
    // could not be created. The caller owns the created object, hence the unique_ptr, while the
    // model stays on the stack.
    std::unique_ptr<QObject> page(component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue(&model)}}));
    ASSERT_TRUE(page) << component.errorString().toStdString();
    EXPECT_EQ(page->property("count").toInt(), 0);
    EXPECT_EQ(page->property("filter").toString(), QStringLiteral("all"));

    model.startScan(ScanSettings());
    // Read straight after the start with no event loop turn in between: the phase is already
    // published and the binding has followed it.
    EXPECT_TRUE(page->property("scanning").toBool());
    ASSERT_TRUE(waitFor([&] { return model.phase() == ScanModel::Finished; }));
    EXPECT_FALSE(page->property("scanning").toBool());
    EXPECT_EQ(page->property("count").toInt(), 3);
    EXPECT_EQ(page->property("totals").toInt(), 2);
    // Calls the model from the QML side. Of the three items two are caches, so two end up
    // selected.
    QMetaObject::invokeMethod(page.get(), "chooseCaches");
    EXPECT_EQ(model.selectedCount(), 2);
}

// A start with nothing to run must leave no trace: no phase change, no progress and no further
// volume sample beyond the one from creation.
TEST_F(ScanModelTest, StartingWithEveryRuleSwitchedOffPublishesNothing)
{
    writeJunk();
    ScanModel model(environment());
    QSignalSpy phases(&model, &ScanModel::phaseChanged);
    QSignalSpy progress(&model, &ScanModel::progressChanged);
    ScanSettings settings;
    settings.disabledRuleIDs = {QStringLiteral("test.cache"), QStringLiteral("test.logs")};
    model.startScan(settings);
    EXPECT_EQ(model.phase(), ScanModel::Idle);
    EXPECT_EQ(phases.count(), 0);
    EXPECT_EQ(progress.count(), 0);
    EXPECT_EQ(volumeSamples, 1);
    EXPECT_TRUE(model.rulesForScan().isEmpty());

    // A later scan with one rule back runs only that rule.
    settings.disabledRuleIDs = {QStringLiteral("test.logs")};
    // The same model can still scan after a refused start. With the log rule off, the folder and
    // the blob remain.
    scan(model, settings);
    EXPECT_EQ(model.items().size(), 2);
}

TEST_F(ScanModelTest, CancellingGivesAFinishedPartialResult)
{
    writeJunk();
    ScanModel::Environment env = environment();
    // The folder-rule stage runs until the scan is stopped.
    env.makeScanEngine = [](const QString &scanHome) {
        ScanEngine::Environment engineEnvironment = ScanEngine::Environment::standard();
        engineEnvironment.stages.customFolders = [](const QList<CustomScanRule> &, const QString &,
                                                    const ScanHooks &hooks) {
            // Stands in for a long-running stage that ends only when cancelled, which makes the
            // moment of the stop certain without depending on timing. The short sleep keeps the
            // loop from taking up a processor, and visit() behaves like a stage that is making
            // headway.
            while (!hooks.cancelled()) {
                hooks.visit();
                QThread::msleep(1);
            }
            // The replaced stage contributes no items, so whatever the result holds comes from the
            // rule stages before it.
            return ScanOutcome{};
        };
        return ScanEngine(scanHome, engineEnvironment);
    };
    ScanModel model(env);
    // Cancelling an idle model must not leave a request behind that would stop the scan started
    // below.
    model.cancelScan(); // nothing runs: nothing happens
    EXPECT_EQ(model.phase(), ScanModel::Idle);

    ScanSettings settings;
    CustomScanRule folderRule;
    folderRule.id = QUuid::createUuid();
    // This folder is not created. The replaced stage ignores its arguments; the folder rule is
    // there so that the stage runs at all.
    folderRule.path = at(QStringLiteral("Projects"));
    settings.customScanRules = {folderRule};
    QSignalSpy finished(&model, &ScanModel::scanFinished);
    model.startScan(settings);
    EXPECT_EQ(model.totalRules(), 2); // the engine's first event adds the stage
    // Waiting for this title shows that the scan has reached the blocking stage. Cancelling
    // earlier could cut off the rules and make the number of items found a matter of chance.
    ASSERT_TRUE(waitFor([&] { return model.currentRuleTitle() == ScanEngine::customFoldersTitle; }));
    EXPECT_EQ(model.totalRules(), 3);
    EXPECT_EQ(model.phase(), ScanModel::Scanning);
    model.cancelScan();
    ASSERT_TRUE(finished.wait(waitLimit));
    EXPECT_EQ(model.phase(), ScanModel::Finished);
    EXPECT_TRUE(model.lastScanCancelled());
    EXPECT_EQ(model.items().size(), 3); // what the rules found before the stop
    // A cancelled scan posts the same notification as a complete one; lastScanCancelled() is what
    // tells the two apart.
    EXPECT_EQ(notifications, QStringList{AppNotifications::scanCompleted});

    // The next scan starts afresh.
    QCoreApplication::processEvents();
    // Without the folder rule the blocking stage is left out. If it were kept, nothing would
    // cancel the next scan and the helper would wait until its time limit.
    settings.customScanRules.clear();
    scan(model, settings);
    EXPECT_FALSE(model.lastScanCancelled());
}

TEST_F(ScanModelTest, AMissingRuleTableIsReportedAndScansNeverStart)
{
    // The failure to load comes from a path that does not exist. The model can still be built: it
    // reports the error, has no rules, and refuses scans even when nothing is switched off.
    ScanModel::Environment env = environment();
    env.rulesPath = root.filePath(QStringLiteral("missing.json"));
    ScanModel model(env);
    ASSERT_TRUE(model.loadError());
    EXPECT_FALSE(model.loadErrorText().isEmpty());
    EXPECT_TRUE(model.rules().isEmpty());
    EXPECT_FALSE(model.canStartScan({}));
    model.startScan(ScanSettings());
    EXPECT_EQ(model.phase(), ScanModel::Idle);
}

TEST_F(ScanModelTest, APlanThatAllowsNothingMovesNothingAndSaysSo)
{
    writeJunk();
    ScanModel model(environment());
    scan(model);
    const QString blob = at(QStringLiteral(".cache/testapp/blob.bin"));
    // Copied, because the item is used again after its file has been deleted and further plans
    // have been made.
    const JunkItem item = *itemAt(model, blob);
    // Deleted after the scan and before planning, so the item is still in the results while
    // planning finds no file and skips it.
    ASSERT_TRUE(QFile::remove(blob));

    model.prepareCleanItem(ScanListText::idText(item.id));
    ASSERT_TRUE(model.pendingPlan());
    EXPECT_FALSE(model.pendingPlanAllowsItems());
    EXPECT_EQ(model.pendingSkippedCount(), 1);
    EXPECT_TRUE(model.selection().isEmpty()); // a single-item plan leaves the selection alone
    // Four lines: the statement that nothing will move, an empty line, the heading with the number
    // of skips, and one bullet. The bullet is compared only up to the colon; what follows is the
    // reason for the skip.
    const QStringList lines = model.cleanConfirmationMessage().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("所选项目都不能移入废纸篓，不会移动任何文件。"));
    EXPECT_EQ(lines[1], QString());
    EXPECT_EQ(lines[2], QStringLiteral("1 项会被跳过："));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("· blob.bin："))) << lines[3].toStdString();

    QSignalSpy cleaning(&model, &ScanModel::isCleaningChanged);
    // Confirming a plan without allowed items just closes it. No task starts and no empty
    // operation enters the history, and the item whose file is gone stays in the results until
    // another scan.
    model.confirmClean();
    EXPECT_FALSE(model.pendingPlan());
    EXPECT_EQ(cleaning.count(), 0);
    EXPECT_TRUE(model.operations().isEmpty());
    EXPECT_FALSE(model.lastOperation());
    EXPECT_EQ(model.items().size(), 3);

    // An item that is no longer among the results leaves the pending plan as it was.
    model.prepareCleanItem(item);
    ASSERT_TRUE(model.pendingPlan());
    const CleanPlan before = *model.pendingPlan();
    // This item has a new id that the scan did not produce. The request is ignored as a whole and
    // does not replace the plan that is already waiting for confirmation.
    model.prepareCleanItem(junk(at(QStringLiteral(".cache/testapp/other")), 10));
    EXPECT_EQ(*model.pendingPlan(), before);
    model.dismissPendingPlan();
    EXPECT_FALSE(model.pendingPlan());
}

TEST_F(ScanModelTest, AFailedItemStaysInTheResultsAndSelected)
{
    writeJunk();
    ScanModel model(environment());
    scan(model);
    const QString blob = at(QStringLiteral(".cache/testapp/blob.bin"));
    const QString folder = at(QStringLiteral(".cache/testapp/folder"));
    model.setCategorySelected(QStringLiteral("cache"), true);
    model.prepareClean();
    // Both caches are allowed at this point. The file is rewritten with another size, 12288
    // instead of 4096 bytes, after planning, so the check that rejects it must take place during
    // the clean itself.
    ASSERT_EQ(model.pendingAllowedCount(), 2);
    // The file changes after planning: it is not moved.
    writeFile(blob, 12288);

    QSignalSpy done(&model, &ScanModel::cleanFinished);
    model.confirmClean();
    ASSERT_TRUE(done.wait(waitLimit));
    EXPECT_TRUE(QFileInfo::exists(blob));
    EXPECT_FALSE(QFileInfo::exists(folder));
    ASSERT_TRUE(itemAt(model, blob));
    EXPECT_FALSE(itemAt(model, folder));
    // Just the failed item stays selected, so it can be planned again straight away.
    EXPECT_EQ(model.selection(), QSet<QUuid>{itemAt(model, blob)->id});
    ASSERT_EQ(model.operations().size(), 1);
    // The failure is kept as a record of the same operation that moved the folder: one operation
    // for one confirmation, with mixed outcomes inside.
    EXPECT_EQ(model.operations()[0].failedRecords().size(), 1);
}

TEST_F(ScanModelTest, RefreshAfterTheTrashWasEmptiedMarksRecordsUnavailable)
{
    writeJunk();
    ScanModel model(environment());
    scan(model);
    model.setCategorySelected(QStringLiteral("cache"), true);
    cleanSelection(model);
    const QUuid cleanID = model.operations()[0].id;
    // Removes the files and their info entries together, as emptying the Trash would.
    ASSERT_TRUE(QDir(Paths::join(data, QStringLiteral("Trash"))).removeRecursively());

    // A page records its own operation while the refresh runs: it is merged, not lost.
    CleanOperation pageOperation;
    pageOperation.id = QUuid::createUuid();
    pageOperation.date = QDateTime::currentDateTimeUtc();
    CleanRecord removed;
    removed.id = QUuid::createUuid();
    removed.originalPath = at(QStringLiteral("Downloads/copy.bin"));
    // This record has no copy in the Trash to look for, so a refresh must leave it as it is. The
    // later comparison with pageOperation would fail if it were marked unavailable.
    removed.state = CleanRecord::State::removed;
    removed.ruleID = QStringLiteral("user.duplicates");
    pageOperation.records = {removed};

    QSignalSpy refreshed(&model, &ScanModel::historyRefreshed);
    model.refreshHistory();
    EXPECT_TRUE(model.isRefreshingHistory());
    model.refreshHistory(); // overlapping call returns at once
    // Called between the start and the end of the refresh. If the refresh simply put back the list
    // it had started from, this operation would vanish.
    model.recordOperation(pageOperation);
    ASSERT_TRUE(refreshed.wait(waitLimit));
    EXPECT_EQ(refreshed.count(), 1);
    EXPECT_FALSE(model.isRefreshingHistory());

    // The newest operation comes first, so the page's operation is at 0 and the clean has moved to
    // 1.
    ASSERT_EQ(model.operations().size(), 2);
    EXPECT_EQ(model.operations()[0], pageOperation);
    EXPECT_EQ(*model.lastOperation(), pageOperation);
    const CleanOperation &clean = model.operations()[1];
    EXPECT_EQ(clean.id, cleanID);
    for (const CleanRecord &record : clean.records) {
        EXPECT_EQ(record.state, CleanRecord::State::unavailable);
        EXPECT_EQ(record.failureReason, QStringLiteral("废纸篓里已找不到该项（可能已被清空）"));
    }
    QFile history(historyFile());
    ASSERT_TRUE(history.open(QIODevice::ReadOnly));
    // The merged list has also been saved, with the new states and the page's operation.
    EXPECT_EQ(history.readAll(), CleanHistoryFormat::encode(model.operations()).value());

    // Nothing of the history is in the Trash: restoring everything does nothing.
    model.restoreAll();
    EXPECT_FALSE(model.isCleaning());
}

TEST_F(ScanModelTest, ARefreshIsDroppedWhenARestoreBeganMeanwhile)
{
    writeJunk();
    ScanModel model(environment());
    scan(model);
    // Two cleans: the log first, then the caches.
    model.setCategorySelected(QStringLiteral("log"), true);
    cleanSelection(model);
    // A new operation goes to the front, so index 0 is the clean that has just finished. After the
    // second clean the log's operation is found at index 1.
    const QUuid logClean = model.operations()[0].id;
    model.setCategorySelected(QStringLiteral("cache"), true);
    cleanSelection(model);
    const QUuid cacheClean = model.operations()[0].id;
    // The log's Trash copy goes away.
    const CleanRecord logRecord = model.operations()[1].records[0];
    // Only this one copy is deleted, so a refresh has exactly one record to mark and the caches
    // can still be restored.
    ASSERT_TRUE(QFile::remove(*logRecord.trashedPath));

    QSignalSpy refreshed(&model, &ScanModel::historyRefreshed);
    QSignalSpy restored(&model, &ScanModel::restoreFinished);
    model.refreshHistory();
    // Must come after the refresh has started: a refresh requested during a restore is turned
    // away, and the overlap tested here would not occur.
    model.restoreOperation(cacheClean);
    // Either task may finish first. Waiting on one spy and then on the other could miss a signal
    // that had already come, so both counts are polled together.
    ASSERT_TRUE(waitFor([&] { return refreshed.count() == 1 && restored.count() == 1; }));
    // The refresh found the log gone, but a restore began meanwhile: its result was dropped.
    EXPECT_EQ(model.operations()[1].id, logClean);
    // Still trashed, although the copy is gone. Applying the refresh would have put back a history
    // read before the restore, losing its restored states; an outdated state for one record is the
    // smaller harm, and the next refresh corrects it.
    EXPECT_EQ(model.operations()[1].records[0].state, CleanRecord::State::trashed);
    EXPECT_EQ(model.operations()[0].restoredCount(), 2);

    // The next refresh catches up.
    model.refreshHistory();
    ASSERT_TRUE(refreshed.wait(waitLimit));
    EXPECT_EQ(model.operations()[1].records[0].state, CleanRecord::State::unavailable);
    EXPECT_EQ(model.operations()[0].restoredCount(), 2);
}

TEST_F(ScanModelTest, RestoreAllAndRestoreRecordsSetTheLastOperation)
{
    writeJunk();
    ScanModel model(environment());
    scan(model);
    const QString folder = at(QStringLiteral(".cache/testapp/folder"));
    const QString blob = at(QStringLiteral(".cache/testapp/blob.bin"));
    const QString log = at(QStringLiteral("Library/Logs/testapp/old.log"));
    model.setCategorySelected(QStringLiteral("log"), true);
    cleanSelection(model);
    model.setCategorySelected(QStringLiteral("cache"), true);
    cleanSelection(model);
    ASSERT_EQ(model.operations().size(), 2);
    // Copies, because restoring changes the model's operations. The reference to a record below
    // points into this copy and stays valid throughout.
    const CleanOperation newer = model.operations()[0];
    const CleanOperation older = model.operations()[1];

    // One record of the newer operation.
    QSignalSpy restored(&model, &ScanModel::restoreFinished);
    // Picks the record by its path, since the order of records within an operation is not taken
    // for granted.
    const CleanRecord &blobRecord = newer.records[0].originalPath == blob ? newer.records[0] : newer.records[1];
    // Restores a single record of an operation with two. The folder stays in the Trash, so the
    // operation has one restored record and one that can still be restored.
    model.restoreRecords(ScanListText::idText(newer.id), {ScanListText::idText(blobRecord.id)});
    ASSERT_TRUE(restored.wait(waitLimit));
    EXPECT_TRUE(QFileInfo::exists(blob));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(model.lastOperation()->id, newer.id);
    EXPECT_EQ(model.lastOperation()->restoredCount(), 1);

    // Everything else: the oldest restored operation ends up as the last operation.
    model.restoreAll();
    // The same spy is used again: wait() returns on a new signal and is not satisfied by the one
    // from the first restore.
    ASSERT_TRUE(restored.wait(waitLimit));
    EXPECT_TRUE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFileInfo::exists(log));
    EXPECT_EQ(model.lastOperation()->id, older.id);
    EXPECT_FALSE(model.operations()[0].hasTrashedRecords());
    EXPECT_FALSE(model.operations()[1].hasTrashedRecords());

    // Removing the only record of the last operation clears it.
    const QString error = model.removeHistoryRecord(ScanListText::idText(older.records[0].id),
                                                    ScanListText::idText(older.id));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_FALSE(model.lastOperation());
    // The operation disappears with its last record, leaving the newer one in the list. Only
    // history is removed; the restored log stays on disk.
    EXPECT_EQ(model.operations().size(), 1);
    EXPECT_TRUE(QFileInfo::exists(log)); // the file is not touched
}

TEST_F(ScanModelTest, ACorruptHistoryIsReportedAndKeptAside)
{
    QDir().mkpath(QFileInfo(historyFile()).absolutePath());
    // Written before the model is built, since the history is read on creation. The bracket of the
    // array is missing, so the text cannot be parsed as JSON.
    QFile corrupt(historyFile());
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
    corrupt.write("[{\"id\": 12}");
    corrupt.close();

    writeJunk();
    ScanModel model(environment());
    EXPECT_TRUE(model.operations().isEmpty());
    // Only the start of the message is compared, as the file name goes on with a varying part. The
    // search below uses a wildcard for the same reason.
    EXPECT_TRUE(model.historyProblem().startsWith(QStringLiteral("历史文件无法读取，已另存为“operations.json.damaged-")))
        << model.historyProblem().toStdString();
    const QStringList aside = QDir(QFileInfo(historyFile()).absolutePath())
                                  .entryList({QStringLiteral("operations.json.damaged-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    QFile kept(Paths::join(QFileInfo(historyFile()).absolutePath(), aside[0]));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The damaged file is kept byte for byte, so its contents can still be examined or recovered
    // by hand.
    EXPECT_EQ(kept.readAll(), QByteArray("[{\"id\": 12}"));

    // New history goes to a new file; the damaged one stays.
    scan(model);
    model.setCategorySelected(QStringLiteral("log"), true);
    // This clean saves the history and creates operations.json anew. It must not overwrite or
    // remove the copy that was put aside.
    cleanSelection(model);
    EXPECT_TRUE(QFileInfo::exists(historyFile()));
    EXPECT_TRUE(QFileInfo::exists(kept.fileName()));
}

TEST_F(ScanModelTest, AHistoryThatCannotBeWrittenIsReported)
{
    // The history folder's place is taken by a file.
    const QString blocker = root.filePath(QStringLiteral("blocked"));
    ASSERT_TRUE(platformWriteFile(blocker));
    ScanModel::Environment env = environment();
    // The path runs through a regular file, so its folder cannot be created and each save fails.
    // This works without changing permissions, which would not stop a user with full rights.
    env.historyFileURL = Paths::join(blocker, QStringLiteral("operations.json"));
    writeJunk();
    ScanModel model(env);
    QSignalSpy problem(&model, &ScanModel::historyProblemChanged);
    scan(model);
    model.setCategorySelected(QStringLiteral("log"), true);
    cleanSelection(model);
    // The clean itself succeeded and its operation remains usable. What failed is the saving,
    // which is reported separately and once.
    EXPECT_EQ(model.operations().size(), 1); // kept in memory
    EXPECT_TRUE(model.historyProblem().startsWith(QStringLiteral("清理历史无法保存："))) << model.historyProblem().toStdString();
    EXPECT_EQ(problem.count(), 1);

    // With the file out of the way the folder can be created. The retry writes the operations
    // still held in memory and clears the problem.
    ASSERT_TRUE(QFile::remove(blocker));
    EXPECT_TRUE(model.retryHistorySave());
    EXPECT_TRUE(model.historyProblem().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(env.historyFileURL));
}

TEST_F(ScanModelTest, SelectionAndTotals)
{
    writeJunk();
    ScanModel model(environment());
    scan(model);
    // Taken as copies, so they can be passed to the model and compared without depending on its
    // list.
    const JunkItem blob = *itemAt(model, at(QStringLiteral(".cache/testapp/blob.bin")));
    const JunkItem log = *itemAt(model, at(QStringLiteral("Library/Logs/testapp/old.log")));
    QSignalSpy selection(&model, &ScanModel::selectionChanged);
    QSignalSpy rows(model.itemModel(), &QAbstractItemModel::dataChanged);

    // An empty list counts as not selected, although one could also say that all of its items are.
    EXPECT_EQ(model.selectionState(QList<JunkItem>{}), 0);
    model.toggleSelection(ScanListText::idText(blob.id));
    EXPECT_TRUE(model.isSelected(ScanListText::idText(blob.id)));
    // One item toggled, one row announced. The view does not have to read the other rows again.
    EXPECT_EQ(rows.count(), 1);
    EXPECT_EQ(model.selectionState(QList<JunkItem>{blob, log}), 1);
    model.setSelected(true, QList<JunkItem>{blob, log});
    EXPECT_EQ(model.selectionState(QList<JunkItem>{blob, log}), 2);
    model.setSelected(true, QList<JunkItem>{blob, log}); // no change, no signal
    // The toggle and the first call that added the log make two signals. The repeated call found
    // both items selected already.
    EXPECT_EQ(selection.count(), 2);

    // A selected id whose item is gone counts nothing.
    model.toggleSelection(QUuid::createUuid());
    EXPECT_EQ(model.selectedBytes(), blob.allocatedSize + log.allocatedSize);
    model.setSelected(false, QStringList{ScanListText::idText(log.id)});
    EXPECT_EQ(model.selectedBytes(), blob.allocatedSize);

    // Page state: setters announce real changes only; unknown texts are refused.
    QSignalSpy filter(&model, &ScanModel::filterChanged);
    model.setFilterText(QStringLiteral("safe"));
    model.setFilterText(QStringLiteral("safe"));
    model.setFilterText(QStringLiteral("bogus"));
    EXPECT_EQ(model.filter(), ResultFilter::safe);
    // Of three calls the first changed the filter, the second repeated it and the third was
    // unknown. The unknown text leaves the earlier filter in place instead of resetting it to a
    // default.
    EXPECT_EQ(filter.count(), 1);
    model.setSortText(QStringLiteral("name"));
    EXPECT_EQ(model.sort(), JunkSorting::name);
}

// Totals follow the fixed order of the categories, not the sizes or the order of the items:
// developer comes first with 10 although cache was seen first and adds up to 900 + 100 = 1000.
// Categories without items are left out.
TEST(ScanModelRules, CategoryTotalsFollowTheCategoryOrder)
{
    const QList<JunkItem> items{
        junk(QStringLiteral("/h/a"), 900, Risk::safe, JunkCategory::cache),
        junk(QStringLiteral("/h/b"), 10, Risk::safe, JunkCategory::developer),
        junk(QStringLiteral("/h/c"), 100, Risk::safe, JunkCategory::cache),
    };
    const auto totals = ScanModel::categoryTotals(items);
    ASSERT_EQ(totals.size(), 2);
    EXPECT_EQ(totals[0], (CategoryTotal{JunkCategory::developer, 10}));
    EXPECT_EQ(totals[1], (CategoryTotal{JunkCategory::cache, 1000}));
    EXPECT_TRUE(ScanModel::categoryTotals({}).isEmpty());
}

TEST(ScanModelRules, NewestDeviceSupportItemStaysUnselected)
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
    // Each case isolates one step of the choice. With equal dates the names decide, and 16.10
    // beats 16.2 because 10 is greater than 2, while a plain text comparison would put 16.2 last.
    // A later date outweighs the name, so B wins over Z. An item without a date loses to one that
    // has a date. Items of another rule do not take part.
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
        const auto newest = ScanModel::newestDeviceSupportItem(c.items);
        // Without a newest item nothing is held back, so all items of the case, which are of safe
        // risk, are offered for selection.
        if (c.newest < 0) {
            EXPECT_FALSE(newest) << c.name;
            EXPECT_EQ(ScanModel::safeItemIDs(c.items).size(), c.items.size()) << c.name;
            continue;
        }
        ASSERT_TRUE(newest) << c.name;
        EXPECT_EQ(newest->id, c.items[c.newest].id) << c.name;
        // The newest item is left out although its risk is safe, so selecting the safe items does
        // not remove the device support in current use. Every other item of the case is included.
        const QSet<QUuid> safe = ScanModel::safeItemIDs(c.items);
        EXPECT_FALSE(safe.contains(newest->id)) << c.name;
        EXPECT_EQ(safe.size(), c.items.size() - 1) << c.name;
    }

    const QList<JunkItem> risks{junk(QStringLiteral("/h/a"), 1, Risk::safe), junk(QStringLiteral("/h/b"), 1, Risk::caution),
                                junk(QStringLiteral("/h/c"), 1, Risk::danger)};
    // None of these items belongs to the device support rule, so risk alone decides, and caution
    // and danger are both left out.
    EXPECT_EQ(ScanModel::safeItemIDs(risks), QSet<QUuid>{risks[0].id});
}

TEST(ScanModelRules, ConfirmationMessageListsAtMostFiveSkips)
{
    // There is no fixture here, so the test installs the Chinese texts itself. The bundle comes
    // first because the override refers to it.
    const LocalizationBundle chinese{QStringLiteral(":/strings"), {QStringLiteral("zh-Hans")}};
    LocalizationBundle::ScopedMainOverride texts{chinese};
    // Allowed items have 1000 bytes each and skipped ones 5. Three allowed items thus give the
    // 3000 bytes of the first line, and a total that wrongly included the skipped ones would
    // differ.
    const auto planWith = [](int allowed, int skipped) {
        CleanPlan plan;
        for (int i = 0; i < allowed; ++i)
            plan.allowed.append(junk(QStringLiteral("/h/keep%1").arg(i), 1000));
        for (int i = 0; i < skipped; ++i)
            plan.skipped.append({junk(QStringLiteral("/h/dir/skip%1").arg(i), 5), QStringLiteral("受保护路径，已跳过")});
        return plan;
    };
    const QString first = QStringLiteral("3 项 · ") + formatByteCount(3000) + QStringLiteral(" 将移入废纸篓，之后可在「历史」里恢复。");
    struct Case
    {
        int skipped;
        QStringList lines;
    };
    // The cases surround the limit of five. Without skips there is just the first line. Five skips
    // are listed in full with no closing line. With seven the heading still says 7, five are
    // listed, and the closing line counts the remaining 7 - 5 = 2. A bullet shows the last part of
    // the path, so /h/dir/skip0 appears as skip0.
    const QList<Case> cases{
        {0, {first}},
        {5,
         {first, QString(), QStringLiteral("5 项会被跳过："), QStringLiteral("· skip0：受保护路径，已跳过"),
          QStringLiteral("· skip1：受保护路径，已跳过"), QStringLiteral("· skip2：受保护路径，已跳过"),
          QStringLiteral("· skip3：受保护路径，已跳过"), QStringLiteral("· skip4：受保护路径，已跳过")}},
        {7,
         {first, QString(), QStringLiteral("7 项会被跳过："), QStringLiteral("· skip0：受保护路径，已跳过"),
          QStringLiteral("· skip1：受保护路径，已跳过"), QStringLiteral("· skip2：受保护路径，已跳过"),
          QStringLiteral("· skip3：受保护路径，已跳过"), QStringLiteral("· skip4：受保护路径，已跳过"),
          QStringLiteral("· 其余 2 项…")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ScanModel::cleanConfirmationMessage(planWith(3, c.skipped)), c.lines.join(QLatin1Char('\n')))
            << c.skipped;
}

TEST(ScanModelLists, TheHistoryListFollowsChangesByOperationId)
{
    // The operations share one date on purpose, so the id is what tells them apart.
    const auto operationWith = [](int bytes) {
        CleanOperation operation;
        operation.id = QUuid::createUuid();
        operation.date = QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);
        operation.bytes = bytes;
        return operation;
    };
    const CleanOperation a = operationWith(1), b = operationWith(2), c = operationWith(3), d = operationWith(4);
    OperationListModel list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // A reset makes a view lose its scroll position and current row. These spies tell apart the
    // small changes the list should announce from a full reset.
    QSignalSpy resets(&list, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&list, &QAbstractItemModel::rowsInserted);
    QSignalSpy removes(&list, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changes(&list, &QAbstractItemModel::dataChanged);

    list.setOperations({b, c});
    list.setOperations({a, b, c}); // a new one in front
    // Keeps the id of b and changes its bytes, so the list must treat it as the same row with new
    // contents and not as a removal and an insertion.
    CleanOperation changedB = b;
    changedB.bytes = 20;
    list.setOperations({a, changedB}); // one changed, the oldest gone
    list.setOperations({a, changedB}); // nothing changed
    EXPECT_EQ(resets.count(), 0);
    // Rows are announced one by one: b and c from the first call and a from the second make 3.
    // Then c is removed once, b changes once, and the repeated call adds nothing.
    EXPECT_EQ(inserts.count(), 3);
    EXPECT_EQ(removes.count(), 1);
    EXPECT_EQ(changes.count(), 1);
    list.setOperations({changedB, a, d}); // reordered
    // The two known operations have changed places, which single insertions and removals do not
    // describe, so the list falls back to one reset. The new row d arrives with that reset.
    EXPECT_EQ(resets.count(), 1);
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.get(0).value(QStringLiteral("bytes")).toLongLong(), 20);
    EXPECT_EQ(list.indexOf(ScanListText::idText(d.id)), 2);
}
