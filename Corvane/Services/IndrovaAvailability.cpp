#include "Services/IndrovaAvailability.h"

#include "Common/IndrovaWire.h"
#include "Common/PeerCredentials.h"
#include "Foundation/Localization.h"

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

// ---- systemd's answers

std::string trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

std::string firstLine(const std::string &text)
{
    return trimmed(std::string_view(text).substr(0, text.find('\n')));
}

bool missingTool(const ProcessRunError &error)
{
    return error.kind == ProcessRunError::Kind::launch && (error.errorNumber == ENOENT || error.errorNumber == ENOTDIR);
}

// "enabled", "enabled-runtime", "static" (started through another unit) and "indirect"
// (enabled through another unit) all leave the socket to systemd.
bool isEnabledAnswer(const ProcessRun &isEnabled)
{
    const auto *result = std::get_if<ProcessRunResult>(&isEnabled);
    if (!result || result->timedOut)
        return false;
    const std::string state = firstLine(result->stdoutText);
    return state == "enabled" || state == "enabled-runtime" || state == "static" || state == "indirect";
}

// ---- files

bool exists(const std::string &path)
{
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0;
}

bool isExecutableFile(const std::string &path)
{
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0111)
        && ::access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> readSmallFile(const std::string &path)
{
    constexpr std::streamsize limit = 64 * 1024;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string content(limit + 1, '\0');
    in.read(content.data(), limit + 1);
    if (in.bad() || in.gcount() > limit)
        return std::nullopt;
    content.resize(static_cast<size_t>(in.gcount()));
    return content;
}

std::optional<std::string> linkTarget(const std::string &link)
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof buffer))
        return std::nullopt;
    std::string target(buffer, static_cast<size_t>(n));
    if (target.ends_with(" (deleted)"))
        return std::nullopt;
    return target;
}

// ---- unit files

using UnitSection = std::vector<std::pair<std::string, std::string>>;
using UnitFile = std::map<std::string, UnitSection>;

// Sections of key=value lines; comments and blank lines skipped. Line continuations,
// a repeated section and a key outside a section make the file unreadable here.
std::optional<UnitFile> parseUnitFile(const std::string &content)
{
    UnitFile unit;
    UnitSection *section = nullptr;
    std::istringstream lines(content);
    std::string raw;
    while (std::getline(lines, raw)) {
        const std::string line = trimmed(raw);
        if (line.empty() || line.front() == '#' || line.front() == ';')
            continue;
        if (line.back() == '\\')
            return std::nullopt;
        if (line.front() == '[') {
            if (line.back() != ']' || line.size() < 3)
                return std::nullopt;
            const auto [it, inserted] = unit.try_emplace(line.substr(1, line.size() - 2));
            if (!inserted)
                return std::nullopt;
            section = &it->second;
            continue;
        }
        const auto equals = line.find('=');
        if (!section || equals == std::string::npos)
            return std::nullopt;
        std::string key = trimmed(std::string_view(line).substr(0, equals));
        if (key.empty())
            return std::nullopt;
        section->emplace_back(std::move(key), trimmed(std::string_view(line).substr(equals + 1)));
    }
    return unit;
}

// A value check for one key; an empty function allows any value.
using ValueRule = std::function<bool(const std::string &value)>;
using SectionRules = std::map<std::string, ValueRule>;

ValueRule oneOf(std::set<std::string> values)
{
    return [values = std::move(values)](const std::string &value) { return values.contains(value); };
}

// A space-separated list naming only `unitName`.
ValueRule onlyUnit(std::string unitName)
{
    return [unitName = std::move(unitName)](const std::string &value) {
        std::istringstream words(value);
        std::string word;
        bool any = false;
        while (words >> word) {
            if (word != unitName)
                return false;
            any = true;
        }
        return any;
    };
}

// Every section is known, every key is allowed with an allowed value, and `required` holds
// exactly one line with exactly `requiredValue`.
bool unitMatches(const UnitFile &unit, const std::map<std::string, SectionRules> &rules,
                 const std::string &requiredSection, const std::string &requiredKey, const std::string &requiredValue)
{
    if (!unit.contains(requiredSection))
        return false;
    int requiredCount = 0;
    for (const auto &[name, lines] : unit) {
        const auto sectionRules = rules.find(name);
        if (sectionRules == rules.end())
            return false;
        for (const auto &[key, value] : lines) {
            if (name == requiredSection && key == requiredKey) {
                if (value != requiredValue)
                    return false;
                ++requiredCount;
                continue;
            }
            const auto rule = sectionRules->second.find(key);
            if (rule == sectionRules->second.end() || (rule->second && !rule->second(value)))
                return false;
        }
    }
    return requiredCount == 1;
}

