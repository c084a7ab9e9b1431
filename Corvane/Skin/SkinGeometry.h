#pragma once

#include <QLineF>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <array>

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

// Fill of a progress bar: value ÷ total limited to 0…1 when total > 0 and the value is
// finite, else 0.
double progressFraction(double value, double total);
// Segments i (0-based) with i ÷ count below the fraction.
int litSegments(double fraction, int count);
// Segments of a bar `width` wide, gaps between them and no outer margin; a width too small
// for the gaps gives zero-width segments.
QList<QRectF> segmentRects(qreal width, qreal height, int count, qreal gap);

} // namespace SkinGeometry
