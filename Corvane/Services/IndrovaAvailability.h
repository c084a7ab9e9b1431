#pragma once

// Whether the index daemon can be used now, and turning it on and off.
//
// The daemon is a pair of systemd units installed with the application: a socket unit that
// listens on the daemon's socket and a service unit that runs the daemon on the first
// connection. systemd's answer is numbered like a service-management status:
//
//   0 notRegistered     `is-enabled` says "disabled"
//   1 enabled           enabled ("enabled", "enabled-runtime", "static", "indirect") and
//                       `is-active` says "active" (a listening socket) or "listening"
//   2 requiresApproval  enabled but not active: registered and waiting to be started, which
//                       is this system's approval step; also "masked" (an administrator
//                       must unmask it first)
//   3 notFound          the unit is unknown to systemd ("not-found"), or systemctl is missing
//   4 unknown           anything else ("linked", "alias", "generated", "transient", "bad",
//                       no answer, a time-out); gives `unavailable`
//
// Nothing is cached: every call runs systemctl and reads the installed files again. All calls
// block on child processes: never call them on the UI thread.

#include "Common/ProcessRunner.h"
#include "Foundation/EnumText.h"
#include "Models/SpotlightIndexError.h"
#include "Services/SystemdUnits.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// Where the daemon is installed and how to reach the tools; `installed()` for the real
// system, tests point everything at fixtures and fake scripts.
struct IndrovaEnvironment : SystemdUnits::Installation
{
    using Runner = SystemdUnits::Runner;

    std::string socketUnitPath() const;
    std::string serviceUnitPath() const;

    // The paths this build installs to, the real tools and the one process runner.
    static IndrovaEnvironment installed();
};

// How long a systemctl query may take.
inline constexpr double indrovaStatusTimeoutSeconds = SystemdUnits::statusTimeoutSeconds;
// How long the administrator prompt and the unit change may take together.
inline constexpr double indrovaRegistrationTimeoutSeconds = SystemdUnits::registrationTimeoutSeconds;

// The status number (see above) from the answers of `systemctl is-enabled` and
// `systemctl is-active`; `active` is not consulted unless the unit is enabled.
int indrovaStatusFromSystemd(const ProcessRun &isEnabled, const std::optional<ProcessRun> &isActive);

// Asks systemd about the socket unit now.
int indrovaServiceStatus(const IndrovaEnvironment &environment);

// "notRegistered", "enabled", "requiresApproval", "notFound", else "unknown".
QString indrovaStatusName(int status);

class IndrovaAvailability
{
public:
    enum Value { notRegistered, requiresApproval, ready, unavailable, unsupportedSignature };

    constexpr IndrovaAvailability(Value value) : m_value(value) { }
    constexpr operator Value() const { return m_value; }

    // The state now: an unsupported application wins, then a broken installation, then
    // systemd's status.
    static IndrovaAvailability current(const IndrovaEnvironment &environment = IndrovaEnvironment::installed());

    // The error a read reports for this state, with "helper availability=", the case name,
    // a line feed and the diagnostics text computed now.
    static SpotlightIndexError failure(IndrovaAvailability state,
                                       const IndrovaEnvironment &environment = IndrovaEnvironment::installed());

    // The error of a masked or stopped helper socket: how to bring it up, with `diagnostics`.
    static SpotlightIndexError stoppedHelperError(const QString &diagnostics);

    QString caseName() const;

private:
    Value m_value;
};

template <>
struct EnumTraits<IndrovaAvailability::Value>
{
    using A = IndrovaAvailability;
    static constexpr std::array<std::pair<A::Value, const char *>, 5> cases{{
        {A::notRegistered, "notRegistered"},
        {A::requiresApproval, "requiresApproval"},
        {A::ready, "ready"},
        {A::unavailable, "unavailable"},
        {A::unsupportedSignature, "unsupportedSignature"},
    }};
};

// The installed units and the daemon are the ones this build ships, and only root could
// have put them there:
// - both unit files exist at their installed paths and are protected;
// - the daemon is an executable regular file;
// - the socket unit listens on exactly the daemon's socket path, once;
// - the service unit runs exactly the installed daemon, once, with no arguments.
// The unit files are read strictly: no line continuations, no repeated or unknown sections,
// and only the keys below (any other key fails, as does a second ExecStart or an
// ExecStartPre):
//   [Unit]    Description, Documentation, After, Before, DefaultDependencies, and
//             Requires, BindsTo, PartOf naming only the other unit of the pair
//   [Socket]  ListenStream, SocketMode, SocketUser, SocketGroup, DirectoryMode,
//             RemoveOnStop, Backlog, MaxConnections, PassCredentials, Accept (no/false only),
//             Service (the service unit only)
//   [Service] ExecStart, Type (simple/exec/notify), User and Group (root only), and the
//             sandboxing and time-out keys listed in the source
//   [Install] WantedBy, Also (the other unit of the pair only)
bool payloadValid(const IndrovaEnvironment &environment = IndrovaEnvironment::installed());

// The running application is the installed one, only root could have put it there, and it
// does not run inside a Flatpak or snap sandbox. False for a build-folder run.
bool appSignatureSupported(const IndrovaEnvironment &environment = IndrovaEnvironment::installed());

// Five lines: the status, the application, the socket unit, the daemon and both checks.
QString indrovaDiagnostics(const IndrovaEnvironment &environment = IndrovaEnvironment::installed());

// A failed `pkexec systemctl …`.
using IndrovaRegistrationError = SystemdUnits::RegistrationError;

// What registration reports: the availability's own failure, or the command's error.
using IndrovaSetupError = std::variant<SpotlightIndexError, IndrovaRegistrationError>;

// A failed enable whose goal holds anyway: systemctl failed while the unit now reads
// enabled and active (status 1). A dismissed prompt is never benign.
bool isBenignRegistrationError(const IndrovaRegistrationError &error, int status);

// Checks the application, the installation and the daemon executable, then runs
// `pkexec <systemctl> enable --now <socket unit>`. Nothing on success.
std::optional<IndrovaSetupError>
registerIndrova(const IndrovaEnvironment &environment = IndrovaEnvironment::installed());

// `pkexec <systemctl> disable --now <socket unit>`; every failure is returned unchanged.
std::optional<IndrovaRegistrationError>
unregisterIndrova(const IndrovaEnvironment &environment = IndrovaEnvironment::installed());
