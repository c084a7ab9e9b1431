/*
 * Decides whether a cache item of an AI tool may be cleaned: its path must fit the rule, the tool
 * must not be running and the content must be old enough. Processes are first reduced to
 * signatures, which carry arguments only for script runtimes; blockedReason() matches these and
 * the running apps against the tool. preflightSkipReason() joins the three tests and returns the
 * text to show, or nothing when the item may go. What cannot be determined counts against
 * cleaning, so a missing process list blocks just as a running tool does. The functions share no
 * changing state.
 */
#include "Services/AIToolCachePolicy.h"

#include "Platform/FileStat.h"
#include "Platform/Paths.h"
#include "Foundation/Saturating.h"
#include "Services/FileSize.h"
#include "Foundation/Localization.h"
#include "Services/PathProtector.h"
#include "Services/ProcessSnapshot.h"
#include "Foundation/TextFormat.h"

#include <QDir>
#include <QHashFunctions>

#include <algorithm>
#include <initializer_list>

namespace AIToolCachePolicy {

namespace {

// These texts are passed to tr() where they are used, so they follow the language in effect at
// that moment.
const char *const protectedText = "受保护路径，已跳过";
const char *const changedText = "文件在预检后发生变化，请重新扫描。";
const char *const unreadableText = "无法读取文件信息，已跳过";
const char *const unconfirmedText = "无法确认相关工具的运行状态，已跳过；请稍后重新扫描。";

QString tr(const char *key)
{
    return localizedText(QString::fromUtf8(key));
}

// The comparison respects case and the callers pass text in small letters, so a marker must be
// written in small letters, and in Latin-1.
bool containsAny(const QString &text, std::initializer_list<const char *> markers)
{
    return std::any_of(markers.begin(), markers.end(),
                       [&](const char *marker) { return text.contains(QLatin1String(marker)); });
}

bool endsWithAny(const QString &text, std::initializer_list<const char *> markers)
{
    return std::any_of(markers.begin(), markers.end(),
                       [&](const char *marker) { return text.endsWith(QLatin1String(marker)); });
}

// Expects a name in small letters. Any name beginning with "codex" or "claude" counts, helpers
// included; the short "dsh" must be the whole name or be followed by a hyphen, so "dshell" does
// not match.
bool nameMatches(const QString &name, AITool tool)
{
    switch (tool) {
    case AITool::codex:
        return name.startsWith(QLatin1String("codex"));
    case AITool::claude:
        return name.startsWith(QLatin1String("claude"));
    case AITool::dsh:
        return name.contains(QLatin1String("deepseek harness")) || name == QLatin1String("dsh")
               || name.startsWith(QLatin1String("dsh-"));
    }
    return false;
}

bool pathMatches(const QString &path, AITool tool)
{
    switch (tool) {
    case AITool::codex:
        return containsAny(path, {"codexcli.app", "/codex-cli/", "codex framework"});
    case AITool::claude:
        return containsAny(path, {"claude-code"});
    case AITool::dsh:
        return containsAny(path, {"deepseek harness.app", "dsh-desktop", "deepseek-aidsh"});
    }
    return false;
}

// Meant for a single argument, in small letters. The endings catch a script started by its path:
// "/usr/local/bin/codex" matches, "/home/u/codex/main.js" does not.
bool argumentMatches(const QString &argument, AITool tool)
{
    switch (tool) {
    case AITool::codex:
        return containsAny(argument, {"@openai/codex", "/codex/bin/", "codex-cli"})
               || endsWithAny(argument, {"/codex"});
    case AITool::claude:
        return containsAny(argument, {"@anthropic-ai/claude-code", "/claude-code/"})
               || endsWithAny(argument, {"/claude"});
    case AITool::dsh:
        return containsAny(argument, {"@deepseek-ai/dsh", "/deepseek-ai/dsh/", "deepseek-harness", "deepseek harness",
                                      "dsh-desktop"});
    }
    return false;
}

// The extension of a file name: after its last ".", unless that dot starts or ends the name.
QString pathExtension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "x.tar.gz" gives "gz"; ".profile" and "name." give nothing.
    if (dot <= 0 || dot == name.size() - 1)
        return {};
    return name.mid(dot + 1);
}

// Tells whether one source of a rule covers the target. The target and home must already be
// standardized, as isEligible() does, because paths are compared as text.
bool admits(const AIToolRule::Source &source, const QString &target, const FileStat::Info &info, const QString &home)
{
    using Kind = AIToolRule::Source::Kind;
    const QString root = Paths::standardize(Paths::join(home, source.path));
    switch (source.kind) {
    case Kind::directory:
        // Covers the folder itself only; what lies inside it needs a source of another kind.
        return target == root && info.isDirectory();
    case Kind::directoryPattern:
        return info.isDirectory() && AIToolRule::locations(source, home).contains(target);
    case Kind::children: {
        if (!Paths::isStrictlyInside(target, root))
            return false;
        // The extra 1 skips the slash: for the root "/h/c" and the target "/h/c/x.log" the
        // remainder is "x.log". A slash still left in it means a deeper item, which is refused.
        const QString remainder = target.mid(root.size() + 1);
        if (remainder.contains(QLatin1Char('/')))
            return false;
        const QString &name = remainder;
        // Without a list every name is admitted here. The list is compared exactly, whereas an
        // exclusion below matches any part of the name in either case.
        if (source.including && !source.including->contains(name))
            return false;
        for (const QString &excluded : source.excluding) {
            if (name.contains(excluded, Qt::CaseInsensitive))
                return false;
        }
        // The extension is put in small letters before the lookup, so the rule's set must hold
        // small letters.
        if (source.extensions && !source.extensions->contains(pathExtension(name).toLower()))
            return false;
        return true;
    }
    case Kind::recursiveFiles:
        // A source of this kind without extensions admits nothing, and folders are never admitted
        // through it.
        return Paths::isStrictlyInside(target, root) && info.isRegularFile() && source.extensions
               && source.extensions->contains(pathExtension(Paths::lastComponent(target)).toLower());
    }
    return false;
}

} // namespace

