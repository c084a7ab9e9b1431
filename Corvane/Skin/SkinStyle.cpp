#include "Skin/SkinStyle.h"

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
    switch (skin) {
    case AppSkin::classic: return classic;
    case AppSkin::cyberpunk: return cyberpunk;
    case AppSkin::eva: return eva;
    case AppSkin::industrial: return industrial;
    case AppSkin::precision: return precision;
    case AppSkin::steam: return steam;
    case AppSkin::resonance: return resonance;
    }
    return classic;
}

ControlShape controlShape(AppSkin skin)
{
    return styleRecord(skin).controlShape;
}

SkinStyle::SkinStyle(AppSkin skin, QObject *parent) : QObject(parent), m_skin(skin) { }

int SkinStyle::controlShapeKind() const
{
    return int(SkinSurface::shapeFor(styleRecord(m_skin).controlShape.kind));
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
