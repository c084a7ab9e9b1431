/*
 * Turns systemd's view of the daemon's socket unit and checks on the installed files into one
 * availability state, then into errors a user can act on. The functions bind the general
 * SystemdUnits helpers to this daemon's unit names and to the tools, paths and runner held in
 * IndrovaEnvironment. Status, payload and application checks feed IndrovaAvailability::current,
 * the diagnostics text and registration alike. State is computed again on each call, so two calls
 * in a row can disagree if the system changes between them.
 */
#include "Services/IndrovaAvailability.h"

#include "Services/SystemdUnits.h"

#include "Common/IndrovaWire.h"
#include "Common/PeerCredentials.h"
#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace SystemdUnits;

// The one place where the unit names, the socket path and the daemon path are paired; payloadValid
// checks the installed files against it.
SystemdUnits::UnitPair indrovaUnits(const IndrovaEnvironment &environment)
{
    return {indrovaSocketUnit, indrovaServiceUnit, indrovaSocketPath, environment.daemonPath};
}

// Acts on the socket unit only; the service unit is never named in the command, since systemd
// starts it on a connection.
std::optional<IndrovaRegistrationError> runPrivileged(const IndrovaEnvironment &environment, const char *verb)
{
    return SystemdUnits::runPrivileged(environment.run, environment.pkexecPath, environment.systemctlPath, verb,
                                       indrovaSocketUnit);
}

} // namespace

// ---- environment

std::string IndrovaEnvironment::socketUnitPath() const
{
    return unitFolder + "/" + indrovaSocketUnit;
}

std::string IndrovaEnvironment::serviceUnitPath() const
{
    return unitFolder + "/" + indrovaServiceUnit;
}

// ---- status

int indrovaStatusFromSystemd(const ProcessRun &isEnabled, const std::optional<ProcessRun> &isActive)
{
    return statusFromSystemd(isEnabled, isActive);
}

int indrovaServiceStatus(const IndrovaEnvironment &environment)
{
    return unitStatus(environment.run, environment.systemctlPath, indrovaSocketUnit);
}

QString indrovaStatusName(int status)
{
    return statusName(status);
}

// ---- availability

IndrovaAvailability IndrovaAvailability::current(const IndrovaEnvironment &environment)
{
    const int status = indrovaServiceStatus(environment);
    const bool payload = payloadValid(environment);
    // Tested before the payload, so a run from a build folder is reported as unsupported even when
    // the installed files are also missing or systemd says active.
    if (!appSignatureSupported(environment))
        return unsupportedSignature;
    if (!payload)
        return unavailable;
    switch (status) {
    case 0:
    // Unknown to systemd is treated like disabled: the payload has already passed here, so
    // enabling is still the useful next step.
    case 3:
        return notRegistered;
    case 1:
        return ready;
    case 2:
        return requiresApproval;
    // Status 4 and any number outside the known range end here.
    default:
        return unavailable;
    }
}

QString IndrovaAvailability::caseName() const
{
    return rawValue(m_value);
}

// The same unit name fills all three placeholders, so the list must keep as many entries as the
// text has.
SpotlightIndexError IndrovaAvailability::stoppedHelperError(const QString &diagnostics)
{
    const QString unit = QString::fromLatin1(indrovaSocketUnit);
    return SpotlightIndexError{formatText(localizedText(QStringLiteral(
                                              "辅助服务 %@ 被屏蔽或未运行。请在终端运行 sudo systemctl unmask %@ "
                                              "和 sudo systemctl enable --now %@，然后重试读取。")),
                                          {unit, unit, unit}),
                               diagnostics, SpotlightIndexError::Kind::approvalRequired};
}

