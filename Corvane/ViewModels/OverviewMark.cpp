/*
 * Paints one of two line-drawn emblems into an off-screen image, fades it with a diagonal alpha
 * mask and draws the result on the item. Both emblem functions work in logical coordinates, scale
 * their shapes from the item's shorter side and place them from the right edge, so a wide item
 * keeps its left part free. The setters ask for a repaint only when their value changes.
 */
#include "ViewModels/OverviewMark.h"

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QtMath>

#include <algorithm>

namespace {

QPolygonF octagon(QPointF centre, qreal radius)
{
    QPolygonF shape;
    for (int i = 0; i < 8; ++i) {
        // The offset of half a step puts the corners at 22.5, 67.5, 112.5 degrees and so on, so
        // the octagon rests on a flat side and not on a corner.
        const qreal angle = qDegreesToRadians(22.5 + 45.0 * i);
        shape << centre + QPointF(radius * qCos(angle), radius * qSin(angle));
    }
    return shape;
}

// Concentric octagons, a hazard band and a station code, in orange and green.
void paintEva(QPainter &p, const QSizeF &size)
{
    const QColor orange(255, 125, 23);
    const QColor green(168, 201, 74);
    const qreal unit = std::min(size.width(), size.height());
    // The outer ring reaches at most 0.44 plus half its pen width, about 0.46 units, from here, so
    // it fits within the height. On a 300 by 200 item the unit is 200 and the centre is (196,
    // 100).
    const QPointF centre(size.width() - unit * 0.52, size.height() * 0.5);

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(orange, unit * 0.035));
    p.drawPolygon(octagon(centre, unit * 0.44));
    p.setPen(QPen(orange, unit * 0.012));
    p.drawPolygon(octagon(centre, unit * 0.34));
    p.setPen(QPen(green, unit * 0.008));
    p.drawPolygon(octagon(centre, unit * 0.26));

    // Half a leaf of stripes inside the inner ring.
    p.save();
    // The clip must end with restore(), because the station code drawn later lies below this ring
    // and would be cut away.
    p.setClipPath([&] {
        QPainterPath path;
        path.addPolygon(octagon(centre, unit * 0.26));
        return path;
    }());
    p.setPen(Qt::NoPen);
    p.setBrush(orange);
    for (int i = -6; i <= 6; ++i) {
        const qreal x = centre.x() + i * unit * 0.07;
        QPolygonF stripe;
        // Each stripe is 0.035 units wide on a pitch of 0.07, so the gaps equal the stripes, and
        // it leans left by 0.3 units on its way down.
        stripe << QPointF(x, centre.y() - unit * 0.3) << QPointF(x + unit * 0.035, centre.y() - unit * 0.3)
               << QPointF(x + unit * 0.035 - unit * 0.3, centre.y() + unit * 0.3)
               << QPointF(x - unit * 0.3, centre.y() + unit * 0.3);
        p.drawPolygon(stripe);
    }
    p.restore();

    QFont font(QStringLiteral("monospace"));
    font.setPixelSize(int(unit * 0.07));
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, unit * 0.012);
    p.setFont(font);
    p.setPen(green);
    p.drawText(QRectF(0, size.height() - unit * 0.12, size.width() - unit * 0.04, unit * 0.1),
               Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("CRV-01 / SYNC"));
}

// An angular bird's head of cut lines in yellow and pink, with a few glitch bars.
void paintCyberpunk(QPainter &p, const QSizeF &size)
{
    const QColor yellow(245, 237, 54);
    const QColor pink(255, 82, 105);
    const QColor cyan(99, 227, 237);
    const qreal unit = std::min(size.width(), size.height());
    const qreal left = size.width() - unit * 1.1;
    // Maps emblem coordinates, given in shares of the shorter side, to the item. On a 300 by 200
    // item left is 80, so at(0.45, 0.22) is (170, 44).
    auto at = [&](qreal x, qreal y) { return QPointF(left + x * unit, y * unit); };

    QPolygonF head;
    head << at(0.15, 0.55) << at(0.45, 0.22) << at(0.78, 0.18) << at(1.02, 0.34) << at(0.78, 0.42) << at(0.7, 0.62)
         << at(0.88, 0.9) << at(0.42, 0.9);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(yellow, unit * 0.018, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawPolygon(head);
    p.setPen(QPen(pink, unit * 0.008));
    p.drawLine(at(0.45, 0.22), at(0.42, 0.9));
    p.drawLine(at(0.15, 0.55), at(0.7, 0.62));
    p.setBrush(pink);
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF() << at(0.66, 0.27) << at(0.76, 0.27) << at(0.72, 0.33));

    p.setBrush(cyan);
    // Each bar is its left, top and length in the same units; the thickness is the same for all.
    const qreal bars[][3] = {{0.1, 0.3, 0.25}, {0.3, 0.7, 0.18}, {0.55, 0.95, 0.3}, {0.02, 0.78, 0.12}};
    for (const auto &bar : bars)
        p.drawRect(QRectF(at(bar[0], bar[1]), QSizeF(bar[2] * unit, unit * 0.012)));
}

} // namespace

OverviewMark::OverviewMark(QQuickItem *parent) : ImagePaintedItem(parent)
{
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
    setEnabled(false);
}

void OverviewMark::setDesign(Design design)
{
    if (design == m_design)
        return;
    m_design = design;
    emit designChanged();
    update();
}

void OverviewMark::setSolidFrom(qreal solidFrom)
{
    if (qFuzzyCompare(solidFrom, m_solidFrom))
        return;
    m_solidFrom = solidFrom;
    emit designChanged();
    update();
}

void OverviewMark::paint(QPainter *painter)
{
    const QSizeF area = size();
    if (area.isEmpty())
        return;
    const qreal scale = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // The image is sized in device pixels while its ratio keeps the painter in logical ones: a 200
    // by 200 item at ratio 2 gets 400 by 400 pixels, still drawn with coordinates from 0 to 200.
    QImage image((area * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    // A new QImage has uninitialised pixels, and the emblem covers only some of them.
    image.fill(Qt::transparent);
    {
        // The block ends this painter before the image is drawn below.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_design == Eva)
            paintEva(p, area);
        else
            paintCyberpunk(p, area);

        // Fade out towards the top-leading corner.
        QLinearGradient mask(QPointF(0, 0), QPointF(area.width(), area.height()));
        mask.setColorAt(0.05, QColor(255, 255, 255, 0));
        mask.setColorAt(0.45, QColor(255, 255, 255, 153));
        mask.setColorAt(m_solidFrom, QColor(255, 255, 255, 255));
        // DestinationIn keeps the emblem's colours and multiplies its alpha by the mask's, so at
        // stop 0.45 about 60 percent remains (153 of 255). On the item's own painter this would
        // also fade whatever was already there, hence the separate image.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.fillRect(QRectF(QPointF(0, 0), area), mask);
    }
    painter->drawImage(QRectF(QPointF(0, 0), area), image);
}
