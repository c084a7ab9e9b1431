/*
 * Checks byte counts and date texts against tables of exact strings, in Chinese and English. The
 * language goes into every call as a tag, and the date calls also take the zone and, for relative
 * days, the current moment. So a case is described in full by its row, and no clock is read here.
 * Where only the start of an English text is compared, the form of the time of day is left open.
 */
#include "Foundation/Formatting.h"

#include <gtest/gtest.h>

#include <limits>

namespace {
const QString chinese = QStringLiteral("zh-Hans");
const QString english = QStringLiteral("en");
} // namespace

TEST(Formatting, ByteCountInFileStyle)
{
    // Decimal units, with fewer digits for the small ones: whole KB, one decimal for MB, two from
    // GB up, trailing zeros dropped. The unit is picked after rounding: 999,960,000 is 999.96 MB,
    // which to one decimal is 1,000.0 MB and so prints as 1 GB. The last two rows give the same
    // text because counts above the qint64 maximum are capped there; uncapped, the quint64 maximum
    // would be about 18.4 EB.
    const struct
    {
        quint64 count;
        const char *chinese;
        const char *english;
    } cases[] = {
        {0, "0 KB", "0 KB"},
        {1, "1 字节", "1 byte"},
        {2, "2 字节", "2 bytes"},
        {999, "999 字节", "999 bytes"},
        {1000, "1 KB", "1 KB"},
        {1499, "1 KB", "1 KB"},
        {1501, "2 KB", "2 KB"},
        {999'499, "999 KB", "999 KB"},
        {999'500, "1 MB", "1 MB"}, // rounds to 1,000 KB: the next unit
        {1'000'000, "1 MB", "1 MB"},
        {1'500'000, "1.5 MB", "1.5 MB"},
        {1'234'567, "1.2 MB", "1.2 MB"},
        {20'040'000, "20 MB", "20 MB"},
        {999'960'000, "1 GB", "1 GB"},
        {1'234'567'890, "1.23 GB", "1.23 GB"},
        {1'205'000'001, "1.21 GB", "1.21 GB"},
        {1'500'000'000, "1.5 GB", "1.5 GB"},
        {1'000'000'000'000, "1 TB", "1 TB"},
        {1'500'000'000'000'000, "1.5 PB", "1.5 PB"},
        {quint64(std::numeric_limits<qint64>::max()), "9.22 EB", "9.22 EB"},
        {std::numeric_limits<quint64>::max(), "9.22 EB", "9.22 EB"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(formatByteCount(c.count, chinese), QString::fromUtf8(c.chinese)) << c.count;
        EXPECT_EQ(formatByteCount(c.count, english), QString::fromUtf8(c.english)) << c.count;
    }
}

TEST(Formatting, ByteCountInMemoryStyle)
{
    // Units of 1,024 here: 1,572,864 / 1,048,576 = 1.5 MB. The qint64 maximum is one byte short of
    // 8 EB and rounds up to it. The quint64 maximum, nearly 16 EB, is capped to the same text.
    const struct
    {
        quint64 count;
        const char *text;
    } cases[] = {
        {0, "0 KB"},
        {1, "1 字节"},
        {1000, "1000 字节"}, // below one unit of 1,024
        {1023, "1023 字节"},
        {1024, "1 KB"},
        {1536, "2 KB"}, // halves to even, as in file style
        {1'048'576, "1 MB"},
        {1'572'864, "1.5 MB"},
        {1'073'741'824, "1 GB"},
        {17'179'869'184, "16 GB"},
        {quint64(std::numeric_limits<qint64>::max()), "8 EB"},
        {std::numeric_limits<quint64>::max(), "8 EB"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatMemoryByteCount(c.count, chinese), QString::fromUtf8(c.text)) << c.count;
}

TEST(Formatting, RelativeDayUsesCalendarDaysInTheGivenZone)
{
    // A fixed offset of eight hours, so no daylight saving shifts the expected times.
    const QTimeZone beijing(8 * 3600);
    const auto at = [&](int y, int mo, int d, int h, int mi) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi), beijing);
    };
    // One minute past midnight separates calendar days from spans of 24 hours: 23:59 is two
    // minutes back yet yesterday, and 00:00 on the 16th is over 24 hours back and still yesterday.
    const QDateTime now = at(2024, 12, 17, 0, 1);
    const struct
    {
        QDateTime date;
        const char *expected;
    } cases[] = {
        {at(2024, 12, 16, 23, 59), "昨天 23:59"}, // two minutes ago, but yesterday
        {at(2024, 12, 17, 0, 0), "今天 00:00"},     {at(2024, 12, 17, 0, 1), "今天 00:01"},
        {at(2024, 12, 17, 23, 59), "今天 23:59"}, // later today
        {at(2024, 12, 16, 0, 0), "昨天 00:00"},     {at(2024, 12, 15, 23, 59), "12月15日 23:59"},
        {at(2024, 12, 18, 9, 5), "12月18日 09:05"}, // tomorrow
        {at(2023, 12, 17, 0, 1), "12月17日 00:01"},
    };
    // The last row is the same day one year earlier: it must not pass for today, and its text
    // carries no year.
    for (const auto &c : cases)
        EXPECT_EQ(relativeDayTimeText(c.date, now, beijing, chinese), QString::fromUtf8(c.expected))
            << c.date.toString(Qt::ISODate).toStdString();

    // The same two moments seen in UTC fall on one day.
    const QTimeZone utc(0);
    // At UTC+8, 23:59 is 15:59 UTC and now is 16:01 UTC, both on 16 December.
    EXPECT_EQ(relativeDayTimeText(at(2024, 12, 16, 23, 59), now, utc, chinese), QStringLiteral("今天 15:59"));
    // An invalid date counts as today.
    EXPECT_TRUE(relativeDayTimeText(QDateTime(), now, beijing, chinese).startsWith(QStringLiteral("今天 ")));
}

TEST(Formatting, RelativeDayInEnglish)
{
    // Five hours behind UTC, the two moments around midnight are 04:59 and 05:01 on 2 March in
    // UTC. Comparing days in UTC would therefore give today instead of yesterday.
    const QTimeZone zone(-5 * 3600);
    const QDateTime now(QDate(2024, 3, 2), QTime(0, 1), zone);
    const QString yesterday =
        relativeDayTimeText(QDateTime(QDate(2024, 3, 1), QTime(23, 59), zone), now, zone, english);
    EXPECT_TRUE(yesterday.startsWith("Yesterday ")) << yesterday.toStdString();
    // Both the 12-hour and the 24-hour form are accepted.
    EXPECT_TRUE(yesterday.contains("11:59") || yesterday.contains("23:59")) << yesterday.toStdString();
    const QString earlier = relativeDayTimeText(QDateTime(QDate(2024, 2, 27), QTime(14, 5), zone), now, zone, english);
    EXPECT_TRUE(earlier.startsWith("Feb 27")) << earlier.toStdString();
}

TEST(Formatting, DatesForPages)
{
    const QTimeZone zone(8 * 3600);
    const QDateTime moment = QDateTime(QDate(2024, 12, 16), QTime(6, 5), QTimeZone(0)); // 14:05 in zone
    EXPECT_EQ(formatDate(moment, zone, chinese), QStringLiteral("2024年12月16日"));
    EXPECT_EQ(formatDateTime(moment, zone, chinese), QStringLiteral("2024年12月16日 14:05"));
    EXPECT_EQ(formatTime(moment, zone, chinese), QStringLiteral("14:05"));
    EXPECT_EQ(formatDate(moment, zone, english), QStringLiteral("Dec 16, 2024"));
    // The comma and blank after the date are fixed, the time that follows is not.
    EXPECT_TRUE(formatDateTime(moment, zone, english).startsWith(QStringLiteral("Dec 16, 2024, ")));
}
