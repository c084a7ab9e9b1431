#include "Services/DeveloperCachePolicy.h"

#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"
#include "support/PolicyFixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString home = QStringLiteral("/Users/me");

QString appRunning(const QString &id)
{
    return formatText(localizedText(QStringLiteral("App 正在运行（%@），跳过")), {id});
}

QString processRunning(const QString &name)
{
    return formatText(localizedText(QStringLiteral("相关进程正在运行（%@），请退出后重新扫描或清理。")), {name});
}

QString unconfirmed()
{
    return localizedText(QStringLiteral("无法确认开发工具运行状态，已跳过；请稍后重新扫描。"));
}

std::optional<QString> blocked(const char *ruleID, const QSet<QString> &bundles,
                               const std::optional<QSet<QString>> &names)
{
    const auto tool = DeveloperCachePolicy::toolForRuleID(QString::fromUtf8(ruleID));
    EXPECT_TRUE(tool) << ruleID;
    if (!tool)
        return std::nullopt;
    return DeveloperCachePolicy::blockedReason(tool->bundles, tool->processPrefixes, bundles, names);
}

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
    ASSERT_EQ(tools.size(), 5);
    QStringList ids;
    for (const auto &tool : tools)
        ids << tool.ruleID;
    EXPECT_EQ(ids, (QStringList{"dev.python.pip-cache", "dev.yarn.cache", "dev.swiftpm.cache", "dev.vscode.cache",
                                "dev.cursor.cache"}));
    EXPECT_EQ(DeveloperCachePolicy::cacheUnits(QStringLiteral("Code")),
              (QStringList{"Library/Application Support/Code/Cache", "Library/Application Support/Code/CachedData",
                           "Library/Application Support/Code/Code Cache", "Library/Application Support/Code/GPUCache"}));
    EXPECT_EQ(tools[3].units.size(), 8);
    EXPECT_EQ(tools[3].units[4], QStringLiteral("Library/Application Support/Code - Insiders/Cache"));
    EXPECT_EQ(tools[4].units.size(), 4);
    EXPECT_FALSE(DeveloperCachePolicy::toolForRuleID(QStringLiteral("dev.xcode.archives")));
    EXPECT_FALSE(DeveloperCachePolicy::toolForRuleID(QStringLiteral("DEV.YARN.CACHE")));
}

TEST(DeveloperCachePolicy, ToolsAndUnitsByPlace)
{
    const struct
    {
        const char *relative;
        const char *tool; // "" for none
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
    };
    for (const auto &c : cases) {
        const QString path = home + QLatin1Char('/') + QString::fromUtf8(c.relative);
        const auto tool = DeveloperCachePolicy::toolContaining(path, home);
        EXPECT_EQ(tool ? tool->ruleID : QString(), QString::fromUtf8(c.tool)) << c.relative;
        if (tool) {
            EXPECT_EQ(DeveloperCachePolicy::isInside(path, tool->units, home), c.inUnit) << c.relative;
        }
    }
    // The home folder is given with a trailing slash or ".." components alike.
    EXPECT_TRUE(DeveloperCachePolicy::toolContaining(QStringLiteral("/Users/me/Library/Caches/Yarn/x"),
                                                     QStringLiteral("/Users/x/../me/")));
}

TEST(DeveloperCachePolicy, VetoOrder)
{
    const QSet<QString> noNames;
    const struct
    {
        const char *rule;
        QSet<QString> bundles;
        std::optional<QSet<QString>> names;
        std::optional<QString> reason;
    } cases[] = {
        {"dev.vscode.cache", set({"com.microsoft.VSCode.helper"}), noNames, appRunning("com.microsoft.VSCode.helper")},
        {"dev.vscode.cache", set({"com.microsoft.VSCodeInsiders"}), noNames, appRunning("com.microsoft.VSCodeInsiders")},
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
        EXPECT_EQ(blocked(c.rule, c.bundles, c.names), c.reason) << c.rule << " " << c.reason.value_or("-").toStdString();
}

TEST(DeveloperCachePolicy, ProcessNamesFromTheProcessTable)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    PolicyFakeProc proc(dir.path() + QStringLiteral("/proc"));
    proc.add({.pid = 1, .realUid = 1000, .comm = "python3", .exe = "/usr/bin/Python3.12"});
    proc.add({.pid = 2, .realUid = 1000, .comm = "Code Helper (Re", .exe = "/opt/VS Code/Code Helper (Renderer)"});
    proc.add({.pid = 3, .realUid = 1000, .comm = "Yarn"});
    proc.add({.pid = 4, .realUid = 0, .comm = "node", .exe = "/usr/bin/node"});

    ProcessTable::Options options;
    options.procRoot = proc.root();
    options.uid = 1000;
    EXPECT_EQ(DeveloperCachePolicy::runningProcessNames(options), set({"python3.12", "code helper (renderer)", "yarn"}));
    options.procRoot = dir.path() + QStringLiteral("/missing");
    EXPECT_FALSE(DeveloperCachePolicy::runningProcessNames(options));
    EXPECT_FALSE(DeveloperCachePolicy::processNames(std::nullopt));
}

TEST(DeveloperCachePolicy, LiveProcessNamesIncludeThisProgram)
{
    const auto names = DeveloperCachePolicy::runningProcessNames();
    ASSERT_TRUE(names);
    EXPECT_TRUE(names->contains(QStringLiteral("corvane_core_tests")));
}
