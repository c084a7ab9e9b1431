/*
 * Holds the table that ties home-relative cache folders to the applications and processes using
 * them, and decides from it whether a tool's caches must be left alone for now. Lookups go by rule
 * ID or by path and depend on table order, so a narrow row has to stand before a broader one.
 * Running processes are reduced to plain names, matched by prefix, and to commands, where an
 * interpreter also counts as the script or module it runs. blockedReason joins both views with the
 * running applications and returns the first obstacle. An unreadable process table counts as an
 * obstacle, not as an idle tool.
 */
#include "Services/DeveloperCachePolicy.h"

#include "Platform/Paths.h"
#include "Foundation/Localization.h"
#include "Services/ProcessSnapshot.h"
#include "Foundation/TextFormat.h"

#include <algorithm>

namespace DeveloperCachePolicy {

// For "Code" the first entry is "Library/Application Support/Code/Cache". Only these four leaves
// become units, so whatever else lies in the application's folder belongs to the tool by its root
// without being cleanable.
QStringList cacheUnits(const QString &applicationName)
{
    QStringList out;
    for (const char *leaf : {"Cache", "CachedData", "Code Cache", "GPUCache"})
        out << QStringLiteral("Library/Application Support/") + applicationName + QLatin1Char('/')
                   + QLatin1String(leaf);
    return out;
}

namespace {
// The same four cache folders of an Electron editor on Linux, below .config.
QStringList linuxCacheUnits(const QString &applicationName)
{
    QStringList out;
    for (const char *leaf : {"Cache", "CachedData", "Code Cache", "GPUCache"})
        out << QStringLiteral(".config/") + applicationName + QLatin1Char('/') + QLatin1String(leaf);
    return out;
}
} // namespace

// The table is built on the first call and never changed afterwards, so the reference stays valid
// for the rest of the run. Rows with an empty command list are guarded by bundles and prefixes
// alone.
const QList<Tool> &tools()
{
    static const QList<Tool> table = [] {
        QList<Tool> out;
        // The root is wider than the units: a file directly in "Library/Caches/pip" is this
        // tool's, yet in no unit. The "python" prefix makes each process such as "python3.11"
        // block the row, whatever script it runs.
        out << Tool{QStringLiteral("dev.python.pip-cache"),
                    {QStringLiteral("Library/Caches/pip")},
                    {QStringLiteral("Library/Caches/pip/http"), QStringLiteral("Library/Caches/pip/http-v2"),
                     QStringLiteral("Library/Caches/pip/wheels")},
                    {},
                    {QStringLiteral("python"), QStringLiteral("pip")}};
        // Roots and units are the same here, so the whole cache folder may go. Any process whose
        // name begins with "node" holds it back, not just Yarn.
        out << Tool{QStringLiteral("dev.yarn.cache"),
                    {QStringLiteral("Library/Caches/Yarn"), QStringLiteral(".yarn/berry/cache")},
                    {QStringLiteral("Library/Caches/Yarn"), QStringLiteral(".yarn/berry/cache")},
                    {},
                    {QStringLiteral("node"), QStringLiteral("yarn")}};
        out << Tool{QStringLiteral("dev.swiftpm.cache"),
                    {QStringLiteral("Library/Caches/org.swift.swiftpm")},
                    {QStringLiteral("Library/Caches/org.swift.swiftpm/repositories"),
                     QStringLiteral("Library/Caches/org.swift.swiftpm/artifacts"),
                     QStringLiteral("Library/Caches/org.swift.swiftpm/manifests")},
                    {QStringLiteral("com.apple.dt.Xcode")},
                    {QStringLiteral("swift"), QStringLiteral("xcodebuild")}};
        // The prefixes name the helper processes in full. A bare "code" would also match unrelated
        // names that merely begin with it, such as "codesign".
        out << Tool{QStringLiteral("dev.vscode.cache"),
                    {QStringLiteral("Library/Application Support/Code"),
                     QStringLiteral("Library/Application Support/Code - Insiders")},
                    cacheUnits(QStringLiteral("Code")) + cacheUnits(QStringLiteral("Code - Insiders")),
                    {QStringLiteral("com.microsoft.VSCode"), QStringLiteral("com.microsoft.VSCodeInsiders")},
                    {QStringLiteral("code helper"), QStringLiteral("code - insiders helper")}};
        out << Tool{QStringLiteral("dev.cursor.cache"),
                    {QStringLiteral("Library/Application Support/Cursor")},
                    cacheUnits(QStringLiteral("Cursor")),
                    {QStringLiteral("com.todesktop.230313mzl4w4u92")},
                    {QStringLiteral("cursor")}};

        // Linux. The applications go by their desktop-entry, flatpak or snap ids; the tools
        // are matched by their own commands, not by the interpreter that runs them.
        out << Tool{QStringLiteral("dev.python.pip-cache.xdg"),
                    {QStringLiteral(".cache/pip")},
                    {QStringLiteral(".cache/pip/http"), QStringLiteral(".cache/pip/http-v2"),
                     QStringLiteral(".cache/pip/wheels")},
                    {},
                    {},
                    {QStringLiteral("pip")}};
        // A Yarn release run as "node yarn-4.1.0.cjs" yields the command "yarn-4.1.0", which
        // counts as a version of "yarn". "yarnpkg" and "corepack" need entries of their own
        // because they are not versions of it.
        out << Tool{QStringLiteral("dev.yarn.cache.xdg"),
                    {QStringLiteral(".cache/yarn")},
                    {QStringLiteral(".cache/yarn")},
                    {},
                    {},
                    {QStringLiteral("yarn"), QStringLiteral("yarnpkg"), QStringLiteral("corepack")}};
        // A prefix is used here because "swift-build" has to count as well. As a command, "swift"
        // would not match it, since only a version number may follow a command.
        out << Tool{QStringLiteral("dev.swiftpm.cache.xdg"),
                    {QStringLiteral(".cache/org.swift.swiftpm")},
                    {QStringLiteral(".cache/org.swift.swiftpm/repositories"),
                     QStringLiteral(".cache/org.swift.swiftpm/artifacts"),
                     QStringLiteral(".cache/org.swift.swiftpm/manifests")},
                    {},
                    {QStringLiteral("swift")}};
        // VS Code's logs and kept extension packages, ahead of the editor's folder so they
        // answer for it; vetoed while the editor runs, like its caches.
        const QSet<QString> vscodeBundles{QStringLiteral("code"),
                                          QStringLiteral("code-insiders"),
                                          QStringLiteral("code_code"),
                                          QStringLiteral("code-insiders_code-insiders"),
                                          QStringLiteral("com.visualstudio.code"),
                                          QStringLiteral("com.visualstudio.code.insiders")};
        // Both names are listed because "code-insiders" is not taken for a version of "code": what
        // follows the hyphen does not begin with a digit.
        const QStringList vscodeProcesses{QStringLiteral("code"), QStringLiteral("code-insiders")};
        out << Tool{QStringLiteral("dev.vscode.vsix.xdg"),
                    {QStringLiteral(".config/Code/CachedExtensionVSIXs"),
                     QStringLiteral(".config/Code - Insiders/CachedExtensionVSIXs")},
                    {QStringLiteral(".config/Code/CachedExtensionVSIXs"),
                     QStringLiteral(".config/Code - Insiders/CachedExtensionVSIXs")},
                    vscodeBundles,
                    {},
                    vscodeProcesses};
        out << Tool{QStringLiteral("log.vscode.xdg"),
                    {QStringLiteral(".config/Code/logs"), QStringLiteral(".config/Code - Insiders/logs")},
                    {QStringLiteral(".config/Code/logs"), QStringLiteral(".config/Code - Insiders/logs")},
                    vscodeBundles,
                    {},
                    vscodeProcesses};
        // Reached only for paths the two rows above did not claim. ".config/Code/User" lands here
        // and is in no unit; moved ahead of those rows, this one would also claim the logs and
        // packages, which its units do not contain.
        out << Tool{QStringLiteral("dev.vscode.cache.xdg"),
                    {QStringLiteral(".config/Code"), QStringLiteral(".config/Code - Insiders")},
                    linuxCacheUnits(QStringLiteral("Code")) + linuxCacheUnits(QStringLiteral("Code - Insiders")),
                    {QStringLiteral("code"), QStringLiteral("code-insiders"), QStringLiteral("code_code"),
                     QStringLiteral("code-insiders_code-insiders"), QStringLiteral("com.visualstudio.code"),
                     QStringLiteral("com.visualstudio.code.insiders")},
                    {},
                    {QStringLiteral("code"), QStringLiteral("code-insiders")}};
        out << Tool{QStringLiteral("dev.cursor.cache.xdg"),
                    {QStringLiteral(".config/Cursor")},
                    linuxCacheUnits(QStringLiteral("Cursor")),
                    {QStringLiteral("cursor")},
                    {},
                    {QStringLiteral("cursor")}};
        // npm and npx are Node scripts, so a running npm often shows up as "npm-cli", from
        // "npm-cli.js". That is no version of "npm" and must be listed itself.
        const QStringList npm{QStringLiteral("npm"), QStringLiteral("npx"), QStringLiteral("npm-cli"),
                              QStringLiteral("npx-cli")};
        out << Tool{QStringLiteral("dev.npm.cache"),
                    {QStringLiteral(".npm/_cacache")},
                    {QStringLiteral(".npm/_cacache")},
                    {},
                    {},
                    npm};
        out << Tool{QStringLiteral("dev.npm.npx"),
                    {QStringLiteral(".npm/_npx")},
                    {QStringLiteral(".npm/_npx")},
                    {},
                    {},
                    npm};
        // The registry index is rebuilt on demand: a rule of its own, ahead of the registry so
        // it answers for the index. The Git databases are Cargo's own working copies: inside
        // the roots but in no unit, so they are never cleaned.
        out << Tool{QStringLiteral("dev.cargo.index"),
                    {QStringLiteral(".cargo/registry/index")},
                    {QStringLiteral(".cargo/registry/index")},
                    {},
                    {},
                    {QStringLiteral("cargo")}};
        // The root still contains the index folder, but the row above answers for it first.
        // "cargo" is matched whole, so a process named "cargo-clippy" alone does not hold this row
        // back.
        out << Tool{QStringLiteral("dev.cargo.registry"),
                    {QStringLiteral(".cargo/registry")},
                    {QStringLiteral(".cargo/registry/cache"), QStringLiteral(".cargo/registry/src")},
                    {},
                    {},
                    {QStringLiteral("cargo")}};
        out << Tool{QStringLiteral("dev.cargo.git"),
                    {QStringLiteral(".cargo/git")},
                    {QStringLiteral(".cargo/git/checkouts")},
                    {},
                    {},
                    {QStringLiteral("cargo")}};
        return out;
    }();
    return table;
}

// The comparison is exact, and an unknown ID gives nothing. The caller receives a copy of the row.
std::optional<Tool> toolForRuleID(const QString &ruleID)
{
    for (const Tool &tool : tools()) {
        if (tool.ruleID == ruleID)
            return tool;
    }
    return std::nullopt;
}

namespace {
// The target must already be standardised; only the folder is brought into that form here. Callers
// do it once before their loops instead of once for each folder.
bool isInsideFolder(const QString &target, const QString &folder, const QString &home)
{
    return Paths::isSameOrInside(target, Paths::standardize(Paths::join(home, folder)));
}
} // namespace

// With home "/home/u", "/home/u/.cargo/registry/index/x" gives "dev.cargo.index", although the
// registry's root contains it too. A result means ownership only; whether the path may be cleaned
// depends on the tool's units, which isInside can test.
std::optional<Tool> toolContaining(const QString &path, const QString &home)
{
    const QString target = Paths::standardize(path);
    for (const Tool &tool : tools()) {
        for (const QString &root : tool.roots) {
            if (isInsideFolder(target, root, home))
                return tool;
        }
    }
    return std::nullopt;
}

// An empty folder list contains nothing, so the answer is then false.
bool isInside(const QString &path, const QStringList &folders, const QString &home)
{
    const QString target = Paths::standardize(path);
    return std::any_of(folders.begin(), folders.end(),
                       [&](const QString &folder) { return isInsideFolder(target, folder, home); });
}

// Absent input stays absent and must not become an empty set: empty means that nothing runs and
// lets cleaning go on, while absent makes blockedReason refuse.
std::optional<QSet<QString>> processNames(const std::optional<QList<ProcessInfo>> &processes)
{
    if (!processes)
        return std::nullopt;
    QSet<QString> out;
    for (const ProcessInfo &process : *processes) {
        // The short name only stands in for a missing path. A " (deleted)" ending is left on here,
        // which does not disturb matching by prefix.
        const QString name =
            process.executablePath.isEmpty() ? process.name : Paths::lastComponent(process.executablePath);
        out.insert(name.toLower());
    }
    return out;
}

std::optional<QSet<QString>> runningProcessNames(const ProcessTable::Options &options)
{
    // Works on a copy, so the caller's other options still apply. Names need no argument vectors,
    // so none are requested.
    ProcessTable::Options withoutArguments = options;
    withoutArguments.wantsArguments = [](const ProcessInfo &) { return false; };
    return processNames(ProcessTable::currentUserProcesses(withoutArguments));
}

std::optional<QList<ProcessInfo>> runningProcesses(const ProcessTable::Options &options)
{
    // Arguments are wanted for interpreters only, because interpretedCommand is their one reader
    // here; for other processes the name already tells the command.
    ProcessTable::Options interpreterArguments = options;
    interpreterArguments.wantsArguments = [](const ProcessInfo &process) { return isInterpreter(process); };
    return ProcessTable::currentUserProcesses(interpreterArguments);
}

// Names and processes come from the same list, so the prefix check and the command check judge the
// same moment.
Activity activity(const QSet<QString> &bundleIDs, const std::optional<QList<ProcessInfo>> &processes)
{
    return Activity{bundleIDs, processNames(processes), processes.value_or(QList<ProcessInfo>())};
}

Activity currentActivity()
{
    return ProcessSnapshot::take().developerActivity();
}

namespace {

// The two languages are told apart because their options are read differently: Python allows
// clusters of letters such as "-Im", Node.js does not.
enum class Interpreter { none, python, node };

// "pip3", "pip3.11" and "yarn-4.1.0" are versions of "pip" and "yarn"; "pipx" is not.
bool isVersionOf(const QString &token, const QString &command)
{
    if (!token.startsWith(command))
        return false;
    QStringView rest = QStringView(token).mid(command.size());
    if (rest.isEmpty())
        return true;
    // Only one hyphen is dropped: "yarn-4.1.0" leaves "4.1.0", while "yarn--4" still begins with a
    // hyphen and fails the digit test.
    if (rest.startsWith(QLatin1Char('-')))
        rest = rest.mid(1);
    if (rest.isEmpty() || !rest.front().isDigit())
        return false;
    // Digits and dots must run to the end. "python3.11" passes with "3.11", but "python3-config"
    // fails at its second hyphen.
    return std::all_of(rest.begin(), rest.end(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.');
    });
}

QString executableName(const ProcessInfo &process)
{
    QString name = Paths::lastComponent(process.executablePath);
    // Linux adds this ending to the executable link of a process whose file was removed or
    // replaced, as an upgrade does. Unless the 10 characters are cut, "python3.11 (deleted)" would
    // not be recognised as Python.
    if (name.endsWith(QLatin1String(" (deleted)")))
        name.chop(10);
    return name.toLower();
}

Interpreter interpreterOf(const ProcessInfo &process)
{
    for (const QString &name : {executableName(process), process.name.toLower()}) {
        if (name.isEmpty())
            continue;
        if (isVersionOf(name, QStringLiteral("python")) || isVersionOf(name, QStringLiteral("pypy")))
            return Interpreter::python;
        // "nodejs" needs its own test, because "js" is not a version number.
        if (isVersionOf(name, QStringLiteral("node")) || name == QLatin1String("nodejs"))
            return Interpreter::node;
    }
    return Interpreter::none;
}

// A script's command: its file name, lower case, without a script extension.
QString scriptCommand(const QString &path)
{
    QString name = Paths::lastComponent(path).toLower();
    for (const char *extension : {".py", ".js", ".cjs", ".mjs"}) {
        // The length test keeps a file named just ".py" from becoming an empty command.
        if (name.endsWith(QLatin1String(extension)) && name.size() > qsizetype(qstrlen(extension))) {
            name.chop(qstrlen(extension));
            // One extension at most is removed: "tool.js.py" becomes "tool.js".
            break;
        }
    }
    return name;
}

// The module ("-m pip") or script an interpreter's argument vector runs; "" for code given
// on the command line, standard input or nothing.
QString interpretedCommand(Interpreter interpreter, const QStringList &arguments)
{
    const qsizetype n = arguments.size();
    // Starts at 1 because the first argument is the interpreter itself.
    for (qsizetype i = 1; i < n; ++i) {
        const QString &a = arguments.at(i);
        // "--" ends the options, so the next argument is the script even if it begins with a
        // hyphen.
        if (a == QLatin1String("--"))
            return i + 1 < n ? scriptCommand(arguments.at(i + 1)) : QString();
        if (a.isEmpty() || a == QLatin1String("-"))
            return {};
        // The first argument that is no option is the script, and what follows belongs to the
        // script. "node /opt/npm-cli.js install" gives "npm-cli"; "install" is never looked at.
        if (!a.startsWith(QLatin1Char('-')))
            return scriptCommand(a);
        if (interpreter == Interpreter::node) {
            static const QStringList code{"-e", "-p", "-pe", "--eval", "--print"};
            static const QStringList
                withValue{"-r", "--require",    "--import",     "--loader", "--experimental-loader",
                          "-C", "--conditions", "--input-type", "--title"};
            if (code.contains(a))
                return {};
            // The option's value is a separate argument and must be stepped over. Otherwise "node
            // -r ./hook.js yarn.js" would give "hook" instead of "yarn". A form such as
            // "--require=x" is not in the list and takes up just its own place.
            if (withValue.contains(a))
                ++i;
            continue;
        }
        if (a.startsWith(QLatin1String("--"))) {
            // Of the long Python options, this one is followed by a value, which would otherwise
            // be taken for the script.
            if (a == QLatin1String("--check-hash-based-pycs"))
                ++i;
            continue;
        }
        // A cluster of one-letter options ("-u", "-Im", "-W ignore", "-mpip").
        for (qsizetype j = 1; j < a.size(); ++j) {
            const QChar c = a.at(j);
            // The rest is program text, so there is no script or module to name.
            if (c == QLatin1Char('c'))
                return {};
            if (c == QLatin1Char('m')) {
                // The module is the rest of the cluster, as in "-mpip", or else the next argument,
                // as in "-Im pip". With neither, the result is empty.
                const QString module = j + 1 < a.size() ? a.mid(j + 1) : (i + 1 < n ? arguments.at(i + 1) : QString());
                // Only the top package counts, so "pip._internal" gives "pip".
                return module.section(QLatin1Char('.'), 0, 0).toLower();
            }
            // These two take a value: the rest of the cluster, or the next argument if the letter
            // is the last one. Leaving the loop keeps the value from being read as options; the
            // "m" in "-Xfrozen_modules=off" would otherwise look like a module.
            if (c == QLatin1Char('W') || c == QLatin1Char('X')) {
                if (j + 1 == a.size())
                    ++i;
                break;
            }
        }
    }
    return {};
}

} // namespace

// Decides from names alone, since runningProcesses also uses it to choose whose arguments to read.
bool isInterpreter(const ProcessInfo &process)
{
    return interpreterOf(process) != Interpreter::none;
}

// "/usr/bin/node" with the short name "node", running "npm-cli.js", gives "node" and "npm-cli".
// The interpreter's own name stays in the list, so a tool could also be matched by it.
QStringList commandsOf(const ProcessInfo &process)
{
    QStringList out;
    const auto add = [&out](const QString &command) {
        if (!command.isEmpty() && !out.contains(command))
            out << command;
    };
    add(process.name.toLower());
    add(executableName(process));
    if (const Interpreter interpreter = interpreterOf(process); interpreter != Interpreter::none)
        add(interpretedCommand(interpreter, process.arguments));
    return out;
}

std::optional<QString> runningCommand(const QList<ProcessInfo> &processes, const QStringList &commands)
{
    // Must come before the loop: an interpreter with unreadable arguments would otherwise block
    // even tools that have no commands.
    if (commands.isEmpty())
        return std::nullopt;
    QStringList found;
    for (const ProcessInfo &process : processes) {
        // What it runs is unknown, so it counts as a match for whichever commands were asked for.
        if (process.argumentsUnavailable && isInterpreter(process)) {
            found << process.name.toLower();
            continue;
        }
        for (const QString &token : commandsOf(process)) {
            if (std::any_of(commands.begin(), commands.end(),
                            [&token](const QString &command) { return isVersionOf(token, command); }))
                found << token;
        }
    }
    if (found.isEmpty())
        return std::nullopt;
    // Taking the smallest keeps the answer independent of the order of the process table. The list
    // is not empty here, so the iterator may be dereferenced.
    return *std::min_element(found.begin(), found.end());
}

namespace {
// The order of a QSet is not fixed, so without sorting the name shown to the user could change
// between runs.
QStringList sorted(const QSet<QString> &set)
{
    QStringList out(set.begin(), set.end());
    std::stable_sort(out.begin(), out.end());
    return out;
}
} // namespace

std::optional<QString> blockedReason(const QSet<QString> &bundles, const QStringList &processPrefixes,
                                     const QSet<QString> &runningBundleIDs,
                                     const std::optional<QSet<QString>> &processNames)
{
    for (const QString &running : sorted(runningBundleIDs)) {
        for (const QString &bundle : bundles) {
            // "com.microsoft.VSCode.helper" counts for "com.microsoft.VSCode", but
            // "com.microsoft.VSCodeInsiders" does not, because only ".helper" may follow.
            if (running == bundle || running.startsWith(bundle + QStringLiteral(".helper")))
                return formatText(localizedText(QStringLiteral("App 正在运行（%@），跳过")), {running});
        }
    }
    // Comes after the applications, so that one known to be running is named even when the
    // processes are unknown.
    if (!processNames)
        return localizedText(QStringLiteral("无法确认开发工具运行状态，已跳过；请稍后重新扫描。"));
    for (const QString &name : sorted(*processNames)) {
        // The set may come from any caller, so names are lowered again for the comparison, while
        // the message shows them as given. The prefixes are not lowered and must already be lower
        // case.
        const QString lower = name.toLower();
        for (const QString &prefix : processPrefixes) {
            if (lower.startsWith(prefix))
                return formatText(localizedText(QStringLiteral("相关进程正在运行（%@），请退出后重新扫描或清理。")),
                                  {name});
        }
    }
    return std::nullopt;
}

std::optional<QString> blockedReason(const Tool &tool, const QSet<QString> &runningBundleIDs, const Activity &activity)
{
    if (auto reason = blockedReason(tool.bundles, tool.processPrefixes, runningBundleIDs, activity.processNames))
        return reason;
    if (!activity.processNames)
        return std::nullopt;
    // Runs last, so a prefix match decides the message when both would apply.
    if (const auto command = runningCommand(activity.processes, tool.commands))
        return formatText(localizedText(QStringLiteral("相关进程正在运行（%@），请退出后重新扫描或清理。")),
                          {*command});
    return std::nullopt;
}

} // namespace DeveloperCachePolicy
