/*
 * Checks formatText, which fills printf-like specifiers and %@ from a list of FormatArg values.
 * Fixed tables cover what is filled and what has to stay as written, a generated set of integer
 * formats is compared with snprintf, and the last test switches the process locale to show that
 * the decimal point does not follow it.
 */
#include "Foundation/TextFormat.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <limits>

TEST(TextFormat, FillsSpecifiers)
{
    // Specifiers take the arguments in turn unless they carry a position: %2$@ takes the second
    // one, and %1$lld may use the same argument twice.
    const struct
    {
        const char *format;
        QList<FormatArg> args;
        const char *expected;
    } cases[] = {
        {"已清理 %@", {QStringLiteral("缓存")}, "已清理 缓存"},
        {"%@ 和 %@", {"甲", "乙"}, "甲 和 乙"},
        {"%d 项", {42}, "42 项"},
        {"%ld/%lld/%hd/%zd/%qd/%i/%u", {1, 2LL, 3, 4UL, 5, 6, 7U}, "1/2/3/4/5/6/7"},
        {"%lld", {std::numeric_limits<qint64>::min()}, "-9223372036854775808"},
        {"%lld", {std::numeric_limits<quint64>::max()}, "18446744073709551615"},
        {"%@", {-12}, "-12"},
        {"%@", {1.5}, "1.5"},
        {"%.1f%%", {12.345}, "12.3%"},
        {"%.0f%%", {99.5}, "100%"},
        {"%.2f", {2.675}, "2.67"}, // the double just below 2.675, as printf rounds it
        {"%f", {1.0}, "1.000000"},
        {"%.1f", {3}, "3.0"}, // integers are accepted for %f
        {"%.1f", {-0.04}, "-0.0"},
        {"%05.1f", {7.5}, "007.5"},
        {"%05.1f", {1234.56}, "1234.6"},
        {"%05.1f", {-7.5}, "-07.5"},
        {"%06.2f", {6.534}, "006.53"},
        {"%.0fG", {17.2}, "17G"},
        {"[%03d]", {7}, "[007]"},
        {"%02d  > %@", {3, "规则"}, "03  > 规则"},
        {"%5d|%-5d|%+d|% d", {42, 42, 42, 42}, "   42|42   |+42| 42"},
        {"%-4@|%4@", {"ab", "cd"}, "ab  |  cd"},
        {"%2$@ 在 %1$@ 之前", {"一", "二"}, "二 在 一 之前"},
        {"%1$lld / %1$lld", {5}, "5 / 5"},
        {"100%%", {}, "100%"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatText(QString::fromUtf8(c.format), c.args), QString::fromUtf8(c.expected)) << c.format;
}

// Integer flags, widths and precisions give exactly what the C library's printf gives.
TEST(TextFormat, IntegerFlagsMatchPrintf)
{
    const char *const flags[] = {"", "+", " ", "-", "0", "+ ", "-+", "0+", " 0", "-0"};
    const char *const widths[] = {"", "5", "25"};
    const char *const precisions[] = {"", ".0", ".3"};
    const long long signedValues[] = {0, 42, -42, std::numeric_limits<long long>::min(),
                                      std::numeric_limits<long long>::max()};
    const unsigned long long unsignedValues[] = {0, 42, std::numeric_limits<unsigned long long>::max()};
    for (const char *flag : flags) {
        for (const char *width : widths) {
            for (const char *precision : precisions) {
                // Builds the part before the conversion letter: flag "-", width "5" and precision
                // ".3" give "%-5.3ll", to which "d", "i" or "u" is added.
                const std::string stem = std::string("%") + flag + width + precision + "ll";
                // The value stays generic so that snprintf receives exactly the type its
                // conversion expects, signed or unsigned.
                const auto expect = [&](const std::string &format, const FormatArg &arg, auto value) {
                    // 64 bytes are enough: the widest field is 25, and the longest number,
                    // -9223372036854775808, has 20 characters.
                    char buffer[64];
                    std::snprintf(buffer, sizeof buffer, format.c_str(), value);
                    EXPECT_EQ(formatText(QString::fromStdString(format), {arg}), QString::fromLatin1(buffer)) << format;
                };
                for (const long long v : signedValues) {
                    expect(stem + "d", FormatArg(v), v);
                    expect(stem + "i", FormatArg(v), v);
                    // formatText gets the signed value here, so a negative one has to wrap as it
                    // does in C: -42 with %llu is 18446744073709551574.
                    expect(stem + "u", FormatArg(v), static_cast<unsigned long long>(v));
                }
                for (const unsigned long long v : unsignedValues)
                    expect(stem + "u", FormatArg(v), v);
            }
        }
    }
}

TEST(TextFormat, LeavesWhatItCannotFillAsWritten)
{
    const struct
    {
        const char *format;
        QList<FormatArg> args;
        const char *expected;
    } cases[] = {
        {"%@ 与 %@", {"甲"}, "甲 与 %@"},    // missing argument
        {"%3$@", {"a", "b"}, "%3$@"},        // positional beyond the arguments
        {"%d 项", {"文字"}, "%d 项"},        // a text for a number
        {"%d", {1.5}, "%d"},                 // a double for an integer
        {"%x %s %@", {"a", "b"}, "%x %s a"}, // unknown conversions take no argument
        {"50% off", {}, "50% off"},
        {"末尾 %", {}, "末尾 %"},
        {"%.99999f", {1.0}, "%.99999f"}, // absurd precision
        {"%1$", {"a"}, "%1$"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatText(QString::fromUtf8(c.format), c.args), QString::fromUtf8(c.expected)) << c.format;
}

TEST(TextFormat, IgnoresTheCLocale)
{
    // Copied into a string, because a later setlocale call may overwrite the text the returned
    // pointer refers to.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // A failed setlocale leaves the locale as it was, so the skip has nothing to restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    const QString text = formatText(QStringLiteral("%.2f"), {1234.5});
    // The locale belongs to the whole process, so it is put back before the result is checked and
    // before other tests run.
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_EQ(text, QStringLiteral("1234.50"));
}
