/*
 * Checks that one reading of a process table can answer both cache policies and the application
 * list. Each test points the options at a proc folder under a temporary directory, takes a
 * ProcessSnapshot and compares its views: the raw table, the names, the bundle IDs and the
 * activity handed to the developer and AI policies. Fake entries have to be written before the
 * snapshot is taken, because the views draw on that one reading. A reading that fails must show as
 * absent values, which the policies turn into a reason to block.
 */
#include "Services/ProcessSnapshot.h"

#include "support/PolicyFixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The fixture names a proc folder but does not create it; that happens when a test builds a
// PolicyFakeProc. A test that builds none runs against a table that cannot be read.
class ProcessSnapshotTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString procRoot() const { return dir.path() + QStringLiteral("/proc"); }
    ProcessTable::Options options() const
    {
        ProcessTable::Options o;
        o.procRoot = procRoot();
        // A fixed owner keeps the results independent of the account that runs the tests: entries
        // with real uid 1000 are the user's, those with uid 0 are someone else's.
        o.uid = 1000;
        return o;
    }

    QTemporaryDir dir;
};

} // namespace

// One reading gives each veto what it needs: applications, names, interpreter arguments
// for the developer tools, script runtime arguments within the AI policy's bounds.
TEST_F(ProcessSnapshotTest, OneReadingServesEveryVeto)
{
    PolicyFakeProc proc(procRoot());
    // This command line has to exceed both AI limits: 2 + 200 = 202 arguments, with 600 characters
    // in each filler. The table itself keeps all 202; only the AI view trims them.
    QStringList many{QStringLiteral("node"), QStringLiteral("/opt/claude/cli.js")};
    for (int i = 0; i < 200; ++i)
        many << QString(600, QLatin1Char('a'));
    proc.add(
        {.pid = 10, .realUid = 1000, .comm = "node", .exe = "/usr/bin/node", .cmdline = PolicyFakeProc::record(many)});
    proc.add({.pid = 11,
              .realUid = 1000,
              .comm = "python3",
              .exe = "/usr/bin/python3.11",
              .cmdline = PolicyFakeProc::record({"python3", "-m", "pip", "install", "x"})});
    proc.add({.pid = 12,
              .realUid = 1000,
              .comm = "bash",
              .exe = "/usr/bin/bash",
              .cmdline = PolicyFakeProc::record({"bash"}),
              .flatpakInfo = "[Application]\nname=org.example.Tool\n"});
    // Owned by root, so it must reach none of the views. If it did, the table would hold four
    // entries and the names would include npm.
    proc.add({.pid = 13, .realUid = 0, .comm = "npm", .exe = "/usr/bin/node"});

    const ProcessSnapshot snapshot = ProcessSnapshot::take(options());
    ASSERT_TRUE(snapshot.processes());
    ASSERT_EQ(snapshot.processes()->size(), 3);
    EXPECT_EQ(snapshot.processes()->at(0).arguments.size(), 202);
    EXPECT_EQ(snapshot.processes()->at(1).arguments.size(), 5);
    EXPECT_TRUE(snapshot.processes()->at(2).arguments.isEmpty()); // neither interpreter nor runtime
    EXPECT_EQ(snapshot.bundleIDs(), (QSet<QString>{QStringLiteral("org.example.Tool")}));
    // Each process gives two names, its own and its executable's file name, with repeats kept:
    // node gives node twice, python3 gives python3 and python3.11.
    EXPECT_EQ(snapshot.names(), (QStringList{"node", "node", "python3", "python3.11", "bash", "bash"}));

    const DeveloperCachePolicy::Activity developer = snapshot.developerActivity();
    EXPECT_EQ(developer.bundleIDs, snapshot.bundleIDs());
    // This view takes the executable's file name alone, so python3.11 is in the set and python3 is
    // not.
    EXPECT_EQ(developer.processNames, (QSet<QString>{"node", "python3.11", "bash"}));
    // No process is called pip; it is found through the arguments `-m pip` of the Python process.
    EXPECT_EQ(DeveloperCachePolicy::runningCommand(developer.processes, {QStringLiteral("pip")}),
              std::optional<QString>(QStringLiteral("pip")));

    const AIToolCachePolicy::Activity ai = snapshot.aiActivity();
    EXPECT_EQ(ai.bundleIDs, snapshot.bundleIDs());
    ASSERT_TRUE(ai.processes);
    ASSERT_EQ(ai.processes->size(), 3);
    EXPECT_EQ(ai.processes->at(0).arguments.size(), AIToolCachePolicy::maxArguments);
    EXPECT_EQ(ai.processes->at(0).arguments.last().size(), AIToolCachePolicy::maxArgumentCharacters);
    EXPECT_FALSE(ai.processes->at(0).argumentsUnavailable);
    EXPECT_TRUE(ai.processes->at(1).arguments.isEmpty()); // Python is no script runtime
}

// A table large enough for several readers comes out whole and in order: every process of
// the user once, each application with its own process.
TEST_F(ProcessSnapshotTest, SeveralReadersGiveOneOrderedTable)
{
    PolicyFakeProc proc(procRoot());
    QList<qint32> expectedPids;
    QList<RunningApplication> expectedApplications;
    // Of these 260 entries, 37 have a pid divisible by 7 and go to root, which leaves 223 in the
    // table. 26 pids end in 3 and carry Flatpak data, but 343, 413, 483 and 553 are root's, so 22
    // applications are expected.
    for (qint32 pid = 300; pid < 560; ++pid) {
        const bool ours = pid % 7 != 0;
        const bool flatpak = pid % 10 == 3;
        const QByteArray id = "org.example.App" + QByteArray::number(pid);
        proc.add(
            {.pid = pid,
             .realUid = ours ? 1000u : 0u,
             .comm = "p" + QByteArray::number(pid),
             .exe = "/usr/bin/p",
             .flatpakInfo = flatpak ? std::optional<QByteArray>("[Application]\nname=" + id + "\n") : std::nullopt});
        if (!ours)
            continue;
        expectedPids << pid;
        if (flatpak)
            expectedApplications.append({pid, QString::fromUtf8(id), false});
    }

    const ProcessSnapshot snapshot = ProcessSnapshot::take(options());
    ASSERT_TRUE(snapshot.processes());
    QList<qint32> pids;
    for (const ProcessInfo &process : *snapshot.processes())
        pids << process.pid;
    // Comparing whole lists catches a wrong order, a gap and a repeat alike, so shares joined out
    // of order would fail here.
    EXPECT_EQ(pids, expectedPids);
    EXPECT_EQ(snapshot.applications(), expectedApplications);
}

// A table that cannot be read leaves every veto to fail closed.
TEST_F(ProcessSnapshotTest, AnUnreadableTableFailsClosed)
{
    const ProcessSnapshot snapshot = ProcessSnapshot::take(options()); // no /proc at all
    EXPECT_FALSE(snapshot.processes());
    EXPECT_FALSE(snapshot.names());
    EXPECT_FALSE(snapshot.developerActivity().processNames);
    EXPECT_FALSE(snapshot.aiActivity().processes);
    const DeveloperCachePolicy::Tool npm = *DeveloperCachePolicy::toolForRuleID(QStringLiteral("dev.npm.cache"));
    // Absent data must not pass for "nothing is running": with no process named, the policy still
    // has to give a reason to block.
    EXPECT_TRUE(DeveloperCachePolicy::blockedReason(npm, {}, snapshot.developerActivity()));
    EXPECT_TRUE(AIToolCachePolicy::blockedReason(AITool::claude, {}, snapshot.aiActivity().processes));
}
