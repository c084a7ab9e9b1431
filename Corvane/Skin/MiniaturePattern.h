#pragma once

#include "Platform/Gui/ImagePaintedItem.h"

#include <QColor>
#include <QLineF>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

// Geometry of the two drawn layers of the skin miniatures, in a drawing area whose origin is
// the top-leading corner (y grows downwards).
namespace MiniatureGeometry {
// Vertical lines at x = 0, 10, 20 … while x < width, then horizontal ones at y = 0, 10 …
// while y < height; nothing along a side of length 0.
QList<QLineF> gridLines(const QSizeF &size);
// Points at x = 0, 2, 4 … up to the width (included when it falls on the step), with
// y = height / 2 + 5 · sin(x / 9) · sin(x / 23).
QList<QPointF> waveformPoints(const QSizeF &size);
} // namespace MiniatureGeometry

// The cyberpunk grid or the resonance waveform of a skin miniature, stroked in `color`.
// Takes no pointer input.
class MiniaturePattern : public ImagePaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)

public:
    enum Kind { GridLines, Waveform };
    Q_ENUM(Kind)

    explicit MiniaturePattern(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

signals:
    void changed();

private:
    Kind m_kind = GridLines;
    QColor m_color = Qt::white;
};
