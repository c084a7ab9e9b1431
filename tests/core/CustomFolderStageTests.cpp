/*
 * Runs scanCustomFolders over real files in a temporary home folder and checks which items come
 * back, in what order and after how many visited entries. Each test builds its tree with old
 * timestamps, passes one or more rules plus a fixed start time, and compares the outcome with
 * paths or fields worked out separately. Where the amount of walking matters, a StagesHookProbe
 * supplies the hooks, counts visits and can ask for cancellation. The cutoff arithmetic is also
 * tested directly, without touching the disk.
 */
#include "Services/CustomFolderStage.h"

#include "support/StagesFixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

#include <limits>

namespace {

// Non-zero so that a written file occupies disk blocks. The ordering tests use multiples of it to
// get files of clearly different allocated size.
constexpr qint64 fileBytes = 8 * 1024;

// GoogleTest builds a new fixture for each test, so every test starts with its own empty home and
// leaves nothing for the next.
class CustomFolderStageTest : public ::testing::Test
{
protected:
    // A failed ASSERT here keeps the test body from running, so no test works on a home that does
    // not exist.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        home = dir.filePath("home");
        ASSERT_TRUE(stagesMakeFolder(home));
    }

    // Each call creates a fresh id, which lets two rules in one scan be told apart by ruleID. The
    // default age of 0 puts the cutoff at the start time itself.
    static CustomScanRule rule(const QString &path, qint64 minAgeDays = 0, bool enabled = true)
    {
        return {QUuid::createUuid(), path, minAgeDays, enabled};
    }

    // A file in the fixture home, last modified a year before `now`.
    QString oldFile(const QString &relative, qint64 size = fileBytes) const
    {
        const QString path = home + QLatin1Char('/') + relative;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns a QString.
        EXPECT_TRUE(stagesWriteFile(path, size)) << path.toStdString();
        EXPECT_TRUE(stagesSetModified(path, now.addDays(-365)));
        return path;
    }

    // Removes the whole tree when the fixture is destroyed, including the folders placed beside
    // home.
    QTemporaryDir dir;
    QString home;
    // A fixed instant makes file ages exact and repeatable. It is in local time because going back
    // by days follows the local calendar.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC).toLocalTime();
};

