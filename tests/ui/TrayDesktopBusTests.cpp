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
#include <QDBusReply>
#include <QDBusVirtualObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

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

namespace {

// A StatusNotifierWatcher that answers as the real ones in Debian 12 do:
// - xapp-sn-watcher 2.4.2-3 (/usr/libexec/xapps/sn-watcher/xapp-sn-watcher, XDG_CURRENT_DESKTOP=
//   X-Cinnamon, watched with dbus-monitor): when a status icon monitor appears it sends
//   PropertiesChanged {IsStatusNotifierHostRegistered: true} and then StatusNotifierHostRegistered;
//   when the last one leaves, PropertiesChanged {… false} and no signal, its name staying, Get
//   answering false;
// - kded5 5.103.0-1 with plasma-workspace 4:5.27.5-2+deb12u2's statusnotifierwatcher module
//   (gdbus call … Properties.Get org.kde.StatusNotifierWatcher IsStatusNotifierHostRegistered):
//   true from the start, with no host registered;
// - KDE's watcher source (statusnotifierwatcher.cpp) announces a host by the signals alone,
//   with no PropertiesChanged, as the StatusNotifierItem specification describes.
class FakeStatusNotifierWatcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isStatusNotifierHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    explicit FakeStatusNotifierWatcher(QDBusConnection bus) : m_bus(std::move(bus)) { }

    bool start(bool hostRegistered)
    {
        m_host = hostRegistered;
        return m_bus.registerObject(DesktopTrayHost::watcherPath, this,
                                    QDBusConnection::ExportAllProperties | QDBusConnection::ExportAllSignals)
               && m_bus.registerService(DesktopTrayHost::watcherService);
    }
    bool stop() { return m_bus.unregisterService(DesktopTrayHost::watcherService); }

    enum class Announce {
        propertyThenSignal, // xapp-sn-watcher: PropertiesChanged, then StatusNotifierHostRegistered
        propertyOnly,       // xapp-sn-watcher losing its host: PropertiesChanged alone
        signalOnly,         // KDE's watcher source: the signals alone
    };
    void setHost(bool registered, Announce announce)
    {
        m_host = registered;
        if (announce != Announce::signalOnly) {
            QDBusMessage changed = QDBusMessage::createSignal(DesktopTrayHost::watcherPath,
                                                              QStringLiteral("org.freedesktop.DBus.Properties"),
                                                              QStringLiteral("PropertiesChanged"));
            changed << DesktopTrayHost::watcherInterface
                    << QVariantMap{{QStringLiteral("IsStatusNotifierHostRegistered"), registered}} << QStringList();
            m_bus.send(changed);
        }
        if (announce == Announce::propertyOnly)
            return;
        if (registered)
            emit StatusNotifierHostRegistered();
        else
            emit StatusNotifierHostUnregistered();
    }

    bool isStatusNotifierHostRegistered() const { return m_host; }
    int protocolVersion() const { return 0; }

signals:
    void StatusNotifierHostRegistered();
    void StatusNotifierHostUnregistered();

private:
    QDBusConnection m_bus;
    bool m_host = false;
};

using Announce = FakeStatusNotifierWatcher::Announce;

} // namespace

// A bus where nobody owns the watcher's name has no host once it has said so.
TEST_F(TrayDesktopBus, NoWatcherIsNoHost)
{
    DesktopTrayHost host(connect(QStringLiteral("none.client")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.isWaitingForBus(); }, waitLimit));
    EXPECT_FALSE(host.hasWatcher());
    EXPECT_FALSE(host.isAvailable());
}

// xapp-sn-watcher's life: its name comes with its host, the host leaves (the name stays), comes
// back, and the name goes. Only a registered host counts, and each change is followed.
TEST_F(TrayDesktopBus, HostFollowsTheHostsTheWatcherRegisters)
{
    DesktopTrayHost host(connect(QStringLiteral("xapp.client")));
    QSignalSpy changed(&host, &TrayHost::availableChanged);
    FakeStatusNotifierWatcher watcher(connect(QStringLiteral("xapp.watcher")));
    ASSERT_TRUE(watcher.start(false));
    watcher.setHost(true, Announce::propertyThenSignal);
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.isAvailable(); }, waitLimit));
    EXPECT_TRUE(host.hasStatusNotifierHost());

    watcher.setHost(false, Announce::propertyOnly);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.isAvailable(); }, waitLimit));
    EXPECT_TRUE(host.hasWatcher());

    watcher.setHost(true, Announce::propertyThenSignal);
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.isAvailable(); }, waitLimit));
    ASSERT_TRUE(watcher.stop());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.hasWatcher(); }, waitLimit));
    EXPECT_FALSE(host.isAvailable());
    EXPECT_EQ(changed.count(), 4);
}

