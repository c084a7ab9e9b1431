/*
 * Turns byte counts and dates into display text, in the language given or else the main bundle's
 * preferred one. File and memory sizes share one integer routine that picks a unit, rounds and
 * drops trailing zeros; only the base differs. Dates are first moved into the wanted zone, then
 * written with a locale that follows the system's when the languages agree.
 */
#include "Foundation/Formatting.h"

#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"

#include <array>
#include <limits>

namespace {

QString resolvedLanguage(const std::optional<QString> &language)
{
    return language ? *language : LocalizationBundle::main().preferredLanguage();
}

// Japanese counts too, since it shares the 年, 月 and 日 patterns used below.
bool writesChineseDates(const QLocale &locale)
{
    return locale.language() == QLocale::Chinese || locale.language() == QLocale::Japanese;
}

struct ByteUnit
{
    const char *name;
    int decimals;
};

// The index is the power of the base, so the bytes entry must stay first even though smaller
// counts return before the table is read.
constexpr std::array<ByteUnit, 7> byteUnits{{
    {"bytes", 0},
    {"KB", 0},
    {"MB", 1},
    {"GB", 2},
    {"TB", 2},
    {"PB", 2},
    {"EB", 2},
}};

// Unchecked for overflow: both bases fit 64 bits up to exponent 6, the last unit, but not at 7.
constexpr quint64 powerOf(quint64 base, int exponent)
{
    quint64 value = 1;
    for (int i = 0; i < exponent; ++i)
        value *= base;
    return value;
}

// value / divisor rounded half to even, in integers (no binary fractions).
quint64 divideRounded(quint64 value, quint64 divisor)
{
    quint64 quotient = value / divisor;
    const quint64 remainder = value % divisor;
    const quint64 twice = remainder * 2; // divisor ≤ 10^18, no overflow
    // A tie goes up only from an odd quotient: 1,150,000 bytes are 11.5 tenths of a MB and become
    // 12, while 1,050,000 are 10.5 and stay 10.
    if (twice > divisor || (twice == divisor && (quotient & 1) != 0))
        ++quotient;
    return quotient;
}

// An invalid zone, such as a default-constructed one, means local time.
QDateTime inZone(const QDateTime &date, const QTimeZone &zone)
{
    return zone.isValid() ? date.toTimeZone(zone) : date.toLocalTime();
}

} // namespace

QLocale displayLocale(const std::optional<QString> &language)
{
    const QLocale wanted(resolvedLanguage(language));
    const QLocale system = QLocale::system();
    // The system locale carries the user's own regional formats, so it wins when the language
    // matches. Chinese must match in script as well, or Simplified text could get a Traditional
    // locale.
    if (system.language() == wanted.language()
        && (wanted.language() != QLocale::Chinese || system.script() == wanted.script()))
        return system;
    return wanted;
}

namespace {

// The byte-count text with units of `base` bytes (1,000 for files, 1,024 for memory).
QString byteCountText(quint64 count, quint64 base, const std::optional<QString> &language)
{
    const QString lang = resolvedLanguage(language);
    // Larger counts read as the signed 64-bit maximum, 9.22 EB in base 1,000.
    const quint64 value = std::min<quint64>(count, quint64(std::numeric_limits<qint64>::max()));
    if (value == 0)
        return QStringLiteral("0 KB");
    if (value == 1)
        return localizedText(QStringLiteral("1 字节"), lang);
    if (value < base) {
        return formatText(localizedText(QStringLiteral("%lld 字节"), lang), {qint64(value)});
    }

    int unit = 1;
    // The size test comes first, so the power past the last unit is never computed.
    while (unit + 1 < int(byteUnits.size()) && value >= powerOf(base, unit + 1))
        ++unit;
    quint64 whole = 0;
    quint64 fraction = 0;
    int decimals = 0;
    for (;;) {
        decimals = byteUnits[std::size_t(unit)].decimals;
        const quint64 scale = powerOf(10, decimals);
        const quint64 scaled = divideRounded(value, powerOf(base, unit) / scale);
        whole = scaled / scale;
        fraction = scaled % scale;
        // 999,999 bytes round to 1,000 KB: say 1 MB instead.
        if (whole < 1000 || unit + 1 >= int(byteUnits.size()))
            break;
        // In base 1,024 this also catches 1,024,000 bytes: exactly 1000 KB, which becomes 1 MB.
        ++unit;
    }

    // Every unit stays below 1,000, so the number never needs grouping.
    QString number = QString::number(whole);
    if (fraction != 0) {
        // The padding keeps the place value: 1,050,000,000 bytes leave a fraction of 5, written
        // "05" for 1.05 GB. A fraction of 50 is trimmed to "5".
        QString digits = QString::number(fraction).rightJustified(decimals, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        number += QLatin1Char('.') + digits;
    }
    return number + QLatin1Char(' ') + QLatin1String(byteUnits[std::size_t(unit)].name);
}

} // namespace

QString formatByteCount(quint64 count, const std::optional<QString> &language)
{
    return byteCountText(count, 1000, language);
}

QString formatMemoryByteCount(quint64 count, const std::optional<QString> &language)
{
    return byteCountText(count, 1024, language);
}

QString formatTime(const QDateTime &date, const QTimeZone &zone, const std::optional<QString> &language)
{
    const QLocale locale = displayLocale(language);
    return locale.toString(inZone(date, zone).time(), locale.timeFormat(QLocale::ShortFormat));
}

QString formatDate(const QDateTime &date, const QTimeZone &zone, const std::optional<QString> &language)
{
    const QLocale locale = displayLocale(language);
    // The pattern fixes the order of the parts; the locale supplies the month name.
    const QString pattern = writesChineseDates(locale) ? QStringLiteral("yyyy年M月d日") : QStringLiteral("MMM d, yyyy");
    return locale.toString(inZone(date, zone).date(), pattern);
}

QString formatDateTime(const QDateTime &date, const QTimeZone &zone, const std::optional<QString> &language)
{
    const QLocale locale = displayLocale(language);
    const QString separator = writesChineseDates(locale) ? QStringLiteral(" ") : QStringLiteral(", ");
    return formatDate(date, zone, language) + separator + formatTime(date, zone, language);
}

QString relativeDayTimeText(const QDateTime &date, const QDateTime &now, const QTimeZone &zone,
                            const std::optional<QString> &language)
{
    const QString lang = resolvedLanguage(language);
    const QDateTime local = inZone(date, zone);
    const QDateTime today = inZone(now, zone);
    // Calendar days between the two dates, not 24-hour spans; unknown counts as 0.
    const qint64 days = local.isValid() && today.isValid() ? local.date().daysTo(today.date()) : 0;
    const QString clock = formatTime(date, zone, lang);
    if (days == 0)
        return formatText(localizedText(QStringLiteral("今天 %@"), lang), {clock});
    if (days == 1)
        return formatText(localizedText(QStringLiteral("昨天 %@"), lang), {clock});
    // Reached from two days back, and for dates after today, whose day count is negative. The year
    // is left out.
    const QLocale locale = displayLocale(lang);
    const QString pattern = writesChineseDates(locale) ? QStringLiteral("M月d日") : QStringLiteral("MMM d,");
    return locale.toString(local.date(), pattern) + QLatin1Char(' ') + clock;
}
