/*
 * Builds a home folder with files of chosen ages and checks which of them the scanner reports for
 * a rule, which it leaves alone, and what it warns about. Tests of a single rule go through
 * runUnit, which calls scanUnit with a fixed time and records the warnings and visits; paths are
 * then compared relative to the home. Tests of the whole scan call scan with an explicit activity,
 * so programs running on the test machine do not decide the result. The folder tree has to be
 * complete before the scan starts, and the expected lists are compared in order.
 */
#include "Services/AIToolScanner.h"

#include "Foundation/Localization.h"
#include "Platform/Paths.h"
#include "support/AIToolFixtures.h"
#include "support/PolicyFixtures.h"
#include "support/Unprivileged.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using Source = AIToolRule::Source;
using Signature = AIToolCachePolicy::ProcessSignature;

// Looks a rule up on first use and serves it from the static table afterwards. The id must name an
// existing rule, because the lookup result is dereferenced directly. Tests that need other sources
// copy the rule into a local variable first, so the shared entry stays as it was.
const AIToolRule &builtIn(const char *id)
{
    static QHash<QString, AIToolRule> rules;
    const QString key = QString::fromLatin1(id);
    if (!rules.contains(key))
        rules.insert(key, *AIToolRule::rule(key));
    return rules[key];
}

struct UnitRun
{
    std::optional<AIToolUnit> unit;
    QList<ScanWarning> warnings;
    int visits = 0;
};

// The callbacks write into the local run while scanUnit executes. cancelAfter receives the number
// of visits so far and returns true to stop; without it, isCancelled stays unset.
UnitRun runUnit(const AIToolRule &rule, const QString &home, const QDateTime &now,
                std::function<bool(int visits)> cancelAfter = {})
{
    UnitRun run;
    AIToolScanner::UnitCallbacks callbacks;
    // A fixed time makes the age limits repeatable, as the ages of the fixture's files are set
    // against the same moment.
    callbacks.now = [now] { return now; };
    callbacks.visit = [&run] { ++run.visits; };
    callbacks.warn = [&run](const ScanWarning &warning) { run.warnings.append(warning); };
    if (cancelAfter)
        callbacks.isCancelled = [&run, cancelAfter] { return cancelAfter(run.visits); };
    run.unit = AIToolScanner::scanUnit(rule, home, std::nullopt, callbacks);
    return run;
}

// Cuts the home and the slash after it from each path: with home /h, /h/.claude/x becomes
// .claude/x. A missing unit gives an empty list, so tests that care about the difference check the
// unit itself.
QStringList entryPaths(const std::optional<AIToolUnit> &unit, const QString &home)
{
    QStringList out;
    if (!unit)
        return out;
    for (const AIToolEntry &entry : unit->entries)
        out << entry.item.url.mid(home.size() + 1);
    return out;
}

QStringList warningPaths(const QList<ScanWarning> &warnings)
{
    QStringList out;
    for (const ScanWarning &warning : warnings)
        out << warning.path;
    return out;
}

// Nothing is running, and the process list was read and found empty. That differs from a list of
// std::nullopt, which means it could not be read and blocks the tools.
AIToolCachePolicy::Activity quiet()
{
    return {{}, QList<Signature>{}};
}

} // namespace

class AIToolScannerTest : public ::testing::Test
{
protected:
    // Members are initialised in the order they are declared, and each one here needs the one
    // before it, so the order must stay.
    QDateTime now = QDateTime::currentDateTimeUtc();
    AIToolHome fixture{now};
    QString home = fixture.home();
};

