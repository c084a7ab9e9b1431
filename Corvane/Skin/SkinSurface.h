#pragma once

#include "Platform/Gui/ImagePaintedItem.h"
#include "Skin/SkinStyle.h"

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QPainter;

// A filled and outlined skin shape in one painted item: fills stacked bottom to top and
// clipped to the shape, an outline (centred on the edge or inside it) and soft shadows that
// fall outside the shape. The shape sits `inset` inside the item, leaving room for shadows
// and centred outlines; the item repaints only when a property or its size changes.
class SkinSurface : public ImagePaintedItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(Shape shape READ shape WRITE setShape NOTIFY changed)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY changed)
    Q_PROPERTY(qreal cut READ cut WRITE setCut NOTIFY changed)
    Q_PROPERTY(qreal inset READ inset WRITE setInset NOTIFY changed)
    // Each entry a colour, or {stops: [position, colour, …], direction: SkinSurface.Vertical}.
    Q_PROPERTY(QVariantList fills READ fills WRITE setFills NOTIFY changed)
    // A colour or a gradient as in `fills`.
    Q_PROPERTY(QVariant stroke READ stroke WRITE setStroke NOTIFY changed)
    Q_PROPERTY(qreal strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY changed)
    Q_PROPERTY(bool strokeInside READ strokeInside WRITE setStrokeInside NOTIFY changed)
    // Each entry {color, radius, x, y}.
    Q_PROPERTY(QVariantList shadows READ shadows WRITE setShadows NOTIFY changed)
    // The part of the item to paint, in its own units; empty (the default) for all of it. For
    // surfaces far taller than their view: what lies outside shows nothing.
    Q_PROPERTY(QRectF shownArea READ shownArea WRITE setShownArea NOTIFY changed)

public:
    // SegmentCut: a chamfer whose cut is limited to half the shorter side; CyberpunkPanel and
    // CyberpunkButton: the cyberpunk overview shapes (`cut` is the panel's cut; the button's is 8).
    enum Shape {
        Rectangle,
        RoundedRect,
        Chamfer,
        ResonanceCut,
        Capsule,
        Ellipse,
        SegmentCut,
        CyberpunkPanel,
        CyberpunkButton,
        ContinuousRect
    };
    Q_ENUM(Shape)
    // Gradient directions: top to bottom, leading to trailing, top-leading to bottom-trailing.
    enum Direction { Vertical, Horizontal, Diagonal };
    Q_ENUM(Direction)

    explicit SkinSurface(QQuickItem *parent = nullptr);

    static Shape shapeFor(ControlShape::Kind kind);

    // The outline of a shape in a rectangle; `inwards` moves every edge inwards by that much
    // (cut corners keep their 45° edges), which is how strokes are kept inside the shape.
    static QPainterPath outline(Shape shape, const QRectF &rect, qreal radius, qreal cut, qreal inwards = 0);

    // Soft shadow of a path: the path blurred with a Gaussian of σ = radius / 2, tinted,
    // with the path itself cut out. The image covers `area` at the given pixel ratio.
    static QImage shadowImage(const QPainterPath &path, const QRectF &area, const QColor &color, qreal radius,
                              const QPointF &offset, qreal pixelRatio);
    // A shadow image with a run of identical columns and a run of identical rows each kept
    // once: the full shadow is the image with column `bandX` repeated `extraX` more times and
    // row `bandY` `extraY` more times. Pixels are device pixels.
    struct Patches
    {
        QImage image;
        int bandX = 0;
        int extraX = 0;
        int bandY = 0;
        int extraY = 0;

        // The full shadow, at the pixel ratio.
        QImage expanded(qreal pixelRatio) const;
        // Draws the full shadow with its top left at `at`, the band stretched and a transparent
        // middle left out; the painter must map units to pixels one to one.
        void draw(QPainter *painter, const QPoint &at) const;
    };
    // The shadow of the outline of a shape in `rect`, kept in a cache shared by every surface
    // (bounded in bytes, safe from any render thread): equal surfaces blur once. Shapes whose
    // outline runs straight between its corners blur only their corners and one line of each
    // straight middle, which repeat over the rest.
    static Patches cachedShadow(Shape shape, const QRectF &rect, qreal radius, qreal cut, const QRectF &area,
                                const QColor &color, qreal blur, const QPointF &offset, qreal pixelRatio);

    void paint(QPainter *painter) override;
    // Inside the shape (not merely the item), so a control can use the surface as its
    // containment mask and miss clicks in cut-off corners.
    bool contains(const QPointF &point) const override;

    Shape shape() const { return m_shape; }
    void setShape(Shape shape);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    qreal cut() const { return m_cut; }
    void setCut(qreal cut);
    qreal inset() const { return m_inset; }
    void setInset(qreal inset);
    QVariantList fills() const { return m_fills; }
    void setFills(const QVariantList &fills);
    QVariant stroke() const { return m_stroke; }
    void setStroke(const QVariant &stroke);
    qreal strokeWidth() const { return m_strokeWidth; }
    void setStrokeWidth(qreal width);
    bool strokeInside() const { return m_strokeInside; }
    void setStrokeInside(bool inside);
    QVariantList shadows() const { return m_shadows; }
    void setShadows(const QVariantList &shadows);
    QRectF shownArea() const { return m_shownArea; }
    void setShownArea(const QRectF &area);

signals:
    void changed();

protected:
    QString paintingKey() const override;
    QRectF paintedArea() const override;

private:
    void touch();

    Shape m_shape = Rectangle;
    qreal m_radius = 0;
    qreal m_cut = 0;
    qreal m_inset = 0;
    QVariantList m_fills;
    QVariant m_stroke;
    qreal m_strokeWidth = 1;
    bool m_strokeInside = false;
    QVariantList m_shadows;
    QRectF m_shownArea;
};

// A brush for a colour or a gradient description ({stops, direction}) over a rectangle.
QBrush skinBrush(const QVariant &description, const QRectF &rect);
