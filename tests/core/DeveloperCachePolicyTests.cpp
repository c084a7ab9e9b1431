/*
 * Checks when a developer tool's cache may be cleaned: which tool row a rule ID or path belongs
 * to, which folders below it count as cache units, and when something running vetoes the clean.
 * Most cases look up a row with toolForRuleID or toolContaining and pass it to blockedReason or
 * isInside. The first veto cases hand over bundle identifiers and bare process names; the Linux
 * ones hand over whole process records, so that arguments can count. Process data comes from a
 * fake process tree, except in one test that reads the live table. An absent optional means the
 * processes are unknown, which must never be confused with an empty list.
 */
#include "Services/DeveloperCachePolicy.h"

#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"
#include "support/PolicyFixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString home = QStringLiteral("/Users/me");

// The expected text carries the identifier that matched, so a case fails when the right veto is
// raised for the wrong application.
QString appRunning(const QString &id)
{
    return formatText(localizedText(QStringLiteral("App 正在运行（%@），跳过")), {id});
}

// The name is expected as the policy reports it: the lowercased process name, or for an
// interpreter the module or script it runs.
QString processRunning(const QString &name)
{
    return formatText(localizedText(QStringLiteral("相关进程正在运行（%@），请退出后重新扫描或清理。")), {name});
}

// This reason names nothing, because it stands for a process list that could not be read.
QString unconfirmed()
{
    return localizedText(QStringLiteral("无法确认开发工具运行状态，已跳过；请稍后重新扫描。"));
}

// Takes the overload that matches bundles and process name prefixes. An unknown rule ID returns
// nullopt, the same value as "not blocked", so only the EXPECT_TRUE tells the two apart.
// ASSERT_TRUE is no option here, since it cannot be used in a function that returns a value.
std::optional<QString> blocked(const char *ruleID, const QSet<QString> &bundles,
                               const std::optional<QSet<QString>> &names)
{
    const auto tool = DeveloperCachePolicy::toolForRuleID(QString::fromUtf8(ruleID));
    EXPECT_TRUE(tool) << ruleID;
    if (!tool)
        return std::nullopt;
    return DeveloperCachePolicy::blockedReason(tool->bundles, tool->processPrefixes, bundles, names);
}

// A set has no order, so the cases that expect one certain name out of several rely on the policy
// to pick it, not on the order written here.
QSet<QString> set(std::initializer_list<const char *> items)
{
    QSet<QString> out;
    for (const char *item : items)
        out.insert(QString::fromUtf8(item));
    return out;
}

} // namespace

TEST(DeveloperCachePolicy, ToolTable)
{
    const auto &tools = DeveloperCachePolicy::tools();
    // Must stop the test on a mismatch, because the rows are indexed up to 10 below.
    ASSERT_EQ(tools.size(), 17);
    QStringList ids;
    for (const auto &tool : tools)
        ids << tool.ruleID;
    // The order is compared too. The dev.cargo.index row comes before dev.cargo.registry, and the
    // VSIX and log rows before dev.vscode.cache.xdg, which agrees with the precedence that the
    // path cases expect for nested folders.
    EXPECT_EQ(ids, (QStringList{"dev.python.pip-cache", "dev.yarn.cache", "dev.swiftpm.cache", "dev.vscode.cache",
                                "dev.cursor.cache", "dev.python.pip-cache.xdg", "dev.yarn.cache.xdg",
                                "dev.swiftpm.cache.xdg", "dev.vscode.vsix.xdg", "log.vscode.xdg",
                                "dev.vscode.cache.xdg", "dev.cursor.cache.xdg", "dev.npm.cache", "dev.npm.npx",
                                "dev.cargo.index", "dev.cargo.registry", "dev.cargo.git"}));
    // The macOS rows match processes by prefix only.
    for (qsizetype i = 0; i < 5; ++i)
        EXPECT_TRUE(tools[i].commands.isEmpty()) << i;
    // Row 10 is dev.vscode.cache.xdg. Its eight units are two runs of four, so index 4 is where
    // the Insiders folders begin.
    EXPECT_EQ(tools[10].units.size(), 8);
    EXPECT_EQ(tools[10].units[4], QStringLiteral(".config/Code - Insiders/Cache"));
    // The list is relative to the home folder and its order matters, since other checks here
    // address units by index.
    EXPECT_EQ(DeveloperCachePolicy::cacheUnits(QStringLiteral("Code")),
              (QStringList{"Library/Application Support/Code/Cache", "Library/Application Support/Code/CachedData",
                           "Library/Application Support/Code/Code Cache",
                           "Library/Application Support/Code/GPUCache"}));
    // Row 3 is the macOS counterpart, dev.vscode.cache: the four folders of cacheUnits for Code,
    // then four for Code - Insiders.
    EXPECT_EQ(tools[3].units.size(), 8);
    EXPECT_EQ(tools[3].units[4], QStringLiteral("Library/Application Support/Code - Insiders/Cache"));
    // Cursor has a single edition, so its row holds one run of four.
    EXPECT_EQ(tools[4].units.size(), 4);
    // An ID without a row gives no tool, and the lookup is case-sensitive: dev.yarn.cache exists,
    // its upper-case form does not.
    EXPECT_FALSE(DeveloperCachePolicy::toolForRuleID(QStringLiteral("dev.xcode.archives")));
    EXPECT_FALSE(DeveloperCachePolicy::toolForRuleID(QStringLiteral("DEV.YARN.CACHE")));
}

