#pragma once

// What the two root daemons' clients share about systemd: a socket unit and a service unit
// installed as a pair, read strictly; the status of the socket unit numbered like a
// service-management status; and `pkexec systemctl enable|disable --now UNIT`.
//
// Status numbers:
//   0 notRegistered     `is-enabled` says "disabled"
//   1 enabled           enabled ("enabled", "enabled-runtime", "static", "indirect") and
//                       `is-active` says "active" (a listening socket) or "listening"
//   2 requiresApproval  enabled but not active, or "masked"
//   3 notFound          the unit is unknown to systemd ("not-found"), or systemctl is missing
//   4 unknown           anything else (no answer, a time-out, other states)
//
// Everything here runs child processes or reads files: never call it on the UI thread.

#include "Common/ProcessRunner.h"

#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace SystemdUnits {

using Runner = std::function<ProcessRun(const std::string &executable, const std::vector<std::string> &arguments,
                                        double timeoutSeconds, const ProcessRunOptions &options)>;

// How long a systemctl query may take.
inline constexpr double statusTimeoutSeconds = 10.0;
// How long the administrator prompt and the unit change may take together.
inline constexpr double registrationTimeoutSeconds = 120.0;

// Where a daemon, its units and the application are installed and how to reach the tools;
// the defaults are the real tools, tests point everything at fixtures and fake scripts.
struct Installation
{
    std::string systemctlPath = "/usr/bin/systemctl";
    std::string pkexecPath = "/usr/bin/pkexec";
    // The folder holding the two unit files, the daemon and the application as installed.
    std::string unitFolder;
    std::string daemonPath;
    std::string applicationPath;
    // Read to find the running application's executable.
    std::string selfExecutableLink = "/proc/self/exe";
    // Present inside a Flatpak sandbox.
    std::string flatpakInfoPath = "/.flatpak-info";
    // Set inside a snap.
    std::string snapVariable = "SNAP";
    // True when only root can change the file: the path and every folder above it are
    // root-owned, no links and not writable by group or others.
    std::function<bool(const std::string &path)> isProtected;
    Runner run;
};

// One daemon's pair of units as installed, and what they must say.
struct UnitPair
{
    std::string socketUnit;  // file name, e.g. "x.socket"
    std::string serviceUnit; // file name, e.g. "x.service"
    std::string socketPath;  // the one ListenStream
    std::string daemonPath;  // the one ExecStart
};

// Both unit files exist in `unitFolder`, `isProtected` accepts them, and they are read as
// follows: no line continuations, no repeated or unknown sections, and only these keys (any
// other key fails, as does a second ExecStart or an ExecStartPre):
//   [Unit]    Description, Documentation, After, Before, DefaultDependencies, and
//             Requires, BindsTo, PartOf naming only the other unit of the pair
//   [Socket]  ListenStream (exactly `socketPath`, once), SocketMode, SocketUser, SocketGroup,
//             DirectoryMode, RemoveOnStop, Backlog, MaxConnections, PassCredentials,
//             Accept (no/false only), Service (the service unit only)
//   [Service] ExecStart (exactly `daemonPath`, once), Type (simple/exec/notify), User and
//             Group (root only), and the sandboxing and time-out keys listed in the source
//   [Install] WantedBy, Also (the other unit of the pair only)
bool unitPairValid(const UnitPair &units, const std::string &unitFolder,
                   const std::function<bool(const std::string &path)> &isProtected);

// The status number from the answers of `systemctl is-enabled` and `systemctl is-active`;
// `isActive` is not consulted unless the unit is enabled.
int statusFromSystemd(const ProcessRun &isEnabled, const std::optional<ProcessRun> &isActive);

// Asks systemd about `unit` now.
int unitStatus(const Runner &run, const std::string &systemctlPath, const std::string &unit);

// "notRegistered", "enabled", "requiresApproval", "notFound", else "unknown".
QString statusName(int status);

// A failed `pkexec systemctl …`.
struct RegistrationError
{
    enum class Outcome {
        cancelled,     // the prompt was dismissed (pkexec exit 126)
        notAuthorized, // pkexec could not authorize, or failed itself (exit 127)
        commandFailed, // systemctl ran and failed (any other exit status)
        timedOut,      // no answer within the time-out
        launchFailed,  // pkexec could not be started at all
    };

    Outcome outcome = Outcome::commandFailed;
    // The exit status, or -1 when there is none.
    int status = -1;
    // The run's account (the runner's diagnostics text), or why it could not run.
    QString diagnostics;

    bool cancelled() const { return outcome == Outcome::cancelled; }
    // One line naming the outcome and the status, then the diagnostics.
    QString debugDescription() const;
};

// `pkexec <systemctl> <verb> --now <unit>`; nothing on success.
std::optional<RegistrationError> runPrivileged(const Runner &run, const std::string &pkexecPath,
                                               const std::string &systemctlPath, const char *verb,
                                               const std::string &unit);

// Small file helpers shared by the installation checks.
std::optional<std::string> readSmallFile(const std::string &path);
bool isExecutableFile(const std::string &path);
bool exists(const std::string &path);
// The target of a link such as /proc/self/exe; nothing for a deleted executable.
std::optional<std::string> linkTarget(const std::string &link);
// An executable regular file that `isProtected` accepts, reached by its own path.
bool executableTrusted(const std::string &path, const std::function<bool(const std::string &path)> &isProtected);

// systemd manages this system: its run folder is there (sd_booted's test). Without it no
// socket unit can start a daemon.
bool bootedWithSystemd(const std::string &runFolder = "/run/systemd/system");

// This process runs the installed application: outside Flatpak and snaps, its executable
// is `applicationPath` and `isProtected` accepts it.
bool runsInstalledApplication(const Installation &installation);

} // namespace SystemdUnits
