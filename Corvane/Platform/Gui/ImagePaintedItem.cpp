#include "Platform/Gui/ImagePaintedItem.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

#include <cstdlib>
#include <memory>

namespace {
// The item's node: the image node, and the texture it shows, owned here (whether an image
// node deletes a texture it owns when given the next one differs between Qt versions).
class PaintedNode : public QSGNode
{
public:
    explicit PaintedNode(QSGImageNode *image) : image(image) { appendChildNode(image); }
    ~PaintedNode() override { delete texture; }

    QSGImageNode *image;
    QSGTexture *texture = nullptr;
};
} // namespace

ImagePaintedItem::ImagePaintedItem(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

QSGNode *ImagePaintedItem::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    // Nothing of it reaches the frame: the painting waits until it shows.
    if (!isVisible() || qFuzzyIsNull(opacity())) {
        m_paintPending = true;
        return oldNode;
    }
    m_paintPending = false;
    const QSize itemSize(qRound(width()), qRound(height()));
    QQuickWindow *shownIn = window();
    if (itemSize.isEmpty() || !shownIn) {
        delete oldNode;
        return nullptr;
    }
    const QSize imageSize = itemSize * shownIn->effectiveDevicePixelRatio();
    if (imageSize.isEmpty()) {
        delete oldNode;
        return nullptr;
    }
    // Cleared by calloc: a large image comes as fresh zero pages that need no clearing, and
    // pages a painting leaves transparent are never written.
    const qsizetype bytesPerLine = qsizetype(imageSize.width()) * 4;
    void *pixels = std::calloc(size_t(bytesPerLine) * size_t(imageSize.height()), 1);
    if (!pixels)
        return oldNode;
    QImage image(
        static_cast<uchar *>(pixels), imageSize.width(), imageSize.height(), bytesPerLine,
        QImage::Format_ARGB32_Premultiplied, [](void *data) { std::free(data); }, pixels);
    {
        QPainter painter(&image);
        if (antialiasing())
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                                   | QPainter::SmoothPixmapTransform);
        painter.scale(qreal(imageSize.width()) / itemSize.width(), qreal(imageSize.height()) / itemSize.height());
        paint(&painter);
    }

    auto *node = static_cast<PaintedNode *>(oldNode);
    if (!node)
        node = new PaintedNode(shownIn->createImageNode());
    // The texture shares the image's pixels; this copy of the image goes at the end.
    std::unique_ptr<QSGTexture> previous(node->texture);
    node->texture = shownIn->createTextureFromImage(image);
    node->image->setTexture(node->texture);
    node->image->setFiltering(smooth() ? QSGTexture::Linear : QSGTexture::Nearest);
    node->image->setRect(QRectF(QPointF(0, 0), itemSize));
    node->image->setSourceRect(QRectF(QPointF(0, 0), imageSize));
    return node;
}

void ImagePaintedItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemDevicePixelRatioHasChanged)
        update();
    else if (m_paintPending && (change == ItemVisibleHasChanged || change == ItemOpacityHasChanged) && isVisible()
             && !qFuzzyIsNull(opacity()))
        update();
    QQuickItem::itemChange(change, value);
}