// May only use fields that equality compares too; otherwise equal signatures could get different
// hashes and be missed in a set.
size_t qHash(const ProcessSignature &process, size_t seed)
{
    return qHashMulti(seed, process.name, process.executablePath, process.arguments, process.argumentsUnavailable);
}

bool isScriptRuntime(const QString &name, const QString &executablePath)
{
    static const QStringList runtimes{QStringLiteral("node"), QStringLiteral("bun"), QStringLiteral("deno")};
    const QString lower = name.toLower();
    if (runtimes.contains(lower) || lower.endsWith(QLatin1String("/node")))
        return true;
    QString file = Paths::lastComponent(executablePath).toLower();
    // Linux adds this ending to the executable link in /proc once the file is removed or replaced,
    // as after an update. Its 10 characters are cut so that "node (deleted)" is still recognized
    // as node.
    if (file.endsWith(QLatin1String(" (deleted)")))
        file.chop(10);
    return !executablePath.isEmpty() && runtimes.contains(file);
}

std::optional<QList<ProcessSignature>> signatures(const std::optional<QList<ProcessInfo>> &processes)
{
    // An unknown process list stays unknown. Turned into an empty one, it would read as "nothing
    // is running".
    if (!processes)
        return std::nullopt;
    QList<ProcessSignature> out;
    out.reserve(processes->size());
    for (const ProcessInfo &process : *processes) {
        ProcessSignature signature{process.name, process.executablePath, {}, false};
        if (isScriptRuntime(process.name, process.executablePath)) {
            signature.arguments = process.arguments;
            // A runtime with no arguments to show could be running any script, so it is marked as
            // unavailable and not as harmless.
            signature.argumentsUnavailable = process.argumentsUnavailable || process.arguments.isEmpty();
        }
        out.append(std::move(signature));
    }
    return out;
}

std::optional<QList<ProcessSignature>> runningProcesses(const ProcessTable::Options &options)
{
    // The caller's other options are kept; the argument filter and both limits are always
    // replaced, so arguments are read for script runtimes alone.
    ProcessTable::Options runtimesOnly = options;
    runtimesOnly.wantsArguments = [](const ProcessInfo &process) {
        return isScriptRuntime(process.name, process.executablePath);
    };
    runtimesOnly.maxArguments = maxArguments;
    runtimesOnly.maxArgumentCharacters = maxArgumentCharacters;
    return signatures(ProcessTable::currentUserProcesses(runtimesOnly));
}

std::optional<QStringList> processArguments(qint32 pid, const QString &procRoot)
{
    auto arguments = ProcessTable::readArguments(pid, procRoot, maxArguments, maxArgumentCharacters);
    // An empty list tells no more than a failed read, so both give nothing.
    if (!arguments || arguments->isEmpty())
        return std::nullopt;
    return arguments;
}

bool matches(const ProcessSignature &process, AITool tool)
{
    if (nameMatches(process.name.toLower(), tool) || pathMatches(process.executablePath.toLower(), tool))
        return true;
    // Arguments count for script runtimes only. An editor that has opened a file ending in
    // "/claude" is not taken for the tool.
    if (!isScriptRuntime(process.name, process.executablePath))
        return false;
    return std::any_of(process.arguments.begin(), process.arguments.end(),
                       [&](const QString &argument) { return argumentMatches(argument.toLower(), tool); });
}