TEST_F(AIToolScannerTest, UnitKeepsOldEligibleItemsOnly)
{
    // The children of ~/.cache/claude: old files and folders qualify; fresh ones, locks,
    // empty files, folders with a fresh file and links do not.
    fixture.file(".cache/claude/a-old.zip", 60, 8000);
    fixture.file(".cache/claude/b-fresh.zip", 2);
    fixture.file(".cache/claude/c-empty.zip", 60, 0);
    fixture.file(".cache/claude/LOCKFILE", 60);
    fixture.file(".cache/claude/ShipItState.plist", 60);
    fixture.folder(".cache/claude/d-old-folder", 60);
    fixture.folder(".cache/claude/e-mixed", 60);
    fixture.file(".cache/claude/e-mixed/new", 1);
    policyMakeFolder(fixture.path(".cache/claude/f-only-folders/sub"));
    // The target qualifies by itself, so the link would show up in the result if the scan judged
    // it by what it points to.
    ASSERT_TRUE(policyMakeLink(fixture.path(".cache/claude/a-old.zip"), fixture.path(".cache/claude/g-link")));

    const UnitRun run = runUnit(builtIn("ai.claude.cache"), home, now);
    ASSERT_TRUE(run.unit);
    EXPECT_EQ(entryPaths(run.unit, home), (QStringList{".cache/claude/a-old.zip", ".cache/claude/d-old-folder"}));
    EXPECT_TRUE(run.warnings.isEmpty());

    const AIToolUnit &unit = *run.unit;
    EXPECT_EQ(unit.ruleID, "ai.claude.cache");
    EXPECT_EQ(unit.tool, AITool::claude);
    EXPECT_EQ(unit.title, localizedText("安装下载缓存"));
    EXPECT_EQ(unit.retentionText, QStringLiteral("超过 14 天"));
    EXPECT_EQ(unit.paths, QStringList{"~/.cache/claude"});
    EXPECT_FALSE(unit.blockedReason);
    const JunkItem &file = unit.entries[0].item;
    EXPECT_EQ(file.category, JunkCategory::developer);
    EXPECT_EQ(file.kind, ItemKind::file);
    EXPECT_EQ(file.risk, Risk::caution);
    EXPECT_EQ(file.ruleTitle, unit.title);
    // Allocated size depends on how the file system hands out blocks, so only a lower bound can be
    // checked.
    EXPECT_GE(file.allocatedSize, 8000);
    EXPECT_EQ(unit.entries[0].fileCount, 1);
    EXPECT_EQ(unit.entries[1].item.kind, ItemKind::directory);
    EXPECT_EQ(unit.entries[1].fileCount, 1);
    EXPECT_EQ(unit.bytes(), file.allocatedSize + unit.entries[1].item.allocatedSize);
}

TEST_F(AIToolScannerTest, AgeLimitIsInclusiveAtTheCutoff)
{
    fixture.file(".claude/debug/at.txt", 30);
    const QString justAfter = fixture.file(".claude/debug/after.txt", 30);
    // One second younger than 30 days, which is enough to keep the file out of the result.
    ASSERT_TRUE(policySetModified(justAfter, now.toSecsSinceEpoch() - 30 * 86400 + 1));
    // Dropping the milliseconds puts the cutoff on a whole second, so after.txt misses it by
    // exactly one second.
    const QDateTime exact = QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch(), Qt::UTC);
    const UnitRun run = runUnit(builtIn("ai.claude.logs"), home, exact);
    EXPECT_EQ(entryPaths(run.unit, home), QStringList{".claude/debug/at.txt"});
}

TEST_F(AIToolScannerTest, RecursiveLogsNeverFollowLinksAndKeepOtherFiles)
{
    // Found one level down and with an upper-case extension: this rule descends into folders and
    // ignores case when it matches names.
    fixture.file(".claude/debug/a/b.TXT", 60);
    fixture.file(".claude/debug/x.json", 60);
    fixture.file("elsewhere/outside.log", 60);
    ASSERT_TRUE(policyMakeLink(fixture.path("elsewhere"), fixture.path(".claude/debug/linked")));
    ASSERT_TRUE(policyMakeLink(fixture.path("elsewhere/outside.log"), fixture.path(".claude/debug/link.log")));

    const UnitRun run = runUnit(builtIn("ai.claude.logs"), home, now);
    EXPECT_EQ(entryPaths(run.unit, home), QStringList{".claude/debug/a/b.TXT"});
    EXPECT_TRUE(run.warnings.isEmpty());
}

