#pragma once

// The flatpak tool: installed applications, running ones and their removal.
//
//   `flatpak list --app --columns=application,name,version,installation,size`
//       one application per line, tab-separated; size as GLib formats it ("85.3\u00a0MB")
//   `flatpak ps --columns=application`        the running instances' application ids
//   `flatpak uninstall --noninteractive --user ID`
//   `flatpak uninstall -y --system ID`
//       "-y" answers flatpak's own questions but, unlike "--noninteractive", leaves polkit's
//       interaction on, so the system helper's check of "org.freedesktop.Flatpak.app-uninstall"
//       can ask through the desktop's agent
//
// flatpak runs with LC_ALL=C.UTF-8: in the C locale GLib prints every character outside ASCII
// (names, quotes, the size's no-break space) as "?".
//
// Every run goes through the one process runner with an argument list; an application id
// reaches an argument list or a path only when isValidAppID accepts it. Every call that runs
// the tool blocks: call it off the UI thread. Further commands (`remote-ls --updates`, …) go
// through run() with the same environment.

#include "Common/ProcessRunner.h"
#include "Foundation/Expected.h"
#include "Platform/PlatformError.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace Flatpak {

enum class Installation { user, system };

// "user" or "system": flatpak's own words, also its option names without "--".
QString installationName(Installation installation);
std::optional<Installation> installationFromName(QStringView name);

// Flatpak's rule for application ids: at most 255 characters, at least three dot-separated
// elements, each of [A-Za-z0-9_-] and not starting with a digit, "-" only in the last one.
// So an id is never empty, never ".." or "/", and never starts with "-".
bool isValidAppID(QStringView id);

struct App
{
    QString id;
    QString name;    // flatpak's name, else the id
    QString version; // empty when flatpak knows none
    Installation installation = Installation::user;
    qint64 bytes = 0; // installed size as flatpak tells it; 0 when unknown

    bool operator==(const App &) const = default;
};

// A size as flatpak prints it (GLib's decimal format): "1 byte", "12 bytes", then one decimal
// and kB, MB, GB, TB, PB or EB after a no-break space ("85.3\u00a0MB"; a plain space, or the "?"
// that the C locale prints instead, is read the same; "." or "," as decimal mark). Beyond the
// signed 64-bit range it saturates. Nothing for anything else.
std::optional<qint64> parseSize(QStringView text);

// The rows of a `flatpak list` with the columns above, in order; rows with an invalid id or an
// installation other than user or system (a custom installation) are left out; control
// characters in names and versions become spaces.
QList<App> parseAppList(const QByteArray &output);

// The valid application ids of a `flatpak ps --columns=application` output.
QSet<QString> parseRunning(const QByteArray &output);

// The application and installation whose deploy folder (below) `path` is; nothing for another
// path or an invalid id.
struct Deployed
{
    QString id;
    Installation installation = Installation::user;
};
std::optional<Deployed> fromDeployFolder(const QString &home, const QString &path);

// Where the application is deployed: `home`/.local/share/flatpak/app/ID for the user
// installation, /var/lib/flatpak/app/ID for the system one. `id` must be valid.
QString deployFolder(const QString &home, const QString &id, Installation installation);
// The desktop entry flatpak exports for the application in that installation.
QString exportedDesktopEntry(const QString &home, const QString &id, Installation installation);

using Runner = std::function<ProcessRun(const std::string &executable, const std::vector<std::string> &arguments,
                                        double timeoutSeconds, const ProcessRunOptions &options)>;

struct Environment
{
    std::string flatpakPath; // empty: flatpak is not installed
    Runner run;
    // pkcheck, asked without interaction before a system removal whether polkit will prompt
    // for flatpak's uninstall action; empty: not asked.
    std::string pkcheckPath;
    pid_t pid = 0; // the process pkcheck asks about; 0: this one
    double listTimeoutSeconds = 30.0;
    // Long enough for a system removal that waits for the user at flatpak's polkit prompt.
    double uninstallTimeoutSeconds = 600.0;

    bool isInstalled() const { return !flatpakPath.empty() && run; }

    // flatpak as found on PATH, the one process runner.
    static Environment installed();
};

// One run of flatpak: its standard output when it ended with status 0. Otherwise an error in
// the POSIX domain: ENOENT when flatpak is missing, ETIMEDOUT, EACCES when flatpak says the
// operation is not allowed, else EIO; its description is flatpak's last error line (or the
// system's text), its debug description the command and the outputs.
Expected<QByteArray, PlatformError> run(const Environment &environment, const std::vector<std::string> &arguments,
                                        double timeoutSeconds);

// The installed applications of both installations; an empty list when flatpak is missing.
Expected<QList<App>, PlatformError> listApps(const Environment &environment);
// Whether the application is installed in that installation (false when flatpak is missing).
Expected<bool, PlatformError> isInstalled(const Environment &environment, const QString &id, Installation installation);
// The ids of the running applications.
Expected<QSet<QString>, PlatformError> runningApps(const Environment &environment);

// What polkit answers, without interaction, for flatpak's uninstall action on this process.
enum class SystemAuthorization { allowed, prompts, refused, unknown };
SystemAuthorization systemAuthorization(const Environment &environment);

std::vector<std::string> uninstallArguments(const QString &id, Installation installation);
// Removes the application; nothing on success. EINVAL for an invalid id (nothing runs). When a
// system removal that polkit had to prompt for is refused, the prompt was dismissed (or never
// granted): a user cancellation. Any other refusal is EACCES with a message of our own and
// flatpak's words in the debug description.
std::optional<PlatformError> uninstall(const Environment &environment, const QString &id, Installation installation);

} // namespace Flatpak
