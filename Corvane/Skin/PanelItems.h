#pragma once

#include "Platform/Gui/ImagePaintedItem.h"

#include <QColor>
#include <QPointF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// Painted pieces of the drop-down panels. Each repaints only when a property or its size
// changes; none takes mouse input.

// Straight lines across the item: vertical ones every `columnStep` from x = 0 and horizontal
// ones every `rowStep` from y = 0 (a step of 0 draws none), in one stroked path.
class PanelLines : public ImagePaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal columnStep READ columnStep WRITE setColumnStep NOTIFY changed)
    Q_PROPERTY(qreal rowStep READ rowStep WRITE setRowStep NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(qreal lineWidth READ lineWidth WRITE setLineWidth NOTIFY changed)

public:
    explicit PanelLines(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

    qreal columnStep() const { return m_columnStep; }
    void setColumnStep(qreal step);
    qreal rowStep() const { return m_rowStep; }
    void setRowStep(qreal step);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal lineWidth() const { return m_lineWidth; }
    void setLineWidth(qreal width);

signals:
    void changed();

private:
    qreal m_columnStep = 0;
    qreal m_rowStep = 0;
    QColor m_color = Qt::black;
    qreal m_lineWidth = 1;
};

// A radial glow from `color` at `startRadius` to clear at `endRadius`, centred at `center`
// (in item coordinates).
class PanelGlow : public ImagePaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QPointF center READ center WRITE setCenter NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(qreal startRadius READ startRadius WRITE setStartRadius NOTIFY changed)
    Q_PROPERTY(qreal endRadius READ endRadius WRITE setEndRadius NOTIFY changed)

public:
    explicit PanelGlow(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

    QPointF center() const { return m_center; }
    void setCenter(const QPointF &center);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal startRadius() const { return m_startRadius; }
    void setStartRadius(qreal radius);
    qreal endRadius() const { return m_endRadius; }
    void setEndRadius(qreal radius);

signals:
    void changed();

private:
    QPointF m_center;
    QColor m_color;
    qreal m_startRadius = 0;
    qreal m_endRadius = 100;
};

// A ring gauge: the full circle in `trackColor` (butt ends), and over it the arc from the top
// clockwise over `fraction` of the circle in `color` with round ends. The circle's line is
// centred on a circle inset by half the line width.
class PanelRing : public ImagePaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal fraction READ fraction WRITE setFraction NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(QColor trackColor READ trackColor WRITE setTrackColor NOTIFY changed)
    Q_PROPERTY(qreal lineWidth READ lineWidth WRITE setLineWidth NOTIFY changed)

public:
    explicit PanelRing(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

    // The arc's span in degrees (clockwise, 0 to 360) for a fraction.
    static qreal spanDegrees(qreal fraction);

    qreal fraction() const { return m_fraction; }
    void setFraction(qreal fraction);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QColor trackColor() const { return m_trackColor; }
    void setTrackColor(const QColor &color);
    qreal lineWidth() const { return m_lineWidth; }
    void setLineWidth(qreal width);

signals:
    void changed();

private:
    qreal m_fraction = 0;
    QColor m_color;
    QColor m_trackColor;
    qreal m_lineWidth = 8;
};

// An open polyline through `levels` (each 0…1 measured down from the top), spread evenly
// from the left to the right edge.
class PanelSparkline : public ImagePaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList levels READ levels WRITE setLevels NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(qreal lineWidth READ lineWidth WRITE setLineWidth NOTIFY changed)

public:
    explicit PanelSparkline(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

    static QList<QPointF> points(const QList<qreal> &levels, qreal width, qreal height);

    QVariantList levels() const { return m_levels; }
    void setLevels(const QVariantList &levels);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal lineWidth() const { return m_lineWidth; }
    void setLineWidth(qreal width);

signals:
    void changed();

private:
    QVariantList m_levels;
    QColor m_color;
    qreal m_lineWidth = 1.2;
};
