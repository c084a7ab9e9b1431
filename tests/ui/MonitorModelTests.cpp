#include "support/MonitorFixtures.h"
#include "support/EventDrain.h"

#include "Platform/UserDefaults.h"
#include "Platform/UserNotifications.h"
#include "ViewModels/MonitorModel.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <sys/socket.h>
#include <limits>

namespace {

class RecordingCenter : public UserNotificationCenter
{
public:
    void add(const UserNotification &notification) override { posted.append(notification); }
    QList<UserNotification> posted;
};

constexpr int waitLimit = 30'000; // ms; only a ceiling for a hung test

// A fixture machine with a physical interface, a settable clock and a fake detail sampler.
struct MonitorRig
{
    MonitorTree tree;
    UserDefaults defaults;
    RecordingCenter notifications;
    double monotonic = 100.0;
    QDateTime wall = QDateTime::fromSecsSinceEpoch(1'750'000'000, Qt::UTC);
    VolumeInfo volume{500'000'000'000, 20'000'000'000};
    std::atomic<int> networkManagerCalls{0};
    std::atomic<bool> networkManagerAnswer{false};
    std::atomic<bool> checkedOffMainThread{true};
    std::function<MonitorDetailsSnapshot(const QSet<MonitorModule> &)> detailSampler;
    QList<QSet<MonitorModule>> detailRequests;

    MonitorRig()
    {
        tree.writeCPU(100, 0, 100, 800);
        tree.write("proc/meminfo", "MemTotal: 1000 kB\nMemAvailable: 250 kB\n");
        tree.addDevice("eth0");
        tree.writeNetDev({{"eth0", 1'000, 500}, {"lo", 5, 5}});
    }

    MonitorModel::Environment environment()
    {
        MonitorModel::Environment env;
        env.sources = tree.sources();
        env.monotonic = [this] { return monotonic; };
        env.now = [this] { return wall; };
        env.notifications = &notifications;
        env.volumeInfo = [this] { return volume; };
        env.networkManagerCheck = [this] {
            ++networkManagerCalls;
            if (QThread::currentThread() == qApp->thread())
                checkedOffMainThread = false;
            return networkManagerAnswer.load();
        };
        env.detailSampler = [this](const QSet<MonitorModule> &modules) {
            // Runs on the pool; the rig is only read here.
            return detailSampler ? detailSampler(modules) : MonitorDetailsSnapshot{};
        };
        env.periodMs = 60'000; // the tests drive the steps
        return env;
    }

    void advance(double seconds)
    {
        monotonic += seconds;
        wall = wall.addMSecs(qint64(seconds * 1000));
    }
};

} // namespace

TEST(MonitorModel, StartTakesBaselinesOnceAndTheFirstStepComputes)
{
    MonitorRig rig;
    MonitorModel model(rig.defaults, rig.environment());
    EXPECT_EQ(model.storage(), rig.volume); // read at construction
    EXPECT_FALSE(model.cpuIdle());
    EXPECT_EQ(model.cpuUsage(), 0.0); // 0 before the first comparison

    const std::string energy = "sys/class/powercap/intel-rapl:0/energy_uj";
    rig.tree.write(energy, "1000000\n");
    model.start();
    EXPECT_TRUE(model.isSampling());
    EXPECT_TRUE(model.networkAvailable());
    EXPECT_EQ(model.memory(), (MemoryUsage{1000 * 1024, 250 * 1024}));
    // Later calls change nothing: the baseline stays the first one.
    rig.tree.writeCPU(150, 0, 150, 850);
    for (int i = 0; i < 4; ++i)
        model.start();
    EXPECT_TRUE(model.history().isEmpty());

    rig.advance(1.0);
    rig.tree.writeCPU(200, 0, 200, 1000); // +100 busy +100 busy +200 idle from the first baseline
    rig.tree.writeNetDev({{"eth0", 3'000, 1'500}});
    rig.tree.write(energy, "13000000\n"); // 12 J in one second
    QSignalSpy storage(&model, &MonitorModel::storageChanged);
    model.sample();
    EXPECT_EQ(storage.count(), 1); // every assignment notifies
    ASSERT_TRUE(model.cpuIdle());
    EXPECT_DOUBLE_EQ(*model.cpuIdle(), 0.5);
    EXPECT_DOUBLE_EQ(model.downloadRate(), 2'000);
    EXPECT_DOUBLE_EQ(model.uploadRate(), 1'000);
    EXPECT_EQ(model.networkReceived(), 2'000u);
    // The energy counter was read at the start too, so the first step has a power draw.
    ASSERT_TRUE(model.powerDraw());
    EXPECT_DOUBLE_EQ(*model.powerDraw(), 12.0);
    ASSERT_EQ(model.history().size(), 1);
    EXPECT_DOUBLE_EQ(*model.history()[0].cpu, 0.5);
    EXPECT_DOUBLE_EQ(*model.history()[0].memory, 0.75);
    EXPECT_EQ(model.history()[0].download, 2'000.0);
    EXPECT_EQ(model.lastUpdated(), rig.wall);
}

TEST(MonitorModel, CountersThatWrapResetOrVanish)
{
    MonitorRig rig;
    MonitorModel model(rig.defaults, rig.environment());
    model.start();

    // 0.1 s later: rates and totals stay, the baseline moves.
    rig.advance(0.1);
    rig.tree.writeNetDev({{"eth0", 1'100, 600}});
    model.sample();
    EXPECT_EQ(model.downloadRate(), 0.0);
    EXPECT_EQ(model.networkReceived(), 0u);
    rig.advance(1.0);
    rig.tree.writeNetDev({{"eth0", 1'600, 700}});
    model.sample();
    EXPECT_DOUBLE_EQ(model.downloadRate(), 500.0);

    // The interface was re-created: its counter went down. No traffic, never a huge rate.
    rig.advance(1.0);
    rig.tree.writeNetDev({{"eth0", 10, 800}});
    model.sample();
    EXPECT_EQ(model.downloadRate(), 0.0);
    EXPECT_DOUBLE_EQ(model.uploadRate(), 100.0);
    EXPECT_EQ(model.networkReceived(), 500u);

    // The interface goes away: no network, rates 0, totals kept, no history values.
    rig.advance(1.0);
    rig.tree.writeNetDev({{"lo", 1, 1}});
    model.sample();
    EXPECT_FALSE(model.networkAvailable());
    EXPECT_EQ(model.downloadRate(), 0.0);
    EXPECT_EQ(model.networkReceived(), 500u);
    EXPECT_FALSE(model.history().last().download);

    // It comes back with large counters: the first step only takes a baseline.
    rig.advance(1.0);
    rig.tree.writeNetDev({{"eth0", 9'000'000'000, 9'000'000'000}});
    model.sample();
    EXPECT_TRUE(model.networkAvailable());
    EXPECT_EQ(model.downloadRate(), 0.0);
    EXPECT_EQ(model.networkReceived(), 500u);

    // A stalled CPU counter keeps the last load; a counter that went back too.
    rig.tree.writeCPU(200, 0, 200, 1000);
    rig.advance(1.0);
    model.sample();
    const auto idle = model.cpuIdle();
    rig.advance(1.0);
    model.sample(); // same totals
    EXPECT_EQ(model.cpuIdle(), idle);
    rig.tree.writeCPU(10, 0, 10, 10);
    rig.advance(1.0);
    model.sample();
    EXPECT_EQ(model.cpuIdle(), idle);
    // Garbage: the step goes on without a CPU reading.
    rig.tree.write("proc/stat", "nonsense");
    rig.advance(1.0);
    model.sample();
    EXPECT_EQ(model.cpuIdle(), idle);
}

TEST(MonitorModel, HistoryKeepsTheLastMinute)
{
    MonitorRig rig;
    MonitorModel model(rig.defaults, rig.environment());
    MonitorHistoryPoint point;
    point.time = 0;
    model.appendHistory(point);
    point.time = 60.0;
    model.appendHistory(point);
    EXPECT_EQ(model.history().size(), 2); // exactly 60 s old stays
    point.time = 60.001;
    model.appendHistory(point);
    EXPECT_EQ(model.history().size(), 2);
    EXPECT_EQ(model.history().first().time, 60.0);

    for (int i = 0; i < 70; ++i) {
        point.time = 100.0 + i * 0.5;
        model.appendHistory(point);
    }
    ASSERT_EQ(model.history().size(), 61);
    EXPECT_EQ(model.history().last().time, 134.5);
    EXPECT_EQ(model.history().first().time, 104.5);
}

TEST(MonitorModel, LowDiskStateAndAlert)
{
    MonitorRig rig;
    MonitorModel model(rig.defaults, rig.environment());
    QSignalSpy low(&model, &MonitorModel::isDiskLowChanged);
    rig.volume.available = 10'000'000'000;
    model.sample();

    const struct
    {
        bool enabled;
        qint64 thresholdGB;
        bool isLow;
    } cases[] = {
        {false, 100, false}, {true, 0, false},
        {true, -5, false},   {true, 10, false},                                // equal is not low
        {true, 11, true},    {true, std::numeric_limits<qint64>::max(), true}, // saturates, never wraps negative
    };
    for (const auto &c : cases) {
        model.applyDiskAlertSettings(c.enabled, c.thresholdGB);
        EXPECT_EQ(model.isDiskLow(), c.isLow) << c.thresholdGB;
    }
    EXPECT_EQ(model.diskAlertThresholdBytes(), std::numeric_limits<qint64>::max());
    EXPECT_EQ(MonitorModel::thresholdBytes(std::numeric_limits<qint64>::min()), std::numeric_limits<qint64>::min());
    EXPECT_EQ(rig.notifications.posted.size(), 1);
    EXPECT_EQ(low.count(), 1);

    // One byte under the threshold, step after step: one notification, no repeated change.
    model.applyDiskAlertSettings(true, 10);
    rig.volume.available = 10'000'000'000 - 1;
    for (int i = 0; i < 3; ++i) {
        rig.advance(1.0);
        model.sample();
    }
    EXPECT_EQ(low.count(), 3);
    EXPECT_EQ(rig.notifications.posted.size(), 2);
}

TEST(MonitorModel, VPNBookkeeping)
{
    MonitorRig rig;
    MonitorModel model(rig.defaults, rig.environment());
    const QStringList tun{"tun0"};
    const auto storedReceived = [&] { return rig.defaults.object(QStringLiteral("vpn.total.received")).toDouble(); };

    // Connected for the first time: the period starts, the totals are written at once.
    model.updateVPN(true, tun, 10'000, 1'000, rig.wall, rig.monotonic);
    EXPECT_EQ(model.vpn().downloadRate, 0.0);
    EXPECT_EQ(model.vpn().startedAt, rig.wall);
    EXPECT_EQ(storedReceived(), 0.0);

    // The interface was re-created: received drops, sent rises by 300.
    rig.advance(1.0);
    model.updateVPN(true, tun, 200, 1'300, rig.wall, rig.monotonic);
    EXPECT_EQ(model.vpn().received, 0u);
    EXPECT_EQ(model.vpn().sent, 300u);
    EXPECT_DOUBLE_EQ(model.vpn().uploadRate, 300.0);
    EXPECT_EQ(model.vpnStatistics().updatedAt, rig.wall);

    // 0.1 s later: zero rates, nothing added, the baseline moves.
    rig.advance(0.1);
    model.updateVPN(true, tun, 700, 1'300, rig.wall, rig.monotonic);
    EXPECT_EQ(model.vpn().received, 0u);
    EXPECT_EQ(model.vpn().downloadRate, 0.0);
    rig.advance(1.0);
    const QDateTime quietAt = rig.wall;
    model.updateVPN(true, tun, 1'700, 1'300, rig.wall, rig.monotonic);
    EXPECT_EQ(model.vpn().received, 1'000u); // measured from 700
    // A step with no traffic leaves the update date alone.
    rig.advance(1.0);
    model.updateVPN(true, tun, 1'700, 1'300, rig.wall, rig.monotonic);
    EXPECT_EQ(model.vpnStatistics().updatedAt, quietAt);
    // Not yet 5 s since the first save.
    EXPECT_EQ(storedReceived(), 0.0);
    rig.advance(2.0);
    model.updateVPN(true, tun, 1'700, 1'300, rig.wall, rig.monotonic);
    EXPECT_EQ(storedReceived(), 1'000.0);

    // Disconnect: written at once, totals kept, rates 0.
    rig.advance(1.0);
    model.updateVPN(true, tun, 2'700, 1'300, rig.wall, rig.monotonic);
    rig.advance(1.0);
    model.updateVPN(false, tun, 2'700, 1'300, rig.wall, rig.monotonic);
    EXPECT_FALSE(model.vpn().connected);
    EXPECT_EQ(model.vpn().received, 2'000u);
    EXPECT_EQ(model.vpn().downloadRate, 0.0);
    EXPECT_EQ(storedReceived(), 2'000.0);
}

TEST(MonitorModel, VPNTotalsAcrossARestartAndReset)
{
    MonitorRig rig;
    rig.tree.writeNetDev({{"eth0", 1, 1}, {"wg0", 5'000, 100}});
    rig.tree.addresses = {{"wg0", 0, AF_INET, "10.0.0.2"}};
    QDateTime started;
    {
        MonitorModel model(rig.defaults, rig.environment());
        model.start();
        started = rig.wall;
        rig.advance(1.0);
        rig.tree.writeNetDev({{"eth0", 1, 1}, {"wg0", 8'000, 600}});
        model.sample();
        EXPECT_TRUE(model.vpn().connected);
        EXPECT_EQ(model.vpn().interfaces, QStringList{"wg0"});
        EXPECT_EQ(model.vpn().received, 3'000u);
        model.handleTermination();
        EXPECT_FALSE(model.isSampling());
    }
    rig.advance(3600);
    MonitorModel again(rig.defaults, rig.environment());
    EXPECT_EQ(again.vpnStatistics().received, 3'000u);
    EXPECT_EQ(again.vpnStatistics().sent, 500u);
    EXPECT_EQ(again.vpnStatistics().startedAt, started);

    // Restart measures from the counters at start, not from zero.
    again.start();
    rig.advance(1.0);
    rig.tree.writeNetDev({{"eth0", 1, 1}, {"wg0", 8'100, 600}});
    again.sample();
    EXPECT_EQ(again.vpn().received, 3'100u);

    // Reset: zero totals, start now, written at once; the next step counts from the reset.
    rig.advance(1.0);
    again.resetVPNStatistics();
    EXPECT_EQ(again.vpn().received, 0u);
    EXPECT_EQ(again.vpn().startedAt, rig.wall);
    EXPECT_EQ(rig.defaults.object(QStringLiteral("vpn.total.received")).toDouble(), 0.0);
    rig.advance(1.0);
    rig.tree.writeNetDev({{"eth0", 1, 1}, {"wg0", 8'150, 600}});
    again.sample();
    EXPECT_EQ(again.vpn().received, 50u);
}

TEST(MonitorModel, NetworkManagerAskedOffTheUIThreadAtMostEveryFiveSeconds)
{
    MonitorRig rig;
    rig.tree.writeNetDev({{"eth0", 1, 1}, {"tun0", 5, 5}}); // no IPv4 address, no default route
    rig.networkManagerAnswer = true;
    MonitorModel model(rig.defaults, rig.environment());
    model.start();
    EXPECT_FALSE(model.vpn().connected); // no answer yet
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.networkManagerCalls == 1; }, waitLimit));
    drainPool(); // the answer arrives
    rig.advance(1.0);
    model.sample();
    EXPECT_TRUE(model.vpn().connected);
    for (int i = 0; i < 3; ++i) {
        rig.advance(1.0);
        model.sample();
    }
    drainPool();
    EXPECT_EQ(rig.networkManagerCalls, 1);
    rig.advance(2.0);
    model.sample();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.networkManagerCalls == 2; }, waitLimit));
    EXPECT_TRUE(rig.checkedOffMainThread);
}

TEST(MonitorModel, DetailSnapshotsForConsumers)
{
    MonitorRig rig;
    int round = 0;
    rig.detailSampler = [&](const QSet<MonitorModule> &modules) {
        // Only read on the pool while the main thread waits for it.
        MonitorDetailsSnapshot snapshot;
        snapshot.sampledAt = 10.0 + 3.0 * round;
        if (modules.contains(MonitorModule::diskActivity))
            snapshot.disk = DiskCounters{round == 2 ? "sdb (8:16)" : "sda (8:0)", quint64(1'000 * (round + 1)),
                                         quint64(300 * (round + 1))};
        if (modules.contains(MonitorModule::processes))
            snapshot.processes = QList<ProcessReading>{{1, 5, "a", 0, quint64(round) * 1'500'000'000ULL}};
        return snapshot;
    };
    MonitorModel model(rig.defaults, rig.environment());
    const QUuid first = QUuid::createUuid();
    QSignalSpy details(&model, &MonitorModel::detailsChanged);

    model.setDetailConsumer(first, {MonitorModule::diskActivity, MonitorModule::processes});
    EXPECT_TRUE(model.isSampling()); // registering starts sampling
    ASSERT_TRUE(details.wait(waitLimit));
    ASSERT_EQ(model.processUsage().size(), 1);
    EXPECT_FALSE(model.processUsage()[0].cpu);
    EXPECT_FALSE(model.diskReadRate());

    // The sampling step asks again once 3 s of uptime passed.
    round = 1;
    rig.tree.uptimeSeconds = 10.0 + 2.9;
    model.sample();
    EXPECT_FALSE(model.isDetailTaskRunning());
    rig.tree.uptimeSeconds = 13.0;
    model.sample();
    ASSERT_TRUE(details.wait(waitLimit));
    EXPECT_DOUBLE_EQ(*model.diskReadRate(), 1'000.0 / 3.0);
    EXPECT_DOUBLE_EQ(*model.diskWriteRate(), 100.0);
    EXPECT_DOUBLE_EQ(*model.processUsage()[0].cpu, 50.0);

    // Another drive: no rates for that snapshot.
    round = 2;
    model.updateDetailSampling();
    ASSERT_TRUE(details.wait(waitLimit));
    EXPECT_FALSE(model.diskReadRate());

    // An unknown id changes nothing; the last consumer leaving drops the running snapshot.
    model.removeDetailConsumer(QUuid::createUuid());
    round = 3;
    model.updateDetailSampling();
    EXPECT_TRUE(model.isDetailTaskRunning());
    model.removeDetailConsumer(first);
    EXPECT_FALSE(model.isDetailTaskRunning());
    const int delivered = details.count();
    drainPool(); // the dropped snapshot ends
    EXPECT_EQ(details.count(), delivered);
    // The next registration starts again with a first snapshot.
    model.setDetailConsumer(first.toString(), QStringList{"processes", "bogus"});
    EXPECT_EQ(model.requestedModules(), QSet<MonitorModule>{MonitorModule::processes});
    ASSERT_TRUE(details.wait(waitLimit));
    EXPECT_FALSE(model.processUsage()[0].cpu);
}

TEST(MonitorModel, PreviewAndTermination)
{
    MonitorRig rig;
    MonitorModel::Environment env = rig.environment();
    env.preview = true;
    MonitorModel preview(rig.defaults, env);
    preview.start();
    EXPECT_FALSE(preview.isSampling());

    MonitorModel model(rig.defaults, rig.environment());
    model.start();
    model.handleTermination();
    EXPECT_FALSE(model.isSampling());
    EXPECT_TRUE(rig.defaults.contains(QStringLiteral("vpn.total.received")));
    model.start(); // a later start begins again
    EXPECT_TRUE(model.isSampling());
}

TEST(MonitorModel, TheLoopSamplesOnItsOwn)
{
    MonitorRig rig;
    MonitorModel::Environment env = rig.environment();
    env.periodMs = 20;
    MonitorModel model(rig.defaults, env);
    QSignalSpy updated(&model, &MonitorModel::lastUpdatedChanged);
    model.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return updated.count() >= 2; }, waitLimit));
    model.handleTermination();
    EXPECT_FALSE(model.isSampling()); // the loop's timer is stopped
    const int count = updated.count();
    drainPool();
    EXPECT_EQ(updated.count(), count);
}