TEST_F(CustomFolderStageTest, ReportsOldFilesWithAllTheirFields)
{
    const QString path = oldFile("Projects/build/out.o");
    // The path cleans up to home/Projects, so the file in build is still found below it, while the
    // reason text must keep the unclean spelling.
    CustomScanRule r = rule(home + "/Projects/./build/../", 7);
    // Written in upper case with braces; the expected ruleID carries the same id in lower case
    // without them.
    r.id = QUuid(QStringLiteral("{0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D}"));

    const ScanOutcome outcome = scanCustomFolders({r}, home, {}, now);

    ASSERT_EQ(outcome.items.size(), 1);
    EXPECT_TRUE(outcome.warnings.isEmpty());
    const JunkItem &item = outcome.items.first();
    EXPECT_FALSE(item.id.isNull());
    EXPECT_EQ(item.url, path); // below the standardised folder
    EXPECT_EQ(item.category, JunkCategory::cache);
    EXPECT_EQ(item.ruleID, "custom.0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
    EXPECT_EQ(item.ruleTitle, "自定义扫描");
    EXPECT_EQ(item.kind, ItemKind::file);
    EXPECT_EQ(item.allocatedSize, stagesAllocatedSize(path));
    EXPECT_EQ(item.lastModified, now.addDays(-365).toUTC());
    EXPECT_EQ(item.risk, Risk::caution);
    EXPECT_EQ(item.reason, "来自自定义扫描目录：" + home + "/Projects/./build/../"); // as stored
    EXPECT_EQ(item.consequence, "删除后可能需要重新生成或重新下载。");
    EXPECT_FALSE(item.relatedPath);
    EXPECT_EQ(item.relatedCount, 0);
    EXPECT_FALSE(item.displayName);
    EXPECT_FALSE(item.groupTitle);
}

TEST_F(CustomFolderStageTest, OnlyEnabledFoldersStrictlyInsideTheHomeAreWalked)
{
    const QString inside = oldFile("Work/a.tmp");
    oldFile("Work2/b.tmp");
    oldFile("Loose/c.tmp");
    // A sibling of home that really exists and holds an old file, so only its location can keep it
    // out of the results.
    const QString outside = dir.filePath("outside");
    ASSERT_TRUE(stagesWriteFile(outside + "/d.tmp", fileBytes));
    ASSERT_TRUE(stagesSetModified(outside + "/d.tmp", now.addDays(-365)));
    // Keeps its real modification time, which is later than the fixed start time, so the "enabled
    // folder" case does not report it although it lies in Work.
    ASSERT_TRUE(stagesWriteFile(home + "/Work/plain-file", fileBytes));

    struct Case
    {
        const char *name;
        CustomScanRule rule;
        QStringList expected;
    };
    const Case cases[] = {
        {"enabled folder", rule(home + "/Work"), {inside}},
        {"disabled folder", rule(home + "/Work2", 0, false), {}},
        {"the home folder itself", rule(home), {}},
        {"the home folder with a trailing slash", rule(home + "/"), {}},
        {"outside the home folder", rule(outside), {}},
        {"escaping with ..", rule(home + "/../outside"), {}},
        {"a missing folder", rule(home + "/Missing"), {}},
        {"a file", rule(home + "/Work/plain-file"), {}},
        {"a relative path", rule("Work"), {}},
    };
    for (const Case &c : cases) {
        // A new probe per case, so visits counts from zero each time.
        StagesHookProbe probe;
        const ScanOutcome outcome = scanCustomFolders({c.rule}, home, probe.hooks(), now);
        EXPECT_EQ(stagesItemPaths(outcome), stagesSorted(c.expected)) << c.name;
        EXPECT_TRUE(outcome.warnings.isEmpty()) << c.name;
        // Zero visits shows that the rule was turned down before any walk, not that a walk ran and
        // found nothing.
        if (c.expected.isEmpty()) {
            EXPECT_EQ(probe.visits, 0) << c.name;
        }
    }
}

TEST_F(CustomFolderStageTest, FilesMustPredateTheCutoffStrictly)
{
    const QString path = home + "/Work/file.bin";
    ASSERT_TRUE(stagesWriteFile(path, fileBytes));
    const QDateTime sevenDaysBack = now.addDays(-7);

    struct Case
    {
        const char *name;
        qint64 minAge;
        QDateTime modified;
        // Added to the millisecond timestamp: -500'000 moves the file half a millisecond back, a
        // step QDateTime cannot express.
        long extraNanoseconds;
        bool taken;
    };
    // With an age of 7 the cutoff is seven days before the start, and a file exactly on it stays.
    // The half-millisecond case fails if the file time is rounded up to the cutoff. 2'000'000'000
    // days is about 1.7e17 milliseconds, which still fits in qint64, whereas the maximum age does
    // not.
    const Case cases[] = {
        {"exactly at the cutoff", 7, sevenDaysBack, 0, false},
        {"a millisecond before the cutoff", 7, sevenDaysBack.addMSecs(-1), 0, true},
        {"half a millisecond before the cutoff", 7, sevenDaysBack, -500'000, true},
        {"a day after the cutoff", 7, sevenDaysBack.addDays(1), 0, false},
        {"age 0: changed before the start", 0, now.addSecs(-1), 0, true},
        {"age 0: changed at the start", 0, now, 0, false},
        {"negative age behaves like 0", -30, now.addSecs(-1), 0, true},
        {"huge age: nothing is old enough", std::numeric_limits<qint64>::max(),
         QDateTime::fromSecsSinceEpoch(-4'000'000'000LL, Qt::UTC), 0, false},
        {"very large age", 2'000'000'000, QDateTime::fromSecsSinceEpoch(0, Qt::UTC), 0, false},
    };
    // One file is stamped again for each case, so the modification time and the rule's age are the
    // only things that change.
    for (const Case &c : cases) {
        ASSERT_TRUE(stagesSetModified(path, c.modified, c.extraNanoseconds)) << c.name;
        const ScanOutcome outcome = scanCustomFolders({rule(home + "/Work", c.minAge)}, home, {}, now);
        EXPECT_EQ(outcome.items.size(), c.taken ? 1 : 0) << c.name;
    }
}

TEST_F(CustomFolderStageTest, CutoffCountsCalendarDays)
{
    // In local time addDays keeps the clock time, so 30 days across a daylight saving change are
    // not exactly 30 times 24 hours.
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC).toLocalTime();
    EXPECT_EQ(CustomFolderStage::cutoffMilliseconds(start, 0), start.toMSecsSinceEpoch());
    EXPECT_EQ(CustomFolderStage::cutoffMilliseconds(start, -5), start.toMSecsSinceEpoch());
    EXPECT_EQ(CustomFolderStage::cutoffMilliseconds(start, 30), start.addDays(-30).toMSecsSinceEpoch());
    // An age too large to subtract gives the smallest qint64; no timestamp is strictly below that,
    // so nothing counts as old enough.
    EXPECT_EQ(CustomFolderStage::cutoffMilliseconds(start, std::numeric_limits<qint64>::max()),
              std::numeric_limits<qint64>::min());
}

TEST_F(CustomFolderStageTest, TakesOnlyCleanableRegularFilesWithAllocatedBytes)
{
    const QString hidden = oldFile("Work/.hidden-cache");
    const QString nested = oldFile("Work/deep/er/x.bin");
    oldFile("Work/Editor.app/Contents/MacOS/editor");
    oldFile("Work/Notes.rtfd/TXT.rtf");
    const QString empty = home + "/Work/empty";
    ASSERT_TRUE(stagesWriteFile(empty, 0));
    ASSERT_TRUE(stagesSetModified(empty, now.addDays(-365)));
    // Its length is 64 MiB but almost no blocks are allocated, so a check on length instead of
    // allocated bytes would wrongly report it.
    const QString sparse = home + "/Work/sparse.img";
    ASSERT_TRUE(stagesWriteSparseFile(sparse, 64 * 1024 * 1024));
    ASSERT_TRUE(stagesSetModified(sparse, now.addDays(-365)));
    // Lies outside the scanned folder, so it could only appear in the results through one of the
    // two links.
    const QString target = oldFile("Elsewhere/target.bin");
    ASSERT_TRUE(stagesMakeLink(target, home + "/Work/link-to-file"));
    ASSERT_TRUE(stagesMakeLink(home + "/Elsewhere", home + "/Work/link-to-folder"));

    StagesHookProbe probe;
    const ScanOutcome outcome = scanCustomFolders({rule(home + "/Work")}, home, probe.hooks(), now);

    EXPECT_EQ(stagesItemPaths(outcome), stagesSorted({hidden, nested}));
    // Every entry is visited, folders and links too, but nothing inside the packages.
    // .hidden-cache deep er x.bin Editor.app Notes.rtfd empty sparse.img link-to-file link-to-folder
    EXPECT_EQ(probe.visits, 10);
}

TEST_F(CustomFolderStageTest, ProtectedPlacesAreNeverTaken)
{
    // All these files are a year old, so age cannot explain a missing one.
    oldFile("Documents/Old/report.pdf");
    oldFile("Library/Keychains/login.keychain-db");
    oldFile("Pictures/holiday.jpg");
    // Shares its first letters with Documents; matching by bare text prefix instead of whole
    // folder names would lose it.
    const QString ok = oldFile("DocumentsArchive/x.zip");
    const QString shallow = oldFile("Stuff/direct.bin");

    const ScanOutcome outcome =
        scanCustomFolders({rule(home + "/Documents"), rule(home + "/Library"), rule(home + "/Pictures"),
                           rule(home + "/DocumentsArchive"), rule(home + "/Stuff")},
                          home, {}, now);

    EXPECT_EQ(stagesItemPaths(outcome), stagesSorted({ok, shallow}));
}

TEST_F(CustomFolderStageTest, RuleFolderThatIsALinkIsNotEntered)
{
    oldFile("Real/file.bin");
    // The target is an ordinary folder in home with an old file, so the link alone accounts for
    // the empty result.
    ASSERT_TRUE(stagesMakeLink(home + "/Real", home + "/Linked"));

    const ScanOutcome outcome = scanCustomFolders({rule(home + "/Linked")}, home, {}, now);

    EXPECT_TRUE(outcome.items.isEmpty());
}

TEST_F(CustomFolderStageTest, NestedRulesReportAFileOncePerRule)
{
    const QString path = oldFile("Outer/Inner/file.bin");
    const CustomScanRule outer = rule(home + "/Outer");
    const CustomScanRule inner = rule(home + "/Outer/Inner");

    const ScanOutcome outcome = scanCustomFolders({outer, inner}, home, {}, now);

    // Overlapping rules are not merged. Both items have the same size, so sorting by size must
    // leave them in rule order.
    ASSERT_EQ(outcome.items.size(), 2);
    EXPECT_EQ(outcome.items[0].url, path);
    EXPECT_EQ(outcome.items[1].url, path);
    EXPECT_EQ(outcome.items[0].ruleID, CustomFolderStage::ruleIdentifier(outer));
    EXPECT_EQ(outcome.items[1].ruleID, CustomFolderStage::ruleIdentifier(inner));
}

TEST_F(CustomFolderStageTest, StopsAtThreeHundredItemsAcrossRulesThenSortsBySize)
{
    // A yields 250 items and B has room for only 50 before the limit of 300. Sorting before
    // cutting would instead keep all 250 of the larger B files.
    for (int i = 0; i < 250; ++i) {
        oldFile(QStringLiteral("A/f%1").arg(i), fileBytes);
        oldFile(QStringLiteral("B/f%1").arg(i), 2 * fileBytes);
    }
    StagesHookProbe probe;
    const ScanOutcome outcome = scanCustomFolders({rule(home + "/A"), rule(home + "/B")}, home, probe.hooks(), now);

    ASSERT_EQ(outcome.items.size(), 300);
    qsizetype fromA = 0;
    for (const JunkItem &item : outcome.items)
        fromA += item.url.startsWith(home + "/A/") ? 1 : 0;
    EXPECT_EQ(fromA, 250);
    // The 50 larger files of B come first.
    for (qsizetype i = 0; i < 50; ++i)
        EXPECT_TRUE(outcome.items[i].url.startsWith(home + "/B/"));
    for (qsizetype i = 1; i < outcome.items.size(); ++i)
        EXPECT_GE(outcome.items[i - 1].allocatedSize, outcome.items[i].allocatedSize);
    // Each folder is walked whole and its finds cut in path order: the first 50 of B.
    EXPECT_EQ(probe.visits, 500);
    // Dropping home.size() + 3 characters removes the "/B/" as well and leaves the bare file name.
    QStringList fromB;
    for (const JunkItem &item : outcome.items)
        if (item.url.startsWith(home + "/B/"))
            fromB << item.url.mid(home.size() + 3);
    fromB.sort();
    QStringList expected;
    for (int i = 0; i < 250; ++i)
        expected << QStringLiteral("f%1").arg(i);
    // Byte order is not numeric order: f0, f1, f10, f100 to f109, f11 and so on, which makes f142
    // the fiftieth name.
    std::sort(expected.begin(), expected.end(),
              [](const QString &a, const QString &b) { return a.toUtf8() < b.toUtf8(); });
    expected.resize(50);
    // Both lists are sorted the same way, so the comparison is about which files were kept, not
    // their order.
    expected.sort();
    EXPECT_EQ(fromB, expected);
}

TEST_F(CustomFolderStageTest, CancellingDuringTheFirstRuleOpensNoOtherWalk)
{
    for (int i = 0; i < 5; ++i) {
        // Sizes of 8, 16, 24, 32 and 40 KiB differ, so the order check below can demand strictly
        // falling sizes.
        oldFile(QStringLiteral("A/f%1").arg(i), fileBytes * (i + 1));
        oldFile(QStringLiteral("B/f%1").arg(i));
        oldFile(QStringLiteral("C/f%1").arg(i));
    }
    StagesHookProbe probe;
    // Turns true at the third visit, while A still has two files left.
    probe.cancelWhen = [](const StagesHookProbe &p) { return p.visits >= 3; };

    const ScanOutcome outcome =
        scanCustomFolders({rule(home + "/A"), rule(home + "/B"), rule(home + "/C")}, home, probe.hooks(), now);

    EXPECT_EQ(probe.visits, 3);
    // Files found before the cancellation are kept and still sorted by size; nothing from B or C
    // may appear.
    ASSERT_EQ(outcome.items.size(), 3);
    for (qsizetype i = 0; i < outcome.items.size(); ++i) {
        EXPECT_TRUE(outcome.items[i].url.startsWith(home + "/A/"));
        if (i > 0) {
            EXPECT_GT(outcome.items[i - 1].allocatedSize, outcome.items[i].allocatedSize);
        }
    }
}

} // namespace