SectionRules unitSectionRules(const std::string &otherUnit)
{
    return {
        {"Description", {}}, {"Documentation", {}}, {"After", {}},
        {"Before", {}},      {"DefaultDependencies", {}}, {"Requires", onlyUnit(otherUnit)},
        {"BindsTo", onlyUnit(otherUnit)}, {"PartOf", onlyUnit(otherUnit)},
    };
}

SectionRules installSectionRules(const std::string &otherUnit)
{
    return {{"WantedBy", {}}, {"Also", onlyUnit(otherUnit)}};
}

bool socketUnitValid(const UnitFile &unit)
{
    const std::map<std::string, SectionRules> rules = {
        {"Unit", unitSectionRules(indrovaServiceUnit)},
        {"Socket",
         {
             {"SocketMode", {}},
             {"SocketUser", {}},
             {"SocketGroup", {}},
             {"DirectoryMode", {}},
             {"RemoveOnStop", {}},
             {"Backlog", {}},
             {"MaxConnections", {}},
             {"PassCredentials", {}},
             {"Accept", oneOf({"no", "false"})},
             {"Service", oneOf({indrovaServiceUnit})},
         }},
        {"Install", installSectionRules(indrovaServiceUnit)},
    };
    return unitMatches(unit, rules, "Socket", "ListenStream", indrovaSocketPath);
}

bool serviceUnitValid(const UnitFile &unit, const std::string &daemonPath)
{
    // Restrictions and time-outs only: nothing here adds a program, a library, an
    // environment variable or a different file system to what runs.
    SectionRules service = {
        {"Type", oneOf({"simple", "exec", "notify"})},
        {"User", oneOf({"root", "0"})},
        {"Group", oneOf({"root", "0"})},
    };
    for (const char *key : {"NoNewPrivileges", "PrivateTmp", "PrivateDevices", "PrivateNetwork", "PrivateIPC",
                            "ProtectSystem", "ProtectHome", "ProtectKernelTunables", "ProtectKernelModules",
                            "ProtectKernelLogs", "ProtectControlGroups", "ProtectClock", "ProtectHostname",
                            "ProtectProc", "ProcSubset", "RestrictAddressFamilies", "RestrictNamespaces",
                            "RestrictRealtime", "RestrictSUIDSGID", "LockPersonality", "MemoryDenyWriteExecute",
                            "SystemCallFilter", "SystemCallArchitectures", "SystemCallErrorNumber",
                            "CapabilityBoundingSet", "IPAddressDeny", "ReadOnlyPaths", "InaccessiblePaths",
                            "UMask", "TimeoutStartSec", "TimeoutStopSec", "KillMode", "KillSignal",
                            "Restart", "StandardInput"})
        service.emplace(key, ValueRule{});
    const std::map<std::string, SectionRules> rules = {
        {"Unit", unitSectionRules(indrovaSocketUnit)},
        {"Service", service},
        {"Install", installSectionRules(indrovaSocketUnit)},
    };
    return unitMatches(unit, rules, "Service", "ExecStart", daemonPath);
}

bool unitFileValid(const IndrovaEnvironment &environment, const std::string &path,
                   const std::function<bool(const UnitFile &)> &check)
{
    if (!environment.isProtected || !environment.isProtected(path))
        return false;
    const auto content = readSmallFile(path);
    if (!content)
        return false;
    const auto unit = parseUnitFile(*content);
    return unit && check(*unit);
}

// ---- pkexec

