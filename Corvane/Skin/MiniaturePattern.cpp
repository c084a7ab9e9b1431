/*
 * Computes and strokes two simple patterns that fill the item. The MiniatureGeometry functions
 * turn a size into lines or points without any painter, and paint() picks one of them by kind and
 * strokes the result in the current colour. The setters ignore an unchanged value and otherwise
 * emit the shared changed() signal and ask for a repaint.
 */
#include "Skin/MiniaturePattern.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

QList<QLineF> MiniatureGeometry::gridLines(const QSizeF &size)
{
    QList<QLineF> lines;
    if (size.width() > 0 && size.height() > 0) {
        for (qreal x = 0; x < size.width(); x += 10)
            lines << QLineF(x, 0, x, size.height());
        for (qreal y = 0; y < size.height(); y += 10)
            lines << QLineF(0, y, size.width(), y);
    }
    return lines;
}

QList<QPointF> MiniatureGeometry::waveformPoints(const QSizeF &size)
{
    QList<QPointF> points;
    // A width of 5 gives x = 0, 2 and 4. Width 0 still gives one point, and a negative width none.
    for (qreal x = 0; x <= size.width(); x += 2)
        points << QPointF(x, size.height() / 2 + 5 * std::sin(x / 9) * std::sin(x / 23));
    return points;
}

MiniaturePattern::MiniaturePattern(QQuickItem *parent) : ImagePaintedItem(parent)
{
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

void MiniaturePattern::paint(QPainter *painter)
{
    const QSizeF area(width(), height());
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    if (m_kind == GridLines) {
        painter->setPen(QPen(m_color, 0.4));
        for (const QLineF &line : MiniatureGeometry::gridLines(area))
            painter->drawLine(line);
        return;
    }
    const QList<QPointF> points = MiniatureGeometry::waveformPoints(area);
    // first() below needs a non-empty list.
    if (points.isEmpty())
        return;
    // One path for the whole wave, so its short pieces are joined into a single stroke.
    QPainterPath path(points.first());
    for (qsizetype i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    painter->setPen(QPen(m_color, 0.8));
    painter->drawPath(path);
}

void MiniaturePattern::setKind(Kind kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    emit changed();
    update();
}

void MiniaturePattern::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    emit changed();
    update();
}
