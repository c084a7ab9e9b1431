#pragma once

#include "Models/MonitorTrend.h"

#include <QList>
#include <QPointF>
#include <QRectF>

// Where the trend chart draws: the last 60 seconds of the history up to its newest point
// across the plot, 0 to trendYUpperBound from bottom to top. A missing value breaks its line;
// a run of a single point is drawn as a dot.
struct TrendTick
{
    double position = 0; // x or y in the plot's coordinates
    double value = 0;    // y: the series value; x: milliseconds since 1970
};

struct TrendChartGeometry
{
    double yUpper = 1.0;
    double start = 0; // milliseconds since 1970, 60 s before `end`
    double end = 0;
    QList<QList<QPointF>> primary;
    QList<QList<QPointF>> secondary; // network upload only
    QList<TrendTick> yTicks;         // bottom to top
    QList<TrendTick> xTicks;         // left to right, on whole multiples of 20 s
};

TrendChartGeometry trendChartGeometry(const QList<MonitorHistoryPoint> &history, MonitorTrend trend,
                                      const QRectF &plot);

// About `desired` round steps (1, 2 or 5 × 10ⁿ) from 0 up to `upper`, both ends included
// when `upper` is itself a step.
QList<double> trendTickValues(double upper, int desired);
