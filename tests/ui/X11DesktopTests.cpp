#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The taskbar hints and the tray host's watch against a real X server (Xvfb), window manager
// (openbox) and XEmbed tray (trayer); skipped where those are not installed.
namespace {

constexpr int waitLimit = 30'000; // ms; a ceiling for a hung test, never a measurement

class X11Desktop : public ::testing::Test
{
protected:
    std::vector<std::unique_ptr<QProcess>> processes;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();

    void SetUp() override
    {
        for (const char *tool : {"Xvfb", "openbox", "trayer"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed";
        }
        // Xvfb picks a free display and names it once it accepts connections.
        QProcess *server = start(QStringLiteral("Xvfb"),
                                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                  QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                  QStringLiteral("800x600x24")});
        const QByteArray number = readLine(server);
        ASSERT_FALSE(number.isEmpty()) << "Xvfb did not start";
        environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(number));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        // No session bus: the X half answers alone.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
    }

    void TearDown() override
    {
        for (auto it = processes.rbegin(); it != processes.rend(); ++it)
            stop(it->get());
    }

    QProcess *start(const QString &program, const QStringList &arguments)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::SeparateChannels);
        process->start(program, arguments);
        EXPECT_TRUE(process->waitForStarted(waitLimit)) << program.toStdString();
        processes.push_back(std::move(process));
        return processes.back().get();
    }

    static void stop(QProcess *process)
    {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(waitLimit)) {
                process->kill();
                process->waitForFinished();
            }
        }
    }

    static QByteArray readLine(QProcess *process)
    {
        while (!process->canReadLine()) {
            if (!process->waitForReadyRead(waitLimit))
                return {};
        }
        return process->readLine().trimmed();
    }
};

} // namespace

// Hidden before its first showing (the property Qt merges in), back in the taskbar and out
// again while shown (the window manager's answer to the client message).
TEST_F(X11Desktop, WindowLeavesAndRejoinsTheTaskbar)
{
    // A window mapped while openbox is still starting may never be managed: openbox runs the
    // probe once it is up, and the probe's facts come on openbox's output among its own messages.
    QProcess *manager =
        start(QStringLiteral("openbox"), {QStringLiteral("--startup"), QStringLiteral(X11_DESKTOP_PROBE " presence")});
    QList<QByteArray> facts;
    while (facts.size() < 3 && (manager->canReadLine() || manager->waitForReadyRead(waitLimit))) {
        while (facts.size() < 3 && manager->canReadLine()) {
            const QByteArray line = manager->readLine().trimmed();
            if (!line.isEmpty() && !line.startsWith("Openbox-"))
                facts << line;
        }
    }
    EXPECT_EQ(facts, QList<QByteArray>({"hidden from the first showing", "listed again", "hidden while shown"}));
}

// A tray that starts after the application is seen, and so is its end.
TEST_F(X11Desktop, XEmbedTrayThatComesAndGoes)
{
    QProcess *probe = start(QStringLiteral(X11_DESKTOP_PROBE), {QStringLiteral("tray")});
    EXPECT_EQ(readLine(probe), QByteArray("available 0"));
    QProcess *tray = start(QStringLiteral("trayer"), {});
    EXPECT_EQ(readLine(probe), QByteArray("available 1"));
    stop(tray);
    EXPECT_EQ(readLine(probe), QByteArray("available 0"));
}
