/*
 * Checks the texts, fractions and status words that the monitor page and its detail modules show,
 * and the catalog of modules, against expected values. Tests of live behaviour build a PageRig,
 * which feeds a real MonitorModel from a fixture tree, a clock moved by hand and a prepared
 * snapshot; a presenter takes the model's values and the test reads them there. Formatting and
 * sorting helpers are called directly with tables of cases. Presenters take in a model step on a
 * later event loop turn, so a test that steps the rig runs processEvents() or waits before it
 * expects new values.
 */
#include "support/MonitorFixtures.h"
#include "support/PublishedUpdates.h"

#include "Platform/UserDefaults.h"
#include "Platform/UserNotifications.h"
#include "Skin/MonitorTrendChart.h"
#include "ViewModels/MonitorModel.h"
#include "ViewModels/MonitorModuleCatalog.h"
#include "ViewModels/MonitorModulesPresenter.h"
#include "ViewModels/MonitorPagePresenter.h"
#include "ViewModels/OverviewValues.h"
#include "ViewModels/PanelValues.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

constexpr int waitLimit = 30'000; // ms; only a ceiling for a hung test
// Unlike std::nullopt this value is present, so a has_value() check alone does not catch it. The
// tables use it to prove that it never reaches a load, temperature, trend or uptime text.
const double notANumber = std::numeric_limits<double>::quiet_NaN();

// Drops each notification, so alerts raised by the model under test do not reach the desktop of
// the machine running the tests.
class SilentCenter : public UserNotificationCenter
{
public:
    void add(const UserNotification &) override { }
};

