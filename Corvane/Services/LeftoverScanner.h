#pragma once

#include "Services/ScanTypes.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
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
    // For the Linux cache folders: folders of executables, folders whose entries are named
    // after installed packages (flatpak application folders, /snap), and the names of the
    // user's running processes (nullopt: unreadable, and then no cache folder is offered).
    QStringList executableFolders;
    QStringList packageFolders;
    std::function<std::optional<QStringList>()> runningNames;

    // /Applications, /System/Applications, Applications in the real home folder; the
    // "applications" folders of $XDG_DATA_HOME and $XDG_DATA_DIRS and of the system and
    // user flatpak installations, and the snap desktop folder; the folders of $PATH; the
    // system's and the user's flatpak application folders and /snap; the process table.
    static ApplicationFolders defaults();
};

// Lower-cased identifiers of the installed applications (the entry names of the package folders,
// where Flatpak keeps one folder per installed app id, count too). Hidden entries are skipped, no
// application bundle is entered and the walks go no deeper than four levels. `visit` is
// told about every entry; a stop returns what was gathered so far.
QSet<QString> installedApplicationBundleIDs(const ScanHooks &hooks,
                                            const ApplicationFolders &folders = ApplicationFolders::defaults());

// Files that removed applications left in the user's Library folder: entries named like a
// bundle identifier that no installed application has.
namespace LeftoverScanner {

struct Target
{
    QString relativePath;         // below the home folder
    bool stripsExtension = false; // names carry an extension after the identifier

    bool operator==(const Target &) const = default;
};

// The Library folders examined, and Flatpak's sandbox homes (~/.var/app), in order; the last one
// (Containers) only when asked for.
const QList<Target> &targets();

// Whether a name looks like a bundle identifier: three or more dot-separated parts of
// letters, digits and hyphens (underscores too after the first part), none starting with
// a hyphen or underscore.
bool looksLikeBundleIdentifier(const QString &name);

// The program's own identifier, never reported.
QString ownBundleIdentifier();

// The Linux form: a folder of ~/.cache is left over when no installed desktop entry,
// executable, flatpak or snap and no running process goes by its name, the owner lookup of
// the result rows (cacheOwnerApplication over the desktop-entry folders) names no owner for
// it, and nothing in it changed for this many days.
inline constexpr int cacheLeftoverAgeDays = 90;

// Names below ~/.cache that are never offered: what the protections keep (search indexes,
// downloaded models, key and session stores) and the caches the rule table scans itself.
// Case-sensitive, "*" standing for any run.
const QStringList &keptCacheNames();
bool keepsCacheName(const QString &name);

// Lower-case names that installed and running applications go by: each desktop-entry id
// with its last dot-separated part and its part before "_" (snaps' "name_app"), executable
// file names, package folder entries and process names. Nothing when the process names
// cannot be read.
std::optional<QSet<QString>> installedNames(const QSet<QString> &desktopEntryIDs, const ApplicationFolders &folders);

// Whether a cache folder's name is one of those names, compared without case, whole or by
// its last dot-separated part.
bool matchesInstalledName(const QString &name, const QSet<QString> &names);

// Items in the order found (targets in table order, entries in path order, then the cache
// folders of ~/.cache in path order), at most `limit`; no warnings. Without
// `installedBundleIDs` the installed applications are looked up in `folders`. Ages are
// measured from `now` (the wall clock by default). A stop returns the items found so far.
ScanOutcome scan(const QString &home, const std::optional<QSet<QString>> &installedBundleIDs, bool includeContainers,
                 qint64 limit, const ScanHooks &hooks,
                 const ApplicationFolders &folders = ApplicationFolders::defaults(),
                 const std::optional<QDateTime> &now = std::nullopt);

} // namespace LeftoverScanner
