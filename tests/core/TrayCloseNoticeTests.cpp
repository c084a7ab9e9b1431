#include "Services/TrayCloseNotice.h"

#include "Foundation/Localization.h"
#include "Platform/UserDefaults.h"
#include "Platform/UserNotifications.h"

#include <QTemporaryDir>

#include <functional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

class RecordingCenter : public UserNotificationCenter
{
public:
    void add(const UserNotification &notification) override { posted.append(notification); }
    QList<UserNotification> posted;
};

struct Close
{
    bool staysInTray;
    bool trayOnly;
};

} // namespace

// Said once, on the first close that leaves the application in the tray without the
// tray-only setting; never without a tray or with the setting on.
TEST(TrayCloseNotice, SaysOnceWhenTheTrayKeepsTheApplication)
{
    const struct
    {
        const char *name;
        std::vector<Close> closes;
        std::vector<bool> posted;
    } cases[] = {
        {"tray, setting off", {{true, false}, {true, false}}, {true, false}},
        {"no tray: the close quits", {{false, false}, {true, false}}, {false, true}},
        {"tray-only setting on", {{true, true}, {true, true}, {true, false}}, {false, false, true}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        UserDefaults defaults(folder.filePath(QStringLiteral("defaults.json")));
        RecordingCenter center;
        TrayCloseNotice notice(defaults, &center);
        for (std::size_t i = 0; i < c.closes.size(); ++i)
            EXPECT_EQ(notice.mainWindowClosed(c.closes[i].staysInTray, c.closes[i].trayOnly), c.posted[i]) << i;
        ASSERT_EQ(center.posted.size(), 1);
        EXPECT_EQ(center.posted[0].title, localizedText(QStringLiteral("Corvane 仍在系统托盘运行")));
        EXPECT_TRUE(center.posted[0].body.contains(localizedText(QStringLiteral("退出 Corvane"))));
    }
}

// The defaults remember it: the next run says nothing; a run without a notification service
// neither says nor remembers it.
TEST(TrayCloseNotice, RememberedAcrossRuns)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("defaults.json"));
    {
        UserDefaults defaults(file);
        TrayCloseNotice silent(defaults, nullptr);
        EXPECT_FALSE(silent.mainWindowClosed(true, false));
        EXPECT_FALSE(defaults.boolValue(TrayCloseNotice::shownKey));
        RecordingCenter center;
        TrayCloseNotice notice(defaults, &center);
        EXPECT_TRUE(notice.mainWindowClosed(true, false));
    }
    UserDefaults restarted(file);
    EXPECT_TRUE(restarted.boolValue(TrayCloseNotice::shownKey));
    RecordingCenter center;
    TrayCloseNotice notice(restarted, &center);
    EXPECT_FALSE(notice.mainWindowClosed(true, false));
    EXPECT_TRUE(center.posted.isEmpty());
}

namespace {

// A center whose service answers when the test says so.
class AnsweringCenter : public UserNotificationCenter
{
public:
    void add(const UserNotification &notification) override { posted.append(notification); }
    void addReporting(const UserNotification &notification, std::function<void(bool taken)> taken) override
    {
        posted.append(notification);
        answers.push_back(std::move(taken));
    }
    void answer(bool taken) { std::exchange(answers, {}).back()(taken); }

    QList<UserNotification> posted;
    std::vector<std::function<void(bool taken)>> answers;
};

} // namespace

// Only a notice the service took is remembered: one it refused (or that found no service)
// comes again at the next close, and a close while the answer is still out posts nothing.
TEST(TrayCloseNotice, RememberedOnlyOnceTheServiceTookIt)
{
    QTemporaryDir folder;
    UserDefaults defaults(folder.filePath(QStringLiteral("defaults.json")));
    AnsweringCenter center;
    TrayCloseNotice notice(defaults, &center);

    EXPECT_TRUE(notice.mainWindowClosed(true, false));
    EXPECT_TRUE(notice.isPending());
    EXPECT_FALSE(notice.mainWindowClosed(true, false));
    center.answer(false);
    EXPECT_FALSE(notice.isPending());
    EXPECT_FALSE(defaults.boolValue(TrayCloseNotice::shownKey));

    EXPECT_TRUE(notice.mainWindowClosed(true, false));
    center.answer(true);
    EXPECT_TRUE(defaults.boolValue(TrayCloseNotice::shownKey));
    EXPECT_FALSE(notice.mainWindowClosed(true, false));
    EXPECT_EQ(center.posted.size(), 2);
}

// An answer that arrives after the notice is gone (the application is quitting) touches
// neither the notice nor the defaults.
TEST(TrayCloseNotice, LateAnswerAfterTheNoticeIsGone)
{
    QTemporaryDir folder;
    UserDefaults defaults(folder.filePath(QStringLiteral("defaults.json")));
    AnsweringCenter center;
    {
        TrayCloseNotice notice(defaults, &center);
        EXPECT_TRUE(notice.mainWindowClosed(true, false));
    }
    center.answer(true);
    EXPECT_FALSE(defaults.boolValue(TrayCloseNotice::shownKey));
}