std::optional<IndrovaRegistrationError> runPrivileged(const IndrovaEnvironment &environment, const char *verb)
{
    const std::vector<std::string> arguments = {environment.systemctlPath, verb, "--now", indrovaSocketUnit};
    std::string label = environment.pkexecPath;
    for (const std::string &argument : arguments)
        label += " " + argument;
    if (!environment.run)
        return IndrovaRegistrationError{IndrovaRegistrationError::Outcome::launchFailed, -1,
                                        QString::fromStdString(label + "\nno process runner")};
    const ProcessRun run = environment.run(environment.pkexecPath, arguments, indrovaRegistrationTimeoutSeconds, {});
    if (const auto *error = std::get_if<ProcessRunError>(&run))
        return IndrovaRegistrationError{IndrovaRegistrationError::Outcome::launchFailed, -1,
                                        QString::fromStdString(label + "\n" + error->description)};
    const auto &result = std::get<ProcessRunResult>(run);
    const QString diagnostics = QString::fromStdString(processDiagnosticsText(label, result));
    using Outcome = IndrovaRegistrationError::Outcome;
    if (result.timedOut)
        return IndrovaRegistrationError{Outcome::timedOut, result.status, diagnostics};
    switch (result.status) {
    case 0:
        return std::nullopt;
    case 126:
        return IndrovaRegistrationError{Outcome::cancelled, result.status, diagnostics};
    case 127:
        return IndrovaRegistrationError{Outcome::notAuthorized, result.status, diagnostics};
    default:
        return IndrovaRegistrationError{Outcome::commandFailed, result.status, diagnostics};
    }
}

// The daemon the units would start: an executable file that only root could have put
// there, reached by its own path (no link on the way).
bool daemonExecutableTrusted(const IndrovaEnvironment &environment)
{
    if (!isExecutableFile(environment.daemonPath) || !environment.isProtected
        || !environment.isProtected(environment.daemonPath))
        return false;
    char resolved[PATH_MAX];
    return ::realpath(environment.daemonPath.c_str(), resolved) && environment.daemonPath == resolved;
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
    if (const auto *error = std::get_if<ProcessRunError>(&isEnabled))
        return missingTool(*error) ? 3 : 4;
    const auto &enabled = std::get<ProcessRunResult>(isEnabled);
    if (enabled.timedOut)
        return 4;
    const std::string state = firstLine(enabled.stdoutText);
    if (state == "not-found"
        || (state.empty() && (enabled.stderrText.find("No such file or directory") != std::string::npos
                              || enabled.stderrText.find("not found") != std::string::npos)))
        return 3;
    if (state == "disabled")
        return 0;
    if (state == "masked" || state == "masked-runtime")
        return 2;
    if (!isEnabledAnswer(isEnabled))
        return 4;
    if (!isActive)
        return 4;
    if (const auto *error = std::get_if<ProcessRunError>(&*isActive))
        return missingTool(*error) ? 3 : 4;
    const auto &active = std::get<ProcessRunResult>(*isActive);
    if (active.timedOut)
        return 4;
    const std::string activity = firstLine(active.stdoutText);
    return activity == "active" || activity == "listening" ? 1 : 2;
}

int indrovaServiceStatus(const IndrovaEnvironment &environment)
{
    if (!environment.run)
        return 4;
    auto ask = [&](const char *verb) {
        return environment.run(environment.systemctlPath, {verb, indrovaSocketUnit}, indrovaStatusTimeoutSeconds, {});
    };
    const ProcessRun enabled = ask("is-enabled");
    // Only an enabled unit needs the second question.
    if (!isEnabledAnswer(enabled))
        return indrovaStatusFromSystemd(enabled, std::nullopt);
    return indrovaStatusFromSystemd(enabled, ask("is-active"));
}

QString indrovaStatusName(int status)
{
    switch (status) {
    case 0:
        return QStringLiteral("notRegistered");
    case 1:
        return QStringLiteral("enabled");
    case 2:
        return QStringLiteral("requiresApproval");
    case 3:
        return QStringLiteral("notFound");
    default:
        return QStringLiteral("unknown");
    }
}

// ---- availability

IndrovaAvailability IndrovaAvailability::current(const IndrovaEnvironment &environment)
{
    const int status = indrovaServiceStatus(environment);
    const bool payload = payloadValid(environment);
    if (!appSignatureSupported(environment))
        return unsupportedSignature;
    if (!payload)
        return unavailable;
    switch (status) {
    case 0:
    case 3:
        return notRegistered;
    case 1:
        return ready;
    case 2:
        return requiresApproval;
    default:
        return unavailable;
    }
}

QString IndrovaAvailability::caseName() const
{
    return rawValue(m_value);
}