// A watcher already running when the host starts looking is asked at once: one without a host
// is no host until it announces one, by whichever of its announcements.
TEST_F(TrayDesktopBus, WatcherAlreadyRunning)
{
    struct Case
    {
        const char *name;
        bool hostAtStart;
        std::optional<Announce> later; // how a host is announced, then its end
    };
    const Case cases[] = {
        {"kded5 (plasma-workspace 5.27.5): a host from the start", true, std::nullopt},
        {"xapp-sn-watcher 2.4.2 after its monitor left", false, Announce::propertyThenSignal},
        {"the signals alone", false, Announce::signalOnly},
    };
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString prefix = QStringLiteral("early%1.").arg(++round);
        FakeStatusNotifierWatcher watcher(connect(prefix + QStringLiteral("watcher")));
        ASSERT_TRUE(watcher.start(c.hostAtStart));
        DesktopTrayHost host(connect(prefix + QStringLiteral("client")));
        EXPECT_FALSE(host.isAvailable()); // the bus answers from the event loop
        ASSERT_TRUE(QTest::qWaitFor([&] { return !host.isWaitingForBus(); }, waitLimit));
        EXPECT_TRUE(host.hasWatcher());
        EXPECT_EQ(host.isAvailable(), c.hostAtStart);
        if (c.later) {
            watcher.setHost(true, *c.later);
            EXPECT_TRUE(QTest::qWaitFor([&] { return host.isAvailable(); }, waitLimit));
            watcher.setHost(false, *c.later);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !host.isAvailable(); }, waitLimit));
        }
        ASSERT_TRUE(watcher.stop());
    }
}

namespace {

// A watcher that holds every question about IsStatusNotifierHostRegistered until the test
// answers it, with what the watchers above say (false, as xapp-sn-watcher 2.4.2-3 without a
// monitor; true once a host came), only late, as a watcher busy at its start is: the time
// between its name's arrival and its answer stays open for as long as the test looks.
class SlowStatusNotifierWatcher : public QDBusVirtualObject
{
public:
    explicit SlowStatusNotifierWatcher(QDBusConnection bus) : m_bus(std::move(bus)) { }

    // Takes the watcher's name; `replacing` takes it from the watcher that holds it, without a
    // moment with no owner. Either way a later one may take it over.
    bool start(bool replacing = false)
    {
        if (!m_bus.registerVirtualObject(DesktopTrayHost::watcherPath, this))
            return false;
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
            m_bus.interface()->registerService(DesktopTrayHost::watcherService,
                                               replacing ? QDBusConnectionInterface::ReplaceExistingService
                                                         : QDBusConnectionInterface::DontQueueService,
                                               QDBusConnectionInterface::AllowReplacement);
        return reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
    }
    bool stop() { return m_bus.unregisterService(DesktopTrayHost::watcherService); }

    qsizetype waiting() const { return m_questions.size(); }
    void answer(bool hostRegistered)
    {
        for (const QDBusMessage &question : std::exchange(m_questions, {}))
            m_bus.send(question.createReply(QVariant::fromValue(QDBusVariant(hostRegistered))));
    }
    // StatusNotifierHostRegistered, as KDE's watcher announces a host.
    void announceHost()
    {
        m_bus.send(QDBusMessage::createSignal(DesktopTrayHost::watcherPath, DesktopTrayHost::watcherInterface,
                                              QStringLiteral("StatusNotifierHostRegistered")));
    }

    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &) override
    {
        if (message.interface() != QStringLiteral("org.freedesktop.DBus.Properties")
            || message.member() != QStringLiteral("Get"))
            return false;
        message.setDelayedReply(true);
        m_questions << message;
        return true;
    }

private:
    QDBusConnection m_bus;
    QList<QDBusMessage> m_questions;
};

} // namespace

// Every change of availability, not only where it settles: a watcher whose answer has not come
// yet is no host, nor is a new watcher after one that had a host, whether the name was free in
// between or passed straight from one to the other.
TEST_F(TrayDesktopBus, AWatcherIsNoHostBeforeItSaysItHasOne)
{
    DesktopTrayHost host(connect(QStringLiteral("slow.client")));
    std::vector<bool> seen;
    QObject::connect(&host, &TrayHost::availableChanged, [&] { seen.push_back(host.isAvailable()); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.isWaitingForBus(); }, waitLimit));
    const auto answeredWith = [&](SlowStatusNotifierWatcher &watcher, bool hostRegistered) {
        // The host has taken in the watcher's arrival and asked: its state is published.
        EXPECT_TRUE(QTest::qWaitFor([&] { return watcher.waiting() > 0; }, waitLimit));
        EXPECT_TRUE(host.hasWatcher());
        EXPECT_FALSE(host.isAvailable());
        watcher.answer(hostRegistered);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !host.isWaitingForBus(); }, waitLimit));
        EXPECT_EQ(host.isAvailable(), hostRegistered);
    };

    SlowStatusNotifierWatcher first(connect(QStringLiteral("slow.first")));
    ASSERT_TRUE(first.start());
    answeredWith(first, false);
    EXPECT_EQ(seen, std::vector<bool>{});
    first.announceHost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.waiting() > 0; }, waitLimit));
    first.answer(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.isAvailable(); }, waitLimit));
    ASSERT_TRUE(first.stop());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.hasWatcher(); }, waitLimit));
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));

    SlowStatusNotifierWatcher second(connect(QStringLiteral("slow.second")));
    ASSERT_TRUE(second.start());
    answeredWith(second, false);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    second.announceHost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.waiting() > 0; }, waitLimit));
    second.answer(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.isAvailable(); }, waitLimit));

    // Taken over with no moment between the two owners.
    SlowStatusNotifierWatcher third(connect(QStringLiteral("slow.third")));
    ASSERT_TRUE(third.start(true));
    answeredWith(third, false);
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true, false}));
}

#include "TrayDesktopBusTests.moc"
