/*
 * Checks the functions that turn monitor readings into what the panels show: texts, bar fractions,
 * lists of layout parts and colours. The tests call these functions with literal input and compare
 * the exact result, often through a table of cases run in one loop. Tests on the fixture run under
 * a Chinese text bundle, because their expected texts include localized ones; the plain tests need
 * no override. An empty optional stands for a missing reading throughout, and much of the checking
 * concerns how that differs from zero.
 */
#include "Skin/PanelItems.h"
#include "Skin/PanelTints.h"
#include "Skin/SkinPalette.h"
#include "ViewModels/PanelValues.h"

#include "Foundation/Localization.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

using namespace PanelValues;

namespace {

// 2^30 bytes. The 64-bit type matters: 16 * gib is 2^34, which would overflow a 32-bit int.
constexpr qint64 gib = 1'073'741'824;
// Passed where a sensor has no reading. It must stay distinct from 0.0, which is a real reading:
// powerText gives "—" for the one and "0.0W" for the other.
const std::optional<double> none;

// Chinese texts: every lookup answers its key.
class PanelValuesTest : public ::testing::Test
{
protected:
    // Must stay above the override that is built from it: members are constructed in this order
    // and destroyed in reverse, so the bundle exists for as long as the override does.
    LocalizationBundle chinese{QStringLiteral(":/strings"), {QStringLiteral("zh-Hans")}};
    LocalizationBundle::ScopedMainOverride texts{chinese};
};

// Lets the layout table write a set of modules inline. Being a set, it carries no order, so the
// order of the expected parts has to come from layoutParts.
QSet<MonitorModule> modules(std::initializer_list<MonitorModule> list)
{
    return QSet<MonitorModule>(list.begin(), list.end());
}

} // namespace

namespace PanelValues {
// GoogleTest finds this printer by argument-dependent lookup, so it stands in PanelValues and not
// in the anonymous namespace above. It prints the figures in the order used by the expected rows
// below, with the flag as "alert" or "-", so that a failed comparison can be read against the
// table.
void PrintTo(const SkinnedFigures &f, std::ostream *os)
{
    *os << QStringList{f.cpu,       f.temperature, f.temperatureAlert ? QStringLiteral("alert") : QStringLiteral("-"),
                       f.memory,    f.memoryNote,  f.disk,
                       f.diskNote,  f.power,       f.headerLine,
                       f.headerNote}
               .join(QStringLiteral(" | "))
               .toStdString();
}
} // namespace PanelValues

TEST_F(PanelValuesTest, TemperatureStatusAndLevel)
{
    // The rows sit on both sides of each limit. The lower bounds belong to the higher level: 79.9
    // is normal and 80.0 warm, 89.99 is warm and 90.0 hot. A negative temperature is still a
    // reading and counts as normal.
    const struct
    {
        std::optional<double> celsius;
        TemperatureLevel level;
        const char *status;
    } cases[] = {
        {none, TemperatureLevel::none, "—"},      {-5.0, TemperatureLevel::normal, "正常"},
        {79.9, TemperatureLevel::normal, "正常"}, {80.0, TemperatureLevel::warm, "偏高"},
        {89.99, TemperatureLevel::warm, "偏高"},  {90.0, TemperatureLevel::hot, "过高"},
        {150.0, TemperatureLevel::hot, "过高"},
    };
    for (const auto &c : cases) {
        // The fallback serves the failure message only. No row has -1 as its temperature, so -1
        // there means the row without a reading.
        EXPECT_EQ(temperatureLevel(c.celsius), c.level) << c.celsius.value_or(-1);
        EXPECT_EQ(temperatureStatus(c.celsius), QString::fromUtf8(c.status)) << c.celsius.value_or(-1);
    }
}

