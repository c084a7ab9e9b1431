#pragma once

#include "Foundation/EnumText.h"

#include <QString>
#include <QStringView>

// The look of the whole application. The chosen skin is stored by its raw value.
enum class AppSkin {
    classic,
    cyberpunk,
    eva,
    industrial,
    precision,
    steam,
    resonance,
};

template <>
struct EnumTraits<AppSkin>
{
    static constexpr std::array<std::pair<AppSkin, const char *>, 7> cases{{
        {AppSkin::classic, "classic"},
        {AppSkin::cyberpunk, "cyberpunk"},
        {AppSkin::eva, "eva"},
        {AppSkin::industrial, "industrial"},
        {AppSkin::precision, "precision"},
        {AppSkin::steam, "steam"},
        {AppSkin::resonance, "resonance"},
    }};
};

// Of seven per-skin values given in the enumeration's order, the one of `skin`.
template <typename T>
const T &perSkin(AppSkin skin, const T &classic, const T &cyberpunk, const T &eva, const T &industrial,
                 const T &precision, const T &steam, const T &resonance)
{
    switch (skin) {
    case AppSkin::classic:
        return classic;
    case AppSkin::cyberpunk:
        return cyberpunk;
    case AppSkin::eva:
        return eva;
    case AppSkin::industrial:
        return industrial;
    case AppSkin::precision:
        return precision;
    case AppSkin::steam:
        return steam;
    case AppSkin::resonance:
        return resonance;
    }
    return classic;
}

// How a window showing a skin chooses between light and dark.
enum class SkinColorScheme { followSystem, light, dark };

// Localized display name and one-line description; looked up on every read.
QString title(AppSkin skin);
QString summary(AppSkin skin);

// eva and industrial carry hazard-stripe decorations.
bool hasHazardStripes(AppSkin skin);
// industrial, precision and steam: metal plates, rivets, machinery backdrops.
bool isMechanical(AppSkin skin);

// The colour scheme a window's content gets under the skin: classic follows the system,
// precision is light, the other five are dark.
SkinColorScheme colorScheme(AppSkin skin);

// The application-wide appearance set with the skin: classic and precision follow the
// system, every other skin forces dark.
bool appearanceFollowsSystem(AppSkin skin);

// The stored text read back: an exact raw value gives its skin, anything else classic.
AppSkin appSkinFromStored(QStringView text);
