/*
 * Enables, disables and reads the systemd socket unit and turns what goes wrong into PlatformError
 * values; an empty optional means success. Changes go through SystemdUnits::runPrivileged, while
 * the unit's status is asked anew at each decision because nothing is cached here.
 * ensureCurrentHelper drives the steps that defaultSteps builds in a fixed order: probe,
 * unregister, register, enable, probe. The cancellation token is looked at between those calls and
 * handed to pause, not to the privileged commands.
 */
#include "Services/SablewickRegistration.h"

#include "Common/SablewickWire.h"
#include "Foundation/Localization.h"
#include "Services/AuthorizedUninstallErrors.h"
#include "Services/SablewickTransport.h"

using namespace AuthorizedUninstall;

namespace UninstallAuthorizationClient {

namespace {

const char *const notApprovedMessage = "辅助服务尚未获批，请批准后重新尝试。";
const char *const unavailableMessage = "卸载辅助服务不可用，请在终端运行 systemctl status "
                                       "com.quellmarch.corva.sablewick.socket 查看原因，或重新安装 corvane 软件包。";
const char *const updateNotEffectiveMessage = "辅助服务更新尚未生效，未提交操作。请退出其他 Corvane 副本后重新启动。";

// The socket unit's status numbers (SystemdUnits.h).
constexpr int statusNotRegistered = 0;
constexpr int statusEnabled = 1;
// A waiting unit counts as registered: registerHelper succeeds with it, and ensureHelperEnabled
// then polls until it changes.
constexpr int statusRequiresApproval = 2;
// Handled like statusNotRegistered: both make ensureHelperEnabled register the unit first.
constexpr int statusNotFound = 3;

PlatformError registrationFailure(const SystemdUnits::RegistrationError &error)
{
    using Outcome = SystemdUnits::RegistrationError::Outcome;
    // A dismissed pkexec prompt is the same cancellation as a dismissed pkcheck prompt.
    if (error.cancelled())
        return polkitError(PolkitAnswer::dismissed, error.debugDescription());
    // pkexec's own refusals (exit 127) are polkit's, told as the prompt's are.
    if (error.outcome == Outcome::notAuthorized)
        return polkitError(pkexecAnswerOfFailure(error.diagnostics), error.debugDescription());
    // Stands for the outcomes not named below. Cancellation and refusal have already returned, so
    // polkitError words those.
    const char *text = "辅助服务注册失败：systemctl 未能启用 com.quellmarch.corva.sablewick.socket。请在终端运行 "
                       "systemctl status com.quellmarch.corva.sablewick.socket 查看原因，或重新安装 corvane 软件包。";
    if (error.outcome == Outcome::timedOut)
        text = "辅助服务注册未在限定时间内完成（授权窗口可能仍开着）。请完成或关闭授权窗口后重试。";
    else if (error.outcome == Outcome::launchFailed)
        text = "无法启动 pkexec 注册辅助服务。请确认已安装 pkexec 软件包后重试。";
    // The code is the outcome's number plus one, so an outcome numbered 0 gives code 1.
    // Renumbering Outcome changes the codes.
    PlatformError failure(QStringLiteral("Corvane.HelperRegistration"), static_cast<int>(error.outcome) + 1,
                          localizedText(QString::fromUtf8(text)));
    failure.debugDescription = error.debugDescription();
    return failure;
}

} // namespace

// ---- trust

bool isHelperTrusted(const Environment &environment)
{
    // Stops at the first check that fails, so the units are examined only for the installed
    // application, and the daemon's executable only once the units pass.
    return SystemdUnits::runsInstalledApplication(environment)
           && SystemdUnits::unitPairValid(environment.units(), environment.unitFolder, environment.isProtected)
           && SystemdUnits::executableTrusted(environment.daemonPath, environment.isProtected);
}

// ---- registration

int helperStatus(const Environment &environment)
{
    return SystemdUnits::unitStatus(environment.run, environment.systemctlPath, sablewickSocketUnit);
}

std::optional<PlatformError> registerHelper(const Environment &environment)
{
    const auto error = SystemdUnits::runPrivileged(environment.run, environment.pkexecPath, environment.systemctlPath,
                                                   "enable", sablewickSocketUnit);
    if (!error)
        return std::nullopt;
    // A dismissed prompt stays a cancellation whatever the unit says.
    if (!error->cancelled()) {
        // After a failed command the unit's state decides: a run that timed out still succeeds
        // when the unit now reads 1 or 2. Otherwise the status is read once more, and then only
        // enabled counts: 0 followed by 1 succeeds, 0 followed by 2 fails.
        const int status = helperStatus(environment);
        if (status == statusRequiresApproval || status == statusEnabled || helperStatus(environment) == statusEnabled)
            return std::nullopt;
    }
    return registrationFailure(*error);
}

std::optional<PlatformError> approveHelper(const Environment &environment)
{
    const auto error = SystemdUnits::runPrivileged(environment.run, environment.pkexecPath, environment.systemctlPath,
                                                   "enable", sablewickSocketUnit);
    // Unlike in registerHelper, a unit that still requires approval does not excuse a failed
    // command, since this call is meant to end that state.
    if (!error || (!error->cancelled() && helperStatus(environment) == statusEnabled))
        return std::nullopt;
    return registrationFailure(*error);
}

std::optional<PlatformError> unregisterHelper(const Environment &environment, const Progress &progress)
{
    if (progress)
        progress(UninstallAuthorizationPhase::preparing);
    const auto error = SystemdUnits::runPrivileged(environment.run, environment.pkexecPath, environment.systemctlPath,
                                                   "disable", sablewickSocketUnit);
    // The unit's status is not consulted here: any error is returned, which makes
    // ensureCurrentHelper stop before it registers again.
    if (error)
        return registrationFailure(*error);
    return std::nullopt;
}

std::optional<PlatformError> ensureHelperEnabled(const Environment &environment, const Progress &progress,
                                                 const CancellationToken *cancel)
{
    const auto report = [&](UninstallAuthorizationPhase phase) {
        if (progress)
            progress(phase);
    };
    report(UninstallAuthorizationPhase::preparing);
    if (auto stop = cancellation(cancel))
        return stop;
    int status = helperStatus(environment);
    // A unit that is enabled or awaits approval skips registration, so no administrator prompt is
    // raised for it here.
    if (status == statusNotRegistered || status == statusNotFound) {
        if (auto failed = registerHelper(environment))
            return failed;
    }
    if (auto stop = cancellation(cancel))
        return stop;
    // Read again because registerHelper also succeeds when the unit merely awaits approval.
    status = helperStatus(environment);
    if (status == statusRequiresApproval) {
        report(UninstallAuthorizationPhase::waitingForApproval);
        if (environment.openApprovalSettings)
            environment.openApprovalSettings();
        int polls = 0;
        // Read once more after the settings were opened; if the unit no longer waits, the loop is
        // skipped without a pause.
        status = helperStatus(environment);
        while (status == statusRequiresApproval) {
            if (auto stop = cancellation(cancel))
                return stop;
            // A pause that does not run to its end is reported as cancellation, not as a missing
            // approval.
            if (!pause(environment, environment.approvalPollInterval, cancel))
                return PlatformError::taskCancellation();
            ++polls;
            status = helperStatus(environment);
            if (status == statusRequiresApproval) {
                if (auto stop = cancellation(cancel))
                    return stop;
                // Tested after the poll, so at least one pause and one reading happen whatever the
                // limit. With a limit of 3, the third reading that still says waiting ends in
                // failure.
                if (polls >= environment.approvalMaxPolls)
                    return failure(notApprovedMessage);
            }
        }
    }
    if (auto stop = cancellation(cancel))
        return stop;
    // Leaving the loop only means the unit stopped waiting. It may also have become unregistered
    // or not found, which ends in the unavailable message.
    if (helperStatus(environment) == statusEnabled) {
        report(UninstallAuthorizationPhase::requestingPermission);
        return std::nullopt;
    }
    return failure(unavailableMessage);
}

std::optional<PlatformError> ensureCurrentHelper(const HelperSteps &steps, const CancellationToken *cancel)
{
    if (auto stop = cancellation(cancel))
        return stop;
    const auto first = steps.probe();
    if (!first)
        return first.error();
    // Only legacy and outdated go on to the replacement; an incompatible daemon fails at once and
    // its unit is left as it is.
    switch (*first) {
    case SablewickCompatibility::current:
        return std::nullopt;
    case SablewickCompatibility::incompatible:
        return failure(helperIncompatibleMessage);
    case SablewickCompatibility::legacy:
    case SablewickCompatibility::outdated:
        break;
    }
    // The order matters: the old registration goes first, and enable comes last because it waits
    // out an approval that registerAgain accepts as success. The first failure ends the sequence.
    for (const auto &step : {steps.unregister, steps.registerAgain, steps.enable}) {
        if (auto stop = cancellation(cancel))
            return stop;
        if (auto failed = step())
            return failed;
    }
    if (auto stop = cancellation(cancel))
        return stop;
    // Steps that succeeded do not prove which daemon answers, so it is asked again; even outdated
    // or legacy is now a failure, and there is no second round.
    const auto second = steps.probe();
    if (!second)
        return second.error();
    if (*second != SablewickCompatibility::current)
        return failure(updateNotEffectiveMessage);
    return std::nullopt;
}

// The environment is captured by reference and the token as a pointer, so both must outlive the
// returned steps; progress is copied. The initialisers follow the field order of HelperSteps, and
// as unregister and registerAgain share a type, swapping them would still compile.
HelperSteps defaultSteps(const Environment &environment, const Progress &progress, const CancellationToken *cancel)
{
    return {
        [&environment, cancel] { return probeCapabilities(environment, cancel); },
        [&environment, progress] { return unregisterHelper(environment, progress); },
        [&environment] { return registerHelper(environment); },
        [&environment, progress, cancel] { return ensureHelperEnabled(environment, progress, cancel); },
    };
}

} // namespace UninstallAuthorizationClient
