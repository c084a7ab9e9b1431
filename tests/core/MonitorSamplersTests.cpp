#include "support/MonitorFixtures.h"

#include "Platform/SystemMetrics.h"

#include <gtest/gtest.h>

#include <net/if.h>
#include <sys/socket.h>

#include <limits>

using namespace SystemMetrics;

TEST(MonitorSamplers, CPUTicksFromProcStat)
{
    MonitorTree tree;
    tree.writeCPU(100, 5, 50, 800, 40, 3, 2, 0);
    const auto sample = cpuSample(tree.sources());
    ASSERT_TRUE(sample);
    // idle = idle + iowait; total = every accounted tick.
    EXPECT_EQ(sample->idle, 840u);
    EXPECT_EQ(sample->total, 1000u);

    // Counters past 2^32 ticks are read as 64-bit values.
    tree.writeCPU(5'000'000'000ULL, 0, 0, 6'000'000'000ULL);
    EXPECT_EQ(cpuSample(tree.sources()), (CPUSample{6'000'000'000ULL, 11'000'000'000ULL}));

    const struct
    {
        const char *text;
    } absent[] = {
        {"cpu  0 0 0 0 0 0 0 0 0 0\n"}, // all zero
        {"cpu  1 2 x 4\n"},             // garbage
        {"cpu0 1 2 3 4\n"},             // no summary line first
        {""},
        {"cpu 1 2\n"}, // too short
    };
    for (const auto &c : absent) {
        tree.write("proc/stat", c.text);
        EXPECT_FALSE(cpuSample(tree.sources())) << c.text;
    }
    tree.remove("proc/stat");
    EXPECT_FALSE(cpuSample(tree.sources()));
}

TEST(MonitorSamplers, MemoryFromMeminfo)
{
    MonitorTree tree;
    tree.write("proc/meminfo", "MemTotal:       16000000 kB\nMemFree:         1000000 kB\n"
                               "MemAvailable:    6000000 kB\nInactive:        3000000 kB\n");
    EXPECT_EQ(memoryUsage(tree.sources()), (MemoryUsage{16'000'000LL * 1024, 6'000'000LL * 1024}));

    // Available above the total is capped at the total.
    tree.write("proc/meminfo", "MemTotal: 1000 kB\nMemAvailable: 5000 kB\n");
    EXPECT_EQ(memoryUsage(tree.sources()), (MemoryUsage{1000 * 1024, 1000 * 1024}));

    // Older kernels without MemAvailable: free + inactive.
    tree.write("proc/meminfo", "MemTotal: 1000 kB\nMemFree: 100 kB\nInactive: 200 kB\nInactive(file): 9 kB\n");
    EXPECT_EQ(memoryUsage(tree.sources()), (MemoryUsage{1000 * 1024, 300 * 1024}));

    // Garbage or a missing file: zeros, never a failure.
    tree.write("proc/meminfo", "MemTotal: lots\n");
    EXPECT_EQ(memoryUsage(tree.sources()), (MemoryUsage{0, 0}));
    tree.remove("proc/meminfo");
    EXPECT_EQ(memoryUsage(tree.sources()), (MemoryUsage{0, 0}));
}

TEST(MonitorSamplers, NetworkTotalsOfPhysicalInterfacesOnly)
{
    MonitorTree tree;
    tree.addDevice("enp3s0");
    tree.addDevice("wlan0");
    tree.makeFolder("sys/class/net/lo");
    tree.makeFolder("sys/class/net/docker0");
    tree.writeNetDev(
        {{"lo", 999, 999}, {"enp3s0", 1000, 200}, {"wlan0", 50, 5}, {"docker0", 7000, 7000}, {"tun0", 4000, 4000}});
    const auto totals = networkCounters(tree.sources());
    ASSERT_TRUE(totals);
    EXPECT_EQ(totals->received, 1050u);
    EXPECT_EQ(totals->sent, 205u);

    // Only loopback and a VPN interface: no physical interface, totals absent.
    tree.writeNetDev({{"lo", 1, 1}, {"tun0", 2, 2}});
    EXPECT_FALSE(networkCounters(tree.sources()));

    // A cut-off last line and garbage rows are skipped; the complete rows count.
    tree.write("proc/net/dev", "h1\nh2\n  enp3s0: 10 0 0 0 0 0 0 0 20 0 0 0 0 0 0 0\n"
                               "  wlan0: x 0 0 0 0 0 0 0 1 0\n ../x: 1 0 0 0 0 0 0 0 1 0 0 0 0 0 0 0\n  wlan0: 5 0 0");
    const auto partial = networkCounters(tree.sources());
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->received, 10u);
    EXPECT_EQ(partial->sent, 20u);

    tree.remove("proc/net/dev");
    EXPECT_FALSE(networkCounters(tree.sources()));
}

