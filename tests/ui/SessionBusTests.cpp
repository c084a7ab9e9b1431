#include "Platform/Gui/SessionBus.h"
#include "support/EventDrain.h"

#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

namespace {

// A bus of the test's own when dbus-daemon is installed: run alone, the process then connects
// to it. Without one (or when another test connected first) the answers still have to agree
// with the connection the process ended up with.
class PrivateBus
{
public:
    PrivateBus()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return;
        m_process.start(daemon,
                        {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!m_process.waitForStarted() || !m_process.waitForReadyRead(30'000))
            return;
        const QByteArray address = m_process.readLine().trimmed();
        if (!address.isEmpty())
            qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    }
    ~PrivateBus()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
};

} // namespace

// Every caller is answered once, from the event loop and never inside the call, whether it asked
// before the attempt ended or after; a caller whose context is gone is not answered.
TEST(SessionBus, AnswersEachLivingCallerOnceFromTheEventLoop)
{
    PrivateBus bus;
    SessionBus::connectAhead();
    SessionBus::connectAhead();

    QObject context;
    QList<bool> early;
    SessionBus::whenReady(&context, [&early](bool connected) { early.append(connected); });
    SessionBus::whenReady(&context, [&early](bool connected) { early.append(connected); });
    auto gone = std::make_unique<QObject>();
    int goneCalls = 0;
    SessionBus::whenReady(gone.get(), [&goneCalls](bool) { ++goneCalls; });
    gone.reset();
    EXPECT_TRUE(early.isEmpty());

    ASSERT_TRUE(QTest::qWaitFor([&early] { return early.size() == 2; }, 30000));
    const bool connected = QDBusConnection::sessionBus().isConnected();
    EXPECT_EQ(early, QList<bool>({connected, connected}));

    QList<bool> late;
    SessionBus::whenReady(&context, [&late](bool value) { late.append(value); });
    EXPECT_TRUE(late.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&late] { return !late.isEmpty(); }, 30000));
    EXPECT_EQ(late, QList<bool>({connected}));

    drainPool();
    EXPECT_EQ(early.size(), 2);
    EXPECT_EQ(late.size(), 1);
    EXPECT_EQ(goneCalls, 0);
}

// A bus address instead of libdbus's own attempt to start a bus only where that attempt cannot
// succeed: an X display, no address, nothing at the runtime folder's bus, no dbus-launch.
TEST(SessionBus, AddressInsteadOfAutolaunchOnlyWhereItWouldFail)
{
    struct Case
    {
        const char *name;
        SessionBus::Surroundings surroundings;
        QByteArray expected;
    };
    const SessionBus::Surroundings bare{{}, "/run/user/1000", ":0", false, false};
    const auto with = [&bare](auto change) {
        SessionBus::Surroundings surroundings = bare;
        change(surroundings);
        return surroundings;
    };
    const Case cases[] = {
        {"X without a bus", bare, "unix:path=/run/user/1000/bus"},
        {"the desktop names a bus", with([](auto &s) { s.address = "unix:path=/tmp/dbus-x"; }), {}},
        {"a bus at the runtime folder", with([](auto &s) { s.runtimeBusExists = true; }), {}},
        {"dbus-launch installed", with([](auto &s) { s.dbusLaunchInstalled = true; }), {}},
        {"no X display", with([](auto &s) { s.display.clear(); }), {}},
        {"no runtime folder", with([](auto &s) { s.runtimeFolder.clear(); }), {}},
        {"a folder name to escape", with([](auto &s) { s.runtimeFolder = "/tmp/a b,c=d;é"; }),
         "unix:path=/tmp/a%20b%2cc%3dd%3b%c3%a9/bus"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SessionBus::addressInsteadOfAutolaunch(c.surroundings), c.expected);
    }
}
