/*
 * Judges an installed pair of systemd units, asks systemctl about a unit's state and changes that
 * state through pkexec. For the files, unitPairValid reads each unit, parseUnitFile splits it into
 * sections, and unitMatches holds the result against a table of allowed keys, so whatever the
 * tables do not name is refused. For the state, unitStatus puts one or two questions to systemctl
 * and statusFromSystemd turns the answers into a number. runPrivileged maps the exit status of
 * pkexec to an outcome. Processes are started through the Runner passed in, and no state is kept
 * between calls.
 */
#include "Services/SystemdUnits.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace SystemdUnits {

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

// Without a newline, find gives npos and substr then takes the whole text.
std::string firstLine(const std::string &text)
{
    return trimmed(std::string_view(text).substr(0, text.find('\n')));
}

// ENOTDIR means that a part of the path is not a folder, so the tool is as absent as with ENOENT.
// Other launch errors leave open whether it exists.
bool missingTool(const ProcessRunError &error)
{
    return error.kind == ProcessRunError::Kind::launch && (error.errorNumber == ENOENT || error.errorNumber == ENOTDIR);
}

// "enabled", "enabled-runtime", "static" (started through another unit) and "indirect"
// (enabled through another unit) all leave the socket to systemd.
bool isEnabledAnswer(const ProcessRun &isEnabled)
{
    const auto *result = std::get_if<ProcessRunResult>(&isEnabled);
    // A run that did not start or did not finish is no yes. The exit status is not consulted; the
    // printed word decides.
    if (!result || result->timedOut)
        return false;
    const std::string state = firstLine(result->stdoutText);
    return state == "enabled" || state == "enabled-runtime" || state == "static" || state == "indirect";
}

// ---- unit files

using UnitSection = std::vector<std::pair<std::string, std::string>>;
using UnitFile = std::map<std::string, UnitSection>;

// Sections of key=value lines; comments and blank lines skipped. Line continuations,
// a repeated section and a key outside a section make the file unreadable here. systemd
// also ends a line at a carriage return or a NUL, so a file holding either is refused too:
// read by lines alone it would hide what systemd runs.
std::optional<UnitFile> parseUnitFile(const std::string &content)
{
    // The length 2 is needed: built from the bare literal, the view would end before the NUL and
    // search for the carriage return alone.
    if (content.find_first_of(std::string_view("\r\0", 2)) != std::string::npos)
        return std::nullopt;
    UnitFile unit;
    // Points into the map. std::map does not move its elements when others are inserted, so the
    // pointer stays good as sections are added.
    UnitSection *section = nullptr;
    std::istringstream lines(content);
    std::string raw;
    while (std::getline(lines, raw)) {
        const std::string line = trimmed(raw);
        if (line.empty() || line.front() == '#' || line.front() == ';')
            continue;
        // The line is already trimmed, so a backslash followed by blanks is refused as well.
        if (line.back() == '\\')
            return std::nullopt;
        if (line.front() == '[') {
            // The length test refuses "[]", a section without a name.
            if (line.back() != ']' || line.size() < 3)
                return std::nullopt;
            // "[Service]" has 9 characters, and taking 7 from position 1 gives "Service". If the
            // name is already there, nothing is inserted and the file is refused.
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
        // Pairs go into a vector, not a map, so that repeated keys survive and unitMatches can
        // count them. The value may be empty.
        section->emplace_back(std::move(key), trimmed(std::string_view(line).substr(equals + 1)));
    }
    return unit;
}

// A value check for one key; an empty function allows any value.
using ValueRule = std::function<bool(const std::string &value)>;
using SectionRules = std::map<std::string, ValueRule>;

// The match is exact and minds case: with "no" and "false" allowed, "No" and an empty value both
// fail.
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
        // Stays false for an empty value, so a line such as "Requires=" with nothing after it is
        // refused.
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
    // Counts the lines with the required key and value. The right line given twice ends at 2 and
    // fails, just as a missing one ends at 0.
    int requiredCount = 0;
    for (const auto &[name, lines] : unit) {
        const auto sectionRules = rules.find(name);
        if (sectionRules == rules.end())
            return false;
        for (const auto &[key, value] : lines) {
            // The required key is dealt with before the table is consulted, which is why the rule
            // tables need not list it.
            if (name == requiredSection && key == requiredKey) {
                if (value != requiredValue)
                    return false;
                ++requiredCount;
                continue;
            }
            // A key without a rule fails the whole unit. The test of rule->second keeps an empty
            // function from being called, which would throw; such a rule accepts any value.
            const auto rule = sectionRules->second.find(key);
            if (rule == sectionRules->second.end() || (rule->second && !rule->second(value)))
                return false;
        }
    }
    return requiredCount == 1;
}

