/*
 * Answers three requests about the search index: its size, whether a timer keeps it up to date,
 * and a rebuild with administrator rights. The callbacks, paths and time limits come from the
 * Environment the caller passes, and nothing is kept between calls. `readHealth` asks systemctl
 * about one locate tool at a time and lets `healthFromSystemd` turn the answers into a state, or
 * into nothing, which means the next tool is tried. `rebuild` picks an updatedb, runs it through
 * pkexec and returns an error or nothing.
 */
#include "Services/SpotlightIndexService.h"

#include "Foundation/Localization.h"
#include "Services/IndrovaClient.h"

#include <cerrno>
#include <sys/stat.h>

namespace SpotlightIndexService {

namespace {

using Kind = SpotlightIndexError::Kind;

// "enabled\r\n" gives "enabled"; a blank first line gives an empty string even when later lines
// hold text.
std::string firstLine(const std::string &text)
{
    std::string line = text.substr(0, text.find('\n'));
    const auto begin = line.find_first_not_of(" \t\r");
    if (begin == std::string::npos)
        return {};
    const auto end = line.find_last_not_of(" \t\r");
    return line.substr(begin, end - begin + 1);
}

// Tells an absent program apart from other launch failures: a refused permission, say, does not
// prove that systemctl is absent, so `healthFromSystemd` reports it as unknown.
bool missingProgram(const ProcessRun &run)
{
    const auto *error = std::get_if<ProcessRunError>(&run);
    return error && error->kind == ProcessRunError::Kind::launch
           && (error->errorNumber == ENOENT || error->errorNumber == ENOTDIR);
}

// The unit is unknown to systemd: "not-found", or older systemctl's complaint on stderr.
bool unitUnknown(const ProcessRunResult &result)
{
    const std::string state = firstLine(result.stdoutText);
    // stderr is consulted just when stdout gave no state, so a warning printed beside a real
    // answer such as "enabled" does not override it.
    return state == "not-found"
           || (state.empty()
               && (result.stderrText.find("No such file or directory") != std::string::npos
                   || result.stderrText.find("not found") != std::string::npos));
}

bool isEnabledState(const std::string &state)
{
    return state == "enabled" || state == "enabled-runtime" || state == "static" || state == "indirect";
}

bool pathExists(const std::string &path)
{
    struct stat status
    { };
    // Anything but "not there" (a folder we may not search, say) counts as present.
    return ::stat(path.c_str(), &status) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

std::string commandLabel(const std::string &executable, const std::vector<std::string> &arguments)
{
    std::string label = executable;
    for (const std::string &argument : arguments)
        label += " " + argument;
    return label;
}

bool blank(const std::string &text)
{
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

} // namespace

std::vector<LocateTool> LocateTool::standard()
{
    // `readHealth` stops at the first tool whose timer is known, so this order lets plocate win
    // when both timers are.
    return {
        {QStringLiteral("plocate"), "plocate-updatedb.timer", "/usr/bin/plocate", "/var/lib/plocate/plocate.db"},
        {QStringLiteral("mlocate"), "mlocate.timer", "/usr/bin/mlocate", "/var/lib/mlocate/mlocate.db"},
    };
}

Environment Environment::installed()
{
    Environment environment;
    environment.availability = [] { return IndrovaAvailability::current(); };
    environment.availabilityFailure = [](IndrovaAvailability state) { return IndrovaAvailability::failure(state); };
    // The leading `::` picks the free function; the plain name would find the member of
    // Environment here.
    environment.readThroughHelper = [] { return ::readThroughHelper(); };
    environment.exists = pathExists;
    environment.run = [](const std::string &executable, const std::vector<std::string> &arguments,
                         double timeoutSeconds, const ProcessRunOptions &options) {
        return runProcess(executable, arguments, timeoutSeconds, options);
    };
    return environment;
}

SpotlightIndexReadResult readIndexSizeOnce(const Environment &environment)
{
    const IndrovaAvailability availability =
        environment.availability ? environment.availability() : IndrovaAvailability(IndrovaAvailability::notRegistered);
    if (availability == IndrovaAvailability::ready && environment.readThroughHelper)
        return environment.readThroughHelper();

    const IndexSizeReading local = readSpotlightIndexSize(environment.localReader);
    const QString localDiagnostics = QString::fromStdString(local.diagnostics);
    if (local.code == 0)
        return IndexSizeRead{local.bytes, localDiagnostics};
    // Codes 7 and 6 return before the availability's failure is asked for, so neither ends in
    // advice to enable the helper.
    if (local.code == 7)
        return Unexpected{
            SpotlightIndexError::make(Kind::timedOut, "读取索引占用超时，请稍后重试。", localDiagnostics)};
    // No index folder, or none with a database: no rights would find one.
    if (local.code == 6)
        return Unexpected{SpotlightIndexError::forStatusCode(6, localDiagnostics)};
    SpotlightIndexError failure =
        environment.availabilityFailure
            ? environment.availabilityFailure(availability)
            : SpotlightIndexError::make(Kind::helperUnavailable, "普通读取未成功，请启用辅助读取后重试。",
                                        std::nullopt);
    failure.diagnostics = localDiagnostics + QStringLiteral("\n\n") + failure.diagnostics.value_or(QString());
    return Unexpected{std::move(failure)};
}

std::optional<SpotlightIndexHealthState>
healthFromSystemd(const ProcessRun &isEnabled, const std::optional<ProcessRun> &isActive, bool databasePresent)
{
    using State = SpotlightIndexHealthState;
    // The order of these tests matters: nothing sends `readHealth` on to the next tool, while
    // unknown ends its search. A run that failed or timed out is settled before its text is read,
    // so partial output does not count as an answer.
    if (missingProgram(isEnabled))
        return std::nullopt;
    const auto *enabled = std::get_if<ProcessRunResult>(&isEnabled);
    if (!enabled || enabled->timedOut)
        return State::unknown;
    if (unitUnknown(*enabled))
        return std::nullopt;
    // The word decides, not the exit status: systemctl also exits non-zero for a plain "disabled".
    const std::string state = firstLine(enabled->stdoutText);
    if (state == "disabled" || state == "masked" || state == "masked-runtime")
        return State::disabled;
    if (!isEnabledState(state) || !isActive)
        return State::unknown;
    const auto *active = std::get_if<ProcessRunResult>(&*isActive);
    if (!active || active->timedOut)
        return State::unknown;
    const std::string activity = firstLine(active->stdoutText);
    if (activity == "active" || activity == "activating" || activity == "reloading")
        return databasePresent ? State::enabled : State::error;
    if (activity == "failed")
        return State::error;
    if (activity == "inactive" || activity == "deactivating")
        return State::disabled;
    return State::unknown;
}

Health readHealth(const Environment &environment)
{
    using State = SpotlightIndexHealthState;
    if (!environment.run)
        return {State::unknown, {}};
    // Without an `exists` callback a path counts as absent here, so an active timer then reads as
    // an error. `rebuild` takes the opposite view and accepts its first candidate.
    const auto exists = [&](const std::string &path) { return environment.exists && environment.exists(path); };
    for (const LocateTool &tool : environment.locateTools) {
        const auto ask = [&](const char *verb) {
            return environment.run(environment.systemctlPath, {verb, tool.timerUnit}, environment.statusTimeoutSeconds,
                                   {});
        };
        const ProcessRun enabled = ask("is-enabled");
        const auto *result = std::get_if<ProcessRunResult>(&enabled);
        // is-active is asked only when its answer can matter: a disabled timer costs one child
        // process, and `healthFromSystemd` gets no second answer.
        const bool needsActivity = result && !result->timedOut && isEnabledState(firstLine(result->stdoutText));
        const std::optional<ProcessRun> active = needsActivity ? std::optional(ask("is-active")) : std::nullopt;
        // With plocate's timer not found and mlocate's enabled, active and its database present,
        // the first pass yields nothing and the second returns enabled with "mlocate".
        if (const auto state = healthFromSystemd(enabled, active, exists(tool.databasePath)))
            return {*state, tool.name};
    }
    // No timer is known: a tool that is there runs on another schedule (or none).
    for (const LocateTool &tool : environment.locateTools) {
        // Also reached when systemctl is absent, since both standard tools then yield nothing
        // above.
        if (exists(tool.programPath))
            return {State::unknown, tool.name};
    }
    return {State::disabled, {}};
}

RebuildOutcome rebuild(const Environment &environment)
{
    std::string updatedb;
    for (const std::string &candidate : environment.updatedbPaths) {
        if (!environment.exists || environment.exists(candidate)) {
            updatedb = candidate;
            break;
        }
    }
    if (updatedb.empty()) {
        std::string looked;
        for (const std::string &candidate : environment.updatedbPaths)
            looked += (looked.empty() ? "" : ", ") + candidate;
        return SpotlightIndexError::make(Kind::operationFailed, "locate 索引操作失败。",
                                         QString::fromStdString(environment.pkexecPath + "\nnot installed: " + looked));
    }
    const std::vector<std::string> arguments = {updatedb};
    const std::string label = commandLabel(environment.pkexecPath, arguments);
    if (!environment.run)
        return SpotlightIndexError::make(Kind::operationFailed, "locate 索引操作失败。",
                                         QString::fromStdString(label + "\nno process runner"));
    // pkexec waits for the password inside this run, so the limit, 120 seconds by default, covers
    // the prompt as well as the rebuild.
    const ProcessRun ran = environment.run(environment.pkexecPath, arguments, environment.rebuildTimeoutSeconds, {});
    if (const auto *error = std::get_if<ProcessRunError>(&ran))
        return SpotlightIndexError::make(Kind::operationFailed, "locate 索引操作失败。",
                                         QString::fromStdString(label + "\n" + error->description));
    const auto &result = std::get<ProcessRunResult>(ran);
    const QString diagnostics = QString::fromStdString(processDiagnosticsText(label, result));
    // Tested before the status, so that a run cut off by the limit is taken neither for a success
    // nor for an ordinary failure.
    if (result.timedOut)
        return SpotlightIndexError::make(Kind::operationFailed, "locate 索引操作超时，请检查状态后重试。", diagnostics);
    if (result.status == 0)
        return std::nullopt;
    if (blank(result.stderrText))
        return SpotlightIndexError::make(Kind::operationFailed, "locate 索引操作失败。", diagnostics);
    // stderr becomes the message as printed, untrimmed; the blank test above keeps an error from
    // being shown without text.
    return SpotlightIndexError{QString::fromStdString(result.stderrText), diagnostics, Kind::operationFailed};
}

} // namespace SpotlightIndexService