SpotlightIndexError IndrovaAvailability::failure(IndrovaAvailability state, const IndrovaEnvironment &environment)
{
    using K = SpotlightIndexError::Kind;
    const QString diagnostics =
        QStringLiteral("helper availability=") + state.caseName() + QLatin1Char('\n') + indrovaDiagnostics(environment);
    switch (state) {
    case notRegistered:
        return SpotlightIndexError::make(K::helperUnavailable, "普通读取未成功，请启用辅助读取后重试。", diagnostics);
    case requiresApproval:
        return SpotlightIndexError::make(K::approvalRequired, "请先在系统设置中批准 Corvane 后台项目，再重试读取。",
                                         diagnostics);
    case unsupportedSignature:
        return SpotlightIndexError::make(K::unsupportedSignature, "辅助读取需要由开发团队签名的非沙盒版本。",
                                         diagnostics);
    case ready:
    case unavailable:
        break;
    }
    return SpotlightIndexError::make(K::helperUnavailable, "辅助读取不可用，请重新构建并安装完整的 Corvane。",
                                     diagnostics);
}

bool payloadValid(const IndrovaEnvironment &environment)
{
    if (!isExecutableFile(environment.daemonPath))
        return false;
    return unitFileValid(environment, environment.socketUnitPath(), socketUnitValid)
        && unitFileValid(environment, environment.serviceUnitPath(), [&](const UnitFile &unit) {
               return serviceUnitValid(unit, environment.daemonPath);
           });
}

bool appSignatureSupported(const IndrovaEnvironment &environment)
{
    if (exists(environment.flatpakInfoPath) || std::getenv(environment.snapVariable.c_str()))
        return false;
    const auto executable = linkTarget(environment.selfExecutableLink);
    return executable && !environment.applicationPath.empty() && *executable == environment.applicationPath
        && environment.isProtected && environment.isProtected(*executable);
}

QString indrovaDiagnostics(const IndrovaEnvironment &environment)
{
    const int status = indrovaServiceStatus(environment);
    const auto boolText = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    const std::string socketUnit = environment.socketUnitPath();
    QStringList lines;
    lines << QStringLiteral("helper smStatus=%1 (%2)").arg(status).arg(indrovaStatusName(status));
    lines << QStringLiteral("appBundle=") + QString::fromStdString(linkTarget(environment.selfExecutableLink).value_or(""));
    lines << QStringLiteral("helperPlist=") + QString::fromStdString(socketUnit) + QStringLiteral("; exists=")
            + boolText(exists(socketUnit));
    lines << QStringLiteral("helperExecutable=") + QString::fromStdString(environment.daemonPath)
            + QStringLiteral("; executable=") + boolText(isExecutableFile(environment.daemonPath));
    lines << QStringLiteral("payloadValid=") + boolText(payloadValid(environment))
            + QStringLiteral("; appSignatureSupported=") + boolText(appSignatureSupported(environment));
    return lines.join(QLatin1Char('\n'));
}

// ---- registration

QString IndrovaRegistrationError::debugDescription() const
{
    static constexpr const char *names[] = {"cancelled", "notAuthorized", "commandFailed", "timedOut", "launchFailed"};
    return QStringLiteral("IndrovaRegistrationError(%1, status=%2)\n")
               .arg(QLatin1String(names[static_cast<int>(outcome)]))
               .arg(status)
        + diagnostics;
}

bool isBenignRegistrationError(const IndrovaRegistrationError &error, int status)
{
    return status == 1 && error.outcome == IndrovaRegistrationError::Outcome::commandFailed;
}

std::optional<IndrovaSetupError> registerIndrova(const IndrovaEnvironment &environment)
{
    if (!appSignatureSupported(environment))
        return IndrovaAvailability::failure(IndrovaAvailability::unsupportedSignature, environment);
    if (!payloadValid(environment))
        return IndrovaAvailability::failure(IndrovaAvailability::unavailable, environment);
    if (!daemonExecutableTrusted(environment))
        return IndrovaAvailability::failure(IndrovaAvailability::unavailable, environment);
    auto error = runPrivileged(environment, "enable");
    if (!error)
        return std::nullopt;
    if (isBenignRegistrationError(*error, indrovaServiceStatus(environment)))
        return std::nullopt;
    return *error;
}

std::optional<IndrovaRegistrationError> unregisterIndrova(const IndrovaEnvironment &environment)
{
    return runPrivileged(environment, "disable");
}
