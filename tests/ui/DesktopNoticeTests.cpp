/*
 * Checks what the user is told when the desktop does not take a request to open or reveal
 * something. The DesktopNotice tests replace the desktop with a recorder whose answers flag
 * decides whether a request succeeds, then read the text and state of the one shared notice. The
 * DesktopFileViewer tests go without that recorder: one puts its own handler into FileReveal, the
 * other starts a probe process for each case and compares what a stub application received. Since
 * the notice is shared by the whole process, the fixture dismisses it on both sides of a test.
 */
#include "ViewModels/DesktopNotice.h"

#include "App/AboutInfo.h"
#include "Foundation/Localization.h"
#include "Platform/Gui/DesktopActions.h"
#include "Platform/Gui/FileReveal.h"
#include "ViewModels/CleanController.h"
#include "ViewModels/HistoryModel.h"
#include "ViewModels/HistoryPresenter.h"
#include "ViewModels/QuickLookFile.h"
#include "Common/ProcessRunner.h"
#include "support/EventDrain.h"
#include "support/ProcessFixtures.h"
#include "support/ResultPartsFixtures.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>
#include <variant>

namespace {

// Members are built from top to bottom and destroyed in reverse, so the override of the main texts
// ends before the bundle it was given goes away.
class DesktopNoticeTest : public ::testing::Test
{
protected:
    LocalizationBundle chinese{QStringLiteral(":/strings"), {QStringLiteral("zh-Hans")}};
    LocalizationBundle::ScopedMainOverride texts{chinese};
    ResultPartsRecordingDesktop desktop;

    void SetUp() override { DesktopNotice::instance().dismiss(); }
    void TearDown() override { DesktopNotice::instance().dismiss(); }
};

// One page action together with the notice text expected when the desktop refuses it.
struct Request
{
    const char *name;
    std::function<void()> run;
    QString failureText;
};

QList<Request> pageRequests()
{
    // The path has a folder, non-ASCII characters and a space, while the expected texts contain
    // only the last part, “假期 1.jpg”.
    const QString file = QStringLiteral("/home/u/照片/假期 1.jpg");
    return {
        {"history reveal",
         [file] {
             // The presenter is gone once the action returns. The notice can still be read
             // afterwards because it belongs to the shared instance and not to the page.
             HistoryPresenter presenter;
             presenter.reveal(file);
         },
         QStringLiteral("没有文件管理器响应，无法显示“假期 1.jpg”。")},
        {"preview reveal", [file] { QuickLookFile::reveal(file); },
         QStringLiteral("没有文件管理器响应，无法显示“假期 1.jpg”。")},
        {"open with the default application", [file] { QuickLookFile::openWithDefaultApp(file); },
         QStringLiteral("没有默认应用能打开“假期 1.jpg”。")},
        {"home page", [] { AboutInfo::openHomePage(); },
         QStringLiteral("没有应用能打开链接：") + AboutInfo::homePage().toDisplayString()},
    };
}

} // namespace

TEST_F(DesktopNoticeTest, APageRequestThatNothingTakesShowsTheNotice)
{
    for (const Request &request : pageRequests()) {
        SCOPED_TRACE(request.name);
        DesktopNotice &notice = DesktopNotice::instance();
        notice.dismiss();

        // The answered run comes first and must stay silent, which shows that the notice below
        // comes from the refusal and not from the request itself.
        desktop.answers = true;
        request.run();
        EXPECT_FALSE(notice.shown());

        desktop.answers = false;
        // Created after the dismissal and the answered run, so the spy counts only what the
        // refused request emits.
        QSignalSpy changed(&notice, &DesktopNotice::changed);
        request.run();
        EXPECT_TRUE(notice.shown());
        EXPECT_EQ(notice.text(), request.failureText);
        EXPECT_EQ(changed.count(), 1);
    }
    // Every request reached the desktop, also the failing ones.
    EXPECT_EQ(desktop.revealed.size(), 4);
    // Two of the four requests reveal and two open, and each runs twice, once answered and once
    // refused, so both lists hold 2 × 2 = 4 entries.
    EXPECT_EQ(desktop.opened.size(), 4);
}

TEST_F(DesktopNoticeTest, TheNoticeHidesByItselfAndOnDismiss)
{
    DesktopNotice &notice = DesktopNotice::instance();
    notice.post(QStringLiteral("一"));
    EXPECT_TRUE(notice.shown());
    notice.dismiss();
    EXPECT_FALSE(notice.shown());
    // Dismissing also empties the text, so an old message cannot be read from a hidden notice.
    EXPECT_TRUE(notice.text().isEmpty());

    notice.post(QStringLiteral("二"));
    // The wait keeps the event loop running, which a timed hide needs, and returns as soon as the
    // notice is hidden. Four times the display time is only the upper limit.
    EXPECT_TRUE(QTest::qWaitFor([&notice] { return !notice.shown(); }, DesktopNotice::shownMilliseconds * 4));
}

TEST_F(DesktopNoticeTest, EmptyRequestsNeitherReachTheDesktopNorComplain)
{
    // With refusal switched on, a request that got through by mistake would show up twice: as a
    // recorded entry and as a notice.
    desktop.answers = false;
    DesktopNotice::reveal(QString());
    DesktopNotice::openFile(QString());
    DesktopNotice::openUrl(QUrl());
    EXPECT_FALSE(DesktopNotice::instance().shown());
    EXPECT_TRUE(desktop.revealed.isEmpty());
    EXPECT_TRUE(desktop.opened.isEmpty());
}

