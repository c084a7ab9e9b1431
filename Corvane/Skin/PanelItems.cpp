/*
 * Paints the drop-down panels' line grids, glows, ring gauges and sparklines. The property setters
 * come from one macro that compares, stores, requests a repaint and then emits changed(), so
 * writing an equal value does nothing. Each paint method works out its geometry from the current
 * size and properties, and returns early when there is nothing to draw. The static helpers
 * spanDegrees() and points() do their arithmetic without a painter.
 */
#include "Skin/PanelItems.h"

#include "Skin/SkinGeometry.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

namespace {

template <typename T>
bool assign(T &member, const T &value)
{
    // The comparison is exact, so the smallest numeric difference counts as a change; NaN never
    // equals itself and repaints on every write.
    if (member == value)
        return false;
    member = value;
    return true;
}

// Flat caps end a line exactly at its end points, where Qt's default square cap would add half the
// width at each end.
QPen linePen(const QColor &color, qreal width, Qt::PenCapStyle cap = Qt::FlatCap)
{
    QPen pen(color, width);
    pen.setCapStyle(cap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

} // namespace

#define PANEL_SETTER(Class, name, member, Type)                                                                        \
    void Class::name(Type value)                                                                                       \
    {                                                                                                                  \
        if (assign(member, std::remove_cvref_t<Type>(value))) {                                                        \
            update();                                                                                                  \
            emit changed();                                                                                            \
        }                                                                                                              \
    }

PanelLines::PanelLines(QQuickItem *parent) : ImagePaintedItem(parent)
{
    setAntialiasing(true);
}

void PanelLines::paint(QPainter *painter)
{
    const qreal w = width();
    const qreal h = height();
    if (w <= 0 || h <= 0)
        return;
    QPainterPath path;
    for (qreal x : SkinGeometry::stepsBelow(w, m_columnStep)) {
        path.moveTo(x, 0);
        path.lineTo(x, h);
    }
    for (qreal y : SkinGeometry::stepsBelow(h, m_rowStep)) {
        path.moveTo(0, y);
        path.lineTo(w, y);
    }
    // Strokes are centred on their coordinates: at width 1, a line at x = 0 covers -0.5 to 0.5, so
    // half of it lies outside the item.
    painter->setRenderHint(QPainter::Antialiasing);
    painter->strokePath(path, linePen(m_color, m_lineWidth));
}

PANEL_SETTER(PanelLines, setColumnStep, m_columnStep, qreal)
PANEL_SETTER(PanelLines, setRowStep, m_rowStep, qreal)
PANEL_SETTER(PanelLines, setColor, m_color, const QColor &)
PANEL_SETTER(PanelLines, setLineWidth, m_lineWidth, qreal)

PanelGlow::PanelGlow(QQuickItem *parent) : ImagePaintedItem(parent)
{
    setAntialiasing(true);
}

void PanelGlow::paint(QPainter *painter)
{
    // The radius check also protects the division below.
    if (width() <= 0 || height() <= 0 || m_endRadius <= 0)
        return;
    QRadialGradient gradient(m_center, m_endRadius);
    // Gradient stops are fractions of the end radius: radii of 20 and 100 give 0.2, so the inner
    // fifth keeps the full colour. The clamp keeps the stop within the 0 to 1 that QGradient
    // accepts.
    const qreal start = std::clamp(m_startRadius / m_endRadius, 0.0, 1.0);
    QColor clear = m_color;
    clear.setAlphaF(0);
    gradient.setColorAt(0, m_color);
    gradient.setColorAt(start, m_color);
    gradient.setColorAt(1, clear);
    // Qt's default pad spread continues the last stop, so the rectangle stays transparent beyond
    // the end radius.
    painter->fillRect(QRectF(0, 0, width(), height()), gradient);
}

PANEL_SETTER(PanelGlow, setCenter, m_center, const QPointF &)
PANEL_SETTER(PanelGlow, setColor, m_color, const QColor &)
PANEL_SETTER(PanelGlow, setStartRadius, m_startRadius, qreal)
PANEL_SETTER(PanelGlow, setEndRadius, m_endRadius, qreal)

PanelRing::PanelRing(QQuickItem *parent) : ImagePaintedItem(parent)
{
    setAntialiasing(true);
}

qreal PanelRing::spanDegrees(qreal fraction)
{
    // Written as a negation so that NaN also yields 0. Above 1 the span stays at a full turn: 0.25
    // gives 90 degrees, 1.5 gives 360.
    if (!(fraction > 0))
        return 0;
    return std::min(fraction, 1.0) * 360.0;
}

void PanelRing::paint(QPainter *painter)
{
    const qreal side = std::min(width(), height());
    if (side <= m_lineWidth)
        return;
    // The inset keeps the whole stroke inside the centred square. For a 100 by 60 item with line
    // width 8, the circle starts at (24, 4) with diameter 52, and its stroke spans 20 to 80 across
    // and 0 to 60 down.
    const qreal inset = m_lineWidth / 2;
    const QRectF circle((width() - side) / 2 + inset, (height() - side) / 2 + inset, side - m_lineWidth,
                        side - m_lineWidth);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(linePen(m_trackColor, m_lineWidth));
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(circle);
    const qreal span = spanDegrees(m_fraction);
    if (span <= 0)
        return;
    // Drawn after the track so that it lies on top. A fraction of 0.25 starts at 1440, the top,
    // and spans -1440, a quarter turn clockwise; the round caps reach half a line width past both
    // ends.
    painter->setPen(linePen(m_color, m_lineWidth, Qt::RoundCap));
    // Qt counts angles anticlockwise from three o'clock in 1/16 degrees.
    painter->drawArc(circle, 90 * 16, -int(std::lround(span * 16)));
}

PANEL_SETTER(PanelRing, setFraction, m_fraction, qreal)
PANEL_SETTER(PanelRing, setColor, m_color, const QColor &)
PANEL_SETTER(PanelRing, setTrackColor, m_trackColor, const QColor &)
PANEL_SETTER(PanelRing, setLineWidth, m_lineWidth, qreal)

PanelSparkline::PanelSparkline(QQuickItem *parent) : ImagePaintedItem(parent)
{
    setAntialiasing(true);
}

QList<QPointF> PanelSparkline::points(const QList<qreal> &levels, qreal width, qreal height)
{
    QList<QPointF> out;
    const qsizetype n = levels.size();
    for (qsizetype k = 0; k < n; ++k) {
        // Dividing by n - 1 puts the last point on the right edge: three levels over width 100
        // land at 0, 50 and 100. A single level goes to 0, avoiding a division by zero.
        const qreal x = n > 1 ? qreal(k) * width / qreal(n - 1) : 0;
        // Levels are not clamped, so one outside 0 to 1 lands above or below the item.
        out << QPointF(x, height * levels[k]);
    }
    return out;
}

void PanelSparkline::paint(QPainter *painter)
{
    QList<qreal> values;
    for (const QVariant &v : m_levels)
        values << v.toReal();
    const QList<QPointF> line = points(values, width(), height());
    if (line.size() < 2)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(linePen(m_color, m_lineWidth));
    painter->drawPolyline(line.constData(), int(line.size()));
}

PANEL_SETTER(PanelSparkline, setLevels, m_levels, const QVariantList &)
PANEL_SETTER(PanelSparkline, setColor, m_color, const QColor &)
PANEL_SETTER(PanelSparkline, setLineWidth, m_lineWidth, qreal)
