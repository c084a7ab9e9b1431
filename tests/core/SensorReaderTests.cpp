/*
 * Feeds SensorReader a made-up sysfs tree and checks the temperature and power it reports. The
 * tests write sensor files, hand the tree's "sys" folder to a reader and pass the time in seconds
 * to sample(), so neither real hardware nor waiting is involved. Calls on one reader build on each
 * other: it keeps the sensors it found, the time of its last search and the previous energy
 * reading. The last test calls the static helpers directly, without a tree.
 */
#include "support/MonitorFixtures.h"

#include "Platform/SensorReader.h"

#include <gtest/gtest.h>

namespace {

QByteArray sysOf(const MonitorTree &tree)
{
    return QByteArray::fromStdString(tree.path("sys"));
}

// Pairs become temp1, temp2 and so on in list order, so a case controls which label comes first.
// Values are raw file text in thousandths of a degree: "45500" is 45.5.
void addHwmon(const MonitorTree &tree, int index, const std::string &name,
              const std::vector<std::pair<std::string, std::string>> &labelledValues)
{
    const std::string folder = "sys/class/hwmon/hwmon" + std::to_string(index) + "/";
    tree.write(folder + "name", name + "\n");
    int n = 1;
    for (const auto &[label, value] : labelledValues) {
        tree.write(folder + "temp" + std::to_string(n) + "_label", label + "\n");
        tree.write(folder + "temp" + std::to_string(n) + "_input", value + "\n");
        ++n;
    }
}

} // namespace

TEST(SensorReader, TemperatureSourcesInOrder)
{
    const struct
    {
        const char *what;
        std::function<void(const MonitorTree &)> setUp;
        std::optional<double> celsius;
    } cases[] = {
        {"nothing", [](const MonitorTree &) {}, std::nullopt},
        {"k10temp prefers Tdie",
         [](const MonitorTree &t) {
             // Tctl comes first as temp1, yet 51.0 is expected: the label decides, not the file
             // number.
             addHwmon(t, 3, "k10temp", {{"Tctl", "61000"}, {"Tdie", "51000"}});
         },
         51.0},
        {"k10temp with Tctl only",
         [](const MonitorTree &t) {
             addHwmon(t, 0, "k10temp", {{"Tctl", "45500"}});
         },
         45.5},
        {"coretemp package, not a core",
         [](const MonitorTree &t) {
             // Neither the lower folder index, the first input nor the highest value may win here.
             addHwmon(t, 1, "acpitz", {{"", "30000"}});
             addHwmon(t, 2, "coretemp", {{"Core 0", "70000"}, {"Package id 0", "55000"}});
         },
         55.0},
        {"k10temp before coretemp and zenpower",
         [](const MonitorTree &t) {
             // The driver name sets the priority: k10temp wins although its folder has the highest
             // index.
             addHwmon(t, 1, "zenpower", {{"Tdie", "40000"}});
             addHwmon(t, 2, "coretemp", {{"Package id 0", "50000"}});
             addHwmon(t, 10, "k10temp", {{"Tctl", "60000"}});
         },
         60.0},
        {"implausible reading falls through to the next source",
         [](const MonitorTree &t) {
             // 150000 is 150.0 degrees, exactly the upper limit, which is already outside the
             // window.
             addHwmon(t, 0, "k10temp", {{"Tctl", "150000"}});
             t.write("sys/class/thermal/thermal_zone0/type", "x86_pkg_temp\n");
             t.write("sys/class/thermal/thermal_zone0/temp", "42000\n");
         },
         42.0},
        {"thermal zone of type cpu",
         [](const MonitorTree &t) {
             t.write("sys/class/thermal/thermal_zone0/type", "acpitz\n");
             t.write("sys/class/thermal/thermal_zone0/temp", "27800\n");
             t.write("sys/class/thermal/thermal_zone1/type", "cpu-thermal\n");
             t.write("sys/class/thermal/thermal_zone1/temp", "38000\n");
         },
         38.0},
        {"below the window",
         [](const MonitorTree &t) {
             // Exactly -20.0, the lower limit, is rejected too.
             addHwmon(t, 0, "coretemp", {{"Package id 0", "-20000"}});
         },
         std::nullopt},
        {"garbage",
         [](const MonitorTree &t) {
             addHwmon(t, 0, "coretemp", {{"Package id 0", "hot"}});
         },
         std::nullopt},
    };
    for (const auto &c : cases) {
        // A fresh tree and reader per case, because a reader remembers the sensors it found.
        MonitorTree tree;
        c.setUp(tree);
        SensorReader reader(sysOf(tree));
        EXPECT_EQ(reader.sample(1.0).temperature, c.celsius) << c.what;
    }
}

