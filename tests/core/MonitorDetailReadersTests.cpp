/*
 * Tests for the readers behind the monitor's detail views: memory, disk counters, processes,
 * battery, network interfaces, processor name and thermal state. Some parsers get raw /proc text
 * directly, while the others read a MonitorTree, a fixture folder laid out like /proc and /sys
 * whose sources() they take in place of the real system. A rule runs through the tests: a figure
 * that cannot be read is absent, which is not the same as 0 or an empty list. The last test checks
 * the sampler, which calls the readers only for the requested modules and gathers their results in
 * one snapshot.
 */
#include "support/MonitorFixtures.h"

#include "Platform/MonitorDetailReaders.h"
#include "Services/MonitorDetailSampler.h"

#include <gtest/gtest.h>

#include <net/if.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace MonitorDetailReaders;

TEST(MonitorDetailReaders, MemoryBreakdown)
{
    // The numbers are small and mostly distinct, so a sum shows which lines went into it. The
    // kernel's kB are units of 1024 bytes.
    const QByteArray meminfo = "MemTotal:       1000 kB\nMemFree:         100 kB\nMemAvailable:    500 kB\n"
                               "Cached:          400 kB\nSwapCached:        0 kB\nActive:          300 kB\n"
                               "Inactive:        200 kB\nActive(file):    150 kB\nInactive(file):  120 kB\n"
                               "Unevictable:      10 kB\nSwapTotal:      2000 kB\nSwapFree:       1500 kB\n"
                               "Zswap:            30 kB\nSUnreclaim:       20 kB\nKernelStack:       5 kB\n"
                               "PageTables:        7 kB\n";
    const auto details = parseMemoryDetails(meminfo);
    ASSERT_TRUE(details);
    EXPECT_EQ(details->used, 500 * 1024); // MemTotal − MemAvailable, as `free` counts it
    // Active(file) 150 + Inactive(file) 120 = 270. The Cached line says 400 and is not used while
    // these two are there.
    EXPECT_EQ(details->cached, 270 * 1024);
    EXPECT_EQ(details->compressed, 30 * 1024);
    // Unevictable 10 + SUnreclaim 20 + KernelStack 5 + PageTables 7 = 42.
    EXPECT_EQ(details->wired, 42 * 1024);
    // Swap in use is SwapTotal 2000 - SwapFree 1500.
    EXPECT_EQ(details->swap, 500 * 1024);

    // Older kernels: no Zswap line and no swap figures stay absent, never 0.
    const auto old = parseMemoryDetails("MemTotal: 1000 kB\nMemFree: 700 kB\nInactive: 600 kB\nCached: 9 kB\n");
    // Without MemAvailable, free and inactive memory stand in for it: 700 + 600 = 1300 of 1000, so
    // used stops at 0 instead of going negative.
    ASSERT_TRUE(old);
    EXPECT_EQ(old->used, 0); // free + inactive beyond the total
    // With no file lines to add up, the plain Cached line is taken.
    EXPECT_EQ(old->cached, 9 * 1024);
    EXPECT_FALSE(old->compressed);
    EXPECT_FALSE(old->wired);
    EXPECT_FALSE(old->swap);

    EXPECT_FALSE(parseMemoryDetails("MemTotal: x kB\n"));
    // Neither MemAvailable nor Inactive is there, so no available figure can be formed and the
    // whole reading is absent.
    EXPECT_FALSE(parseMemoryDetails("MemTotal: 1000 kB\nMemFree: 700 kB\n"));
    EXPECT_FALSE(parseMemoryDetails(""));
}

