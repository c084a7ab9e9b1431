#include "Platform/Gui/ImagePaintedItem.h"

#include "Platform/Gui/PaintingStore.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

#include <cstdint>
#include <memory>

#include <sys/mman.h>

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

// Images from this size on are mapped on their own at a huge page boundary; the kernel backs
// each whole 2 MiB of them by a huge page and the rest by small pages, so no image holds more
// than its own pages.
constexpr size_t hugeImageBytes = 512 * 1024;
constexpr size_t hugePage = 2 * 1024 * 1024;
constexpr size_t smallPage = 4096;

struct Mapping
{
    void *start;
    size_t length;
};

// Fresh zero pages, mapped at a huge page boundary and offered to the kernel as huge pages: a
// painting then faults once per 2 MiB instead of once per 4 KiB, and faults are dear on virtual
// machines. The mapping ends with the image's last small page: rounded up to a whole huge
// page, an image of 0.6 MiB held 2 MiB, one of 2.1 MiB 4 MiB. Null if nothing could be mapped.
Mapping hugeMapping(size_t bytes)
{
    const size_t length = (bytes + smallPage - 1) / smallPage * smallPage;
    void *reserved = mmap(nullptr, length + hugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (reserved == MAP_FAILED)
        return {nullptr, 0};
    // Trim to the aligned part.
    auto *const begin = static_cast<char *>(reserved);
    const uintptr_t misalignment = reinterpret_cast<uintptr_t>(begin) % hugePage;
    const size_t head = misalignment ? hugePage - misalignment : 0;
    if (head > 0)
        munmap(begin, head);
    munmap(begin + head + length, hugePage - head);
    madvise(begin + head, length, MADV_HUGEPAGE);
    return {begin + head, length};
}

// A transparent image of the given size: large ones as fresh zero pages, small ones cleared.
QImage clearedImage(const QSize &size, qsizetype bytesPerLine)
{
    const size_t bytes = size_t(bytesPerLine) * size_t(size.height());
    if (bytes >= hugeImageBytes) {
        const Mapping mapping = hugeMapping(bytes);
        if (mapping.start) {
            return QImage(
                static_cast<uchar *>(mapping.start), size.width(), size.height(), bytesPerLine,
                QImage::Format_ARGB32_Premultiplied,
                [](void *info) {
                    const auto *own = static_cast<Mapping *>(info);
                    munmap(own->start, own->length);
                    delete own;
                },
                new Mapping(mapping));
        }
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}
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
    // The painted part, on whole item units inside the item.
    const QRect area = paintedArea().toAlignedRect() & QRect(QPoint(0, 0), itemSize);
    QQuickWindow *shownIn = window();
    if (itemSize.isEmpty() || area.isEmpty() || !shownIn) {
        delete oldNode;
        return nullptr;
    }
    const QSize imageSize = area.size() * shownIn->effectiveDevicePixelRatio();
    if (imageSize.isEmpty()) {
        delete oldNode;
        return nullptr;
    }
    const qsizetype bytesPerLine = qsizetype(imageSize.width()) * 4;
    const qreal scaleX = qreal(imageSize.width()) / area.width();
    const qreal scaleY = qreal(imageSize.height()) / area.height();
    const bool whole = area.size() == itemSize;

    // A painting worth a file, fixed by its key, comes from the start-up store when it has it.
    PaintingStore *const store = PaintingStore::startup();
    QString key;
    if (store && bytesPerLine * imageSize.height() >= PaintingStore::smallestBytes) {
        key = paintingKey();
        if (!key.isEmpty())
            key = QStringLiteral("%1|%2,%3|%4,%5|%6|%7\n%8")
                      .arg(QString::fromLatin1(metaObject()->className()))
                      .arg(width(), 0, 'g', 17)
                      .arg(height(), 0, 'g', 17)
                      .arg(scaleX, 0, 'g', 17)
                      .arg(scaleY, 0, 'g', 17)
                      .arg(antialiasing() ? 1 : 0)
                      .arg(imageSize.width())
                      .arg(key);
        if (!key.isEmpty() && !whole)
            key +=
                QStringLiteral("\npart %1,%2,%3,%4").arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height());
    }
    QImage image = key.isEmpty() ? QImage() : store->find(key, imageSize);
    if (image.isNull()) {
        image = clearedImage(imageSize, bytesPerLine);
        if (image.isNull())
            return oldNode;
        {
            QPainter painter(&image);
            if (antialiasing())
                painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                                       | QPainter::SmoothPixmapTransform);
            painter.scale(scaleX, scaleY);
            if (!whole)
                painter.translate(-area.topLeft());
            paint(&painter);
        }
        if (!key.isEmpty())
            store->keep(key, image);
    }

    auto *node = static_cast<PaintedNode *>(oldNode);
    if (!node)
        node = new PaintedNode(shownIn->createImageNode());
    // The texture shares the image's pixels; this copy of the image goes at the end.
    std::unique_ptr<QSGTexture> previous(node->texture);
    node->texture = shownIn->createTextureFromImage(image);
    node->image->setTexture(node->texture);
    node->image->setFiltering(smooth() ? QSGTexture::Linear : QSGTexture::Nearest);
    node->image->setRect(QRectF(area));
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
