/*
 * Exercises planning, cleaning and restoring on real files in a fixture home folder with its own
 * Trash. Chosen items go through makePlan, which yields allowed and skipped items together with
 * file snapshots; execute then checks the allowed ones again and moves them, leaving one record
 * per item. Those records are what restore, restoreAll and restoreRecord work from. A failed move
 * ends up in its record and does not stop the other items. Many tests change files, running
 * programs or the Trash between these calls, so the order of their steps matters.
 */
#include "Services/CleanerEngine.h"

#include "Foundation/Background.h"
#include "Services/OperationStore.h"
#include "Foundation/TextFormat.h"
#include "Platform/Paths.h"
#include "support/CleanerFixtures.h"
#include "support/PlatformFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>

// GoogleTest finds this through argument-dependent lookup, which searches the namespace of
// QString, the global one. Inside the unnamed namespace below it would not be found, and failed
// comparisons would not show the text as a quoted string.
static void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// A file that cannot be opened reads as empty, the same as an empty file. The callers therefore
// compare with content that is not empty, so a missing file fails the check.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString generic()
{
    return QStringLiteral("cache.fixture");
}

// QFileInfo::exists follows links and says no to a link whose target is gone. The second test
// catches that case, so a dangling link still counts as something in the way.
bool entryExists(const QString &path)
{
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

// Fails moves to the Trash of chosen items, and lets something take a restore destination
// just before the first move back, the way another program could.
class CleanerRacingFileManager : public CleanFileManager
{
public:
    using CleanFileManager::CleanFileManager;

    QSet<QString> refusedMoves;
    // Mutable because the engine holds the file manager as const, and the const override below has
    // to use up entries.
    mutable QStringList takeBeforeRestore; // destinations to occupy, one per restore call

    Expected<std::optional<QString>, PlatformError> moveToTrashGuarded(const QString &path,
                                                                       const TrashMoveGuard &guard) const override
    {
        if (refusedMoves.contains(path))
            return Unexpected{PlatformError::fromErrno(EACCES, PlatformError::FileOperation::move, path)};
        return CleanFileManager::moveToTrashGuarded(path, guard);
    }

    std::optional<PlatformError> restoreFromTrash(const QString &trashedPath, const QString &destination) const override
    {
        // The first entry alone is looked at, and it is removed on use. A later attempt under
        // another name then finds no entry and goes through, which is how a test sees the engine
        // move on.
        if (!takeBeforeRestore.isEmpty() && takeBeforeRestore.constFirst() == destination) {
            takeBeforeRestore.removeFirst();
            // The file is closed at the end of this block, so the content is in place before the
            // real move below meets the taken name.
            QFile intruder(destination);
            if (intruder.open(QIODevice::WriteOnly))
                intruder.write("intruder");
        }
        return CleanFileManager::restoreFromTrash(trashedPath, destination);
    }
};

// GoogleTest builds a new object for each test, so the home and the activity counters of one test
// are not carried over to the next.
class CleanerEngineTest : public ::testing::Test
{
protected:
    CleanerFixtureHome home;
    CleanerFakeActivity activity;

    // The engine keeps asking the activity member given here: a test may change that member after
    // the engine exists, and the next check sees the new values.
    CleanerEngine engine(std::shared_ptr<const CleanFileManager> fileManager = {})
    {
        return home.engine(activity, std::move(fileManager));
    }

    // Plans the items (which must all be allowed) and executes the plan.
    CleanOperation clean(const CleanerEngine &cleaner, const QList<JunkItem> &items)
    {
        const CleanPlan plan = cleaner.makePlan(items, {});
        // The plan may leave items out without an error, so the count is compared here; otherwise
        // a refused item would show up merely as a missing record in the caller.
        EXPECT_EQ(plan.allowed.size(), items.size());
        return cleaner.execute(plan, ScratchJournal());
    }

    // A Trash entry files/a.bin pairs with info/a.bin.trashinfo, so the name is taken from the
    // trashed path. That name can differ from the original one, which is why the original path
    // would not do.
    QString infoFile(const QString &trashedPath) const
    {
        return home.trashFolder() + QStringLiteral("/info/") + QFileInfo(trashedPath).fileName()
               + QStringLiteral(".trashinfo");
    }
};

} // namespace