TEST_F(AIToolScannerTest, CodexCommandLineLogsAreOldLogFilesDirectlyInItsLogFolder)
{
    // The command-line tool keeps its own logs in ~/.codex/log; the rest of ~/.codex stays.
    fixture.file("Library/Logs/com.openai.codex/app.log", 60);
    fixture.file(".codex/log/codex-tui.log", 60);
    fixture.file(".codex/log/fresh.log", 2);
    fixture.file(".codex/log/notes.txt", 60);
    fixture.file(".codex/log/nested/deep.log", 60);
    fixture.file(".codex/sessions/old.log", 60);
    fixture.file(".codex/history.log", 60);

    const UnitRun run = runUnit(builtIn("ai.codex.logs"), home, now);
    // The order is that of the rule's sources, not of the names: sorted by character, .codex would
    // come before Library.
    EXPECT_EQ(entryPaths(run.unit, home),
              (QStringList{"Library/Logs/com.openai.codex/app.log", ".codex/log/codex-tui.log"}));
    EXPECT_TRUE(run.warnings.isEmpty());
    ASSERT_TRUE(run.unit);
    EXPECT_EQ(run.unit->paths, (QStringList{"~/Library/Logs/com.openai.codex", "~/.codex/log"}));
    EXPECT_EQ(run.unit->reason, localizedText(QStringLiteral("超过 30 天的 Codex 应用诊断日志。")));
    // The scanner and the policy's own path check must agree, so each reported entry is put
    // through isEligible as well.
    for (const AIToolEntry &entry : run.unit->entries)
        EXPECT_TRUE(AIToolCachePolicy::isEligible(entry.item.url, builtIn("ai.codex.logs"), home))
            << entry.item.url.toStdString();
}

TEST_F(AIToolScannerTest, NothingQualifyingGivesNoUnitAndMissingRootsNoWarning)
{
    // Old enough, but its name does not match the rule; Cache.db in the next line is refused
    // because it is only a day old.
    fixture.file("Library/Caches/com.openai.codex/Cache.db.bak", 60);
    fixture.file("Library/Caches/com.openai.codex/Cache.db", 1);
    const UnitRun codex = runUnit(builtIn("ai.codex.cache"), home, now);
    EXPECT_FALSE(codex.unit);
    EXPECT_TRUE(codex.warnings.isEmpty());
    // No folder for this tool was created, and an absent root counts as nothing to report, not as
    // a problem.
    const UnitRun dsh = runUnit(builtIn("ai.dsh.logs"), home, now);
    EXPECT_FALSE(dsh.unit);
    EXPECT_TRUE(dsh.warnings.isEmpty());
}

TEST_F(AIToolScannerTest, RepeatsKeepTheFirstAndEnclosingEntriesGiveWay)
{
    fixture.folder("Library/Caches/Codex/Default/Cache", 60);
    fixture.folder("Library/Caches/Codex/Default/Cache/inner", 60);
    AIToolRule rule = builtIn("ai.codex.cache");
    // The first source encloses the second, and the third resolves to the second once the .. is
    // removed. Only the inner folder remains, so its bytes are not counted twice in the unit's
    // total.
    rule.sources = {Source::directory("Library/Caches/Codex/Default/Cache"),
                    Source::directory("Library/Caches/Codex/Default/Cache/inner"),
                    Source::directory("Library/Caches/Codex/Default/Cache/../Cache/inner")};
    const UnitRun run = runUnit(rule, home, now);
    EXPECT_EQ(entryPaths(run.unit, home), QStringList{"Library/Caches/Codex/Default/Cache/inner"});
}

TEST_F(AIToolScannerTest, ProtectedPlacesAndTheHomeAreNeverCandidates)
{
    fixture.folder(".ssh/cache", 60);
    fixture.folder("../home-sibling/Cache", 60);
    AIToolRule rule = builtIn("ai.claude.cache");
    // Three places that must be refused whatever their age: a protected folder, the home itself,
    // and a folder reached by leaving the home through .. parts. They are dropped without a
    // warning.
    rule.sources = {Source::directory(".ssh/cache"), Source::directory("."),
                    Source::directory("../home-sibling/Cache")};
    const UnitRun run = runUnit(rule, home, now);
    EXPECT_FALSE(run.unit);
    EXPECT_TRUE(run.warnings.isEmpty());
}