TEST(MonitorSamplers, DefaultRouteTable)
{
    const char *heading = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    const struct
    {
        std::string rows;
        std::optional<QString> interface;
    } cases[] = {
        {"eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n", QStringLiteral("eth0")},
        // The lower metric wins.
        {"eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
         "wg0\t00000000\t00000000\t0001\t0\t0\t50\t00000000\t0\t0\t0\n",
         QStringLiteral("wg0")},
        // A route that is not up, or not the default, does not count.
        {"tun0\t00000000\t00000000\t0000\t0\t0\t0\t00000000\t0\t0\t0\n"
         "eth0\t0000A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n",
         std::nullopt},
        {"garbage\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases) {
        const QByteArray table = QByteArray(heading) + QByteArray::fromStdString(c.rows);
        EXPECT_EQ(defaultRouteInterface(table), c.interface) << c.rows;
    }
}

TEST(MonitorSamplers, NetworkManagerOutput)
{
    EXPECT_TRUE(networkManagerReportsConnected("802-3-ethernet:activated\nvpn:activated\n"));
    EXPECT_TRUE(networkManagerReportsConnected("wireguard:activated\r\n"));
    EXPECT_FALSE(networkManagerReportsConnected("vpn:activating\n802-11-wireless:activated\n"));
    EXPECT_FALSE(networkManagerReportsConnected(""));
}

TEST(MonitorSamplers, VPNSampleChecksInOrder)
{
    MonitorTree tree;
    tree.addDevice("eth0");
    tree.write("proc/net/route", "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\tMTU\tWindow\tIRTT\n"
                                 "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n");

    // No VPN interface: not connected, nothing asked.
    tree.writeNetDev({{"eth0", 10, 10}, {"lo", 1, 1}});
    VPNSample none = vpnSample(tree.sources(), true);
    EXPECT_FALSE(none.connected);
    EXPECT_TRUE(none.interfaces.isEmpty());
    EXPECT_EQ(none.received, 0u);
    EXPECT_FALSE(none.askedNetworkManager);

    // Interfaces sorted, totals summed whether or not connected.
    tree.writeNetDev({{"eth0", 10, 10}, {"wg1", 100, 10}, {"tun0", 5, 50}, {"tailscale0", 1, 1}});
    VPNSample idle = vpnSample(tree.sources(), false);
    EXPECT_FALSE(idle.connected);
    EXPECT_EQ(idle.interfaces, (QStringList{"tailscale0", "tun0", "wg1"}));
    EXPECT_EQ(idle.received, 106u);
    EXPECT_EQ(idle.sent, 61u);
    EXPECT_TRUE(idle.askedNetworkManager);

    // NetworkManager's last answer decides when nothing cheaper does.
    EXPECT_TRUE(vpnSample(tree.sources(), true).connected);

    // An IPv4 address on a VPN interface: connected without asking.
    tree.addresses = {{"tun0", IFF_UP, AF_INET6, "fe80::1"}, {"wg1", IFF_UP, AF_INET, "10.0.0.2"}};
    VPNSample byAddress = vpnSample(tree.sources(), false);
    EXPECT_TRUE(byAddress.connected);
    EXPECT_FALSE(byAddress.askedNetworkManager);

    // Only IPv6 addresses, but the default route goes through the tunnel.
    tree.addresses = {{"tun0", IFF_UP, AF_INET6, "fe80::1"}};
    tree.write("proc/net/route", "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\tMTU\tWindow\tIRTT\n"
                                 "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
                                 "tun0\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n");
    VPNSample byRoute = vpnSample(tree.sources(), false);
    EXPECT_TRUE(byRoute.connected);
    EXPECT_FALSE(byRoute.askedNetworkManager);

    // An unreadable address list counts as no IPv4 address.
    tree.addressesReadable = false;
    tree.remove("proc/net/route");
    EXPECT_FALSE(vpnSample(tree.sources(), false).connected);
}

TEST(MonitorSamplers, NetworkManagerThroughFakeTool)
{
    MonitorTree tree;
    ScratchFolder tools;
    SystemMetrics::Sources sources = tree.sources();

    // A missing tool reads as not connected.
    EXPECT_FALSE(networkManagerVPNConnected(sources));

    const struct
    {
        const char *body;
        bool connected;
    } cases[] = {
        // The arguments are passed as a list, exactly.
        {"[ \"$*\" = \"-t -f TYPE,STATE connection show --active\" ] || exit 3\n"
         "printf '802-3-ethernet:activated\\nvpn:activated\\n'\n",
         true},
        {"printf 'wireguard:activated\\n'\n", true},
        {"printf '802-11-wireless:activated\\n'\n", false},
        {"printf 'vpn:activated\\n'; exit 8\n", false}, // a failed run says nothing
        {"printf '\\377\\376garbage'\n", false},
    };
    int index = 0;
    for (const auto &c : cases) {
        sources.nmcliPath = tools.script("nmcli" + std::to_string(index++), c.body);
        EXPECT_EQ(networkManagerVPNConnected(sources), c.connected) << c.body;
    }

    // A tool that hangs is stopped at the time-out and reads as not connected.
    sources.nmcliPath = tools.script("slow", "printf 'vpn:activated\\n'; exec sleep 30\n");
    sources.commandTimeoutSeconds = 0.3;
    EXPECT_FALSE(networkManagerVPNConnected(sources));
}

TEST(MonitorSamplers, BatteryPowerWhileDischarging)
{
    MonitorTree tree;
    EXPECT_FALSE(powerTelemetryWatts(tree.sources())); // no power_supply folder at all

    tree.write("sys/class/power_supply/AC/type", "Mains\n");
    tree.write("sys/class/power_supply/hidpp_battery_0/type", "Battery\n");
    tree.write("sys/class/power_supply/hidpp_battery_0/scope", "Device\n");
    tree.write("sys/class/power_supply/hidpp_battery_0/status", "Discharging\n");
    tree.write("sys/class/power_supply/hidpp_battery_0/power_now", "9000000\n");
    // A peripheral's battery is not the machine's.
    EXPECT_FALSE(powerTelemetryWatts(tree.sources()));

    const std::string bat = "sys/class/power_supply/BAT0/";
    tree.write(bat + "type", "Battery\n");
    tree.write(bat + "status", "Discharging\n");
    const struct
    {
        const char *power;   // power_now, µW; null: absent
        const char *current; // current_now, µA
        const char *voltage; // voltage_now, µV
        std::optional<double> watts;
    } cases[] = {
        {"12000000", nullptr, nullptr, 12.0},          {"-12000000", nullptr, nullptr, 12.0}, // signed discharge
        {"100000", nullptr, nullptr, std::nullopt}, // 0.1 W: outside the strict window
        {"100500", nullptr, nullptr, 0.1005},          {"499999000", nullptr, nullptr, 499.999},
        {"500000000", nullptr, nullptr, std::nullopt}, {"0", nullptr, nullptr, std::nullopt},
        {nullptr, "1500000", "12000000", 18.0},        {nullptr, "1500000", nullptr, std::nullopt},
        {"junk", nullptr, nullptr, std::nullopt},
    };
    for (const auto &c : cases) {
        tree.remove(bat + "power_now");
        tree.remove(bat + "current_now");
        tree.remove(bat + "voltage_now");
        if (c.power)
            tree.write(bat + "power_now", c.power);
        if (c.current)
            tree.write(bat + "current_now", c.current);
        if (c.voltage)
            tree.write(bat + "voltage_now", c.voltage);
        const auto watts = powerTelemetryWatts(tree.sources());
        ASSERT_EQ(watts.has_value(), c.watts.has_value()) << (c.power ? c.power : "current × voltage");
        if (watts) {
            EXPECT_NEAR(*watts, *c.watts, 1e-9);
        }
    }

    // Charging, the figure is the charge rate, not the machine's draw.
    tree.write(bat + "power_now", "12000000");
    tree.write(bat + "status", "Charging\n");
    EXPECT_FALSE(powerTelemetryWatts(tree.sources()));
}

TEST(MonitorSamplers, HomeVolume)
{
    MonitorTree tree;
    const VolumeInfo volume = volumeInfo(tree.sources());
    EXPECT_GT(volume.total, 0);
    EXPECT_GE(volume.total, volume.available);
    SystemMetrics::Sources missing = tree.sources();
    missing.homePath = QString::fromStdString(tree.path("no/such/home"));
    EXPECT_EQ(volumeInfo(missing), VolumeInfo{});
}
