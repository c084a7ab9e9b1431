/*
 * Sorts app extensions into purposes and supplies how each purpose is shown. An extension point
 * identifier goes through a fixed table to an ExtensionPurpose, and that value then selects one
 * row of title, symbol and tint. The three display functions share that single row source, so a
 * purpose's texts stay together. Nothing is cached or changed between calls.
 */
#include "Models/ExtensionPurpose.h"

#include "Foundation/Localization.h"

namespace ExtensionPurposes {

namespace {

// The pointers refer to string literals, which live as long as the program, so a Look can be
// returned by value freely.
struct Look
{
    const char *title;
    const char *symbol;
    const char *tint;
};

// There is no default label, so a compiler can warn when a new enumerator lacks a row. The break
// for `other` reaches the final return, which also catches values outside the enum.
Look look(ExtensionPurpose purpose)
{
    switch (purpose) {
    case ExtensionPurpose::finderSync:
        return {"Finder 同步", "folder", "green"};
    case ExtensionPurpose::share:
        return {"分享扩展", "square.and.arrow.up", "blue"};
    case ExtensionPurpose::quickLook:
        return {"Quick Look", "eye", "purple"};
    case ExtensionPurpose::intents:
        return {"快捷指令", "bolt.fill", "orange"};
    case ExtensionPurpose::widget:
        return {"小组件", "square.grid.2x2", "pink"};
    case ExtensionPurpose::password:
        return {"密码填充", "key.fill", "teal"};
    case ExtensionPurpose::safari:
        return {"Safari 扩展", "safari", "blue"};
    case ExtensionPurpose::fileProvider:
        return {"文件提供", "externaldrive", "indigo"};
    case ExtensionPurpose::diagnostic:
        return {"诊断扩展", "stethoscope", "red"};
    case ExtensionPurpose::services:
        return {"服务菜单", "gearshape.2", "gray"};
    case ExtensionPurpose::spotlight:
        return {"Spotlight", "magnifyingglass", "yellow"};
    case ExtensionPurpose::gnomeShell:
        return {"GNOME Shell 扩展", "menubar.rectangle", "cyan"};
    case ExtensionPurpose::other:
        break;
    }
    return {"其它扩展", "puzzlepiece.extension", "secondaryLabel"};
}

} // namespace

// No row yields `gnomeShell`, so that purpose has to be assigned by other means.
ExtensionPurpose fromExtensionPoint(const std::optional<QString> &identifier)
{
    static const std::pair<const char *, ExtensionPurpose> table[] = {
        {"com.apple.FinderSync", ExtensionPurpose::finderSync},
        {"com.apple.share-services", ExtensionPurpose::share},
        {"com.apple.quicklook.preview", ExtensionPurpose::quickLook},
        {"com.apple.quicklook.thumbnail", ExtensionPurpose::quickLook},
        {"com.apple.intents-service", ExtensionPurpose::intents},
        {"com.apple.widgetkit-extension", ExtensionPurpose::widget},
        {"com.apple.AuthenticationServices.CredentialProviderExtension", ExtensionPurpose::password},
        {"com.apple.Safari.extension", ExtensionPurpose::safari},
        {"com.apple.Safari.web-extension", ExtensionPurpose::safari},
        {"com.apple.fileprovider-nonui", ExtensionPurpose::fileProvider},
        {"com.apple.fileprovider", ExtensionPurpose::fileProvider},
        {"com.apple.diagnostic-extension", ExtensionPurpose::diagnostic},
        {"com.apple.Services", ExtensionPurpose::services},
        {"com.apple.SpotlightImporter", ExtensionPurpose::spotlight},
    };
    if (!identifier)
        return ExtensionPurpose::other;
    // Whole strings are compared, so "com.apple.fileprovider" cannot catch
    // "com.apple.fileprovider-nonui" and the row order does not matter.
    for (const auto &[point, purpose] : table) {
        if (*identifier == QLatin1String(point))
            return purpose;
    }
    return ExtensionPurpose::other;
}

QString title(ExtensionPurpose purpose)
{
    // Titles hold Chinese text and need UTF-8 decoding; the untranslated literal is itself the
    // lookup key.
    return localizedText(QString::fromUtf8(look(purpose).title));
}

QString symbolName(ExtensionPurpose purpose)
{
    return QString::fromLatin1(look(purpose).symbol);
}

QString tintName(ExtensionPurpose purpose)
{
    return QString::fromLatin1(look(purpose).tint);
}

} // namespace ExtensionPurposes