SpotlightIndexError IndrovaAvailability::failure(IndrovaAvailability state, const IndrovaEnvironment &environment)
{
    using K = SpotlightIndexError::Kind;
    // Built before the switch because every branch carries it. It queries systemd afresh, so its
    // status line can be newer than the state passed in.
    const QString diagnostics =
        QStringLiteral("helper availability=") + state.caseName() + QLatin1Char('\n') + indrovaDiagnostics(environment);
    switch (state) {
    case notRegistered:
        return SpotlightIndexError::make(K::helperUnavailable, "普通读取未成功，请启用辅助读取后重试。", diagnostics);
    case requiresApproval:
        return stoppedHelperError(diagnostics);
    case unsupportedSignature:
        return SpotlightIndexError::make(K::unsupportedSignature, "辅助读取只在安装的 Corvane 软件包中可用。",
                                         diagnostics);
    // Being ready has no message of its own; a caller that asks for a failure anyway gets the
    // general unavailable error.
    case ready:
    case unavailable:
        break;
    }
    return SpotlightIndexError::make(K::helperUnavailable, "辅助读取不可用，请重新构建并安装完整的 Corvane。",
                                     diagnostics);
}

// The daemon file is checked first, so the unit files are not parsed when it is missing or not
// executable.
bool payloadValid(const IndrovaEnvironment &environment)
{
    return isExecutableFile(environment.daemonPath)
           && unitPairValid(indrovaUnits(environment), environment.unitFolder, environment.isProtected);
}

bool appSignatureSupported(const IndrovaEnvironment &environment)
{
    return runsInstalledApplication(environment);
}

// Reports raw findings next to the verdicts, so a failed payload check can be narrowed down:
// exists=true and executable=true with payloadValid=false points at the contents or protection of
// the unit files.
QString indrovaDiagnostics(const IndrovaEnvironment &environment)
{
    const int status = indrovaServiceStatus(environment);
    const auto boolText = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    const std::string socketUnit = environment.socketUnitPath();
    QStringList lines;
    lines << QStringLiteral("helper smStatus=%1 (%2)").arg(status).arg(indrovaStatusName(status));
    // An unreadable link leaves the value blank instead of dropping the line, which keeps the
    // number of lines fixed.
    lines << QStringLiteral("appBundle=")
                 + QString::fromStdString(linkTarget(environment.selfExecutableLink).value_or(""));
    lines << QStringLiteral("helperPlist=") + QString::fromStdString(socketUnit) + QStringLiteral("; exists=")
                 + boolText(exists(socketUnit));
    lines << QStringLiteral("helperExecutable=") + QString::fromStdString(environment.daemonPath)
                 + QStringLiteral("; executable=") + boolText(isExecutableFile(environment.daemonPath));
    lines << QStringLiteral("payloadValid=") + boolText(payloadValid(environment))
                 + QStringLiteral("; appSignatureSupported=") + boolText(appSignatureSupported(environment));
    return lines.join(QLatin1Char('\n'));
}

// ---- registration

bool isBenignRegistrationError(const IndrovaRegistrationError &error, int status)
{
    // Both halves are needed. A failed command with status 1 is benign; the same failure with
    // status 2 is not, as the socket is not active, and another outcome stays an error even at
    // status 1.
    return status == 1 && error.outcome == IndrovaRegistrationError::Outcome::commandFailed;
}

// All checks come before the administrator prompt, so nobody is asked for a password for an
// installation that would be refused. The variant tells the caller which stage failed: a
// SpotlightIndexError from the checks, or the command's own error.
std::optional<IndrovaSetupError> registerIndrova(const IndrovaEnvironment &environment)
{
    if (!appSignatureSupported(environment))
        return IndrovaAvailability::failure(IndrovaAvailability::unsupportedSignature, environment);
    if (!payloadValid(environment))
        return IndrovaAvailability::failure(IndrovaAvailability::unavailable, environment);
    // A separate check of the daemon file with isProtected, reported the same way as a broken
    // installation.
    if (!executableTrusted(environment.daemonPath, environment.isProtected))
        return IndrovaAvailability::failure(IndrovaAvailability::unavailable, environment);
    auto error = runPrivileged(environment, "enable");
    if (!error)
        return std::nullopt;
    // The status is read after the command, so it reflects what the attempt left behind rather
    // than the state before it.
    if (isBenignRegistrationError(*error, indrovaServiceStatus(environment)))
        return std::nullopt;
    return *error;
}

// Runs none of the checks made by registerIndrova, so turning the daemon off can still be
// attempted when the installation is damaged or the application is unsupported.
std::optional<IndrovaRegistrationError> unregisterIndrova(const IndrovaEnvironment &environment)
{
    return runPrivileged(environment, "disable");
}
