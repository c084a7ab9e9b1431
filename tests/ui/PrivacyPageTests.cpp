/*
 * Runs the privacy page against temporary home folders: the model scans them, the presenter
 * carries ticks, confirmation and the preview sheet, and the results are read from the cards, the
 * messages, the files and the clean history. PrivacyRig joins such a home to a controllable set of
 * running applications and a cleaning engine. Scans and preview readings finish asynchronously, so
 * a test waits for the model to be idle before it checks results. The presenter publishes its
 * changes on a later turn of the event loop, which is why its values are usually read after
 * QTest::qWait(0).
 */
#include "ViewModels/PrivacyPagePresenter.h"
#include "ViewModels/BrowserPreviewModel.h"

#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"
#include "Services/CleanJournal.h"
#include "support/CleanerFixtures.h"
#include "support/EventDrain.h"
#include "support/JunkModels.h"
#include "support/PublishedUpdates.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

namespace {

// Looks the key up in the active texts, so an expected value built with it follows the same lookup
// as the page's own text.
QString t(const char *key)
{
    return localizedText(QString::fromUtf8(key));
}

// A fixture home with browser traces, a running-application table the test changes, and the
// privacy model over the fixture's own Trash.
struct PrivacyRig
{
    // The history path has to be set before JunkModels is built from the environment. It points
    // into the rig's own temporary folder, so no test touches another history.
    PrivacyRig()
    {
        junk.historyFileURL = history.filePath(QStringLiteral("operations.json"));
        models = std::make_unique<JunkModels>(junk);
    }

    // Called from the scan's thread as well as from the test, hence the lock. Holding the mutex in
    // a test therefore stops a scan at this point.
    QSet<QString> running(bool includeBackground)
    {
        const std::lock_guard lock(mutex);
        return includeBackground ? all : foreground;
    }

    // Gives both sets the same content, so these tests make no difference between foreground and
    // background applications.
    void setRunning(const QSet<QString> &ids)
    {
        const std::lock_guard lock(mutex);
        all = foreground = ids;
    }

    // Builds a model whose callbacks point back into this rig, so the rig has to outlive it; the
    // tests declare the rig first for that reason.
    PrivacyModel *makeModel()
    {
        PrivacyModel::Environment environment;
        environment.home = home.home();
        environment.running = [this](bool includeBackground) { return running(includeBackground); };
        environment.clean = [this](const QList<JunkItem> &items, CleanJournal &journal) {
            // The clean asks for the running applications again, background ones included, instead
            // of relying on what the scan saw. That is how an application started after the scan
            // still keeps its files.
            return PrivacyScan::clean(
                items, engine, [this] { return running(true); }, journal);
        };
        return new PrivacyModel(environment);
    }

    // Journals lie next to the history file. An empty list after a clean means its journal has
    // been removed.
    QStringList journals() const { return QDir(history.path()).entryList({QStringLiteral("*.journal")}, QDir::Files); }

