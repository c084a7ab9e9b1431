/*
 * Tests the rules that decide which cache and log files of AI command-line tools may be cleaned,
 * and when cleaning must be held back. The first tests check the rule table and decisions on path
 * text; the fixture tests then use real files, folders and links in a temporary home. Others feed
 * made-up process lists or a fake /proc to the checks for running tools. The preflight tests join
 * these parts, since an item passes only if its rule, the running processes, its kind and its age
 * all agree.
 */
#include "Services/AIToolCachePolicy.h"
#include "Services/AIToolRule.h"

#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"
#include "support/Unprivileged.h"
#include "support/PolicyFixtures.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using Signature = AIToolCachePolicy::ProcessSignature;

namespace {

// Builds the expected message through the same lookup and formatting functions as the rest of the
// program, so the comparison holds in whatever language the tests run. The helpers below do the
// same for the other reasons.
QString appRunning(const QString &id)
{
    return formatText(localizedText(QStringLiteral("App 正在运行（%@），跳过")), {id});
}

QString processRunning(const QString &name)
{
    return formatText(localizedText(QStringLiteral("相关进程正在运行（%@），请退出后重新扫描或清理。")), {name});
}

// The reason expected when the state of the tools cannot be determined, as opposed to a tool known
// to be running.
QString unconfirmed()
{
    return localizedText(QStringLiteral("无法确认相关工具的运行状态，已跳过；请稍后重新扫描。"));
}

QString protectedText()
{
    return localizedText(QStringLiteral("受保护路径，已跳过"));
}

QString changedText()
{
    return localizedText(QStringLiteral("文件在预检后发生变化，请重新扫描。"));
}

QSet<QString> set(std::initializer_list<const char *> items)
{
    QSet<QString> out;
    for (const char *item : items)
        out.insert(QString::fromUtf8(item));
    return out;
}

// `unavailable` says that the arguments could not be read, which is different from a process that
// has none.
Signature process(const char *name, const char *exe = "", QStringList arguments = {}, bool unavailable = false)
{
    return Signature{QString::fromUtf8(name), QString::fromUtf8(exe), std::move(arguments), unavailable};
}

// Keeps the order of the rules, so comparing the result also checks the order of the table.
QStringList ids(const QList<AIToolRule> &rules)
{
    QStringList out;
    for (const auto &rule : rules)
        out << rule.id;
    return out;
}

} // namespace

TEST(AIToolRule, TableAndLookups)
{
    // The order is part of the check: the tests here reach rules by position, such as [5] for
    // ai.dsh.update and [2] for ai.claude.cache, so a new rule in the middle shifts them.
    EXPECT_EQ(ids(AIToolRule::builtInRules()),
              (QStringList{"ai.codex.cache", "ai.codex.logs", "ai.claude.cache", "ai.claude.logs", "ai.dsh.cache",
                           "ai.dsh.update", "ai.dsh.logs"}));
    const auto update = AIToolRule::rule(QStringLiteral("ai.dsh.update"));
    ASSERT_TRUE(update);
    EXPECT_EQ(*update, AIToolRule::builtInRules()[5]);
    EXPECT_EQ(update->tool, AITool::dsh);
    EXPECT_EQ(update->ageDays, 14);
    EXPECT_EQ(update->sources.size(), 2);
    // A lookup needs the whole id in its exact case; a prefix such as "ai.dsh" finds nothing.
    for (const char *missing : {"AI.DSH.UPDATE", "ai.dsh", ""})
        EXPECT_FALSE(AIToolRule::rule(QString::fromUtf8(missing))) << missing;
    EXPECT_EQ(ids(AIToolRule::rules(AITool::claude)), (QStringList{"ai.claude.cache", "ai.claude.logs"}));
    EXPECT_EQ(ids(AIToolRule::rules(AITool::dsh)).size(), 3);
    EXPECT_EQ(AIToolRule::builtInRules()[0].sources.size(), 7);
    // Equal rules must hash alike, whether they come from the table or from a lookup.
    EXPECT_EQ(qHash(AIToolRule::builtInRules()[2]), qHash(*AIToolRule::rule(QStringLiteral("ai.claude.cache"))));
    EXPECT_NE(AIToolRule::builtInRules()[0], AIToolRule::builtInRules()[4]);

    EXPECT_EQ(rawValue(AITool::dsh), QStringLiteral("dsh"));
    EXPECT_EQ(fromRawValue<AITool>(u"claude"), AITool::claude);
    // Raw values are case-sensitive as well.
    EXPECT_FALSE(fromRawValue<AITool>(u"Claude"));
    // With no bundle identifiers, this tool can only be seen running through the process list.
    EXPECT_EQ(appBundleIDs(AITool::claude), QStringList());
}

