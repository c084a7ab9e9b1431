/*
 * Checks how monitor samples become chart lines, axis ranges, marks and label texts inside a fixed
 * plot rectangle. History built by small helpers goes through trendChartGeometry, and tables
 * compare the resulting runs with pixel positions worked out by hand. The tick and upper bound
 * functions are also called directly, so a fault in either shows apart from the whole geometry.
 * Round numbers in the shared rectangle and base time keep the expected values easy to work out,
 * and changing either shifts the expectations of several tests.
 */
#include "Skin/MonitorTrendGeometry.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// A NaN sample holds a value, unlike an empty optional, yet compares false with everything, so
// both kinds of gap are tested.
const double notANumber = std::numeric_limits<double>::quiet_NaN();
const QRectF plot(10, 0, 600, 100); // 10 px per second, 1 px per percent
const qint64 base = 1'750'000'000;  // a whole multiple of 20 s

// One value fills cpu, memory and download, so the same point serves whichever trend a case picks.
// Upload stays missing unless given.
MonitorHistoryPoint at(qint64 second, std::optional<double> value, std::optional<double> upload = std::nullopt)
{
    MonitorHistoryPoint point;
    point.date = QDateTime::fromSecsSinceEpoch(base + second, Qt::UTC);
    point.cpu = value;
    point.memory = value;
    point.download = value;
    point.upload = upload;
    return point;
}

// Each inner list is one unbroken run, so a break in the data shows as a further entry in the
// outer list.
QList<QList<QPointF>> runs(std::initializer_list<std::initializer_list<QPointF>> list)
{
    QList<QList<QPointF>> out;
    for (const auto &run : list)
        out << QList<QPointF>(run);
    return out;
}

} // namespace

