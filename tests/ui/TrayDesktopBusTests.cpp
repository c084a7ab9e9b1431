#include "Foundation/Localization.h"
#include "Platform/Gui/DesktopNotifications.h"
#include "Platform/Gui/TrayHost.h"
#include "Platform/UserDefaults.h"
#include "Services/TrayCloseNotice.h"
#include "support/PrivateDBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int waitLimit = 30'000; // ms; a ceiling for a hung test, never a measurement

// The notification service's one call, answered with an id or, when told, with an error.
class FakeNotificationService : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    bool refuse = false;
    QStringList summaries;

public slots:
    uint Notify(const QString &, uint, const QString &, const QString &summary, const QString &, const QStringList &,
                const QVariantMap &, int)
    {
        summaries << summary;
        if (refuse)
            sendErrorReply(QDBusError::Failed, QStringLiteral("refused"));
        return uint(summaries.size());
    }
};

// Each test gets a bus of its own and connections to it under names of its own.
class TrayDesktopBus : public ::testing::Test
{
protected:
    PrivateDBus bus;
    QStringList connections;

    void SetUp() override
    {
        if (bus.address().isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed";
    }
    void TearDown() override
    {
        for (const QString &name : connections)
            QDBusConnection::disconnectFromBus(name);
    }
    QDBusConnection connect(const QString &name)
    {
        connections << name;
        return QDBusConnection::connectToBus(bus.address(), name);
    }
};

} // namespace

// The notice counts as shown only once the service answered with an id: no service, then a
// service that refuses, leave it to the next close; the first one taken is the last.
TEST_F(TrayDesktopBus, CloseNoticeIsRememberedOnlyOnceTheServiceTookIt)
{
    QDBusConnection client = connect(QStringLiteral("notice.client"));
    ASSERT_TRUE(client.isConnected());
    QTemporaryDir folder;
    UserDefaults defaults(folder.filePath(QStringLiteral("defaults.json")));
    DesktopNotifications center(client);
    TrayCloseNotice notice(defaults, &center);
    const auto closeAndWait = [&] {
        const bool posted = notice.mainWindowClosed(true, false);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !notice.isPending(); }, waitLimit));
        return posted;
    };

    EXPECT_TRUE(closeAndWait());
    EXPECT_FALSE(defaults.boolValue(TrayCloseNotice::shownKey));

    QDBusConnection service = connect(QStringLiteral("notice.service"));
    FakeNotificationService fake;
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &fake,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.Notifications")));
    fake.refuse = true;
    EXPECT_TRUE(closeAndWait());
    EXPECT_FALSE(defaults.boolValue(TrayCloseNotice::shownKey));

    fake.refuse = false;
    EXPECT_TRUE(closeAndWait());
    EXPECT_TRUE(defaults.boolValue(TrayCloseNotice::shownKey));
    EXPECT_FALSE(closeAndWait());
    const QString title = localizedText(QStringLiteral("Corvane 仍在系统托盘运行"));
    EXPECT_EQ(fake.summaries, QStringList({title, title}));
}

// A StatusNotifierItem watcher that starts later makes a host; its end takes it away again.
TEST_F(TrayDesktopBus, HostFollowsTheStatusNotifierWatcher)
{
    QDBusConnection client = connect(QStringLiteral("host.client"));
    ASSERT_TRUE(client.isConnected());
    DesktopTrayHost host(client);
    QSignalSpy changed(&host, &TrayHost::availableChanged);
    EXPECT_FALSE(host.isAvailable());

    QDBusConnection watcher = connect(QStringLiteral("host.watcher"));
    ASSERT_TRUE(watcher.registerService(DesktopTrayHost::watcherService));
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.isAvailable(); }, waitLimit));
    EXPECT_TRUE(host.hasWatcher());
    EXPECT_EQ(changed.count(), 1);

    ASSERT_TRUE(watcher.unregisterService(DesktopTrayHost::watcherService));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.isAvailable(); }, waitLimit));
    EXPECT_EQ(changed.count(), 2);
}

// A watcher that is already there when the host starts looking is found by the first question.
TEST_F(TrayDesktopBus, HostFindsAWatcherAlreadyRunning)
{
    QDBusConnection watcher = connect(QStringLiteral("early.watcher"));
    ASSERT_TRUE(watcher.registerService(DesktopTrayHost::watcherService));
    DesktopTrayHost host(connect(QStringLiteral("early.client")));
    EXPECT_FALSE(host.isAvailable()); // the bus answers from the event loop
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.isAvailable(); }, waitLimit));
}

#include "TrayDesktopBusTests.moc"
