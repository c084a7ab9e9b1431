#include "App/AppShell.h"
#include "Platform/UserDefaults.h"
#include "support/FileWriteCounter.h"
#include "support/MonitorFixtures.h"
#include "support/ShellFixtures.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/socket.h>

// A first start with an empty settings folder and a VPN up: the guide, the settings and the
// VPN totals are all set while the window comes up, and the settings file is written once.
TEST(FirstStart, WritesTheSettingsFileOnce)
{
    ShellFixtureHome fixture;
    ASSERT_TRUE(fixture.isValid());
    QTemporaryDir config;
    const QString path = config.filePath("defaults.json");
    FileWriteCounter writes(config.path(), "defaults.json");
    ASSERT_TRUE(writes.isValid());
    MonitorTree tree;
    tree.writeNetDev({{"eth0", 1, 1}, {"wg0", 5'000, 100}});
    tree.addresses = {{"wg0", 0, AF_INET, "10.0.0.2"}};

    UserDefaults defaults(path);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    AppShell::Options options;
    options.defaults = &defaults;
    JunkEnvironment junk;
    junk.rulesPath = fixture.rulesPath();
    junk.runningApps = [] { return QSet<QString>(); };
    junk.volumeInfo = [] { return VolumeInfo{1000, 500}; };
    options.junkEnvironment = junk;
    options.probe = FullDiskAccessProbe([](const QString &) { return false; }, [](const QString &) { return false; });
    MonitorModel::Environment monitor;
    monitor.sources = tree.sources();
    monitor.networkManagerCheck = [] { return false; };
    monitor.volumeInfo = [] { return VolumeInfo{100'000'000'000, 50'000'000'000}; };
    monitor.periodMs = 600'000; // no later step saves the totals again, however long the window takes
    options.monitorEnvironment = monitor;
    options.allowTray = false;
    options.endPreviewCopies = false;
    {
        AppShell shell(&engine, options);
        ASSERT_TRUE(shell.launch()) << shell.windowError().toStdString();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shell.mainWindow()));
        ASSERT_TRUE(shell.monitor()->vpnConnected());
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();

        EXPECT_EQ(writes.count(), 1);
        const UserDefaults written(path);
        for (const char *key : {"vpn.total.received", "vpn.total.sent", "vpn.total.updatedAt", "vpn.total.startedAt"})
            EXPECT_TRUE(written.contains(QLatin1String(key))) << key;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
