#include "Platform/Gui/SessionBus.h"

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
        if (!m_process.waitForStarted() || !m_process.waitForReadyRead(5000))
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

    ASSERT_TRUE(QTest::qWaitFor([&early] { return early.size() == 2; }, 10000));
    const bool connected = QDBusConnection::sessionBus().isConnected();
    EXPECT_EQ(early, QList<bool>({connected, connected}));

    QList<bool> late;
    SessionBus::whenReady(&context, [&late](bool value) { late.append(value); });
    EXPECT_TRUE(late.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&late] { return !late.isEmpty(); }, 10000));
    EXPECT_EQ(late, QList<bool>({connected}));

    QTest::qWait(50);
    EXPECT_EQ(early.size(), 2);
    EXPECT_EQ(late.size(), 1);
    EXPECT_EQ(goneCalls, 0);
}