TEST_F(CleanerEngineTest, ExecuteMovesEachItemAndRecordsFailuresWithoutStopping)
{
    home.writeFile(QStringLiteral("Library/Caches/one/a.bin"), "first");
    home.writeFile(QStringLiteral("Library/Caches/two/b.bin"));
    home.writeFile(QStringLiteral("Library/Caches/three/c/inner.txt"), "third");
    // The sizes 100, 200 and 300 are claims made by the items and have nothing to do with the few
    // bytes on disk. That way the total shows where the engine takes its figures from.
    JunkItem a = home.item(QStringLiteral("Library/Caches/one/a.bin"), QStringLiteral("rule.a"), 100);
    a.category = JunkCategory::log;
    a.displayName = QStringLiteral("甲");
    const JunkItem b = home.item(QStringLiteral("Library/Caches/two/b.bin"), QStringLiteral("rule.b"), 200);
    const JunkItem c =
        home.item(QStringLiteral("Library/Caches/three/c"), QStringLiteral("rule.c"), 300, ItemKind::directory);
    const CleanerEngine cleaner = engine();
    const CleanPlan plan = cleaner.makePlan({a, b, c}, {});
    ASSERT_EQ(plan.allowed.size(), 3);

    // Removed after planning, so the plan still allows it and the loss has to be noticed by
    // execute.
    ASSERT_TRUE(QFile::remove(b.url));
    const CleanOperation operation = cleaner.execute(plan, ScratchJournal());

    ASSERT_EQ(operation.records.size(), 3);
    const CleanRecord &first = operation.records[0];
    EXPECT_EQ(first.state, CleanRecord::State::trashed);
    EXPECT_EQ(first.originalPath, a.url);
    EXPECT_EQ(first.trashedPath, home.trashFolder() + QStringLiteral("/files/a.bin"));
    EXPECT_EQ(first.size, 100);
    EXPECT_EQ(first.ruleID, QStringLiteral("rule.a"));
    EXPECT_EQ(first.category, JunkCategory::log);
    EXPECT_EQ(first.ruleTitle, a.ruleTitle);
    EXPECT_EQ(first.displayName, QStringLiteral("甲"));
    EXPECT_EQ(first.failureReason, std::nullopt);
    EXPECT_EQ(first.restoredPath, std::nullopt);
    EXPECT_EQ(first.failureTargetMissing, std::nullopt);
    EXPECT_NE(first.id, a.id);

    const CleanRecord &second = operation.records[1];
    EXPECT_EQ(second.state, CleanRecord::State::failed);
    EXPECT_EQ(second.failureReason, cleanerText("已被移除"));
    EXPECT_EQ(second.trashedPath, std::nullopt);
    EXPECT_EQ(second.originalPath, b.url);

    EXPECT_EQ(operation.records[2].state, CleanRecord::State::trashed);
    // 400 is 100 + 300; the 200 of the failed item is left out.
    EXPECT_EQ(operation.bytes, 400);
    EXPECT_TRUE(operation.date.isValid());
    EXPECT_FALSE(operation.id.isNull());
    EXPECT_EQ(cleanOutcome(operation), CleanOutcome::partlyMoved);
    EXPECT_EQ(cleanOutcomeMessage(operation), std::nullopt);

    // The items sit in files/ with their info files, which name where they came from.
    EXPECT_EQ(home.trashFiles(), (QStringList{QStringLiteral("a.bin"), QStringLiteral("c")}));
    EXPECT_EQ(home.trashInfos(), (QStringList{QStringLiteral("a.bin.trashinfo"), QStringLiteral("c.trashinfo")}));
    EXPECT_FALSE(entryExists(a.url));
    EXPECT_EQ(readAll(home.trashFolder() + QStringLiteral("/files/c/inner.txt")), QByteArray("third"));
    // Reading the entry back through the Trash class checks the link that restore needs: the info
    // file has to name the original path.
    const auto entry = home.fileManager()->trash().infoFor(*first.trashedPath);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->originalPath, a.url);

    // One running-application query per planned item; none while planning.
    EXPECT_EQ(activity.runningAppsCalls, 3);
}

