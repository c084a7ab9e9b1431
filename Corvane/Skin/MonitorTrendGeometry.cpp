/*
 * Turns monitor history into plot coordinates, without painting. trendChartGeometry() takes the
 * newest point as the right edge, maps times and values into the given rectangle, splits the lines
 * at missing values and places the ticks; its value ticks come from trendTickValues(). The history
 * must run from oldest to newest, as its last entry sets the time window.
 */
#include "Skin/MonitorTrendGeometry.h"

#include <cmath>

namespace {

constexpr double windowMs = 60'000;
constexpr double xTickStepMs = 20'000;

} // namespace

// Takes the first round step not below upper / desired. For 100 and 3 that is 33.3, so 10 and 20
// are too small, 50 is taken, and the ticks are 0, 50 and 100.
QList<double> trendTickValues(double upper, int desired)
{
    // Written as !(upper > 0) so that NaN is caught too.
    if (!(upper > 0) || !std::isfinite(upper) || desired < 1)
        return {0.0};
    const double raw = upper / desired;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10 * magnitude;
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (factor * magnitude >= raw * (1 - 1e-9)) {
            step = factor * magnitude;
            break;
        }
    }
    QList<double> values;
    // Multiplying avoids the error that repeated adding would build up, and the small tolerance
    // keeps a last tick that rounding puts just above `upper`.
    for (int i = 0; i * step <= upper * (1 + 1e-9); ++i)
        values << i * step;
    return values;
}

TrendChartGeometry trendChartGeometry(const QList<MonitorHistoryPoint> &history, MonitorTrend trend, const QRectF &plot)
{
    TrendChartGeometry geometry;
    geometry.yUpper = trendYUpperBound(history, trend);
    if (history.isEmpty())
        return geometry;
    geometry.end = double(history.last().date.toMSecsSinceEpoch());
    geometry.start = geometry.end - windowMs;

    // Not clamped: a point before `start` gets an x left of the plot. Values, in contrast, are
    // held between bottom and top by yOf.
    const auto xOf = [&](double ms) { return plot.left() + (ms - geometry.start) / windowMs * plot.width(); };
    const auto yOf = [&](double value) {
        const double share = std::clamp(value / geometry.yUpper, 0.0, 1.0);
        return plot.bottom() - share * plot.height();
    };

    // The values 1, 2, missing, 4 give one run of two points and one of a single point. The last
    // run has no gap after it, so it is added after the loop.
    const auto addRuns = [&](auto valueOf, QList<QList<QPointF>> &runs) {
        QList<QPointF> run;
        for (const MonitorHistoryPoint &point : history) {
            const std::optional<double> value = valueOf(point);
            if (!value) {
                if (!run.isEmpty())
                    runs << run;
                run.clear();
                continue;
            }
            run << QPointF(xOf(double(point.date.toMSecsSinceEpoch())), yOf(*value));
        }
        if (!run.isEmpty())
            runs << run;
    };
    addRuns([&](const MonitorHistoryPoint &p) { return trendValue(p, trend); }, geometry.primary);
    addRuns([&](const MonitorHistoryPoint &p) { return trendSecondaryValue(p, trend); }, geometry.secondary);

    for (double value : trendTickValues(geometry.yUpper, 3))
        geometry.yTicks << TrendTick{yOf(value), value};
    // Rounds up to the first multiple inside the window. A window from 50 000 to 110 000 gets
    // ticks at 60 000, 80 000 and 100 000.
    for (double ms = std::ceil(geometry.start / xTickStepMs) * xTickStepMs; ms <= geometry.end; ms += xTickStepMs)
        geometry.xTicks << TrendTick{xOf(ms), ms};
    return geometry;
}