TEST(AIToolRule, DisplayPathsAndRetention)
{
    const QStringList codex = AIToolRule::displayPaths(AIToolRule::builtInRules()[0]);
    EXPECT_EQ(codex.size(), 7);
    // The wildcard is shown as written and is not expanded to the partitions that exist.
    EXPECT_TRUE(codex.contains(QStringLiteral("~/Library/Caches/Codex/Default/Partitions/*/Cache")));
    EXPECT_EQ(AIToolRule::displayPaths(*AIToolRule::rule(QStringLiteral("ai.dsh.update"))),
              (QStringList{"~/Library/Caches/com.deepseek.dsh.ShipIt",
                           "~/Library/Caches/@deepseek-aidsh-desktop-updater"}));
    // Cache rules and log rules use different sentences. Position 2 is a cache rule with 14 days,
    // position 6 below a log rule with 30.
    EXPECT_EQ(AIToolRule::retentionText(AIToolRule::builtInRules()[2]),
              formatText(localizedText(QStringLiteral("仅纳入修改时间超过 %lld 天的缓存条目；相关进程运行时会跳过。")),
                         {qint64(14)}));
    EXPECT_EQ(AIToolRule::retentionText(AIToolRule::builtInRules()[6]),
              formatText(localizedText(
                             QStringLiteral("仅纳入修改时间超过 %lld 天的普通日志文件；会话与状态数据保持保留。")),
                         {qint64(30)}));
}

TEST(AIToolRule, ProtectedPathsAndCacheRoots)
{
    // No such folder is made by the test; the answers are expected from the path alone.
    const QString home = QStringLiteral("/Users/me");
    // The two answers are independent. A cache root such as .claude/debug is protected and also
    // counts as inside, so the folder stays while its contents may go. Other tool data such as
    // .claude/projects is protected and outside. Names are compared whole: .claude-old and CodexX
    // share only a beginning with a real name and get neither, and .codex/logs is not the root
    // .codex/log. A path with ".." is judged by the folder it leads to.
    const struct
    {
        const char *relative;
        bool isProtected;
        bool insideCacheRoot;
    } cases[] = {
        {".claude/debug", true, true},
        {".claude/debug/a/b.txt", false, true},
        {".claude", true, false},
        {".claude/projects/x.jsonl", true, false},
        {".claude-old", false, false},
        {"Library/Application Support/@deepseek-ai/dsh-desktop/config.json", true, false},
        {"Library/Caches/Codex", true, true},
        {"Library/Caches/Codex/Default/Cache", false, true},
        {"Library/Caches/Codex/Other/x", false, true},
        {"Library/Caches/CodexX", false, false},
        {"Documents/x", false, false},
        {".codex/config.toml", true, false},
        {".codex/log", true, true},
        {".codex/log/codex-tui.log", false, true},
        {".codex/logs/x.log", true, false},
        {".local/bin/claude", true, false},
        {"Library/Caches/com.deepseek.dsh.ShipIt/update.zip", false, true},
        {"Library/Caches/com.deepseek.dsh/../com.deepseek.dsh", true, true},
        {"Library/Logs/DeepSeek Harness", true, true},
    };
    for (const auto &c : cases) {
        const QString path = home + QLatin1Char('/') + QString::fromUtf8(c.relative);
        EXPECT_EQ(AIToolRule::isProtectedPath(path, home), c.isProtected) << c.relative;
        EXPECT_EQ(AIToolRule::isInsideCacheRoot(path, home), c.insideCacheRoot) << c.relative;
    }
}

// Gives each test a new temporary folder with a home inside it. Because the home is a subfolder,
// tests can also place things outside it, such as a link's target or a fake /proc, and all of it
// is removed with the fixture.
class AIToolFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion here keeps the test body from running with an unusable folder.
        ASSERT_TRUE(dir.isValid());
        home = policyMakeFolder(dir.path() + QStringLiteral("/home"));
    }
    // Turns a path relative to the home into an absolute one.
    QString h(const QString &relative) const { return home + QLatin1Char('/') + relative; }

    QTemporaryDir dir;
    QString home;
};

