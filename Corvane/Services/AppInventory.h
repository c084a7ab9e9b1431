#pragma once

#include "Platform/AppImages.h"
#include "Platform/FileStat.h"
#include "Platform/Flatpak.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// One installed application: a bundle ("X.app" with Contents/Info.plist), an AppImage file or
// a Flatpak application.
struct InstalledApp
{
    enum class Kind { bundle, appImage, flatpak };

    QString id;   // the bundle's (AppImage's, Flatpak ref's deploy folder's) absolute path with "." and ".." resolved
    QString path; // the bundle's path as the walk found it
    QString name;
    // Never empty: the bundle identifier; an AppImage's desktop-entry id, else its file name; a
    // Flatpak's application id (always valid).
    QString bundleID;
    QString version;  // CFBundleShortVersionString, else "—"
    qint64 bytes = 0; // allocated size; 0 until measured
    bool isRunning = false;
    // Usage records; Linux keeps none, so both are unknown there (never zero).
    std::optional<QDateTime> lastUsed;
    std::optional<qint64> useCount;
    // The appcast address (SUFeedURL) when it is a text that parses as a URL; any scheme.
    std::optional<QUrl> feedURL;
    // The bundle holds an App Store receipt (Contents/_MASReceipt/receipt).
    bool isAppStore = false;
    // The bundle folder as the walk saw it (not followed), checked again before it moves.
    FileStat::Identity identity;
    Kind kind = Kind::bundle;
    Flatpak::Installation installation = Flatpak::Installation::user; // Flatpak only
    QString arch;                                                     // Flatpak only: the ref's arch
    QString branch; // Flatpak only: the ref's branch ("stable", "beta", …)
    // The file the icon comes from: the bundle, else a desktop entry; empty when there is none.
    QString iconPath;
    // An AppImage's desktop entry as its integrator installed it; empty when there is none.
    QString desktopEntry;

    bool operator==(const InstalledApp &) const = default;
};

// The inventory of installed applications: bundles up to four folders below /Applications
// and ~/Applications. Blocking (file-system reads): run it off the main thread.
namespace AppInventory {

enum class Sort { lastUsed, name };

// Bundles deeper than this below a root are never found.
inline constexpr int maximumDepth = 4;
// A walk looks at no more entries than this in all (a huge tree ends the walk early).
inline constexpr qint64 maximumEntries = 200'000;
// At most this many applications are listed.
inline constexpr int maximumApps = 5'000;

struct Folders
{
    QStringList roots;                 // searched in order
    AppImages::Folders appImages = {}; // no roots: no AppImage is listed

    // "/Applications", then "Applications" in the account's real home folder; the AppImage
    // folders of that home.
    static Folders defaults();
};

// The application bundle at `path` (a folder, not a link, whose Contents/Info.plist is a
// regular file that names a CFBundleIdentifier); nothing otherwise. Info.plist is read as
// XML or binary within PropertyList's limits. `isRunning` is left false.
std::optional<InstalledApp> readBundle(const QString &path);

// Whether the identifier names one of the system's own applications ("com.apple.").
bool isSystemIdentifier(const QString &bundleID);

// Every listed bundle, ordered by name. Hidden entries are skipped, no link is followed,
// a listed bundle is not entered (its nested applications are not listed), bundles that
// cannot be read or belong to the system are entered like plain folders. `running` holds
// the identifiers of the running applications. `isCancelled` (may be empty) ends the walk
// early with what was found.
QList<InstalledApp> load(const Folders &folders, const QSet<QString> &running,
                         const std::function<bool()> &isCancelled = {});

// The AppImages of the folders as applications: `running` holds the identifiers of the
// running applications, `runningExecutables` the executable paths (and first arguments) of the
// user's processes.
QList<InstalledApp> loadAppImages(const AppImages::Folders &folders, const QSet<QString> &running,
                                  const QSet<QString> &runningExecutables);
InstalledApp fromAppImage(const AppImages::AppImage &appImage);

// The Flatpak app refs of both installations, one app for each branch (none when the helper is
// missing); libflatpak's error when it fails. A ref runs when one of `instances` runs it; when
// the instances are not known, when `running` holds its id.
Expected<QList<InstalledApp>, PlatformError>
loadFlatpaks(const Flatpak::Environment &flatpak, const QString &home, const QSet<QString> &running,
             const std::optional<QList<Flatpak::Instance>> &instances = std::nullopt);
InstalledApp fromFlatpak(const Flatpak::App &app, const QString &home);
// The ref a Flatpak app stands for.
Flatpak::App flatpakRef(const InstalledApp &app);

// Executable paths and first arguments of the user's processes; nothing when the process table
// cannot be read.
std::optional<QSet<QString>> runningExecutables(const QString &procRoot = QStringLiteral("/proc"));

// Orders: by name (the user's locale, case ignored); least recently used first, apps
// without a date leading in name order.
bool nameLess(const InstalledApp &a, const InstalledApp &b);
bool lastUsedLess(const InstalledApp &a, const InstalledApp &b);

// The apps whose name or identifier contains `query` (case ignored, used as typed), in the
// chosen order; apps that compare equal keep their order.
QList<InstalledApp> filtered(const QList<InstalledApp> &apps, const QString &query, Sort sort);

// "无记录" without a date, else the date told relative to `now` (looked up).
QString lastUsedText(const std::optional<QDateTime> &date, const QDateTime &now = QDateTime::currentDateTimeUtc());

// Whether the application runs: a process of the user has its identifier or an executable
// inside its bundle (an AppImage: the file itself as executable or first argument; a Flatpak:
// a sandbox whose flatpak-info names its ref, see Flatpak::infoRunsRef, or a process outside a
// sandbox that goes by its id). Nothing when the process table cannot be read (callers fail
// closed).
std::optional<bool> isRunning(const InstalledApp &app, const QString &procRoot = QStringLiteral("/proc"));

// The bundle at `app.path` is still the one listed: the same folder (device and inode,
// not followed) with the same identifier; an AppImage: the same executable file. A Flatpak
// is removed by its ref and passes while the ref's parts are valid.
bool isUnchanged(const InstalledApp &app);

} // namespace AppInventory
