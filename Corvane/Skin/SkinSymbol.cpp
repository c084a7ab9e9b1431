#include "Skin/SkinSymbol.h"

#include "Platform/Gui/ImageCache.h"
#include "Skin/SymbolTable.h"

#include <QFile>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

SkinSymbol::SkinSymbol(QQuickItem *parent) : ImagePaintedItem(parent)
{
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
    setImplicitSize(m_size, m_size);
}

QByteArray SkinSymbol::tintedSvg(const QString &symbolName, const QColor &color)
{
    static QHash<QString, QByteArray> files;
    const SymbolIcon icon = SymbolTable::iconFor(symbolName);
    auto it = files.find(icon.icon);
    if (it == files.end()) {
        QFile file(SymbolTable::resourcePath(icon.icon));
        it = files.insert(icon.icon, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    QByteArray svg = *it;
    if (svg.isEmpty())
        return svg;
    const QByteArray rgb = color.name(QColor::HexRgb).toLatin1();
    svg.replace("currentColor", rgb);
    if (icon.filled)
        svg.replace("fill=\"none\"", "fill=\"" + rgb + "\"");
    return svg;
}

void SkinSymbol::paint(QPainter *painter)
{
    if (m_name.isEmpty() || width() <= 0 || height() <= 0 || m_color.alpha() == 0)
        return;
    // The painting lands on a cleared image of the item's size, so a symbol drawn once on its
    // own cleared image is the same pixels: equal symbols (a sidebar's rows, repeated icons)
    // read the SVG and draw it once, in a cache shared by every symbol and render thread.
    static ImageCache cache(1024);
    QPaintDevice *device = painter->device();
    const QTransform transform = painter->transform();
    const QString key = QStringLiteral("%1|%2|%3,%4|%5,%6|%7|%8,%9,%10,%11")
                            .arg(m_name)
                            .arg(m_color.rgba())
                            .arg(width())
                            .arg(height())
                            .arg(device->width())
                            .arg(device->height())
                            .arg(int(painter->renderHints()))
                            .arg(transform.m11())
                            .arg(transform.m22())
                            .arg(transform.dx())
                            .arg(transform.dy());
    const QImage image = cache.image(key, [&] {
        QSvgRenderer renderer(tintedSvg(m_name, m_color));
        if (!renderer.isValid())
            return QImage();
        QImage drawn(device->width(), device->height(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        QPainter own(&drawn);
        own.setRenderHints(painter->renderHints());
        own.setTransform(transform);
        const qreal side = std::min(width(), height());
        own.setRenderHint(QPainter::Antialiasing);
        own.setOpacity(m_color.alphaF());
        renderer.render(&own, QRectF((width() - side) / 2, (height() - side) / 2, side, side));
        return drawn;
    });
    if (image.isNull())
        return;
    painter->save();
    painter->resetTransform();
    painter->drawImage(QPointF(0, 0), image);
    painter->restore();
}

void SkinSymbol::setName(const QString &name)
{
    if (m_name != name) {
        m_name = name;
        emit changed();
        update();
    }
}

void SkinSymbol::setColor(const QColor &color)
{
    if (m_color != color) {
        m_color = color;
        emit changed();
        update();
    }
}

void SkinSymbol::setSize(qreal size)
{
    if (!qFuzzyCompare(m_size + 1, size + 1)) {
        m_size = size;
        setImplicitSize(size, size);
        emit changed();
    }
}