TEST_F(AIToolFixture, RuleMatchingFollowsTableOrderAndPatterns)
{
    // An empty string stands for no matching rule, which makes the expectations below plain text
    // comparisons.
    auto matching = [&](const QString &relative) {
        const auto rule = AIToolRule::ruleMatching(h(relative), home);
        return rule ? rule->id : QString();
    };
    // The folder name begins like that of the cache folder com.deepseek.dsh, yet the path must go
    // to the update rule.
    EXPECT_EQ(matching("Library/Caches/com.deepseek.dsh.ShipIt/update.zip"), QStringLiteral("ai.dsh.update"));
    // Matching is wider than eligibility: the source folder itself and anything deep inside it
    // find their rule here, although isEligible refuses that same folder in a later test.
    EXPECT_EQ(matching("Library/Caches/com.openai.codex"), QStringLiteral("ai.codex.cache"));
    EXPECT_EQ(matching("Library/Caches/com.openai.codex/other/deep"), QStringLiteral("ai.codex.cache"));
    EXPECT_EQ(matching("Library/Caches/Codex/../Codex/Default/Cache"), QStringLiteral("ai.codex.cache"));
    EXPECT_EQ(matching(".claude/debug/x.txt"), QStringLiteral("ai.claude.logs"));
    // Lies inside the Codex cache root, as the path test above shows, but under none of its listed
    // subfolders, so no rule claims it.
    EXPECT_EQ(matching("Library/Caches/Codex/Other"), QString());
    EXPECT_EQ(matching(".claude/projects"), QString());

    // A partition matches only when its folder exists.
    EXPECT_EQ(matching("Library/Caches/Codex/Default/Partitions/p1/Code Cache/x"), QString());
    // Only the partition folder is made. "Code Cache/x" below it still does not exist, and the
    // next line matches all the same.
    policyMakeFolder(h("Library/Caches/Codex/Default/Partitions/p1"));
    EXPECT_EQ(matching("Library/Caches/Codex/Default/Partitions/p1/Code Cache/x"), QStringLiteral("ai.codex.cache"));
    EXPECT_EQ(matching("Library/Caches/Codex/Default/Partitions/p1/Other"), QString());

    const AIToolRule::Source pattern =
        AIToolRule::Source::directoryPattern(QStringLiteral("Library/Caches/Codex/Default/Partitions/*/Cache"));
    // The names are picked for sorting: p1, P2 and p10 differ in case and in the number of digits.
    policyMakeFolder(h("Library/Caches/Codex/Default/Partitions/p10"));
    policyMakeFolder(h("Library/Caches/Codex/Default/Partitions/P2"));
    policyMakeFolder(h("Library/Caches/Codex/Default/Partitions/.hidden"));
    // A plain file where a partition folder would be expected.
    policyWriteFile(h("Library/Caches/Codex/Default/Partitions/file"));
    const QString partitions = h("Library/Caches/Codex/Default/Partitions/");
    QStringList locations = AIToolRule::locations(pattern, home);
    // Hidden entries and files take part; names sort as the file manager sorts them.
    ASSERT_EQ(locations.size(), 5);
    // Taken out first, so the test does not settle where a hidden name sorts among the others.
    EXPECT_TRUE(locations.removeOne(partitions + QStringLiteral(".hidden/Cache")));
    // Case is ignored and digits count as numbers, giving p1, P2, p10. Plain byte order would put
    // P2 first and p10 directly after p1.
    EXPECT_EQ(locations,
              (QStringList{partitions + QStringLiteral("file/Cache"), partitions + QStringLiteral("p1/Cache"),
                           partitions + QStringLiteral("P2/Cache"), partitions + QStringLiteral("p10/Cache")}));
    // A home that does not exist gives an empty list and not an error.
    EXPECT_TRUE(AIToolRule::locations(pattern, dir.path() + QStringLiteral("/nohome")).isEmpty());
}

