#pragma once

#include "Services/ScanTypes.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Where installed applications are looked for.
//
// Bundles: every "X.app" folder up to four levels below an application folder; its
// Contents/Info.plist names the identifier (CFBundleIdentifier).
//
// Desktop entries: on Linux, flatpak applications (and desktop applications that follow the
// same convention) are named by a reverse-DNS desktop-entry id such as "org.example.Tool",
// the same form as a bundle identifier, and their data folders carry that id. Every
// "<id>.desktop" file in the desktop-entry folders (sub-folder names joined with "-", as the
// desktop-entry ids are formed) therefore counts as an installed identifier. Ids without two
// dots ("firefox") never look like a bundle identifier, so they never match a leftover name.
struct ApplicationFolders
{
    QStringList bundleFolders;
    QStringList desktopEntryFolders;

    // /Applications, /System/Applications, Applications in the real home folder; the
    // "applications" folders of $XDG_DATA_HOME and $XDG_DATA_DIRS and of the system and
    // user flatpak installations, and the snap desktop folder.
    static ApplicationFolders defaults();
};

// Lower-cased identifiers of the installed applications. Hidden entries are skipped, no
// application bundle is entered and the walks go no deeper than four levels. `visit` is
// told about every entry; a stop returns what was gathered so far.
QSet<QString> installedApplicationBundleIDs(const ScanHooks &hooks,
                                            const ApplicationFolders &folders = ApplicationFolders::defaults());

// Files that removed applications left in the user's Library folder: entries named like a
// bundle identifier that no installed application has.
namespace LeftoverScanner {

struct Target
{
    QString relativePath; // below the home folder
    bool stripsExtension = false; // names carry an extension after the identifier

    bool operator==(const Target &) const = default;
};

// The Library folders examined, in order; the last one (Containers) only when asked for.
const QList<Target> &targets();

// Whether a name looks like a bundle identifier: three or more dot-separated parts of
// letters, digits and hyphens (underscores too after the first part), none starting with
// a hyphen or underscore.
bool looksLikeBundleIdentifier(const QString &name);

// The program's own identifier, never reported.
QString ownBundleIdentifier();

// Items in the order found (targets in table order, entries in path order), at most
// `limit`; no warnings. Without `installedBundleIDs` the installed applications are looked
// up in `folders`. A stop returns the items found so far.
ScanOutcome scan(const QString &home, const std::optional<QSet<QString>> &installedBundleIDs, bool includeContainers,
                 qint64 limit, const ScanHooks &hooks,
                 const ApplicationFolders &folders = ApplicationFolders::defaults());

} // namespace LeftoverScanner
