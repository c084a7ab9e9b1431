/*
 * Chooses the drop-down panels' colours from a metric or reading, the palette and its skin. The
 * palette's skin name is turned back into an AppSkin, and most choices then split between classic,
 * with its separate named colours, and the other skins, which mainly use their accent. Storage and
 * explicit warnings share warningTint(), while the scan button colours are fixed values that need
 * no palette.
 */
#include "Skin/PanelTints.h"

#include "Skin/SkinPalette.h"

#include <cmath>

namespace PanelTint {

QColor systemYellow(bool dark)
{
    return dark ? QColor::fromRgbF(1.0f, 0.839f, 0.039f) : QColor::fromRgbF(1.0f, 0.8f, 0.0f);
}

QColor warningRed(AppSkin skin)
{
    return skin == AppSkin::cyberpunk ? QColor::fromRgbF(1.0f, 0.18f, 0.58f) : QColor::fromRgbF(1.0f, 0.2f, 0.12f);
}

QColor warningTint(AppSkin skin, const QColor &base, const QColor &accent, bool warning)
{
    if (skin == AppSkin::classic)
        return base;
    return warning ? warningRed(skin) : accent;
}

} // namespace PanelTint

namespace {

AppSkin skinOf(const SkinPalette *palette)
{
    // A missing palette or a name that matches no skin counts as classic.
    return palette ? fromRawValue<AppSkin>(palette->skinName()).value_or(AppSkin::classic) : AppSkin::classic;
}

} // namespace

QColor PanelTints::metric(const QString &metric, SkinPalette *palette, bool diskLow) const
{
    if (!palette)
        return {};
    const bool classic = skinOf(palette) == AppSkin::classic;
    if (metric == QLatin1String("power"))
        return yellow(palette);
    if (metric == QLatin1String("powerChip"))
        return classic ? yellow(palette) : palette->accent();
    // The base passed here matters only for classic: a low disk shows orange there and the warning
    // red on other skins. With enough space both show the accent.
    if (metric == QLatin1String("storage"))
        return warning(palette, diskLow ? palette->orange() : palette->accent(), diskLow);
    if (classic) {
        if (metric == QLatin1String("cpu"))
            return palette->green();
        if (metric == QLatin1String("memory"))
            return palette->blue();
        if (metric == QLatin1String("network"))
            return palette->purple();
    }
    // Reached by the other skins for cpu, memory and network, and by any skin for an unknown
    // metric name.
    return palette->accent();
}

QColor PanelTints::temperature(const QVariant &celsius, SkinPalette *palette) const
{
    if (!palette)
        return {};
    bool ok = false;
    // For an undefined or null reading, ok stays false, so the 0.0 is never mistaken for a cool
    // CPU.
    const double value = celsius.isValid() && !celsius.isNull() ? celsius.toDouble(&ok) : 0.0;
    if (!ok || !std::isfinite(value))
        return palette->secondaryLabel();
    // The higher limit must be tested first, or 95 would stop at orange. Both limits are
    // inclusive: 80 is already orange.
    if (value >= 90)
        return palette->red();
    if (value >= 80)
        return palette->orange();
    return skinOf(palette) == AppSkin::classic ? palette->green() : palette->accent();
}

QColor PanelTints::warning(SkinPalette *palette, const QColor &base, bool warning) const
{
    // Without a palette the caller's base survives, whereas metric() and temperature() return an
    // invalid colour.
    if (!palette)
        return base;
    return PanelTint::warningTint(skinOf(palette), base, palette->accent(), warning);
}

QColor PanelTints::yellow(SkinPalette *palette) const
{
    return PanelTint::systemYellow(palette && palette->dark());
}

QColor PanelTints::scanButtonLabel(bool dark) const
{
    return dark ? QColor::fromRgbF(0.06f, 0.16f, 0.28f) : QColor(Qt::white);
}

QColor PanelTints::scanButtonTop(bool dark) const
{
    return dark ? QColor::fromRgbF(0.64f, 0.79f, 1.0f) : QColor::fromRgbF(0.22f, 0.53f, 0.96f);
}

QColor PanelTints::scanButtonBottom(bool dark) const
{
    return dark ? QColor::fromRgbF(0.49f, 0.67f, 0.98f) : QColor::fromRgbF(0.1f, 0.39f, 0.84f);
}

QColor PanelTints::scanButtonRim(bool dark) const
{
    return QColor::fromRgbF(1.0f, 1.0f, 1.0f, dark ? 0.12f : 0.25f);
}

QColor PanelTints::scanButtonHover() const
{
    // White at very low alpha slightly lightens whatever it is drawn over, so one value serves
    // both appearances.
    return QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.025f);
}

QColor PanelTints::scanButtonShadow() const
{
    return QColor::fromRgbF(0.0f, 0.48f, 1.0f, 0.16f);
}
