/*
 * Checks that compactByteString picks its decimal unit before it rounds, so 999'999 bytes read
 * 1000K, not 1.0M.
 */
#include "Foundation/MonitorFormat.h"

#include <gtest/gtest.h>

#include <limits>

TEST(MonitorFormat, CompactByteString)
{
    // One decimal is kept while the scaled value is below 10: 9'951 gives 10.0K, but 10'000 gives
    // 10K.
    const struct
    {
        quint64 bytes;
        const char *text;
    } cases[] = {
        {0, "0B"},
        {999, "999B"},
        {1'000, "1.0K"},
        {1'050, "1.1K"},
        {9'950, "9.9K"},
        {9'951, "10.0K"},
        {10'000, "10K"},
        {10'500, "11K"},
        {999'499, "999K"},
        {999'999, "1000K"},
        {1'000'000, "1.0M"},
        {1'500'000, "1.5M"},
        {999'999'999, "1000M"},
        {1'000'000'000, "1.0G"},
        {12'345'678'901, "12G"},
        {std::numeric_limits<quint64>::max(), "18446744074G"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(compactByteString(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}