// `otherUnit` is the opposite half of the pair: the service when the socket file is checked, the
// socket when the service file is.
SectionRules unitSectionRules(const std::string &otherUnit)
{
    return {
        {"Description", {}},
        {"Documentation", {}},
        {"After", {}},
        {"Before", {}},
        {"DefaultDependencies", {}},
        {"Requires", onlyUnit(otherUnit)},
        {"BindsTo", onlyUnit(otherUnit)},
        {"PartOf", onlyUnit(otherUnit)},
    };
}

SectionRules installSectionRules(const std::string &otherUnit)
{
    return {{"WantedBy", {}}, {"Also", onlyUnit(otherUnit)}};
}

// Adding a key to the table widens what an installed socket file may say. ListenStream is missing
// from it because unitMatches gets it as the required key.
bool socketUnitValid(const UnitFile &unit, const UnitPair &units)
{
    const std::map<std::string, SectionRules> rules = {
        {"Unit", unitSectionRules(units.serviceUnit)},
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
             {"Service", oneOf({units.serviceUnit})},
         }},
        {"Install", installSectionRules(units.serviceUnit)},
    };
    return unitMatches(unit, rules, "Socket", "ListenStream", units.socketPath);
}

bool serviceUnitValid(const UnitFile &unit, const UnitPair &units)
{
    // Restrictions and time-outs only: nothing here adds a program, a library, an
    // environment variable or a different file system to what runs.
    SectionRules service = {
        {"Type", oneOf({"simple", "exec", "notify"})},
        {"User", oneOf({"root", "0"})},
        {"Group", oneOf({"root", "0"})},
        // The daemon's own record folder below /var/lib, root's alone.
        {"StateDirectory", oneOf({"corvane-sablewick"})},
        {"StateDirectoryMode", oneOf({"0700"})},
    };
    // These keys get an empty rule: they may be present, and their values are not looked at. A key
    // whose value matters belongs in the table above with a rule of its own.
    for (const char *key : {"NoNewPrivileges",
                            "PrivateTmp",
                            "PrivateDevices",
                            "PrivateNetwork",
                            "PrivateIPC",
                            "PrivateMounts",
                            "DevicePolicy",
                            "RemoveIPC",
                            "ProtectSystem",
                            "ProtectHome",
                            "ProtectKernelTunables",
                            "ProtectKernelModules",
                            "ProtectKernelLogs",
                            "ProtectControlGroups",
                            "ProtectClock",
                            "ProtectHostname",
                            "ProtectProc",
                            "ProcSubset",
                            "RestrictAddressFamilies",
                            "RestrictNamespaces",
                            "RestrictRealtime",
                            "RestrictSUIDSGID",
                            "LockPersonality",
                            "MemoryDenyWriteExecute",
                            "MemoryMax",
                            "SystemCallFilter",
                            "SystemCallArchitectures",
                            "SystemCallErrorNumber",
                            "CapabilityBoundingSet",
                            "IPAddressDeny",
                            "ReadOnlyPaths",
                            "InaccessiblePaths",
                            "UMask",
                            "TimeoutStartSec",
                            "TimeoutStopSec",
                            "KillMode",
                            "KillSignal",
                            "Restart",
                            "StandardInput"})
        service.emplace(key, ValueRule{});
    const std::map<std::string, SectionRules> rules = {
        {"Unit", unitSectionRules(units.socketUnit)},
        {"Service", service},
        {"Install", installSectionRules(units.socketUnit)},
    };
    // The value must equal the daemon's path exactly, so an added argument or a systemd prefix
    // such as "-" or "+" before the path makes the unit invalid.
    return unitMatches(unit, rules, "Service", "ExecStart", units.daemonPath);
}

} // namespace

// ---- files

