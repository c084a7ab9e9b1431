/*
 * Checks the non-colour half of a skin: type designs, text sizes, decoration, page frame and
 * control designs. The record tests read the plain data for each skin and hold it to a table or to
 * rules such as strictly climbing sizes. The style tests build a SkinStyle for a skin and compare
 * what it exposes, partly by property name as QML would, with that same record. A wrong value in
 * the record therefore shows in the first group, and a wrong hand-over in the second.
 */
#include "Skin/Fonts.h"
#include "Skin/SkinStyle.h"

#include <QColor>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {
using SD = SkinDecor::Sidebar;
using OD = SkinDecor::Overview;

// Compares the text, since EXPECT_EQ on two char pointers would compare addresses. Neither pointer
// may be null.
bool same(const char *a, const char *b)
{
    return std::strcmp(a, b) == 0;
}
} // namespace

// The record of every skin: type designs by role, decoration designs and the overview dress.
TEST(SkinStyleRecord, TypeAndDressBySkin)
{
    // One row per skin, with the four type designs in the order page, title, hero, label. Eva, for
    // example, is monospaced except for its serif hero figure.
    const struct
    {
        AppSkin skin;
        const char *page, *title, *hero, *label;
        SD sidebar;
        OD overview;
        bool console;
        bool lightOnAccent;
        bool headingTrailing;
        qreal extraBottomPadding, tileRadius;
    } cases[] = {
        {AppSkin::classic, "default", "rounded", "rounded", "default", SD::plain, OD::themed, false, true, false, 0,
         7.5},
        {AppSkin::cyberpunk, "monospaced", "monospaced", "monospaced", "monospaced", SD::neon, OD::neon, true, false,
         true, 120, 1},
        {AppSkin::eva, "monospaced", "monospaced", "serif", "monospaced", SD::syncTerminal, OD::syncTerminal, true,
         false, false, 120, 0},
        {AppSkin::industrial, "monospaced", "monospaced", "monospaced", "monospaced", SD::console, OD::themed, true,
         false, false, 0, 1},
        {AppSkin::precision, "default", "default", "default", "monospaced", SD::console, OD::themed, true, true, false,
         0, 3},
        {AppSkin::steam, "monospaced", "monospaced", "monospaced", "monospaced", SD::console, OD::brass, true, false,
         false, 120, 3.5},
        {AppSkin::resonance, "monospaced", "default", "default", "monospaced", SD::console, OD::resonance, true, false,
         false, 0, 1},
    };
    // A new skin without a row stops the build here. Only the number of rows is checked, so a skin
    // listed twice in place of another would pass.
    static_assert(sizeof(cases) / sizeof(cases[0]) == EnumTraits<AppSkin>::cases.size());
    for (const auto &c : cases) {
        SCOPED_TRACE(rawValue(c.skin).toStdString());
        const SkinStyleRecord &r = styleRecord(c.skin);
        // The actual text is streamed because same() yields a bare bool, which would leave the
        // failure message without the value.
        EXPECT_TRUE(same(r.typography.page, c.page)) << r.typography.page;
        EXPECT_TRUE(same(r.typography.title, c.title)) << r.typography.title;
        EXPECT_TRUE(same(r.typography.hero, c.hero)) << r.typography.hero;
        EXPECT_TRUE(same(r.typography.label, c.label)) << r.typography.label;
        EXPECT_EQ(r.decor.lightOnAccent, c.lightOnAccent);
        EXPECT_EQ(r.decor.sidebar, c.sidebar);
        EXPECT_EQ(r.decor.overview, c.overview);
        EXPECT_EQ(r.decor.console, c.console);
        EXPECT_EQ(r.dress.headingTrailing, c.headingTrailing);
        EXPECT_EQ(r.dress.extraBottomPadding, c.extraBottomPadding);
        EXPECT_EQ(r.dress.tileRadius, c.tileRadius);
        // A console skin carries the rail, kicker and heading texts; classic none of them.
        EXPECT_EQ(*r.dress.rail != 0, c.console);
        // Dereferencing reads the first character, so an empty text counts as none. The pointer
        // itself must not be null.
        EXPECT_EQ(*r.dress.kicker != 0, c.console);
        EXPECT_EQ(*r.dress.heading != 0, c.console);
    }
}

