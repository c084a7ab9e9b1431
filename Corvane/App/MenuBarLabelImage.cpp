/*
 * Paints a label in two forms: a wide row of symbols and texts, and a square icon with the
 * application's mark above a short text. The row is measured in a first pass and painted in a
 * second, because the image must have its size before a painter opens on it. Both forms fall back
 * to a one-pixel transparent image when the input leaves nothing to paint or the image cannot be
 * allocated.
 */
#include "App/MenuBarLabelImage.h"

#include "Skin/Fonts.h"
#include "Skin/SkinSymbol.h"
#include "ViewModels/PanelText.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace MenuBarLabelImage {

namespace {

// A symbol's ideal size: a square a little larger than its point size, as symbol glyphs are.
constexpr qreal symbolScale = 1.15;

QFont labelFont()
{
    QFont font(Fonts::sans());
    font.setPixelSize(int(MenuBarLabel::textPointSize));
    font.setWeight(QFont::Medium);
    return font;
}

QImage blank()
{
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

QImage render(const QList<MenuBarLabelItem> &items, const QColor &color)
{
    if (items.isEmpty())
        return blank();
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);

    QList<qreal> widths;
    qreal height = 0;
    qreal width = 2 * MenuBarLabel::sidePadding;
    for (const MenuBarLabelItem &item : items) {
        const bool symbol = item.kind == MenuBarLabelItem::Symbol;
        const qreal w = symbol ? item.pointSize * symbolScale : metrics.horizontalAdvance(item.value);
        // The offset shifts a symbol off centre, so the height grows by twice as much to keep its
        // lower edge inside: 10 points with offset 1 gives a side of 11.5 and a height of 13.5.
        const qreal h = symbol ? item.pointSize * symbolScale + 2 * item.offsetY : metrics.height();
        widths.append(w);
        height = std::max(height, h);
        width += w;
    }
    width += MenuBarLabel::spacing * qreal(items.size() - 1);

    const QSize pixels(int(std::ceil(width * renderScale)), int(std::ceil(height * renderScale)));
    if (pixels.isEmpty())
        return blank();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return blank();
    image.fill(Qt::transparent);
    // Lets the painter use the same logical units as the measuring pass.
    image.setDevicePixelRatio(renderScale);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(color);
    qreal x = MenuBarLabel::sidePadding;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const MenuBarLabelItem &item = items[i];
        if (item.kind == MenuBarLabelItem::Symbol) {
            const qreal side = widths[i];
            QSvgRenderer svg(SkinSymbol::tintedSvg(item.value, color));
            if (svg.isValid())
                svg.render(&painter, QRectF(x, (height - side) / 2 + item.offsetY, side, side));
        } else {
            const QRectF box(x, 0, widths[i], height);
            painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, item.value);
        }
        // A symbol that failed to load still takes its width, so later items keep their measured
        // places.
        x += widths[i] + MenuBarLabel::spacing;
    }
    painter.end();
    return PanelText::trimMenuBarImage(image);
}

QImage renderCompact(const QString &text, bool warn, const QColor &color, int side)
{
    if (side < 8)
        return blank();
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return blank();
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(color);

    // For a side of 20 the mark takes 8, leaving 12 for the text, and the size search starts at 9
    // pixels.
    const qreal mark = compactBadgeSide(side);
    QSvgRenderer appMark(QStringLiteral(":/app/corvane.svg"));
    if (appMark.isValid())
        appMark.render(&painter, QRectF(0, 0, mark, mark));
    if (warn) {
        QSvgRenderer svg(SkinSymbol::tintedSvg(QStringLiteral("exclamationmark.triangle.fill"), color));
        // Two marks take about 0.8 of the side, so they do not overlap.
        if (svg.isValid())
            svg.render(&painter, QRectF(side - mark, 0, mark, mark));
    }
    // The largest bold size whose text fits the width, and below the mark the height.
    QFont font(Fonts::sans());
    font.setWeight(QFont::Bold);
    const qreal width = side * 0.9;
    const qreal height = side - mark;
    int pixels = int(height * 0.8);
    // Size 6 is accepted unmeasured, so a long text may still be too wide; small icons that start
    // at 6 or less skip the loop.
    for (; pixels > 6; --pixels) {
        font.setPixelSize(pixels);
        const QFontMetricsF metrics(font);
        if (metrics.horizontalAdvance(text) <= width && metrics.capHeight() <= height * 0.8)
            break;
    }
    // Needed when the loop ran out or never ran: the font then holds 7 or no chosen size.
    font.setPixelSize(pixels);
    painter.setFont(font);
    painter.drawText(QRectF(0, mark, side, height), Qt::AlignCenter | Qt::TextSingleLine, text);
    painter.end();
    return image;
}

int compactBadgeSide(int side)
{
    return int(std::round(side * 0.4));
}

QColor trayColor(bool darkDesktop)
{
    return darkDesktop ? QColor(236, 236, 236) : QColor(32, 32, 32);
}

} // namespace MenuBarLabelImage
