#include "Skin/SkinPainters.h"

#include "Skin/SkinGeometry.h"
#include "Skin/SkinPalette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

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

const QColor clear(0, 0, 0, 0);

QPen pen(const QColor &color, qreal width)
{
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
    QRadialGradient g(centre, end, centre, start);
    g.setColorAt(0, from);
    g.setColorAt(1, clear);
    p.fillRect(QRectF(QPointF(0, 0), size), premultiplied(g));
}

void gridPath(QPainter &p, const QSizeF &size, qreal step, const QColor &color, qreal width)
{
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

void disc(QPainter &p, const QPointF &centre, qreal diameter, const QColor &color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(centre, diameter / 2, diameter / 2);
}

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

    QLinearGradient glow(QPointF(size.width() / 2, 0), QPointF(size.width() / 2, size.height() / 2));
    glow.setColorAt(0, rgb(1.0, 0.42, 0, 0.12));
    glow.setColorAt(1, clear);
    p.fillRect(QRectF(QPointF(0, 0), size), premultiplied(glow));

    if (showsHazard)
        hazardStrip(p, QSizeF(size.width(), 4), rgb(1.0, 0.83, 0), Qt::black, 10, 4);
}

void resonanceBackdrop(QPainter &p, const QSizeF &size, AppSkin skin)
{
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
        for (qreal x : SkinGeometry::seamPositions(w)) {
            p.setPen(pen(rgb(0, 0, 0, 0.26), 2));
            p.drawLine(QPointF(x, 0), QPointF(x, h));
            p.setPen(pen(rgb(1, 1, 1, 0.035), 1));
            p.drawLine(QPointF(x + 2, 0), QPointF(x + 2, h));
        }
        for (const QPointF &c : SkinGeometry::backdropRivets(size))
            rivet(p, c, 6.4, QPointF(1.0, 1.5), rivetHead);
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
    default: break;
    }
}

void rivetCorners(QPainter &p, const QSizeF &size, const QColor &color)
{
    for (const QPointF &c : SkinGeometry::corners(size))
        rivet(p, c, 6.8, QPointF(1.0, 1.4), color);
}

void screwCorners(QPainter &p, const QSizeF &size, const QColor &color)
{
    for (const QPointF &c : SkinGeometry::corners(size))
        screw(p, c, 8, rgb(0, 0, 0, 0.14), rgb(1, 1, 1, 0.6), 2, faded(color, 0.7));
}

} // namespace SkinPainters
