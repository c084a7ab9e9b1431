#include "Skin/Fonts.h"
#include "Skin/SkinnedPanelLook.h"

#include <gtest/gtest.h>

// Which panel each skin shows in each style: the neon and sync-terminal designs their own
// panel under the cards style, every other case the standard panel; the corners of the
// footer buttons, which the standard panel takes from the skin's own panel; and the standard
// panel's dress: the skin's glyph in a skinned header, monospaced text but under classic and
// precision.
TEST(SkinnedPanelLook, OwnPanelBySkinAndStyle)
{
    using D = SkinStyle::PanelDesign;
    const struct
    {
        AppSkin skin;
        D design;
        const char *ownPanel; // the look's name under cards, or nullptr
        qreal footerCut;      // the panels' footer buttons: cut corners under cyberpunk only
        const char *glyph;    // heads the skinned header (the plain design shows none)
        bool monospaced;
    } cases[] = {
        {AppSkin::classic, D::PlainPanel, nullptr, 0, "◤", false},
        {AppSkin::cyberpunk, D::NeonPanel, "cyberpunkPanel", 5, "◢", true},
        {AppSkin::eva, D::SyncTerminalPanel, "evaPanel", 0, "◤", true},
        {AppSkin::industrial, D::ConsolePanel, nullptr, 0, "▣", true},
        {AppSkin::precision, D::ConsolePanel, nullptr, 0, "◇", false},
        {AppSkin::steam, D::ConsolePanel, nullptr, 0, "◉", true},
        {AppSkin::resonance, D::ConsolePanel, nullptr, 0, "◈", true},
    };
    static_assert(sizeof(cases) / sizeof(cases[0]) == EnumTraits<AppSkin>::cases.size());
    SkinnedPanelLooks looks;
    for (const auto &c : cases) {
        SCOPED_TRACE(rawValue(c.skin).toStdString());
        SkinStyle style(c.skin);
        EXPECT_EQ(style.panelDesign(), c.design);
        EXPECT_EQ(style.statusGlyph(), QString::fromUtf8(c.glyph));
        EXPECT_EQ(style.fonts()->page(), c.monospaced ? Fonts::mono() : Fonts::sans());
        const SkinnedPanelLook *look = looks.look(c.design);
        EXPECT_EQ(look ? look->footerCut : 0, c.footerCut);
        for (const PanelStyle panelStyle : allCases<PanelStyle>()) {
            SCOPED_TRACE(rawValue(panelStyle).toStdString());
            const bool own = c.ownPanel && panelStyle == PanelStyle::cards;
            EXPECT_EQ(showsSkinnedPanel(c.design, panelStyle), own);
            SkinnedPanelLook *shown = looks.shown(c.design, rawValue(panelStyle));
            ASSERT_EQ(shown != nullptr, own);
            if (shown) {
                EXPECT_EQ(shown->name, QLatin1String(c.ownPanel));
            }
        }
    }
    // One look per design, kept.
    EXPECT_EQ(looks.look(D::NeonPanel), looks.look(D::NeonPanel));
    EXPECT_NE(looks.look(D::NeonPanel), looks.look(D::SyncTerminalPanel));
    EXPECT_EQ(looks.look(D::ConsolePanel), nullptr);
}

// A level outside none…hot reads as no reading; the hot level is the look's alert colour.
TEST(SkinnedPanelLook, TemperatureTintsByLevel)
{
    SkinnedPanelLooks looks;
    for (const auto design : {SkinStyle::NeonPanel, SkinStyle::SyncTerminalPanel}) {
        const SkinnedPanelLook *look = looks.look(design);
        ASSERT_TRUE(look);
        SCOPED_TRACE(look->name.toStdString());
        EXPECT_EQ(look->temperatureTint(0), look->dim);
        EXPECT_EQ(look->temperatureTint(-1), look->dim);
        EXPECT_EQ(look->temperatureTint(4), look->dim);
        EXPECT_EQ(look->temperatureTint(3), look->alert);
        EXPECT_NE(look->temperatureTint(1), look->temperatureTint(2));
    }
}