TEST(SkinStyleRecord, TextSizesClimbByRole)
{
    for (const auto &[skin, name] : EnumTraits<AppSkin>::cases) {
        SCOPED_TRACE(name);
        const TextSizes &t = styleRecord(skin).sizes;
        // Listed from smallest to largest role; the loop below relies on this order.
        const int scale[] = {t.fine,    t.tag,       t.small,   t.secondary, t.running,    t.emphasis,
                             t.section, t.cardTitle, t.heading, t.prominent, t.pageFigure, t.pageTitle};
        // This floor, the strict climb and the fixed 12 together leave no freedom at the small
        // end: with whole numbers the first five roles can only be 8, 9, 10, 11 and 12.
        EXPECT_GE(scale[0], 8);
        for (size_t i = 1; i < std::size(scale); ++i)
            EXPECT_LT(scale[i - 1], scale[i]) << "role " << i;
        // Pages are laid out for 12-pixel running text.
        EXPECT_EQ(t.running, 12);
    }
}

TEST(SkinStyle, ExposesRolesToQml)
{
    for (const auto &[skin, name] : EnumTraits<AppSkin>::cases) {
        SCOPED_TRACE(name);
        SkinStyle style(skin);
        const SkinStyleRecord &r = styleRecord(skin);
        EXPECT_EQ(style.size()->running(), r.sizes.running);
        EXPECT_EQ(style.size()->pageTitle(), r.sizes.pageTitle);
        // The record holds design names such as "monospaced". Fonts::family turns them into the
        // family that the style hands out, so both sides go through the same lookup.
        EXPECT_EQ(style.fonts()->page(), Fonts::family(QString::fromLatin1(r.typography.page)));
        EXPECT_EQ(style.fonts()->title(), Fonts::family(QString::fromLatin1(r.typography.title)));
        EXPECT_EQ(style.fonts()->monospacedPage(), style.fonts()->page() == Fonts::mono());
        EXPECT_EQ(style.railText(), QString::fromUtf8(r.dress.rail));
        // Only the neon and sync-terminal designs mark their sections, each in an opaque colour.
        const bool marks = r.decor.overview == OD::neon || r.decor.overview == OD::syncTerminal;
        // A design without section marks still answers with a colour, but a fully transparent one,
        // so alpha is 255 or 0 and nothing between.
        EXPECT_EQ(style.sectionMarks(), marks);
        EXPECT_EQ(style.markColor().alpha(), marks ? 255 : 0);
    }
    EXPECT_NE(SkinStyle(AppSkin::cyberpunk).markColor(), SkinStyle(AppSkin::eva).markColor());
}

// A named style draws the desktop's own size and weight, under every skin, and no role of the
// scale bears a style's name (it would draw that name at another size).
TEST(SkinStyle, NamedTextStylesAreTheDesktopsOwn)
{
    struct Case
    {
        const char *name;
        int size;
        int weight;
    };
    // The same table holds for every skin. Some entries share a size and differ only in weight:
    // caption and caption2 are both 10, at 400 and 500.
    const Case cases[] = {{"largeTitle", 26, 400}, {"title", 22, 400},   {"title2", 17, 400},  {"title3", 15, 400},
                          {"headline", 13, 700},   {"body", 13, 400},    {"callout", 12, 400}, {"subheadline", 11, 400},
                          {"footnote", 10, 400},   {"caption", 10, 400}, {"caption2", 10, 500}};
    for (const auto &[skin, skinName] : EnumTraits<AppSkin>::cases) {
        SCOPED_TRACE(skinName);
        SkinStyle style(skin);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            // A misspelt or missing name gives an empty variant and so a null pointer. The
            // assertion has to stop the test there because the next lines dereference it.
            const auto *named = style.text()->property(c.name).value<SkinTextStyle *>();
            ASSERT_NE(named, nullptr);
            EXPECT_EQ(named->size(), c.size);
            EXPECT_EQ(named->weight(), c.weight);
            // An index of -1 means that the size object has no property of that name.
            EXPECT_EQ(style.size()->metaObject()->indexOfProperty(c.name), -1);
        }
    }
}

