#pragma once

#include "Models/EnumText.h"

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