TEST_F(AIToolScannerTest, CancellingDuringAFolderWalkKeepsWhatWasFound)
{
    fixture.file(".cache/claude/a.zip", 60);
    for (int i = 0; i < 5; ++i)
        fixture.file(QStringLiteral(".cache/claude/b-folder/f%1").arg(i), 60);
    fixture.file(".cache/claude/c.zip", 60);
    // Visits: a.zip, then b-folder and its walk; stop inside the walk.
    const UnitRun run = runUnit(builtIn("ai.claude.cache"), home, now, [](int visits) { return visits >= 3; });
    EXPECT_EQ(entryPaths(run.unit, home), QStringList{".cache/claude/a.zip"});
    EXPECT_TRUE(run.warnings.isEmpty());
}

TEST_F(AIToolScannerTest, UnreadableFoldersBecomeWarningsForAnOrdinaryUser)
{
    const QString partial = fixture.folder(".cache/claude/partial", 60);
    const QString locked = policyMakeFolder(partial + "/locked");
    fixture.file(".claude/debug/ok.log", 60);
    const QString lockedLogs = policyMakeFolder(fixture.path(".claude/debug/sealed"));
    fixture.file(".claude/debug/sealed/hidden.log", 60);
    // Has to run before the two folders are locked, because opening the tree afterwards could give
    // the permissions back.
    openTreeForEveryone(fixture.root());
    QFile::setPermissions(locked, QFileDevice::Permissions());
    QFile::setPermissions(lockedLogs, QFileDevice::Permissions());

    // The superuser can read folders regardless of permission bits, so the scans run as another
    // user. Their four results are joined into one byte string to be handed back.
    const auto answer = runAsNobody([&] {
        const UnitRun cache = runUnit(builtIn("ai.claude.cache"), home, now);
        const UnitRun logs = runUnit(builtIn("ai.claude.logs"), home, now);
        return (QStringList{entryPaths(cache.unit, home).join(','), warningPaths(cache.warnings).join(','),
                            entryPaths(logs.unit, home).join(','), warningPaths(logs.warnings).join(',')})
            .join('|')
            .toUtf8();
    });
    // Restored before the skip below can leave the test, so the folders do not stay locked.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile::setPermissions(lockedLogs, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!answer)
        GTEST_SKIP() << "cannot check as an unprivileged user";
    // The cache warning names the candidate folder, not the locked one inside it, and the
    // candidate is dropped because its content is not fully known. The log scan keeps ok.log and
    // names the sealed folder itself.
    EXPECT_EQ(QString::fromUtf8(*answer), QStringList({"", partial, ".claude/debug/ok.log", lockedLogs}).join('|'));
}

TEST_F(AIToolScannerTest, ScanMarksInstalledAndBlockedToolsAndReportsEachRule)
{
    fixture.fillAllTools();
    AIToolScanner::ScanOptions options;
    // One tool is reported as running while the process list is readable and empty, so only that
    // tool is blocked.
    options.activity = AIToolCachePolicy::Activity{{QStringLiteral("com.deepseek.dsh")}, QList<Signature>{}};
    QList<AIToolScanProgress> events;
    options.progress = [&](const AIToolScanProgress &p) { events.append(p); };
    const AIToolScanReport report = AIToolScanner::scan(home, options);

    QStringList ids;
    for (const AIToolUnit &unit : report.units)
        ids << unit.ruleID;
    EXPECT_EQ(ids, (QStringList{"ai.codex.cache", "ai.codex.logs", "ai.claude.cache", "ai.claude.logs"}));
    EXPECT_TRUE(report.states[AITool::codex].installed);
    EXPECT_FALSE(report.states[AITool::codex].blockedReason);
    ASSERT_TRUE(report.states[AITool::dsh].blockedReason);
    EXPECT_TRUE(report.states[AITool::dsh].blockedReason->contains("com.deepseek.dsh"));
    EXPECT_FALSE(report.wasCancelled);
    // Seven rules with a start and an end event each make 14; visits may add more.
    EXPECT_EQ(events.size() >= 14, true);
    EXPECT_EQ(events.last().completedUnits, 7);
    EXPECT_EQ(events.last().totalUnits, 7);
    // Only the claude cache keeps its lock; the fresh Codex log stays.
    const AIToolUnit &logs = report.units[1];
    EXPECT_EQ(entryPaths(logs, home), QStringList{"Library/Logs/com.openai.codex/old.log"});
    EXPECT_EQ(entryPaths(report.units[2], home), QStringList{".cache/claude/claude-2.0.1.zip"});
}