TEST(SensorReader, SensorsFoundOnceAndLookedForAgainLater)
{
    MonitorTree tree;
    SensorReader reader(sysOf(tree));
    EXPECT_FALSE(reader.sample(100.0).temperature);
    addHwmon(tree, 0, "coretemp", {{"Package id 0", "48000"}});
    // Not looked for again within 30 seconds of the last search.
    EXPECT_FALSE(reader.sample(110.0).temperature);
    // 130 - 100 is exactly 30 seconds, which is enough; the sample at 110 must not have restarted
    // the wait.
    EXPECT_EQ(reader.sample(130.0).temperature, 48.0);
    tree.write("sys/class/hwmon/hwmon0/temp1_input", "49000\n");
    // Only the search is spaced out; the value is read afresh one second later.
    EXPECT_EQ(reader.sample(131.0).temperature, 49.0);
}

TEST(SensorReader, RaplPowerFromEnergyDeltas)
{
    MonitorTree tree;
    const std::string rapl = "sys/class/powercap/intel-rapl:0/";
    tree.write(rapl + "max_energy_range_uj", "262143328850\n");
    SensorReader reader(sysOf(tree));

    tree.write(rapl + "energy_uj", "1000000\n");
    EXPECT_FALSE(reader.sample(10.0).power); // first reading: no delta yet
    tree.write(rapl + "energy_uj", "13000000\n");
    // 13000000 - 1000000 = 12000000 microjoules in one second, so 12 watts.
    EXPECT_EQ(reader.sample(11.0).power, 12.0);
    tree.write(rapl + "energy_uj", "43000000\n");
    EXPECT_EQ(reader.sample(13.0).power, 15.0); // over two seconds

    // The counter wraps at its range.
    tree.write(rapl + "energy_uj", "262133328850\n");
    // Result ignored: the jump is far beyond 500 watts, but the reading must still become the new
    // baseline.
    reader.sample(20.0);
    tree.write(rapl + "energy_uj", "10000000\n");
    // 10000000 up to the range plus 10000000 after the wrap gives 20 joules in one second.
    EXPECT_EQ(reader.sample(21.0).power, 20.0);

    // No time passed, or the clock went back: no figure.
    EXPECT_FALSE(reader.sample(21.0).power);

    // Unreadable (root only on most kernels): absent, and the baseline is dropped.
    tree.remove(rapl + "energy_uj");
    EXPECT_FALSE(reader.sample(22.0).power);
    tree.write(rapl + "energy_uj", "90000000\n");
    // A kept baseline would give 80 joules over two seconds, a plausible 40 watts, so an absent
    // figure proves it was dropped.
    EXPECT_FALSE(reader.sample(23.0).power);
}

TEST(SensorReader, EnergyDeltaAndWindows)
{
    EXPECT_EQ(SensorReader::energyDelta(10, 25, 0), 15u);
    // 100 - 90 + 5 = 15.
    EXPECT_EQ(SensorReader::energyDelta(90, 5, 100), 15u);
    EXPECT_FALSE(SensorReader::energyDelta(90, 5, 0));    // went back, range unknown
    EXPECT_FALSE(SensorReader::energyDelta(190, 5, 100)); // previous beyond the range

    // Both ends of the power window are valid, unlike those of the temperature window below.
    EXPECT_EQ(SensorReader::plausiblePower(0.1), 0.1);
    EXPECT_EQ(SensorReader::plausiblePower(500.0), 500.0);
    EXPECT_FALSE(SensorReader::plausiblePower(0.05));
    EXPECT_FALSE(SensorReader::plausiblePower(500.5));
    // NaN compares false with everything, so a test that only rejects values below or above the
    // limits would let it through.
    EXPECT_FALSE(SensorReader::plausiblePower(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(SensorReader::plausibleTemperature(150.0));
    EXPECT_FALSE(SensorReader::plausibleTemperature(-20.0));
    EXPECT_EQ(SensorReader::plausibleTemperature(149.9), 149.9);
}
