/*
 * Turns byte counts and rates into short decimal-unit text, with compactByteString doing its own
 * scaling and byteRateString handing rates from 1,000,000 up to formatByteCount.
 */
#include "Foundation/MonitorFormat.h"

#include "Foundation/Formatting.h"

#include <cmath>
#include <limits>

QString compactByteString(quint64 bytes)
{
    double value = 0;
    QChar unit;
    if (bytes >= 1'000'000'000ULL) {
        value = double(bytes) / 1e9;
        unit = QLatin1Char('G');
    } else if (bytes >= 1'000'000ULL) {
        value = double(bytes) / 1e6;
        unit = QLatin1Char('M');
    } else if (bytes >= 1'000ULL) {
        value = double(bytes) / 1e3;
        unit = QLatin1Char('K');
    } else {
        return QString::number(bytes) + QLatin1Char('B');
    }
    // std::round rounds halves away from zero; QString::number is locale-independent.
    if (value >= 10.0)
        return QString::number(std::round(value), 'f', 0) + unit;
    return QString::number(value, 'f', 1) + unit;
}

QString byteRateString(double bytesPerSecond)
{
    // Rounding comes before the unit is chosen, so 999.6 becomes 1000 and shows as "1 kB/s". The
    // negated test below also catches NaN and negative rates.
    const double r = std::round(bytesPerSecond);
    if (!(r >= 1))
        return QStringLiteral("0 B/s");
    if (r < 1000)
        return QString::number(qint64(r)) + QStringLiteral(" B/s");
    if (r < 1'000'000)
        return QString::number(qint64(std::round(r / 1000))) + QStringLiteral(" kB/s");
    // As a double the limit rounds up to 2^63. Larger rates, infinity included, must be clamped
    // because converting a double beyond the quint64 range is undefined.
    const double largest = double(std::numeric_limits<qint64>::max());
    const quint64 bytes = r >= largest ? quint64(std::numeric_limits<qint64>::max()) : quint64(r);
    return formatByteCount(bytes) + QStringLiteral("/s");
}
