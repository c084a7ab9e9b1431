#pragma once

#include "Platform/ProcessTable.h"

#include <QByteArrayView>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// One running application of the user and the identifier it goes by.
struct RunningApplication
{
    qint32 pid = 0;
    QString bundleIdentifier;
    bool backgroundOnly = false; // a bundle that declares itself background-only (no user interface)

    bool operator==(const RunningApplication &) const = default;
};

// How a process of the user is recognised as an application. In order: the bundle that
// encloses its executable ("X.app/Contents/…", identifier from Contents/Info.plist), the
// flatpak application ("/proc/PID/root/.flatpak-info", else FLATPAK_ID), the snap (SNAP_NAME),
// a known application executable (applicationIDFromExecutable), and the desktop-entry id of
// its systemd application unit ("app-[<launcher>-]<id>-<n>.scope").
namespace RunningApplications {

struct BundleIdentity
{
    QString identifier;
    bool backgroundOnly = false;
};

// The innermost "X.app" bundle whose Contents folder holds the executable and whose
// Contents/Info.plist (a regular file) names a CFBundleIdentifier; nothing when none does.
std::optional<BundleIdentity> enclosingBundle(const QString &executablePath);

// The "name" key of the "[Application]" group of a flatpak-info file.
std::optional<QString> flatpakApplicationName(QByteArrayView flatpakInfo);

// FLATPAK_ID, else SNAP_NAME, from the process's environment entries.
std::optional<QString> applicationIDFromEnvironment(const QStringList &environment);

// The id of a known Linux browser, mail or Electron application from its executable's path
// (file name, and for shared names such as "chrome" the folder that holds it).
std::optional<QString> applicationIDFromExecutable(const QString &executablePath);

// The desktop-entry id of the systemd application unit in a /proc/PID/cgroup text.
std::optional<QString> desktopEntryIDFromCgroup(QByteArrayView cgroup);

// The application a process belongs to, or nothing.
std::optional<RunningApplication> identify(const ProcessInfo &process,
                                           const QString &procRoot = QStringLiteral("/proc"));
// The same from the process's /proc folder, already open.
std::optional<RunningApplication> identify(const ProcessInfo &process, const ProcessTable::ProcessFolder &folder);

// The user's running applications; empty when the process table cannot be read.
QList<RunningApplication> list(const ProcessTable::Options &options = {});

} // namespace RunningApplications

// Identifiers of the running applications; background-only ones only with the flag.
QSet<QString> runningApplicationBundleIDs(bool includeBackgroundOnly = true);
QSet<QString> runningApplicationBundleIDs(bool includeBackgroundOnly, const QList<RunningApplication> &applications);

// The owners of the first known browser cache folder whose fragment occurs in the path.
QSet<QString> browserCacheOwnerIDs(const QString &path);

// The running application that owns a path: a browser cache folder (macOS or Linux), or a
// folder named after an identifier below Library/Caches, Containers, Group Containers, Logs,
// a flatpak's .var/app or a snap's snap folder. Pure.
std::optional<QString> runningOwnerBundleID(const QString &path, const QSet<QString> &running);
