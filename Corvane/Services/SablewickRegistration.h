#pragma once

// The privileged daemon's place in the system: whether its installation can be trusted, its
// socket unit's status in systemd, registering and unregistering it (pkexec systemctl), waiting
// for it to be enabled, and replacing a daemon that answers the probe as out of date.
// Runs child processes and sleeps: call it from a background task.

#include "Foundation/CancellationToken.h"
#include "Foundation/Expected.h"
#include "Platform/PlatformError.h"
#include "Services/UninstallAuthorizationEnvironment.h"

#include <functional>
#include <optional>

namespace UninstallAuthorizationClient {

// The failure of a daemon that speaks another version than this application: the two come
// from one package.
inline constexpr const char *helperIncompatibleMessage = "辅助服务版本与应用不一致，请重新安装 corvane 软件包。";

// The running application is the installed one and not sandboxed; the daemon's units are
// installed as shipped (strict read) and only root could have put them and the daemon there.
bool isHelperTrusted(const Environment &environment);

// The socket unit's status number (SystemdUnits.h).
int helperStatus(const Environment &environment);
std::optional<PlatformError> registerHelper(const Environment &environment);
// The user's approval of a daemon that waits for it: enables the socket unit through the
// administrator prompt. Fine when that ran or the unit is enabled now; a unit still waiting
// is the registration failure, a dismissed prompt the user's cancellation.
std::optional<PlatformError> approveHelper(const Environment &environment);
std::optional<PlatformError> unregisterHelper(const Environment &environment, const Progress &progress);
// Registers the daemon when systemd does not know it, then waits (polling) while it awaits
// approval; fine once it is enabled.
std::optional<PlatformError> ensureHelperEnabled(const Environment &environment, const Progress &progress,
                                                 const CancellationToken *cancel);

struct HelperSteps
{
    std::function<Expected<SablewickCompatibility, PlatformError>()> probe;
    std::function<std::optional<PlatformError>()> unregister;
    std::function<std::optional<PlatformError>()> registerAgain;
    std::function<std::optional<PlatformError>()> enable;
};
// Probes; an outdated or legacy daemon is unregistered, registered again, enabled and probed
// once more, which must then answer as current.
std::optional<PlatformError> ensureCurrentHelper(const HelperSteps &steps, const CancellationToken *cancel);
// The steps the two operations pass.
HelperSteps defaultSteps(const Environment &environment, const Progress &progress, const CancellationToken *cancel);

} // namespace UninstallAuthorizationClient
