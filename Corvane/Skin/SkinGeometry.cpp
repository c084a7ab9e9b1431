/*
 * Computes shapes, decorations, dial parts and popup positions purely from the arguments, with no
 * state kept between calls. Repeated patterns take their positions from stepsBelow(), and the
 * shapes cut at top left and bottom right share cutCorners(). In the gauge, ticks() and segments()
 * read the same byte shares, one as coloured strokes and one as fractions of a turn, which
 * trimmedPolygon() can turn into a path along octagon(). Many guards are written as negated
 * comparisons so that a NaN also takes the early exit.
 */
#include "Skin/SkinGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// Relies on the caller for a sensible c: one longer than a side puts points outside the rectangle.
// Example: a 100 × 40 rectangle at the origin with c = 10 gives (10, 0), (100, 0), (100, 30), (90,
// 40), (0, 40), (0, 10).
QList<QPointF> cutCorners(const QRectF &r, qreal c)
{
    return {
        {r.left() + c, r.top()},     {r.right(), r.top()},   {r.right(), r.bottom() - c},
        {r.right() - c, r.bottom()}, {r.left(), r.bottom()}, {r.left(), r.top() + c},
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

QList<std::array<QPointF, 3>> HUDCorners::brackets(const QRectF &r) const
{
    return {
        {QPointF(r.left(), r.top() + leg), QPointF(r.left(), r.top()), QPointF(r.left() + leg, r.top())},
        {QPointF(r.right() - leg, r.top()), QPointF(r.right(), r.top()), QPointF(r.right(), r.top() + leg)},
        {QPointF(r.right(), r.bottom() - leg), QPointF(r.right(), r.bottom()), QPointF(r.right() - leg, r.bottom())},
        {QPointF(r.left() + leg, r.bottom()), QPointF(r.left(), r.bottom()), QPointF(r.left(), r.bottom() - leg)},
    };
}

qreal SegmentOutline::effectiveCut(const QRectF &rect) const
{
    if (!(cut > 0))
        return 0;
    // Example: a cut of 16 on a 100 × 20 rectangle becomes 10. The outer max keeps the cut at 0
    // when a side is negative.
    return std::max<qreal>(0, std::min(cut, std::min(rect.width(), rect.height()) / 2));
}

QList<QPointF> SegmentOutline::cutOutline(const QRectF &rect) const
{
    if (!(cut > 0))
        return {};
    return cutCorners(rect, effectiveCut(rect));
}

QList<QPointF> CyberpunkPanelShape::outline(const QRectF &r) const
{
    // Limited like SegmentOutline's cut, but on the other diagonal, so cutCorners() cannot supply
    // the points.
    const qreal c = std::max<qreal>(0, std::min(std::min(r.width(), r.height()) * 0.5, cut));
    return {
        {r.left(), r.top()},     {r.right() - c, r.top()},   {r.right(), r.top() + c},
        {r.right(), r.bottom()}, {r.left() + c, r.bottom()}, {r.left(), r.bottom() - c},
    };
}

QList<QPointF> CyberpunkButtonShape::outline(const QRectF &r) const
{
    return {
        {r.left(), r.top()},           {r.right(), r.top()},   {r.right(), r.bottom() - cut},
        {r.right() - cut, r.bottom()}, {r.left(), r.bottom()},
    };
}

namespace SkinGeometry {

QList<qreal> stepsBelow(qreal extent, qreal step, qreal start)
{
    QList<qreal> out;
    // A step that does not advance would never reach the extent, and the loop below would not end.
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
    // Starting at -h lets the first stripe reach the top left corner, since each leans right by h.
    // Example: w = 30, h = 10, period 12 gives x = -10, 2, 14, 26. The outer quads overhang the
    // strip at both ends.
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
        // The divisor is at least 1, so a zero width yields its single point at x = 0 instead of
        // dividing by zero.
        const double t = x / std::max(w, 1.0);
        // Envelope of the main wave: 1 in the middle (t = 0.5), falling in a straight line to 0.4
        // at both ends.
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
        // Positions are whole multiples of 12, so the division is exact: 24 gives 2, 48 gives 4,
        // and 60 gives 5, the first major tick.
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

Stretch shownStretch(qreal top, qreal length, qreal viewTop, qreal viewLength)
{
    if (!(length > 1) || !std::isfinite(top) || !std::isfinite(viewTop) || !(viewLength > 0))
        return {0, std::max<qreal>(0, length)};
    // Example: top 0, length 5000, a view of 400 at 1000. The step is 200, from is 1000 - 200 =
    // 800 and to is 800 + 400 + 600 = 1800. Scrolling to 1199 gives the same stretch; 1200 moves
    // it on by one step.
    const qreal step = std::max<qreal>(viewLength / 2, 32);
    const qreal shownFrom = viewTop - top;
    const qreal from = std::clamp(std::floor(shownFrom / step) * step - step, 0.0, length - 1);
    // Of the three extra steps, one lies before the view, one makes up for rounding down and one
    // lies after it. Limiting from to length - 1 above leaves room for the lower bound from + 1,
    // as std::clamp needs its bounds in order.
    const qreal to = std::clamp(from + viewLength + 3 * step, from + 1, length);
    return {from, to - from};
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
    // Rounds up: with 10 segments a fraction of 0.5 lights 5 and 0.51 lights 6, so the first
    // lights as soon as the fraction passes 0.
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
    // Example: width 100, 4 segments, gap 4 gives w = (100 - 12) / 4 = 22, at x = 0, 26, 52, 78,
    // ending exactly at 100.
    const qreal w = std::max<qreal>(0, (width - gap * (count - 1)) / count);
    for (int i = 0; i < count; ++i)
        out << QRectF(i * (w + gap), 0, w, height);
    return out;
}

QList<QRectF> tickRow(int count, qreal tickWidth, qreal spacing, int majorEvery, qreal majorHeight, qreal minorHeight)
{
    QList<QRectF> out;
    const qreal rowHeight = std::max(majorHeight, minorHeight);
    for (int i = 0; i < count; ++i) {
        // The first test also keeps a majorEvery of 0 out of the modulo; all ticks are minor then.
        const bool major = majorEvery > 0 && i % majorEvery == 0;
        const qreal h = major ? majorHeight : minorHeight;
        out << QRectF(i * (tickWidth + spacing), (rowHeight - h) / 2, tickWidth, h);
    }
    return out;
}

QList<Quad> overviewHazardStripes(const QSizeF &size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    QList<Quad> out;
    if (h <= 0)
        return out;
    // The lean is 5 whatever the height, unlike the 45° of hazardStripes(). Starting at -8, the
    // first stripe still shows at the top, from 0 to 3.
    for (qreal x : stepsBelow(w, 14, -8))
        out << Quad{QPointF(x, h), QPointF(x + 5, 0), QPointF(x + 11, 0), QPointF(x + 6, h)};
    return out;
}

BrassEngine brassEngine(const QSizeF &size)
{
    const qreal W = size.width();
    const qreal H = size.height();
    BrassEngine e;
    e.flywheelX = W - 74;
    e.middle = H * 0.5;
    e.pistonStart = std::max<qreal>(0.4 * W, 150);
    const qreal X = e.flywheelX;
    const qreal m = e.middle;
    const qreal S = e.pistonStart;
    e.rod = QRectF(S, m - 4, std::max<qreal>(X - S, 0), 8);
    // pistonStart is at least 150, so the first cylinder passes the test; the second needs W above
    // 289. Example: W = 250 gives X - 65 = 111, and only the cylinder at 162 is drawn.
    for (qreal p : {S + 12, X - 65})
        if (p > 150)
            e.cylinders << QRectF(p, m - 17, 22, 34);
    e.rim = QRectF(X - 38, m - 38, 76, 76);
    e.innerRing = QRectF(X - 34, m - 34, 68, 68);
    for (int k = 0; k < 6; ++k) {
        const double a = k * 60.0 * std::numbers::pi / 180.0;
        e.spokes << QLineF(QPointF(X, m), QPointF(X + 34 * std::cos(a), m + 34 * std::sin(a)));
    }
    e.hub = QRectF(X - 10, m - 10, 20, 20);
    e.pin = QRectF(X - 4, m - 4, 8, 8);
    const qreal ventY = std::trunc(H) - 24;
    for (int k = 0; k < 12; ++k)
        e.vents << QRectF(22 + 6 * k, ventY, 3, 7);
    e.rivets = {QRectF(6, 6, 4, 4), QRectF(W - 10, H - 10, 4, 4)};
    return e;
}

const std::array<qreal, 20> &resonanceBarHeights()
{
    static constexpr std::array<qreal, 20> heights{17, 26, 12, 40, 58, 34, 72, 92, 52, 30,
                                                   68, 42, 22, 56, 36, 16, 31, 13, 24, 11};
    return heights;
}

namespace Gauge {

QPointF centre(const QSizeF &size)
{
    return {size.width() / 2, size.height() / 2};
}

qreal radius(const QSizeF &size)
{
    return std::min(size.width(), size.height()) / 2 - 9;
}

TickColor tickColor(double f, const QList<qint64> &bytes, qint64 totalBytes, std::optional<double> progress)
{
    if (progress)
        return {*progress >= f ? TickColor::accent : TickColor::rest, -1};
    if (bytes.isEmpty())
        return {TickColor::emptyTrack, -1};
    const double whole = double(std::max<qint64>(totalBytes, 1));
    double sum = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // The first category whose running share reaches f wins. Example: bytes {30, 50} of 100
        // give running shares 0.3 and 0.8, so f = 0.5 takes index 1 and f = 0.9 falls through to
        // rest.
        sum += double(bytes[i]) / whole;
        if (sum >= f)
            return {TickColor::category, int(i)};
    }
    return {TickColor::rest, -1};
}

QList<Tick> ticks(const QSizeF &size, const QList<qint64> &bytes, qint64 totalBytes, std::optional<double> progress)
{
    const QPointF c = centre(size);
    const qreal R = radius(size);
    QList<Tick> out;
    out.reserve(tickCount);
    for (int i = 0; i < tickCount; ++i) {
        // The half step puts each tick in the middle of its slot, so f stays strictly between 0
        // and 1: a progress of 0 reaches no tick and 1 reaches all.
        const double f = (i + 0.5) / tickCount;
        const double a = (f * 360.0 - 90.0) * std::numbers::pi / 180.0;
        const bool major = i % 5 == 0;
        const qreal inner = R - (major ? 15 : 10);
        const QPointF dir(std::cos(a), std::sin(a));
        out << Tick{QLineF(c + dir * inner, c + dir * R), major, tickColor(f, bytes, totalBytes, progress)};
    }
    return out;
}

QList<Segment> segments(const QList<qint64> &bytes, qint64 totalBytes, std::optional<double> progress)
{
    QList<Segment> out;
    const auto add = [&out](double start, double fraction, int index) {
        // Taking at most a quarter from each end leaves a tiny share at least half its length.
        // Example: 0.01 from 0 is drawn from 0.0025 to 0.0075.
        const double gap = std::min(fraction * 0.25, 0.005);
        const Segment s{start + gap, start + fraction - gap, index};
        if (std::isfinite(s.from) && std::isfinite(s.to))
            out << s;
    };
    if (progress) {
        if (*progress > 0)
            add(0, *progress, -1);
        return out;
    }
    const double whole = double(std::max<qint64>(totalBytes, 1));
    double start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const double fraction = std::max(0.0, double(bytes[i]) / whole);
        // Skipped categories still count in i, so index keeps pointing into bytes. Example: {25,
        // 0, 50} of 100 gives 0.005 to 0.245 with index 0, then 0.255 to 0.745 with index 2.
        if (fraction > 0)
            add(start, fraction, int(i));
        start += fraction;
    }
    return out;
}

std::array<QPointF, 8> octagon(const QPointF &centre, qreal radius)
{
    std::array<QPointF, 8> out;
    for (int k = 0; k < 8; ++k) {
        const double a = (-67.5 + 45.0 * k) * std::numbers::pi / 180.0;
        out[size_t(k)] = centre + QPointF(radius * std::cos(a), radius * std::sin(a));
    }
    return out;
}

QList<QPointF> trimmedPolygon(const QList<QPointF> &vertices, double from, double to)
{
    QList<QPointF> out;
    // NaN has to be caught here, as std::clamp would pass it on.
    if (vertices.size() < 2 || std::isnan(from) || std::isnan(to))
        return out;
    from = std::clamp(from, 0.0, 1.0);
    to = std::clamp(to, 0.0, 1.0);
    if (from >= to)
        return out;
    const qsizetype n = vertices.size();
    QList<double> lengths;
    double perimeter = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const double l = QLineF(vertices[i], vertices[(i + 1) % n]).length();
        lengths << l;
        perimeter += l;
    }
    if (!(perimeter > 0))
        return out;
    const double start = from * perimeter;
    const double end = to * perimeter;
    // Ends that land on a vertex within rounding stay on that vertex.
    const double slack = perimeter * 1e-12;
    double walked = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const double edgeStart = walked;
        const double edgeEnd = walked + lengths[i];
        walked = edgeEnd;
        // Besides edges before the start this skips zero-length ones, by whose length at() would
        // divide.
        if (edgeEnd <= start + slack || lengths[i] <= 0)
            continue;
        if (edgeStart >= end - slack)
            break;
        const QLineF edge(vertices[i], vertices[(i + 1) % n]);
        const auto at = [&](double distance) { return edge.pointAt((distance - edgeStart) / lengths[i]); };
        // Only the first edge reached adds a start point; later edges continue from the last end.
        // Example: on a unit square from (0, 0) via (1, 0), the fractions 0.125 to 0.5 are
        // distances 0.5 to 2 and give (0.5, 0), (1, 0), (1, 1).
        if (out.isEmpty())
            out << at(std::max(start, edgeStart));
        out << at(std::min(end, edgeEnd));
    }
    return out;
}

} // namespace Gauge

