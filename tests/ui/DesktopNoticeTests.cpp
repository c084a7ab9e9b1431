#include "ViewModels/DesktopNotice.h"

#include "App/AboutInfo.h"
#include "Foundation/Localization.h"
#include "Platform/Gui/DesktopActions.h"
#include "Platform/Gui/FileReveal.h"
#include "ViewModels/CleanController.h"
#include "ViewModels/HistoryModel.h"
#include "ViewModels/HistoryPresenter.h"
#include "ViewModels/QuickLookFile.h"
#include "support/ResultPartsFixtures.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

class DesktopNoticeTest : public ::testing::Test
{
protected:
    LocalizationBundle chinese{QStringLiteral(":/strings"), {QStringLiteral("zh-Hans")}};
    LocalizationBundle::ScopedMainOverride texts{chinese};
    ResultPartsRecordingDesktop desktop;

    void SetUp() override { DesktopNotice::instance().dismiss(); }
    void TearDown() override { DesktopNotice::instance().dismiss(); }
};

struct Request
{
    const char *name;
    std::function<void()> run;
    QString failureText;
};

QList<Request> pageRequests()
{
    const QString file = QStringLiteral("/home/u/照片/假期 1.jpg");
    return {
        {"history reveal",
         [file] {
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

        desktop.answers = true;
        request.run();
        EXPECT_FALSE(notice.shown());

        desktop.answers = false;
        QSignalSpy changed(&notice, &DesktopNotice::changed);
        request.run();
        EXPECT_TRUE(notice.shown());
        EXPECT_EQ(notice.text(), request.failureText);
        EXPECT_EQ(changed.count(), 1);
    }
    // Every request reached the desktop, also the failing ones.
    EXPECT_EQ(desktop.revealed.size(), 4);
    EXPECT_EQ(desktop.opened.size(), 4);
}

TEST_F(DesktopNoticeTest, TheNoticeHidesByItselfAndOnDismiss)
{
    DesktopNotice &notice = DesktopNotice::instance();
    notice.post(QStringLiteral("一"));
    EXPECT_TRUE(notice.shown());
    notice.dismiss();
    EXPECT_FALSE(notice.shown());
    EXPECT_TRUE(notice.text().isEmpty());

    notice.post(QStringLiteral("二"));
    EXPECT_TRUE(QTest::qWaitFor([&notice] { return !notice.shown(); }, DesktopNotice::shownMilliseconds * 4));
}

TEST_F(DesktopNoticeTest, EmptyRequestsNeitherReachTheDesktopNorComplain)
{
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
        QStringList failing;
        bool shown;
    };
    const QStringList paths{QStringLiteral("/a/1"), QStringLiteral("/a/2"), QStringLiteral("/b/3")};
    for (const Case &c : {Case{"all shown", {}, true}, Case{"one unanswered", {QStringLiteral("/a/2")}, false},
                          Case{"none answered", paths, false}}) {
        SCOPED_TRACE(c.name);
        QStringList asked;
        FileReveal::setHandler([&](const QString &path) {
            asked << path;
            return !c.failing.contains(path);
        });
        QList<bool> answers;
        DesktopFileViewer viewer;
        viewer.revealItems(paths, [&answers](bool shown) { answers << shown; });
        FileReveal::setHandler({});
        EXPECT_EQ(asked, paths);
        EXPECT_EQ(answers, QList<bool>{c.shown});
    }
}
