#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QPainter;

// An item drawn with QPainter, as QQuickPaintedItem draws, into one image that its texture
// then holds. In the software scene graph QQuickPaintedItem keeps two images of the item's
// size (the texture's and the painter's) and copies one into the other on every paint; this
// paints once into a cleared image and hands it over without a copy, so a painted item costs
// one image and one clearing. The image is the item's size (rounded) times the window's
// device pixel ratio, the painter scaled to item units; every update(), size change or move
// to another screen paints the whole item again on the scene graph's thread, while the GUI
// thread waits. An item that is hidden (itself or through a parent) or fully transparent
// (itself) is not painted: it keeps its last painting and paints once it shows again, if
// anything asked for a paint meanwhile. An item may paint only a part of itself
// (paintedArea), at the same scale. Antialiasing sets the painter's smoothing hints as
// QQuickPaintedItem does; `smooth` picks linear filtering. An item whose painting is fixed by
// `paintingKey` takes it from the start-up painting store when that holds it, and leaves it
// there when it had to paint.
class ImagePaintedItem : public QQuickItem
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit ImagePaintedItem(QQuickItem *parent = nullptr);

    virtual void paint(QPainter *painter) = 0;

protected:
    // What fixes the painting at the item's size, for items whose paint() depends on nothing
    // else (not on time, files or other items); empty, the default, for the rest.
    virtual QString paintingKey() const { return {}; }
    // The part of the item that the image covers, in item units; the rest shows nothing. The
    // whole item by default; an item far taller than what can show of it paints a part. Call
    // update() when it changes.
    virtual QRectF paintedArea() const { return QRectF(0, 0, width(), height()); }

    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    // A paint was asked for while the item could not be seen.
    bool m_paintPending = false;
};