TEST_F(AIToolFixture, InstallMarkers)
{
    EXPECT_FALSE(isInstalled(AITool::claude, home));
    // One marker is enough to count as installed, here a file; for dsh further down it is a
    // folder.
    policyWriteFile(h(".local/bin/claude"));
    EXPECT_TRUE(isInstalled(AITool::claude, home));
    // A marker of one tool must not make the others look installed.
    EXPECT_FALSE(isInstalled(AITool::codex, home));
    EXPECT_FALSE(isInstalled(AITool::dsh, home));
    policyMakeFolder(h("Library/Application Support/@deepseek-ai/dsh-desktop"));
    EXPECT_TRUE(isInstalled(AITool::dsh, home));
}

TEST_F(AIToolFixture, EligibilityUnderEachKindOfSource)
{
    // The table below keeps pointers to these copies, so they have to live until the loop has
    // ended.
    const auto codexCache = *AIToolRule::rule(QStringLiteral("ai.codex.cache"));
    const auto claudeCache = *AIToolRule::rule(QStringLiteral("ai.claude.cache"));
    const auto claudeLogs = *AIToolRule::rule(QStringLiteral("ai.claude.logs"));
    const auto dshUpdate = *AIToolRule::rule(QStringLiteral("ai.dsh.update"));

    policyWriteFile(h("Library/Caches/com.openai.codex/Cache.db-wal"));
    policyWriteFile(h("Library/Caches/com.openai.codex/Cache.db.bak"));
    policyWriteFile(h("Library/Caches/com.openai.codex/fsCachedData/abc"));
    policyMakeFolder(h("Library/Caches/Codex/Default/Cache"));
    // A file with the name of a folder that the rule would take whole.
    policyWriteFile(h("Library/Caches/Codex/codex-browser-app/Cache"));
    policyMakeFolder(h("Library/Caches/Codex/Default/Partitions/p1/Code Cache"));
    policyWriteFile(h(".cache/claude/LOCKFILE"));
    policyWriteFile(h(".cache/claude/file.Lock"));
    policyWriteFile(h(".cache/claude/ShipItState.plist"));
    policyWriteFile(h(".cache/claude/2.1.0.zip"));
    policyMakeFolder(h(".cache/claude/staging"));
    policyWriteFile(h(".claude/debug/a/b.TXT"));
    policyWriteFile(h(".claude/debug/x.json"));
    policyMakeFolder(h(".claude/debug/folder.log"));
    policyWriteFile(h("Library/Caches/com.deepseek.dsh.ShipIt/update.zip"));
    policyWriteFile(h("Library/Caches/com.deepseek.dsh.ShipIt/ShipIt_stderr.log"));
    // A link beside its own target: the target may be cleaned, the link may not.
    ASSERT_TRUE(policyMakeLink(h(".cache/claude/2.1.0.zip"), h(".cache/claude/link.zip")));
    // A log folder outside the home, reached only through the link made below. Cleaning through
    // that link would delete files that do not belong to the tool.
    const QString realLogs = policyMakeFolder(dir.path() + QStringLiteral("/elsewhere/logs"));
    policyWriteFile(realLogs + QStringLiteral("/old.log"));
    ASSERT_TRUE(policyMakeLink(realLogs, h(".claude/debug/linked")));

    // The rows follow the kinds of source. For com.openai.codex only certain direct children
    // count: Cache.db-wal does, Cache.db.bak does not, and fsCachedData counts as a whole but not
    // the file inside it. The Codex folders are taken whole and must be real folders. Under
    // .cache/claude direct children count, except locks in any case, ShipItState.plist and links.
    // Logs are found at any depth by their extension, so b.TXT passes while x.json and a folder
    // named folder.log do not.
    const struct
    {
        const AIToolRule *rule;
        QString path;
        bool eligible;
    } cases[] = {
        {&codexCache, h("Library/Caches/com.openai.codex/Cache.db-wal"), true},
        {&codexCache, h("Library/Caches/com.openai.codex/Cache.db.bak"), false},
        {&codexCache, h("Library/Caches/com.openai.codex/fsCachedData"), true},
        {&codexCache, h("Library/Caches/com.openai.codex/fsCachedData/abc"), false},
        {&codexCache, h("Library/Caches/com.openai.codex"), false},
        {&codexCache, h("Library/Caches/Codex/Default/Cache"), true},
        {&codexCache, h("Library/Caches/Codex/Default/Cache/"), true},
        {&codexCache, h("Library/Caches/Codex/codex-browser-app/Cache"), false}, // a file, not a folder
        {&codexCache, h("Library/Caches/Codex/Default/Partitions/p1/Code Cache"), true},
        {&codexCache, h("Library/Caches/Codex/Default/Partitions/p1"), false},
        {&codexCache, h("Library/Caches/Codex/Default/Missing"), false},
        {&claudeCache, h(".cache/claude/LOCKFILE"), false},
        {&claudeCache, h(".cache/claude/file.Lock"), false},
        {&claudeCache, h(".cache/claude/ShipItState.plist"), false},
        {&claudeCache, h(".cache/claude/2.1.0.zip"), true},
        {&claudeCache, h(".cache/claude/staging"), true},
        {&claudeCache, h(".cache/claude/link.zip"), false},
        {&claudeCache, h(".cache/claude"), false},
        {&claudeCache, h(".claude/debug/a/b.TXT"), false}, // wrong rule
        {&claudeLogs, h(".claude/debug/a/b.TXT"), true},
        {&claudeLogs, h(".claude/debug/x.json"), false},
        {&claudeLogs, h(".claude/debug/folder.log"), false},
        {&claudeLogs, h(".claude/debug/linked/old.log"), false},
        {&dshUpdate, h("Library/Caches/com.deepseek.dsh.ShipIt/update.zip"), true},
        {&dshUpdate, h("Library/Caches/com.deepseek.dsh.ShipIt/ShipIt_stderr.log"), false},
        {&claudeCache, home, false},
        {&claudeCache, QStringLiteral("/etc/passwd"), false},
        {&claudeCache, h("../other/.cache/claude/x"), false},
    };
    // The message names rule and path, because the same path appears with different rules.
    for (const auto &c : cases)
        EXPECT_EQ(AIToolCachePolicy::isEligible(c.path, *c.rule, home), c.eligible)
            << c.rule->id.toStdString() << " " << c.path.toStdString();

    // A home folder given with a trailing slash is the same home folder.
    EXPECT_TRUE(AIToolCachePolicy::isEligible(h(".cache/claude/2.1.0.zip"), claudeCache, home + QStringLiteral("/")));
}

