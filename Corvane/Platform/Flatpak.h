#pragma once

// Flatpak through libflatpak, as the desktop's software centre talks to it. libflatpak (and the
// libraries it loads) stays out of the application: the project's helper `corvane-flatpak` in
// libexec links it and answers each question with one JSON object (see FlatpakHelper/main.cpp),
// so no field can carry a separator:
//
//   list                       the app refs of the user and system installations, typed
//   running                    the refs of flatpak_instance_get_all()
//   uninstall user|system REF  one FlatpakTransaction with interaction left on: for the system
//                              installation polkit asks the desktop's agent for the process
//
// Every run goes through the one process runner with an argument list; an app id or branch
// reaches an argument list or a path only when the checks below accept it. Every call that
// runs the helper blocks: call it off the UI thread.

#include "Common/ProcessRunner.h"
#include "Foundation/Expected.h"
#include "Platform/PlatformError.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <string>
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
// Flatpak's rule for branches and arches: [A-Za-z0-9_.-], not empty, not starting with "-" or
// ".", so never "..".
bool isValidRefPart(QStringView part);

// One installed app ref: an app in one branch and arch of one installation.
struct App
{
    QString id;
    QString arch;
    QString branch;
    QString name;    // the AppStream name, else the id
    QString version; // the AppStream version; empty when the app names none
    Installation installation = Installation::user;
    qint64 bytes = 0; // installed size; 0 when unknown

    bool operator==(const App &) const = default;
};

// "app/ID/ARCH/BRANCH", the ref a transaction removes.
QString refText(const App &app);

// The refs of a `corvane-flatpak list` answer, in its order; refs with an invalid id, arch or
// branch, or of an installation other than user or system, are left out; control characters in
// names and versions become spaces. An installation libflatpak could not read is an error (EIO,
// libflatpak's words in its debug description) when no ref was read, else its refs are missing;
// an answer that is no such object is EIO too.
Expected<QList<App>, PlatformError> parseList(const QByteArray &answer);
// One running instance: the ref it runs, as far as it is known.
struct Instance
{
    QString id;
    std::optional<Installation> installation; // nothing: it runs from a folder of neither installation
    QString arch;                             // empty: not known
    QString branch;                           // empty: not known

    bool operator==(const Instance &) const = default;
};
// Whether one of the instances runs that ref. An instance runs every ref of its id whose
// installation, arch or branch it leaves unknown: an unknown is never taken as "not this one".
bool runs(const QList<Instance> &instances, const App &app);
// The instances of a `corvane-flatpak running` answer whose id is valid; an arch or branch that
// is no valid ref part is unknown.
Expected<QList<Instance>, PlatformError> parseRunning(const QByteArray &answer);

// A flatpak-info file (a sandbox's /.flatpak-info): the value of `key` in `group`, trimmed;
// nothing when it is missing or empty.
std::optional<QString> infoValue(QByteArrayView info, QByteArrayView group, QByteArrayView key);
// Whether a flatpak-info file describes an instance of that ref, deployed at `deployFolder` (see
// deployFolder): its [Application] name is the id, and the folder it runs the app from
// ([Instance] original-app-path, else app-path: "DEPLOY/COMMIT/files") lies in that folder; where
// it names no such folder, its arch and branch, where given, are the ref's.
bool infoRunsRef(QByteArrayView info, const App &app, const QString &deployFolder);

// Where a ref is deployed: `home`/.local/share/flatpak/app/ID/ARCH/BRANCH for the user
// installation, /var/lib/flatpak/app/ID/ARCH/BRANCH for the system one. Its parts must be valid.
QString deployFolder(const QString &home, const App &app);
// The desktop entry flatpak exports for the app in that installation.
QString exportedDesktopEntry(const QString &home, const QString &id, Installation installation);

// The ref whose deploy folder `path` is (see deployFolder); also the app folder alone
// (".../app/ID", as older records name it), then without arch and branch. Nothing for another
// path or an invalid part.
struct Deployed
{
    QString id;
    Installation installation = Installation::user;
    QString arch;   // empty for an app folder alone
    QString branch; // empty for an app folder alone

    bool operator==(const Deployed &) const = default;
};
std::optional<Deployed> fromDeployFolder(const QString &home, const QString &path);

using Runner = std::function<ProcessRun(const std::string &executable, const std::vector<std::string> &arguments,
                                        double timeoutSeconds, const ProcessRunOptions &options)>;

struct Environment
{
    std::string helperPath; // empty: Flatpak cannot be read here
    Runner run;
    double listTimeoutSeconds = 30.0;
    // Long enough for a system removal that waits for the user at polkit's question.
    double uninstallTimeoutSeconds = 600.0;

    bool isInstalled() const { return !helperPath.empty() && run; }

    // corvane-flatpak beside the program (the build tree), else where the package installs it;
    // the one process runner.
    static Environment installed();
};

// One run of the helper: its answer when it ended with status 0. Otherwise an error in the
// POSIX domain: ENOENT when the helper is missing, ETIMEDOUT, EIO for any other end (a signal
// included); its description says in the user's words what happened (the helper missing, cut
// off, ended without an answer, printed something that is no answer, or libflatpak's failure of
// that command), its debug
// description holds the command, the outputs and libflatpak's error domain, code and message.
Expected<QByteArray, PlatformError> run(const Environment &environment, const std::vector<std::string> &arguments,
                                        double timeoutSeconds);

// The installed app refs of both installations; an empty list when the helper is missing.
Expected<QList<App>, PlatformError> listApps(const Environment &environment);
// Whether that ref (any arch and branch of the id when `deployed` names none) is installed; an
// error whenever the helper gives no list, a missing helper included.
Expected<bool, PlatformError> isInstalled(const Environment &environment, const Deployed &deployed);
// The running instances.
Expected<QList<Instance>, PlatformError> runningInstances(const Environment &environment);

// The helper's arguments for removing that ref.
std::vector<std::string> uninstallArguments(const App &app);
// The same removal as a flatpak command line ("flatpak uninstall --system ID//BRANCH"), to show.
QString uninstallCommand(const App &app);

// How a removal ended.
enum class Removal {
    removed,
    notAuthorized, // polkit refused, the question was dismissed or the password was wrong: nothing removed
    notInstalled,  // libflatpak did not find the ref: nothing removed
    failed,        // anything else, the helper dying included: the ref may or may not be gone
};
struct RemovalResult
{
    Removal outcome = Removal::failed;
    std::optional<PlatformError> error; // every outcome but removed; libflatpak's words in its debug description
};
// Removes the ref: removed only on the helper's answer {"removed":true}; any other output is
// failed. An invalid part is EINVAL and nothing runs.
RemovalResult uninstall(const Environment &environment, const App &app);

} // namespace Flatpak
