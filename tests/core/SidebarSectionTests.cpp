#include "Models/SidebarSection.h"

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
        {"duplicates", "02", "doc.on.doc"},
        {"history", "03", "clock.arrow.circlepath"},
        {"mailAttachments", "04", "paperclip"},
        {"trash", "05", "trash"},
        {"uninstaller", "07", "trash.slash"},
        {"updates", "08", "arrow.triangle.2.circlepath"},
        {"extensions", "09", "puzzlepiece.extension"},
        {"monitor", "06", "gauge"},
        {"privacy", "10", "hand.raised"},
        {"menuBarPanel", "17", "menubar.rectangle"},
        {"skin", "11", "paintpalette"},
        {"rules", "12", "slider.horizontal.3"},
        {"spotlight", "13", "magnifyingglass"},
        {"timeMachine", "14", "clock.arrow.circlepath"},
        {"aiTools", "15", "wand.and.stars"},
        {"iphoneBackups", "16", "iphone"},
    };
    const auto sections = allCases<SidebarSection>();
    ASSERT_EQ(sections.size(), std::size(expected));
    for (size_t i = 0; i < sections.size(); ++i) {
        SCOPED_TRACE(expected[i].raw);
        EXPECT_EQ(rawValue(sections[i]), QString::fromLatin1(expected[i].raw));
        EXPECT_EQ(sectionCode(sections[i]), QString::fromLatin1(expected[i].code));
        EXPECT_EQ(symbolName(sections[i]), QString::fromLatin1(expected[i].symbol));
        EXPECT_FALSE(title(sections[i]).isEmpty());
    }
}

TEST(SidebarSection, RawValueIsExact)
{
    EXPECT_EQ(fromRawValue<SidebarSection>(u"iphoneBackups"), SidebarSection::iphoneBackups);
    for (const char *text : {"iPhoneBackups", "iphoneBackups ", "", "Overview"})
        EXPECT_FALSE(fromRawValue<SidebarSection>(QString::fromLatin1(text)).has_value()) << text;
}

TEST(SidebarSection, TitlesAreTheChineseKeysWithoutTranslation)
{
    EXPECT_EQ(title(SidebarSection::overview), QString::fromUtf8("总览"));
    EXPECT_EQ(title(SidebarSection::aiTools), QString::fromUtf8("AI 工具缓存与日志"));
}