TEST(AIToolCachePolicy, ProcessesBelongToTools)
{
    // A tool's name may be followed by a hyphen and more, in any case: codex-agent and Codex
    // match, while mycodex and dshell do not. The executable's path can also give a tool away when
    // the process name says nothing, as for "helper" inside CodexCLI.app.
    const struct
    {
        // Arguments count only for script runtimes such as node, bun and deno. The same codex.js
        // path matches under node but not under mytool, which may merely have been given it as a
        // file to work on. The script need not be the first argument, as "deno run /x/bin/CLAUDE"
        // shows, and its last part must fit whole, so codex2 is no match.
        Signature process;
        AITool tool;
        bool matches;
    } cases[] = {
        {process("codex-agent"), AITool::codex, true},
        {process("Codex"), AITool::codex, true},
        {process("mycodex"), AITool::codex, false},
        {process("helper", "/Applications/CodexCLI.app/Contents/MacOS/helper"), AITool::codex, true},
        {process("x", "/opt/codex-cli/bin/x"), AITool::codex, true},
        {process("node", "/usr/bin/node", {"node", "/usr/local/lib/node_modules/@openai/codex/bin/codex.js"}),
         AITool::codex, true},
        {process("mytool", "/usr/bin/mytool", {"mytool", "/usr/local/lib/node_modules/@openai/codex/bin/codex.js"}),
         AITool::codex, false},
        {process("node", "", {"node", "/home/u/.local/bin/codex"}), AITool::codex, true},
        {process("node", "", {"node", "/home/u/.local/bin/codex2"}), AITool::codex, false},
        {process("Claude"), AITool::claude, true},
        {process("bun", "", {"bun", "/x/@anthropic-ai/claude-code/cli.js"}), AITool::claude, true},
        {process("deno", "", {"deno", "run", "/x/bin/CLAUDE"}), AITool::claude, true},
        {process("x", "/opt/claude-code/x"), AITool::claude, true},
        {process("/usr/local/bin/node", "", {"node", "/x/@anthropic-ai/claude-code/cli.js"}), AITool::claude, true},
        // A runtime that renamed itself is still known by its executable.
        {process("MainThread", "/usr/bin/node", {"node", "/x/@anthropic-ai/claude-code/cli.js"}), AITool::claude, true},
        {process("dsh"), AITool::dsh, true},
        {process("dsh-helper"), AITool::dsh, true},
        {process("dshell"), AITool::dsh, false},
        {process("DeepSeek Harness Helper (GPU)"), AITool::dsh, true},
        {process("Helper", "/Applications/DeepSeek Harness.app/Contents/MacOS/Helper"), AITool::dsh, true},
        {process("node", "", {"node", "/x/@deepseek-ai/dsh/main.js"}), AITool::dsh, true},
        {process("node", "", {"node", "/x/@deepseek-ai/dsh/main.js"}), AITool::codex, false},
        {process("node", "", {"node", "server.js"}), AITool::claude, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AIToolCachePolicy::matches(c.process, c.tool), c.matches)
            << c.process.name.toStdString() << " " << rawValue(c.tool).toStdString();
}

TEST(AIToolCachePolicy, VetoOrder)
{
    using Processes = std::optional<QList<Signature>>;
    // An empty list means the processes were read and none matter; std::nullopt means they could
    // not be read at all. The first lets cleaning go on, the second stops it.
    const Processes none = QList<Signature>{};
    // Rows are grouped by which reason wins. A running application comes first, even over an
    // unreadable process list. Then comes anything that leaves the state unknown: in the row with
    // both "Claude" and an unreadable node, the answer is "unconfirmed", not the name of the
    // process. A named process comes last, and the first match in the list is reported with its
    // own spelling.
    const struct
    {
        AITool tool;
        // An identifier counts when it is the tool's own or continues it after a dot:
        // com.openai.codex.agent blocks, com.openai.codexbar does not. When both com.deepseek.dsh
        // and its agent run, the message names the former.
        QSet<QString> bundles;
        Processes processes;
        // No value means that nothing stands in the way of cleaning.
        std::optional<QString> reason;
    } cases[] = {
        {AITool::codex, set({"com.openai.codex.agent"}), none, appRunning("com.openai.codex.agent")},
        {AITool::codex, set({"com.openai.codexbar"}), none, std::nullopt},
        {AITool::dsh, set({"com.deepseek.dsh.agent", "com.deepseek.dsh"}), none, appRunning("com.deepseek.dsh")},
        // An application wins over an unreadable process list.
        {AITool::codex, set({"com.openai.codex"}), std::nullopt, appRunning("com.openai.codex")},
        {AITool::codex, {}, std::nullopt, unconfirmed()},
        {AITool::claude, set({"com.openai.codex"}), std::nullopt, unconfirmed()},
        {AITool::dsh, {}, std::nullopt, unconfirmed()},
        // A runtime whose arguments cannot be read blocks every tool, whatever it runs.
        {AITool::claude, {}, QList<Signature>{process("Claude"), process("node", "", {}, true)}, unconfirmed()},
        {AITool::dsh, {}, QList<Signature>{process("node", "", {}, true)}, unconfirmed()},
        {AITool::claude,
         {},
         QList<Signature>{process("zsh"), process("Claude"), process("claude-2")},
         processRunning("Claude")},
        {AITool::codex, {}, QList<Signature>{process("zsh"), process("Claude")}, std::nullopt},
        {AITool::codex, {}, none, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AIToolCachePolicy::blockedReason(c.tool, c.bundles, c.processes), c.reason)
            << rawValue(c.tool).toStdString() << " " << c.reason.value_or("-").toStdString();
}

TEST_F(AIToolFixture, RunningProcessesReadArgumentsOfRuntimesOnly)
{
    PolicyFakeProc proc(dir.path() + QStringLiteral("/proc"));
    // 201 arguments, of which 200 are 600 characters long, so both limits are exceeded: the number
    // of arguments and the length of each one.
    QStringList longArguments{"node"};
    for (int i = 0; i < 200; ++i)
        longArguments << QString(600, QLatin1Char('a'));
    // The four processes share one user id, the one asked for below, so none is filtered out.
    proc.add({.pid = 1,
              .realUid = 1000,
              .comm = "node",
              .exe = "/usr/bin/node",
              .cmdline = PolicyFakeProc::record(longArguments)});
    proc.add({.pid = 2, .realUid = 1000, .comm = "bun", .exe = "/usr/bin/bun"});       // no readable arguments
    proc.add({.pid = 3, .realUid = 1000, .comm = "mytool", .exe = "/usr/bin/mytool"}); // not a runtime
    proc.add({.pid = 4, .realUid = 1000, .comm = "deno", .cmdline = QByteArray()});    // zombie

    ProcessTable::Options options;
    options.procRoot = proc.root();
    options.uid = 1000;
    const auto processes = AIToolCachePolicy::runningProcesses(options);
    ASSERT_TRUE(processes);
    ASSERT_EQ(processes->size(), 4);
    // Cut to 128 arguments of at most 512 characters. A shortened list still counts as readable,
    // as the check after next shows.
    EXPECT_EQ(processes->at(0).arguments.size(), 128);
    EXPECT_EQ(processes->at(0).arguments.at(1).size(), 512);
    EXPECT_FALSE(processes->at(0).argumentsUnavailable);
    // A missing and an empty argument record are treated alike for a runtime: what it runs is
    // unknown.
    EXPECT_TRUE(processes->at(1).argumentsUnavailable);
    // Equality covers every field, so this also shows that no arguments were taken for mytool and
    // that it was not marked as unreadable.
    EXPECT_EQ(processes->at(2), process("mytool", "/usr/bin/mytool"));
    EXPECT_TRUE(processes->at(3).argumentsUnavailable);
    // None of the processes is named after codex, yet the unreadable bun and deno might be running
    // it, so the answer has to be "unconfirmed".
    EXPECT_EQ(AIToolCachePolicy::blockedReason(AITool::codex, {}, processes), unconfirmed());

    EXPECT_EQ(AIToolCachePolicy::processArguments(1, proc.root())->size(), 128);
    EXPECT_FALSE(AIToolCachePolicy::processArguments(2, proc.root()));
    EXPECT_FALSE(AIToolCachePolicy::processArguments(4, proc.root()));

    // A process table that is missing must give no value. An empty list would read as "nothing is
    // running" and let cleaning proceed.
    options.procRoot = dir.path() + QStringLiteral("/missing");
    EXPECT_FALSE(AIToolCachePolicy::runningProcesses(options));
    // A table read elsewhere without arguments still fails closed for runtimes.
    const auto bare = AIToolCachePolicy::signatures(QList<ProcessInfo>{{7, "node", "/usr/bin/node", {}, false}});
    EXPECT_TRUE(bare->first().argumentsUnavailable);
}

TEST_F(AIToolFixture, PreflightRechecksRuleActivityTypeAndAge)
{
    // One fixed time serves both the file dates and the check, so the ages do not shift while the
    // test runs.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // 40 days, or 3,456,000 seconds, which is past the 14 days of the cache rule; `fresh` is one
    // hour and well within it.
    const qint64 old = now.toSecsSinceEpoch() - 40 * 86400;
    const qint64 fresh = now.toSecsSinceEpoch() - 3600;
    // Describes an item as an earlier scan would have recorded it. The kind is given by hand, so a
    // row can claim something that no longer fits the disk.
    auto item = [&](const QString &path, const char *ruleID, ItemKind kind) {
        JunkItem out;
        out.id = QUuid::createUuid();
        out.url = path;
        out.ruleID = QString::fromUtf8(ruleID);
        out.kind = kind;
        return out;
    };
    // A list that was read and is empty, in contrast to std::nullopt in the table.
    const QList<Signature> quiet;

    const QString oldLog = policyWriteFile(h(".claude/debug/old.log"));
    ASSERT_TRUE(policySetModified(oldLog, old));
    const QString freshLog = policyWriteFile(h(".claude/debug/fresh.log"));
    ASSERT_TRUE(policySetModified(freshLog, fresh));
    const QString oldZip = policyWriteFile(h(".cache/claude/old.zip"));
    ASSERT_TRUE(policySetModified(oldZip, old));
    const QString oldFolder = policyMakeFolder(h(".cache/claude/staging"));
    // Only the file inside is given the old date. The folder itself was changed just now and still
    // passes below, so a folder's age comes from its contents.
    ASSERT_TRUE(policySetModified(policyWriteFile(oldFolder + QStringLiteral("/a")), old));
    // Holds nothing that could give it an age, and is therefore refused as changed.
    const QString emptyFolder = policyMakeFolder(h(".cache/claude/empty"));
    const QString freshFolder = policyMakeFolder(h(".cache/claude/fresh"));
    ASSERT_TRUE(policySetModified(policyWriteFile(freshFolder + QStringLiteral("/a")), fresh));

    // Each row after the first breaks one condition. An unknown rule, a rule for another place and
    // a missing file all give the protected text, because the path is not eligible. An unreadable
    // process list or a running claude gives its own reason. A file recorded as a folder, a folder
    // recorded as a file, and content that is too new all count as changed since the scan.
    const struct
    {
        JunkItem item;
        std::optional<QList<Signature>> processes;
        std::optional<QString> reason;
    } cases[] = {
        {item(oldLog, "ai.claude.logs", ItemKind::file), quiet, std::nullopt},
        {item(oldLog, "ai.claude.unknown", ItemKind::file), quiet, protectedText()},
        {item(oldLog, "ai.claude.cache", ItemKind::file), quiet, protectedText()},
        {item(oldLog, "ai.claude.logs", ItemKind::file), std::nullopt, unconfirmed()},
        {item(oldLog, "ai.claude.logs", ItemKind::file), QList<Signature>{process("claude")}, processRunning("claude")},
        {item(freshLog, "ai.claude.logs", ItemKind::file), quiet, changedText()},
        {item(oldZip, "ai.claude.cache", ItemKind::directory), quiet, changedText()},
        {item(oldFolder, "ai.claude.cache", ItemKind::file), quiet, changedText()},
        {item(oldFolder, "ai.claude.cache", ItemKind::directory), quiet, std::nullopt},
        {item(emptyFolder, "ai.claude.cache", ItemKind::directory), quiet, changedText()},
        {item(freshFolder, "ai.claude.cache", ItemKind::directory), quiet, changedText()},
        {item(h(".cache/claude/missing.zip"), "ai.claude.cache", ItemKind::file), quiet, protectedText()},
    };
    // The empty set says that no application is running, which leaves the process column to decide
    // about activity.
    for (const auto &c : cases)
        EXPECT_EQ(AIToolCachePolicy::preflightSkipReason(c.item, home, {}, c.processes, now), c.reason)
            << c.item.url.toStdString() << " " << c.item.ruleID.toStdString();
}

TEST_F(AIToolFixture, PreflightRefusesFoldersThatCannotBeReadCompletely)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString folder = policyMakeFolder(h(".cache/claude/partial"));
    // Old enough to pass by itself, so a refusal can only come from the folder that cannot be
    // read.
    ASSERT_TRUE(policySetModified(policyWriteFile(folder + QStringLiteral("/a")), now.toSecsSinceEpoch() - 40 * 86400));
    const QString inner = policyMakeFolder(folder + QStringLiteral("/inner"));
    // A QTemporaryDir is open to its owner alone, so another user could not even reach the folder
    // under test. The inner folder is closed after this step, so that it alone stays unreadable.
    openTreeForEveryone(dir.path());
    QFile::setPermissions(inner, QFileDevice::Permissions());
    JunkItem item;
    item.url = folder;
    item.ruleID = QStringLiteral("ai.claude.cache");
    item.kind = ItemKind::directory;
    // As nobody when run as root, whom folder modes do not stop.
    const auto reason = runAsNobody([&] {
        // Hands the reason back as UTF-8 bytes. An empty result would mean that the item was
        // accepted, and fails the comparison at the end.
        return AIToolCachePolicy::preflightSkipReason(item, home, {}, QList<Signature>{}, now)
            .value_or(QString())
            .toUtf8();
    });
    // Restored before the test can be skipped, since skipping returns at once and the temporary
    // folder could then not be removed completely.
    QFile::setPermissions(inner, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!reason)
        GTEST_SKIP() << "cannot check as an unprivileged user";
    // A folder that can only be partly read must be refused: the part that was not seen might hold
    // new files. The text differs from the one for changed files, so the test also tells the two
    // reasons apart.
    EXPECT_EQ(QString::fromUtf8(*reason), localizedText(QStringLiteral("无法读取文件信息，已跳过")));
}
