#pragma once

#include <QLineF>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <array>
#include <optional>

// Outlines and decoration geometry of the skins, as plain points and lines in a drawing
// area whose origin is the top-leading corner (y grows downwards). Painting lives elsewhere.

// Rectangle with the top-leading and bottom-trailing corners cut at 45° by `cut` along both
// edges; the cut is used as given, never clamped. Six points, clockwise from (minX + cut, minY).
struct ChamferShape
{
    qreal cut = 0;
    QList<QPointF> outline(const QRectF &rect) const;
};

// The same outline, used for resonance cards and controls.
struct ResonanceCutShape
{
    qreal cut = 0;
    QList<QPointF> outline(const QRectF &rect) const;
};

// Frame marks of console panels: four open L-shaped brackets with 16-pt legs lying on the
// rectangle's edges, in the order top-left, top-right, bottom-right, bottom-left. Each runs
// leg end → corner → leg end; nothing joins one bracket to the next.
struct HUDCorners
{
    static constexpr qreal leg = 16;
    QList<std::array<QPointF, 3>> brackets(const QRectF &rect) const;
};

// Track and segment outline of the skinned segmented control. With a cut, the top-leading and
// bottom-trailing corners are cut by min(cut, half the shorter side); without one, a rounded
// rectangle of `radius`.
struct SegmentOutline
{
    qreal radius = 0;
    qreal cut = 0;
    qreal effectiveCut(const QRectF &rect) const;
    // Six points clockwise from (minX + c, minY); empty when there is no cut.
    QList<QPointF> cutOutline(const QRectF &rect) const;
};

// Cyberpunk panel: the top-trailing and bottom-leading corners cut at 45° by
// min(cut, half the shorter side). Six points clockwise from the top-leading corner.
struct CyberpunkPanelShape
{
    qreal cut = 0;
    QList<QPointF> outline(const QRectF &rect) const;
};

// Cyberpunk button: only the bottom-trailing corner cut, always by 8 (never clamped).
struct CyberpunkButtonShape
{
    static constexpr qreal cut = 8;
    QList<QPointF> outline(const QRectF &rect) const;
};

