/*
 * Maps each page of the sidebar to its title, icon symbol and two-character code. One private
 * table function holds all three texts, and the three public functions each pick one field from
 * it. Nothing is cached, so a title goes through the localization lookup again on each call, while
 * symbol and code are passed on unchanged.
 */
#include "Models/SidebarSection.h"

#include "Foundation/Localization.h"

namespace {
// Holds pointers to string literals, which live as long as the program, so returning the struct by
// value leaves nothing dangling.
struct SectionInfo
{
    const char *title;
    const char *symbol;
    const char *code;
};

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// page added without a row here.
SectionInfo info(SidebarSection section)
{
    switch (section) {
    case SidebarSection::overview:
        return {"总览", "sparkles", "00"};
    case SidebarSection::clean:
        return {"清理清单", "rectangle.stack.badge.minus", "01"};
    case SidebarSection::duplicates:
        return {"重复文件", "doc.on.doc", "12"};
    case SidebarSection::history:
        return {"删除历史", "clock.arrow.circlepath", "02"};
    case SidebarSection::mailAttachments:
        return {"邮件附件", "paperclip", "03"};
    case SidebarSection::trash:
        return {"废纸篓", "trash", "04"};
    case SidebarSection::uninstaller:
        return {"卸载器", "trash.slash", "05"};
    case SidebarSection::updates:
        return {"更新程序", "arrow.triangle.2.circlepath", "06"};
    case SidebarSection::extensions:
        return {"程序扩展", "puzzlepiece.extension", "07"};
    case SidebarSection::monitor:
        return {"系统状态", "gauge", "08"};
    case SidebarSection::privacy:
        return {"隐私", "hand.raised", "09"};
    case SidebarSection::menuBarPanel:
        return {"托盘面板", "menubar.rectangle", "11"};
    case SidebarSection::skin:
        return {"皮肤", "paintpalette", "10"};
    case SidebarSection::rules:
        return {"扫描规则", "slider.horizontal.3", "13"};
    case SidebarSection::spotlight:
        return {"locate 索引", "magnifyingglass", "14"};
    case SidebarSection::timeMachine:
        return {"快照管理", "clock.arrow.circlepath", "15"};
    case SidebarSection::aiTools:
        return {"AI 工具缓存与日志", "wand.and.stars", "16"};
    case SidebarSection::iphoneBackups:
        return {"iPhone 备份", "iphone", "17"};
    }
    // Reached only by a value that is no enumerator, for instance one cast from an integer; it
    // yields three empty texts.
    return {"", "", ""};
}
} // namespace

QString title(SidebarSection section)
{
    // The Chinese source text is itself the lookup key, so editing a title here also changes the
    // key that translations must match.
    return localizedText(QString::fromUtf8(info(section).title));
}

QString symbolName(SidebarSection section)
{
    return QString::fromLatin1(info(section).symbol);
}

QString sectionCode(SidebarSection section)
{
    return QString::fromLatin1(info(section).code);
}