    CleanerFixtureHome home;
    CleanerFakeActivity activity;
    // Built from the home and the activity, so both must be declared above it.
    CleanerEngine engine = home.engine(activity);
    QTemporaryDir history;
    JunkEnvironment junk;
    // Created in the constructor's body, once the history path is known, and declared after the
    // temporary folder so that it is destroyed before that folder is removed.
    std::unique_ptr<JunkModels> models;
    std::mutex mutex;
    QSet<QString> all, foreground;
};

// Keeps the model's order, so comparing the result checks the order of the cards as well as their
// presence.
QStringList traceIDs(const PrivacyModel &model)
{
    QStringList ids;
    for (const PrivacyGroup &group : model.groups())
        ids.append(group.trace.id);
    return ids;
}

// Runs the event loop until neither a scan nor a clean is active. A clean is followed by a rescan,
// and testing both flags covers the two. It returns false after 30 seconds, so callers wrap it in
// ASSERT_TRUE.
bool waitIdle(const PrivacyModel &model)
{
    return QTest::qWaitFor([&] { return !model.isScanning() && !model.isCleaning(); }, 30000);
}

// Scan, tick, confirm, clean: the operation reaches the shared history through its journal,
// what moved never shows again, a running owner keeps its files and says why.
TEST(PrivacyPage, ScanTickCleanAndRecordInTheSharedHistory)
{
    PrivacyRig rig;
    rig.home.writeFile(".config/chromium/Default/History");
    rig.home.writeFile(".config/chromium/Default/Network/Cookies");
    rig.home.writeFile(".local/share/recently-used.xbel");
    // Set before the first scan, so the Chromium traces are found with their owner already
    // running.
    rig.setRunning({QStringLiteral("chromium")});

    auto *traces = rig.makeModel();
    PrivacyPageModels models(traces, new BrowserPreviewModel([](BrowserKind) { return BrowserPreview(); }));
    // Checks the list model's signals and indexes on each change during the test. In Warning mode
    // a violation is logged and does not fail the test by itself.
    QAbstractItemModelTester tester(traces->groupList(), QAbstractItemModelTester::FailureReportingMode::Warning);
    PrivacyPagePresenter presenter;
    presenter.setModels(&models);
    presenter.setCleanController(&rig.models->clean);

    // The scan waits for the running applications, held here: it cannot end before the page
    // has shown that it loads.
    std::unique_lock holdTheScan(rig.mutex);
    // Returns although the mutex is held, because the scan runs on another thread and waits there.
    presenter.appear();
    QTest::qWait(0);
    EXPECT_EQ(presenter.listState(), QStringLiteral("loading"));
    // Has to come before the wait for idle, since the scan cannot end while the lock is held.
    holdTheScan.unlock();
    ASSERT_TRUE(waitIdle(*traces));
    QTest::qWait(0);
    EXPECT_EQ(presenter.listState(), QStringLiteral("groups"));
    EXPECT_EQ(traceIDs(*traces),
              (QStringList{"privacy.browser.chrome", "privacy.cookies.chrome", "privacy.recent.items"}));
    EXPECT_FALSE(presenter.cleanEnabled());

    // A running browser's traces cannot be ticked; the recent-files list can.
    presenter.toggle(QStringLiteral("privacy.browser.chrome"));
    // The toggle is refused silently: the card stays in the list, and only the selection shows
    // that nothing was ticked.
    EXPECT_TRUE(traces->selection().isEmpty());
    const QVariantMap chrome = traces->groupList()->get(0);
    EXPECT_EQ(chrome.value("title").toString(), QStringLiteral("Chromium 浏览历史")) << "named after its profile";
    EXPECT_EQ(chrome.value("runningNotice").toString(), QStringLiteral("请先退出「Chromium」再清理"));
    presenter.toggle(QStringLiteral("privacy.recent.items"));
    EXPECT_EQ(traces->selection(), QSet<QString>{"privacy.recent.items"});
    // The selection changes at once, but the presenter's button follows only after its next
    // update.
    QTest::qWait(0);
    EXPECT_TRUE(presenter.cleanEnabled());
    EXPECT_EQ(traces->selectedItems().size(), 1);

    // Only opens the confirmation; nothing moves until confirmClean.
    presenter.requestClean();
    EXPECT_TRUE(presenter.confirming());
    presenter.cancelClean();
    EXPECT_FALSE(presenter.confirming());
    EXPECT_FALSE(traces->isCleaning()) << "cancelling starts nothing";

    presenter.requestClean();
    presenter.confirmClean();
    EXPECT_FALSE(presenter.confirming());
    // Waits for the clean alone and not for idle, so that the next check falls before the rescan
    // that would also have dropped the trace.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !traces->isCleaning(); }, 30000));
    // Right after the clean, before the rescan ends, the moved trace is gone.
    EXPECT_FALSE(traceIDs(*traces).contains("privacy.recent.items"));
    ASSERT_TRUE(waitIdle(*traces));

    ASSERT_EQ(rig.models->history.operations().size(), 1);
    const CleanOperation stored = rig.models->history.operations().first();
    ASSERT_EQ(stored.records.size(), 1);
    EXPECT_EQ(stored.records[0].state, CleanRecord::State::trashed);
    EXPECT_EQ(stored.records[0].ruleID, "privacy.recent.items");
    // Checked with ASSERT because the next line dereferences it.
    ASSERT_TRUE(rig.models->clean.lastOperation());
    EXPECT_EQ(rig.models->clean.lastOperation()->id, stored.id);
    EXPECT_TRUE(rig.journals().isEmpty()) << "the journal goes once the history holds the clean";
    EXPECT_TRUE(traces->selection().isEmpty());
    // The guard shared with the other cleaning pages must be free again once the clean has ended.
    EXPECT_FALSE(rig.models->guard.isBusy());
    EXPECT_EQ(traceIDs(*traces), (QStringList{"privacy.browser.chrome", "privacy.cookies.chrome"}));
    QTest::qWait(0);
    // The expected size is taken from the recorded operation, so the message and the history have
    // to agree on the bytes.
    EXPECT_EQ(presenter.messageText(), QStringLiteral("已移入废纸篓 1 项 · ") + formatByteCount(quint64(stored.bytes)));
    EXPECT_FALSE(presenter.showsSkipped());

    // Chromium quits: the rescan lets its traces be ticked; it starts again before the move.
    rig.setRunning({});
    // Appearing again starts a new scan, which is needed because the cards still carry the running
    // notice of the last one.
    presenter.appear();
    ASSERT_TRUE(waitIdle(*traces));
    presenter.toggle(QStringLiteral("privacy.cookies.chrome"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return presenter.cleanEnabled(); }, 30000));
    // No scan follows this change, so the card is still ticked and the button enabled. Only the
    // check made by the clean itself can notice that Chromium is back.
    rig.setRunning({QStringLiteral("chromium")});
    presenter.requestClean();
    presenter.confirmClean();
    ASSERT_TRUE(waitIdle(*traces));
    QTest::qWait(0);
    EXPECT_TRUE(QFileInfo::exists(rig.home.path(".config/chromium/Default/Network/Cookies")));
    EXPECT_TRUE(presenter.messageText().endsWith(QStringLiteral("，1 项失败")));
    EXPECT_EQ(presenter.skippedText(), QStringLiteral("Cookies：请先退出「Chromium」再清理"));
    ASSERT_EQ(rig.models->history.operations().size(), 2) << "a clean whose moves all failed is recorded";
    // Nothing was moved, so the operation at the front of the history holds no bytes.
    EXPECT_EQ(rig.models->history.operations().first().bytes, 0);
}

