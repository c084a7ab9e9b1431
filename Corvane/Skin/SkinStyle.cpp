#include "Skin/SkinStyle.h"

#include "Skin/Fonts.h"
#include "Skin/SkinItems.h"
#include "Skin/SkinSurface.h"

#include <QCoreApplication>
#include <QQmlEngine>

#include <array>

namespace {
using K = ControlShape::Kind;
using B = SkinBackdrop;
using S = CardStyle::Surface;
using F = CardStyle::Fittings;

// surface, brackets, side bar, ticks, fittings, inset, top rule, inner rim
constexpr CardStyle classicCard{S::frosted, false, false, false, F::none, 0, false, false};
constexpr CardStyle cyberpunkCard{S::panel, true, false, false, F::none, 0, false, false};
constexpr CardStyle evaCard{S::panel, false, true, false, F::none, 0, false, false};
constexpr CardStyle industrialCard{S::panel, false, false, false, F::rivets, 5, true, false};
constexpr CardStyle precisionCard{S::panel, false, false, false, F::screws, 4, false, false};
constexpr CardStyle steamCard{S::panel, false, false, false, F::rivets, 5, false, true};
constexpr CardStyle resonanceCard{S::cutPanel, false, false, true, F::none, 0, false, false};
} // namespace

const SkinStyleRecord &styleRecord(AppSkin skin)
{
    static const SkinStyleRecord classic{{K::rectangle, 0, 0}, "▶", false, 32, 5, "◤", "READY", B::None, false, classicCard};
    static const SkinStyleRecord cyberpunk{{K::chamfer, 0, 6}, "▸", true, 26, 4, "◢", "ONLINE", B::Cyberpunk, true, cyberpunkCard};
    static const SkinStyleRecord eva{{K::rectangle, 0, 0}, "▶", false, 32, 5, "◤", "NOMINAL", B::Eva, true, evaCard};
    static const SkinStyleRecord industrial{{K::rectangle, 0, 0}, "▶", false, 32, 5, "▣", "NOMINAL", B::Mechanical, false, industrialCard};
    static const SkinStyleRecord precision{{K::roundedRect, 5, 0}, "▶", false, 42, 3, "◇", "CALIBRATED", B::Mechanical, false, precisionCard};
    static const SkinStyleRecord steam{{K::roundedRect, 3, 0}, "▶", false, 24, 6, "◉", "PRESSURIZED", B::Mechanical, false, steamCard};
    static const SkinStyleRecord resonance{{K::resonanceCut, 0, 6}, "◈", true, 40, 3, "◈", "SYNCED", B::Resonance, true, resonanceCard};
    return perSkin(skin, classic, cyberpunk, eva, industrial, precision, steam, resonance);
}

ControlShape controlShape(AppSkin skin)
{
    return styleRecord(skin).controlShape;
}

const SegmentedStyle &segmentedStyle(AppSkin skin)
{
    using M = SegmentedStyle::Marker;
    // radius, cut, spacing, marker, monospaced titles, ruler
    static const SegmentedStyle classic{0, 0, 3, M::none, false, false};
    static const SegmentedStyle cyberpunk{0, 5, 3, M::bottomBar, true, false};
    static const SegmentedStyle eva{0, 0, 3, M::leadingBar, true, false};
    static const SegmentedStyle industrial{2, 0, 3, M::cornerDots, true, false};
    static const SegmentedStyle precision{4, 0, 3, M::centredBar, false, true};
    static const SegmentedStyle steam{7, 0, 3, M::innerOutline, true, false};
    static const SegmentedStyle resonance{0, 7, 4, M::diamond, true, false};
    return perSkin(skin, classic, cyberpunk, eva, industrial, precision, steam, resonance);
}

const SkinTypography &typography(AppSkin skin)
{
    // dialog title, body, figure
    static const SkinTypography classic{"rounded", "default", "rounded"};
    static const SkinTypography console{"monospaced", "monospaced", "monospaced"};
    static const SkinTypography precision{"default", "default", "monospaced"};
    static const SkinTypography resonance{"default", "monospaced", "monospaced"};
    switch (skin) {
    case AppSkin::classic: return classic;
    case AppSkin::cyberpunk:
    case AppSkin::eva:
    case AppSkin::industrial:
    case AppSkin::steam: return console;
    case AppSkin::precision: return precision;
    case AppSkin::resonance: return resonance;
    }
    return classic;
}

const OverviewStyle &overviewStyle(AppSkin skin)
{
    using Sh = SkinSurface::Shape;
    // panel {shape, radius, cut}, hero cut, panel stroke, primary {…}, gradient, shadow,
    // secondary radius and stroke opacity, history {…}
    static const OverviewStyle classic{{Sh::RoundedRect, 15, 0}, 0, 0.8, {Sh::RoundedRect, 8, 0}, true, false, 7, 0.4,
                                       {Sh::RoundedRect, 9, 0}};
    static const OverviewStyle cyberpunk{{Sh::CyberpunkPanel, 0, 6}, 18, 0.8, {Sh::CyberpunkButton, 0, 8}, false, false, 0, 0.7,
                                       {Sh::CyberpunkButton, 0, 8}};
    static const OverviewStyle eva{{Sh::Rectangle, 0, 0}, 0, 0.8, {Sh::Rectangle, 0, 0}, true, false, 0, 0.7,
                                       {Sh::Rectangle, 0, 0}};
    static const OverviewStyle industrial{{Sh::RoundedRect, 2, 0}, 0, 0.8, {Sh::RoundedRect, 3, 0}, true, false, 3, 0.4,
                                       {Sh::RoundedRect, 4, 0}};
    static const OverviewStyle precision{{Sh::RoundedRect, 6, 0}, 0, 0.8, {Sh::RoundedRect, 3, 0}, true, false, 3, 0.4,
                                       {Sh::RoundedRect, 4, 0}};
    static const OverviewStyle steam{{Sh::RoundedRect, 7, 0}, 0, 1.5, {Sh::RoundedRect, 3, 0}, true, true, 3, 0.4,
                                       {Sh::RoundedRect, 4, 0}};
    static const OverviewStyle resonance{{Sh::ResonanceCut, 0, 8}, 18, 0.8, {Sh::Chamfer, 0, 7}, false, false, 3, 0.4,
                                       {Sh::Chamfer, 0, 6}};
    return perSkin(skin, classic, cyberpunk, eva, industrial, precision, steam, resonance);
}

SkinStyle::SkinStyle(AppSkin skin, QObject *parent) : QObject(parent), m_skin(skin) { }

int SkinStyle::controlShapeKind() const
{
    return int(SkinSurface::shapeFor(styleRecord(m_skin).controlShape.kind));
}

QString SkinStyle::dialogTitleFont() const
{
    return Fonts::family(QString::fromLatin1(typography(m_skin).dialogTitle));
}

QString SkinStyle::bodyFont() const
{
    return Fonts::family(QString::fromLatin1(typography(m_skin).body));
}

QString SkinStyle::figureFont() const
{
    return Fonts::family(QString::fromLatin1(typography(m_skin).figure));
}

SkinStyle *SkinStyle::shared(AppSkin skin)
{
    static std::array<SkinStyle *, 7> styles{};
    SkinStyle *&style = styles[size_t(caseIndex(skin))];
    if (!style) {
        style = new SkinStyle(skin, QCoreApplication::instance());
        QQmlEngine::setObjectOwnership(style, QQmlEngine::CppOwnership);
        QObject::connect(style, &QObject::destroyed, [&style] { style = nullptr; });
    }
    return style;
}
