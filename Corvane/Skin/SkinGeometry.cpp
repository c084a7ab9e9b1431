#include "Skin/SkinGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
QList<QPointF> cutCorners(const QRectF &r, qreal c)
{
    return {
        {r.left() + c, r.top()},
        {r.right(), r.top()},
        {r.right(), r.bottom() - c},
        {r.right() - c, r.bottom()},
        {r.left(), r.bottom()},
        {r.left(), r.top() + c},
    };
}
} // namespace

QList<QPointF> ChamferShape::outline(const QRectF &rect) const
{
    return cutCorners(rect, cut);
}

QList<QPointF> ResonanceCutShape::outline(const QRectF &rect) const
{
    return cutCorners(rect, cut);
}

namespace SkinGeometry {

QList<qreal> stepsBelow(qreal extent, qreal step, qreal start)
{
    QList<qreal> out;
    if (step <= 0)
        return out;
    // Counting steps avoids drift from repeated addition.
    for (qsizetype i = 0;; ++i) {
        const qreal v = start + qreal(i) * step;
        if (!(v < extent))
            break;
        out << v;
    }
    return out;
}

QList<Quad> hazardStripes(const QSizeF &size, qreal period, qreal stripeWidth)
{
    const qreal w = size.width();
    const qreal h = size.height();
    QList<Quad> out;
    if (w <= 0 || h <= 0)
        return out;
    for (qreal x : stepsBelow(w, period, -h))
        out << Quad{QPointF(x, h), QPointF(x + h, 0), QPointF(x + h + stripeWidth, 0), QPointF(x + stripeWidth, h)};
    return out;
}

QList<QPointF> resonanceWave(const QSizeF &size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    constexpr double pi = std::numbers::pi;
    QList<QPointF> out;
    for (qsizetype i = 0;; ++i) {
        const qreal x = 2.0 * qreal(i);
        if (x > w)
            break;
        const double t = x / std::max(w, 1.0);
        const double e = 0.2 + 0.8 * (1.0 - 1.5 * std::abs(t - 0.5));
        const double y = 0.76 * h + 54.0 * e * std::sin(8.0 * pi * t + 0.5) + 8.0 * std::sin(21.0 * pi * t);
        out << QPointF(x, y);
    }
    return out;
}

QList<QPointF> backdropRivets(const QSizeF &size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    QList<QPointF> out{{18, 18}, {w - 18, 18}, {18, h - 18}, {w - 18, h - 18}};
    if (w - 60 > 90) {
        for (qreal x : stepsBelow(w - 60, 180, 90)) {
            out << QPointF(x, 18);
            out << QPointF(x, h - 18);
        }
    }
    return out;
}

QList<Tick> rulerTicks(qreal extent)
{
    QList<Tick> out;
    if (!(extent > 24))
        return out;
    for (qreal p : stepsBelow(extent, 12, 24)) {
        const auto k = qint64(p / 12);
        out << Tick{p, k % 5 == 0};
    }
    return out;
}

QList<QPointF> backdropScrews(const QSizeF &size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    return {{20, 20}, {w - 20, 20}, {20, h - 20}, {w - 20, h - 20}};
}

QList<QPointF> corners(const QSizeF &size)
{
    return {{0, 0}, {size.width(), 0}, {0, size.height()}, {size.width(), size.height()}};
}

std::array<qreal, 2> seamPositions(qreal width)
{
    return {0.22 * width, 0.78 * width};
}

Gear steamGear(const QSizeF &size)
{
    Gear g;
    g.centre = QPointF(0.8 * size.width(), 0.76 * size.height());
    g.radius = 0.2 * std::min(size.width(), size.height());
    g.hubRadius = 0.38 * g.radius;
    for (int i = 0; i < 16; ++i) {
        const double a = 2.0 * std::numbers::pi * i / 16.0;
        const QPointF dir(std::cos(a), std::sin(a));
        g.teeth << QLineF(g.centre + dir * (g.radius - 8), g.centre + dir * (g.radius + 8));
    }
    return g;
}

double progressFraction(double value, double total)
{
    if (!(total > 0) || !std::isfinite(value))
        return 0;
    return std::clamp(value / total, 0.0, 1.0);
}

int litSegments(double fraction, int count)
{
    int lit = 0;
    for (int i = 0; i < count; ++i)
        if (double(i) / double(count) < fraction)
            ++lit;
    return lit;
}

QList<QRectF> segmentRects(qreal width, qreal height, int count, qreal gap)
{
    QList<QRectF> out;
    if (count <= 0)
        return out;
    const qreal w = std::max<qreal>(0, (width - gap * (count - 1)) / count);
    for (int i = 0; i < count; ++i)
        out << QRectF(i * (w + gap), 0, w, height);
    return out;
}

} // namespace SkinGeometry