std::optional<QString> blockedReason(AITool tool, const QSet<QString> &bundleIDs,
                                     const std::optional<QList<ProcessSignature>> &processes)
{
    QStringList running(bundleIDs.begin(), bundleIDs.end());
    // The order of a QSet is not fixed; sorting makes the message name the same app each time when
    // several are running.
    std::stable_sort(running.begin(), running.end());
    const QStringList own = appBundleIDs(tool);
    for (const QString &identifier : std::as_const(running)) {
        for (const QString &bundle : own) {
            // The added dot admits helpers such as "a.b.helper" for "a.b" but not a different app
            // called "a.b2".
            if (identifier == bundle || identifier.startsWith(bundle + QLatin1Char('.')))
                return formatText(tr("App 正在运行（%@），跳过"), {identifier});
        }
    }
    if (!processes)
        return tr(unconfirmedText);
    // Goes through the whole list before any matching: one runtime with unknown arguments blocks
    // every tool, since it might be the one asked about.
    for (const ProcessSignature &process : *processes) {
        if (process.argumentsUnavailable)
            return tr(unconfirmedText);
    }
    for (const ProcessSignature &process : *processes) {
        if (matches(process, tool))
            return formatText(tr("相关进程正在运行（%@），请退出后重新扫描或清理。"), {process.name});
    }
    return std::nullopt;
}

bool isEligible(const QString &path, const AIToolRule &rule, const QString &home)
{
    const QString target = Paths::standardize(path);
    const QString homePath = Paths::standardize(home);
    // A relative home is refused, and so is the home folder itself, as the target must lie
    // strictly inside it.
    if (!homePath.startsWith(QLatin1Char('/')) || !Paths::isStrictlyInside(target, homePath))
        return false;
    const PathProtector protector(homePath);
    if (!protector.isCleanable(path) || protector.containsSymbolicLink(path))
        return false;
    const auto info = FileStat::info(target);
    // A link is refused even where its place fits a source, and so is an item that no longer
    // exists.
    if (!info || info->isSymbolicLink())
        return false;
    return std::any_of(rule.sources.begin(), rule.sources.end(),
                       [&](const AIToolRule::Source &source) { return admits(source, target, *info, homePath); });
}

// Works from the item's state at the time of the call, not from what the scan saw. The tests run
// in order and the first that fails supplies the text.
std::optional<QString> preflightSkipReason(const JunkItem &item, const QString &home, const QSet<QString> &bundleIDs,
                                           const std::optional<QList<ProcessSignature>> &processes,
                                           const QDateTime &now)
{
    const auto rule = AIToolRule::rule(item.ruleID);
    if (!rule || !isEligible(item.url, *rule, home))
        return tr(protectedText);
    if (auto reason = blockedReason(rule->tool, bundleIDs, processes))
        return reason;

    // 86,400,000 is one day in milliseconds, so an age of 7 days puts the cutoff 604,800,000 ms
    // before now. The saturating arithmetic stops at the limits of the type, where plain
    // arithmetic would overflow.
    const qint64 cutoff = saturatingSub(now.toMSecsSinceEpoch(), saturatingMul(rule->ageDays, 86'400'000));
    const auto info = FileStat::info(item.url);
    if (!info)
        return tr(changedText);
    // A file that has become a folder since the scan, or the reverse, is no longer the item that
    // was chosen.
    const bool wantsFolder = item.kind == ItemKind::directory;
    if (info->isDirectory() != wantsFolder)
        return tr(changedText);
    // A file dated exactly at the cutoff is old enough.
    if (!wantsFolder)
        return info->modificationDate.toMSecsSinceEpoch() <= cutoff ? std::nullopt
                                                                    : std::optional<QString>(tr(changedText));
    // A folder's own date does not change when a file deeper inside is written, so the latest date
    // found within decides. If the walk was incomplete, something newer may have been missed and
    // the folder is skipped.
    const FileSize::DirectoryFreshness freshness = FileSize::directoryFreshness(item.url);
    if (!freshness.isComplete)
        return tr(unreadableText);
    // A folder for which no date was found is skipped as well, with the text for changed items.
    if (freshness.latestModified && freshness.latestModified->toMSecsSinceEpoch() <= cutoff)
        return std::nullopt;
    return tr(changedText);
}

Activity currentActivity()
{
    // Takes a new snapshot on each call, so the result is only as fresh as the moment it was asked
    // for.
    return ProcessSnapshot::take().aiActivity();
}

} // namespace AIToolCachePolicy
