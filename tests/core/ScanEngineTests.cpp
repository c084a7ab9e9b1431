/*
 * Drives the scan engine through fixture rules and fake stages, and checks the progress events,
 * the final report and the limits it puts on its work. FakeWorld supplies the environment: clock,
 * sandbox state, process table and four stages that record their arguments and return one item
 * each. Recorded is the event sink that keeps what the engine emits, so a test can compare the
 * event sequence with the returned report. The later tests run the same scan through a task on
 * another thread, where the callbacks belong to the owner's thread. Rule walks use real files in a
 * temporary home, while the fake stages touch no disk.
 */
#include "Services/ScanEngine.h"

#include "Platform/Paths.h"
#include "support/EngineFixtures.h"
#include "support/EventDrain.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

using namespace EngineFixtures;

namespace {

// The arguments of one stage run. Each stage fills in the fields it receives and leaves the others
// at their defaults, so a zero or an empty list here can also mean that the stage has no such
// argument.
struct StageCall
{
    explicit StageCall(QString name) : stage(std::move(name)) { }

    QString stage;
    QStringList roots;
    qint64 minimumSize = 0;
    qint64 maximumFiles = 0;
    QList<CustomScanRule> rules;
    QString home;
    bool includeContainers = false;
    int limit = 0;
};

// Builds an item without looking at the disk, so the path need not exist. The rule id "stage"
// keeps these items apart from rule finds, for example when a test filters on the "dev." prefix.
JunkItem stageItem(const QString &path, qint64 size, JunkCategory category)
{
    JunkItem item;
    item.id = QUuid::createUuid();
    item.url = path;
    item.allocatedSize = size;
    item.category = category;
    item.ruleID = QStringLiteral("stage");
    return item;
}

// A scan environment with a hand-driven clock, a chosen sandbox state and recording stages.
struct FakeWorld
{
    // Seconds as the engine sees them. The value moves only when a test changes it, so a scan that
    // leaves it alone emits no throttled events between the start and the end of a rule or stage.
    double clock = 100.0;
    // Runs before the clock value is returned, so a test can count the reads or act at an exact
    // point inside a walk.
    std::function<void()> onClockRead;
    bool sandboxed = false;
    // Grows over all scans that share this world. A test that scans repeatedly has to clear it if
    // it wants to count the calls of a single scan.
    std::vector<StageCall> calls;
    // What each stage does with the hooks before it returns its items.
    std::function<void(const QString &stage, const ScanHooks &)> stageBody;
    // Stage items lie under this root, outside the temporary home, so they do not nest with what
    // the rules find there.
    QString itemRoot = QStringLiteral("/fake");
    // The process table each scan reads (absent: unreadable), and how often it was read.
    std::optional<QList<ProcessInfo>> processes = QList<ProcessInfo>();
    int snapshotsTaken = 0;

    // The lambdas hold a pointer to this world, so it must outlive each engine built from the
    // result. Because they read the fields at call time, a test can still change the clock, the
    // process table or the stage body after the engine exists.
    ScanEngine::Environment environment()
    {
        ScanEngine::Environment env;
        env.uptime = [this] {
            if (onClockRead)
                onClockRead();
            return clock;
        };
        env.isSandboxed = [this] { return sandboxed; };
        // Counts the reading and builds a new snapshot from the current table. An empty list means
        // that nothing runs, while an absent one means that the table could not be read.
        env.processSnapshot = [this] {
            ++snapshotsTaken;
            return ProcessSnapshot(processes, {});
        };
        // Shared tail of the four stages: record the call, run the test's body, then return one
        // item. The stage lambdas capture it by value because this local is gone once
        // environment() returns.
        const auto run = [this](StageCall call, JunkCategory category, const ScanHooks &hooks) {
            calls.push_back(call);
            if (stageBody)
                stageBody(call.stage, hooks);
            // The call is already in the list here, so the first stage run gets 1000 bytes, the
            // second 2000 and the fourth 4000. Distinct sizes let a wrong sum show up. The item is
            // returned even if the body saw a cancellation.
            return ScanOutcome{{stageItem(itemRoot + QLatin1Char('/') + call.stage, 1000 * qint64(calls.size()),
                                          category)},
                               {}};
        };
        env.stages.largeFiles = [run](const ScanSettings &settings, const ScanHooks &hooks) {
            StageCall call{QStringLiteral("large")};
            call.roots = settings.largeFileRoots;
            return run(call, JunkCategory::bigFile, hooks);
        };
        env.stages.duplicates = [run](const QStringList &roots, qint64 minimumSize, qint64 maximumFiles,
                                      const ScanHooks &hooks) {
            StageCall call{QStringLiteral("duplicates")};
            call.roots = roots;
            call.minimumSize = minimumSize;
            call.maximumFiles = maximumFiles;
            return run(call, JunkCategory::duplicate, hooks);
        };
        env.stages.customFolders = [run](const QList<CustomScanRule> &rules, const QString &home,
                                         const ScanHooks &hooks) {
            StageCall call{QStringLiteral("custom")};
            call.rules = rules;
            call.home = home;
            return run(call, JunkCategory::cache, hooks);
        };
        env.stages.leftovers = [run](const QString &home, bool includeContainers, int limit, const ScanHooks &hooks) {
            StageCall call{QStringLiteral("leftovers")};
            call.home = home;
            call.includeContainers = includeContainers;
            call.limit = limit;
            return run(call, JunkCategory::leftover, hooks);
        };
        return env;
    }
};

// Collects the events of one scan. The sink writes into this object through a pointer, so the
// object has to stay in place and alive until the scan ends.
struct Recorded
{
    std::vector<ScanProgress> progress;
    std::optional<ScanReport> report;
    // Turns false when anything, progress or a second report, follows the first report.
    bool reportWasLast = true;