TEST_F(AIToolScannerTest, ScanWithoutToolsOrAlreadyCancelled)
{
    AIToolScanner::ScanOptions options;
    options.activity = quiet();
    QList<AIToolScanProgress> events;
    options.progress = [&](const AIToolScanProgress &p) { events.append(p); };
    const AIToolScanReport empty = AIToolScanner::scan(home, options);
    EXPECT_TRUE(empty.units.isEmpty());
    // With nothing to visit, only the start and end events remain: rule i sends events 2i and 2i +
    // 1, with i and then i + 1 rules completed.
    ASSERT_EQ(events.size(), 14);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(events[2 * i].completedUnits, i);
        EXPECT_EQ(events[2 * i + 1].completedUnits, i + 1);
        EXPECT_EQ(events[2 * i + 1].visitedEntries, 0);
    }
    // Event 4 is the start of the third rule, the claude cache.
    EXPECT_EQ(events[4].currentTitle, localizedText("安装下载缓存"));
    EXPECT_EQ(empty.states.size(), 3);
    for (const AIToolToolState &state : empty.states)
        EXPECT_EQ(state, AIToolToolState{});

    fixture.fillAllTools();
    // The progress callback in the same options still appends to this list, so the events of the
    // first scan must go.
    events.clear();
    options.isCancelled = [] { return true; };
    const AIToolScanReport cancelled = AIToolScanner::scan(home, options);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(cancelled.units.isEmpty());
    EXPECT_TRUE(cancelled.wasCancelled);
    // The tool states are filled in even when the scan is cancelled before its first rule.
    EXPECT_TRUE(cancelled.states[AITool::claude].installed);
}

TEST_F(AIToolScannerTest, UnreadableProcessListBlocksEveryInstalledTool)
{
    fixture.fillAllTools();
    AIToolScanner::ScanOptions options;
    options.activity = AIToolCachePolicy::Activity{{}, std::nullopt};
    const AIToolScanReport report = AIToolScanner::scan(home, options);
    EXPECT_TRUE(report.units.isEmpty());
    for (const AIToolToolState &state : report.states)
        EXPECT_EQ(state.blockedReason, localizedText("无法确认相关工具的运行状态，已跳过；请稍后重新扫描。"));
}

TEST_F(AIToolScannerTest, VisitProgressIsThrottledByTheMonotonicClock)
{
    for (int i = 0; i < 6; ++i)
        fixture.file(QStringLiteral(".claude/debug/f%1.log").arg(i), 60);
    // A simulated clock that advances only when read makes the throttling independent of how fast
    // the machine is.
    qint64 clock = 0;
    AIToolScanner::ScanOptions options;
    options.activity = quiet();
    options.rules = {builtIn("ai.claude.logs")};
    // Each reading of the clock moves it 90 ms: roughly every third visit may report.
    options.uptimeMs = [&clock] { return clock += 90; };
    QList<AIToolScanProgress> events;
    options.progress = [&](const AIToolScanProgress &p) { events.append(p); };
    AIToolScanner::scan(home, options);
    ASSERT_GE(events.size(), 3);
    EXPECT_EQ(events.first().visitedEntries, 0);
    // The closing event carries the full count, even if the last visits were not reported one by
    // one.
    EXPECT_EQ(events.last().visitedEntries, 6);
    // Start and end, plus throttled visits: never one per visit.
    EXPECT_LT(events.size(), 2 + 6);
    EXPECT_GT(events.size(), 2);
}
