/*
 * Draws one named icon as a tinted, centred square. Painting first turns the item and painter
 * state into a Drawing, whose key looks up a whole-device image in a process-wide cache; a miss
 * renders the SVG, and the image is then copied out pixel for pixel. The same Drawing is noted in
 * a shared, mutex-guarded record while that record is open. A caller can take that list, which
 * closes the record, and later hand it to drawAhead to fill the cache under the very keys that
 * painting will ask for.
 */
#include "Skin/SkinSymbol.h"

#include "Platform/Gui/ImageCache.h"
#include "Skin/SymbolTable.h"

#include <QFile>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>

namespace {

// The painting lands on a cleared image of the item's size, so a symbol drawn once on its own
// cleared image is the same pixels: equal symbols (a sidebar's rows, repeated icons) read the
// SVG and draw it once.
ImageCache &drawnSymbols()
{
    static ImageCache cache(1024);
    return cache;
}

// Holds every field of the Drawing, so a field added there must be added here too, or different
// drawings would share one image. The offsets count because the transform is baked into the
// pixels.
QString cacheKey(const SkinSymbol::Drawing &drawing)
{
    return QStringLiteral("%1|%2|%3,%4|%5,%6|%7|%8,%9,%10,%11")
        .arg(drawing.name)
        .arg(drawing.color)
        .arg(drawing.itemSize.width())
        .arg(drawing.itemSize.height())
        .arg(drawing.deviceSize.width())
        .arg(drawing.deviceSize.height())
        .arg(drawing.hints)
        .arg(drawing.scaleX)
        .arg(drawing.scaleY)
        .arg(drawing.dx)
        .arg(drawing.dy);
}

// Returns a null image when the SVG is missing or unreadable or the device has no area, and paint
// then draws nothing.
QImage draw(const SkinSymbol::Drawing &drawing)
{
    const QColor color = QColor::fromRgba(drawing.color);
    QSvgRenderer renderer(SkinSymbol::tintedSvg(drawing.name, color));
    if (!renderer.isValid() || drawing.deviceSize.isEmpty())
        return {};
    QImage drawn(drawing.deviceSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so it must be cleared before anything is blended onto
    // it.
    drawn.fill(Qt::transparent);
    QPainter own(&drawn);
    own.setRenderHints(QPainter::RenderHints(drawing.hints));
    own.setTransform(QTransform(drawing.scaleX, 0, 0, drawing.scaleY, drawing.dx, drawing.dy));
    const qreal width = drawing.itemSize.width();
    const qreal height = drawing.itemSize.height();
    const qreal side = std::min(width, height);
    own.setRenderHint(QPainter::Antialiasing);
    // The tinted SVG carries only red, green and blue, so the colour's alpha is applied here as
    // painter opacity.
    own.setOpacity(color.alphaF());
    // Centres the largest square that fits: a 20 × 13 item gives side 13 at x 3.5, y 0.
    renderer.render(&own, QRectF((width - side) / 2, (height - side) / 2, side, side));
    return drawn;
}

// What the symbols asked for until the record is taken.
struct Record
{
    QMutex mutex;
    bool open = true;
    QList<SkinSymbol::Drawing> drawings;
    QSet<QString> keys;
};

Record &record()
{
    static Record shared;
    return shared;
}

} // namespace

SkinSymbol::SkinSymbol(QQuickItem *parent) : ImagePaintedItem(parent)
{
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
    setImplicitSize(m_size, m_size);
}

// Files are read once and kept untinted. A file that can't be opened is kept as an empty array, so
// it is not tried again.
QByteArray SkinSymbol::tintedSvg(const QString &symbolName, const QColor &color)
{
    static QMutex mutex;
    static QHash<QString, QByteArray> files;
    const SymbolIcon icon = SymbolTable::iconFor(symbolName);
    QByteArray svg;
    {
        QMutexLocker lock(&mutex);
        auto it = files.find(icon.icon);
        if (it == files.end()) {
            QFile file(SymbolTable::resourcePath(icon.icon)); // text path: resource
            it = files.insert(icon.icon, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        }
        svg = *it;
    }
    if (svg.isEmpty())
        return svg;
    const QByteArray rgb = color.name(QColor::HexRgb).toLatin1();
    // The replacement detaches this copy from the one in the hash, which stays ready for other
    // colours.
    svg.replace("currentColor", rgb);
    if (icon.filled)
        svg.replace("fill=\"none\"", "fill=\"" + rgb + "\"");
    return svg;
}

void SkinSymbol::paint(QPainter *painter)
{
    if (m_name.isEmpty() || width() <= 0 || height() <= 0 || m_color.alpha() == 0)
        return;
    QPaintDevice *device = painter->device();
    const QTransform transform = painter->transform();
    const Drawing drawing{m_name,
                          m_color.rgba(),
                          QSizeF(width(), height()),
                          QSize(device->width(), device->height()),
                          int(painter->renderHints()),
                          transform.m11(),
                          transform.m22(),
                          transform.dx(),
                          transform.dy()};
    const QString key = cacheKey(drawing);
    {
        // The lock covers only the bookkeeping and is released before the slower drawing. A full
        // or closed record doesn't stop the symbol from being painted.
        Record &shared = record();
        QMutexLocker lock(&shared.mutex);
        if (shared.open && shared.drawings.size() < maximumRecorded && !shared.keys.contains(key)) {
            shared.keys.insert(key);
            shared.drawings.append(drawing);
        }
    }
    const QImage image = drawnSymbols().image(key, [&] { return draw(drawing); });
    if (image.isNull())
        return;
    painter->save();
    // The image already includes the painter's scale and offset; keeping the transform would apply
    // them twice.
    painter->resetTransform();
    painter->drawImage(QPointF(0, 0), image);
    painter->restore();
}

QList<SkinSymbol::Drawing> SkinSymbol::takeDrawings()
{
    Record &shared = record();
    QMutexLocker lock(&shared.mutex);
    shared.open = false;
    shared.keys.clear();
    return std::exchange(shared.drawings, {});
}

void SkinSymbol::recordDrawings()
{
    Record &shared = record();
    QMutexLocker lock(&shared.mutex);
    shared.open = true;
    shared.keys.clear();
    shared.drawings.clear();
}

// Without a `more` function every drawing is made; otherwise the first false ends the run and
// leaves the rest to be drawn when painted.
void SkinSymbol::drawAhead(const QList<Drawing> &drawings, const std::function<bool()> &more)
{
    for (const Drawing &drawing : drawings) {
        if (more && !more())
            return;
        drawnSymbols().image(cacheKey(drawing), [&] { return draw(drawing); });
    }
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
    // Adding 1 makes the relative comparison usable when a size is 0. Painting reads the item's
    // width and height, not this value, so only the implicit size is set.
    if (!qFuzzyCompare(m_size + 1, size + 1)) {
        m_size = size;
        setImplicitSize(size, size);
        emit changed();
    }
}