// A machine with a large page cache: the detail's used figure is what the card leaves after
// its available figure, never the pages the kernel would hand back.
TEST(MonitorDetailReaders, UsedMemoryAgreesWithTheCard)
{
    struct Case
    {
        const char *name;
        QByteArray meminfo;
        qint64 usedKiB;
    };
    // In the first case used is 3230000 KiB. Free plus inactive would have given 24684000 -
    // 5200000 = 19484000, so the wrong formula cannot pass. The old kernel case has only that
    // formula: 1000 - (300 + 200) = 500.
    const Case cases[] = {
        {"page cache",
         "MemTotal: 24684000 kB\nMemFree: 1200000 kB\nMemAvailable: 21454000 kB\n"
         "Inactive: 4000000 kB\nActive(file): 9000000 kB\nInactive(file): 3000000 kB\n",
         24684000 - 21454000},
        {"available above total", "MemTotal: 1000 kB\nMemFree: 10 kB\nMemAvailable: 1200 kB\nInactive: 0 kB\n", 0},
        {"old kernel", "MemTotal: 1000 kB\nMemFree: 300 kB\nInactive: 200 kB\n", 500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto details = parseMemoryDetails(c.meminfo);
        ASSERT_TRUE(details);
        EXPECT_EQ(details->used, c.usedKiB * 1024);
        const MemoryUsage card = SystemMetrics::parseMemoryUsage(c.meminfo);
        // Where available is reported above the total, used is 0, so this also requires the card
        // to cap its available figure at the total.
        EXPECT_EQ(details->used, card.total - card.available);
    }
}

TEST(MonitorDetailReaders, DiskCountersOfOneDevice)
{
    const QByteArray diskstats = "   8       0 sda 100 0 2000 0 50 0 4000 0 0 0 0\n"
                                 "   8       2 sda2 10 0 300 0 5 0 700 0 0 0 0\n"
                                 " 259       0 nvme0n1 1 0 x 0 1 0 1 0 0 0 0\n";
    // The row is found by major and minor number together; sda shares the 8 and must not match.
    const auto counters = parseDiskCounters(diskstats, 8, 2);
    ASSERT_TRUE(counters);
    EXPECT_EQ(counters->identity, QStringLiteral("sda2 (8:2)"));
    // After the name come reads, merged reads and then sectors read; sectors written is the
    // seventh number. Sectors here count 512 bytes each, whatever the disk's own sector size.
    EXPECT_EQ(counters->read, 300u * 512);
    EXPECT_EQ(counters->written, 700u * 512);
    EXPECT_FALSE(parseDiskCounters(diskstats, 259, 0)); // garbage
    EXPECT_FALSE(parseDiskCounters(diskstats, 8, 20));  // no such device

    // The source is the second word after the lone dash. Optional fields such as shared:1 may
    // stand before the dash, so counting words from the start of the line would go wrong.
    const QByteArray mountinfo = "29 1 0:27 / / rw - tmpfs tmpfs rw\n"
                                 "30 1 0:31 /@home /home rw shared:1 - btrfs /dev/nvme0n1p2 rw,ssd\n"
                                 "31 1 0:32 / /srv rw - nfs server:/x rw\n";
    EXPECT_EQ(mountSource(mountinfo, 0, 31), QByteArray("/dev/nvme0n1p2"));
    EXPECT_FALSE(mountSource(mountinfo, 0, 32)); // not a device
    EXPECT_FALSE(mountSource(mountinfo, 0, 27));
}

TEST(MonitorDetailReaders, DiskCountersOfTheHomeVolume)
{
    MonitorTree tree;
    struct stat st
    { };
    // The fixture's home lies on a real file system, so its device number differs from machine to
    // machine. The diskstats row is built from whatever stat reports here.
    ASSERT_EQ(::stat(tree.path("home").c_str(), &st), 0);
    const std::string numbers = std::to_string(::major(st.st_dev)) + " " + std::to_string(::minor(st.st_dev));
    tree.write("proc/diskstats",
               "   1 1 other 1 0 1 0 1 0 1 0 0 0 0\n " + numbers + " homedev 4 0 8 0 2 0 6 0 0 0 0\n");
    const auto counters = diskCounters(tree.sources());
    ASSERT_TRUE(counters);
    EXPECT_EQ(counters->read, 8u * 512);
    EXPECT_EQ(counters->written, 6u * 512);
    tree.remove("proc/diskstats");
    EXPECT_FALSE(diskCounters(tree.sources()));
}

TEST(MonitorDetailReaders, ProcessStatRecords)
{
    const quint64 boot = 1'700'000'000;
    // Field 14/15 utime/stime = 150 + 50 ticks, 22 starttime = 250 ticks, 24 rss = 10 pages.
    const QByteArray stat = "42 (my (odd) name) S 1 42 42 0 -1 4194560 100 0 0 0 150 50 0 0 20 0 1 0 250 "
                            "1000000 10 18446744073709551615 1 1 0 0 0 0 0 0 0 0 0 17 3 0 0 0 0 0\n";
    // The last two arguments are 100 ticks a second and pages of 4096 bytes, fixed here so the
    // results don't depend on the machine.
    const auto reading = parseProcessStat(42, stat, boot, 100, 4096);
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->pid, 42);
    // The name itself holds brackets and spaces, so it ends at the last closing bracket. Stopping
    // at the first would shift all the fields after it.
    EXPECT_EQ(reading->name, QStringLiteral("my (odd) name"));
    // In nanoseconds: 150 + 50 = 200 ticks at 100 a second are 2 seconds.
    EXPECT_EQ(reading->cpuTime, 2'000'000'000u);
    // In microseconds since 1970: the boot time plus 250 ticks, which are 2.5 seconds.
    EXPECT_EQ(reading->startedAt, boot * 1'000'000 + 2'500'000);
    EXPECT_EQ(reading->memory, 40'960u);

    // No name: the pid; invalid UTF-8 repaired.
    const QByteArray unnamed = "7 () S 1 1 1 0 -1 0 0 0 0 0 1 1 0 0 20 0 1 0 5 0 0 0\n";
    EXPECT_EQ(parseProcessStat(7, unnamed, boot, 100, 4096)->name, QStringLiteral("7"));
    const QByteArray broken = "8 (a\xff) S 1 1 1 0 -1 0 0 0 0 0 1 1 0 0 20 0 1 0 5 0 0 0\n";
    EXPECT_EQ(parseProcessStat(8, broken, boot, 100, 4096)->name, QString::fromUtf8("a\xEF\xBF\xBD"));

    // One record ends before the needed fields and the other has no brackets at all; both are
    // absent, not half filled.
    EXPECT_FALSE(parseProcessStat(9, "9 (x) S 1 2 3\n", boot, 100, 4096));
    EXPECT_FALSE(parseProcessStat(9, "garbage", boot, 100, 4096));
}

TEST(MonitorDetailReaders, ProcessListFromFixtureProc)
{
    MonitorTree tree;
    tree.writeCPU(1, 1, 1, 1);
    // The processor time is set to one second's worth of this machine's ticks, so the expected
    // 1'000'000'000 ns holds at any tick rate.
    const long ticks = ::sysconf(_SC_CLK_TCK);
    const std::string line = " S 1 1 1 0 -1 0 0 0 0 0 " + std::to_string(ticks) + " 0 0 0 20 0 1 0 0 0 3 0\n";
    tree.write("proc/1/stat", "1 (init)" + line);
    tree.write("proc/300/stat", "300 (worker)" + line);
    // One unreadable record must not cost the whole list. This one, the folder without a stat file
    // and the self folder are passed over, leaving 2 processes.
    tree.write("proc/301/stat", "garbage");
    tree.makeFolder("proc/302"); // ended since the listing
    tree.makeFolder("proc/self");
    auto list = processList(tree.sources());
    ASSERT_TRUE(list);
    // The order in which a folder is listed is not fixed, so the test sorts by pid before it looks
    // at positions.
    std::sort(list->begin(), list->end(),
              [](const ProcessReading &a, const ProcessReading &b) { return a.pid < b.pid; });
    ASSERT_EQ(list->size(), 2);
    EXPECT_EQ(list->at(0).name, QStringLiteral("init"));
    EXPECT_EQ(list->at(1).pid, 300);
    EXPECT_EQ(list->at(1).cpuTime, 1'000'000'000u);
    EXPECT_EQ(list->at(1).startedAt, 1'700'000'000ull * 1'000'000);

    // Without a boot time or any process: absent.
    tree.write("proc/stat", "cpu 1 1 1 1\n");
    // The new stat file has no btime line, and start times are counted from boot, so the list is
    // absent although both processes are still readable.
    EXPECT_FALSE(processList(tree.sources()));
}

TEST(MonitorDetailReaders, Battery)
{
    const struct
    {
        const char *what;
        std::vector<std::pair<std::string, std::string>> files;
        // A battery whose scope is Device belongs to a peripheral and doesn't count, so that
        // machine reads as one without a battery.
        bool hasBattery;
        // A fraction: 40000000 / 50000000 = 0.8. A charge of 3000 out of 2000 is capped at 1.0.
        // With a full capacity of 0 there is nothing to divide by, and the capacity file's 64
        // gives 0.64.
        std::optional<double> percentage;
        // Charging and Discharging give true and false, and Full gives false. Unknown leaves it
        // absent.
        std::optional<bool> charging;
        // A machine without a battery of its own counts as on mains even with no supply listed.
        // With no supply entry a charging battery implies mains, while an unknown status leaves
        // the answer open.
        std::optional<bool> onAC;
        std::optional<int> cycles;
    } cases[] = {
        {"desktop on mains", {{"AC/type", "Mains"}, {"AC/online", "1"}}, false, {}, {}, true, {}},
        {"desktop without any supply", {}, false, {}, {}, true, {}},
        {"laptop discharging",
         {{"AC/type", "Mains"},
          {"AC/online", "0"},
          {"BAT0/type", "Battery"},
          {"BAT0/status", "Discharging"},
          {"BAT0/energy_now", "40000000"},
          {"BAT0/energy_full", "50000000"},
          {"BAT0/cycle_count", "312"}},
         true,
         0.8,
         false,
         false,
         312},
        {"charge counters and charging",
         {{"BAT1/type", "Battery"},
          {"BAT1/status", "Charging"},
          {"BAT1/charge_now", "3000"},
          {"BAT1/charge_full", "2000"}},
         true,
         1.0,
         true,
         true,
         {}},
        {"a full capacity of 0 and only a percentage",
         {{"BAT0/type", "Battery"},
          {"BAT0/energy_now", "5"},
          {"BAT0/energy_full", "0"},
          {"BAT0/capacity", "64"},
          {"BAT0/status", "Unknown"}},
         true,
         0.64,
         {},
         {},
         {}},
        {"peripheral battery only",
         {{"hid/type", "Battery"}, {"hid/scope", "Device"}, {"hid/capacity", "10"}},
         false,
         {},
         {},
         true,
         {}},
        {"USB-C supply online while full",
         {{"ucsi/type", "USB"}, {"ucsi/online", "1"}, {"BAT0/type", "Battery"}, {"BAT0/status", "Full"}},
         true,
         {},
         false,
         true,
         {}},
    };
    for (const auto &c : cases) {
        MonitorTree tree;
        // Made even when a case has no files. An empty folder means a machine without supplies and
        // still gives details; a missing folder gives none, as the last check shows.
        tree.makeFolder("sys/class/power_supply");
        for (const auto &[file, value] : c.files)
            tree.write("sys/class/power_supply/" + file, value + "\n");
        const auto details = batteryDetails(tree.sources());
        ASSERT_TRUE(details) << c.what;
        EXPECT_EQ(details->hasBattery, c.hasBattery) << c.what;
        EXPECT_EQ(details->percentage, c.percentage) << c.what;
        EXPECT_EQ(details->charging, c.charging) << c.what;
        EXPECT_EQ(details->onAC, c.onAC) << c.what;
        EXPECT_EQ(details->cycles, c.cycles) << c.what;
    }
    MonitorTree none;
    EXPECT_FALSE(batteryDetails(none.sources())); // no power_supply class at all
}

TEST(MonitorDetailReaders, InterfaceAddresses)
{
    MonitorTree tree;
    tree.addDevice("eth0");
    tree.addDevice("eth1");
    const unsigned upRunning = IFF_UP | IFF_RUNNING;
    // The IPv6 address is listed first on purpose, as the result must put IPv4 first.
    tree.addresses = {
        {"eth0", upRunning, AF_INET6, "fe80::1%eth0"},
        {"eth0", upRunning, AF_INET, "192.168.1.5"},
        {"eth0", upRunning, AF_INET, "192.168.1.5"}, // duplicates vanish
        {"eth1", IFF_UP, AF_INET, "10.0.0.1"},       // not running
        {"lo", upRunning | IFF_LOOPBACK, AF_INET, "127.0.0.1"},
        {"tun0", upRunning, AF_INET, "10.8.0.2"}, // no device
        {"eth0", upRunning, AF_INET6, ""},        // conversion failed
    };
    const auto details = interfaceDetails(tree.sources());
    ASSERT_TRUE(details);
    // eth1 is up but not running, lo is a loopback and tun0 has no device in the tree, so eth0
    // alone remains.
    ASSERT_EQ(details->size(), 1);
    EXPECT_EQ(details->at(0).name, QStringLiteral("eth0"));
    EXPECT_EQ(details->at(0).addresses, (QStringList{"192.168.1.5", "fe80::1%eth0"}));

    tree.addresses = {{"lo", upRunning | IFF_LOOPBACK, AF_INET, "127.0.0.1"}};
    // The address list was read and held nothing to show. Only a list that cannot be read at all,
    // as set next, makes the details absent.
    EXPECT_EQ(interfaceDetails(tree.sources())->size(), 0); // empty, not absent
    tree.addressesReadable = false;
    EXPECT_FALSE(interfaceDetails(tree.sources()));
}

TEST(MonitorDetailReaders, ProcessorNameAndThermalState)
{
    MonitorTree tree;
    // With no cpuinfo the reader returns a dash, so there is always a text to show.
    EXPECT_EQ(processorName(tree.sources()), QStringLiteral("—"));
    tree.write("proc/cpuinfo",
               "processor\t: 0\nvendor_id\t: AuthenticAMD\nmodel name\t: AMD Ryzen 7 5800X 8-Core Processor\n"
               "processor\t: 1\nmodel name\t: other\n");
    // The first model name is taken; the second processor's differs here to prove it.
    EXPECT_EQ(processorName(tree.sources()), QStringLiteral("AMD Ryzen 7 5800X 8-Core Processor"));
    tree.write("proc/cpuinfo", "processor\t: 0\nBogoMIPS\t: 50.00\nHardware\t: BCM2835\n");
    // Some ARM kernels write no model name, and the Hardware line is used instead.
    EXPECT_EQ(processorName(tree.sources()), QStringLiteral("BCM2835"));

    EXPECT_FALSE(thermalState(tree.sources())); // no thermal zones
    // Temperatures are in thousandths of a degree, so 60000 is 60 °C.
    const std::string zone = "sys/class/thermal/thermal_zone0/";
    tree.write(zone + "trip_point_0_type", "active\n");
    tree.write(zone + "trip_point_0_temp", "60000\n");
    tree.write(zone + "trip_point_1_type", "passive\n");
    tree.write(zone + "trip_point_1_temp", "85000\n");
    tree.write(zone + "trip_point_2_type", "critical\n");
    tree.write(zone + "trip_point_2_temp", "105000\n");
    tree.write(zone + "trip_point_3_type", "hot\n");
    // Taken as a real limit, 0 would be exceeded at any of the temperatures below, and the first
    // case could not give state 0.
    tree.write(zone + "trip_point_3_temp", "0\n"); // no limit set
    // A limit counts once it is reached, not only when passed: 60000 meets the active limit
    // exactly and gives 1, and 105000 meets the critical one and gives 3. 90000 lies above the
    // passive 85000 and gives 2.
    const struct
    {
        const char *temperature;
        int state;
    } cases[] = {{"45000", 0}, {"60000", 1}, {"90000", 2}, {"105000", 3}};
    for (const auto &c : cases) {
        tree.write(zone + "temp", c.temperature);
        EXPECT_EQ(thermalState(tree.sources()), c.state) << c.temperature;
    }
    // The hottest zone decides.
    tree.write(zone + "temp", "45000");
    // This zone is past its own passive limit, 99000 against 95000, and alone would give 2. The
    // first zone is back at 45000 and would give 0.
    tree.write("sys/class/thermal/thermal_zone1/temp", "99000\n");
    tree.write("sys/class/thermal/thermal_zone1/trip_point_0_type", "passive\n");
    tree.write("sys/class/thermal/thermal_zone1/trip_point_0_temp", "95000\n");
    EXPECT_EQ(thermalState(tree.sources()), 2);
}

TEST(MonitorDetailSampler, ReadsOnlyWhatIsRequested)
{
    MonitorTree tree;
    // No MemAvailable line, so a requested memory reading relies on MemFree and Inactive.
    tree.write("proc/meminfo", "MemTotal: 1000 kB\nMemFree: 100 kB\nInactive: 100 kB\n");
    tree.write("proc/cpuinfo", "model name\t: Test CPU\n");
    tree.makeFolder("sys/class/power_supply");
    tree.uptimeSeconds = 512.5;
    // An empty request and one for systemInfo give the same: time, uptime and chip are filled in
    // either way.
    for (const QSet<MonitorModule> &modules : {QSet<MonitorModule>{}, QSet<MonitorModule>{MonitorModule::systemInfo}}) {
        const MonitorDetailsSnapshot snapshot = monitorDetailSample(modules, tree.sources());
        EXPECT_EQ(snapshot.sampledAt, 512.5);
        EXPECT_EQ(snapshot.uptime, 512.5);
        EXPECT_EQ(snapshot.chip, QStringLiteral("Test CPU"));
        // The memory file and the power supply folder are there to be read, so these two are
        // absent because nobody asked for them.
        EXPECT_FALSE(snapshot.memory || snapshot.disk || snapshot.processes || snapshot.battery || snapshot.interfaces);
        EXPECT_FALSE(snapshot.thermal);
    }
    const MonitorDetailsSnapshot full =
        monitorDetailSample({MonitorModule::memoryDetails, MonitorModule::battery, MonitorModule::networkDetails},
                            tree.sources());
    // The same tree now yields memory and battery, which shows that the request made the
    // difference.
    EXPECT_TRUE(full.memory);
    EXPECT_TRUE(full.battery);
    // The module was requested, but the fixture has no addresses. interfaceDetails tells an empty
    // list from an unreadable one; the snapshot does not keep the empty list.
    EXPECT_FALSE(full.interfaces); // an empty address list reads as absent
    EXPECT_FALSE(full.processes);
}