    ScanEngine::EventSink sink()
    {
        return [this](const ScanEngine::Event &event) {
            // Tested before the event is stored, so the first report does not count as following
            // itself.
            if (report)
                reportWasLast = false;
            if (const auto *p = std::get_if<ScanProgress>(&event))
                progress.push_back(*p);
            else
                report = std::get<ScanReport>(event);
        };
    }

    // Converts to UTF-8 std::string so that whole sequences can be compared in one expectation and
    // print readably when they differ.
    std::vector<std::string> titles() const
    {
        std::vector<std::string> out;
        for (const ScanProgress &p : progress)
            out.push_back(p.currentRuleTitle.toStdString());
        return out;
    }
};

// Settings that make all four stages run. The second custom rule is switched off, so a test can
// tell whether the engine filters the list before it calls the stage.
ScanSettings allStages()
{
    ScanSettings settings;
    settings.largeFileRoots = {QStringLiteral("/roots/Downloads")};
    settings.duplicateRoots = {QStringLiteral("/roots/a"), QStringLiteral("/roots/b")};
    settings.scanAppLeftovers = true;
    settings.includeContainers = true;
    settings.customScanRules = {
        CustomScanRule{QUuid::createUuid(), QStringLiteral("/h/one"), 3, true},
        CustomScanRule{QUuid::createUuid(), QStringLiteral("/h/off"), 0, false},
        CustomScanRule{QUuid::createUuid(), QStringLiteral("/h/two"), 0, true},
    };
    return settings;
}

// Each test gets its own temporary home and world. The member order matters: home is initialised
// from dir, so dir must be declared first, and the folder is deleted when the fixture goes away.
class ScanEngineTests : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString home = dir.path();
    FakeWorld world;

    QString at(const QString &relative) const { return home + QLatin1Char('/') + relative; }

    // Makes a one-pattern rule through the shared fixture helper and then sets its requirement.
    // Patterns start with "~", which the engine resolves against the home it was constructed with.
    ScanRule ruleFor(const QString &id, const QString &pattern, RuleRequirement requirement = RuleRequirement::none)
    {
        ScanRule r = rule(id, {pattern});
        r.requirement = requirement;
        return r;
    }
};

} // namespace

