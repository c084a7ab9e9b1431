
/*
 * Checks how monitor readings become figures and notices: CPU shares from two process lists,
 * stored VPN totals, low-disk notifications and byte rate texts. The VPN tests fill a
 * UserDefaults, load statistics from it against a fixed time, and save them back, so no result
 * depends on the clock. The disk tests put a recording center in place of a real one and count
 * what the notifier posts. Much of the input is deliberately bad, since stored values and counters
 * may be missing, reset or out of range.
 */
#include "Models/MonitorRecords.h"
#include "Models/VPNStatistics.h"
#include "Platform/UserDefaults.h"
#include "Platform/UserNotifications.h"
#include "Services/DiskAlertNotifier.h"
#include "Foundation/MonitorFormat.h"
#include "Foundation/Formatting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The pid and start time together identify a process. The CPU time is in nanoseconds, as the
// shares below show.
ProcessReading reading(qint32 pid, quint64 started, quint64 cpuTime)
{
    return {pid, started, QString::number(pid), 0, cpuTime};
}

} // namespace

TEST(MonitorRecords, ProcessShares)
{
    // With pid 3 listed twice, the later 2 s is the base: (8 - 2) / 2 gives 300 percent, where the
    // first entry would give 400.
    const QList<ProcessReading> previous = {reading(1, 10, 1'000'000'000), reading(2, 20, 5'000'000'000),
                                            reading(3, 30, 0), reading(3, 30, 2'000'000'000) /* later wins */,
                                            reading(4, 40, 0)};
    const QList<ProcessReading> current = {reading(4, 41, 9'000'000'000) /* pid reused */,
                                           reading(1, 10, 1'500'000'000), reading(2, 20, 4'000'000'000) /* reset */,
                                           reading(3, 30, 8'000'000'000), reading(5, 50, 1)};
    // A share is the CPU time gained over the elapsed time: pid 1 gains 0.5 s in 2 s, which is 25
    // percent. A new start time, a counter that fell or a process not seen before leaves the share
    // empty, but the row stays.
    const auto rows = ProcessUsage::rows(current, previous, 2.0);
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0].reading.pid, 4); // order of the current list
    EXPECT_FALSE(rows[0].cpu);
    EXPECT_DOUBLE_EQ(*rows[1].cpu, 25.0);
    EXPECT_FALSE(rows[2].cpu);
    EXPECT_DOUBLE_EQ(*rows[3].cpu, 300.0); // several processors, no upper clamp
    EXPECT_FALSE(rows[4].cpu);

    // An interval that is zero, negative or not finite cannot divide anything, so every share is
    // empty rather than infinite or NaN.
    for (const double elapsed : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
        for (const ProcessUsage &row : ProcessUsage::rows(current, previous, elapsed))
            EXPECT_FALSE(row.cpu) << elapsed;
    }
    for (const ProcessUsage &row : ProcessUsage::rows(current, {}, 1.0))
        EXPECT_FALSE(row.cpu);
}

TEST(MonitorRecords, VPNMetricsEquality)
{
    VPNMetrics a{true, {"tun0", "wg0"}, 1, 2, 3.0, 4.0, std::nullopt};
    VPNMetrics b = a;
    EXPECT_EQ(a, b);
    // Interface order is part of equality, so a caller that wants equal metrics must list the
    // names in a stable order.
    b.interfaces = {"wg0", "tun0"};
    EXPECT_NE(a, b);
    EXPECT_EQ(VPNMetrics{}, (VPNMetrics{false, {}, 0, 0, 0, 0, std::nullopt}));
}

TEST(VPNStatistics, LoadWindowAndCleanUp)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'750'000'000, Qt::UTC);
    // Stored times count from the start of 2020, 1'577'836'800, and a time two days past now is
    // dropped. A missing start is taken from the update time only when something was received;
    // sent bytes alone do not bring one. Totals that are negative, not finite, text or 2^64 and
    // above read as 0, and fractions are cut off.
    const struct
    {
        const char *what;
        QVariantMap stored;
        quint64 received;
        quint64 sent;
        std::optional<qint64> updated;
        std::optional<qint64> started;
        // True when load itself must store a start time that was not there before.
        bool written;
    } cases[] = {
        {"first launch", {}, 0, 0, {}, {}, false},
        {"one second before 2020",
         {{"vpn.total.updatedAt", 1'577'836'799.0}, {"vpn.total.startedAt", 1'577'836'799LL}},
         0,
         0,
         {},
         {},
         false},
        {"exactly 2020", {{"vpn.total.startedAt", 1'577'836'800.0}}, 0, 0, {}, 1'577'836'800, false},
        {"two days ahead", {{"vpn.total.startedAt", 1'750'000'000.0 + 2 * 86'400}}, 0, 0, {}, {}, false},
        {"start derived from the update",
         {{"vpn.total.received", 5000.0}, {"vpn.total.updatedAt", 1'700'000'000.0}},
         5000,
         0,
         1'700'000'000,
         1'700'000'000,
         true},
        {"only sent: no start",
         {{"vpn.total.sent", 5000.0}, {"vpn.total.updatedAt", 1'700'000'000.0}},
         0,
         5000,
         1'700'000'000,
         {},
         false},
        {"fraction dropped", {{"vpn.total.received", 123.9}}, 123, 0, {}, {}, false},
        {"garbage totals read as 0",
         {{"vpn.total.received", -1.0}, {"vpn.total.sent", 18446744073709551616.0}},
         0,
         0,
         {},
         {},
         false},
        {"text and infinity",
         {{"vpn.total.received", QStringLiteral("12")}, {"vpn.total.sent", std::numeric_limits<double>::infinity()}},
         0,
         0,
         {},
         {},
         false},
        {"largest count below 2^64",
         {{"vpn.total.received", 18446744073709549568.0}},
         18446744073709549568ULL,
         0,
         {},
         {},
         false},
    };
    for (const auto &c : cases) {
        UserDefaults defaults;
        for (auto it = c.stored.begin(); it != c.stored.end(); ++it)
            defaults.setObject(it.key(), it.value());
        // Every case also carries the baseline keys, because load must remove them whatever else
        // it finds.
        defaults.setObject(QStringLiteral("vpn.baseline.received"), 7.0);
        defaults.setObject(QStringLiteral("vpn.baseline.date"), 7.0);
        // Taken before load, which may write this key; afterwards a stored start could not be told
        // from a derived one.
        const bool hadStart = defaults.contains(QStringLiteral("vpn.total.startedAt"));
        const VPNStatistics statistics = VPNStatistics::load(defaults, now);
        EXPECT_EQ(statistics.received, c.received) << c.what;
        EXPECT_EQ(statistics.sent, c.sent) << c.what;
        EXPECT_EQ(statistics.updatedAt.has_value(), c.updated.has_value()) << c.what;
        // The value is compared only when both sides have one, so a mismatch is reported above
        // instead of reading an empty optional.
        if (c.updated && statistics.updatedAt) {
            EXPECT_EQ(statistics.updatedAt->toSecsSinceEpoch(), *c.updated) << c.what;
        }
        EXPECT_EQ(statistics.startedAt.has_value(), c.started.has_value()) << c.what;
        if (c.started && statistics.startedAt) {
            EXPECT_EQ(statistics.startedAt->toSecsSinceEpoch(), *c.started) << c.what;
        }
        EXPECT_FALSE(defaults.contains(QStringLiteral("vpn.baseline.received"))) << c.what;
        EXPECT_FALSE(defaults.contains(QStringLiteral("vpn.baseline.date"))) << c.what;
        EXPECT_EQ(!hadStart && defaults.contains(QStringLiteral("vpn.total.startedAt")), c.written) << c.what;
    }
}

TEST(VPNStatistics, SaveAndAdd)
{
    UserDefaults defaults;
    const QDateTime at = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    VPNStatistics statistics;
    statistics.save(defaults);
    // An unset update time is saved as integer 0 and not left out.
    EXPECT_EQ(defaults.object(QStringLiteral("vpn.total.updatedAt")), QVariant(qlonglong(0)));
    EXPECT_EQ(defaults.object(QStringLiteral("vpn.total.received")).toDouble(), 0.0);

    statistics.received = std::numeric_limits<quint64>::max() - 1;
    // The sum is 2^64 - 2 + 3, one past 2^64, hence 1. This first add also sets the missing start
    // time.
    statistics.add(3, 5, at);
    EXPECT_EQ(statistics.received, 1u); // wraps at 2^64
    EXPECT_EQ(statistics.sent, 5u);
    EXPECT_EQ(statistics.startedAt, at);
    // A start time already set is kept, so marking again a minute later changes nothing.
    statistics.markStarted(at.addSecs(60));
    EXPECT_EQ(statistics.startedAt, at);

    statistics.received = 1'000;
    statistics.save(defaults);
    const VPNStatistics back = VPNStatistics::load(defaults, at.addDays(1));
    EXPECT_EQ(back, statistics);
}

namespace {

// Keeps each notification in posted, in order of arrival, so that tests can count and read them.
class RecordingCenter : public UserNotificationCenter
{
public:
    void add(const UserNotification &notification) override { posted.append(notification); }
    QList<UserNotification> posted;
};

} // namespace

TEST(DiskAlertNotifier, OncePerCrossing)
{
    // Only a step from not low to low posts, and a new notifier begins as not low. In the last row
    // that happens at the second and fifth states, which makes 2.
    const struct
    {
        std::vector<bool> states;
        int notifications;
    } cases[] = {
        {{true, true, true}, 1},
        {{true, false, true}, 2},
        {{false, false, false}, 0},
        {{false, true, false, false, true, true}, 2},
    };
    for (const auto &c : cases) {
        RecordingCenter center;
        DiskAlertNotifier notifier(&center);
        for (const bool low : c.states)
            notifier.update(low);
        EXPECT_EQ(center.posted.size(), c.notifications);
    }
    RecordingCenter center;
    DiskAlertNotifier notifier(&center);
    notifier.update(true);
    ASSERT_EQ(center.posted.size(), 1);
    EXPECT_EQ(center.posted[0].identifier, QStringLiteral("corvane.disk.low"));
    EXPECT_EQ(center.posted[0].title, QStringLiteral("磁盘空间不足"));
    EXPECT_EQ(center.posted[0].body, QStringLiteral("可用存储已经低于你设置的阈值，建议清理一下。"));
    EXPECT_TRUE(center.posted[0].sound);

    DiskAlertNotifier silent(nullptr);
    silent.update(true); // no center: nothing to post, no crash
    // The state is tracked even when there is nowhere to post.
    EXPECT_TRUE(silent.wasLow());
}

TEST(MonitorFormat, ByteRateString)
{
    // Rates are rounded to whole bytes before the unit is chosen, so 999.5 becomes 1 kB/s.
    // Kilobytes are rounded after it, so 999'600 stays at 1000 kB/s. Negative and NaN rates read
    // as 0, and infinity is capped at the largest qint64.
    const struct
    {
        double rate;
        QString text;
    } cases[] = {
        {0.4, "0 B/s"},
        {0.5, "1 B/s"},
        {-5, "0 B/s"},
        {std::nan(""), "0 B/s"},
        {999.4, "999 B/s"},
        {999.5, "1 kB/s"},
        {999'499, "999 kB/s"},
        {999'600, "1000 kB/s"},
        {1'500'000, formatByteCount(1'500'000) + "/s"},
        {std::numeric_limits<double>::infinity(), formatByteCount(quint64(std::numeric_limits<qint64>::max())) + "/s"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(byteRateString(c.rate), c.text) << c.rate;
}