TEST(PrivacyPage, SelectionFollowsTheScansAndTheTexts)
{
    PrivacyRig rig;
    rig.home.writeFile(".local/share/recently-used.xbel", QByteArray(5000, 'x'));
    rig.home.writeFile("Library/Safari/Downloads.plist");
    auto *traces = rig.makeModel();
    PrivacyPageModels models(traces, new BrowserPreviewModel([](BrowserKind) { return BrowserPreview(); }));
    PrivacyPagePresenter presenter;
    presenter.setModels(&models);

    traces->scan();
    ASSERT_TRUE(waitIdle(*traces));
    presenter.toggle(QStringLiteral("privacy.recent.items"));
    presenter.toggle(QStringLiteral("privacy.download.safari"));
    // An unknown id is ignored: the selection below holds two traces, not three.
    presenter.toggle(QStringLiteral("privacy.nothing"));
    EXPECT_EQ(traces->selection().size(), 2);
    QTest::qWait(0);
    // Counts files, not cards; here the two are equal because each trace has one file.
    EXPECT_EQ(presenter.selectionText(),
              QStringLiteral("已选 2 个文件 · ") + formatByteCount(quint64(traces->selectedBytes())));

    // One trace's files go elsewhere, Safari starts: both leave the selection.
    QFile::remove(rig.home.path(".local/share/recently-used.xbel"));
    rig.setRunning({QStringLiteral("com.apple.Safari")});
    // The rescan drops the two ticks for different reasons: one trace no longer exists, the other
    // now has a running owner. The second keeps its card, as the id check below shows.
    traces->scan();
    ASSERT_TRUE(waitIdle(*traces));
    EXPECT_TRUE(traces->selection().isEmpty());
    EXPECT_TRUE(traces->selectedItems().isEmpty());
    EXPECT_EQ(traceIDs(*traces), QStringList{"privacy.download.safari"});

    // Nothing found: the empty state.
    QFile::remove(rig.home.path("Library/Safari/Downloads.plist"));
    traces->scan();
    ASSERT_TRUE(waitIdle(*traces));
    QTest::qWait(0);
    EXPECT_EQ(presenter.listState(), QStringLiteral("empty"));
    // The model refuses on its own account, even when it is handed a valid journal, and reports
    // that with false.
    EXPECT_FALSE(traces->clean(rig.models->clean.beginJournaledMove().value())) << "nothing ticked, nothing cleaned";
}

