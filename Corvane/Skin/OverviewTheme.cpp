/*
 * Answers the overview kit's colours for one skin and a light or dark scheme. Each setter returns
 * early when nothing changes; otherwise it stores the value, lets follow() switch to the matching
 * shared palette and only then emits changed(), so a binding that reads a colour on that signal
 * gets it from the new palette. Changes within the palette are passed on through the same signal.
 */
#include "Skin/OverviewTheme.h"

OverviewTheme::OverviewTheme(QObject *parent) : QObject(parent)
{
    follow();
}

OverviewTheme::OverviewTheme(AppSkin skin, bool dark, QObject *parent) : QObject(parent), m_skin(skin), m_dark(dark)
{
    follow();
}

void OverviewTheme::setSkin(const QString &skin)
{
    const AppSkin value = appSkinFromStored(skin);
    if (value == m_skin)
        return;
    m_skin = value;
    follow();
    emit changed();
}

void OverviewTheme::setStyle(SkinStyle *style)
{
    if (!style || style->skin() == m_skin)
        return;
    m_skin = style->skin();
    follow();
    emit changed();
}

void OverviewTheme::setColorScheme(const QString &scheme)
{
    const bool dark = scheme == QLatin1String("dark");
    if (dark == m_dark)
        return;
    m_dark = dark;
    follow();
    emit changed();
}

// The shared palette of the skin and scheme resolves desktop colours and tells when they change.
void OverviewTheme::follow()
{
    // Without this, a palette followed earlier would keep triggering changed() here. The pointer
    // is null on the first call, made from the constructor.
    if (m_palette)
        disconnect(m_palette, nullptr, this, nullptr);
    m_palette = SkinPalette::shared(m_skin, m_dark);
    connect(m_palette, &SkinPalette::changed, this, &OverviewTheme::changed);
}

QColor OverviewTheme::token(SkinColor SkinPaletteRecord::*member) const
{
    return m_palette ? m_palette->token(member) : QColor();
}

QColor OverviewTheme::categoryTint(const QString &category) const
{
    const auto c = fromRawValue<JunkCategory>(category);
    return namedColor(c ? ::categoryTint(*c) : NamedColor::gray, m_dark);
}

QColor OverviewPaletteColors::color(const SkinColor &color)
{
    return resolve(color, SystemColors{QColor(), QColor(), true});
}