namespace SkinGeometry {

using Quad = std::array<QPointF, 4>;

// start, start + step, … for every value below `extent`; nothing when extent ≤ start.
QList<qreal> stepsBelow(qreal extent, qreal step, qreal start = 0);

// 45° stripes over a strip w × h rising to the right: for x = −h, −h + period, … while
// x < w, the quad (x, h) → (x + h, 0) → (x + h + stripe, 0) → (x + stripe, h).
QList<Quad> hazardStripes(const QSizeF &size, qreal period, qreal stripeWidth);

// The resonance wave: points for x = 0, 2, 4, … up to and including the width.
QList<QPointF> resonanceWave(const QSizeF &size);

// Rivets of the industrial and steam backdrops: four corners inset by 18, then pairs along
// the top and bottom edges at x = 90, 270, … below w − 60 (only when w − 60 > 90).
QList<QPointF> backdropRivets(const QSizeF &size);

// Ruler ticks of the precision backdrop along one edge: 24, 36, 48, … below `extent`
// (nothing when extent ≤ 24); every fifth twelve (60, 120, …) is major.
struct Tick
{
    qreal position;
    bool major;
};
QList<Tick> rulerTicks(qreal extent);

// Screws of the precision backdrop, 20 in from each corner.
QList<QPointF> backdropScrews(const QSizeF &size);

// The four corners of an area: (0, 0), (w, 0), (0, h), (w, h).
QList<QPointF> corners(const QSizeF &size);

// Panel seams of the industrial backdrop, at 22 % and 78 % of the width.
std::array<qreal, 2> seamPositions(qreal width);

// The faint brass gear of the steam backdrop.
struct Gear
{
    QPointF centre;
    qreal radius = 0;
    qreal hubRadius = 0;
    QList<QLineF> teeth; // 16 radial strokes from r − 8 to r + 8, the first pointing right
};
Gear steamGear(const QSizeF &size);

// Top-leading corner of a popover `size` big beside `anchor` (both in the coordinates of an
// area `bounds` big): `gap` past the anchor's trailing edge when it fits there, else `gap`
// before its leading edge, else over the anchor's trailing end; vertically centred on the
// anchor. Always kept `margin` inside the area where the area is big enough.
QPointF popoverPosition(const QRectF &anchor, const QSizeF &size, const QSizeF &bounds, qreal gap, qreal margin);

// Top-leading corner of a menu `size` big opened at `point` (both in the coordinates of an
// area `bounds` big), as a context menu opens at the pointer: its corner at the point, moved
// back towards the leading edge where it would pass the trailing one, and above the point
// where it would pass the bottom. Always kept `margin` inside the area where the area is big
// enough.
QPointF menuPositionAt(const QPointF &point, const QSizeF &size, const QSizeF &bounds, qreal margin);

// The stretch of an item `length` long (from `top` in a scrolling view's content) worth
// building or painting while the view shows `viewLength` from `viewTop`: the shown part and at
// least half a view more on each side, its ends on multiples of half a view, so that it moves
// only every half view of scrolling. Given as start and length inside the item; at least one
// unit long (the item's nearest end when none of it shows); the whole item when that is all
// it spans.
struct Stretch
{
    qreal start = 0;
    qreal length = 0;
};
Stretch shownStretch(qreal top, qreal length, qreal viewTop, qreal viewLength);

// Fill of a progress bar: value ÷ total limited to 0…1 when total > 0 and the value is
// finite, else 0.
double progressFraction(double value, double total);
// Segments i (0-based) with i ÷ count below the fraction.
int litSegments(double fraction, int count);
// Segments of a bar `width` wide, gaps between them and no outer margin; a width too small
// for the gaps gives zero-width segments.
QList<QRectF> segmentRects(qreal width, qreal height, int count, qreal gap);

// A row of `count` ticks `tickWidth` wide, `spacing` apart, centred on one line in a row as
// high as the major ticks; every `majorEvery`-th tick from the first is major.
QList<QRectF> tickRow(int count, qreal tickWidth, qreal spacing, int majorEvery, qreal majorHeight, qreal minorHeight);

// Stripes of the overview's hazard strip: for x = −8, 6, 20, … while x < w, the
// parallelogram (x, h) → (x + 5, 0) → (x + 11, 0) → (x + 6, h), 6 wide and leaning right.
QList<Quad> overviewHazardStripes(const QSizeF &size);

// The steam skin's machinery strip (width W, height H): flywheel centre X = W − 74 on the
// middle line m = H / 2, piston start S = max(0.4 W, 150).
struct BrassEngine
{
    qreal flywheelX = 0;
    qreal middle = 0;
    qreal pistonStart = 0;
    QRectF rod;              // (S, m − 4, max(X − S, 0), 8)
    QList<QRectF> cylinders; // at S + 12 and X − 65, each only beyond x = 150
    QRectF rim;              // flywheel rim circle, 76 across
    QRectF innerRing;        // 68 across
    QList<QLineF> spokes;    // six, 34 long, every 60° from 0°
    QRectF hub;              // 20 across
    QRectF pin;              // 8 across
    QList<QRectF> vents;     // twelve 3 × 7 slots from x = 22 every 6, 24 above the bottom
    std::array<QRectF, 2> rivets;
};
BrassEngine brassEngine(const QSizeF &size);

// Bar heights of the resonance overview backdrop, left to right.
const std::array<qreal, 20> &resonanceBarHeights();

// The overview gauge's dial in a w × h canvas: centre (w / 2, h / 2), radius
// R = min(w, h) / 2 − 9, angles clockwise on screen from the positive x axis (−90° is
// twelve o'clock); fractions of a turn start at twelve o'clock.
namespace Gauge {

constexpr int tickCount = 120;

QPointF centre(const QSizeF &size);
qreal radius(const QSizeF &size);

// What colours a tick of the mechanical dial.
struct TickColor
{
    enum Kind {
        category,   // the tint of category `index`
        emptyTrack, // no totals at all: secondary text at 0.18
        rest,       // beyond the last category, or not yet reached by the progress: 0.15
        accent,     // reached by the progress
    };
    Kind kind = rest;
    int index = -1;
    bool operator==(const TickColor &) const = default;
};

struct Tick
{
    QLineF line; // from the inner radius out to R
    bool major;  // every fifth tick is 15 long, the others 10
    TickColor color;
};

// The 120 ticks; tick i sits at f = (i + 0.5) / 120 of the turn. `bytes` are the category
// totals in drawing order; the whole is max(totalBytes, 1).
QList<Tick> ticks(const QSizeF &size, const QList<qint64> &bytes, qint64 totalBytes, std::optional<double> progress);
TickColor tickColor(double f, const QList<qint64> &bytes, qint64 totalBytes, std::optional<double> progress);

// One stroke of the segmented ring, in fractions of the turn (or of the octagon's perimeter).
struct Segment
{
    double from;
    double to;
    int index; // category index; −1 for the progress segment
};

// Ring segments: per category F = bytes / whole (negative as 0), drawn when F > 0 from
// E + g to E + F − g with g = min(F / 4, 0.005); with a progress p > 0 one segment from g to
// p − g instead. Ends are not clamped to the turn; segments with an end that is not a finite
// number are dropped.
QList<Segment> segments(const QList<qint64> &bytes, qint64 totalBytes, std::optional<double> progress);

// The eva octagon inscribed in the circle of radius R, vertices at −67.5° + 45° k, k = 0 … 7
// (flat edges on top and bottom), from the right end of the top edge.
std::array<QPointF, 8> octagon(const QPointF &centre, qreal radius);

// The part of a closed polygon between two fractions of its perimeter, measured from its
// first vertex in vertex order. Both ends are limited to 0…1; nothing when from ≥ to.
QList<QPointF> trimmedPolygon(const QList<QPointF> &vertices, double from, double to);

} // namespace Gauge

} // namespace SkinGeometry