// The cards, the preview's lists and the texts about them come from one update: while the
// models scan, tick and read a preview, the page still reads the last update; in each update
// the list state and the clean button follow the cards shown, and a loading preview lists
// nothing.
TEST(PrivacyPage, CardsAndTheirTextsChangeInOneUpdate)
{
    PrivacyRig rig;
    rig.home.writeFile(".local/share/recently-used.xbel", QByteArray(5000, 'x'));
    rig.home.writeFile("Library/Safari/Downloads.plist");
    auto *traces = rig.makeModel();
    // One site is enough to tell a filled preview from a loading one, whose list must count 0.
    const BrowserSiteLogin site{QUuid::createUuid(), "example.com", 1};
    auto *preview = new BrowserPreviewModel([site](BrowserKind) {
        return BrowserPreview{{site}, {}, false, std::nullopt};
    });
    PrivacyPageModels models(traces, preview);
    PrivacyPagePresenter presenter;
    presenter.setModels(&models);

    // The list state, the clean button, the preview's state and its sites, then the cards.
    PublishedUpdates updates([&] {
        // The layout the checks below rely on: index 0 is the list state, 1 the clean button, 2
        // the preview state, 3 the number of sites, and the cards start at 4.
        QStringList picture{presenter.listState(), presenter.cleanEnabled() ? "clean" : "-", presenter.previewState(),
                            QString::number(presenter.sites()->count())};
        for (int row = 0; row < presenter.groups()->count(); ++row) {
            const QVariantMap card = presenter.groups()->get(row);
            // A ticked card gets " ✓" after its id, so the tick can be searched for and a card
            // that is merely listed does not match.
            picture << card.value("traceID").toString() + (card.value("selected").toBool() ? " ✓" : "");
        }
        return picture;
    });
    updates.watchModel(traces, &PrivacyModel::changed);
    updates.watchModel(preview, &BrowserPreviewModel::changed);
    // The picture is read from the presenter and from its two lists, so the signals of all three
    // are watched.
    updates.watchPresenter(&presenter, &PrivacyPagePresenter::changed);
    updates.watchPresenter(presenter.groups(), &RecordListModel::countChanged);
    updates.watchPresenter(presenter.sites(), &RecordListModel::countChanged);

    presenter.appear();
    ASSERT_TRUE(waitIdle(*traces));
    presenter.toggle(QStringLiteral("privacy.recent.items"));
    presenter.openPreview(QStringLiteral("safari"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return presenter.previewState() == QLatin1String("browsing"); }, 30000));
    // Removes the file of the ticked trace. The next scan has to take away the card, its tick and
    // the enabled button together.
    QFile::remove(rig.home.path(".local/share/recently-used.xbel"));
    presenter.appear();
    ASSERT_TRUE(waitIdle(*traces));
    // Gives the presenter the turn it needs to publish the last scan before the recorded pictures
    // are read.
    QTest::qWait(0);

    // GoogleTest evaluates the streamed message only on failure, so first() is called only when
    // the list has an entry.
    EXPECT_TRUE(updates.leaks.isEmpty()) << updates.leaks.first().join(" | ").toStdString();
    ASSERT_FALSE(updates.shown.isEmpty());
    for (const QStringList &picture : std::as_const(updates.shown)) {
        SCOPED_TRACE(picture.join(" | ").toStdString());
        const QStringList cards = picture.mid(4);
        // Holds in both directions: "groups" without a card fails, and so does a card shown under
        // another state.
        EXPECT_EQ(picture[0] == "groups", !cards.isEmpty());
        EXPECT_EQ(picture[1] == "clean", !cards.filter(QStringLiteral(" ✓")).isEmpty());
        if (picture[2] == "loading") {
            EXPECT_EQ(picture[3], "0");
        }
    }
    // Keeps the loop above from passing on trivial pictures: at least one update must have shown
    // the ticked card.
    EXPECT_TRUE(std::any_of(updates.shown.begin(), updates.shown.end(), [](const QStringList &picture) {
        return picture.contains(QStringLiteral("privacy.recent.items ✓"));
    }));
    // The end state: one card left without a tick, the button off, and the preview still open with
    // its one site.
    EXPECT_EQ(updates.shown.last(), (QStringList{"groups", "-", "browsing", "1", "privacy.download.safari"}));
}

