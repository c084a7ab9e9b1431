/*
 * Gives QML helpers that keep no state: they mix colours, look up skins, risks and sidebar
 * sections, place popups and shorten text. Names arrive as strings and become enum values first;
 * an unknown risk reads as safe and an unknown section gives an empty string. Placement and
 * wording are passed on to SkinGeometry and SkinTexts, while colour arithmetic, child stacking and
 * text fitting are done here.
 */
#include "Skin/SkinKit.h"

#include "Models/AppSkin.h"
#include "Models/ScanSettings.h"
#include "Models/SidebarSection.h"
#include "Foundation/Localization.h"
#include "Foundation/MonitorFormat.h"
#include "Skin/SkinGeometry.h"
#include "Skin/SkinPalette.h"
#include "Skin/SkinTexts.h"

#include <QTextLayout>

#include <algorithm>

QColor SkinKit::opaque(const QColor &color)
{
    QColor c = color;
    c.setAlphaF(1.0f);
    return c;
}

QColor SkinKit::fade(const QColor &color, qreal opacity)
{
    QColor c = color;
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

QColor SkinKit::brightened(const QColor &color, qreal amount)
{
    // Clamping can change the hue as well as the brightness: 0.2 turns (0.5, 0.9, 0) into (0.7, 1,
    // 0.2).
    const auto shifted = [amount](float channel) { return std::clamp(channel + float(amount), 0.0f, 1.0f); };
    const QColor rgb = color.toRgb();
    return QColor::fromRgbF(shifted(rgb.redF()), shifted(rgb.greenF()), shifted(rgb.blueF()), rgb.alphaF());
}

SkinPalette *SkinKit::paletteOf(const QString &skin, bool dark)
{
    return SkinPalette::shared(appSkinFromStored(skin), dark);
}

SkinStyle *SkinKit::styleOf(const QString &skin)
{
    return SkinStyle::shared(appSkinFromStored(skin));
}

QVariantMap SkinKit::miniature(const QString &skin)
{
    const AppSkin value = appSkinFromStored(skin);
    const SkinStyle *style = SkinStyle::shared(value);
    const char *decoration = "sheen";
    switch (value) {
    case AppSkin::classic:
        decoration = "sheen";
        break;
    case AppSkin::cyberpunk:
        decoration = "grid";
        break;
    case AppSkin::eva:
        decoration = "hazardFrame";
        break;
    case AppSkin::industrial:
        decoration = "hazardRivets";
        break;
    case AppSkin::precision:
        decoration = "ticks";
        break;
    case AppSkin::steam:
        decoration = "dial";
        break;
    case AppSkin::resonance:
        decoration = "waveform";
        break;
    }
    return {
        {QStringLiteral("glyph"), style->statusGlyph()},
        {QStringLiteral("status"), style->stateWord()},
        {QStringLiteral("decoration"), QString::fromLatin1(decoration)},
        {QStringLiteral("systemText"), value == AppSkin::classic || value == AppSkin::precision},
    };
}

QString SkinKit::localized(const QString &key)
{
    return localizedText(key);
}

QString SkinKit::riskCaption(const QString &risk, const QString &skin)
{
    return SkinTexts::riskCaption(fromRawValue<Risk>(risk).value_or(Risk::safe), appSkinFromStored(skin));
}

QString SkinKit::riskTooltip(const QString &risk)
{
    return SkinTexts::riskTooltip(fromRawValue<Risk>(risk).value_or(Risk::safe));
}

QVariantMap SkinKit::scopeBadge()
{
    const SkinTexts::ScopeBadgeText text = SkinTexts::scopeBadge(isSandboxed());
    return {{QStringLiteral("symbol"), text.symbol},
            {QStringLiteral("title"), text.title},
            {QStringLiteral("help"), text.help}};
}

QPointF SkinKit::popoverPosition(const QRectF &anchor, const QSizeF &size, const QSizeF &bounds)
{
    return SkinGeometry::popoverPosition(anchor, size, bounds, 8, 8);
}

QPointF SkinKit::menuPositionAt(const QPointF &point, const QSizeF &size, const QSizeF &bounds)
{
    return SkinGeometry::menuPositionAt(point, size, bounds, 8);
}

QRectF SkinKit::shownPart(qreal top, const QSizeF &size, qreal viewTop, qreal viewHeight)
{
    const SkinGeometry::Stretch part = SkinGeometry::shownStretch(top, size.height(), viewTop, viewHeight);
    if (part.start <= 0 && part.length >= size.height())
        return {};
    return QRectF(0, part.start, size.width(), part.length);
}

QRectF SkinKit::grownArea(const QRectF &area, qreal by)
{
    if (area.isEmpty())
        return {};
    // The origin stays put because two shifts cancel: the surface starts `by` before the card,
    // which adds `by`, and growing takes it away again. With `by` 10, the card's part (0, 100,
    // 200, 50) lies at (10, 110) on the surface and grows to (0, 100, 220, 70).
    return QRectF(area.x(), area.y(), area.width() + 2 * by, area.height() + 2 * by);
}

void SkinKit::stackByPlace(QQuickItem *parent)
{
    if (!parent)
        return;
    QList<QQuickItem *> sorted = parent->childItems();
    // Children at the same position keep their present order. Rows are told apart by exact y, so a
    // child even slightly lower comes later, whatever its x.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QQuickItem *a, const QQuickItem *b) {
        return a->y() < b->y() || (a->y() == b->y() && a->x() < b->x());
    });
    for (qsizetype i = 1; i < sorted.size(); ++i) {
        // The list is read again on each pass because stackAfter() reorders it. After pass i the
        // first i + 1 sorted children stand side by side: if C, A, B should read A, B, C, then B
        // already follows A and only C moves.
        const QList<QQuickItem *> now = parent->childItems();
        if (now.indexOf(sorted[i]) != now.indexOf(sorted[i - 1]) + 1)
            sorted[i]->stackAfter(sorted[i - 1]);
    }
}