// A fixture machine (busy CPU, 1000 kB of memory, one physical interface), a settable clock
// and a detail sampler that hands out the snapshot the test prepared.
struct PageRig
{
    MonitorTree tree;
    UserDefaults defaults;
    SilentCenter notifications;
    // Seconds, moved by hand. The environment's callbacks read this and the members around it
    // through the captured this pointer, so a rig must stay at one address for as long as its
    // model lives.
    double monotonic = 100.0;
    QDateTime wall = QDateTime::fromSecsSinceEpoch(1'750'000'000, Qt::UTC);
    VolumeInfo volume{500'000'000'000, 100'000'000'000};
    MonitorDetailsSnapshot snapshot;
    // Declared after the tree, defaults, notification center and snapshot it uses: members are
    // destroyed in reverse order, so the model goes first and its callbacks never see a destroyed
    // member.
    std::unique_ptr<MonitorModel> model;
    // Starts at the sum of the CPU counters written in the constructor (100 + 0 + 100 + 800), and
    // step() derives the next counters from it.
    quint64 ticks = 1000;
    quint64 received = 1'000;

    PageRig()
    {
        // These files must exist before sampling starts, because they are the baseline from which
        // the first step's CPU load and network rates are worked out as differences.
        tree.writeCPU(100, 0, 100, 800);
        tree.write("proc/meminfo", "MemTotal: 1000 kB\nMemAvailable: 250 kB\n");
        tree.addDevice("eth0");
        tree.writeNetDev({{"eth0", 1'000, 500}});
        MonitorModel::Environment env;
        env.sources = tree.sources();
        env.monotonic = [this] { return monotonic; };
        env.now = [this] { return wall; };
        env.notifications = &notifications;
        env.volumeInfo = [this] { return volume; };
        env.networkManagerCheck = [] { return false; };
        // The test prepares the snapshot before it lets a detail task run.
        env.detailSampler = [this](const QSet<MonitorModule> &) { return snapshot; };
        env.periodMs = 60'000; // the tests drive the steps
        model = std::make_unique<MonitorModel>(defaults, std::move(env));
    }

    // One step a second later, with 2,000 / 1,000 bytes more traffic and half the CPU idle.
    void step()
    {
        // The first step takes ticks to 1200 and the counters from 100/0/100/800 to
        // 400/0/400/1400: 600 busy and 600 idle. Each later step adds 50, 50 and 100, so the load
        // is 50% every time.
        ticks += 200;
        // Exactly one second, so the bytes added below are also the expected rates: 2,000 received
        // give 2 kB/s and half of that sent gives 1 kB/s.
        monotonic += 1;
        wall = wall.addSecs(1);
        tree.writeCPU(100 + ticks / 4, 0, 100 + ticks / 4, 800 + ticks / 2);
        received += 2'000;
        tree.writeNetDev({{"eth0", received, received / 2}});
        // Comes last, since the sample has to find the new counters and the new time together.
        model->sample();
    }

    // Lets the detail task started by a registration apply its snapshot, and the presenters
    // take it in on the turn after.
    bool waitForDetails()
    {
        // Both conditions matter: the snapshot has arrived, and no task is still reading
        // rig.snapshot when the test goes on to change it. Once one snapshot is in, details()
        // already has a value, so the tests recognise later ones by a field that differs in the
        // new snapshot.
        const bool applied =
            QTest::qWaitFor([this] { return model->details().has_value() && !model->isDetailTaskRunning(); },
                            waitLimit);
        // The model has the snapshot now, but the presenters pick it up from a queued update,
        // which needs this turn.
        QCoreApplication::processEvents();
        return applied;
    }
};

// The expected texts contain dashes, arrows, degree signs and Chinese, so the literals are decoded
// as UTF-8. Latin-1 would turn each such character into several wrong ones.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The second is an offset from the rig's starting time and is also the point's position on the
// time axis. The cpu argument fills the memory field too, so a case for the memory trend passes
// its values through cpu.
MonitorHistoryPoint point(qint64 second, std::optional<double> cpu, std::optional<double> download = std::nullopt,
                          std::optional<double> upload = std::nullopt)
{
    MonitorHistoryPoint p;
    p.date = QDateTime::fromSecsSinceEpoch(1'750'000'000 + second, Qt::UTC);
    p.time = double(second);
    p.cpu = cpu;
    p.memory = cpu;
    p.download = download;
    p.upload = upload;
    return p;
}

// The name follows from the pid, so the sorting tests can identify a row by its pid alone.
ProcessUsage process(qint32 pid, quint64 memory, std::optional<double> cpu)
{
    ProcessUsage usage;
    usage.reading.pid = pid;
    usage.reading.name = QStringLiteral("p%1").arg(pid);
    usage.reading.memory = memory;
    usage.cpu = cpu;
    return usage;
}

} // namespace

// One input column serves both functions: as an idle share for the load text and as degrees for
// the temperature text. The load is one minus the share, so 0.375 gives 62.5 and shows as 63%,
// while the same number as a temperature rounds to 0°C. 45.5 gives (1 - 45.5) × 100 = -4450%,
// which shows that the text function does not clamp.
TEST(MonitorPagePresenter, ValueTexts)
{
    const struct
    {
        std::optional<double> value;
        const char *cpuLoad;
        const char *temperature;
    } cases[] = {
        {std::nullopt, "—", "—"}, {0.375, "63%", "0°C"}, // 62.5 rounds up
        {0.0, "100%", "0°C"},     {1.0, "0%", "1°C"},
        {45.5, "-4450%", "46°C"}, // only the model keeps the idle share within 0…1
        {notANumber, "—", "—"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(MonitorPagePresenter::cpuLoadText(c.value), text(c.cpuLoad)) << c.value.value_or(-1);
        EXPECT_EQ(MonitorPagePresenter::temperatureText(c.value), text(c.temperature)) << c.value.value_or(-1);
    }
}

// The used share is (total - available) / total, and the alert needs a share above 0.9. A zero
// total gives 0 instead of a division by zero. More available than the total gives 0 rather than
// -0.5, but the upper side is not clamped: -20 available of 100 gives 1.2, which still counts as
// an alert.
TEST(MonitorPagePresenter, StorageShareAndStatus)
{
    const struct
    {
        VolumeInfo volume;
        double share;
        const char *status;
    } cases[] = {
        {{100, 5}, 0.95, "ALERT"},    {{100, 10}, 0.9, "NOMINAL"}, // exactly 90 % is no alert
        {{0, 0}, 0.0, "NOMINAL"},                                  // a volume reporting no size
        {{100, 150}, 0.0, "NOMINAL"}, {{100, -20}, 1.2, "ALERT"},
    };
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(MonitorPagePresenter::usedShare(c.volume.total, c.volume.available), c.share);
        EXPECT_EQ(MonitorPagePresenter::storageStatus(c.volume), text(c.status)) << c.volume.total;
    }
}

// With two interfaces the summary names utun4 and leaves wg0 out; with an empty list it falls back
// to the plain word utun. Rates use steps of 1000, so 12,345 shows as 12 kB/s.
TEST(MonitorPagePresenter, VpnSummaryNamesTheFirstInterfaceAndBothRates)
{
    VPNMetrics vpn;
    vpn.connected = true;
    vpn.interfaces = {QStringLiteral("utun4"), QStringLiteral("wg0")};
    vpn.downloadRate = 12'345;
    EXPECT_EQ(MonitorPagePresenter::vpnInterfaceSummary(vpn), text("utun4 · ↓ 12 kB/s · ↑ 0 B/s"));
    vpn.interfaces.clear();
    // Just below the unit limit: 999.5 rounds to 1000 and has to appear as 1 kB/s, not as 1000
    // B/s.
    vpn.uploadRate = 999.5;
    EXPECT_EQ(MonitorPagePresenter::vpnInterfaceSummary(vpn), text("utun · ↓ 12 kB/s · ↑ 1 kB/s"));
}

TEST(MonitorPagePresenter, CardsBeforeAndAfterTheFirstStep)
{
    PageRig rig;
    MonitorPagePresenter presenter;
    // A fixed count keeps the expected core text independent of the machine that runs the tests.
    presenter.setProcessorCount(8);
    presenter.setMonitor(rig.model.get());

    // Built, not started: the volume is known, everything sampled is still missing.
    EXPECT_EQ(presenter.storageAvailableText(), text("100 GB"));
    EXPECT_EQ(presenter.storageTotalText(), text("可用 · 共 500 GB"));
    // 100 GB available of 500 GB leaves 400 used, which is 0.8 and below the alert limit.
    EXPECT_DOUBLE_EQ(presenter.storageFraction(), 0.8);
    EXPECT_EQ(presenter.storageStatus(), text("NOMINAL"));
    EXPECT_EQ(presenter.memoryAvailableText(), text("0 KB"));
    EXPECT_EQ(presenter.memoryTotalText(), text("可用 · 共 0 KB"));
    // Nothing is sampled yet and the total is 0, so the fraction must come out as exactly 0 and
    // not as the result of dividing by zero.
    EXPECT_EQ(presenter.memoryFraction(), 0.0);
    EXPECT_EQ(presenter.memoryStatus(), text("SYNC"));
    EXPECT_EQ(presenter.cpuLoadText(), text("—"));
    EXPECT_EQ(presenter.cpuStatus(), text("SYNC"));
    EXPECT_EQ(presenter.cpuFraction(), 0.0);
    EXPECT_EQ(presenter.cpuCoresText(), text("8 核 · 基于两次采样差值"));
    EXPECT_EQ(presenter.networkStatus(), text("N/A"));
    EXPECT_EQ(presenter.downloadText(), text("↓ 0 B/s"));
    EXPECT_EQ(presenter.powerText(), text("—"));
    EXPECT_EQ(presenter.powerSourceText(), text("当前机型不支持读取"));
    EXPECT_EQ(presenter.powerStatus(), text("N/A"));
    EXPECT_FALSE(presenter.vpnShowsTotals());
    EXPECT_EQ(presenter.vpnStatus(), text("OFFLINE"));

    // Showing the page starts the sampling and takes the first readings at once, so the memory and
    // network checks below need no event loop turn. A CPU load needs two samples and has to wait
    // for the step.
    presenter.appear();
    presenter.appear(); // showing the page again starts nothing new
    EXPECT_TRUE(rig.model->isSampling());
    // Memory sizes use steps of 1024, so the file's 250 kB show as 250 KB, while the volume above
    // uses steps of 1000. The used fraction is (1000 - 250) / 1000 = 0.75.
    EXPECT_EQ(presenter.memoryAvailableText(), text("250 KB"));
    EXPECT_DOUBLE_EQ(presenter.memoryFraction(), 0.75);
    EXPECT_EQ(presenter.networkStatus(), text("LIVE"));

    // Created after appear(), so signals already sent while the page was starting are not counted
    // with those of the step.
    QSignalSpy changed(&presenter, &MonitorPagePresenter::changed);
    rig.step();
    // A step publishes a dozen values; the page hears of them once.
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(presenter.memoryStatus(), text("LIVE"));
    EXPECT_EQ(presenter.cpuStatus(), text("LIVE"));
    EXPECT_EQ(presenter.cpuLoadText(), text("50%"));
    EXPECT_DOUBLE_EQ(presenter.cpuFraction(), 0.5);
    EXPECT_EQ(presenter.downloadText(), text("↓ 2 kB/s"));
    EXPECT_EQ(presenter.uploadText(), text("↑ 1 kB/s"));

    // The physical interface goes away: no rates, status N/A.
    rig.tree.remove("sys/class/net/eth0");
    // The step still writes counters for eth0, so it is the missing device directory, not missing
    // traffic data, that takes the interface out of the rates.
    rig.step();
    QCoreApplication::processEvents();
    EXPECT_EQ(presenter.networkStatus(), text("N/A"));
    EXPECT_EQ(presenter.downloadText(), text("↓ 0 B/s"));
}

// A step reaches every card in the next turn, in one update: read before it, the cards still
// show the earlier readings together.
TEST(MonitorPagePresenter, AStepShowsWholeInTheNextTurn)
{
    PageRig rig;
    MonitorPagePresenter presenter;
    presenter.setMonitor(rig.model.get());
    presenter.appear();
    // Reads the presenter afresh on each call, so the same six texts can be compared before and
    // after the event loop turn.
    const auto cards = [&] {
        return QStringList{presenter.memoryStatus(), presenter.cpuLoadText(), presenter.cpuStatus(),
                           presenter.downloadText(), presenter.uploadText(),  presenter.networkStatus()};
    };
    // After appear() the memory and CPU cards still say SYNC while the network card is already
    // LIVE: the interface is known from the first reading, but its rates and the CPU load need a
    // second one.
    const QStringList started = cards();
    EXPECT_EQ(started,
              (QStringList{text("SYNC"), text("—"), text("SYNC"), text("↓ 0 B/s"), text("↑ 0 B/s"), text("LIVE")}));

    rig.step();
    // No events have run since the step, so this comparison fails if even one card reads the model
    // directly instead of the presenter's last update.
    EXPECT_EQ(cards(), started);
    QCoreApplication::processEvents();
    EXPECT_EQ(cards(),
              (QStringList{text("LIVE"), text("50%"), text("LIVE"), text("↓ 2 kB/s"), text("↑ 1 kB/s"), text("LIVE")}));
}

// The battery's discharge is the whole machine's draw; RAPL is the processor package alone;
// without either the card says so and shows no value.
TEST(MonitorPagePresenter, PowerIsNamedByItsSource)
{
    struct Case
    {
        const char *name;
        bool battery;
        bool rapl;
        const char *label;
        const char *source;
        const char *value;
        const char *tag;
        const char *detail;
    };
    // The second case has both sources and expects the battery's figures, which fixes the
    // precedence. The last case expects a dash as the value and an empty detail text.
    const Case cases[] = {
        {"battery discharging", true, false, "整机功耗 · 电池放电", "电池放电", "15.0W", "BATTERY", "整机"},
        {"battery before RAPL", true, true, "整机功耗 · 电池放电", "电池放电", "15.0W", "BATTERY", "整机"},
        {"RAPL only", false, true, "处理器封装功耗", "RAPL 能耗计数器", "12.0W", "CPU PKG", "处理器封装"},
        {"no source", false, false, "功耗", "当前机型不支持读取", "—", "—", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PageRig rig;
        const std::string energy = "sys/class/powercap/intel-rapl:0/energy_uj";
        if (c.battery) {
            rig.tree.write("sys/class/power_supply/BAT0/type", "Battery\n");
            rig.tree.write("sys/class/power_supply/BAT0/status", "Discharging\n");
            // The kernel reports this in microwatts, so 15,000,000 shows as 15.0W without any
            // difference between samples.
            rig.tree.write("sys/class/power_supply/BAT0/power_now", "15000000\n");
        }
        // RAPL is an energy counter in microjoules, so power needs two readings. This one has to
        // be in place before appear(); the later one is 12,000,000 higher and the step lasts one
        // second, which makes 12.0W.
        if (c.rapl)
            rig.tree.write(energy, "1000000\n");
        MonitorPagePresenter presenter;
        presenter.setMonitor(rig.model.get());
        presenter.appear();
        if (c.rapl)
            rig.tree.write(energy, "13000000\n");
        rig.step();
        QCoreApplication::processEvents();
        EXPECT_EQ(presenter.powerLabel(), text(c.label));
        EXPECT_EQ(presenter.powerSourceText(), text(c.source));
        EXPECT_EQ(presenter.powerText(), text(c.value));
        // The panel's texts come from the same source name in the model, so page and panel are
        // checked to agree on where the value comes from.
        PanelKit kit;
        EXPECT_EQ(kit.powerSourceTag(rig.model->powerSourceName()), text(c.tag));
        EXPECT_EQ(kit.powerSourceDetail(rig.model->powerSourceName()), text(c.detail));
    }
}

TEST(MonitorPagePresenter, NearlyFullVolumeRaisesTheAlert)
{
    PageRig rig;
    // The rig's model already exists when the volume is replaced, so the page must show a reading
    // taken after that. 50 GB available of 1000 GB gives a used share of 0.95, above the alert
    // limit.
    rig.volume = {1'000'000'000'000, 50'000'000'000};
    MonitorPagePresenter presenter;
    presenter.setMonitor(rig.model.get());
    presenter.appear();
    EXPECT_TRUE(presenter.storageAlert());
    EXPECT_EQ(presenter.storageStatus(), text("ALERT"));
    EXPECT_DOUBLE_EQ(presenter.storageFraction(), 0.95);
}

// The storage bar and the overview describe the same disk with one figure: the root reserve
// is neither used nor available, as df counts it.
TEST(MonitorPagePresenter, StorageBarMatchesTheOverview)
{
    struct Case
    {
        const char *name;
        VolumeInfo volume;
        double fraction;
        bool alert;
    };
    // With a third figure, the blocks free including the reserve, used space is total minus free:
    // 1000 - 850 = 150 gives 0.15, although just 100 are available. Without it, used is total
    // minus available: 1000 - 250 gives 0.75. In the last case 940 of 1000 are used, hence the
    // alert at 0.94.
    const Case cases[] = {
        {"reserve unknown", {1000, 250}, 0.75, false},
        {"reserved blocks", {1000, 100, 850}, 0.15, false},
        {"nearly full with a reserve", {1000, 0, 60}, 0.94, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PageRig rig;
        rig.volume = c.volume;
        MonitorPagePresenter presenter;
        presenter.setMonitor(rig.model.get());
        presenter.appear();
        EXPECT_DOUBLE_EQ(presenter.storageFraction(), c.fraction);
        // Compares with the overview's own calculation as well as with the constant, so a change
        // to one of the two formulas alone is noticed.
        EXPECT_DOUBLE_EQ(presenter.storageFraction(), OverviewView::diskUsage(c.volume).usedFraction);
        EXPECT_EQ(presenter.storageAlert(), c.alert);
    }
}

// The processes module opens the desktop's system monitor through the launcher, detached;
// without one (or in a preview run) the button is hidden and nothing starts.
TEST(MonitorModulesPresenter, OpensTheInstalledSystemMonitor)
{
    const SystemMonitorApp::Entry gnome{QStringLiteral("org.gnome.SystemMonitor"),
                                        QStringLiteral("/usr/share/applications/org.gnome.SystemMonitor.desktop")};
    struct Case
    {
        const char *name;
        std::optional<SystemMonitorApp::Entry> installed;
        bool preview;
        bool shown;
    };
    const Case cases[] = {
        {"installed", gnome, false, true},
        {"none installed", std::nullopt, false, false},
        {"preview run", gnome, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UserDefaults defaults;
        SilentCenter notifications;
        MonitorModel::Environment env;
        env.preview = c.preview;
        env.notifications = &notifications;
        // Fixed figures, so that the model does not depend on the disk of the machine running the
        // tests.
        env.volumeInfo = [] { return VolumeInfo{1000, 500}; };
        MonitorModel monitor(defaults, env);
        MonitorModulesPresenter presenter;
        presenter.setMonitor(&monitor);
        int lookups = 0;
        QList<QStringList> launches;
        // Both ways out to the desktop are replaced: the first callback finds the installed
        // program and counts the lookups, the second records the command line instead of starting
        // it.
        presenter.setSystemMonitorAccess(
            [&] {
                ++lookups;
                return c.installed;
            },
            [&](const QString &program, const QStringList &arguments) {
                launches << (QStringList{program} + arguments);
                return true;
            });
        EXPECT_EQ(presenter.hasSystemMonitor(), c.shown);
        // Asked twice on purpose: the answer has to be remembered, as the count below shows. The
        // limit is at most one because a preview run may answer without a lookup.
        EXPECT_EQ(presenter.hasSystemMonitor(), c.shown);
        EXPECT_LE(lookups, 1); // looked up once
        // Called for the hidden button too: hiding it is not enough, the call itself must start
        // nothing.
        presenter.openSystemMonitor();
        if (c.shown) {
            // Has to stop the test on failure, since first() on an empty list is invalid.
            ASSERT_EQ(launches.size(), 1);
            EXPECT_EQ(launches.first(),
                      (QStringList{QStringLiteral("/usr/bin/gio"), QStringLiteral("launch"), gnome.path}));
        } else {
            EXPECT_TRUE(launches.isEmpty());
        }
    }
}

// Follows one presenter's entry in the model through its life: none while hidden, the chosen set
// while visible, none for an empty set, and none after the presenter is destroyed. The inner block
// exists to end the presenter's life before the last check.
TEST(MonitorModulesPresenter, RegistersItsModulesOnlyWhileItsWindowIsVisible)
{
    PageRig rig;
    const QSet<MonitorModule> chosen{MonitorModule::processes, MonitorModule::battery, MonitorModule::cpu};
    {
        MonitorModulesPresenter presenter;
        presenter.setMonitor(rig.model.get());
        presenter.setModules({QStringLiteral("processes"), QStringLiteral("battery"), QStringLiteral("cpu")});
        EXPECT_TRUE(rig.model->requestedModules().isEmpty()); // built, never shown
        EXPECT_FALSE(rig.model->isSampling());

        presenter.setWindowVisible(true);
        EXPECT_EQ(rig.model->requestedModules(), chosen); // the metric module is passed on too
        EXPECT_TRUE(rig.model->isSampling());
        // Lets the detail task started by the registration finish before the visibility changes
        // again.
        ASSERT_TRUE(rig.waitForDetails());

        presenter.setWindowVisible(false);
        EXPECT_TRUE(rig.model->requestedModules().isEmpty());

        presenter.setWindowVisible(true);
        // The window stays visible here, so the entry disappears because of the empty set alone,
        // and the next call registers again without a change of visibility.
        presenter.setModules({});
        EXPECT_TRUE(rig.model->requestedModules().isEmpty()); // an empty set is never registered
        presenter.setModules({QStringLiteral("systemInfo")});
        EXPECT_EQ(rig.model->requestedModules(), QSet<MonitorModule>{MonitorModule::systemInfo});
    }
    // Going away removes the entry.
    EXPECT_TRUE(rig.model->requestedModules().isEmpty());
}

// The chart reads the monitor's history through its presenter's feed, while the window is
// visible: one list shared by the monitor, the feed and the chart, however many seconds pass
// (no copy per second waits anywhere for a collection).
TEST(MonitorModulesPresenter, ChartFollowsTheHistoryFeed)
{
    PageRig rig;
    MonitorModulesPresenter presenter;
    presenter.setMonitor(rig.model.get());
    presenter.setModules({QStringLiteral("trends")});
    presenter.setWindowVisible(true);
    MonitorTrendChart chart;
    chart.setFeed(presenter.historyFeed());
    QSignalSpy updates(&presenter, &MonitorModulesPresenter::historyUpdated);

    // Compares the addresses of the list data, not the points. QList shares its data until one
    // side changes it, so equal addresses prove that monitor, feed and chart hold the same list
    // and no copy was made.
    const auto shared = [&] {
        return chart.history().constData() == rig.model->history().constData()
               && presenter.historyFeed()->points().constData() == rig.model->history().constData();
    };
    // More steps than the history holds, so the sharing is also checked while old points are being
    // dropped from the front.
    for (int second = 0; second < 70; ++second) {
        rig.step();
        ASSERT_TRUE(QTest::qWaitFor(shared, waitLimit)) << second;
    }
    // After 70 steps the list is capped at 61 points, which at one point a second span 60 seconds
    // with both ends included.
    EXPECT_EQ(chart.history().size(), 61);
    EXPECT_EQ(chart.history().last().time, rig.model->history().last().time);
    // A lower bound only, as several changes may reach the view in a single signal.
    EXPECT_GE(updates.count(), 1);

    // A hidden window's chart waits, and catches up when shown.
    presenter.setWindowVisible(false);
    rig.step();
    QCoreApplication::processEvents();
    EXPECT_NE(chart.history().last().time, rig.model->history().last().time);
    presenter.setWindowVisible(true);
    // Read without running events: showing the window must bring the feed up to date within the
    // call itself.
    EXPECT_EQ(chart.history().last().time, rig.model->history().last().time);

    // A chart that outlives its feed keeps what it shows.
    {
        // The block ends this presenter's life and takes its feed with it, while the chart still
        // points to that feed.
        MonitorModulesPresenter gone;
        gone.setMonitor(rig.model.get());
        chart.setFeed(gone.historyFeed());
    }
    EXPECT_FALSE(chart.feed());
    EXPECT_EQ(chart.history().size(), 61);
}

// The model keeps one entry per consumer id and requests the union of them: processes and battery
// while both are visible, battery alone once the page is hidden. With a shared id, hiding one view
// would also drop the other's modules.
TEST(MonitorModulesPresenter, TwoViewsKeepTheirOwnEntries)
{
    PageRig rig;
    MonitorModulesPresenter page;
    MonitorModulesPresenter panel;
    EXPECT_NE(page.consumerId(), panel.consumerId());
    page.setMonitor(rig.model.get());
    panel.setMonitor(rig.model.get());
    page.setModules({QStringLiteral("processes")});
    panel.setModules({QStringLiteral("battery")});
    page.setWindowVisible(true);
    panel.setWindowVisible(true);
    EXPECT_EQ(rig.model->requestedModules(), (QSet<MonitorModule>{MonitorModule::processes, MonitorModule::battery}));
    page.setWindowVisible(false);
    EXPECT_EQ(rig.model->requestedModules(), QSet<MonitorModule>{MonitorModule::battery});
}

// The result follows the catalog's order and not the order passed in: systemInfo is given first
// and comes out last. Modules that have a metric card, such as cpu and vpn, are left out, and so
// is the unknown name.
TEST(MonitorModulesPresenter, DisplayedModulesSkipTheMetricCards)
{
    MonitorModulesPresenter presenter;
    presenter.setModules({QStringLiteral("systemInfo"), QStringLiteral("cpu"), QStringLiteral("trends"),
                          QStringLiteral("bogus"), QStringLiteral("processes")});
    EXPECT_EQ(presenter.displayedModules(),
              (QStringList{QStringLiteral("trends"), QStringLiteral("processes"), QStringLiteral("systemInfo")}));
    presenter.setModules({QStringLiteral("cpu"), QStringLiteral("vpn")});
    EXPECT_TRUE(presenter.displayedModules().isEmpty());
}

// The flag selects the order: false sorts by CPU share, true by memory.
TEST(MonitorModulesPresenter, BusiestProcesses)
{
    // By CPU the order is 150.0, then the two 12.5 shares of 2 and 5, then the 0.0 of 6; a real
    // zero ranks above a missing share, so 1 takes the fifth place. The row that is not a number
    // must not disturb this. By memory that row counts normally: 900, 900, 700, 500, 100.
    const QList<ProcessUsage> usage = {
        process(1, 100, std::nullopt), process(2, 900, 12.5), process(3, 500, 150.0),
        process(4, 900, std::nullopt), process(5, 50, 12.5),  process(6, 10, 0.0),
        process(7, 700, notANumber),
    };
    const auto pids = [](const QList<ProcessUsage> &rows) {
        QList<qint32> out;
        for (const ProcessUsage &row : rows)
            out << row.reading.pid;
        return out;
    };
    // By CPU: missing shares last, ties in the given order, five at most.
    EXPECT_EQ(pids(MonitorModulesPresenter::topProcesses(usage, false)), (QList<qint32>{3, 2, 5, 6, 1}));
    EXPECT_EQ(pids(MonitorModulesPresenter::topProcesses(usage, true)), (QList<qint32>{2, 4, 7, 3, 1}));
    // Pid 8 uses more memory but stays second, so memory is no hidden tie-breaker when sorting by
    // CPU.
    const QList<ProcessUsage> noShares = {process(9, 1, std::nullopt), process(8, 2, std::nullopt)};
    EXPECT_EQ(pids(MonitorModulesPresenter::topProcesses(noShares, false)), (QList<qint32>{9, 8}));
    EXPECT_TRUE(MonitorModulesPresenter::topProcesses({}, false).isEmpty());
}

// Uptime is cut down to whole minutes and parts that are zero are left out: one day and 60 seconds
// show no hours, and the 9 odd seconds of the longest case vanish. Zero, negative and invalid
// input all give zero minutes.
TEST(MonitorModulesPresenter, UptimeAndThermalTexts)
{
    const struct
    {
        double seconds;
        const char *text;
    } uptimes[] = {
        {0, "0分钟"},
        {59, "0分钟"},
        {60, "1分钟"},
        {3600, "1小时"},
        {86'400 + 60, "1天 1分钟"},
        {3 * 86'400 + 4 * 3600 + 5 * 60 + 9, "3天 4小时 5分钟"},
        {-5, "0分钟"},
        {notANumber, "0分钟"},
    };
    for (const auto &c : uptimes)
        EXPECT_EQ(MonitorModulesPresenter::uptimeText(c.seconds), text(c.text)) << c.seconds;

    // A text no thermal state uses, so the table shows that states outside 0 to 3 return exactly
    // what the caller passed.
    const QString missing = QStringLiteral("x");
    const struct
    {
        std::optional<int> state;
        const char *text;
    } thermal[] = {{0, "正常"}, {1, "偏高"}, {2, "严重"}, {3, "临界"}, {4, "x"}, {-1, "x"}, {std::nullopt, "x"}};
    for (const auto &c : thermal)
        EXPECT_EQ(MonitorModulesPresenter::thermalText(c.state, missing), text(c.text));
}

// The current text belongs to the last point, even if that point has no value: 0.25, 0.75, missing
// gives a dash. The peak skips missing and invalid points, so the same list gives 75%. In the
// network case the peak is 2.5 MB/s, although an upload of 3,000,000 is higher.
TEST(MonitorModulesPresenter, TrendCurrentAndPeak)
{
    const struct
    {
        QList<MonitorHistoryPoint> history;
        MonitorTrend trend;
        const char *current;
        const char *peak;
    } cases[] = {
        {{}, MonitorTrend::cpu, "—", "—"},
        {{point(0, 0.999)}, MonitorTrend::cpu, "100%", "100%"},
        {{point(0, 0.25), point(1, 0.75), point(2, std::nullopt)}, MonitorTrend::cpu, "—", "75%"},
        {{point(0, std::nullopt), point(1, notANumber)}, MonitorTrend::memory, "—", "—"},
        // Network: the download alone, however high the upload.
        {{point(0, 0.1, 2'500'000, 3'000'000), point(1, 0.1, 500, 10)}, MonitorTrend::network, "500 B/s", "2.5 MB/s"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(MonitorModulesPresenter::trendCurrentText(c.history, c.trend), text(c.current));
        EXPECT_EQ(MonitorModulesPresenter::trendPeakText(c.history, c.trend), text(c.peak));
    }
}

TEST(MonitorModulesPresenter, DetailRowsBeforeAndAfterSnapshots)
{
    PageRig rig;
    MonitorModulesPresenter presenter;
    presenter.setSystemVersion(QStringLiteral("Debian GNU/Linux 12 (bookworm)"));
    presenter.setMonitor(rig.model.get());
    presenter.setModules({QStringLiteral("memoryDetails"), QStringLiteral("diskActivity"), QStringLiteral("battery"),
                          QStringLiteral("networkDetails"), QStringLiteral("systemInfo")});

    // Takes the value column out of the rows, so the checks cover the number and order of the rows
    // but not their labels.
    const auto values = [](const QVariantList &rows) {
        QStringList out;
        for (const QVariant &row : rows)
            out << row.toMap().value(QStringLiteral("value")).toString();
        return out;
    };
    // No snapshot yet: everything is being sampled; the system version needs none.
    EXPECT_EQ(presenter.detailUnavailableText(), text("采样中…"));
    EXPECT_EQ(values(presenter.memoryRows()), QStringList(5, text("采样中…")));
    EXPECT_EQ(values(presenter.diskRows()), QStringList(2, text("采样中…")));
    EXPECT_FALSE(presenter.batteryKnown());
    EXPECT_FALSE(presenter.interfacesKnown());
    EXPECT_EQ(values(presenter.systemRows()),
              (QStringList{text("采样中…"), QStringLiteral("Debian GNU/Linux 12 (bookworm)"), text("采样中…"),
                           text("采样中…")}));

    // A snapshot with counters, without swap, battery or interfaces.
    rig.snapshot.sampledAt = 50;
    // The fields appear in row order: 1,073,741,824 bytes are 1 GB and 524,288 are 512 KB in steps
    // of 1024. The two empty fields now read as unavailable and no longer as being sampled, since
    // a snapshot exists.
    rig.snapshot.memory = MemoryDetails{1'073'741'824, 524'288, std::nullopt, 2048, std::nullopt};
    rig.snapshot.disk = DiskCounters{QStringLiteral("sda 8:0"), 1'000, 2'000};
    // Text that looks like markup has to reach the row unchanged, letter for letter.
    rig.snapshot.chip = QStringLiteral("<b>Ryzen</b>");
    rig.snapshot.uptime = 3660;
    // Outside the known states 0 to 3, so the row falls back to the unavailable text. The uptime
    // of 3660 seconds makes one hour and one minute.
    rig.snapshot.thermal = 7;
    presenter.setWindowVisible(true);
    ASSERT_TRUE(rig.waitForDetails());
    EXPECT_EQ(presenter.detailUnavailableText(), text("暂时无法读取"));
    EXPECT_EQ(values(presenter.memoryRows()),
              (QStringList{text("1 GB"), text("512 KB"), text("暂时无法读取"), text("2 KB"), text("暂时无法读取")}));
    // Counters but one sample: the rate is still being sampled.
    EXPECT_EQ(values(presenter.diskRows()), QStringList(2, text("采样中…")));
    EXPECT_FALSE(presenter.batteryKnown());
    EXPECT_FALSE(presenter.interfacesKnown());
    EXPECT_EQ(values(presenter.networkTotalRows()), (QStringList{text("0 KB"), text("0 KB")}));
    EXPECT_EQ(values(presenter.systemRows()),
              (QStringList{QStringLiteral("<b>Ryzen</b>"), QStringLiteral("Debian GNU/Linux 12 (bookworm)"),
                           text("1小时 1分钟"), text("暂时无法读取")}));

    // The next snapshot, three seconds on: rates from the counters; a desktop battery part.
    rig.snapshot.sampledAt = 53;
    // The first counter grows by 3,000 bytes in the three seconds between the snapshots, which
    // gives 1 kB/s; the second stays at 2,000 and gives a true 0 B/s.
    rig.snapshot.disk = DiskCounters{QStringLiteral("sda 8:0"), 4'000, 2'000};
    rig.snapshot.battery = BatteryDetails{false, std::nullopt, std::nullopt, true, std::nullopt};
    // An empty list is an answer, unlike a missing one: the interfaces become known and there are
    // none, so no rows and no sampling text appear.
    rig.snapshot.interfaces = QList<NetworkInterfaceDetails>{};
    rig.monotonic += 3;
    rig.model->updateDetailSampling();
    // Waits for the battery part because the first snapshot had none; waiting for details() to
    // have a value would succeed at once with the old data.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.model->details()->battery.has_value(); }, waitLimit));
    QCoreApplication::processEvents();
    EXPECT_EQ(values(presenter.diskRows()), (QStringList{text("1 kB/s"), text("0 B/s")}));
    EXPECT_TRUE(presenter.batteryKnown());
    EXPECT_FALSE(presenter.hasBattery());
    EXPECT_EQ(values(presenter.batteryRows()), QStringList{text("电源适配器")});
    EXPECT_TRUE(presenter.interfacesKnown());
    EXPECT_TRUE(presenter.interfaceRows().isEmpty());

    // Counters gone (no readable drive): "unavailable", not zero.
    rig.snapshot.sampledAt = 56;
    rig.snapshot.disk.reset();
    // With a battery present there are four rows instead of one: 0.873 is rounded to 87%, and the
    // empty field shows the unavailable text.
    rig.snapshot.battery = BatteryDetails{true, 0.873, std::nullopt, false, 12};
    rig.model->updateDetailSampling();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.model->details()->disk.has_value(); }, waitLimit));
    QCoreApplication::processEvents();
    EXPECT_EQ(values(presenter.diskRows()), QStringList(2, text("暂时无法读取")));
    EXPECT_EQ(values(presenter.batteryRows()),
              (QStringList{text("电池"), text("87%"), text("暂时无法读取"), QStringLiteral("12")}));
}

TEST(MonitorModulesPresenter, ProcessRowsByCpuAndByMemory)
{
    PageRig rig;
    MonitorModulesPresenter presenter;
    presenter.setMonitor(rig.model.get());
    presenter.setModules({QStringLiteral("processes")});
    EXPECT_TRUE(presenter.processRows().isEmpty());

    QList<ProcessReading> readings;
    // Seven readings against a limit of five rows, with memory rising by 1 MB per index, so the
    // order by memory is the reverse of the given order.
    for (int i = 0; i < 7; ++i)
        readings << ProcessReading{1000 + i, 42, QStringLiteral("proc%1").arg(i), quint64(i) * 1'048'576, 0};
    rig.snapshot.sampledAt = 10;
    rig.snapshot.processes = readings;
    presenter.setWindowVisible(true);
    ASSERT_TRUE(rig.waitForDetails());
    // First snapshot: no shares yet, the model's order, five rows.
    QVariantList rows = presenter.processRows();
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0].toMap().value(QStringLiteral("name")).toString(), QStringLiteral("proc0"));
    EXPECT_EQ(rows[0].toMap().value(QStringLiteral("pidText")).toString(), QStringLiteral("PID 1000"));
    EXPECT_EQ(rows[0].toMap().value(QStringLiteral("value")).toString(), text("采样中…"));

    // Only the order changes here; the rows are rebuilt from the snapshot already held, without a
    // new sample or an event loop turn.
    presenter.setSortByMemory(true);
    rows = presenter.processRows();
    EXPECT_EQ(rows[0].toMap().value(QStringLiteral("name")).toString(), QStringLiteral("proc6"));
    EXPECT_EQ(rows[0].toMap().value(QStringLiteral("value")).toString(), text("6 MB"));

    // Second snapshot: proc3 used 1.5 s of CPU in 3 s.
    readings[3].cpuTime = 1'500'000'000;
    rig.snapshot.sampledAt = 13;
    rig.snapshot.processes = readings;
    rig.monotonic += 3;
    rig.model->updateDetailSampling();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.model->details()->sampledAt == 13; }, waitLimit));
    QCoreApplication::processEvents();
    presenter.setSortByMemory(false);
    rows = presenter.processRows();
    EXPECT_EQ(rows[0].toMap().value(QStringLiteral("name")).toString(), QStringLiteral("proc3"));
    EXPECT_EQ(rows[0].toMap().value(QStringLiteral("value")).toString(), QStringLiteral("50.0%"));
}

// The trend texts are those of the points the chart gets, and the totals change with their
// signal: while the monitor samples, the view still reads its last update.
TEST(MonitorModulesPresenter, TrendTextsAndTheChartChangeInOneUpdate)
{
    PageRig rig;
    MonitorModulesPresenter presenter;
    presenter.setMonitor(rig.model.get());
    presenter.setModules({QStringLiteral("trends"), QStringLiteral("networkDetails")});
    presenter.setWindowVisible(true);

    // The chart's points, the presenter's trend texts, the texts of those points, the totals.
    PublishedUpdates updates([&] {
        const QList<MonitorHistoryPoint> &points = presenter.historyFeed()->points();
        QStringList picture{QString::number(points.size()),
                            presenter.hasHistory() ? "history" : "-",
                            presenter.trendCurrentText(),
                            presenter.trendPeakText(),
                            MonitorModulesPresenter::trendCurrentText(points, MonitorTrend::cpu),
                            MonitorModulesPresenter::trendPeakText(points, MonitorTrend::cpu)};
        for (const QVariant &row : presenter.networkTotalRows())
            picture << row.toMap().value(QStringLiteral("value")).toString();
        return picture;
    });
    updates.watchModel(rig.model.get(), &MonitorModel::historyChanged);
    updates.watchModel(rig.model.get(), &MonitorModel::networkReceivedChanged);
    updates.watchPresenter(&presenter, &MonitorModulesPresenter::historyUpdated);
    updates.watchPresenter(&presenter, &MonitorModulesPresenter::totalsUpdated);

    for (int second = 0; second < 5; ++second) {
        rig.step();
        QCoreApplication::processEvents();
    }

    // Calling first() in the message is fine for an empty list, because the message is evaluated
    // only when the check fails, and then the list has an entry.
    EXPECT_TRUE(updates.leaks.isEmpty()) << updates.leaks.first().join(" | ").toStdString();
    // Without this the loop below could pass by checking nothing, and last() would be called on an
    // empty list.
    ASSERT_FALSE(updates.shown.isEmpty());
    for (const QStringList &picture : std::as_const(updates.shown)) {
        SCOPED_TRACE(picture.join(" | ").toStdString());
        EXPECT_EQ(picture[1], picture[0] == "0" ? "-" : "history");
        // Equal texts mean that the presenter and the chart's points belong to the same update; a
        // mix of old and new would differ here.
        EXPECT_EQ(picture[2], picture[4]);
        EXPECT_EQ(picture[3], picture[5]);
    }
    EXPECT_EQ(updates.shown.last().first(), QString::number(rig.model->history().size()));
    // By the last step a CPU load exists, so a dash would mean that the comparisons above had
    // matched empty texts.
    EXPECT_NE(updates.shown.last()[2], QStringLiteral("—"));
}

TEST(MonitorModuleCatalog, GroupsCountAndSwitching)
{
    QStringList members;
    for (const QVariant &group : MonitorModuleCatalog::groups())
        members << group.toMap().value(QStringLiteral("members")).toStringList();
    QStringList all;
    for (const auto &[value, name] : EnumTraits<MonitorModule>::cases)
        all << QString::fromLatin1(name);
    EXPECT_EQ(members, all); // every module exactly once, in declaration order

    EXPECT_EQ(MonitorModuleCatalog::countText({}), text("已显示 0 / 13 项"));
    EXPECT_EQ(MonitorModuleCatalog::countText(all), text("已显示 13 / 13 项"));
    // A name given twice counts once and an unknown name does not count, which leaves 1 of 13.
    EXPECT_EQ(MonitorModuleCatalog::countText({QStringLiteral("cpu"), QStringLiteral("cpu"), QStringLiteral("x")}),
              text("已显示 1 / 13 项"));

    // Switching on does not append: the result is put into the catalog's order, so vpn, cpu plus
    // storage becomes storage, cpu, vpn. Switching off the last module leaves an empty list, and
    // an unknown name changes nothing.
    EXPECT_EQ(MonitorModuleCatalog::toggled({QStringLiteral("vpn"), QStringLiteral("cpu")}, QStringLiteral("storage"),
                                            true),
              (QStringList{QStringLiteral("storage"), QStringLiteral("cpu"), QStringLiteral("vpn")}));
    EXPECT_EQ(MonitorModuleCatalog::toggled({QStringLiteral("cpu")}, QStringLiteral("cpu"), false), QStringList());
    EXPECT_EQ(MonitorModuleCatalog::toggled({QStringLiteral("cpu")}, QStringLiteral("nope"), true),
              QStringList{QStringLiteral("cpu")});
    EXPECT_EQ(MonitorModuleCatalog::symbol(QStringLiteral("power")), QStringLiteral("bolt"));
    EXPECT_EQ(MonitorModuleCatalog::symbol(QStringLiteral("systemInfo")), QStringLiteral("desktopcomputer"));
    EXPECT_EQ(MonitorModuleCatalog::title(QStringLiteral("trends")), text("实时趋势"));
}
