/*
 * Maps each skin to its texts, decorations and light or dark behaviour. Two separate answers exist
 * on purpose of use: colorScheme serves a window's content, appearanceFollowsSystem the whole
 * application. They differ for precision, which is light in the first and follows the system in
 * the second.
 */
#include "Models/AppSkin.h"

#include "Foundation/Localization.h"

namespace {
struct SkinTexts
{
    const char *title;
    const char *summary;
};

SkinTexts texts(AppSkin skin)
{
    switch (skin) {
    case AppSkin::classic:
        return {"默认皮肤", "系统外观，跟随桌面的深浅色外观"};
    case AppSkin::cyberpunk:
        return {"赛博朋克", "黑底霓虹 HUD，青/品红信号色与网格"};
    case AppSkin::eva:
        return {"同步终端", "橙黑工业控制台，危险条与等宽读数"};
    case AppSkin::industrial:
        return {"重工钢构", "枪灰钢板、警示橙、外露铆钉与危险条"};
    case AppSkin::precision:
        return {"精密仪表", "拉丝铝、石墨刻度、细红指针的精密仪表"};
    case AppSkin::steam:
        return {"蒸汽黄铜", "黄铜铆接、奶油表盘与暖琥珀读数"};
    case AppSkin::resonance:
        return {"共鸣协议", "深墨底、青蓝细线、切角面板与共鸣波形"};
    }
    // Reached only by a value outside the enumerators; it keeps the pointers non-null for
    // fromUtf8.
    return {"", ""};
}
} // namespace

QString title(AppSkin skin)
{
    // The UTF-8 source text itself is passed to the localization lookup.
    return localizedText(QString::fromUtf8(texts(skin).title));
}

QString summary(AppSkin skin)
{
    return localizedText(QString::fromUtf8(texts(skin).summary));
}

bool hasHazardStripes(AppSkin skin)
{
    return skin == AppSkin::eva || skin == AppSkin::industrial;
}

bool isMechanical(AppSkin skin)
{
    return skin == AppSkin::industrial || skin == AppSkin::precision || skin == AppSkin::steam;
}

SkinColorScheme colorScheme(AppSkin skin)
{
    switch (skin) {
    case AppSkin::classic:
        return SkinColorScheme::followSystem;
    case AppSkin::precision:
        return SkinColorScheme::light;
    // A skin added later becomes dark unless it gets its own case.
    default:
        return SkinColorScheme::dark;
    }
}

bool appearanceFollowsSystem(AppSkin skin)
{
    return skin == AppSkin::classic || skin == AppSkin::precision;
}

AppSkin appSkinFromStored(QStringView text)
{
    return fromRawValue<AppSkin>(text).value_or(AppSkin::classic);
}