// Two separate questions are asked of each path: which tool owns it, and whether it lies in one of
// that tool's units. A settings.json below Code belongs to the editor but is in no unit.
TEST(DeveloperCachePolicy, ToolsAndUnitsByPlace)
{
    // Names match by whole path component and by case: pipx is not pip, CodeX is not Code, and Pip
    // is not pip. Dots are resolved first, so Library/Caches/pip/../pipx/x counts as pipx and has
    // no owner. A unit covers its own folder as well as everything below it, as
    // Library/Caches/Yarn shows.
    const struct
    {
        const char *relative;
        const char *tool; // "" for none
        // Read only when a tool is found, so its value has no effect in rows without one.
        bool inUnit;
    } cases[] = {
        {"Library/Caches/pip", "dev.python.pip-cache", false},
        {"Library/Caches/pip/http", "dev.python.pip-cache", true},
        {"Library/Caches/pip/http/a/b", "dev.python.pip-cache", true},
        {"Library/Caches/pip/http-v2/x", "dev.python.pip-cache", true},
        {"Library/Caches/pip/selfcheck.json", "dev.python.pip-cache", false},
        {"Library/Caches/pipx/x", "", false},
        {".yarn/berry/cache/x", "dev.yarn.cache", true},
        {"Library/Caches/Yarn", "dev.yarn.cache", true},
        {"Library/Caches/org.swift.swiftpm/manifests/x", "dev.swiftpm.cache", true},
        {"Library/Application Support/Code/User/settings.json", "dev.vscode.cache", false},
        {"Library/Application Support/Code/Cache/x", "dev.vscode.cache", true},
        {"Library/Application Support/Code - Insiders/GPUCache", "dev.vscode.cache", true},
        {"Library/Application Support/CodeX/Cache", "", false},
        {"Library/Application Support/Cursor/Code Cache/js", "dev.cursor.cache", true},
        {"Library/Caches/pip/../pipx/x", "", false},
        {"Library/Caches/Pip/http", "", false},
        // Linux rows.
        {".cache/pip", "dev.python.pip-cache.xdg", false},
        {".cache/pip/http-v2/a/b", "dev.python.pip-cache.xdg", true},
        {".cache/pip/wheels/x", "dev.python.pip-cache.xdg", true},
        {".cache/pip/selfcheck/x", "dev.python.pip-cache.xdg", false},
        {".cache/pipx/x", "", false},
        {".cache/yarn/v6/x", "dev.yarn.cache.xdg", true},
        {".cache/org.swift.swiftpm/repositories/x", "dev.swiftpm.cache.xdg", true},
        {".cache/org.swift.swiftpm/configuration", "dev.swiftpm.cache.xdg", false},
        {".config/Code/User/settings.json", "dev.vscode.cache.xdg", false},
        {".config/Code/CachedData/x", "dev.vscode.cache.xdg", true},
        {".config/Code - Insiders/GPUCache/x", "dev.vscode.cache.xdg", true},
        {".config/Cursor/User/globalStorage/x", "dev.cursor.cache.xdg", false},
        {".config/Cursor/Cache/x", "dev.cursor.cache.xdg", true},
        {".npm/_cacache/content-v2/x", "dev.npm.cache", true},
        {".npm/_npx/abc/x", "dev.npm.npx", true},
        {".npm/_logs/x.log", "", false},
        {".cargo/registry/cache/index.crates.io-1/x.crate", "dev.cargo.registry", true},
        {".cargo/registry/src/index.crates.io-1/x", "dev.cargo.registry", true},
        // The index answers to its own rule, ahead of the registry's.
        {".cargo/registry/index/index.crates.io-1/.cache/x", "dev.cargo.index", true},
        {".cargo/registry/index", "dev.cargo.index", true},
        {".cargo/registry/indexes/x", "dev.cargo.registry", false},
        // VS Code's logs and kept extension packages, ahead of the editor's folder.
        {".config/Code/logs/20261201/main.log", "log.vscode.xdg", true},
        {".config/Code - Insiders/CachedExtensionVSIXs/x", "dev.vscode.vsix.xdg", true},
        {".config/Code/logsarchive/x", "dev.vscode.cache.xdg", false},
        {".cargo/git/checkouts/x", "dev.cargo.git", true},
        {".cargo/git/db/x", "dev.cargo.git", false},
        {".cargo/bin/cargo", "", false},
    };
    for (const auto &c : cases) {
        const QString path = home + QLatin1Char('/') + QString::fromUtf8(c.relative);
        const auto tool = DeveloperCachePolicy::toolContaining(path, home);
        // A null QString compares equal to an empty one, so a path without an owner matches the
        // rows marked as having none.
        EXPECT_EQ(tool ? tool->ruleID : QString(), QString::fromUtf8(c.tool)) << c.relative;
        if (tool) {
            // Units are stored relative to the home folder, which is why it has to be passed along
            // with the absolute path.
            EXPECT_EQ(DeveloperCachePolicy::isInside(path, tool->units, home), c.inUnit) << c.relative;
        }
    }
    // The home folder is given with a trailing slash or ".." components alike.
    EXPECT_TRUE(DeveloperCachePolicy::toolContaining(QStringLiteral("/Users/me/Library/Caches/Yarn/x"),
                                                     QStringLiteral("/Users/x/../me/")));
}

