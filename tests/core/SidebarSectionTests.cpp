/*
 * Pins the section enum as data: the order allCases returns, each section's raw string, code,
 * symbol and title, and the parsing of a raw string back to a section. The first test walks an
 * expected table and the enum in step, so a section that is added, removed or moved needs the same
 * change at the same place in the table. The other tests treat the codes as a set, try near misses
 * on the parser and fix the exact text of two titles.
 */
#include "Models/SidebarSection.h"

#include <QStringList>

#include <gtest/gtest.h>

TEST(SidebarSection, CasesCodesAndSymbols)
{
    const struct
    {
        const char *raw;
        const char *code;
        const char *symbol;
    } expected[] = {
        {"overview", "00", "sparkles"},
        {"clean", "01", "rectangle.stack.badge.minus"},
        {"duplicates", "12", "doc.on.doc"},
        {"history", "02", "clock.arrow.circlepath"},
        {"mailAttachments", "03", "paperclip"},
        {"trash", "04", "trash"},
        {"uninstaller", "05", "trash.slash"},
        {"updates", "06", "arrow.triangle.2.circlepath"},
        {"extensions", "07", "puzzlepiece.extension"},
        {"monitor", "08", "gauge"},
        {"privacy", "09", "hand.raised"},
        {"menuBarPanel", "11", "menubar.rectangle"},
        {"skin", "10", "paintpalette"},
        {"rules", "13", "slider.horizontal.3"},
        {"spotlight", "14", "magnifyingglass"},
        {"timeMachine", "15", "clock.arrow.circlepath"},
        {"aiTools", "16", "wand.and.stars"},
        {"iphoneBackups", "17", "iphone"},
    };
    const auto sections = allCases<SidebarSection>();
    // Stops the test on a mismatch, because the loop indexes the table by the enum's count and
    // would read past its end.
    ASSERT_EQ(sections.size(), std::size(expected));
    for (size_t i = 0; i < sections.size(); ++i) {
        SCOPED_TRACE(expected[i].raw);
        EXPECT_EQ(rawValue(sections[i]), QString::fromLatin1(expected[i].raw));
        EXPECT_EQ(sectionCode(sections[i]), QString::fromLatin1(expected[i].code));
        EXPECT_EQ(symbolName(sections[i]), QString::fromLatin1(expected[i].symbol));
        EXPECT_FALSE(title(sections[i]).isEmpty());
    }
}

TEST(SidebarSection, CodesKeepTheirOwnOrder)
{
    const auto sections = allCases<SidebarSection>();
    EXPECT_EQ(sections.front(), SidebarSection::overview);
    EXPECT_EQ(sections.back(), SidebarSection::iphoneBackups);
    EXPECT_EQ(sectionCode(SidebarSection::duplicates), QStringLiteral("12"));
    EXPECT_EQ(sectionCode(SidebarSection::skin), QStringLiteral("10"));
    EXPECT_EQ(sectionCode(SidebarSection::menuBarPanel), QStringLiteral("11"));
    // Two sections share one symbol, so a symbol cannot identify a section; the raw value and the
    // code can.
    EXPECT_EQ(symbolName(SidebarSection::history), symbolName(SidebarSection::timeMachine));
    // Each code is used once, and together they are "00" to "17".
    QStringList codes;
    for (SidebarSection section : sections)
        codes << sectionCode(section);
    codes.sort();
    // Two-digit codes sort as text in number order. A second "05" would land at index 6, where
    // "06" is expected.
    for (int i = 0; i < codes.size(); ++i)
        EXPECT_EQ(codes[i], QString::number(i).rightJustified(2, u'0'));
}

TEST(SidebarSection, RawValueIsExact)
{
    EXPECT_EQ(fromRawValue<SidebarSection>(u"iphoneBackups"), SidebarSection::iphoneBackups);
    // Matching neither folds case nor trims.
    for (const char *text : {"iPhoneBackups", "iphoneBackups ", "", "Overview"})
        EXPECT_FALSE(fromRawValue<SidebarSection>(QString::fromLatin1(text)).has_value()) << text;
}

TEST(SidebarSection, TitlesAreTheChineseKeysWithoutTranslation)
{
    EXPECT_EQ(title(SidebarSection::overview), QString::fromUtf8("总览"));
    EXPECT_EQ(title(SidebarSection::aiTools), QString::fromUtf8("AI 工具缓存与日志"));
}