// Runs four rules and all four stages on a clock that stands still, which leaves exactly one start
// and one end event for each part that runs, plus the closing event: 7 * 2 + 1 = 15.
TEST_F(ScanEngineTests, EventsMarkEveryRuleAndStageInOrderAndEndWithTheFinalSums)
{
    writeFile(at(QStringLiteral("Library/Caches/a/data")), 8192);
    writeFile(at(QStringLiteral(".cache/b/data")), 4096);
    writeFile(at(QStringLiteral("Library/Caches/fda/data")), 4096);
    // The root rule and the full-disk-access rule point at the same folder. Only the second may
    // report it, so a root rule that slipped through would show up in the titles and in the
    // totals.
    const QList<ScanRule> rules{
        ruleFor(QStringLiteral("r.a"), QStringLiteral("~/Library/Caches/a")),
        ruleFor(QStringLiteral("r.root"), QStringLiteral("~/Library/Caches/fda"), RuleRequirement::root),
        ruleFor(QStringLiteral("r.fda"), QStringLiteral("~/Library/Caches/fda"), RuleRequirement::fda),
        ruleFor(QStringLiteral("r.b"), QStringLiteral("~/.cache/b")),
    };
    const ScanSettings settings = allStages();
    ScanEngine engine(home, world.environment());
    Recorded recorded;
    const ScanReport report = engine.performScan(rules, settings, nullptr, recorded.sink());

    const std::string a = rules[0].title.toStdString();
    const std::string fda = rules[2].title.toStdString();
    const std::string b = rules[3].title.toStdString();
    EXPECT_EQ(recorded.titles(),
              (std::vector<std::string>{a, a, fda, fda, b, b, "大文件", "大文件", "重复文件", "重复文件", "自定义扫描",
                                        "自定义扫描", "应用残留", "应用残留", ""}));
    // Three rules and four stages: the root rule is dropped before counting, so it does not leave
    // the progress short of its total.
    const qint64 total = 3 + 4;
    // Leaves out the closing event, which has its own expectations below. Adding to i instead of
    // subtracting from the unsigned size keeps an empty list from wrapping around.
    for (size_t i = 0; i + 1 < recorded.progress.size(); ++i) {
        const ScanProgress &p = recorded.progress[i];
        EXPECT_EQ(p.totalRules, total);
        // Events come in pairs, so event 4 starts the third part with 4 / 2 + 0 = 2 completed, and
        // event 5 ends it with 5 / 2 + 1 = 3.
        EXPECT_EQ(p.completedRules, qint64(i / 2 + i % 2)) << i; // start: n, end: n + 1
        EXPECT_TRUE(p.stageStartedAt.has_value());
        if (i % 2 == 0) {
            EXPECT_EQ(p.visitedEntries, 0) << i;
        }
    }
    // The rule's end event counts its candidate and the entries its walk met.
    EXPECT_EQ(recorded.progress[1].visitedEntries, 2);
    EXPECT_EQ(recorded.progress[1].foundItems, 1);
    EXPECT_EQ(recorded.progress[1].reclaimedBytes, allocatedSize(at(QStringLiteral("Library/Caches/a/data"))));
    EXPECT_EQ(recorded.progress[0].foundItems, 0);

    // The closing event belongs to no rule or stage, so it has no title, no visits and no start
    // time. Its sums come from the final items, not from the raw finds.
    const ScanProgress &last = recorded.progress.back();
    EXPECT_EQ(last.completedRules, total);
    EXPECT_EQ(last.totalRules, total);
    EXPECT_EQ(last.visitedEntries, 0);
    EXPECT_EQ(last.stageStartedAt, std::nullopt);
    EXPECT_EQ(last.foundItems, report.items.size());
    qint64 sum = 0;
    for (const JunkItem &item : report.items)
        sum += item.allocatedSize;
    EXPECT_EQ(last.reclaimedBytes, sum);

    ASSERT_TRUE(recorded.report);
    EXPECT_TRUE(recorded.reportWasLast);
    EXPECT_EQ(recorded.report->items, report.items);
    // One item for each rule that ran and one for each stage.
    EXPECT_EQ(report.items.size(), 3 + 4);
    EXPECT_EQ(report.scope, ScanScope::disk);
    EXPECT_FALSE(report.wasCancelled);
    EXPECT_GE(report.duration, 0);

    // The stages get their fixed arguments.
    ASSERT_EQ(world.calls.size(), 4u);
    EXPECT_EQ(world.calls[0].stage, QStringLiteral("large"));
    EXPECT_EQ(world.calls[0].roots, settings.largeFileRoots);
    EXPECT_EQ(world.calls[1].roots, settings.duplicateRoots);
    EXPECT_EQ(world.calls[1].minimumSize, 1'048'576);
    EXPECT_EQ(world.calls[1].maximumFiles, 100'000);
    // The switched-off rule is removed by the engine and the order of the other two is kept, so
    // the stage itself need not look at the flag.
    EXPECT_EQ(world.calls[2].rules, (QList<CustomScanRule>{settings.customScanRules[0], settings.customScanRules[2]}));
    EXPECT_EQ(world.calls[2].home, home);
    EXPECT_EQ(world.calls[3].home, home);
    EXPECT_TRUE(world.calls[3].includeContainers);
    EXPECT_EQ(world.calls[3].limit, 300);
}

// Of three rules, the sandbox leaves one: the root rule is dropped as elsewhere, and the
// full-disk-access rule goes as well. The default settings name no roots and enable no stage, so
// the total is 1.
TEST_F(ScanEngineTests, ASandboxDropsFullDiskAccessRulesAndNarrowsTheScope)
{
    writeFile(at(QStringLiteral("Library/Caches/fda/data")));
    const QList<ScanRule> rules{
        ruleFor(QStringLiteral("r.root"), QStringLiteral("~/Library/Caches/fda"), RuleRequirement::root),
        ruleFor(QStringLiteral("r.fda"), QStringLiteral("~/Library/Caches/fda"), RuleRequirement::fda),
        ruleFor(QStringLiteral("r.none"), QStringLiteral("~/Library/Caches/none")),
    };
    world.sandboxed = true;
    ScanEngine engine(home, world.environment());
    Recorded recorded;
    const ScanReport report = engine.performScan(rules, ScanSettings(), nullptr, recorded.sink());
    EXPECT_EQ(recorded.titles(),
              (std::vector<std::string>{rules[2].title.toStdString(), rules[2].title.toStdString(), ""}));
    EXPECT_EQ(recorded.progress.back().totalRules, 1);
    EXPECT_EQ(recorded.progress.back().completedRules, 1);
    EXPECT_EQ(report.scope, ScanScope::user);
    EXPECT_TRUE(report.items.isEmpty());
    EXPECT_EQ(report.warnings.size(), 1); // the missing literal place of the kept rule
    EXPECT_TRUE(world.calls.empty());

    // Nothing kept and no stage: only the last progress event and the report.
    Recorded empty;
    engine.performScan({rules[0], rules[1]}, ScanSettings(), nullptr, empty.sink());
    EXPECT_EQ(empty.titles(), std::vector<std::string>{""});
    EXPECT_EQ(empty.progress.back().totalRules, 0);
    EXPECT_TRUE(empty.report.has_value());
}

// Checks the minimum gap of 0.2 s between progress events inside a rule or stage. Start and end
// events ignore the gap, and each start begins a new interval.
TEST_F(ScanEngineTests, ProgressFromInsideWalksIsThrottledByTheUptimeClock)
{
    // A rule whose walk meets many entries while the clock stands still: exactly two events.
    for (int i = 0; i < 40; ++i)
        writeFile(at(QStringLiteral("Library/Caches/many/f%1").arg(i)));
    ScanSettings settings;
    settings.largeFileRoots = {QStringLiteral("/roots")};
    settings.duplicateRoots = {QStringLiteral("/roots")};

    // The clock stands at 5 during the rule and jumps to 10 when the large-file stage starts;
    // that stage then reports visits at chosen moments and the duplicate stage heartbeats.
    // (Quarter steps keep the arithmetic exact.)
    world.stageBody = [this](const QString &stage, const ScanHooks &hooks) {
        if (stage == QStringLiteral("large")) {
            // The stage starts at 10.0, so 10.125 and 10.1875 are too early and 10.25 emits.
            // Counting again from there, 10.375 and 10.4375 are 0.125 and 0.1875 later and stay
            // quiet, and 10.5 emits. The visit at 10.625 shows up only in the end event.
            for (const double t : {10.125, 10.1875, 10.25, 10.375, 10.4375, 10.5, 10.625}) {
                world.clock = t;
                hooks.visit();
            }
        } else {
            // A heartbeat can emit an event but does not raise the visit count, which is why the
            // duplicate stage shows 0 throughout. From its start at 10.625, only 10.875 is at
            // least 0.2 s later.
            for (const double t : {10.75, 10.8125, 10.875}) {
                world.clock = t;
                hooks.heartbeat();
            }
        }
    };
    ScanEngine engine(home, world.environment());
    Recorded recorded;
    const ScanRule many = ruleFor(QStringLiteral("r.many"), QStringLiteral("~/Library/Caches/many"));
    // Set before the scan starts, so that the rule's start event and all its visits see the same
    // time.
    world.clock = 5.0;
    const ScanEngine::EventSink record = recorded.sink();
    const ScanEngine::EventSink sink = [&](const ScanEngine::Event &event) {
        record(event);
        // This holds for the rule's end event and also for the large-file stage's start and inner
        // events. Setting the clock back during that stage does no harm, because its body sets the
        // time again before each visit.
        if (const auto *p = std::get_if<ScanProgress>(&event); p && p->completedRules == 1)
            world.clock = 10.0;
    };
    engine.performScan({many}, settings, nullptr, sink);

    std::vector<std::pair<std::string, qint64>> shape;
    for (const ScanProgress &p : recorded.progress)
        shape.emplace_back(p.currentRuleTitle.toStdString(), p.visitedEntries);
    const std::string rule = many.title.toStdString();
    EXPECT_EQ(shape, (std::vector<std::pair<std::string, qint64>>{
                         {rule, 0},
                         {rule, 41}, // the candidate and its 40 files, and nothing in between
                         {"大文件", 0},
                         {"大文件", 3}, // at 10.25: the first moment 0.2 s after the stage's own start
                         {"大文件", 6}, // at 10.5
                         {"大文件", 7},
                         {"重复文件", 0}, // starts at 10.625
                         {"重复文件", 0}, // the heartbeat at 10.875
                         {"重复文件", 0},
                         {"", 0},
                     }));
    EXPECT_EQ(recorded.progress[1].completedRules, recorded.progress[0].completedRules + 1);
}

// The outer rule finds "app" and "private", the inner one finds "app/inner". The exclusion then
// removes "private", and of the two nested finds the inner one stays and the enclosing "app" goes,
// leaving one item.
TEST_F(ScanEngineTests, ExclusionsAndNestingApplyOnlyToTheFinalItems)
{
    writeFile(at(QStringLiteral("Library/Caches/app/inner/data")), 8192);
    writeFile(at(QStringLiteral("Library/Caches/app/other")), 4096);
    writeFile(at(QStringLiteral("Library/Caches/private/data")), 4096);
    const QList<ScanRule> rules{
        ruleFor(QStringLiteral("r.outer"), QStringLiteral("~/Library/Caches/*")),
        ruleFor(QStringLiteral("r.inner"), QStringLiteral("~/Library/Caches/app/inner")),
    };
    ScanSettings settings;
    settings.exclusions = {ScanExclusion{QUuid::createUuid(), at(QStringLiteral("Library/Caches/private")), true}};
    ScanEngine engine(home, world.environment());
    Recorded recorded;
    const ScanReport report = engine.performScan(rules, settings, nullptr, recorded.sink());

    QStringList found;
    for (const JunkItem &item : report.items)
        found << item.url;
    EXPECT_EQ(found, QStringList{at(QStringLiteral("Library/Caches/app/inner"))});
    // Before the last event the raw items count: app, private, then inner.
    EXPECT_EQ(recorded.progress[1].foundItems, 2);
    EXPECT_EQ(recorded.progress[3].foundItems, 3);
    EXPECT_EQ(recorded.progress.back().foundItems, 1);
    EXPECT_EQ(recorded.progress.back().reclaimedBytes, report.items.at(0).allocatedSize);
}

// The session's log directly in the home folder frees nothing while a process writes it: it
// is offered only when no process holds it open, never when that cannot be told.
TEST_F(ScanEngineTests, SessionLogsHeldOpenAreNotOffered)
{
    for (const char *name : {".xsession-errors", ".xsession-errors.old"})
        writeFile(at(QString::fromUtf8(name)), 4096);
    writeFile(at(QStringLiteral("Library/Caches/app/data")), 4096);
    const QList<ScanRule> rules{ruleFor(QStringLiteral("log.xsession"), QStringLiteral("~/.xsession-errors*")),
                                ruleFor(QStringLiteral("r.cache"), QStringLiteral("~/Library/Caches/*"))};
    struct Case
    {
        // The answer for the current log: held, free, or absent when it cannot be told. An absent
        // answer has to give the same result as held.
        std::optional<bool> held;
        QStringList found;
    };
    const QString cache = QStringLiteral("Library/Caches/app");
    for (const Case &c :
         {Case{true, {".xsession-errors.old", cache}}, Case{std::nullopt, {".xsession-errors.old", cache}},
          Case{false, {".xsession-errors", ".xsession-errors.old", cache}}}) {
        SCOPED_TRACE(c.held ? (*c.held ? "held" : "free") : "unknown");
        ScanEngine::Environment env = world.environment();
        QStringList asked;
        int readings = 0;
        // Replaces the lookup for this case only. The answers must be in the order of the paths,
        // one for each, and the ".old" log is reported free in every case so that it serves as the
        // control.
        env.heldOpen = [&](const QStringList &paths) {
            ++readings;
            QList<std::optional<bool>> answers;
            for (const QString &path : paths) {
                // Cuts off the home folder and the slash after it, leaving the relative name.
                asked << path.mid(home.size() + 1);
                answers << (path.endsWith(QLatin1String(".old")) ? std::optional<bool>(false) : c.held);
            }
            return answers;
        };
        const ScanReport report = ScanEngine(home, env).performScan(rules, ScanSettings(), nullptr, {});
        QStringList found;
        for (const JunkItem &item : report.items)
            found << item.url.mid(home.size() + 1);
        // Sorting makes the comparison independent of the order of the finds. The dot sorts before
        // "L", so the two logs come ahead of the cache folder.
        found.sort();
        EXPECT_EQ(found, c.found);
        // Only what lies directly in the home folder is looked up.
        asked.sort();
        EXPECT_EQ(asked, (QStringList{".xsession-errors", ".xsession-errors.old"}));
        EXPECT_EQ(readings, 1); // both from one reading of the table
    }
}

// Stops a scan in the middle of a rule in two ways, by the token and by a consumer that has gone
// away, and expects the same result from both: complete candidates stay, the half-walked one is
// dropped, and no later rule or stage starts.
TEST_F(ScanEngineTests, CancellingInsideTheSecondRuleKeepsWhatWasFoundAndRunsNoStage)
{
    const QList<ScanRule> rules{
        ruleFor(QStringLiteral("r1"), QStringLiteral("~/Library/Caches/one")),
        rule(QStringLiteral("r2"),
             {QStringLiteral("~/Library/Caches/two-small"), QStringLiteral("~/Library/Caches/two-big")}),
        ruleFor(QStringLiteral("r3"), QStringLiteral("~/Library/Caches/three")),
        ruleFor(QStringLiteral("r4"), QStringLiteral("~/Library/Caches/four")),
        ruleFor(QStringLiteral("r5"), QStringLiteral("~/Library/Caches/five")),
    };
    for (const char *name : {"one", "two-small", "three", "four", "five"})
        writeFile(at(QStringLiteral("Library/Caches/%1/data").arg(QLatin1String(name))));
    for (int i = 0; i < 30; ++i)
        writeFile(at(QStringLiteral("Library/Caches/two-big/f%1").arg(i)));

    for (const bool byToken : {true, false}) {
        SCOPED_TRACE(byToken ? "token" : "consumer gone");
        auto token = CancellationToken::make();
        std::atomic<bool> consumerGone = false;
        world.calls.clear();
        // Each clock read after the second rule's start is one visited entry of that rule:
        // two-small (1), its file (2), two-big (3), then its walk; stop at the 10th entry.
        int visitsInSecondRule = -1;
        world.onClockRead = [&] {
            // Entries 1 to 3 are the small folder, its file and the big folder, so the 10th is the
            // seventh of the 30 files. The stop therefore comes well before the big folder has
            // been measured.
            if (visitsInSecondRule >= 0 && ++visitsInSecondRule == 10) {
                if (byToken)
                    token->cancel();
                else
                    consumerGone = true;
            }
        };
        Recorded recorded;
        ScanEngine::EventSink sink = [&](const ScanEngine::Event &event) {
            // Builds a new sink for each event, which works because the state lives in the
            // recorder and not in the sink.
            recorded.sink()(event);
            // Zero visits together with the rule's title marks its start event. The last condition
            // keeps a later event from starting the count again.
            if (const auto *p = std::get_if<ScanProgress>(&event);
                p && p->currentRuleTitle == rules[1].title && p->visitedEntries == 0 && visitsInSecondRule < 0)
                visitsInSecondRule = 0;
        };
        ScanEngine engine(home, world.environment());
        const ScanReport report =
            engine.performScan(rules, allStages(), token, sink, [&] { return consumerGone.load(); });

        EXPECT_TRUE(report.wasCancelled);
        QStringList found;
        for (const JunkItem &item : report.items)
            found << Paths::lastComponent(item.url);
        found.sort();
        EXPECT_EQ(found, (QStringList{QStringLiteral("one"), QStringLiteral("two-small")}));
        EXPECT_TRUE(world.calls.empty());
        const std::string first = rules[0].title.toStdString();
        const std::string second = rules[1].title.toStdString();
        // The interrupted rule still gets its end event, so each start has a partner, but its
        // completed count stays at 1 because the rule did not finish. The total keeps all nine
        // planned parts.
        EXPECT_EQ(recorded.titles(), (std::vector<std::string>{first, first, second, second, ""}));
        EXPECT_EQ(recorded.progress[3].completedRules, 1);
        EXPECT_EQ(recorded.progress.back().completedRules, 1);
        EXPECT_EQ(recorded.progress.back().totalRules, 5 + 4);
        EXPECT_EQ(recorded.progress.back().foundItems, 2);
    }
}

// Runs one rule and one stage through a task. The expectations inside the callbacks check two
// things at once: that they run on the application's thread, and that no progress arrives after
// the report.
TEST_F(ScanEngineTests, AScanTaskDeliversTheEventsInOrderOnItsOwnersThread)
{
    writeFile(at(QStringLiteral("Library/Caches/a/data")));
    const QList<ScanRule> rules{ruleFor(QStringLiteral("r.a"), QStringLiteral("~/Library/Caches/a"))};
    ScanSettings settings;
    settings.scanAppLeftovers = true;
    ScanEngine engine(home, world.environment());

    QObject owner;
    ScanEngine::Task task(&owner);
    std::vector<ScanProgress> progress;
    std::optional<ScanReport> report;
    task.onProgress([&](const ScanProgress &p) {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        EXPECT_FALSE(report.has_value());
        progress.push_back(p);
    });
    task.onFinished([&](const ScanReport &r) {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        report = r;
    });
    engine.start(task, rules, settings);
    // Waiting this way processes events, which lets the callbacks run on this thread. The timeout
    // turns a lost report into a failed test instead of a hang.
    ASSERT_TRUE(QTest::qWaitFor([&] { return report.has_value(); }, 30'000));
    EXPECT_TRUE(task.isFinished());
    EXPECT_FALSE(report->wasCancelled);
    EXPECT_EQ(report->items.size(), 2);
    // Two events for the rule, two for the leftovers stage and the closing one. The fake clock
    // does not move, so no throttled event can change the count. Index 2 is the stage's start.
    ASSERT_EQ(progress.size(), 5u);
    EXPECT_EQ(progress[2].currentRuleTitle, QStringLiteral("应用残留"));
    EXPECT_EQ(progress.back().currentRuleTitle, QString());
    EXPECT_EQ(progress.back().completedRules, 2);
}

// The stage loops until it sees the stop, so the test can only end if both cancel() and the task's
// destructor reach the hooks of the running scan.
TEST_F(ScanEngineTests, CancellingOrDestroyingAScanTaskStopsTheWork)
{
    // A stage that only ends when the scan is stopped.
    std::atomic<bool> sawStop = false;
    std::atomic<int> visits = 0;
    world.stageBody = [&](const QString &, const ScanHooks &hooks) {
        while (!hooks.isCancelled()) {
            hooks.visit();
            ++visits;
            QThread::yieldCurrentThread();
        }
        sawStop = true;
    };
    ScanSettings settings;
    settings.scanAppLeftovers = true;
    ScanEngine engine(home, world.environment());
    QObject owner;

    {
        ScanEngine::Task task(&owner);
        std::optional<ScanReport> report;
        task.onFinished([&](const ScanReport &r) { report = r; });
        engine.start(task, {}, settings);
        // Waits until the stage is really at work, so the cancellation hits a running stage and
        // not a scan that has yet to begin.
        while (visits < 100)
            QThread::yieldCurrentThread();
        task.cancel();
        ASSERT_TRUE(QTest::qWaitFor([&] { return report.has_value(); }, 30'000));
        EXPECT_TRUE(report->wasCancelled);
        EXPECT_EQ(report->items.size(), 1); // the stage's item still comes
        EXPECT_TRUE(sawStop);
    }

    // The first task was destroyed at the end of its block, so no scan is running that could still
    // write to these two.
    sawStop = false;
    visits = 0;
    int delivered = 0;
    bool finished = false;
    {
        auto task = std::make_unique<ScanEngine::Task>(&owner);
        task->onProgress([&](const ScanProgress &) { ++delivered; });
        task->onFinished([&](const ScanReport &) { finished = true; });
        engine.start(*task, {}, settings);
        // Yields without processing events, so progress that was already emitted is still waiting
        // when the task is destroyed.
        while (visits < 100)
            QThread::yieldCurrentThread();
        task.reset(); // returns only once the work has ended
        EXPECT_TRUE(sawStop);
    }
    // Gives leftover deliveries the chance to run. The counters show that neither progress nor a
    // report reaches the callbacks of a destroyed task.
    drainEvents();
    EXPECT_EQ(delivered, 0);
    EXPECT_FALSE(finished);
}

// Repeats the teardown under load, with the default environment and many real files, so that
// destruction meets the scan at different points. Reaching the end without a crash or a hang is
// the main result.
TEST_F(ScanEngineTests, DestroyingAScanTaskInTheMiddleOfABigScanIsSafe)
{
    // Since 40 is a multiple of 4, each "sub" number falls into a single "big" folder: sub5 lies
    // in big1 only. That gives 4 folders with 10 subfolders of 100 files each.
    for (int i = 0; i < 4000; ++i)
        writeFile(at(QStringLiteral(".cache/big%1/sub%2/f%3").arg(i % 4).arg(i % 40).arg(i)), 1);
    const QList<ScanRule> rules{
        ruleFor(QStringLiteral("r.cache"), QStringLiteral("~/.cache/*")),
        ruleFor(QStringLiteral("r.again"), QStringLiteral("~/.cache/*/*")),
    };
    // Real clock and stages: throttled events flow while the task is torn down.
    ScanEngine engine(home);
    QObject owner;
    for (int round = 0; round < 5; ++round) {
        auto task = std::make_unique<ScanEngine::Task>(&owner);
        int progress = 0;
        task->onProgress([&progress](const ScanProgress &) { ++progress; });
        engine.start(*task, rules, ScanSettings());
        // Rounds 0, 2 and 4 wait until a progress event has been delivered. Rounds 1 and 3 destroy
        // the task right after the start, perhaps before its work has begun.
        if (round % 2 == 0) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return progress > 0; }, 30'000));
        }
        // Must happen while the counter is alive, because the progress callback refers to it.
        // Events still in the queue are processed afterwards and must not reach that callback.
        task.reset();
        QCoreApplication::processEvents();
    }
    SUCCEED();
}

// Runs the real rule catalogue over a small home with macOS and Linux paths. The expected list
// also fixes what must not appear: the codex and claude caches, the fresh log, and a folder named
// Caches under Documents.
TEST_F(ScanEngineTests, TheShippedRulesFindMacAndLinuxCachesInAFixtureHome)
{
    const auto catalog = RuleCatalog::load(QStringLiteral(CORVANE_SOURCE_DIR "/Resources/Rules.json"));
    ASSERT_TRUE(catalog);
    const qint64 monthAgo = QDateTime::currentSecsSinceEpoch() - 30 * 86'400;
    for (const char *path : {"Library/Caches/com.example.app/data", "Library/Caches/com.apple.Safari/data",
                             "Library/Caches/Google/Chrome/Default/Cache/f", "Library/Caches/com.openai.codex/x",
                             ".cache/google-chrome/Default/Cache/f", ".cache/example/x", ".cache/claude/x",
                             ".npm/_cacache/content-v2/sha512/ab/cd", ".cargo/registry/cache/index.crates.io-1/x.crate",
                             "Library/Logs/Fresh/today.log", "Documents/Caches/mine"}) {
        writeFile(at(QString::fromUtf8(path)));
    }
    writeFile(at(QStringLiteral("Library/Logs/Old/old.log")));
    // The folder gets its old date after the file has been written, because creating an entry
    // updates the folder's own modification time. The log rule offers the folder, so a recent date
    // on it would matter.
    setModified(at(QStringLiteral("Library/Logs/Old/old.log")), monthAgo);
    setModified(at(QStringLiteral("Library/Logs/Old")), monthAgo);
    writeXcodeArchive(at(QStringLiteral(
                          "Library/Developer/Xcode/Archives/2024-03-05/Foo 2024-03-05 09.12.33.xcarchive")),
                      xcodeInfoPlist(QStringLiteral("Applications/Foo.app"), QStringLiteral("1.2"), std::nullopt,
                                     std::nullopt));

    ScanEngine engine(home, world.environment());
    Recorded recorded;
    const ScanReport report = engine.performScan(catalog.value().rules, ScanSettings(), nullptr, recorded.sink());
    QStringList found;
    for (const JunkItem &item : report.items)
        found << item.ruleID + QLatin1Char(' ') + item.url.mid(home.size() + 1);
    found.sort();
    EXPECT_EQ(found, (QStringList{
                         QStringLiteral("cache.chrome .cache/google-chrome/Default"),
                         QStringLiteral("cache.chrome Library/Caches/Google/Chrome/Default"),
                         QStringLiteral("cache.safari Library/Caches/com.apple.Safari/data"),
                         QStringLiteral("cache.user Library/Caches/com.example.app"),
                         QStringLiteral("cache.xdg .cache/example"),
                         QStringLiteral("dev.cargo.registry .cargo/registry/cache/index.crates.io-1"),
                         QStringLiteral("dev.npm.cache .npm/_cacache/content-v2"),
                         QStringLiteral("dev.xcode.archives Library/Developer/Xcode/Archives/2024-03-05/"
                                        "Foo 2024-03-05 09.12.33.xcarchive"),
                         QStringLiteral("log.user Library/Logs/Old"),
                     }))
        << found.join(QLatin1Char('\n')).toStdString();
    const auto archive = std::find_if(report.items.begin(), report.items.end(), [](const JunkItem &item) {
        return item.ruleID == QStringLiteral("dev.xcode.archives");
    });
    ASSERT_NE(archive, report.items.end());
    // The name is put together from the application path and the version in the archive's property
    // list, not from the folder name with its date.
    EXPECT_EQ(archive->displayName, QStringLiteral("Foo 1.2"));
    EXPECT_EQ(archive->kind, ItemKind::package);
    // The default settings add no stage, so the total equals the size of the catalogue. A shipped
    // rule that needs root would be dropped and make it smaller.
    EXPECT_EQ(recorded.progress.back().totalRules, catalog.value().rules.size());
}

// One reading of the process table per scan, taken as the scan starts, decides every veto of
// that scan: the developer tools' rules and the stages alike.
TEST_F(ScanEngineTests, EachScanReadsTheProcessTableOnceForAllItsVetoes)
{
    const auto catalog = RuleCatalog::load(QStringLiteral(CORVANE_SOURCE_DIR "/Resources/Rules.json"));
    ASSERT_TRUE(catalog);
    for (const char *path : {".npm/_cacache/content-v2/sha512/ab/cd", ".cargo/registry/cache/index.crates.io-1/x.crate",
                             ".cargo/registry/src/index.crates.io-1/x/lib.rs", ".cache/pip/http-v2/a/b"})
        writeFile(at(QString::fromUtf8(path)));
    const QString unknown = QStringLiteral("无法确认开发工具运行状态，已跳过；请稍后重新扫描。");
    const auto running = [](const char *name) {
        return QStringLiteral("相关进程正在运行（%1），请退出后重新扫描或清理。").arg(QLatin1String(name));
    };
    // The process is named npm although its executable is node, so this case depends on the veto
    // matching the process name and not the path.
    const ProcessInfo npm{41, QStringLiteral("npm"), QStringLiteral("/usr/bin/node"), {}, false};
    const ProcessInfo cargo{42, QStringLiteral("cargo"), QStringLiteral("/home/u/.cargo/bin/cargo"), {}, false};
    const struct
    {
        const char *name;
        std::optional<QList<ProcessInfo>> processes;
        QStringList rules;    // rules that found something, sorted
        QStringList warnings; // sorted
    } cases[] = {
        {"nothing runs", QList<ProcessInfo>{}, {"dev.cargo.registry", "dev.npm.cache", "dev.python.pip-cache.xdg"}, {}},
        {"npm runs", QList<ProcessInfo>{npm}, {"dev.cargo.registry", "dev.python.pip-cache.xdg"}, {running("npm")}},
        {"cargo runs", QList<ProcessInfo>{cargo}, {"dev.npm.cache", "dev.python.pip-cache.xdg"}, {running("cargo")}},
        {"table unreadable", std::nullopt, {}, {unknown, unknown, unknown}},
    };
    ScanSettings settings;
    settings.scanAppLeftovers = true;
    int taken = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        world.processes = c.processes;
        std::shared_ptr<const ProcessSnapshot> seenByStage;
        // Keeps a share of the snapshot, so it can be inspected after the scan has ended. It is
        // set again for each case because it refers to a variable of this loop round.
        world.stageBody = [&seenByStage](const QString &, const ScanHooks &hooks) { seenByStage = hooks.processes; };
        const ScanEngine engine(home, world.environment());
        const ScanReport report = engine.performScan(catalog.value().rules, settings, nullptr, {});

        // The world is shared by all cases, so its counter keeps growing and must go up by exactly
        // one per scan, however many rules and stages asked for the table.
        EXPECT_EQ(world.snapshotsTaken, ++taken);
        ASSERT_TRUE(seenByStage);
        EXPECT_EQ(seenByStage->processes(), c.processes);
        QStringList rules;
        for (const JunkItem &item : report.items) {
            // Leaves out the stage's item and general cache finds. Repeats are skipped because one
            // rule may return several folders, as the cargo rule can for its "cache" and "src"
            // folders.
            if (item.ruleID.startsWith(QLatin1String("dev.")) && !rules.contains(item.ruleID))
                rules << item.ruleID;
        }
        rules.sort();
        EXPECT_EQ(rules, c.rules) << rules.join(QLatin1Char(' ')).toStdString();
        QStringList warnings;
        for (const ScanWarning &warning : report.warnings)
            warnings << warning.message;
        warnings.sort();
        EXPECT_EQ(warnings, c.warnings) << warnings.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(ScanEngineTests, AStoppedScanFreesItsProcessTable)
{
    auto token = CancellationToken::make();
    // A weak reference watches the snapshot without keeping it alive, so it expires once the last
    // real owner lets go.
    std::weak_ptr<const ProcessSnapshot> held;
    world.stageBody = [&](const QString &, const ScanHooks &hooks) {
        held = hooks.processes;
        // Cancels from inside the first stage. Leftovers are enabled too, so the single recorded
        // call shows that the engine checks for the stop between stages.
        token->cancel();
    };
    ScanSettings settings;
    settings.largeFileRoots = {at(QStringLiteral("Downloads"))};
    settings.scanAppLeftovers = true;
    const ScanEngine engine(home, world.environment());
    const ScanReport report = engine.performScan({}, settings, token, {});
    EXPECT_TRUE(report.wasCancelled);
    EXPECT_EQ(world.calls.size(), 1u);
    EXPECT_EQ(world.snapshotsTaken, 1);
    // The engine still exists here, so an expired reference means that neither it nor the returned
    // report holds on to the table.
    EXPECT_TRUE(held.expired());
}

// A find the clean would always refuse (a large file or copy in a personal folder) comes
// back for review only: its size counts in what the scan found, not in what a clean frees.
TEST_F(ScanEngineTests, FindsInProtectedPlacesAreForReviewOnly)
{
    const struct
    {
        const char *relative;
        bool reviewOnly;
    } cases[] = {
        {"Desktop/film.mov", true},    {"Videos/clip.mkv", true}, {"Documents/report.pdf", true},
        {"Pictures/raw.dng", true},    {".ssh/backup.tar", true}, {"Downloads/image.iso", false},
        {"Projects/build.tar", false},
    };
    QList<JunkItem> found;
    for (const auto &c : cases)
        found << stageItem(at(QString::fromUtf8(c.relative)), 1000, JunkCategory::bigFile);
    ScanEngine::Environment env = world.environment();
    // Replaces the recording stage with one that returns the prepared items. These files are not
    // on disk, so the review mark must follow from the path alone.
    env.stages.largeFiles = [found](const ScanSettings &, const ScanHooks &) { return ScanOutcome{found, {}}; };
    const ScanEngine engine(home, env);
    ScanSettings settings;
    // The fake stage ignores the root. It is set because the engine skips the large-file stage
    // when there are none.
    settings.largeFileRoots = {at(QStringLiteral("Desktop"))};
    Recorded recorded;
    const ScanReport report = engine.performScan({}, settings, nullptr, recorded.sink());

    ASSERT_EQ(report.items.size(), qsizetype(std::size(cases)));
    for (const auto &c : cases) {
        const auto item = std::find_if(report.items.cbegin(), report.items.cend(), [&](const JunkItem &candidate) {
            return candidate.url == at(QString::fromUtf8(c.relative));
        });
        ASSERT_NE(item, report.items.cend()) << c.relative;
        EXPECT_EQ(item->reviewOnly.has_value(), c.reviewOnly) << c.relative;
        // A review-only item keeps its allocated size but promises nothing, so the two totals
        // below differ: seven items of 1000 bytes are found, and the two outside protected places
        // make up the 2000 a clean would free.
        EXPECT_EQ(item->promisedBytes(), c.reviewOnly ? 0 : 1000) << c.relative;
    }
    EXPECT_EQ(recorded.progress.back().reclaimedBytes, 7000);
    EXPECT_EQ(totalAllocatedSize(report.items), 7000);
    EXPECT_EQ(totalPromisedBytes(report.items), 2000);
}
