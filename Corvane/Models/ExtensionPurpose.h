#pragma once

#include "Foundation/EnumText.h"

#include <QString>

#include <optional>

// What an app extension is for, from the extension point it declares. The declaration order
// is the order of the extensions page's groups.
enum class ExtensionPurpose {
    finderSync,
    share,
    quickLook,
    intents,
    widget,
    password,
    safari,
    fileProvider,
    diagnostic,
    services,
    spotlight,
    gnomeShell, // GNOME Shell extensions, the app extensions of this desktop
    other,
};

template <>
struct EnumTraits<ExtensionPurpose>
{
    static constexpr std::array<std::pair<ExtensionPurpose, const char *>, 13> cases{{
        {ExtensionPurpose::finderSync, "finderSync"},
        {ExtensionPurpose::share, "share"},
        {ExtensionPurpose::quickLook, "quickLook"},
        {ExtensionPurpose::intents, "intents"},
        {ExtensionPurpose::widget, "widget"},
        {ExtensionPurpose::password, "password"},
        {ExtensionPurpose::safari, "safari"},
        {ExtensionPurpose::fileProvider, "fileProvider"},
        {ExtensionPurpose::diagnostic, "diagnostic"},
        {ExtensionPurpose::services, "services"},
        {ExtensionPurpose::spotlight, "spotlight"},
        {ExtensionPurpose::gnomeShell, "gnomeShell"},
        {ExtensionPurpose::other, "other"},
    }};
};

namespace ExtensionPurposes {

// The purpose of an NSExtensionPointIdentifier: exact, case-sensitive matches only; anything
// else, absent included, is `other`.
ExtensionPurpose fromExtensionPoint(const std::optional<QString> &identifier);

// Looked up on every call.
QString title(ExtensionPurpose purpose);
QString symbolName(ExtensionPurpose purpose);
// The palette's name of the group icon's colour ("green", …, "secondaryLabel").
QString tintName(ExtensionPurpose purpose);

} // namespace ExtensionPurposes