double SkinKit::progressFraction(double value, double total)
{
    return SkinGeometry::progressFraction(value, total);
}

int SkinKit::litSegments(double fraction, int count)
{
    return SkinGeometry::litSegments(fraction, count);
}

QString SkinKit::compactBytes(qint64 bytes)
{
    // The sign is tested before the cast, since -1 as quint64 would be 18446744073709551615.
    return compactByteString(bytes < 0 ? 0 : quint64(bytes));
}

namespace {

// The number of lines `text` takes at `width`, broken anywhere.
int lineCount(const QString &text, const QFont &font, qreal width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The next createLine() starts where this line ends, so the width has to be set first.
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return lines;
}

QString keeping(const QString &text, qsizetype kept)
{
    // An odd count gives its extra character to the start: keeping 5 of "abcdefgh" gives "abc…gh",
    // and keeping 0 gives "…" alone.
    const qsizetype head = (kept + 1) / 2;
    return text.left(head) + QChar(0x2026) + text.right(kept - head);
}

} // namespace

QString SkinKit::middleElided(const QString &text, const QFont &font, qreal width, int lines)
{
    if (width <= 0 || lines < 1)
        return {};
    if (lineCount(text, font, width) <= lines)
        return text;
    // The most characters kept around the ellipsis that still fit.
    qsizetype low = 0;
    // The whole text is known not to fit, so at least one character goes. From here on, low is 0
    // or a count that was found to fit.
    qsizetype high = text.size() - 1;
    while (low < high) {
        // Rounding up keeps the search moving: with low 4 and high 5 it tries 5, where rounding
        // down would try 4 again without end.
        const qsizetype middle = low + (high - low + 1) / 2;
        if (lineCount(keeping(text, middle), font, width) <= lines)
            low = middle;
        else
            high = middle - 1;
    }
    return keeping(text, low);
}

QStringList SkinKit::skins()
{
    QStringList out;
    for (AppSkin skin : allCases<AppSkin>())
        out << rawValue(skin);
    return out;
}

QString SkinKit::skinTitle(const QString &skin)
{
    return title(appSkinFromStored(skin));
}

QString SkinKit::skinSummary(const QString &skin)
{
    return summary(appSkinFromStored(skin));
}

QStringList SkinKit::sections()
{
    QStringList out;
    for (SidebarSection section : allCases<SidebarSection>())
        out << rawValue(section);
    return out;
}

QString SkinKit::sectionTitle(const QString &section)
{
    const auto s = fromRawValue<SidebarSection>(section);
    return s ? title(*s) : QString();
}

QString SkinKit::sectionSymbol(const QString &section)
{
    const auto s = fromRawValue<SidebarSection>(section);
    return s ? symbolName(*s) : QString();
}

QString SkinKit::sectionCode(const QString &section)
{
    const auto s = fromRawValue<SidebarSection>(section);
    // The leading :: picks the free function; without it the name would find this member, which
    // takes a QString.
    return s ? ::sectionCode(*s) : QString();
}