TEST(PrivacyPage, CleanWithoutAWritableHistoryMovesNothing)
{
    PrivacyRig rig;
    rig.home.writeFile(".local/share/recently-used.xbel");
    auto *traces = rig.makeModel();
    // Scanned and ticked before the history is blocked, so the clean fails for want of a journal
    // and not for want of a selection.
    traces->scan();
    ASSERT_TRUE(waitIdle(*traces));
    traces->toggle(QStringLiteral("privacy.recent.items"));
    // The history's folder is a file: no journal can be begun there.
    QFile file(rig.history.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A copy, so the rig's own environment keeps its usable path.
    JunkEnvironment unwritable = rig.junk;
    // A path below a regular file, where no folder can be created.
    unwritable.historyFileURL = file.fileName() + QStringLiteral("/operations.json");
    JunkModels blocked(unwritable);
    PrivacyPageModels models(traces, new BrowserPreviewModel([](BrowserKind) { return BrowserPreview(); }));
    PrivacyPagePresenter presenter;
    presenter.setModels(&models);
    // The scanned model comes from the rig, but the clean goes through the blocked services.
    presenter.setCleanController(&blocked.clean);
    presenter.requestClean();
    presenter.confirmClean();
    EXPECT_FALSE(traces->isCleaning());
    EXPECT_EQ(traces->lastMessage(), blocked.clean.recordingProblem()) << "the results page's message";
    EXPECT_TRUE(traces->lastMessageIsFailure()) << "shown as a warning, not in the success box";
    EXPECT_TRUE(blocked.history.operations().isEmpty());
    // A clean that could not begin must not leave the guard taken, or later cleans would be locked
    // out.
    EXPECT_FALSE(blocked.guard.isBusy());
    EXPECT_TRUE(QFileInfo::exists(rig.home.path(".local/share/recently-used.xbel")));
}

// Safari's cookie store lies in a protected folder that the clean refuses: its card can be read
// but not ticked, and its files never reach a clean, though its line still counts their size. A
// home copied from a Mac has Safari's preview.
TEST(PrivacyPage, ProtectedTracesAreShownForReviewOnly)
{
    PrivacyRig rig;
    rig.home.writeFile("Library/Cookies/Cookies.binarycookies", QByteArray(4096, 'c'));
    rig.home.writeFile("Library/Safari/Downloads.plist");
    auto *traces = rig.makeModel();
    PrivacyPageModels models(traces, new BrowserPreviewModel([](BrowserKind) { return BrowserPreview(); }));
    PrivacyPagePresenter presenter;
    presenter.setModels(&models);
    // Read before any scan: the buttons depend on which browser folders exist, not on scan
    // results.
    EXPECT_EQ(presenter.browsers(), QStringList{"safari"});

    traces->scan();
    ASSERT_TRUE(waitIdle(*traces));
    ASSERT_EQ(traceIDs(*traces), (QStringList{"privacy.download.safari", "privacy.cookies.safari"}));
    // Row 1 is the cookie card, as the order of ids just checked shows.
    const QVariantMap cookies = traces->groupList()->get(1);
    EXPECT_TRUE(cookies.value("reviewOnly").toBool());
    EXPECT_EQ(cookies.value("reviewNotice").toString(), t("位于受保护的位置，仅供查看，清理时不会移动。"));
    EXPECT_FALSE(traces->groupList()->get(0).value("reviewOnly").toBool());
    // value(0) gives a default item if the group is empty, and the size check below then fails
    // instead of the access crashing. The allocated size depends on the file system's blocks, so
    // the test asks for at least the 4,096 bytes written and not for an exact number.
    const qint64 cookieBytes = traces->groups()[1].items.value(0).allocatedSize;
    ASSERT_GE(cookieBytes, 4096);
    const QString cookieSize = formatByteCount(quint64(cookieBytes));
    EXPECT_EQ(cookies.value("fileSizes").toStringList(), QStringList{cookieSize});
    EXPECT_EQ(cookies.value("summary").toString().toStdString(),
              formatText(t("%lld 项 · %@"), {qint64(1), cookieSize}).toStdString())
        << "the line sums the sizes its files show";

    // Refused like the trace of a running browser, though here no application is running: the
    // location alone decides.
    presenter.toggle(QStringLiteral("privacy.cookies.safari"));
    EXPECT_TRUE(traces->selection().isEmpty());
    presenter.toggle(QStringLiteral("privacy.download.safari"));
    const QList<JunkItem> selected = traces->selectedItems();
    // Only the Safari download list gets through, so the protected file is missing from what a
    // clean would receive.
    ASSERT_EQ(selected.size(), 1);
    EXPECT_TRUE(selected[0].url.endsWith("Downloads.plist"));
}

// Chrome's traces also take Chromium's profiles: the cards and the preview buttons name the
// browser whose profile folders they found, and only browsers with data folders get a button.
TEST(PrivacyPage, ChromeCardsNameTheBrowserOfTheirProfiles)
{
    struct Case
    {
        const char *name;
        QStringList files;
        QString title;
        // Only the start of the detail line is compared; the words after the brand are left open.
        QString detailBrand;
        QStringList browsers;
        QString previewTitle;
    };
    const QList<Case> cases{
        {"Google Chrome",
         {".config/google-chrome/Default/History"},
         "Chrome 浏览历史",
         "每个 Chrome 配置文件",
         {"chrome"},
         "Chrome"},
        {"Chromium",
         {".config/chromium/Default/History"},
         "Chromium 浏览历史",
         "每个 Chromium 配置文件",
         {"chrome"},
         "Chromium"},
        {"both and Edge",
         {".config/google-chrome/Default/History", ".config/chromium/Default/History",
          ".config/microsoft-edge/Default/History"},
         "Chrome / Chromium 浏览历史",
         "每个 Chrome / Chromium 配置文件",
         {"chrome", "edge"},
         "Chrome / Chromium"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case, so profile folders from one case cannot change the names in the
        // next.
        PrivacyRig rig;
        for (const QString &file : c.files)
            rig.home.writeFile(file);
        auto *traces = rig.makeModel();
        PrivacyPageModels models(traces, new BrowserPreviewModel([](BrowserKind) { return BrowserPreview(); }));
        PrivacyPagePresenter presenter;
        presenter.setModels(&models);
        // Chrome and Chromium share the one "chrome" button, so the third case has two buttons for
        // three browsers.
        EXPECT_EQ(presenter.browsers(), c.browsers);
        EXPECT_EQ(presenter.browserTitle("chrome"), c.previewTitle);
        traces->scan();
        ASSERT_TRUE(waitIdle(*traces));
        const QStringList ids = traceIDs(*traces);
        // Profiles of both browsers still give a single card. The ASSERT also ensures that the
        // index looked up in the next line is valid.
        ASSERT_EQ(ids.filter("chrome"), QStringList{"privacy.browser.chrome"});
        const QVariantMap row = traces->groupList()->get(int(ids.indexOf("privacy.browser.chrome")));
        EXPECT_EQ(row.value("title").toString(), c.title);
        EXPECT_TRUE(row.value("detail").toString().startsWith(c.detailBrand))
            << row.value("detail").toString().toStdString();
    }
}

TEST(PrivacyPage, PreviewSheetStates)
{
    // Raised inside the reading, which runs on another thread, and compared in the test, hence
    // atomic.
    std::atomic<int> reads = 0;
    BrowserPreview answer;
    std::mutex lock;
    // Captures the counter, the answer and the lock by reference, so they are declared before the
    // model that holds this function.
    auto *preview = new BrowserPreviewModel([&](BrowserKind) {
        ++reads;
        const std::lock_guard guard(lock);
        return answer;
    });
    PrivacyPageModels models(new PrivacyModel(
                                 PrivacyModel::Environment{QDir::tempPath(),
                                                           [](bool) { return QSet<QString>(); },
                                                           [](const QString &, const QSet<QString> &,
                                                              const QSet<QString> &) { return QList<PrivacyGroup>(); },
                                                           {}}),
                             preview);
    PrivacyPagePresenter presenter;
    presenter.setModels(&models);
    // No browser buttons where no browser keeps data.
    EXPECT_EQ(presenter.browsers(), QStringList{});
    // A title is available even for a browser that has no button.
    EXPECT_EQ(presenter.browserTitle("edge"), "Edge");

    struct Case
    {
        const char *name;
        BrowserPreview preview;
        const char *state;
        // Empty for the cases that are not blocked; the loop uses this to decide whether to check
        // the heading and the tab.
        QString heading;
        int sites, downloads;
    };
    const BrowserSiteLogin site{QUuid::createUuid(), "example.com", 1};
    const BrowserDownloadItem download{QUuid::createUuid(), "/d/file.zip", std::nullopt, 0};
    const QList<Case> cases{
        {"blocked with a note",
         {{}, {}, true, QStringLiteral("无法读取 Safari 数据，请检查这些文件的访问权限")},
         "blocked",
         QStringLiteral("无法读取 Safari 数据，请检查这些文件的访问权限"),
         0,
         0},
        {"blocked without a note", {{}, {}, true, std::nullopt}, "blocked", t("需要文件访问权限"), 0, 0},
        {"empty with a note", {{}, {}, false, QStringLiteral("没有读取到站点或下载记录")}, "browsing", {}, 0, 0},
        {"sites and downloads", {{site}, {download}, false, std::nullopt}, "browsing", {}, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The lock covers only this assignment. It is released before the sheet opens, because
            // the reading takes the same lock.
            const std::lock_guard guard(lock);
            answer = c.preview;
        }
        presenter.openPreview("chrome");
        // Chosen while the preview is still loading, so a blocked result has a tab to move away
        // from.
        presenter.setPreviewTab("downloads");
        QTest::qWait(0);
        EXPECT_TRUE(presenter.previewOpen());
        ASSERT_TRUE(QTest::qWaitFor([&] { return presenter.previewState() != QLatin1String("loading"); }, 30000));
        EXPECT_EQ(presenter.previewState(), QLatin1String(c.state));
        if (!c.heading.isEmpty()) {
            EXPECT_EQ(presenter.blockedHeading(), c.heading);
            EXPECT_EQ(presenter.previewTab(), "sites") << "a blocked preview goes back to the sites";
        }
        EXPECT_EQ(presenter.sites()->count(), c.sites);
        EXPECT_EQ(presenter.downloads()->count(), c.downloads);
        // Closing between the cases makes the next one start from a closed sheet with a fresh
        // reading.
        presenter.closePreview();
        QTest::qWait(0);
        EXPECT_FALSE(presenter.previewOpen());
    }
    // Four cases, four readings: opening the same browser again reads anew, and no opening reads
    // twice.
    EXPECT_EQ(reads, 4);
    presenter.openPreview("safari");
    QTest::qWait(0);
    // The answer is still that of the last case, so Safari's sheet lists the one download although
    // the title is its own.
    EXPECT_EQ(presenter.previewTitle(), t("%@ 预览").replace("%@", "Safari"));
    EXPECT_TRUE(presenter.previewConsoleLine().contains("SAFARI"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return presenter.previewState() != QLatin1String("loading"); }, 30000));
    // The row shows only the last part of the path "/d/file.zip".
    EXPECT_EQ(preview->downloadList()->get(0).value("name").toString(), "file.zip");

    // A reading that returns after the sheet closed is dropped.
    presenter.openPreview("edge");
    presenter.closePreview();
    // This is the sixth reading, after four cases and Safari. The counter rises when a reading
    // starts, so reaching 6 does not yet mean that the result has come back; draining the pool
    // covers that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reads == 6; }, 30000));
    drainPool(); // the reading ends and its result comes back
    EXPECT_FALSE(presenter.previewOpen());
    // The answer held one site, so a count of 0 shows that the late result was not taken over.
    EXPECT_EQ(presenter.sites()->count(), 0);
}

} // namespace

