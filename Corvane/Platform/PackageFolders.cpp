/*
 * Decides from a folder's name alone whether it counts as a package: the text after the last dot
 * is looked up in a fixed table of extensions. Nothing is read from disk, so a plain folder named
 * "notes.app" also passes.
 */
#include "Platform/PackageFolders.h"

#include <QString>

#include <array>

namespace {

// Extensions of the folder types that are declared as packages.
constexpr std::array<QLatin1String, 44> packageExtensions{{
    QLatin1String("action"),        QLatin1String("app"),
    QLatin1String("appex"),         QLatin1String("aplibrary"),
    QLatin1String("band"),          QLatin1String("bundle"),
    QLatin1String("component"),     QLatin1String("docset"),
    QLatin1String("download"),      QLatin1String("dsym"),
    QLatin1String("fcpbundle"),     QLatin1String("framework"),
    QLatin1String("imovielibrary"), QLatin1String("kext"),
    QLatin1String("key"),           QLatin1String("logicx"),
    QLatin1String("mdimporter"),    QLatin1String("migratedphotolibrary"),
    QLatin1String("mpkg"),          QLatin1String("musiclibrary"),
    QLatin1String("numbers"),       QLatin1String("pages"),
    QLatin1String("photolibrary"),  QLatin1String("photoslibrary"),
    QLatin1String("pkg"),           QLatin1String("playground"),
    QLatin1String("plugin"),        QLatin1String("prefpane"),
    QLatin1String("qlgenerator"),   QLatin1String("rtfd"),
    QLatin1String("saver"),         QLatin1String("scptd"),
    QLatin1String("sparsebundle"),  QLatin1String("systemextension"),
    QLatin1String("theater"),       QLatin1String("tvlibrary"),
    QLatin1String("vst"),           QLatin1String("vst3"),
    QLatin1String("wdgt"),          QLatin1String("workflow"),
    QLatin1String("xcarchive"),     QLatin1String("xcodeproj"),
    QLatin1String("xcworkspace"),   QLatin1String("xpc"),
}};

} // namespace

namespace PackageFolders {

bool isPackageName(QStringView folderName)
{
    // Only the last dot counts, so "backup.2.app" is judged by "app". With no dot lastIndexOf
    // gives -1, which the test below refuses together with a leading dot; a dot at the very end
    // leaves no extension to compare.
    const qsizetype dot = folderName.lastIndexOf(u'.');
    // A leading dot marks a hidden name, not an extension.
    if (dot <= 0 || dot == folderName.size() - 1)
        return false;
    // A view into the caller's text, so the lookup copies nothing.
    const QStringView extension = folderName.mid(dot + 1);
    // A linear scan whose comparison ignores case, so "Demo.APP" matches the entry "app"; the
    // order of the table does not matter.
    for (const QLatin1String known : packageExtensions) {
        if (extension.compare(known, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace PackageFolders