QPointF popoverPosition(const QRectF &anchor, const QSizeF &size, const QSizeF &bounds, qreal gap, qreal margin)
{
    const auto clamp = [margin](qreal value, qreal extent, qreal room) {
        // Too big for the room: pinned at the margin, overflowing at the far end.
        return std::max(margin, std::min(value, room - margin - extent));
    };
    qreal x = anchor.right() + gap;
    if (x + size.width() > bounds.width() - margin) {
        const qreal before = anchor.left() - gap - size.width();
        // Example: bounds 800 wide, anchor from 700 to 740, size 200, gap 8, margin 10. The
        // trailing side would end at 948, past 790, so x becomes 700 - 8 - 200 = 492.
        x = before >= margin ? before : anchor.right() - size.width();
    }
    const qreal y = anchor.center().y() - size.height() / 2;
    return {clamp(x, size.width(), bounds.width()), clamp(y, size.height(), bounds.height())};
}

QPointF menuPositionAt(const QPointF &point, const QSizeF &size, const QSizeF &bounds, qreal margin)
{
    const qreal x = std::max(margin, std::min(point.x(), bounds.width() - margin - size.width()));
    qreal y = point.y();
    // Vertically the menu flips instead of sliding. Example: height 200 at y = 500 in bounds of
    // 600 with margin 10 would end at 700, so it opens at 300. If the flip passes the top, the
    // limit below brings it back.
    if (y + size.height() > bounds.height() - margin)
        y = point.y() - size.height();
    return {x, std::max(margin, std::min(y, bounds.height() - margin - size.height()))};
}

} // namespace SkinGeometry
