/*
 * Fixes the names, parsing and appearance of the skins. Stored text becomes an AppSkin either
 * strictly or with a fallback, and the skin then decides the flags and the color scheme.
 */
#include "Models/AppSkin.h"

#include <gtest/gtest.h>

TEST(AppSkin, AllSkinsInDeclarationOrder)
{
    const auto skins = allCases<AppSkin>();
    // The loop indexes expected by the number of skins, so a different count must stop the test
    // first.
    ASSERT_EQ(skins.size(), 7u);
    const char *expected[] = {"classic", "cyberpunk", "eva", "industrial", "precision", "steam", "resonance"};
    for (size_t i = 0; i < skins.size(); ++i)
        EXPECT_EQ(rawValue(skins[i]), QString::fromLatin1(expected[i]));
}

TEST(AppSkin, RawValueIsExact)
{
    EXPECT_EQ(fromRawValue<AppSkin>(u"precision"), AppSkin::precision);
    // Neither spaces nor case are forgiven, and the empty text is no skin.
    for (const char *text : {"Precision", " precision", "precision ", "", "PRECISION", "unknown"})
        EXPECT_FALSE(fromRawValue<AppSkin>(QString::fromLatin1(text)).has_value()) << text;
}

TEST(AppSkin, StoredTextFallsBackToClassic)
{
    EXPECT_EQ(appSkinFromStored(u"steam"), AppSkin::steam);
    EXPECT_EQ(appSkinFromStored(u"resonance"), AppSkin::resonance);
    // The match is just as strict here, but a failure gives classic in place of no value, so
    // settings always get a usable skin.
    for (const char *text : {"Steam", " eva", "", "neon"})
        EXPECT_EQ(appSkinFromStored(QString::fromLatin1(text)), AppSkin::classic) << text;
}

TEST(AppSkin, FlagsAndSchemes)
{
    // Scheme and followsSystem are separate facts: precision has a light scheme and yet follows
    // the system.
    const struct
    {
        AppSkin skin;
        bool hazard;
        bool mechanical;
        SkinColorScheme scheme;
        bool followsSystem;
    } cases[] = {
        {AppSkin::classic, false, false, SkinColorScheme::followSystem, true},
        {AppSkin::cyberpunk, false, false, SkinColorScheme::dark, false},
        {AppSkin::eva, true, false, SkinColorScheme::dark, false},
        {AppSkin::industrial, true, true, SkinColorScheme::dark, false},
        {AppSkin::precision, false, true, SkinColorScheme::light, true},
        {AppSkin::steam, false, true, SkinColorScheme::dark, false},
        {AppSkin::resonance, false, false, SkinColorScheme::dark, false},
    };
    for (const auto &c : cases) {
        // Adds the skin's name to any failure in this round of the loop.
        SCOPED_TRACE(rawValue(c.skin).toStdString());
        EXPECT_EQ(hasHazardStripes(c.skin), c.hazard);
        EXPECT_EQ(isMechanical(c.skin), c.mechanical);
        EXPECT_EQ(colorScheme(c.skin), c.scheme);
        EXPECT_EQ(appearanceFollowsSystem(c.skin), c.followsSystem);
    }
}

TEST(AppSkin, TitlesFallBackToTheChineseKey)
{
    // No table translates these in the test environment's language lookup; the key shows.
    EXPECT_FALSE(title(AppSkin::eva).isEmpty());
    // Checks no exact wording, so a translation cannot break it.
    EXPECT_FALSE(summary(AppSkin::resonance).isEmpty());
    EXPECT_NE(title(AppSkin::classic), title(AppSkin::cyberpunk));
}
