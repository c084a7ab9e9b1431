/*
 * Picks fonts, colours and the index card's outline for each skin. Four static records serve seven
 * skins, and the getters look theirs up on every call, so a dress stores only its skin. Colours
 * that depend on the palette are worked out from the one passed in.
 */
#include "Skin/SpotlightDress.h"

#include "Skin/SkinSurface.h"

#include <QCoreApplication>
#include <QQmlEngine>

#include <array>

const SpotlightDress::Record &SpotlightDress::record(AppSkin skin)
{
    // own accent, page, title, size figure, code label, cut card, white primary label
    static const Record classic{true, "default", "rounded", "rounded", false, false, true};
    static const Record mono{false, "monospaced", "monospaced", "monospaced", true, false, false};
    static const Record precision{false, "default", "default", "default", true, false, true};
    static const Record resonance{false, "monospaced", "default", "monospaced", true, true, false};
    // Four of the seven skins share mono, so an edit to that record changes all four.
    return perSkin(skin, classic, mono, mono, mono, precision, mono, resonance);
}

int SpotlightDress::cardShape() const
{
    return int(record(m_skin).cutCard ? SkinSurface::ResonanceCut : SkinSurface::RoundedRect);
}

QColor SpotlightDress::ownAccentColor(bool dark)
{
    return dark ? QColor::fromRgbF(0.45f, 0.76f, 1.0f) : QColor::fromRgbF(0.09f, 0.42f, 0.91f);
}

QColor SpotlightDress::sectionFill(SkinPalette *palette) const
{
    const bool dark = palette && palette->dark();
    if (record(m_skin).ownAccent)
        return dark ? QColor::fromRgbF(1, 1, 1, 0.075f) : QColor::fromRgbF(0.96f, 0.98f, 1.0f);
    QColor panel = palette ? palette->panelBackground() : QColor(Qt::transparent);
    // Scales the panel's own alpha instead of replacing it: 0.8 becomes 0.44, and a transparent
    // panel stays transparent.
    panel.setAlphaF(panel.alphaF() * 0.55f);
    return panel;
}

QColor SpotlightDress::secondaryText(SkinPalette *palette)
{
    if (!palette)
        return QColor(Qt::transparent);
    QColor label = palette->label();
    label.setAlphaF(label.alphaF() * (palette->dark() ? 0.78f : 0.70f));
    return label;
}

QColor SpotlightDress::toneColor(const QString &tone, const QColor &accent, SkinPalette *palette)
{
    if (tone == QLatin1String("accent"))
        return accent;
    // Without a palette every tone falls back to the accent.
    if (!palette)
        return accent;
    if (tone == QLatin1String("red"))
        return palette->red();
    if (tone == QLatin1String("orange"))
        return palette->orange();
    if (tone == QLatin1String("green"))
        return palette->green();
    return palette->secondaryLabel();
}

SpotlightDress *SpotlightSkin::dress(SkinStyle *style) const
{
    return dress(style ? style->skin() : AppSkin::classic);
}

SpotlightDress *SpotlightSkin::dress(AppSkin skin)
{
    static std::array<SpotlightDress *, 7> shared{};
    // A reference into the static array, so the destroyed handler below can still use it after
    // this call returns.
    SpotlightDress *&slot = shared[size_t(caseIndex(skin))];
    if (!slot) {
        slot = new SpotlightDress(skin, QCoreApplication::instance());
        // Keeps the QML garbage collector from deleting a dress that other callers share.
        QQmlEngine::setObjectOwnership(slot, QQmlEngine::CppOwnership);
        QObject::connect(slot, &QObject::destroyed, [&slot] { slot = nullptr; });
    }
    return slot;
}