// A download's date line: month and day with the locale's own hour and minute, a 12-hour
// clock's day-period marker where the locale keeps one, never a year or seconds.
TEST(PrivacyPage, DownloadDatesFollowTheLocalesClock)
{
    // Holds the default locale at the start. The loop changes it for the whole process, so it has
    // to be put back at the end.
    const QLocale before;
    const struct
    {
        QLocale::Language language;
        QLocale::Territory territory;
        bool twelveHour;
    } cases[] = {
        {QLocale::English, QLocale::UnitedStates, true},
        {QLocale::German, QLocale::Germany, false},
        {QLocale::C, QLocale::AnyTerritory, false},
    };
    // 15:42:37 in local time, stored as UTC, so the row must convert back whatever the machine's
    // time zone. The numbers are chosen to be told apart: 37 can only be the seconds, and 42 is
    // the minute on a 12-hour clock as well as on a 24-hour one.
    const QDateTime date = QDateTime(QDate(2024, 12, 16), QTime(15, 42, 37)).toUTC();
    for (const auto &c : cases) {
        const QLocale locale(c.language, c.territory);
        SCOPED_TRACE(locale.name().toStdString());
        // Set before the row is built and read, because the date text is expected to follow the
        // default locale.
        QLocale::setDefault(locale);
        std::unique_ptr<BrowserDownloadRowList> rows(newBrowserDownloadRowList(nullptr));
        rows->setRecords({{{QUuid::createUuid(), "/d/file.zip", date, 0}}});
        const QString text = rows->data(rows->index(0), BrowserDownloadRow::DateRole).toString();
        // Month and day only, such as "Dec 16 " in English, with the time after the space.
        EXPECT_TRUE(text.startsWith(locale.toString(date.toLocalTime(), QStringLiteral("MMM d "))))
            << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String("2024"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String("37"))) << "no seconds: " << text.toStdString();
        // The test for an empty marker is needed because every string contains the empty one,
        // which would make a locale without a marker look like a 12-hour clock.
        EXPECT_EQ(text.contains(locale.pmText()) && !locale.pmText().isEmpty(), c.twelveHour) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String("42"))) << text.toStdString();
    }
    // The loop uses only EXPECT checks, so this line is reached after a failed case too and later
    // tests get the locale they started with.
    QLocale::setDefault(before);
}
