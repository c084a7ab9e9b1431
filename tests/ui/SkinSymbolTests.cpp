/*
 * Renders symbols in a real window and compares the grabbed frame, pixel by pixel, with the same
 * SVG painted directly by QSvgRenderer. Repeating one symbol, then changing its colour and its
 * size, shows that drawing one does not disturb the others.
 */
#include "Skin/SkinSymbol.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSvgRenderer>

#include <gtest/gtest.h>

namespace {

// The symbol as drawn straight from its SVG onto a cleared image of the item's size, shown
// over white.
QImage drawnDirectly(const QString &name, const QColor &color, const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The comparison is exact, so a change to these hints alters edge pixels and can fail the
    // test.
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.setOpacity(color.alphaF());
    QSvgRenderer renderer(SkinSymbol::tintedSvg(name, color));
    // The symbol is a centred square on the shorter side: in 16 by 14 it is 14 wide and starts at
    // x = 1.
    const qreal side = std::min(size.width(), size.height());
    renderer.render(&painter, QRectF((size.width() - side) / 2, (size.height() - side) / 2, side, side));
    painter.end();
    QImage shown(size, QImage::Format_ARGB32_Premultiplied);
    shown.fill(Qt::white);
    QPainter over(&shown);
    over.drawImage(0, 0, image);
    return shown;
}

} // namespace

TEST(SkinSymbol, EqualSymbolsShowTheSVGsPixelsAndEachColourItsOwn)
{
    QQuickWindow window;
    window.resize(100, 40);
    window.setColor(Qt::white);
    struct Placed
    {
        const char *name;
        QColor color;
        QPointF at;
        QSize size;
    };
    // Two equal symbols (the second drawn from what the first left), one in another colour,
    // one in another size.
    const Placed placed[] = {
        {"trash", QColor(30, 60, 90), {0, 0}, {16, 14}},
        {"trash", QColor(30, 60, 90), {20, 0}, {16, 14}},
        {"trash", QColor(200, 40, 40, 160), {40, 0}, {16, 14}},
        {"trash", QColor(30, 60, 90), {60, 0}, {24, 24}},
    };
    for (const Placed &p : placed) {
        // The content item is the parent and deletes the symbol, so no pointer is kept.
        auto *symbol = new SkinSymbol(window.contentItem());
        symbol->setName(QString::fromLatin1(p.name));
        symbol->setColor(p.color);
        symbol->setPosition(p.at);
        symbol->setSize(p.size.height());
        symbol->setWidth(p.size.width());
        symbol->setHeight(p.size.height());
    }
    // Both images need the same format, or equal colours could differ after rounding.
    const QImage frame = window.grabWindow().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (const Placed &p : placed) {
        SCOPED_TRACE(p.at.x());
        const QImage expected = drawnDirectly(QString::fromLatin1(p.name), p.color, p.size);
        const QImage got = frame.copy(QRect(p.at.toPoint(), p.size));
        int differing = 0;
        // Each unequal pixel adds one, so a failure shows how much differs.
        for (int y = 0; y < p.size.height(); ++y)
            for (int x = 0; x < p.size.width(); ++x)
                differing += got.pixel(x, y) != expected.pixel(x, y);
        EXPECT_EQ(differing, 0);
    }
}
