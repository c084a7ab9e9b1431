/*
 * Paints the skin decorations onto a painter the caller supplies, in layers from the ground up:
 * fills and glows first, then lines and grids, then fittings and hazard strips. Positions come
 * from SkinGeometry and skin colours from the palette records, while stroke widths and tints are
 * fixed here, in the painter's units. Small helpers share the pens, glows and discs. The painter's
 * pen and brush are shared state: several functions leave them changed, so each step sets what it
 * needs or relies on the step just before it.
 */
#include "Skin/SkinPainters.h"

#include "Skin/SkinGeometry.h"
#include "Skin/SkinPalette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

namespace SkinPainters {

namespace {
QColor rgb(double r, double g, double b, double a = 1.0)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

QColor faded(QColor c, double opacity)
{
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

// Transparent black adds no colour in a premultiplied blend, so it can end a glow of any tint.
const QColor clear(0, 0, 0, 0);

QPen pen(const QColor &color, qreal width)
{
    // QPen's default square cap would lengthen each line by half its width at both ends; the flat
    // cap stops it exactly at its end points.
    QPen p(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    p.setMiterLimit(10);
    return p;
}

// Qt's default colour interpolation blends premultiplied colours, so fading to clear never
// passes through grey; this only names that at the call sites.
template <typename G>
G premultiplied(G gradient)
{
    gradient.setInterpolationMode(QGradient::ColorInterpolation);
    return gradient;
}

// A glow from `from` at distance `start` to clear at distance `end` around `centre`.
void radialGlow(QPainter &p, const QSizeF &size, const QPointF &centre, const QColor &from, qreal start, qreal end)
{
    // The focal radius is where stop 0 lies, so the colour is at full strength inside `start`.
    // With 10 and 520, an opacity of 0.1 has dropped to 0.05 at distance 265, and beyond 520 the
    // last stop keeps the area clear.
    QRadialGradient g(centre, end, centre, start);
    g.setColorAt(0, from);
    g.setColorAt(1, clear);
    p.fillRect(QRectF(QPointF(0, 0), size), premultiplied(g));
}

void gridPath(QPainter &p, const QSizeF &size, qreal step, const QColor &color, qreal width)
{
    // One path stroked once gives the crossings the same tint as the lines, even with a
    // translucent colour.
    QPainterPath path;
    for (qreal x : SkinGeometry::stepsBelow(size.width(), step)) {
        path.moveTo(x, 0);
        path.lineTo(x, size.height());
    }
    for (qreal y : SkinGeometry::stepsBelow(size.height(), step)) {
        path.moveTo(0, y);
        path.lineTo(size.width(), y);
    }
    p.strokePath(path, pen(color, width));
}

// Leaves the pen off and the brush set; rivet() relies on the missing pen for its highlight.
void disc(QPainter &p, const QPointF &centre, qreal diameter, const QColor &color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(centre, diameter / 2, diameter / 2);
}

// The shadow goes down first, so a translucent head lets it show through. The highlight has a
// fixed size whatever the diameter: its centre lies 0.3 left of and 0.5 above the rivet's.
void rivet(QPainter &p, const QPointF &c, qreal diameter, const QPointF &shadowOffset, const QColor &head)
{
    disc(p, c + shadowOffset, diameter, rgb(0, 0, 0, 0.35));
    disc(p, c, diameter, head);
    p.setBrush(rgb(1, 1, 1, 0.55));
    p.drawEllipse(QRectF(c.x() - 1.2, c.y() - 1.4, 1.8, 1.8));
}

void screw(QPainter &p, const QPointF &c, qreal diameter, const QColor &body, const QColor &rim, qreal slot,
           const QColor &slotColor)
{
    disc(p, c, diameter, body);
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(rim, 1));
    // The rim runs 1 inside the edge: a diameter of 10 gives radius 4, and the line of width 1
    // covers 3.5 to 4.5, within the disc's 5. `slot` is half the length of each arm pair, so 2.5
    // makes a cross 5 wide.
    const qreal r = diameter / 2 - 1;
    p.drawEllipse(c, r, r);
    QPainterPath cross;
    cross.moveTo(c.x() - slot, c.y());
    cross.lineTo(c.x() + slot, c.y());
    cross.moveTo(c.x(), c.y() - slot);
    cross.lineTo(c.x(), c.y() + slot);
    p.strokePath(cross, pen(slotColor, 0.8));
}
} // namespace

void hazardStrip(QPainter &p, const QSizeF &size, const QColor &ground, const QColor &stripe, qreal period,
                 qreal stripeWidth)
{
    if (size.width() <= 0 || size.height() <= 0)
        return;
    p.fillRect(QRectF(QPointF(0, 0), size), ground);
    QPainterPath path;
    // Stripes that overlap stay solid under the winding rule, whereas the odd-even default would
    // leave holes where two of them cross.
    path.setFillRule(Qt::WindingFill);
    for (const auto &q : SkinGeometry::hazardStripes(size, period, stripeWidth)) {
        path.moveTo(q[0]);
        path.lineTo(q[1]);
        path.lineTo(q[2]);
        path.lineTo(q[3]);
        path.closeSubpath();
    }
    p.fillPath(path, stripe);
}

void cyberpunkLayer(QPainter &p, const QSizeF &size)
{
    gridPath(p, size, 16, rgb(0, 0.9, 1.0, 0.045), 0.5);
    radialGlow(p, size, QPointF(0, 0), rgb(0, 0.9, 1.0, 0.1), 10, 520);
}

void evaLayer(QPainter &p, const QSizeF &size, bool showsHazard)
{
    QPainterPath lines;
    for (qreal y : SkinGeometry::stepsBelow(size.height(), 4)) {
        lines.moveTo(0, y);
        lines.lineTo(size.width(), y);
    }
    p.strokePath(lines, pen(rgb(0, 0, 0, 0.16), 1));

    // The gradient ends at half the height, and the area below keeps its last stop, which is
    // clear.
    QLinearGradient glow(QPointF(size.width() / 2, 0), QPointF(size.width() / 2, size.height() / 2));
    glow.setColorAt(0, rgb(1.0, 0.42, 0, 0.12));
    glow.setColorAt(1, clear);
    p.fillRect(QRectF(QPointF(0, 0), size), premultiplied(glow));

    // Drawn last, so that neither the scan lines nor the glow tint the strip.
    if (showsHazard)
        hazardStrip(p, QSizeF(size.width(), 4), rgb(1.0, 0.83, 0), Qt::black, 10, 4);
}

void resonanceBackdrop(QPainter &p, const QSizeF &size, AppSkin skin)
{
    // The colours are resolved against fixed values instead of the caller's appearance, so this
    // layer looks the same in light and dark mode.
    const SystemColors dark{QColor(), QColor(), true};
    const QColor window = resolve(paletteRecord(skin).windowBackground, dark);
    const QColor accent = resolve(paletteRecord(skin).accent, dark);
    const QRectF area(QPointF(0, 0), size);

    QLinearGradient base(QPointF(size.width() / 2, 0), QPointF(size.width(), size.height()));
    base.setColorAt(0, window);
    base.setColorAt(1, rgb(0.025, 0.052, 0.068));
    p.fillRect(area, premultiplied(base));

    radialGlow(p, size, QPointF(size.width(), 0), faded(accent, 0.1), 10, 620);

    // Each grid line is stroked on its own, so crossings read slightly brighter.
    const QPen gridPen = pen(faded(accent, 0.035), 0.5);
    p.setPen(gridPen);
    for (qreal x : SkinGeometry::stepsBelow(size.width(), 24))
        p.drawLine(QPointF(x, 0), QPointF(x, size.height()));
    for (qreal y : SkinGeometry::stepsBelow(size.height(), 24))
        p.drawLine(QPointF(0, y), QPointF(size.width(), y));

    const QList<QPointF> wave = SkinGeometry::resonanceWave(size);
    // A line needs two points; the check also keeps first() from being called on an empty list.
    if (wave.size() > 1) {
        QPainterPath path(wave.first());
        for (qsizetype i = 1; i < wave.size(); ++i)
            path.lineTo(wave[i]);
        p.strokePath(path, pen(faded(accent, 0.1), 1));
    }
}

void mechanicalBackdrop(QPainter &p, const QSizeF &size, AppSkin skin, bool showsHazard)
{
    const qreal w = size.width();
    const qreal h = size.height();
    const QRectF area(QPointF(0, 0), size);
    // Precision swaps the balance: its white sheen is stronger, its shade weaker, and its fine
    // lines are dark where the other skins get light ones.
    const bool precision = skin == AppSkin::precision;

    QLinearGradient sheen(area.topLeft(), area.bottomRight());
    sheen.setColorAt(0, rgb(1, 1, 1, precision ? 0.3 : 0.035));
    sheen.setColorAt(0.5, clear);
    sheen.setColorAt(1, rgb(0, 0, 0, precision ? 0.06 : 0.22));
    p.fillRect(area, premultiplied(sheen));

    if (h > 0) {
        p.setPen(pen(precision ? rgb(0, 0, 0, 0.035) : rgb(1, 1, 1, 0.022), 1));
        for (qreal y : SkinGeometry::stepsBelow(h, 3))
            p.drawLine(QPointF(0, y), QPointF(w, y));
    }

    const QColor rivetHead = rgb(0.52, 0.55, 0.57, 0.65);
    switch (skin) {
    case AppSkin::industrial: {
        // Each seam is a dark line covering x - 1 to x + 1 with a faint light one from x + 1.5 to
        // x + 2.5, which together read as a groove.
        for (qreal x : SkinGeometry::seamPositions(w)) {
            p.setPen(pen(rgb(0, 0, 0, 0.26), 2));
            p.drawLine(QPointF(x, 0), QPointF(x, h));
            p.setPen(pen(rgb(1, 1, 1, 0.035), 1));
            p.drawLine(QPointF(x + 2, 0), QPointF(x + 2, h));
        }
        for (const QPointF &c : SkinGeometry::backdropRivets(size))
            rivet(p, c, 6.4, QPointF(1.0, 1.5), rivetHead);
        // Only this skin draws the strip here; precision and steam ignore showsHazard.
        if (showsHazard) {
            const QColor accent = resolve(paletteRecord(skin).accent, SystemColors{QColor(), QColor(), true});
            hazardStrip(p, QSizeF(w, 4), accent, Qt::black, 14, 5);
        }
        break;
    }
    case AppSkin::precision: {
        const QColor tick = rgb(0, 0, 0, 0.16);
        for (const auto &t : SkinGeometry::rulerTicks(w)) {
            p.setPen(pen(tick, t.major ? 1.2 : 0.7));
            p.drawLine(QPointF(t.position, 0), QPointF(t.position, t.major ? 14 : 7));
        }
        for (const auto &t : SkinGeometry::rulerTicks(h)) {
            p.setPen(pen(tick, t.major ? 1.2 : 0.7));
            p.drawLine(QPointF(0, t.position), QPointF(t.major ? 14 : 7, t.position));
        }
        for (const QPointF &c : SkinGeometry::backdropScrews(size))
            screw(p, c, 10, rgb(0, 0, 0, 0.16), rgb(1, 1, 1, 0.65), 2.5, rgb(0, 0, 0, 0.4));
        break;
    }
    case AppSkin::steam: {
        const QColor brass = rgb(1.0, 0.698, 0.29, 0.075);
        const SkinGeometry::Gear gear = SkinGeometry::steamGear(size);
        // Without this the ellipses would be filled with whatever brush the painter last held.
        p.setBrush(Qt::NoBrush);
        p.setPen(pen(brass, 10));
        p.drawEllipse(gear.centre, gear.radius, gear.radius);
        p.setPen(pen(brass, 8));
        for (const QLineF &tooth : gear.teeth)
            p.drawLine(tooth);
        p.setPen(pen(brass, 6));
        p.drawEllipse(gear.centre, gear.hubRadius, gear.hubRadius);
        radialGlow(p, size, QPointF(w, 0), rgb(1.0, 0.6, 0.22, 0.1), 10, 560);
        for (const QPointF &c : SkinGeometry::backdropRivets(size))
            rivet(p, c, 6.4, QPointF(1.0, 1.5), rivetHead);
        break;
    }
    // Other skins get just the sheen and the fine lines.
    default:
        break;
    }
}

void rivetCorners(QPainter &p, const QSizeF &size, const QColor &color)
{
    // A rivet's radius is 3.4 and its shadow sits 1.4 lower, so it reaches 4.8 past the corner,
    // just inside the default overhang of 5 in CornerFittings. A larger rivet needs a larger
    // overhang to stay within the item.
    for (const QPointF &c : SkinGeometry::corners(size))
        rivet(p, c, 6.8, QPointF(1.0, 1.4), color);
}

void screwCorners(QPainter &p, const QSizeF &size, const QColor &color)
{
    for (const QPointF &c : SkinGeometry::corners(size))
        screw(p, c, 8, rgb(0, 0, 0, 0.14), rgb(1, 1, 1, 0.6), 2, faded(color, 0.7));
}

void hudCorners(QPainter &p, const QRectF &rect, const QColor &color, qreal lineWidth)
{
    QPainterPath path;
    // Each bracket is one open line through three points, so its corner gets a mitred join; two
    // separate lines with flat caps would leave a notch there.
    for (const auto &bracket : HUDCorners{}.brackets(rect)) {
        path.moveTo(bracket[0]);
        path.lineTo(bracket[1]);
        path.lineTo(bracket[2]);
    }
    p.strokePath(path, pen(color, lineWidth));
}

namespace {
// Resolves a palette colour at the given opacity, again with fixed values in place of the current
// appearance.
QColor overview(const SkinColor &color, double opacity = 1.0)
{
    return resolve(color.at(opacity), SystemColors{QColor(), QColor(), true});
}

void fillQuads(QPainter &p, const QList<SkinGeometry::Quad> &quads, const QColor &color)
{
    // A single path keeps a translucent colour even: quads filled one by one would darken where
    // they overlap.
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (const auto &q : quads) {
        path.moveTo(q[0]);
        path.lineTo(q[1]);
        path.lineTo(q[2]);
        path.lineTo(q[3]);
        path.closeSubpath();
    }
    p.fillPath(path, color);
}
} // namespace

void cyberpunkOverview(QPainter &p, const QSizeF &size)
{
    const QRectF area(QPointF(0, 0), size);
    p.fillRect(area, overview(OverviewPalette::cyberpunkBackground()));
    gridPath(p, size, 24, overview(OverviewPalette::cyberpunkPink(), 0.045), 0.5);
    QLinearGradient glow(area.topLeft(), area.bottomRight());
    glow.setColorAt(0, overview(OverviewPalette::cyberpunkPink(), 0.055));
    glow.setColorAt(1, clear);
    p.fillRect(area, premultiplied(glow));
}

void syncTerminalOverview(QPainter &p, const QSizeF &size)
{
    const QRectF area(QPointF(0, 0), size);
    p.fillRect(area, overview(OverviewPalette::evaBackground()));
    QPainterPath lines;
    for (qreal y : SkinGeometry::stepsBelow(size.height(), 4)) {
        lines.moveTo(0, y);
        lines.lineTo(size.width(), y);
    }
    p.strokePath(lines, pen(rgb(0, 0, 0, 0.17), 1));
    // Both ends share the same x, so the glow runs straight down and is gone at half the height.
    QLinearGradient glow(QPointF(size.width() / 2, 0), area.center());
    glow.setColorAt(0, overview(OverviewPalette::evaOrange(), 0.04));
    glow.setColorAt(1, clear);
    p.fillRect(area, premultiplied(glow));
}

void overviewHazardStrip(QPainter &p, const QSizeF &size, const QColor &ground)
{
    if (size.width() <= 0 || size.height() <= 0)
        return;
    p.fillRect(QRectF(QPointF(0, 0), size), ground);
    fillQuads(p, SkinGeometry::overviewHazardStripes(size), rgb(0, 0, 0, 0.8));
}

void brassEngine(QPainter &p, const QSizeF &size, const QColor &brass, bool watermark)
{
    const qreal W = size.width();
    const qreal H = size.height();
    if (W <= 0 || H <= 0)
        return;
    // A watermark leaves out the plate and its two borders, so the engine lies directly on what is
    // already painted.
    if (!watermark) {
        const QRectF plate(QPointF(0, 0), size);
        QPainterPath outer;
        outer.addRoundedRect(plate, 6, 6);
        QLinearGradient metal(QPointF(W / 2, 0), QPointF(W / 2, H));
        metal.setColorAt(0, rgb(0.19, 0.18, 0.14));
        metal.setColorAt(1, rgb(0.14, 0.15, 0.12));
        p.fillPath(outer, metal);
        p.strokePath(outer, pen(faded(brass, 0.65), 1));
        QPainterPath inner;
        inner.addRoundedRect(plate.adjusted(8, 8, -8, -8), 3, 3);
        p.strokePath(inner, pen(faded(brass, 0.18), 1));
    }

    const SkinGeometry::BrassEngine e = SkinGeometry::brassEngine(size);
    const qreal m = e.middle;
    {
        QPainterPath rod;
        rod.addRoundedRect(e.rod, 2, 2);
        // Shades only across the 8 units around the middle line, from brass above to
        // half-transparent black below; parts of the rod further out keep the nearer end colour.
        QLinearGradient shade(QPointF(0, m - 4), QPointF(0, m + 4));
        shade.setColorAt(0, brass);
        shade.setColorAt(1, rgb(0, 0, 0, 0.5));
        p.fillPath(rod, premultiplied(shade));
    }
    for (const QRectF &c : e.cylinders) {
        QPainterPath body;
        body.addRoundedRect(c, 3, 3);
        p.fillPath(body, faded(brass, 0.7));
        QPainterPath bore;
        // The stroke is centred 3 inside the cylinder and 2 wide, so it covers 2 to 4 from the
        // edge.
        bore.addRoundedRect(c.adjusted(3, 3, -3, -3), 2, 2);
        p.strokePath(bore, pen(rgb(0, 0, 0, 0.5), 2));
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(brass, 6));
    p.drawEllipse(e.rim);
    p.setPen(pen(faded(brass, 0.3), 1));
    p.drawEllipse(e.innerRing);
    // Rounds the ends that pen() makes flat; the hub and pin come later so that they lie over the
    // spokes.
    QPen spoke = pen(faded(brass, 0.8), 5);
    spoke.setCapStyle(Qt::RoundCap);
    p.setPen(spoke);
    for (const QLineF &line : e.spokes)
        p.drawLine(line);
    p.setPen(Qt::NoPen);
    p.setBrush(brass);
    p.drawEllipse(e.hub);
    p.setBrush(rgb(0, 0, 0, 0.65));
    p.drawEllipse(e.pin);
    for (const QRectF &vent : e.vents)
        p.fillRect(vent, rgb(0, 0, 0, 0.45));
    // Back to brass after the dark pin. The pen is still off from the hub, so these are plain
    // dots, and the loop variable hides the rivet() helper.
    p.setBrush(brass);
    for (const QRectF &rivet : e.rivets)
        p.drawEllipse(rivet);
}

void resonanceOverview(QPainter &p, const QSizeF &size, const QColor &gold)
{
    const qreal w = size.width();
    const qreal h = size.height();
    // Puts back the caller's clip, pen and brush at the end. The clip is needed because both
    // circles reach past the bottom edge.
    p.save();
    p.setClipRect(QRectF(QPointF(0, 0), size));
    p.setBrush(Qt::NoBrush);
    // Circles framed at the bottom-trailing corner, then offset outwards.
    p.setPen(pen(faded(gold, 0.13), 1));
    // The frame starts at (w - 215, h - 90), which puts the centre at (w - 85, h + 40), below the
    // area. The larger circle's centre is (w - 84.5, h + 39.5), so the two are almost concentric.
    p.drawEllipse(QRectF(w - 260 + 45, h - 260 + 170, 260, 260));
    p.setPen(pen(faded(gold, 0.08), 1));
    p.drawEllipse(QRectF(w - 305 + 68, h - 305 + 192, 305, 305));
    // Level bars, 2 wide every 9, centred on one line, 15 in from the trailing edge.
    const auto &heights = SkinGeometry::resonanceBarHeights();
    // The list must not be empty, because max_element would then return its end, which can't be
    // dereferenced.
    const qreal rowHeight = *std::max_element(heights.begin(), heights.end());
    // The step of 9 is a bar of 2 and a gap of 7, with no gap after the last bar. Three bars would
    // take 20, start at w - 35, w - 26 and w - 17, and end at w - 15.
    const qreal rowWidth = heights.size() * 2 + (heights.size() - 1) * 7;
    // Half the tallest bar above the bottom edge, so that bar just touches the edge and the
    // shorter ones float above it.
    const qreal middle = h - rowHeight / 2;
    qreal x = w - 15 - rowWidth;
    QPainterPath bars;
    for (qreal barHeight : heights) {
        bars.addRect(QRectF(x, middle - barHeight / 2, 2, barHeight));
        x += 9;
    }
    p.fillPath(bars, faded(gold, 0.2));
    p.restore();
}

} // namespace SkinPainters