// Three checks run in a fixed order: a matching application, then unknown process names, then a
// matching process name. With Xcode running and names unknown, SwiftPM reports Xcode; Yarn does
// not list Xcode, so it falls through to the unconfirmed reason.
TEST(DeveloperCachePolicy, VetoOrder)
{
    // An engaged but empty set: the processes were read and none is running. That allows the
    // clean, whereas nullopt blocks it.
    const QSet<QString> noNames;
    // Bundle matching is narrower than a plain prefix: com.microsoft.VSCode.helper matches,
    // com.microsoft.VSCode.other does not. Among several matches the lowest in text order is
    // named: of yarn, node-gyp and nodejs that is node-gyp, because "-" sorts before "j". Process
    // prefixes are tied to the start of the name, so mypython does not match.
    const struct
    {
        const char *rule;
        QSet<QString> bundles;
        std::optional<QSet<QString>> names;
        // Absent when nothing stands in the way of the clean.
        std::optional<QString> reason;
    } cases[] = {
        {"dev.vscode.cache", set({"com.microsoft.VSCode.helper"}), noNames, appRunning("com.microsoft.VSCode.helper")},
        {"dev.vscode.cache", set({"com.microsoft.VSCodeInsiders"}), noNames,
         appRunning("com.microsoft.VSCodeInsiders")},
        {"dev.vscode.cache", set({"com.microsoft.VSCodeX"}), noNames, std::nullopt},
        {"dev.vscode.cache", set({"com.microsoft.VSCode.other"}), noNames, std::nullopt},
        {"dev.vscode.cache", set({"com.microsoft.VSCode.helper.Renderer", "com.microsoft.VSCode"}), noNames,
         appRunning("com.microsoft.VSCode")},
        // An application wins over unknown process names.
        {"dev.swiftpm.cache", set({"com.apple.dt.Xcode"}), std::nullopt, appRunning("com.apple.dt.Xcode")},
        {"dev.swiftpm.cache", {}, std::nullopt, unconfirmed()},
        {"dev.python.pip-cache", {}, std::nullopt, unconfirmed()},
        {"dev.yarn.cache", set({"com.apple.dt.Xcode"}), std::nullopt, unconfirmed()},
        {"dev.python.pip-cache", {}, set({"python3.12"}), processRunning("python3.12")},
        {"dev.python.pip-cache", {}, set({"pip3"}), processRunning("pip3")},
        {"dev.python.pip-cache", {}, set({"mypython"}), std::nullopt},
        {"dev.yarn.cache", {}, set({"node"}), processRunning("node")},
        {"dev.vscode.cache", {}, set({"code helper (renderer)"}), processRunning("code helper (renderer)")},
        {"dev.vscode.cache", {}, set({"code"}), std::nullopt},
        // The first matching name in ascending text order is named.
        {"dev.yarn.cache", {}, set({"yarn", "node-gyp", "nodejs"}), processRunning("node-gyp")},
        {"dev.cursor.cache", {}, set({"zsh", "cursor helper", "cursor"}), processRunning("cursor")},
        {"dev.cursor.cache", {}, noNames, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(blocked(c.rule, c.bundles, c.names), c.reason)
            << c.rule << " " << c.reason.value_or("-").toStdString();
}

// A process is named after its executable in lower case, with comm as the fallback, and only
// processes of the requested user count.
TEST(DeveloperCachePolicy, ProcessNamesFromTheProcessTable)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    PolicyFakeProc proc(dir.path() + QStringLiteral("/proc"));
    // The executable wins over comm: the result is python3.12, not python3.
    proc.add({.pid = 1, .realUid = 1000, .comm = "python3", .exe = "/usr/bin/Python3.12"});
    // Linux cuts comm to 15 characters, which leaves "Code Helper (Re". The full name, which the
    // prefix match needs, is found only in the executable path, after its last slash; the space in
    // the folder name must not matter.
    proc.add({.pid = 2, .realUid = 1000, .comm = "Code Helper (Re", .exe = "/opt/VS Code/Code Helper (Renderer)"});
    // Without an executable path the name falls back to comm, lowercased to yarn.
    proc.add({.pid = 3, .realUid = 1000, .comm = "Yarn"});
    // Owned by uid 0 while the options ask for 1000, so node must be missing from the result.
    proc.add({.pid = 4, .realUid = 0, .comm = "node", .exe = "/usr/bin/node"});

    ProcessTable::Options options;
    options.procRoot = proc.root();
    options.uid = 1000;
    EXPECT_EQ(DeveloperCachePolicy::runningProcessNames(options),
              set({"python3.12", "code helper (renderer)", "yarn"}));
    // An unreadable process folder gives nullopt. An empty set would read as "nothing is running"
    // and lift the veto.
    options.procRoot = dir.path() + QStringLiteral("/missing");
    EXPECT_FALSE(DeveloperCachePolicy::runningProcessNames(options));
    // The unknown state is passed on unchanged when process records are reduced to names.
    EXPECT_FALSE(DeveloperCachePolicy::processNames(std::nullopt));
}

// Runs against the real process table with default options, so it depends on the platform and on
// the test binary being called corvane_core_tests. Renaming the binary means changing the expected
// name.
TEST(DeveloperCachePolicy, LiveProcessNamesIncludeThisProgram)
{
    const auto names = DeveloperCachePolicy::runningProcessNames();
    // Stops here when the table cannot be read, since the next line dereferences the optional.
    ASSERT_TRUE(names);
    EXPECT_TRUE(names->contains(QStringLiteral("corvane_core_tests")));
}

namespace {

// Builds a record by hand, without any process folder. The arguments start with argv[0], as in a
// real command line, so the policy has to skip the first entry when it looks for a module or
// script.
ProcessInfo process(const char *name, const char *exe, std::initializer_list<const char *> arguments = {},
                    bool argumentsUnavailable = false)
{
    ProcessInfo out;
    out.pid = 100;
    out.name = QString::fromUtf8(name);
    out.executablePath = QString::fromUtf8(exe);
    for (const char *argument : arguments)
        out.arguments << QString::fromUtf8(argument);
    // Tells "could not be read" from "has none"; an empty argument list alone does not say which.
    out.argumentsUnavailable = argumentsUnavailable;
    return out;
}

// The Linux pip row with only these processes running.
std::optional<QString> pipBlocked(const QList<ProcessInfo> &processes)
{
    const auto tool = DeveloperCachePolicy::toolForRuleID(QStringLiteral("dev.python.pip-cache.xdg"));
    EXPECT_TRUE(tool);
    // No bundles are given, so a reason can come only from the processes.
    return DeveloperCachePolicy::blockedReason(*tool, {}, DeveloperCachePolicy::activity({}, processes));
}

} // namespace

// A pip cache waits for pip, not for every Python program.
TEST(DeveloperCachePolicy, PipCacheWaitsForPipNotForPython)
{
    // Only the module or script that Python runs counts, not any argument that reads pip. In "-u
    // -W ignore server.py pip", -W takes the next word as its value, so server.py is the script
    // and pip merely its argument. "-Im pip" ends a group of flags in -m, and "-mpip._internal"
    // joins the module to the flag; both give pip. Inline code after -c is not searched.
    const struct
    {
        ProcessInfo process;
        std::optional<QString> reason;
    } cases[] = {
        {process("python3", "/usr/bin/python3.11", {"/usr/bin/python3", "/usr/bin/update-manager"}), std::nullopt},
        {process("python3", "/usr/bin/python3.11", {"python3", "-u", "-W", "ignore", "server.py", "pip"}),
         std::nullopt},
        {process("python3", "/usr/bin/python3.11", {"python3", "-c", "import pip"}), std::nullopt},
        {process("python3", "/usr/bin/python3.11", {"python3", "-m", "pipx", "install", "x"}), std::nullopt},
        {process("python3", "/usr/bin/python3.11", {"python3"}), std::nullopt},
        {process("pipewire", "/usr/bin/pipewire"), std::nullopt},
        {process("pipx", "/usr/bin/pipx"), std::nullopt},
        {process("pip-audit", "/home/me/.local/bin/pip-audit"), std::nullopt},
        {process("pip", "/home/me/.venv/bin/pip"), processRunning("pip")},
        {process("pip3", "/usr/bin/pip3"), processRunning("pip3")},
        {process("python3", "/usr/bin/python3.11", {"python3", "-m", "pip", "install", "x"}), processRunning("pip")},
        {process("python3", "/usr/bin/python3.11", {"python3", "-Im", "pip", "download", "x"}), processRunning("pip")},
        {process("python", "/usr/bin/python3.11", {"python", "-mpip._internal", "wheel"}), processRunning("pip")},
        {process("python3", "/usr/bin/python3.11", {"python3", "-X", "dev", "-m", "pip"}), processRunning("pip")},
        // A pip script started through its "#!" line: the kernel names the script in comm and argv.
        {process("pip3.11", "/usr/bin/python3.11", {"/usr/bin/python3", "/usr/bin/pip3.11", "list"}),
         processRunning("pip3.11")},
        {process("python3", "/usr/bin/python3.11", {"/usr/bin/python3", "--", "/opt/x/bin/pip", "list"}),
         processRunning("pip")},
        // An interpreter whose arguments cannot be read may be running pip.
        {process("python3", "/usr/bin/python3.11", {}, true), processRunning("python3")},
        {process("bash", "/usr/bin/bash", {}, true), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pipBlocked({c.process}), c.reason)
            << c.process.name.toStdString() << " " << c.process.arguments.join(' ').toStdString();

    // A plain Python process alone does not veto; with pip beside it, pip is named.
    const ProcessInfo plainPython = process("python3", "/usr/bin/python3.11", {"python3", "app.py"});
    // Run alone and then beside pip, the same process shows that the veto comes from the second
    // one, and that the reason names the module, not the interpreter.
    EXPECT_EQ(pipBlocked({plainPython}), std::nullopt);
    EXPECT_EQ(pipBlocked({plainPython, process("python3", "/usr/bin/python3.11", {"python3", "-m", "pip", "install"})}),
              processRunning("pip"));
    // The macOS row keeps its prefixes: any Python process vetoes it.
    EXPECT_EQ(blocked("dev.python.pip-cache", {}, set({"python3.11"})), processRunning("python3.11"));
    // Unknown process names still veto first.
    const auto tool = DeveloperCachePolicy::toolForRuleID(QStringLiteral("dev.python.pip-cache.xdg"));
    // An unknown process list blocks the Linux row as well, although it matches commands instead
    // of name prefixes.
    EXPECT_EQ(DeveloperCachePolicy::blockedReason(*tool, {}, DeveloperCachePolicy::activity({}, std::nullopt)),
              unconfirmed());
}

// Scripts run by node are known by file name without the extension: npx-cli.js gives npx-cli, and
// yarn-4.1.0.cjs gives yarn-4.1.0, which still counts as Yarn. In "--require npm server.js" the
// word npm is the option's value, so npm is not what runs. Commands such as cargo match whole
// names: cargo-watch does not block the Cargo caches.
TEST(DeveloperCachePolicy, LinuxToolsAnswerToTheirOwnCommandsAndApplications)
{
    const struct
    {
        const char *rule;
        // Application identifiers, here in Linux forms such as code. The cases that use them pair
        // them with an unrelated bash process, so that the veto can come only from the
        // application.
        QSet<QString> bundles;
        ProcessInfo process;
        std::optional<QString> reason;
    } cases[] = {
        {"dev.npm.cache", {}, process("node", "/usr/bin/node", {"node", "/usr/bin/npm", "ci"}), processRunning("npm")},
        {"dev.npm.npx",
         {},
         process("node", "/usr/bin/node", {"node", "/usr/share/nodejs/npm/bin/npx-cli.js", "x"}),
         processRunning("npx-cli")},
        {"dev.npm.cache",
         {},
         process("node", "/usr/bin/node", {"node", "--require", "npm", "server.js"}),
         std::nullopt},
        {"dev.npm.cache", {}, process("node", "/usr/bin/node", {"node", "-e", "require('npm')"}), std::nullopt},
        {"dev.yarn.cache.xdg",
         {},
         process("node", "/usr/bin/node", {"node", "/p/.yarn/releases/yarn-4.1.0.cjs"}),
         processRunning("yarn-4.1.0")},
        {"dev.yarn.cache.xdg", {}, process("node", "/usr/bin/node", {"node", "/srv/app/index.js"}), std::nullopt},
        {"dev.cargo.registry",
         {},
         process("cargo", "/home/me/.rustup/toolchains/stable/bin/cargo"),
         processRunning("cargo")},
        {"dev.cargo.git", {}, process("cargo", "/home/me/.cargo/bin/cargo"), processRunning("cargo")},
        {"dev.cargo.registry", {}, process("cargo-watch", "/home/me/.cargo/bin/cargo-watch"), std::nullopt},
        {"dev.vscode.cache.xdg", {}, process("code", "/usr/share/code/code"), processRunning("code")},
        {"dev.vscode.cache.xdg", set({"code"}), process("bash", "/usr/bin/bash"), appRunning("code")},
        {"dev.vscode.cache.xdg", set({"com.visualstudio.code"}), process("bash", "/usr/bin/bash"),
         appRunning("com.visualstudio.code")},
        {"dev.vscode.cache.xdg", {}, process("codeblocks", "/usr/bin/codeblocks"), std::nullopt},
        {"dev.cursor.cache.xdg", {}, process("cursor", "/tmp/.mount_cursorAb12/cursor"), processRunning("cursor")},
        {"dev.swiftpm.cache.xdg",
         {},
         process("swift-build", "/opt/swift/usr/bin/swift-build"),
         processRunning("swift-build")},
    };
    for (const auto &c : cases) {
        const auto tool = DeveloperCachePolicy::toolForRuleID(QString::fromUtf8(c.rule));
        // Ends the test before the missing row is dereferenced.
        ASSERT_TRUE(tool) << c.rule;
        // The inner braces make a list of one process and the outer ones the optional around it,
        // so the process table counts as read.
        EXPECT_EQ(DeveloperCachePolicy::blockedReason(*tool, c.bundles,
                                                      DeveloperCachePolicy::activity({}, {{c.process}})),
                  c.reason)
            << c.rule << " " << c.process.arguments.join(' ').toStdString();
    }
}

// Follows arguments from the process folder to the veto. They are read for interpreters only, and
// an interpreter whose arguments are missing is treated as possibly running any command.
TEST(DeveloperCachePolicy, RunningProcessesCarryTheArgumentsOfInterpreters)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    PolicyFakeProc proc(dir.path() + QStringLiteral("/proc"));
    proc.add({.pid = 1,
              .realUid = 1000,
              .comm = "python3",
              .exe = "/usr/bin/python3.11",
              .cmdline = PolicyFakeProc::record({"python3", "-m", "pip", "install", "x"})});
    // The same "-m pip" as above, but given to bash, where it does not mean a Python module. It
    // must not make pip appear to be running.
    proc.add({.pid = 2,
              .realUid = 1000,
              .comm = "bash",
              .exe = "/usr/bin/bash",
              .cmdline = PolicyFakeProc::record({"bash", "-m", "pip"})});
    // An empty command line record on an interpreter counts as unreadable, not as a process
    // without arguments.
    proc.add({.pid = 3, .realUid = 1000, .comm = "node", .exe = "/usr/bin/node", .cmdline = QByteArray()});

    ProcessTable::Options options;
    options.procRoot = proc.root();
    options.uid = 1000;
    const auto processes = DeveloperCachePolicy::runningProcesses(options);
    ASSERT_TRUE(processes);
    // The records are indexed by position below, so a wrong count has to stop the test.
    ASSERT_EQ(processes->size(), 3);
    EXPECT_EQ((*processes)[0].arguments, (QStringList{"python3", "-m", "pip", "install", "x"}));
    EXPECT_TRUE((*processes)[1].arguments.isEmpty()); // not an interpreter: not read
    EXPECT_FALSE((*processes)[1].argumentsUnavailable);
    EXPECT_TRUE((*processes)[2].argumentsUnavailable);
    // The commands are listed as the process name, the executable's file name and then the module.
    // The plain name list further down has only the executable's name, so pip is absent there.
    EXPECT_EQ(DeveloperCachePolicy::commandsOf((*processes)[0]), (QStringList{"python3", "python3.11", "pip"}));

    const DeveloperCachePolicy::Activity activity = DeveloperCachePolicy::activity({}, processes);
    EXPECT_EQ(activity.processNames, set({"python3.11", "bash", "node"}));
    // Two processes qualify: Python running pip, and node with its unreadable arguments. The one
    // named is node, which is also first in text order.
    EXPECT_EQ(DeveloperCachePolicy::runningCommand(activity.processes, {QStringLiteral("pip")}),
              QStringLiteral("node"));
    // Nothing here runs cargo, yet node is reported, because its unreadable arguments could hide
    // any command.
    EXPECT_EQ(DeveloperCachePolicy::runningCommand(activity.processes, {QStringLiteral("cargo")}),
              QStringLiteral("node"));
    // Leaves out the third process, node. What remains is Python and bash, and pip is then found
    // through Python's module argument.
    EXPECT_EQ(DeveloperCachePolicy::runningCommand(activity.processes.mid(0, 2), {QStringLiteral("pip")}),
              QStringLiteral("pip"));
    // With no commands to look for, not even the unreadable node is a match. Rows without
    // commands, such as the macOS ones, are therefore never blocked by this check.
    EXPECT_EQ(DeveloperCachePolicy::runningCommand(activity.processes, {}), std::nullopt);

    options.procRoot = dir.path() + QStringLiteral("/missing");
    EXPECT_FALSE(DeveloperCachePolicy::runningProcesses(options));
    // Unknown processes must stay unknown in the activity, since blockedReason turns exactly that
    // state into the unconfirmed reason.
    EXPECT_EQ(DeveloperCachePolicy::activity({}, std::nullopt).processNames, std::nullopt);
}
