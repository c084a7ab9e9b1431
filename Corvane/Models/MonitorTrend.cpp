/*
 * Turns history points into what the trend chart draws: series values, their texts and the top of
 * the y axis. Missing and non-finite values are both dropped by one helper, so the axis is
 * computed from finite numbers only.
 */
#include "Models/MonitorTrend.h"

#include "Foundation/MonitorFormat.h"
#include "Foundation/TextFormat.h"

#include <cmath>

namespace {

// Infinities are rejected along with NaN.
std::optional<double> finite(const std::optional<double> &value)
{
    return value && std::isfinite(*value) ? value : std::nullopt;
}

} // namespace

std::optional<double> trendValue(const MonitorHistoryPoint &point, MonitorTrend trend)
{
    switch (trend) {
    case MonitorTrend::cpu:
        return finite(point.cpu);
    case MonitorTrend::memory:
        return finite(point.memory);
    case MonitorTrend::network:
        return finite(point.download);
    }
    return std::nullopt;
}

std::optional<double> trendSecondaryValue(const MonitorHistoryPoint &point, MonitorTrend trend)
{
    // Only network has a second line, the upload rate.
    return trend == MonitorTrend::network ? finite(point.upload) : std::nullopt;
}

QString trendValueText(MonitorTrend trend, double value)
{
    if (std::isnan(value))
        return {};
    if (trend == MonitorTrend::network)
        return byteRateString(value);
    // Shares are fractions, so 0.426 is written as "43%".
    return formatText(QStringLiteral("%.0f%%"), {value * 100.0});
}

double trendYUpperBound(const QList<MonitorHistoryPoint> &history, MonitorTrend trend)
{
    if (trend != MonitorTrend::network)
        return 1.0;
    // At least 1 kB/s: a quiet link keeps marks that read apart (0, 500 B/s, 1 kB/s).
    double upper = 1000.0;
    // Both lines share one axis: a peak download of 2,500 and upload of 4,000 give 4,000.
    for (const MonitorHistoryPoint &point : history) {
        upper = std::max(upper, trendValue(point, trend).value_or(0.0));
        upper = std::max(upper, trendSecondaryValue(point, trend).value_or(0.0));
    }
    return upper;
}