// The desktop viewer itself (no adapter installed): one answer for several items, false when
// any item found neither the file manager nor an application for its folder.
TEST(DesktopFileViewer, RevealAnswersOnceForAllItems)
{
    struct Case
    {
        const char *name;
        // Paths for which the handler below answers false.
        QStringList failing;
        bool shown;
    };
    const QStringList paths{QStringLiteral("/a/1"), QStringLiteral("/a/2"), QStringLiteral("/b/3")};
    for (const Case &c : {Case{"all shown", {}, true}, Case{"one unanswered", {QStringLiteral("/a/2")}, false},
                          Case{"none answered", paths, false}}) {
        SCOPED_TRACE(c.name);
        QStringList asked;
        // The handler refers to locals of this loop pass, so it has to be removed before they go
        // out of scope.
        FileReveal::setHandler([&](const QString &path) {
            asked << path;
            return !c.failing.contains(path);
        });
        QList<bool> answers;
        DesktopFileViewer viewer;
        viewer.revealItems(paths, [&answers](bool shown) { answers << shown; });
        FileReveal::setHandler({});
        // A refusal does not stop the round: when /a/2 fails, /b/3 is still asked, and the
        // callback gets a single false.
        EXPECT_EQ(asked, paths);
        EXPECT_EQ(answers, QList<bool>{c.shown});
    }
}

// "用默认应用打开" on the desktop's own viewer, on a session whose desktop xdg-open does not
// know (no XDG_CURRENT_DESKTOP): the default application that a desktop entry and
// mimeapps.list in the user's XDG folders name gets the file's exact bytes; with no
// application for the file the window shows its notice. Each case runs in a process of its
// own with the test's XDG folders (GIO reads them once per process).
TEST(DesktopFileViewer, OpensAFileWithItsDefaultApplicationByItsBytes)
{
    struct Case
    {
        const char *name;
        // Held as raw bytes, because a lone 0xE9 is not valid UTF-8 and would not survive decoding
        // into text and back.
        std::string file;
        bool handler;
        std::string notice;
    };
    // In the last case the notice spells the undecodable byte as the four characters \xe9, so the
    // name stays readable.
    const Case cases[] = {
        {"a UTF-8 name", "café.png", true, {}},
        {"a byte that is not UTF-8", "caf\xe9.png", true, {}},
        {"a byte that is not UTF-8, a space and a hash", "caf\xe9 #2.png", true, {}},
        {"no application for it", "caf\xe9.png", false, "没有默认应用能打开“caf\\xe9.png”。"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ScratchFolder root;
        const std::string data = root.folder("data");
        const std::string config = root.folder("config");
        // The system's MIME database only, so that nothing installed here answers for the file.
        ASSERT_EQ(::symlink("/usr/share/mime", (data + "/mime").c_str()), 0);
        const std::string received = root.file("received");
        if (c.handler) {
            // The stub writes its argument to a .part file and then renames it, so the polling
            // test finds either no file or the complete path.
            const std::string stub = root.script("viewer", "printf '%s' \"$1\" > '" + received + ".part' && mv '"
                                                               + received + ".part' '" + received + "'");
            root.folder("data/applications");
            ASSERT_TRUE(writeWholeFile(data + "/applications/corvane-test-viewer.desktop",
                                       "[Desktop Entry]\nType=Application\nName=Viewer\nExec=\"" + stub
                                           + "\" %f\nMimeType=image/png;\n"));
            ASSERT_TRUE(writeWholeFile(config + "/mimeapps.list",
                                       "[Default Applications]\nimage/png=corvane-test-viewer.desktop\n"));
        }
        const std::string file = root.folder("files") + "/" + c.file;
        // The content is just the PNG signature, so name and content both point to image/png, the
        // type the desktop entry declares.
        ASSERT_TRUE(writeWholeFile(file, "\x89PNG\r\n\x1a\n"));

        ProcessRunOptions options;
        options.environment = std::vector<std::string>{"PATH=/usr/bin:/bin",
                                                       "HOME=" + root.folder("home"),
                                                       "XDG_DATA_HOME=" + root.folder("data-home"),
                                                       "XDG_DATA_DIRS=" + data,
                                                       "XDG_CONFIG_HOME=" + config,
                                                       "XDG_CONFIG_DIRS=" + root.folder("etc-xdg"),
                                                       "QT_QPA_PLATFORM=offscreen",
                                                       "LC_ALL=C.UTF-8"};
        const ProcessRun run = runProcess(OPEN_DEFAULT_PROBE, {file}, 60, options);
        // The streamed part is evaluated only when the assertion fails, so the error is not taken
        // out of a variant that holds a result.
        ASSERT_TRUE(std::holds_alternative<ProcessRunResult>(run)) << std::get<ProcessRunError>(run).description;
        const ProcessRunResult &result = std::get<ProcessRunResult>(run);
        EXPECT_EQ(result.status, 0) << result.stderrText;
        if (c.handler) {
            EXPECT_EQ(result.stdoutText, "opened\n") << result.stderrText;
            // The application runs as a process of its own and may still be writing after the
            // probe has exited, hence the polling.
            EXPECT_TRUE(eventually([&] { return readWholeFile(received).has_value(); }));
            EXPECT_EQ(readWholeFile(received).value_or(""), file);
        } else {
            EXPECT_EQ(result.stdoutText, "notice: " + c.notice + "\n") << result.stderrText;
            EXPECT_FALSE(readWholeFile(received));
        }
    }
}