// Display sizes sit outside the role scale (else a page should ask for the role), and the page
// frame's named margins and titles differ from the plain ones (else they should go).
TEST(SkinStyleRecord, DisplaySizesAndPageFrame)
{
    for (const auto &[skin, name] : EnumTraits<AppSkin>::cases) {
        SCOPED_TRACE(name);
        const SkinStyleRecord &r = styleRecord(skin);
        const TextSizes &t = r.sizes;
        const int scale[] = {t.fine,    t.tag,       t.small,   t.secondary, t.running,    t.emphasis,
                             t.section, t.cardTitle, t.heading, t.prominent, t.pageFigure, t.pageTitle};
        const DisplaySizes &d = r.display;
        // Listed in ascending order. The strict comparison below also rules out two display sizes
        // being equal.
        const qreal display[] = {d.miniatureFine, d.mockCaption,  d.miniatureSmall, d.mockLabel,      d.miniature,
                                 d.badge,         d.pill,         d.lastScanLabel,  d.figureSmall,    d.sheetHeading,
                                 d.chipFigure,    d.detailTitle,  d.sheetFigure,    d.stepTitle,      d.figure,
                                 d.figureLarge,   d.welcomeTitle, d.aboutTitle,     d.heroSerifTitle, d.backupTotal};
        for (size_t i = 0; i < std::size(display); ++i) {
            EXPECT_GT(display[i], 0) << "display " << i;
            // The scale is whole numbers and the display sizes may be fractions, so a 7.5 cannot
            // collide, while a display size of 12 would match the running text and fail.
            EXPECT_EQ(std::count(std::begin(scale), std::end(scale), display[i]), 0) << "display " << i;
            if (i > 0) {
                EXPECT_LT(display[i - 1], display[i]) << "display " << i;
            }
        }

        const PageLayout &page = r.page;
        EXPECT_EQ(page.titleSize, t.pageTitle);
        EXPECT_NE(page.compactTitleSize, page.titleSize);
        EXPECT_NE(page.prominentTitleSize, page.titleSize);
        EXPECT_NE(page.listMargin, page.margin);
        EXPECT_NE(page.formMargin, page.margin);
        // Leaves room for content between the left and right margins even at the widest page.
        EXPECT_GT(page.maximumWidth, 2 * page.margin);
    }
}

// Classic draws the desktop's own controls and confirmations; every console skin its own.
TEST(SkinStyle, ControlAndConfirmationDesigns)
{
    for (const auto &[skin, name] : EnumTraits<AppSkin>::cases) {
        SCOPED_TRACE(name);
        SkinStyle style(skin);
        // The expectation is derived from the style's own console flag, so this loop shows only
        // that the designs agree with it. The line after the loop pins classic to the desktop
        // design independently.
        const SkinStyle::PageDesign expected = style.console() ? SkinStyle::ConsoleDesign : SkinStyle::DesktopDesign;
        EXPECT_EQ(style.controlDesign(), expected);
        EXPECT_EQ(style.confirmationStyle(), expected);
        EXPECT_EQ(style.display()->property("figure").toReal(), styleRecord(skin).display.figure);
        // The badge size is the same under every skin, so it is written out, while the figure size
        // is looked up per skin.
        EXPECT_EQ(style.display()->property("badge").toReal(), 7.5);
        EXPECT_EQ(style.page()->margin(), styleRecord(skin).page.margin);
        EXPECT_EQ(style.page()->titleSize(), style.size()->pageTitle());
    }
    EXPECT_EQ(SkinStyle(AppSkin::classic).controlDesign(), SkinStyle::DesktopDesign);
}
