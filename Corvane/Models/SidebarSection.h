#pragma once

#include "Foundation/EnumText.h"

#include <QString>

// The pages of the main window, in sidebar order.
enum class SidebarSection {
    overview,
    clean,
    duplicates,
    history,
    mailAttachments,
    trash,
    uninstaller,
    updates,
    extensions,
    monitor,
    privacy,
    menuBarPanel,
    skin,
    rules,
    spotlight,
    timeMachine,
    aiTools,
    iphoneBackups,
};

template <>
struct EnumTraits<SidebarSection>
{
    static constexpr std::array<std::pair<SidebarSection, const char *>, 18> cases{{
        {SidebarSection::overview, "overview"},
        {SidebarSection::clean, "clean"},
        {SidebarSection::duplicates, "duplicates"},
        {SidebarSection::history, "history"},
        {SidebarSection::mailAttachments, "mailAttachments"},
        {SidebarSection::trash, "trash"},
        {SidebarSection::uninstaller, "uninstaller"},
        {SidebarSection::updates, "updates"},
        {SidebarSection::extensions, "extensions"},
        {SidebarSection::monitor, "monitor"},
        {SidebarSection::privacy, "privacy"},
        {SidebarSection::menuBarPanel, "menuBarPanel"},
        {SidebarSection::skin, "skin"},
        {SidebarSection::rules, "rules"},
        {SidebarSection::spotlight, "spotlight"},
        {SidebarSection::timeMachine, "timeMachine"},
        {SidebarSection::aiTools, "aiTools"},
        {SidebarSection::iphoneBackups, "iphoneBackups"},
    }};
};

// Localized page title, looked up on every read.
QString title(SidebarSection section);
// Platform symbol name of the page's icon.
QString symbolName(SidebarSection section);
// Two-character code shown in square brackets by the sidebar row. The codes keep an order of
// their own: duplicates is "12", skin "10" and menuBarPanel "11".
QString sectionCode(SidebarSection section);