TEST(MonitorTrendGeometry, Lines)
{
    const struct
    {
        const char *name;
        QList<MonitorHistoryPoint> history;
        MonitorTrend trend;
        // The value drawn at the top edge, y 0, while zero lies at y 100. With 1000 as the upper
        // value, a rate of 200 lands at 100 - 200 / 1000 * 100 = 80.
        double yUpper;
        // Where the newest point is at 60 s, the range starts at 0 s: a sample at 30 s lands at x
        // = 10 + 30 * 10 = 310, and one at -30 s at 10 - 300 = -290.
        QList<QList<QPointF>> primary;
        QList<QList<QPointF>> secondary;
    } cases[] = {
        {"empty history", {}, MonitorTrend::cpu, 1.0, {}, {}},
        {"empty network history", {}, MonitorTrend::network, 1000.0, {}, {}},
        // One point: a dot at the right edge; the range ends there and starts 60 s before.
        {"one sample", {at(60, 0.5)}, MonitorTrend::cpu, 1.0, runs({{{610, 50}}}), {}},
        {"flat line",
         {at(0, 0.25), at(30, 0.25), at(60, 0.25)},
         MonitorTrend::memory,
         1.0,
         runs({{{10, 75}, {310, 75}, {610, 75}}}),
         {}},
        // Network: the y range is the largest rate of either line; no upload line elsewhere.
        {"network spike",
         {at(40, 1'000, 3'000'000), at(50, 2'500'000, std::nullopt), at(60, 0.5, 0)},
         MonitorTrend::network,
         3'000'000,
         runs({{{410, 100.0 - 1'000 / 30'000.0}, {510, 100.0 - 250 / 3.0}, {610, 100.0 - 0.5 / 30'000.0}}}),
         runs({{{410, 0}}, {{610, 100}}})},
        {"cpu ignores upload", {at(60, 1.0, 5'000)}, MonitorTrend::cpu, 1.0, runs({{{610, 0}}}), {}},
        {"quiet link", {at(60, 200, 900)}, MonitorTrend::network, 1000.0, runs({{{610, 80}}}), runs({{{610, 10}}})},
        // Missing and NaN samples break the line; the runs on either side stay.
        {"gaps",
         {at(0, 0.1), at(10, 0.2), at(20, std::nullopt), at(30, 0.4), at(40, notANumber), at(50, 0.5), at(60, 0.6)},
         MonitorTrend::cpu,
         1.0,
         runs({{{10, 90}, {110, 80}}, {{310, 60}}, {{510, 50}, {610, 40}}}),
         {}},
        {"nothing but gaps", {at(0, std::nullopt), at(60, notANumber)}, MonitorTrend::cpu, 1.0, {}, {}},
        // Older than the window (a clock step): drawn left of the plot, where the clip hides it.
        {"older point", {at(-30, 0.0), at(60, 0.0)}, MonitorTrend::cpu, 1.0, runs({{{-290, 100}, {610, 100}}}), {}},
    };
    for (const auto &c : cases) {
        const TrendChartGeometry geometry = trendChartGeometry(c.history, c.trend, plot);
        EXPECT_DOUBLE_EQ(geometry.yUpper, c.yUpper) << c.name;
        // The sizes are asserted before indexing, since reading past the end of a QList is not
        // allowed. A mismatch ends the whole test, so later cases do not run.
        ASSERT_EQ(geometry.primary.size(), c.primary.size()) << c.name;
        for (qsizetype i = 0; i < c.primary.size(); ++i) {
            ASSERT_EQ(geometry.primary[i].size(), c.primary[i].size()) << c.name << " run " << i;
            for (qsizetype j = 0; j < c.primary[i].size(); ++j) {
                // Positions such as 100 - 250 / 3 have no exact binary form, so they are compared
                // within a tiny tolerance.
                EXPECT_NEAR(geometry.primary[i][j].x(), c.primary[i][j].x(), 1e-9) << c.name;
                EXPECT_NEAR(geometry.primary[i][j].y(), c.primary[i][j].y(), 1e-9) << c.name;
            }
        }
        ASSERT_EQ(geometry.secondary.size(), c.secondary.size()) << c.name;
        for (qsizetype i = 0; i < c.secondary.size(); ++i) {
            ASSERT_EQ(geometry.secondary[i].size(), c.secondary[i].size()) << c.name;
            for (qsizetype j = 0; j < c.secondary[i].size(); ++j)
                EXPECT_NEAR(geometry.secondary[i][j].y(), c.secondary[i][j].y(), 1e-9) << c.name;
        }
    }
}

TEST(MonitorTrendGeometry, AxisMarks)
{
    // The x range is the minute before the newest point, marked every 20 s of the clock.
    const TrendChartGeometry geometry = trendChartGeometry({at(5, 0.5), at(65, 0.5)}, MonitorTrend::cpu, plot);
    // Both ends of the range are in milliseconds since the epoch, while the helper takes seconds.
    EXPECT_DOUBLE_EQ(geometry.end - geometry.start, 60'000);
    // The range runs from base + 5 to base + 65, so the marks fall at base + 20, + 40 and + 60,
    // not at multiples of 20 s from the start.
    ASSERT_EQ(geometry.xTicks.size(), 3);
    EXPECT_DOUBLE_EQ(geometry.xTicks[0].value, double(base + 20) * 1000);
    // The first mark comes 15 s after the start, which is 150 px from the left edge at 10.
    EXPECT_DOUBLE_EQ(geometry.xTicks[0].position, 10 + 150);
    EXPECT_DOUBLE_EQ(geometry.xTicks[2].value, double(base + 60) * 1000);
    // Shares: 0, 50 and 100 % from the bottom up.
    ASSERT_EQ(geometry.yTicks.size(), 3);
    EXPECT_DOUBLE_EQ(geometry.yTicks[0].position, 100);
    EXPECT_DOUBLE_EQ(geometry.yTicks[1].value, 0.5);
    EXPECT_DOUBLE_EQ(geometry.yTicks[2].position, 0);
    EXPECT_EQ(trendValueText(MonitorTrend::cpu, geometry.yTicks[1].value), QStringLiteral("50%"));
    EXPECT_TRUE(trendValueText(MonitorTrend::cpu, notANumber).isEmpty());
    // The prefix is decimal: 1 kB/s is 1000 B/s.
    EXPECT_EQ(trendValueText(MonitorTrend::network, 2'000), QStringLiteral("2 kB/s"));

    // Without samples there is no newest point to end the minute at, so there are no time marks.
    EXPECT_TRUE(trendChartGeometry({}, MonitorTrend::cpu, plot).xTicks.isEmpty());
}

TEST(MonitorTrendGeometry, RoundTickSteps)
{
    const struct
    {
        double upper;
        // Marks are multiples of a round step and do not pass the upper value: 2,500,000 gets
        // steps of 1,000,000 and ends at 2,000,000. An upper value that is zero, negative, NaN or
        // infinite leaves the single mark 0.
        QList<double> values;
    } cases[] = {
        {1.0, {0, 0.5, 1.0}},
        {3'000'000, {0, 1'000'000, 2'000'000, 3'000'000}},
        {2'500'000, {0, 1'000'000, 2'000'000}},
        {7, {0, 5}},
        {0, {0}},
        {-1, {0}},
        {notANumber, {0}},
        {std::numeric_limits<double>::infinity(), {0}},
    };
    for (const auto &c : cases) {
        // The 3 is a guide and not an exact count: 3,000,000 gives four marks and 7 gives two.
        const QList<double> values = trendTickValues(c.upper, 3);
        ASSERT_EQ(values.size(), c.values.size()) << c.upper;
        for (qsizetype i = 0; i < values.size(); ++i)
            EXPECT_NEAR(values[i], c.values[i], 1e-6) << c.upper;
    }
}

// The network axis's marks read apart however quiet the link: no two alike, 0 B/s at the foot.
TEST(MonitorTrendGeometry, NetworkMarksReadApart)
{
    const struct
    {
        const char *name;
        QList<MonitorHistoryPoint> history;
        // Rates under 1000 B/s share the 1000 floor, hence marks at 0, 500 and 1000. At 2,600 the
        // axis ends above its last mark, 2 kB/s.
        QStringList labels;
    } cases[] = {
        {"no traffic", {at(0, 0, 0)}, {"0 B/s", "500 B/s", "1 kB/s"}},
        {"a trickle", {at(0, 3, 1)}, {"0 B/s", "500 B/s", "1 kB/s"}},
        {"some kilobytes", {at(0, 2'600, 0)}, {"0 B/s", "1 kB/s", "2 kB/s"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const TrendChartGeometry geometry = trendChartGeometry(c.history, MonitorTrend::network, plot);
        QStringList labels;
        for (const TrendTick &tick : geometry.yTicks)
            labels << trendValueText(MonitorTrend::network, tick.value);
        EXPECT_EQ(labels, c.labels);
    }
}

TEST(MonitorTrendGeometry, NetworkUpperBoundCountsBothLines)
{
    EXPECT_DOUBLE_EQ(trendYUpperBound({}, MonitorTrend::network), 1000.0);
    EXPECT_DOUBLE_EQ(trendYUpperBound({at(0, 2'500'000, 3'000'000)}, MonitorTrend::network), 3'000'000);
    // A missing upload adds nothing, and 0.4 is below the floor of 1000.
    EXPECT_DOUBLE_EQ(trendYUpperBound({at(0, 0.4, std::nullopt)}, MonitorTrend::network), 1000.0);
    // Shares keep a fixed top of 1.0, even when a sample lies above it.
    EXPECT_DOUBLE_EQ(trendYUpperBound({at(0, 5.0, 7.0)}, MonitorTrend::cpu), 1.0);
}