TEST_F(PanelValuesTest, PowerText)
{
    EXPECT_EQ(powerText(none), QStringLiteral("—"));
    // Rounded to one decimal, not cut off: 23.456 becomes 23.5, while 12.34 goes down to 12.3.
    EXPECT_EQ(powerText(23.456), QStringLiteral("23.5W"));
    EXPECT_EQ(powerText(0.0), QStringLiteral("0.0W"));
    EXPECT_EQ(powerText(12.34), QStringLiteral("12.3W"));
}

TEST_F(PanelValuesTest, MemoryAndStorageAmountsBySkin)
{
    // Console skins: memory in units of 2^30, storage decimal and compact.
    EXPECT_EQ(memoryAmount(0, false), QStringLiteral("0.0G"));
    // A negative amount is held at zero and gets no minus sign.
    EXPECT_EQ(memoryAmount(-5, false), QStringLiteral("0.0G"));
    // The number of decimals depends on the size: 8 units keep one decimal, while 10 units and
    // above show none.
    EXPECT_EQ(memoryAmount(8 * gib, false), QStringLiteral("8.0G"));
    EXPECT_EQ(memoryAmount(10 * gib, false), QStringLiteral("10G"));
    EXPECT_EQ(memoryAmount(16 * gib, false), QStringLiteral("16G"));
    // 9.99 GiB is below 10: one decimal, which rounds up to 10.0.
    EXPECT_EQ(memoryAmount(qint64(9.99 * double(gib)), false), QStringLiteral("10.0G"));
    EXPECT_EQ(storageAmount(999, false), QStringLiteral("999B"));
    // 500,000,000,000 / 10^9 = 500. Dividing by 2^30 would give about 466, so this row tells the
    // two bases apart.
    EXPECT_EQ(storageAmount(500'000'000'000, false), QStringLiteral("500G"));
    EXPECT_EQ(storageAmount(-1, false), QStringLiteral("0B"));
    // Classic: the byte-count texts, memory 1,024-based and storage decimal.
    EXPECT_EQ(memoryAmount(16 * gib, true), QStringLiteral("16 GB"));
    EXPECT_EQ(storageAmount(500'000'000'000, true), QStringLiteral("500 GB"));
    // The classic text for zero is in KB, unlike the "0B" of the compact form.
    EXPECT_EQ(storageAmount(0, true), QStringLiteral("0 KB"));
}

TEST(PanelValues, Fractions)
{
    // The standard panel: no reading is a full bar; the skinned panels: an empty one.
    EXPECT_DOUBLE_EQ(cpuLoadFraction(none), 1.0);
    EXPECT_DOUBLE_EQ(skinnedCpuLoad(none), 0.0);
    // The argument is the idle share, so the load is 1 - 0.25 = 0.75. The two functions agree
    // whenever there is a reading and differ only without one.
    EXPECT_DOUBLE_EQ(cpuLoadFraction(0.25), 0.75);
    EXPECT_DOUBLE_EQ(skinnedCpuLoad(0.25), 0.75);
    // The result is held within 0 to 1: an idle share of 1.2 would give a load of -0.2, and -0.5
    // in the next line would give 1.5.
    EXPECT_DOUBLE_EQ(cpuLoadFraction(1.2), 0.0);
    EXPECT_DOUBLE_EQ(cpuLoadFraction(-0.5), 1.0);

    EXPECT_DOUBLE_EQ(temperatureFraction(none), 0.0);
    // The bar runs from 0 to 100 degrees, so 45 degrees fill 0.45 of it. Readings beyond either
    // end stop at that end.
    EXPECT_DOUBLE_EQ(temperatureFraction(45.0), 0.45);
    EXPECT_DOUBLE_EQ(temperatureFraction(150.0), 1.0);
    EXPECT_DOUBLE_EQ(temperatureFraction(-10.0), 0.0);

    // A total of zero or less yields 0 instead of a division by it.
    EXPECT_DOUBLE_EQ(usedFraction(0, 0), 0.0);
    EXPECT_DOUBLE_EQ(usedFraction(-5, 10), 0.0);
    EXPECT_DOUBLE_EQ(usedFraction(100, 150), 0.0); // more available than total
    // The arguments are total and available: (16 - 6.5) / 16 = 0.59375. Multiplying by 13 before
    // halving keeps the 6.5 exact; 13 / 2 on its own would be 6 in integer arithmetic.
    EXPECT_DOUBLE_EQ(usedFraction(16 * gib, gib * 13 / 2), 0.59375);
    // The largest total with nothing available must still give exactly a full bar, with no
    // overflow on the way.
    EXPECT_DOUBLE_EQ(usedFraction(std::numeric_limits<qint64>::max(), 0), 1.0);
}

TEST(PanelValues, LitSegmentsCountOnlyFractionsAboveTheSegmentStart)
{
    // Segment i, counted from 0, is lit when the fraction is greater than i / count. For 0.45 of
    // 26 segments, 0.45 * 26 = 11.7, so segments 0 to 11 are lit, which makes 12. Fractions
    // outside 0 to 1 light all or none, and a count of 0 lights none.
    const struct
    {
        double fraction;
        int count;
        int lit;
    } cases[] = {
        {0.0, 26, 0},    {1.0, 26, 26},     {0.75, 26, 20}, // 0.75 > 19/26, not > 20/26
        {0.45, 26, 12},  {0.59375, 26, 16}, {0.75, 32, 24},
        {0.453, 32, 15}, {0.59375, 32, 19}, // 19/32 exactly leaves segment 19 unlit
        {1.7, 32, 32},   {-0.2, 32, 0},     {0.5, 0, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(litSegments(c.fraction, c.count), c.lit) << c.fraction << " of " << c.count;
}

TEST(PanelValues, LayoutPartsFollowTheChosenModules)
{
    using M = MonitorModule;
    // The six modules whose parts appear in the full rows below; vpn and trends add none.
    const QSet<MonitorModule> all = metricModules();
    // The expected parts are lists, so their order is checked too. In the ring style a divider
    // needs a neighbour on both sides: network with power has one, power alone has none. The list
    // style puts its divider before the network even when nothing precedes it. In the ring style
    // the temperature card also comes with the cpu module alone.
    const struct
    {
        PanelStyle style;
        QSet<MonitorModule> chosen;
        QStringList parts;
    } cases[] = {
        {PanelStyle::cards, {}, {}},
        {PanelStyle::list, {}, {}},
        {PanelStyle::compact, {}, {}},
        {PanelStyle::ring, {}, {}}, // the ring card itself always shows
        {PanelStyle::cards,
         all,
         {"cpuCard", "temperatureCard", "memoryCard", "storageCard", "powerCard", "networkCard"}},
        {PanelStyle::ring,
         all,
         {"gauge", "sideColumn", "download", "upload", "networkDivider", "memory", "storage", "powerDivider", "power",
          "temperatureCard"}},
        {PanelStyle::ring, modules({M::network}), {"sideColumn", "download", "upload"}},
        {PanelStyle::ring,
         modules({M::network, M::power}),
         {"sideColumn", "download", "upload", "networkDivider", "power"}},
        {PanelStyle::ring, modules({M::memory, M::power}), {"sideColumn", "memory", "powerDivider", "power"}},
        {PanelStyle::ring, modules({M::power}), {"sideColumn", "power"}},
        {PanelStyle::ring, modules({M::cpu}), {"gauge", "temperatureCard"}},
        {PanelStyle::list, modules({M::network}), {"networkDivider", "network"}},
        {PanelStyle::list,
         all,
         {"cpuRow", "temperatureRow", "memoryRow", "storageRow", "powerRow", "networkDivider", "network"}},
        {PanelStyle::compact, modules({M::network}), {"network"}},
        {PanelStyle::compact,
         all,
         {"chips", "cpuChip", "memoryChip", "storageChip", "powerChip", "temperatureCard", "network"}},
        // VPN and the extra modules are drawn elsewhere.
        {PanelStyle::cards, modules({M::vpn, M::trends}), {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(layoutParts(c.style, c.chosen), c.parts) << rawValue(c.style).toStdString() << " " << c.chosen.size();
}

TEST_F(PanelValuesTest, VPNRowStates)
{
    VPNMetrics vpn;
    EXPECT_FALSE(vpnShowsDetails(vpn));
    EXPECT_EQ(vpnStatusText(vpn), QStringLiteral("未连接"));
    EXPECT_EQ(vpnInterfaceSummary(vpn), QString());

    // A single received byte is enough: totals left from an earlier connection keep the details
    // open while disconnected.
    vpn.received = 1;
    EXPECT_TRUE(vpnShowsDetails(vpn));
    EXPECT_EQ(vpnStatusText(vpn), QStringLiteral("已断开 · 累计保留"));

    vpn = {};
    vpn.connected = true;
    EXPECT_TRUE(vpnShowsDetails(vpn)); // connected with zero totals still shows the table
    EXPECT_EQ(vpnStatusText(vpn), QStringLiteral("已连接"));
    EXPECT_EQ(vpnInterfaceSummary(vpn), QString());
    vpn.interfaces = {QStringLiteral("utun3")};
    EXPECT_EQ(vpnInterfaceSummary(vpn), QStringLiteral("utun3"));
    vpn.interfaces = {QStringLiteral("utun3"), QStringLiteral("utun4"), QStringLiteral("ppp0")};
    // The first interface is named and the count includes it: three interfaces give "utun3" and 3,
    // not 2.
    EXPECT_EQ(vpnInterfaceSummary(vpn), QStringLiteral("utun3 等 3 个"));
    // The interface list is still filled here, so the empty summary comes from the connection flag
    // alone.
    vpn.connected = false;
    EXPECT_EQ(vpnInterfaceSummary(vpn), QString()); // no interfaces while disconnected

    // Download comes first, then upload. The rates are decimal: 12,345 becomes 12K and 1,234,567
    // becomes 1.2M. They are formatted even though the connection is down at this point.
    vpn.downloadRate = 12'345;
    vpn.uploadRate = 1'234'567;
    EXPECT_EQ(vpnRateLine(vpn), QStringLiteral("12K/s · 1.2M/s"));
}

TEST(PanelValues, CyberpunkFigures)
{
    // 13 / 2 units of 2^30 are 6.5. Memory drops its decimal at 10 units, as in the console form
    // of memoryAmount.
    EXPECT_EQ(cyberpunkMemoryText(gib * 13 / 2), QStringLiteral("6.5G"));
    EXPECT_EQ(cyberpunkMemoryText(16 * gib), QStringLiteral("16G"));
    EXPECT_EQ(cyberpunkMemoryText(8 * gib), QStringLiteral("8.0G"));
    EXPECT_EQ(cyberpunkMemoryText(-1), QStringLiteral("0.0G"));
    EXPECT_EQ(cyberpunkDiskText(123'456'789'012), QStringLiteral("123G"));
    // Storage keeps a decimal for longer than memory does: 52.3 still shows one, while 123.456
    // becomes 123.
    EXPECT_EQ(cyberpunkDiskText(52'300'000'000), QStringLiteral("52.3G"));
    EXPECT_EQ(cyberpunkDiskText(500'000'000'000), QStringLiteral("500G"));
}

TEST(PanelValues, EvaFigures)
{
    // The arguments are the value, its decimals and the least total width, which counts the point:
    // 7.5 takes three characters and gets two zeros in front.
    EXPECT_EQ(withFixedFormat(7.5, 1, 5), QStringLiteral("007.5"));
    EXPECT_EQ(withFixedFormat(100, 1, 5), QStringLiteral("100.0"));
    // The width is a minimum. A longer number is shown in full, here with six characters, and
    // never cut.
    EXPECT_EQ(withFixedFormat(1234.56, 1, 5), QStringLiteral("1234.6"));
    EXPECT_EQ(withFixedFormat(6.534, 2, 6), QStringLiteral("006.53"));
    // The sign counts towards the width and the zeros go after it.
    EXPECT_EQ(withFixedFormat(-5, 1, 5), QStringLiteral("-05.0"));

    EXPECT_EQ(evaCpuValue(0.25), QStringLiteral("075.0"));
    EXPECT_EQ(evaCpuValue(1.0), QStringLiteral("000.0"));
    EXPECT_EQ(evaCpuValue(0.0), QStringLiteral("100.0"));
    // A missing load reads as zero, whereas a missing temperature or power below reads as dashes.
    EXPECT_EQ(evaCpuValue(none), QStringLiteral("000.0"));
    // This text shows the idle share itself, so it complements the load: idle 0.25 gives 25.0%
    // here and 075.0 above. Without a reading the pair is 100.0% and 000.0.
    EXPECT_EQ(evaSyncText(0.25), QStringLiteral("SYNC 25.0%"));
    EXPECT_EQ(evaSyncText(0.874), QStringLiteral("SYNC 87.4%"));
    EXPECT_EQ(evaSyncText(none), QStringLiteral("SYNC 100.0%"));

    EXPECT_EQ(evaTemperatureValue(45.3), QStringLiteral("045.3"));
    EXPECT_EQ(evaTemperatureValue(none), QStringLiteral("-----"));
    EXPECT_EQ(evaMemoryValue(gib * 13 / 2), QStringLiteral("006.50"));
    EXPECT_EQ(evaMemoryTotal(16 * gib), QStringLiteral("16G"));
    // One decimal stays at this size, where cyberpunkDiskText shows 123G for the same bytes.
    EXPECT_EQ(evaDiskValue(123'456'789'012), QStringLiteral("123.5"));
    EXPECT_EQ(evaDiskTotal(500'000'000'000), QStringLiteral("500G"));
    EXPECT_EQ(evaPowerValue(none), QStringLiteral("-----")); // no reading is never a value
    EXPECT_EQ(evaPowerValue(12.34), QStringLiteral("012.3"));

    // The flag is looked at first and wins even without a reading. Only when it is off does a
    // missing reading give STANDBY and a present one GREEN.
    EXPECT_EQ(evaPatternText(true, 0.5), QStringLiteral("PATTERN: ORANGE"));
    EXPECT_EQ(evaPatternText(true, none), QStringLiteral("PATTERN: ORANGE"));
    EXPECT_EQ(evaPatternText(false, none), QStringLiteral("PATTERN: STANDBY"));
    EXPECT_EQ(evaPatternText(false, 0.5), QStringLiteral("PATTERN: GREEN"));
}

// Each wording fills every figure of the one skinned panel; the header's second line follows
// the disk and, under eva, the load.
TEST(PanelValues, SkinnedFiguresByWording)
{
    SkinnedReadings readings;
    // An idle share of 0.62 appears twice under eva: as the load 038.0 and as SYNC 62.0%.
    readings.idle = 0.62;
    readings.celsius = 81.0;
    readings.watts = 12.34;
    readings.memoryAvailable = gib * 13 / 2;
    readings.memoryTotal = 16 * gib;
    readings.diskAvailable = 123'456'789'012;
    readings.diskTotal = 500'000'000'000;
    readings.downloadRate = 12'345;
    // A copy that differs in one flag, so any change in its figures comes from the low disk: the
    // header line under eva, the header note under cyberpunk.
    SkinnedReadings low = readings;
    low.diskLow = true;
    // Left at its defaults: the optional readings are empty and the amounts are zero.
    SkinnedReadings empty;

    const struct
    {
        const char *name;
        SkinnedReadings readings;
        ScanStatusWording wording;
        SkinnedFigures expected;
    } cases[] = {
        {"eva",
         readings,
         ScanStatusWording::eva,
         {"038.0", "081.0", true, "006.50", "16G", "123.5", "500G", "012.3", "PATTERN: GREEN", "SYNC 62.0%"}},
        {"eva, disk low",
         low,
         ScanStatusWording::eva,
         {"038.0", "081.0", true, "006.50", "16G", "123.5", "500G", "012.3", "PATTERN: ORANGE", "SYNC 62.0%"}},
        {"eva, no readings",
         empty,
         ScanStatusWording::eva,
         {"000.0", "-----", false, "000.00", "0G", "000.0", "0G", "-----", "PATTERN: STANDBY", "SYNC 100.0%"}},
        {"cyberpunk",
         readings,
         ScanStatusWording::cyberpunk,
         {"38%", "81°C", true, "6.5G", "16G", "123G", "500G", "12.3W", "UPLINK 12K/s", "v2.5"}},
        {"cyberpunk, disk low",
         low,
         ScanStatusWording::cyberpunk,
         {"38%", "81°C", true, "6.5G", "16G", "123G", "500G", "12.3W", "UPLINK 12K/s", "DISK // LOW"}},
        {"cyberpunk, no readings",
         empty,
         ScanStatusWording::cyberpunk,
         {"—", "—", false, "0.0G", "0.0G", "0.0G", "0.0G", "—", "UPLINK 0/s", "v2.5"}},
    };
    // The version passed here reaches only the cyberpunk note, as "v2.5", and gives way there to
    // the low-disk warning.
    for (const auto &c : cases)
        EXPECT_EQ(skinnedFigures(c.readings, c.wording, QStringLiteral("2.5")), c.expected) << c.name;
    EXPECT_EQ(wordingNamed(QStringLiteral("eva")), ScanStatusWording::eva);
    EXPECT_EQ(wordingNamed(QStringLiteral("cyberpunk")), ScanStatusWording::cyberpunk);
    // An empty name falls back to cyberpunk.
    EXPECT_EQ(wordingNamed(QString()), ScanStatusWording::cyberpunk);
}

TEST_F(PanelValuesTest, ScanStatusOfTheSkinnedPanels)
{
    // One status is filled step by step, so each check shows which field takes precedence over
    // those set before it.
    ScanStatus status;
    EXPECT_EQ(scanStatusText(status, ScanStatusWording::cyberpunk), QStringLiteral("STANDBY"));
    EXPECT_EQ(scanStatusText(status, ScanStatusWording::eva), QStringLiteral("待命"));
    // A finished scan that found nothing is not the same as no scan: it reports zero items instead
    // of standing by.
    status.hasLastScan = true;
    EXPECT_EQ(scanStatusText(status, ScanStatusWording::cyberpunk), QStringLiteral("0 ITEMS · 0 KB"));
    EXPECT_EQ(scanStatusText(status, ScanStatusWording::eva), QStringLiteral("0 项 · 0 KB"));
    status.itemCount = 128;
    status.totalBytes = 3'200'000'000;
    EXPECT_EQ(scanStatusText(status, ScanStatusWording::eva), QStringLiteral("128 项 · 3.2 GB"));
    // A running scan hides the last result, although that result is still set.
    status.scanning = true;
    EXPECT_EQ(scanStatusText(status, ScanStatusWording::cyberpunk), QStringLiteral("SCANNING…"));
    status.hasProgress = true;
    // The title contains markup on purpose: the text must come back unchanged, with nothing
    // stripped or escaped.
    status.ruleTitle = QStringLiteral("<b>Xcode</b> 缓存");
    EXPECT_EQ(scanStatusText(status, ScanStatusWording::eva), status.ruleTitle); // as it came
}

TEST(PanelTints, WarningAndTemperatureColoursBySkin)
{
    const QColor orange = namedColor(NamedColor::orange, false);
    // A colour unlike any other expected here, so getting it back proves that the passed accent
    // was used.
    const QColor accent(10, 20, 30);
    EXPECT_EQ(PanelTint::warningTint(AppSkin::classic, orange, accent, true), orange);
    // Classic ignores the last argument and keeps the passed orange; the eva skin falls back to
    // the accent when it is false.
    EXPECT_EQ(PanelTint::warningTint(AppSkin::classic, orange, accent, false), orange);
    EXPECT_EQ(PanelTint::warningTint(AppSkin::cyberpunk, orange, accent, true), QColor::fromRgbF(1.0f, 0.18f, 0.58f));
    EXPECT_EQ(PanelTint::warningTint(AppSkin::eva, orange, accent, true), QColor::fromRgbF(1.0f, 0.2f, 0.12f));
    EXPECT_EQ(PanelTint::warningTint(AppSkin::steam, orange, accent, true), QColor::fromRgbF(1.0f, 0.2f, 0.12f));
    EXPECT_EQ(PanelTint::warningTint(AppSkin::eva, orange, accent, false), accent);

    PanelTints tints;
    SkinPalette *classic = SkinPalette::shared(AppSkin::classic, false);
    SkinPalette *cyberpunk = SkinPalette::shared(AppSkin::cyberpunk, true);
    // An empty QVariant is the missing reading on this side, where the temperature arrives as a
    // variant.
    EXPECT_EQ(tints.temperature(QVariant(), classic), classic->secondaryLabel());
    EXPECT_EQ(tints.temperature(79.9, classic), classic->green());
    EXPECT_EQ(tints.temperature(79.9, cyberpunk), cyberpunk->accent());
    // The limits are those of temperatureLevel: 80.0 already takes the warm colour and 90.0 the
    // hot one.
    EXPECT_EQ(tints.temperature(80.0, cyberpunk), cyberpunk->orange());
    EXPECT_EQ(tints.temperature(90.0, classic), classic->red());

    // Low storage: orange under classic, the skin's warning red elsewhere.
    EXPECT_EQ(tints.metric(QStringLiteral("storage"), classic, true), classic->orange());
    EXPECT_EQ(tints.metric(QStringLiteral("storage"), classic, false), classic->accent());
    EXPECT_EQ(tints.metric(QStringLiteral("storage"), cyberpunk, true), QColor::fromRgbF(1.0f, 0.18f, 0.58f));
    EXPECT_EQ(tints.metric(QStringLiteral("cpu"), classic, false), classic->green());
    EXPECT_EQ(tints.metric(QStringLiteral("memory"), classic, false), classic->blue());
    EXPECT_EQ(tints.metric(QStringLiteral("network"), cyberpunk, false), cyberpunk->accent());
    // Power is yellow everywhere but the compact chip of the console skins.
    EXPECT_EQ(tints.metric(QStringLiteral("power"), cyberpunk, false), PanelTint::systemYellow(true));
    EXPECT_EQ(tints.metric(QStringLiteral("powerChip"), cyberpunk, false), cyberpunk->accent());
    EXPECT_EQ(tints.metric(QStringLiteral("powerChip"), classic, false), PanelTint::systemYellow(false));
}

TEST(PanelItems, RingSpanAndSparklinePoints)
{
    EXPECT_EQ(PanelRing::spanDegrees(0), 0);
    EXPECT_EQ(PanelRing::spanDegrees(-1), 0);
    // 0.24 of the circle is 86.4 degrees. Shares below 0 or above 1 stop at 0 and 360.
    EXPECT_EQ(PanelRing::spanDegrees(0.24), 0.24 * 360);
    EXPECT_EQ(PanelRing::spanDegrees(1.7), 360);

    // Eight values leave seven gaps across the width of 62, so the points lie 62 / 7 apart and the
    // last one falls exactly on the right edge. The y value is the sample times the height, 16 *
    // 0.8 = 12.8 for the first, without being flipped.
    const QList<QPointF> line = PanelSparkline::points({0.8, 0.55, 0.72, 0.38, 0.6, 0.25, 0.44, 0.32}, 62, 16);
    // An ASSERT, because the lines below read elements that a shorter list would not have.
    ASSERT_EQ(line.size(), 8);
    EXPECT_EQ(line.first(), QPointF(0, 16 * 0.8));
    EXPECT_EQ(line.last(), QPointF(62, 16 * 0.32));
    EXPECT_DOUBLE_EQ(line[1].x(), 62.0 / 7);
}