bool exists(const std::string &path)
{
    // stat follows links, so a link with a missing target does not exist here. A path that cannot
    // be examined gives false too.
    struct stat info
    { };
    return ::stat(path.c_str(), &info) == 0;
}

bool bootedWithSystemd(const std::string &runFolder)
{
    struct stat info
    { };
    // lstat does not follow a final link, so a link to a folder in this place does not count.
    return ::lstat(runFolder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isExecutableFile(const std::string &path)
{
    struct stat info
    { };
    // The mode bits tell that the file is executable for someone; access then asks whether it is
    // so for the user running this process.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0111)
           && ::access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> readSmallFile(const std::string &path)
{
    constexpr std::streamsize limit = 64 * 1024;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // One byte more than the limit is requested, to tell a full file from one that is too long:
    // 65536 bytes are accepted, while a longer file yields 65537 and is refused.
    std::string content(limit + 1, '\0');
    in.read(content.data(), limit + 1);
    // Reaching the end early sets the stream's fail state, which is the normal case here, so only
    // bad() is taken as an error.
    if (in.bad() || in.gcount() > limit)
        return std::nullopt;
    content.resize(static_cast<size_t>(in.gcount()));
    return content;
}

std::optional<std::string> linkTarget(const std::string &link)
{
    char buffer[PATH_MAX];
    // readlink cuts a long target without an error and adds no terminator. A completely filled
    // buffer may therefore hold a cut path and is refused, and the length has to come from `n`.
    const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof buffer))
        return std::nullopt;
    std::string target(buffer, static_cast<size_t>(n));
    // Linux appends this to the link of a running program whose file was removed or replaced. The
    // path before it may then name another file or none.
    if (target.ends_with(" (deleted)"))
        return std::nullopt;
    return target;
}

bool executableTrusted(const std::string &path, const std::function<bool(const std::string &path)> &isProtected)
{
    if (!isExecutableFile(path) || !isProtected || !isProtected(path))
        return false;
    char resolved[PATH_MAX];
    // Equality with the resolved path rules out links, relative paths and detours:
    // "/usr/bin/../bin/x" resolves to "/usr/bin/x" and is refused.
    return ::realpath(path.c_str(), resolved) && path == resolved;
}

bool runsInstalledApplication(const Installation &installation)
{
    // getenv returns a pointer for a variable set to the empty string too, so being set at all is
    // enough.
    if (exists(installation.flatpakInfoPath) || std::getenv(installation.snapVariable.c_str()))
        return false;
    const auto executable = linkTarget(installation.selfExecutableLink);
    // The link target is a resolved path and is compared as text, so `applicationPath` has to be
    // written without links or doubled slashes to match.
    return executable && !installation.applicationPath.empty() && *executable == installation.applicationPath
           && installation.isProtected && installation.isProtected(*executable);
}

// ---- units

bool unitPairValid(const UnitPair &units, const std::string &unitFolder,
                   const std::function<bool(const std::string &path)> &isProtected)
{
    // Checks one file of the pair. The protection test comes before the reading, and a missing
    // test function counts as a refusal. The caller gets one false for any of these failures,
    // without the reason.
    const auto valid = [&](const std::string &name, const std::function<bool(const UnitFile &)> &check) {
        const std::string path = unitFolder + "/" + name;
        if (!isProtected || !isProtected(path))
            return false;
        const auto content = readSmallFile(path);
        if (!content)
            return false;
        const auto unit = parseUnitFile(*content);
        return unit && check(*unit);
    };
    return valid(units.socketUnit, [&](const UnitFile &unit) { return socketUnitValid(unit, units); })
           && valid(units.serviceUnit, [&](const UnitFile &unit) { return serviceUnitValid(unit, units); });
}

// ---- status

int statusFromSystemd(const ProcessRun &isEnabled, const std::optional<ProcessRun> &isActive)
{
    // A missing systemctl is reported as not found, other launch trouble as unknown.
    if (const auto *error = std::get_if<ProcessRunError>(&isEnabled))
        return missingTool(*error) ? 3 : 4;
    const auto &enabled = std::get<ProcessRunResult>(isEnabled);
    if (enabled.timedOut)
        return 4;
    const std::string state = firstLine(enabled.stdoutText);
    // stderr is searched only when stdout is empty, so a warning beside a real answer cannot turn
    // it into "not found".
    if (state == "not-found"
        || (state.empty()
            && (enabled.stderrText.find("No such file or directory") != std::string::npos
                || enabled.stderrText.find("not found") != std::string::npos)))
        return 3;
    if (state == "disabled")
        return 0;
    if (state == "masked" || state == "masked-runtime")
        return 2;
    // "disabled" and the masked states have to be handled before this point, or they would end up
    // as unknown here. States such as "linked" do.
    if (!isEnabledAnswer(isEnabled))
        return 4;
    // unitStatus supplies the second answer whenever the first one is an enabled one; this covers
    // a caller that does not.
    if (!isActive)
        return 4;
    if (const auto *error = std::get_if<ProcessRunError>(&*isActive))
        return missingTool(*error) ? 3 : 4;
    const auto &active = std::get<ProcessRunResult>(*isActive);
    if (active.timedOut)
        return 4;
    const std::string activity = firstLine(active.stdoutText);
    // The comparison yields 1 or 2: "enabled" followed by "active" gives 1, while "enabled"
    // followed by "inactive" or "failed" gives 2.
    return activity == "active" || activity == "listening" ? 1 : 2;
}

int unitStatus(const Runner &run, const std::string &systemctlPath, const std::string &unit)
{
    if (!run)
        return 4;
    // Both questions have their own limit of 10 seconds, so a call can take about 20 seconds when
    // systemd is slow.
    auto ask = [&](const char *verb) { return run(systemctlPath, {verb, unit}, statusTimeoutSeconds, {}); };
    const ProcessRun enabled = ask("is-enabled");
    // Only an enabled unit needs the second question.
    if (!isEnabledAnswer(enabled))
        return statusFromSystemd(enabled, std::nullopt);
    return statusFromSystemd(enabled, ask("is-active"));
}

QString statusName(int status)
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

// ---- pkexec

QString RegistrationError::debugDescription() const
{
    // Indexed by the value of the enum, so the names must stay in the order in which Outcome
    // declares them.
    static constexpr const char *names[] = {"cancelled", "notAuthorized", "commandFailed", "timedOut", "launchFailed"};
    return QStringLiteral("RegistrationError(%1, status=%2)\n")
               .arg(QLatin1String(names[static_cast<int>(outcome)]))
               .arg(status)
           + diagnostics;
}

std::optional<RegistrationError> runPrivileged(const Runner &run, const std::string &pkexecPath,
                                               const std::string &systemctlPath, const char *verb,
                                               const std::string &unit)
{
    // The parts are passed as separate arguments, so no quoting is needed. "--now" has systemctl
    // start or stop the unit along with enabling or disabling it. The joined label serves the
    // diagnostics alone.
    const std::vector<std::string> arguments = {systemctlPath, verb, "--now", unit};
    std::string label = pkexecPath;
    for (const std::string &argument : arguments)
        label += " " + argument;
    if (!run)
        return RegistrationError{RegistrationError::Outcome::launchFailed, -1,
                                 QString::fromStdString(label + "\nno process runner")};
    const ProcessRun ran = run(pkexecPath, arguments, registrationTimeoutSeconds, {});
    if (const auto *error = std::get_if<ProcessRunError>(&ran))
        return RegistrationError{RegistrationError::Outcome::launchFailed, -1,
                                 QString::fromStdString(label + "\n" + error->description)};
    const auto &result = std::get<ProcessRunResult>(ran);
    const QString diagnostics = QString::fromStdString(processDiagnosticsText(label, result));
    using Outcome = RegistrationError::Outcome;
    // Tested before the exit status, so that the status of an unfinished run is not taken for an
    // answer.
    if (result.timedOut)
        return RegistrationError{Outcome::timedOut, result.status, diagnostics};
    // When the command did run, pkexec passes on its exit status, so a systemctl that ends with 1
    // arrives here as 1 and becomes commandFailed.
    switch (result.status) {
    case 0:
        return std::nullopt;
    case 126:
        return RegistrationError{Outcome::cancelled, result.status, diagnostics};
    case 127:
        return RegistrationError{Outcome::notAuthorized, result.status, diagnostics};
    default:
        return RegistrationError{Outcome::commandFailed, result.status, diagnostics};
    }
}

} // namespace SystemdUnits