// Each row changes one thing between planning and the move. For a file, a new identity, another
// size or another modification time refuses the move; a folder is refused when it is replaced, but
// an entry added inside does not count, even though it alters the folder's own modification time.
TEST_F(CleanerEngineTest, ChangedIdentityRefusesTheMove)
{
    struct Change
    {
        const char *name;
        ItemKind kind;
        std::function<void(const QString &)> apply;
        bool moved;
    };
    const QList<Change> changes{
        {"file replaced by another with the same name", ItemKind::file,
         [](const QString &path) { ASSERT_TRUE(cleanerReplaceFile(path)); }, false},
        {"file grew", ItemKind::file,
         [](const QString &path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::Append));
             file.write("more");
         },
         false},
        {"file touched", ItemKind::file,
         [](const QString &path) { ASSERT_TRUE(cleanerSetModified(path, 1'600'000'000)); }, false},
        {"folder replaced by another", ItemKind::directory,
         [](const QString &path) {
             // Made before the old one goes, so it cannot get the old file number.
             const QString replacement = path + QStringLiteral(" new");
             ASSERT_TRUE(QDir().mkpath(replacement));
             ASSERT_TRUE(QDir(path).removeRecursively());
             // The rename puts the new folder at the old path, so a check by name alone would
             // notice nothing.
             ASSERT_EQ(std::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(path).constData()), 0);
         },
         false},
        {"file added inside a folder", ItemKind::directory,
         [](const QString &path) {
             QFile file(path + QStringLiteral("/added.txt"));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         },
         true},
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.name);
        // Every row gets a home of its own, so the files and Trash entries of one row cannot
        // affect the next.
        CleanerFixtureHome fixture;
        CleanerFakeActivity fakes;
        const QString relative = QStringLiteral("Library/Caches/app/item");
        // For a folder row this is the file inside it, while target below is the folder itself,
        // the thing that is planned and changed.
        const QString path = change.kind == ItemKind::file ? fixture.writeFile(relative)
                                                           : fixture.writeFile(relative + QStringLiteral("/keep.txt"));
        const QString target = fixture.path(relative);
        // The time is set before planning, so the snapshot is taken with it in place. The touched
        // row then sets 1'600'000'000, which is sure to differ from 1'700'000'000; two plain
        // writes in quick succession might share a time.
        ASSERT_TRUE(cleanerSetModified(path, 1'700'000'000));
        const CleanerEngine cleaner = fixture.engine(fakes);
        const CleanPlan plan = cleaner.makePlan({fixture.item(relative, generic(), 10, change.kind)}, {});
        ASSERT_EQ(plan.allowed.size(), 1);

        change.apply(target);
        const CleanOperation operation = cleaner.execute(plan, ScratchJournal());
        ASSERT_EQ(operation.records.size(), 1);
        if (change.moved) {
            EXPECT_EQ(operation.records[0].state, CleanRecord::State::trashed);
            EXPECT_FALSE(entryExists(target));
        } else {
            EXPECT_EQ(operation.records[0].state, CleanRecord::State::failed);
            EXPECT_EQ(operation.records[0].failureReason, cleanerText("文件在预检后发生变化，请重新扫描。"));
            EXPECT_TRUE(entryExists(target));
            EXPECT_TRUE(fixture.trashFiles().isEmpty());
            EXPECT_EQ(operation.bytes, 0);
        }
    }
}

TEST_F(CleanerEngineTest, PlanWithoutSnapshotsMovesNothing)
{
    home.writeFile(QStringLiteral("Library/Caches/app/a"));
    home.writeFile(QStringLiteral("Library/Caches/app/b"));
    const CleanerEngine cleaner = engine();
    CleanPlan plan = cleaner.makePlan({home.item(QStringLiteral("Library/Caches/app/a")),
                                       home.item(QStringLiteral("Library/Caches/app/b"))},
                                      {});
    ASSERT_EQ(plan.allowed.size(), 2);

    // The snapshots are keyed by item id, so one can be taken out of a copy of the plan while the
    // other item keeps its own.
    CleanPlan partial = plan;
    partial.fileSnapshots.remove(plan.allowed[0].id);
    CleanPlan stripped = plan;
    stripped.fileSnapshots.clear();

    const CleanOperation none = cleaner.execute(stripped, ScratchJournal());
    ASSERT_EQ(none.records.size(), 2);
    for (const CleanRecord &record : none.records) {
        EXPECT_EQ(record.state, CleanRecord::State::failed);
        EXPECT_EQ(record.failureReason, cleanerText("清理计划已失效，请重新扫描。"));
    }
    // Items were allowed but none could be moved, which is a different outcome from a plan that
    // allowed nothing.
    EXPECT_EQ(cleanOutcome(none), CleanOutcome::nothingMoved);
    EXPECT_EQ(cleanOutcomeMessage(none), cleanerText("所选项目均未能移入废纸篓。"));
    EXPECT_TRUE(home.trashFiles().isEmpty());

    const CleanOperation half = cleaner.execute(partial, ScratchJournal());
    // A missing snapshot fails its own item; the other one, still matched by its snapshot, is
    // moved.
    EXPECT_EQ(half.records[0].failureReason, cleanerText("清理计划已失效，请重新扫描。"));
    EXPECT_EQ(half.records[1].state, CleanRecord::State::trashed);
}

TEST_F(CleanerEngineTest, PlanThatAllowsNothingIsReportedAsNothingCleaned)
{
    home.writeFile(QStringLiteral("Documents/private.txt"));
    const CleanerEngine cleaner = engine();
    const CleanPlan plan = cleaner.makePlan({home.item(QStringLiteral("Documents/private.txt"))}, {});
    // The refusal happens while planning, so execute gets a plan with nothing allowed. It still
    // returns an operation, one without records, and asks nothing about running applications,
    // since that is done once per planned item.
    ASSERT_TRUE(plan.allowed.isEmpty());

    const CleanOperation operation = cleaner.execute(plan, ScratchJournal());
    EXPECT_TRUE(operation.records.isEmpty());
    EXPECT_EQ(operation.bytes, 0);
    EXPECT_FALSE(operation.hasTrashedRecords());
    EXPECT_EQ(cleanOutcome(operation), CleanOutcome::nothingToClean);
    EXPECT_EQ(cleanOutcomeMessage(operation), cleanerText("没有可清理的项目，未移动任何文件。"));
    EXPECT_EQ(activity.runningAppsCalls, 0);
    EXPECT_TRUE(entryExists(home.path(QStringLiteral("Documents/private.txt"))));
}

TEST_F(CleanerEngineTest, ExecuteChecksAgainWithFreshActivity)
{
    home.writeFile(QStringLiteral("Library/Caches/pip/http/a"));
    home.writeFile(QStringLiteral("Library/Caches/com.example.App/b"));
    home.writeFile(QStringLiteral("Library/Caches/plain/c"));
    const CleanerEngine cleaner = engine();
    const CleanPlan plan = cleaner.makePlan({home.item(QStringLiteral("Library/Caches/pip/http/a"), generic()),
                                             home.item(QStringLiteral("Library/Caches/com.example.App/b")),
                                             home.item(QStringLiteral("Library/Caches/plain/c"))},
                                            {});
    ASSERT_EQ(plan.allowed.size(), 3);
    // One query at planning time, though there are three items, as the pip cache is the one
    // developer item among them.
    EXPECT_EQ(activity.developerCalls, 1);

    // Started after planning: a pip process and the owning application.
    activity.developer.processNames = QSet<QString>{QStringLiteral("pip3")};
    // The items were allowed before these were running. Both values are asked for afresh at the
    // move, so approval from the planning stage is not enough.
    activity.runningApps = {QStringLiteral("com.example.App")};
    const CleanOperation operation = cleaner.execute(plan, ScratchJournal());
    ASSERT_EQ(operation.records.size(), 3);
    EXPECT_EQ(operation.records[0].failureReason,
              formatText(cleanerText("相关进程正在运行（%@），请退出后重新扫描或清理。"), {QStringLiteral("pip3")}));
    // Here the folder name is the application's identifier, so the running application is tied to
    // the item by its path.
    EXPECT_EQ(operation.records[1].failureReason,
              formatText(cleanerText("App 正在运行（%@），跳过"), {QStringLiteral("com.example.App")}));
    EXPECT_EQ(operation.records[2].state, CleanRecord::State::trashed);
    EXPECT_EQ(activity.developerCalls, 2); // once more, for the one developer item
    EXPECT_EQ(activity.aiCalls, 0);
}

TEST_F(CleanerEngineTest, MoveErrorsBecomeFailureRecordsWithThePlatformText)
{
    home.writeFile(QStringLiteral("Library/Caches/app/a"));
    home.writeFile(QStringLiteral("Library/Caches/app/b"));
    auto fileManager = std::make_shared<CleanerRacingFileManager>(Trash(home.trashFolder()));
    // The first item is refused and the second is not, which shows that the clean goes on after a
    // failed move.
    fileManager->refusedMoves.insert(home.path(QStringLiteral("Library/Caches/app/a")));
    const CleanOperation operation = clean(engine(fileManager), {home.item(QStringLiteral("Library/Caches/app/a")),
                                                                 home.item(QStringLiteral("Library/Caches/app/b"))});
    ASSERT_EQ(operation.records.size(), 2);
    EXPECT_EQ(operation.records[0].state, CleanRecord::State::failed);
    // The expected text is built from the same error code, operation and path, so the check does
    // not depend on the wording the system gives to EACCES.
    EXPECT_EQ(operation.records[0].failureReason,
              PlatformError::fromErrno(EACCES, PlatformError::FileOperation::move,
                                       home.path(QStringLiteral("Library/Caches/app/a")))
                  .localizedDescription);
    EXPECT_EQ(operation.records[1].state, CleanRecord::State::trashed);
    EXPECT_EQ(operation.bytes, 4096);
}

TEST_F(CleanerEngineTest, RestorePutsItemsBackAndRemovesTheirInfoFiles)
{
    home.writeFile(QStringLiteral("Library/Caches/app/a.bin"), "alpha");
    home.writeFile(QStringLiteral("Library/Caches/app/folder/inner.txt"), "inner");
    home.writeFile(QStringLiteral("Library/Logs/tool/b.log"), "beta");
    const CleanerEngine cleaner = engine();
    const CleanOperation cleaned =
        clean(cleaner, {home.item(QStringLiteral("Library/Caches/app/a.bin")),
                        home.item(QStringLiteral("Library/Caches/app/folder"), generic(), 10, ItemKind::directory),
                        home.item(QStringLiteral("Library/Logs/tool/b.log"))});
    ASSERT_EQ(cleaned.trashedCount(), 3);
    ASSERT_EQ(home.trashInfos().size(), 3);
    // A folder emptied by the clean may vanish meanwhile: it is created again.
    ASSERT_TRUE(QDir(home.path(QStringLiteral("Library/Logs"))).removeRecursively());
    // The size cache has a line for the trashed folder, which goes with it.
    const QString sizes = home.trashFolder() + QStringLiteral("/directorysizes");
    // A line for some other entry, which must survive when the folder's line is removed.
    const QByteArray other = "4096 1700000000 someone%20else\n";
    ASSERT_TRUE(cleaned.records[1].trashedPath);
    // The name is percent-encoded, as in the directorysizes format of the Trash specification, and
    // it is the name inside the Trash and not the original path.
    ASSERT_TRUE(
        platformWriteFile(sizes, "4096 1700000001 "
                                     + QUrl::toPercentEncoding(QFileInfo(*cleaned.records[1].trashedPath).fileName())
                                     + "\n" + other));

    // No selection means that every trashed record is restored. The id, date and total stay as
    // they were, so the result still stands for the same operation.
    const CleanOperation restored = cleaner.restore(cleaned, std::nullopt, ScratchJournal());
    EXPECT_EQ(platformReadFile(sizes), other);
    EXPECT_EQ(restored.id, cleaned.id);
    EXPECT_EQ(restored.date, cleaned.date);
    EXPECT_EQ(restored.bytes, cleaned.bytes);
    ASSERT_EQ(restored.records.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const CleanRecord &record = restored.records[i];
        EXPECT_EQ(record.id, cleaned.records[i].id);
        EXPECT_EQ(record.state, CleanRecord::State::restored);
        EXPECT_EQ(record.restoredPath, record.originalPath);
        // The Trash path is kept as a record of where the item lay, although the entry is gone by
        // now.
        EXPECT_EQ(record.trashedPath, cleaned.records[i].trashedPath);
    }
    EXPECT_EQ(readAll(home.path(QStringLiteral("Library/Caches/app/a.bin"))), QByteArray("alpha"));
    EXPECT_EQ(readAll(home.path(QStringLiteral("Library/Caches/app/folder/inner.txt"))), QByteArray("inner"));
    EXPECT_EQ(readAll(home.path(QStringLiteral("Library/Logs/tool/b.log"))), QByteArray("beta"));
    EXPECT_TRUE(home.trashFiles().isEmpty());
    EXPECT_TRUE(home.trashInfos().isEmpty());
    EXPECT_EQ(restored.restoredCount(), 3);
    EXPECT_FALSE(restored.hasTrashedRecords());
}

// The session's log directly in the home folder is moved only when no process holds it open;
// an answer that cannot be had refuses it too. Deeper items never ask.
TEST_F(CleanerEngineTest, ASessionLogStillOpenIsNotMoved)
{
    const JunkItem log = home.item(QStringLiteral(".xsession-errors"), QStringLiteral("log.xsession"));
    home.writeFile(QStringLiteral(".xsession-errors"));
    const JunkItem deeper = home.item(QStringLiteral("Library/Caches/app/a.bin"));
    home.writeFile(QStringLiteral("Library/Caches/app/a.bin"));
    const CleanerEngine cleaner = engine();
    const QString refused = cleanerText("仍被运行中的程序打开，已跳过");
    // The second value is an optional without content, the answer for a state that could not be
    // found out. It is treated like true.
    for (const std::optional<bool> held : {std::optional<bool>(true), std::optional<bool>()}) {
        activity.heldOpen = held;
        EXPECT_EQ(cleaner.preflight(log, {}), refused);
        EXPECT_EQ(cleaner.preflight(deeper, {}), std::nullopt);
        const CleanPlan plan = cleaner.makePlan({log}, {});
        ASSERT_EQ(plan.skipped.size(), 1);
        EXPECT_EQ(plan.skipped[0].reason, refused);
    }
    // Free when planned, opened before the move: refused at the move.
    activity.heldOpen = false;
    const CleanPlan plan = cleaner.makePlan({log}, {});
    ASSERT_EQ(plan.allowed.size(), 1);
    activity.heldOpen = true;
    const CleanOperation operation = cleaner.execute(plan, ScratchJournal());
    ASSERT_EQ(operation.records.size(), 1);
    EXPECT_EQ(operation.records[0].state, CleanRecord::State::failed);
    EXPECT_EQ(operation.records[0].failureReason, refused);
    EXPECT_TRUE(QFileInfo::exists(home.path(QStringLiteral(".xsession-errors"))));
    activity.heldOpen = false;
    EXPECT_EQ(clean(cleaner, {log}).trashedCount(), 1);
}

TEST_F(CleanerEngineTest, RestoreChoosesTheNextFreeNameWhenThePlaceIsTaken)
{
    home.writeFile(QStringLiteral("Library/Caches/app/report.pdf"), "trashed report");
    home.writeFile(QStringLiteral("Library/Caches/app/Old Project/notes.txt"), "old");
    home.writeFile(QStringLiteral("Library/Caches/app/com.example.alpha/state"), "old state");
    const CleanerEngine cleaner = engine();
    const CleanOperation cleaned =
        clean(cleaner,
              {home.item(QStringLiteral("Library/Caches/app/report.pdf")),
               home.item(QStringLiteral("Library/Caches/app/Old Project"), generic(), 10, ItemKind::directory),
               home.item(QStringLiteral("Library/Caches/app/com.example.alpha"), generic(), 10, ItemKind::directory)});
    ASSERT_EQ(cleaned.trashedCount(), 3);
    home.writeFile(QStringLiteral("Library/Caches/app/com.example.alpha/state"), "new state");

    home.writeFile(QStringLiteral("Library/Caches/app/report.pdf"), "new report");
    home.writeFile(QStringLiteral("Library/Caches/app/report 恢复 2.pdf"), "second");
    home.writeFile(QStringLiteral("Library/Caches/app/Old Project/other.txt"), "new");

    const CleanOperation restored = cleaner.restore(cleaned, std::nullopt, ScratchJournal());
    // The original name and number 2 are both taken, so 3 is next. The number goes before the
    // extension.
    EXPECT_EQ(restored.records[0].restoredPath, home.path(QStringLiteral("Library/Caches/app/report 恢复 3.pdf")));
    EXPECT_EQ(restored.records[1].restoredPath, home.path(QStringLiteral("Library/Caches/app/Old Project 恢复 2")));
    // A folder's dots are part of its name: the number goes at the end.
    EXPECT_EQ(restored.records[2].restoredPath,
              home.path(QStringLiteral("Library/Caches/app/com.example.alpha 恢复 2")));
    EXPECT_EQ(readAll(home.path(QStringLiteral("Library/Caches/app/com.example.alpha 恢复 2/state"))),
              QByteArray("old state"));
    EXPECT_EQ(readAll(home.path(QStringLiteral("Library/Caches/app/report 恢复 3.pdf"))), QByteArray("trashed report"));
    // What stood in the way keeps its content; the restore goes beside it and does not overwrite
    // it.
    EXPECT_EQ(readAll(home.path(QStringLiteral("Library/Caches/app/report.pdf"))), QByteArray("new report"));
    EXPECT_EQ(readAll(home.path(QStringLiteral("Library/Caches/app/report 恢复 2.pdf"))), QByteArray("second"));
    EXPECT_EQ(readAll(home.path(QStringLiteral("Library/Caches/app/Old Project 恢复 2/notes.txt"))), QByteArray("old"));
    // The old folder got a name of its own and was not merged into the new one.
    EXPECT_FALSE(entryExists(home.path(QStringLiteral("Library/Caches/app/Old Project/notes.txt"))));
    EXPECT_TRUE(home.trashInfos().isEmpty());
}

TEST_F(CleanerEngineTest, RestoreTakesTheNextNameWhenThePlaceIsTakenDuringTheMove)
{
    home.writeFile(QStringLiteral("Library/Caches/app/data.db"), "mine");
    auto fileManager = std::make_shared<CleanerRacingFileManager>(Trash(home.trashFolder()));
    const CleanerEngine cleaner = engine(fileManager);
    const CleanOperation cleaned = clean(cleaner, {home.item(QStringLiteral("Library/Caches/app/data.db"))});
    ASSERT_EQ(cleaned.trashedCount(), 1);

    const QString original = home.path(QStringLiteral("Library/Caches/app/data.db"));
    // The destination is still free when the engine picks it and is taken inside the move itself.
    // A check before the move cannot see this, so the engine has to treat the failed move as a
    // taken name and try again with number 2.
    fileManager->takeBeforeRestore = {original};
    const CleanRecord record = cleaner.restoreRecord(cleaned.records[0], ScratchJournal(), QUuid());
    EXPECT_EQ(record.state, CleanRecord::State::restored);
    EXPECT_EQ(record.restoredPath, home.path(QStringLiteral("Library/Caches/app/data 恢复 2.db")));
    EXPECT_EQ(readAll(original), QByteArray("intruder"));
    EXPECT_EQ(readAll(*record.restoredPath), QByteArray("mine"));
    EXPECT_TRUE(home.trashInfos().isEmpty());
}

TEST_F(CleanerEngineTest, RestoreRefusesItemsThatDoNotMatchTheirTrashEntry)
{
    const CleanerEngine cleaner = engine();
    // value(0) gives a default record if the list is empty, so a failed clean shows up as a failed
    // expectation and not as an index out of range.
    const auto cleanOne = [&](const QString &relative) {
        home.writeFile(relative, "payload");
        const CleanOperation operation = clean(cleaner, {home.item(relative)});
        EXPECT_EQ(operation.trashedCount(), 1);
        return operation.records.value(0);
    };
    const QString refused = cleanerText("废纸篓中的项目与记录不符，已拒绝恢复。");

    // The info file names another place.
    const CleanRecord edited = cleanOne(QStringLiteral("Library/Caches/app/edited.bin"));
    {
        // The inner block closes the file at its end, so the new text is written out before the
        // engine reads it.
        QFile info(infoFile(*edited.trashedPath));
        ASSERT_TRUE(info.open(QIODevice::WriteOnly | QIODevice::Truncate));
        info.write("[Trash Info]\nPath=" + QFile::encodeName(home.path(QStringLiteral("Library/Caches/app/elsewhere")))
                   + "\nDeletionDate=2024-01-01T00:00:00\n");
    }
    // The record names another place than the info file.
    CleanRecord tampered = cleanOne(QStringLiteral("Library/Caches/app/tampered.bin"));
    // The info file still names tampered.bin. Taking the record's word alone would put the file at
    // a place it never came from.
    tampered.originalPath = home.path(QStringLiteral(".bashrc.d/evil"));
    // No info file at all.
    const CleanRecord infoless = cleanOne(QStringLiteral("Library/Caches/app/infoless.bin"));
    ASSERT_TRUE(QFile::remove(infoFile(*infoless.trashedPath)));
    // The "Trash path" is an ordinary file outside any Trash.
    const QString outside = home.writeFile(QStringLiteral("Library/Caches/app/outside.bin"), "not trashed");
    // The id is replaced so that this copy, which points at a file that was never trashed, does
    // not share the id of the record it was made from.
    CleanRecord foreign = edited;
    foreign.id = QUuid::createUuid();
    foreign.trashedPath = outside;
    foreign.originalPath = home.path(QStringLiteral("Library/Caches/app/moved-here.bin"));

    for (const CleanRecord &record : {edited, tampered, infoless, foreign}) {
        SCOPED_TRACE(record.originalPath.toStdString());
        const CleanRecord result = cleaner.restoreRecord(record, ScratchJournal(), QUuid());
        // Refused, yet still in the Trash and offered again.
        EXPECT_EQ(result.state, CleanRecord::State::trashed);
        EXPECT_EQ(result.failureReason, refused);
        EXPECT_EQ(result.trashedPath, record.trashedPath);
        EXPECT_EQ(result.restoredPath, std::nullopt);
        EXPECT_TRUE(entryExists(*record.trashedPath));
    }
    // Neither the place named by the altered info file nor the one named by the altered record may
    // have been created.
    EXPECT_FALSE(entryExists(home.path(QStringLiteral("Library/Caches/app/elsewhere"))));
    EXPECT_FALSE(entryExists(home.path(QStringLiteral(".bashrc.d/evil"))));

    // Once its info file is back, the refused record restores like any other.
    CleanOperation waiting;
    waiting.id = QUuid::createUuid();
    waiting.records = {cleaner.restoreRecord(infoless, ScratchJournal(), QUuid())};
    ASSERT_TRUE(waiting.hasTrashedRecords());
    {
        QFile info(infoFile(*infoless.trashedPath));
        ASSERT_TRUE(info.open(QIODevice::WriteOnly));
        info.write("[Trash Info]\nPath=" + QFile::encodeName(infoless.originalPath)
                   + "\nDeletionDate=2024-01-01T00:00:00\n");
    }
    const CleanOperation again = cleaner.restoreAll({waiting}, ScratchJournal()).value(0);
    ASSERT_EQ(again.records.size(), 1);
    EXPECT_EQ(again.records[0].state, CleanRecord::State::restored);
    EXPECT_EQ(readAll(infoless.originalPath), QByteArray("payload"));
    EXPECT_FALSE(entryExists(home.path(QStringLiteral("Library/Caches/app/moved-here.bin"))));
    // The ordinary file must not have been moved or changed, although a record claimed it as a
    // Trash entry.
    EXPECT_EQ(readAll(outside), QByteArray("not trashed"));
}

TEST_F(CleanerEngineTest, RestoreFailuresKeepTheItemInTheTrash)
{
    const CleanerEngine cleaner = engine();
    home.writeFile(QStringLiteral("Library/Caches/app/gone.bin"));
    home.writeFile(QStringLiteral("Library/Caches/linked/x.bin"));
    const CleanOperation cleaned = clean(cleaner, {home.item(QStringLiteral("Library/Caches/app/gone.bin")),
                                                   home.item(QStringLiteral("Library/Caches/linked/x.bin"))});
    ASSERT_EQ(cleaned.trashedCount(), 2);

    // Emptied from the Trash.
    ASSERT_TRUE(QFile::remove(*cleaned.records[0].trashedPath));
    // The original folder became a link to somewhere else.
    ASSERT_TRUE(QDir(home.path(QStringLiteral("Library/Caches/linked"))).removeRecursively());
    home.makeFolder(QStringLiteral("Library/elsewhere"));
    home.makeLink(home.path(QStringLiteral("Library/elsewhere")), QStringLiteral("Library/Caches/linked"));

    CleanRecord withoutPlace = cleaned.records[0];
    withoutPlace.trashedPath.reset();

    const CleanOperation restored = cleaner.restore(cleaned, std::nullopt, ScratchJournal());
    // Missing entries and linked folders end in the failed state, whereas a mismatch with the info
    // file, in the test above, left the record trashed. The difference matters, as failed records
    // are not tried again.
    EXPECT_EQ(restored.records[0].state, CleanRecord::State::failed);
    EXPECT_EQ(restored.records[0].failureReason, cleanerText("废纸篓里已找不到该项（可能已被清空）"));
    EXPECT_EQ(restored.records[1].state, CleanRecord::State::failed);
    EXPECT_EQ(restored.records[1].failureReason, cleanerText("恢复位置包含符号链接，未恢复文件。"));
    EXPECT_EQ(restored.records[1].trashedPath, cleaned.records[1].trashedPath);
    EXPECT_TRUE(entryExists(*cleaned.records[1].trashedPath));
    // Following the link would have put the file here, outside the folder the item came from.
    EXPECT_TRUE(QDir(home.path(QStringLiteral("Library/elsewhere"))).isEmpty());
    EXPECT_EQ(restored.bytes, cleaned.bytes);

    const CleanRecord noPlace = cleaner.restoreRecord(withoutPlace, ScratchJournal(), QUuid());
    EXPECT_EQ(noPlace.state, CleanRecord::State::failed);
    EXPECT_EQ(noPlace.failureReason, cleanerText("缺少废纸篓位置信息"));

    // Failed records are final: restoring again changes nothing.
    EXPECT_EQ(cleaner.restore(restored, std::nullopt, ScratchJournal()), restored);
}

TEST_F(CleanerEngineTest, RestoreOfChosenRecordsOnly)
{
    const CleanerEngine cleaner = engine();
    home.writeFile(QStringLiteral("Library/Caches/app/a"));
    home.writeFile(QStringLiteral("Library/Caches/app/b"));
    home.writeFile(QStringLiteral("Library/Caches/app/c"));
    CleanOperation cleaned = clean(cleaner, {home.item(QStringLiteral("Library/Caches/app/a")),
                                             home.item(QStringLiteral("Library/Caches/app/b")),
                                             home.item(QStringLiteral("Library/Caches/app/c"))});
    ASSERT_EQ(cleaned.trashedCount(), 3);
    // The file is still in the Trash; the state alone is changed, which shows that restore goes by
    // the state.
    cleaned.records[2].state = CleanRecord::State::failed;

    // An empty selection restores nothing, in contrast to no selection, which restores everything
    // trashed. Mixing the two up would turn an empty choice into a full restore.
    EXPECT_EQ(cleaner.restore(cleaned, QSet<QUuid>{}, ScratchJournal()), cleaned);
    // The first id belongs to a record that is not trashed and the second to no record; both are
    // passed over without a change or an error.
    EXPECT_EQ(cleaner.restore(cleaned, QSet<QUuid>{cleaned.records[2].id, QUuid::createUuid()}, ScratchJournal()),
              cleaned);

    const CleanOperation one = cleaner.restore(cleaned, QSet<QUuid>{cleaned.records[1].id}, ScratchJournal());
    EXPECT_EQ(one.records[0], cleaned.records[0]);
    EXPECT_EQ(one.records[1].state, CleanRecord::State::restored);
    EXPECT_EQ(one.records[2], cleaned.records[2]);
    EXPECT_EQ(home.trashFiles(), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
}

TEST_F(CleanerEngineTest, RestoreAllRestoresEveryTrashedRecordOfEachOperation)
{
    const CleanerEngine cleaner = engine();
    home.writeFile(QStringLiteral("Library/Caches/one/a"));
    home.writeFile(QStringLiteral("Library/Caches/two/b"));
    home.writeFile(QStringLiteral("Library/Caches/two/c"));
    const CleanOperation first = clean(cleaner, {home.item(QStringLiteral("Library/Caches/one/a"))});
    CleanOperation second = clean(cleaner, {home.item(QStringLiteral("Library/Caches/two/b")),
                                            home.item(QStringLiteral("Library/Caches/two/c"))});
    second.records[1] = cleaner.restoreRecord(second.records[1], ScratchJournal(), QUuid());

    // The results keep the order of the argument, here the later operation first.
    const QList<CleanOperation> restored = cleaner.restoreAll({second, first}, ScratchJournal());
    ASSERT_EQ(restored.size(), 2);
    EXPECT_EQ(restored[0].id, second.id);
    // The 2 counts the record restored beforehand and the one restored now; the earlier one has to
    // come back unchanged.
    EXPECT_EQ(restored[0].restoredCount(), 2);
    EXPECT_EQ(restored[0].records[1], second.records[1]);
    EXPECT_EQ(restored[1].id, first.id);
    EXPECT_EQ(restored[1].restoredCount(), 1);
    EXPECT_TRUE(home.trashFiles().isEmpty());
}

TEST_F(CleanerEngineTest, FreeRestoreDestinationNames)
{
    const CleanerEngine cleaner = engine();
    home.writeFile(QStringLiteral("Library/Caches/app/archive.tar.gz"));
    home.writeFile(QStringLiteral("Library/Caches/app/.env"));
    home.writeFile(QStringLiteral("Library/Caches/app/trailing."));
    home.makeLink(home.path(QStringLiteral("Library/Caches/app/nowhere")),
                  QStringLiteral("Library/Caches/app/dangling"));
    // The extension is what follows the last dot: archive.tar.gz splits into archive.tar and .gz.
    // A name whose one dot is at the start or at the end has no extension, so the number is added
    // at the very end. A name that is free is returned as it is.
    const struct
    {
        const char *name;
        const char *expected;
    } cases[] = {
        {"free.txt", "free.txt"},        {"archive.tar.gz", "archive.tar 恢复 2.gz"},
        {".env", ".env 恢复 2"},         {"trailing.", "trailing. 恢复 2"},
        {"dangling", "dangling 恢复 2"}, // a dangling link is something
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto chosen = cleaner.freeRestoreDestination(
            home.path(QStringLiteral("Library/Caches/app/") + QString::fromUtf8(c.name)));
        ASSERT_TRUE(chosen);
        EXPECT_EQ(*chosen, home.path(QStringLiteral("Library/Caches/app/") + QString::fromUtf8(c.expected)));
    }
}

TEST_F(CleanerEngineTest, FreeRestoreDestinationShortensLongNamesAndKeepsTheSuffix)
{
    const CleanerEngine cleaner = engine();
    const QString folder = QStringLiteral("Library/Caches/long/");
    // The added text takes 9 bytes in UTF-8: two spaces, two characters of 3 bytes and the digit.
    // In the first row 255 - 9 - 4 for .txt leaves 242 letters. In the second 255 - 9 - 3 for .db
    // leaves 243 bytes, which is 81 characters of 3 bytes. In the third the whole name counts as
    // the stem, so 255 - 9 leaves 246, the 2 of "a." and 244 letters.
    const struct
    {
        QString name;
        QString expected;
    } cases[] = {
        // 255 bytes: the stem gives way to " 恢复 2" and the extension.
        {QString(251, QLatin1Char('a')) + QStringLiteral(".txt"),
         QString(242, QLatin1Char('a')) + QStringLiteral(" 恢复 2.txt")},
        // Three-byte characters are dropped whole.
        {QString(84, QChar(0x6587)) + QStringLiteral(".db"), QString(81, QChar(0x6587)) + QStringLiteral(" 恢复 2.db")},
        // An extension that leaves no room is kept as part of the name.
        {QStringLiteral("a.") + QString(253, QLatin1Char('e')),
         QStringLiteral("a.") + QString(244, QLatin1Char('e')) + QStringLiteral(" 恢复 2")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // The limit is in bytes of the encoded name and not in characters. This guards the table
        // itself: a much shorter name would leave room for the number and never be cut.
        ASSERT_EQ(QFile::encodeName(c.name).size(), 255);
        home.writeFile(folder + c.name, "taken");
        const auto chosen = cleaner.freeRestoreDestination(home.path(folder + c.name));
        ASSERT_TRUE(chosen) << chosen.error().localizedDescription.toStdString();
        EXPECT_EQ(*chosen, home.path(folder + c.expected));
        EXPECT_LE(QFile::encodeName(Paths::lastComponent(*chosen)).size(), 255);
    }
    // The shortened name is taken as well: the next number, shortened the same way.
    const QString taken = QString(251, QLatin1Char('b')) + QStringLiteral(".txt");
    home.writeFile(folder + taken, "taken");
    home.writeFile(folder + QString(242, QLatin1Char('b')) + QStringLiteral(" 恢复 2.txt"), "taken too");
    // Number 3 is as long as number 2, so the stem is cut to the same 242 letters.
    EXPECT_EQ(cleaner.freeRestoreDestination(home.path(folder + taken)).value(),
              home.path(folder + QString(242, QLatin1Char('b')) + QStringLiteral(" 恢复 3.txt")));
}

TEST_F(CleanerEngineTest, RestoreBesideATakenLongNameSucceeds)
{
    // The name has 250 + 4 = 254 bytes, and 9 more would give 263. The stem is cut to 242, so that
    // 242 + 9 + 4 makes 255.
    const QString name =
        QStringLiteral("Library/Caches/app/") + QString(250, QLatin1Char('n')) + QStringLiteral(".log");
    home.writeFile(name, "trashed");
    const CleanerEngine cleaner = engine();
    const CleanOperation cleaned = clean(cleaner, {home.item(name)});
    ASSERT_EQ(cleaned.trashedCount(), 1);
    home.writeFile(name, "new");
    const CleanRecord record = cleaner.restoreRecord(cleaned.records[0], ScratchJournal(), QUuid());
    ASSERT_EQ(record.state, CleanRecord::State::restored) << record.failureReason.value_or(QString()).toStdString();
    EXPECT_EQ(record.restoredPath, home.path(QStringLiteral("Library/Caches/app/") + QString(242, QLatin1Char('n'))
                                             + QStringLiteral(" 恢复 2.log")));
    EXPECT_EQ(readAll(*record.restoredPath), QByteArray("trashed"));
    EXPECT_EQ(readAll(home.path(name)), QByteArray("new"));
}

TEST_F(CleanerEngineTest, FreeRestoreDestinationFallsBackToAUniqueName)
{
    const CleanerEngine cleaner = engine();
    home.writeFile(QStringLiteral("Library/Caches/full/x.txt"));
    // The plain name and the numbers 2 to 999 are now taken. The test expects the numbering to
    // give up at this point and not to go on to 1000.
    for (int n = 2; n <= 999; ++n)
        home.writeFile(QStringLiteral("Library/Caches/full/x 恢复 %1.txt").arg(n), {});
    const QString chosen =
        cleaner.freeRestoreDestination(home.path(QStringLiteral("Library/Caches/full/x.txt"))).value();
    const QString prefix = home.path(QStringLiteral("Library/Caches/full/x 恢复 "));
    ASSERT_TRUE(chosen.startsWith(prefix)) << chosen.toStdString();
    const QString suffix = chosen.mid(prefix.size());
    // The suffix is an id in upper case with no extension after it: a trailing .txt would not
    // survive the comparison with its upper-case form.
    EXPECT_EQ(suffix, suffix.toUpper());
    EXPECT_FALSE(QUuid::fromString(suffix).isNull()) << suffix.toStdString();
    EXPECT_FALSE(entryExists(chosen));
}

TEST_F(CleanerEngineTest, ACopyOfTheEngineCleansAndRestoresOnThePool)
{
    home.writeFile(QStringLiteral("Library/Caches/app/a"), "a");
    std::atomic<QThread *> checkedOn = nullptr;
    CleanerEngine::Providers providers = activity.providers();
    // The provider holds a reference to a local variable. That works because both futures are
    // waited for before the test returns, and the variable is atomic because a pool thread writes
    // it while the test thread reads it.
    providers.runningApps = [&checkedOn] {
        checkedOn = QThread::currentThread();
        return QSet<QString>{};
    };
    const CleanerEngine cleaner(home.home(), providers, home.fileManager());
    const CleanPlan plan = cleaner.makePlan({home.item(QStringLiteral("Library/Caches/app/a"))}, {});

    // The engine and the plan are captured by value, so the task works on its own copies and does
    // not depend on the originals.
    QFuture<CleanOperation> executed =
        Background::runOnPool([cleaner, plan] { return cleaner.execute(plan, ScratchJournal()); },
                              Background::userInitiated);
    executed.waitForFinished();
    const CleanOperation operation = executed.result();
    EXPECT_EQ(operation.trashedCount(), 1);
    // Without this check the next one would also pass if the provider had never been called.
    EXPECT_NE(checkedOn.load(), nullptr);
    EXPECT_NE(checkedOn.load(), QThread::currentThread());

    QFuture<CleanOperation> restored =
        Background::runOnPool([cleaner,
                               operation] { return cleaner.restore(operation, std::nullopt, ScratchJournal()); },
                              Background::userInitiated);
    restored.waitForFinished();
    EXPECT_EQ(restored.result().restoredCount(), 1);
    EXPECT_EQ(readAll(home.path(QStringLiteral("Library/Caches/app/a"))), QByteArray("a"));
}

TEST(CleanerEngineTexts, EveryTextHasAnEnglishTranslation)
{
    const LocalizationBundle english(QStringLiteral(":/strings"), {QStringLiteral("en")});
    // The keys are the source texts themselves, with %@ marking a place to be filled in later, so
    // they have to match the texts in use character by character.
    for (const char *key :
         {"路径与其他所选项目重叠，已跳过", "路径包含符号链接，已跳过", "受保护路径，已跳过", "已被移除",
          "符号链接，已跳过", "仍被运行中的程序打开，已跳过", "无法读取文件信息，已跳过", "App 正在运行（%@），跳过",
          "索引程序正在运行（%@），跳过", "清理计划已失效，请重新扫描。", "文件在预检后发生变化，请重新扫描。",
          "缺少废纸篓位置信息", "废纸篓里已找不到该项（可能已被清空）", "废纸篓中的项目与记录不符，已拒绝恢复。",
          "恢复位置包含符号链接，未恢复文件。", "没有可清理的项目，未移动任何文件。", "所选项目均未能移入废纸篓。",
          "清理历史无法写入，已停止移动其余项目。", "清理历史无法写入，未移动任何文件：%@"}) {
        SCOPED_TRACE(key);
        const auto text = lookupLocalization(QString::fromUtf8(key), QStringLiteral("en"), english);
        ASSERT_TRUE(text);
        // A key that came back unchanged would mean that an English user is shown the Chinese
        // source text.
        EXPECT_NE(*text, QString::fromUtf8(key));
    }
}
