/*
 * Checks that cleaning duplicate files leaves a kept file behind for the copies it moves. Each
 * copy names its kept file in relatedPath, and the tests go from grouping such copies, through the
 * checks on folder, kept file and changes since the scan, to the moves themselves. Copies move in
 * three ways: guardPlan followed by executeGuarded, the engine's own makePlan and execute, and
 * acceptedProtectedCopies with moveProtectedCopies for personal folders. The conditions are tested
 * at planning and again at the move, because files can change in between. Real files in a fixture
 * home are used, since the checks read size, date and file identity from disk.
 */
#include "Services/DuplicateCleaner.h"

#include "Platform/FileStat.h"
#include "Platform/Paths.h"
#include "support/CleanerFixtures.h"
#include "support/DuplicateFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Describes a file without creating it; grouping needs only the path, the kept file and the size.
// A missing keeper makes the item a group of its own.
JunkItem sized(const QString &path, const std::optional<QString> &keeper, qint64 size)
{
    JunkItem item;
    item.id = QUuid::createUuid();
    item.url = path;
    item.relatedPath = keeper;
    item.allocatedSize = size;
    item.kind = ItemKind::file;
    return item;
}

// Keeps the list order, so comparing the result also checks sorting and selection order.
QStringList pathsOf(const QList<JunkItem> &items)
{
    QStringList paths;
    for (const JunkItem &item : items)
        paths.append(item.url);
    return paths;
}

// The protected clean takes the user's choice as a set of these IDs, apart from the list of items.
QSet<QUuid> idsOf(const QList<JunkItem> &items)
{
    QSet<QUuid> ids;
    for (const JunkItem &item : items)
        ids.insert(item.id);
    return ids;
}

// Length in bytes of the files writeSet makes. Tests force a mismatch with a 10-byte kept file, or
// by rewriting a copy at two or three times this length.
constexpr qint64 setSize = 40'000;

} // namespace

// --- Grouping

TEST(DuplicateGroupsTest, GroupsByKeeperLargestFirst)
{
    // The lone 9 MB copy is the largest single file, but groups rank by their total, so k1 comes
    // first with 5 + 7 = 12 MB.
    const QList<JunkItem> items{
        sized("/h/a/five", "/h/k1", 5'000'000),      sized("/h/b/lone", std::nullopt, 9'000'000),
        sized("/h/a/seven", "/h/k1", 7'000'000),     sized("/h/c/two", "/h/k2", 2'000'000),
        sized("/h/c/two-again", "/h/k2", 2'000'000),
    };
    const QList<DuplicateGroup> groups = DuplicateCleaner::groups(items);
    // Ends the test on a wrong count, because the groups are indexed below.
    ASSERT_EQ(groups.size(), 3);
    // k1: 12 MB, the lone copy keyed by its own path: 9 MB, k2: 4 MB.
    EXPECT_EQ(groups[0].keeper, "/h/k1");
    EXPECT_EQ(pathsOf(groups[0].items), (QStringList{"/h/a/seven", "/h/a/five"}));
    EXPECT_EQ(groups[0].totalBytes(), 12'000'000);
    // A copy without a kept file is not dropped: its own path serves as the group's key.
    EXPECT_EQ(groups[1].keeper, "/h/b/lone");
    EXPECT_EQ(groups[2].keeper, "/h/k2");
    // Equal sizes keep their input order.
    EXPECT_EQ(pathsOf(groups[2].items), (QStringList{"/h/c/two", "/h/c/two-again"}));
    EXPECT_TRUE(DuplicateCleaner::groups({}).isEmpty());
}

TEST(DuplicateGroupsTest, TotalSaturates)
{
    // Adding 5 to the largest qint64 would overflow, which is undefined for signed integers, so
    // the total has to stop at the maximum.
    const DuplicateGroup group{"/k", {sized("/a", "/k", std::numeric_limits<qint64>::max()), sized("/b", "/k", 5)}};
    EXPECT_EQ(group.totalBytes(), std::numeric_limits<qint64>::max());
}

// --- Removable duplicates and kept files

class DuplicateCleanerTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new test object for each TEST_F, so no test sees another's files, links
    // or trash.
    CleanerFixtureHome fixture;

    QString home() const { return fixture.home(); }
    QString at(const QString &relative) const { return fixture.path(relative); }
    // Writes the kept file and its copies, and returns the copies as items. Tests that write
    // several sets give each its own seed.
    QList<JunkItem> writeSet(const QString &keeper, const QStringList &copies, quint32 seed = 1)
    {
        return duplicatesWriteSet(home(), keeper, copies, setSize, seed);
    }
};

// A removable copy must be an existing regular file inside a personal folder and have a kept file
// on record. Downloads is refused here, although later tests clean copies from it through the
// normal plan.
TEST_F(DuplicateCleanerTest, RemovableDuplicatesLieInPersonalFolders)
{
    const QString keeper = fixture.writeFile("Projects/keep.bin");
    fixture.writeFile("Documents/a.bin");
    fixture.writeFile("Documents/deep/b.bin");
    fixture.writeFile("Downloads/c.bin");
    // A personal folder's name counts only directly below the home folder, so Documents inside
    // Library does not qualify.
    fixture.writeFile("Library/Documents/d.bin");
    fixture.writeFile("top.bin");
    fixture.writeFile("Pictures/e.bin");
    fixture.makeFolder("Music/folder");
    // The link lies in a personal folder and leads to a real file, but a link is not itself a copy
    // and must be refused.
    fixture.makeLink(keeper, "Movies/link.bin");
    QTemporaryDir outside;
    duplicatesWriteFile(outside.filePath("f.bin"), "x");
    // A Linux home: Videos, and personal folders under the names its user-dirs.dirs gives.
    fixture.writeFile("Videos/v.bin");
    fixture.writeFile("文档/g.bin");
    fixture.writeFile("Media/Photos/h.bin");
    fixture.writeFile("Media/i.bin");
    // Only Media/Photos is declared, so its parent Media stays outside and Media/i.bin is refused.
    // The English Documents folder still counts beside the declared one.
    fixture.writeFile(".config/user-dirs.dirs",
                      "XDG_DOCUMENTS_DIR=\"$HOME/文档\"\nXDG_PICTURES_DIR=\"$HOME/Media/Photos\"\n");

    struct Case
    {
        QString path;
        bool removable;
        ItemKind kind = ItemKind::file;
        bool hasKeeper = true;
    };
    // The path with ".." starts in Documents but resolves to Downloads, so it must be refused: the
    // folder test has to work on the resolved path. The Documents folder itself is refused too,
    // since only files below it qualify.
    const QList<Case> cases{
        {at("Documents/a.bin"), true},
        {at("Documents/deep/b.bin"), true},
        {at("Pictures/e.bin"), true},
        {at("Documents/a.bin"), false, ItemKind::file, false}, // no kept file
        {at("Downloads/c.bin"), false},
        {at("Library/Documents/d.bin"), false},
        {at("top.bin"), false},
        {at("Documents"), false},
        {at("Music/folder"), false, ItemKind::directory},
        {at("Movies/link.bin"), false},
        {at("Documents/missing.bin"), false},
        {at("Documents/../Downloads/c.bin"), false},
        {outside.filePath("f.bin"), false},
        {at("Videos/v.bin"), true},
        {at("文档/g.bin"), true},
        {at("Media/Photos/h.bin"), true},
        {at("Media/i.bin"), false},
    };
    for (const Case &c : cases) {
        JunkItem item = duplicatesCopyItem(c.path, c.hasKeeper ? keeper : QString());
        // The kind is set by hand, because the folder case has to look like a directory in the
        // record as well as on disk.
        item.kind = c.kind;
        EXPECT_EQ(DuplicateCleaner::isRemovableDuplicate(item, home()), c.removable) << c.path.toStdString();
    }
}

// Personal folders pointed at secret stores never open them to the protected-copy path.
TEST_F(DuplicateCleanerTest, SecretStoresStayProtectedWhateverUserDirsSays)
{
    const QString keeper = at("Projects/keep.bin");
    fixture.writeFile("Projects/keep.bin");
    for (const char *relative :
         {".ssh/copy.bin", ".gnupg/copy.bin", ".local/share/keyrings/copy.bin", "Desktop/copy.bin"})
        fixture.writeFile(relative);
    // Points Desktop and Downloads straight at secret stores, and Music at .local/share, which is
    // no store itself but holds the keyrings folder.
    fixture.writeFile(".config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/.ssh\"\nXDG_DOWNLOAD_DIR=\"$HOME/.gnupg\"\n"
                                                "XDG_MUSIC_DIR=\"$HOME/.local/share\"\n");
    EXPECT_FALSE(DuplicateCleaner::personalFolders(home()).contains(QStringLiteral(".ssh")));
    // A parent of a store has to be left out too; otherwise everything below it, keyrings
    // included, would count as personal.
    EXPECT_FALSE(DuplicateCleaner::personalFolders(home()).contains(QStringLiteral(".local/share")));
    const struct
    {
        const char *relative;
        bool removable;
    } cases[] = {
        {".ssh/copy.bin", false},
        {".gnupg/copy.bin", false},
        {".local/share/keyrings/copy.bin", false},
        {"Desktop/copy.bin", true}, // the English default stays a personal folder
    };
    // Handing over the folder list skips personalFolders and its filtering, so
    // isRemovableDuplicate has to refuse the stores by itself.
    const QStringList pointedAtStores{QStringLiteral(".ssh"), QStringLiteral(".local/share"),
                                      QStringLiteral("Desktop")};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.relative);
        const JunkItem item = duplicatesCopyItem(at(c.relative), keeper);
        EXPECT_EQ(DuplicateCleaner::isRemovableDuplicate(item, home()), c.removable);
        // Even a folder list that names a store keeps it closed.
        EXPECT_EQ(DuplicateCleaner::isRemovableDuplicate(item, home(), pointedAtStores), c.removable);
    }
}

// Each way a kept file can fail to be a second copy has its own reason, and nullopt means that the
// copy may go.
TEST_F(DuplicateCleanerTest, KeeperProblemsKeepTheLastCopy)
{
    const QList<JunkItem> set = writeSet("Projects/keep.bin", {"Downloads/copy.bin"});
    const JunkItem copy = set.first();
    const QString copyPath = copy.url;
    fixture.writeFile("Projects/short.bin", QByteArray(10, 'y'));
    // This link and the next lead to the copy's own file, so they are no second copy. They have
    // the same content and length as the copy, and only file identity shows it.
    duplicatesMakeHardLink(copyPath, at("Projects/hardlink.bin"));
    duplicatesMakeSymbolicLink(copyPath, at("Projects/symlink.bin"));
    // The link exists but its target does not, so the kept file has to be reported as missing.
    duplicatesMakeSymbolicLink(at("Projects/nothing.bin"), at("Projects/dangling.bin"));
    fixture.makeFolder("Projects/folder.bin");

    const QString missing = cleanerText("保留文件已不存在，已跳过。");
    const QString same = cleanerText("保留文件与副本是同一个文件，已跳过。");
    const QString size = cleanerText("保留文件与副本大小不同，已跳过。");
    const QString alongside = cleanerText("保留文件也在本次清理中，已跳过。");
    const QString none = cleanerText("没有记录保留文件，已跳过。");

    struct Case
    {
        std::optional<QString> keeper;
        // The paths being cleaned in the same run; a kept file among them would go together with
        // its copy.
        QSet<QString> others;
        std::optional<QString> problem;
    };
    // Kept paths are compared after resolving dots, so Downloads/../Downloads/copy.bin is
    // recognized as the copy itself. A null path and an empty one both count as no kept file, and
    // a folder in the kept file's place counts as missing.
    const QList<Case> cases{
        {at("Projects/keep.bin"), {}, std::nullopt},
        {at("Projects/./keep.bin"), {}, std::nullopt},
        {std::nullopt, {}, none},
        {QString(), {}, none},
        {at("Projects/gone.bin"), {}, missing},
        {at("Projects/dangling.bin"), {}, missing},
        {at("Projects/folder.bin"), {}, missing},
        {copyPath, {}, same},
        {at("Downloads/../Downloads/copy.bin"), {}, same},
        {at("Projects/hardlink.bin"), {}, same},
        {at("Projects/symlink.bin"), {}, same},
        {at("Projects/short.bin"), {}, size},
        {at("Projects/keep.bin"), {at("Projects/keep.bin")}, alongside},
        {at("Projects/keep.bin"), {at("Projects/other.bin")}, std::nullopt},
    };
    for (const Case &c : cases) {
        // Only the kept file differs from case to case; the copy on disk is the same throughout.
        JunkItem item = copy;
        item.relatedPath = c.keeper;
        EXPECT_EQ(DuplicateCleaner::keeperProblem(item, c.others), c.problem)
            << c.keeper.value_or("(none)").toStdString();
    }
}

// Any difference in size counts as a change, while dates are compared in whole seconds.
TEST_F(DuplicateCleanerTest, ChangedSinceScanComparesSizeAndWholeSeconds)
{
    const JunkItem copy = writeSet("Projects/keep.bin", {"Documents/copy.bin"}).first();
    const QString changed = cleanerText("文件在扫描后发生变化，请重新扫描。");
    EXPECT_EQ(DuplicateCleaner::changedSinceScan(copy), std::nullopt);

    JunkItem cached = copy; // a cached row keeps whole seconds only
    cached.lastModified = QDateTime::fromSecsSinceEpoch(copy.lastModified->toSecsSinceEpoch(), Qt::UTC);
    EXPECT_EQ(DuplicateCleaner::changedSinceScan(cached), std::nullopt);
    // With no date on record, the size alone decides.
    JunkItem undated = copy;
    undated.lastModified.reset();
    EXPECT_EQ(DuplicateCleaner::changedSinceScan(undated), std::nullopt);

    JunkItem otherSize = copy;
    otherSize.allocatedSize += 4096;
    EXPECT_EQ(DuplicateCleaner::changedSinceScan(otherSize), changed);
    JunkItem otherDate = copy;
    // Five seconds is well past what dropping the fraction of a second can explain.
    otherDate.lastModified = copy.lastModified->addSecs(-5);
    EXPECT_EQ(DuplicateCleaner::changedSinceScan(otherDate), changed);
    // A copy that no longer exists is reported as changed, not under a reason of its own.
    JunkItem gone = copy;
    gone.url = at("Documents/gone.bin");
    EXPECT_EQ(DuplicateCleaner::changedSinceScan(gone), changed);
}

// --- The normal clean's guard

TEST_F(DuplicateCleanerTest, GuardedPlanSkipsCopiesThatWouldLeaveNoKeeper)
{
    // The engine makes the plan first and guardPlan then filters it, moving refused copies from
    // allowed to skipped with a reason.
    CleanerFakeActivity activity;
    const CleanerEngine engine = fixture.engine(activity);
    const JunkItem good = writeSet("Projects/keep.bin", {"Downloads/good.bin"}, 1).first();
    JunkItem orphan = writeSet("Projects/orphan-keep.bin", {"Downloads/orphan.bin"}, 2).first();
    // Removed before planning, so the refusal belongs to the plan and not to the move.
    QFile::remove(*orphan.relatedPath);
    // Two copies that name each other: moving both would lose the content.
    QList<JunkItem> pair = writeSet("Projects/pair-a.bin", {"Downloads/pair-b.bin"}, 3);
    JunkItem pairB = pair.first();
    // Closes the circle: pair-b names pair-a as its kept file, and this item names pair-b as the
    // kept file of pair-a. Each is fine alone, so the check has to know all the selected paths.
    JunkItem pairA = duplicatesCopyItem(at("Projects/pair-a.bin"), pairB.url);

    const CleanPlan plan = DuplicateCleaner::guardPlan(engine.makePlan({good, orphan, pairA, pairB}, {}));
    EXPECT_EQ(pathsOf(plan.allowed), QStringList{good.url});
    // Both halves of the pair are skipped; the guard does not choose one of them to stay.
    ASSERT_EQ(plan.skipped.size(), 3);
    EXPECT_EQ(plan.skipped[0].item.url, orphan.url);
    EXPECT_EQ(plan.skipped[0].reason, cleanerText("保留文件已不存在，已跳过。"));
    EXPECT_EQ(plan.skipped[1].reason, cleanerText("保留文件也在本次清理中，已跳过。"));
    EXPECT_EQ(plan.skipped[2].reason, cleanerText("保留文件也在本次清理中，已跳过。"));
    // The snapshots of skipped items have to go as well, so that the plan holds them only for
    // files it will move.
    EXPECT_EQ(plan.fileSnapshots.keys(), QList<QUuid>{good.id});
}

TEST_F(DuplicateCleanerTest, GuardedExecutionRechecksKeepersBeforeMoving)
{
    CleanerFakeActivity activity;
    const CleanerEngine engine = fixture.engine(activity);
    const JunkItem first = writeSet("Projects/one.bin", {"Downloads/one.bin"}, 1).first();
    const JunkItem second = writeSet("Projects/two.bin", {"Downloads/two.bin"}, 2).first();
    const JunkItem third = writeSet("Projects/three.bin", {"Downloads/three.bin"}, 3).first();
    const CleanPlan plan = DuplicateCleaner::guardPlan(engine.makePlan({first, second, third}, {}));
    // All three pass at planning, so the failure below can come only from the second check during
    // execution.
    ASSERT_EQ(plan.allowed.size(), 3);

    // The kept file of the second copy goes between planning and execution.
    QFile::remove(*second.relatedPath);
    const CleanOperation operation = DuplicateCleaner::executeGuarded(engine, plan, ScratchJournal());
    // A refused copy still gets a record, at its place in the plan, and the copies after it go on.
    ASSERT_EQ(operation.records.size(), 3);
    EXPECT_EQ(operation.records[0].originalPath, first.url);
    EXPECT_EQ(operation.records[0].state, CleanRecord::State::trashed);
    EXPECT_EQ(operation.records[1].originalPath, second.url);
    EXPECT_EQ(operation.records[1].state, CleanRecord::State::failed);
    EXPECT_EQ(operation.records[1].failureReason, cleanerText("保留文件已不存在，已跳过。"));
    EXPECT_EQ(operation.records[1].category, JunkCategory::duplicate);
    EXPECT_EQ(operation.records[2].state, CleanRecord::State::trashed);
    // Counts only the files that moved; the second copy adds nothing.
    EXPECT_EQ(operation.bytes, first.allocatedSize + third.allocatedSize);
    EXPECT_TRUE(QFile::exists(second.url));
    EXPECT_FALSE(QFile::exists(first.url));
    EXPECT_EQ(fixture.trashFiles().size(), 2);
}

// --- The protected clean

TEST_F(DuplicateCleanerTest, ProtectedCopiesAreCheckedOneByOne)
{
    // The only plain valid case: chosen, unchanged, in a personal folder, with its kept file in
    // place.
    const JunkItem good = writeSet("Projects/good.bin", {"Documents/good.bin"}, 1).first();
    // As valid as the first, but its ID is taken out of the chosen set below, so it must not be
    // accepted.
    const JunkItem notListed = writeSet("Projects/other.bin", {"Documents/other.bin"}, 2).first();
    JunkItem orphan = writeSet("Projects/orphan.bin", {"Pictures/orphan.bin"}, 3).first();
    QFile::remove(*orphan.relatedPath);
    // A copy whose kept file is itself listed.
    const QList<JunkItem> chain = writeSet("Documents/chain-keep.bin", {"Documents/chain-copy.bin"}, 4);
    // Its kept file, chain-keep.bin, is in the list too. Accepting both could remove the content
    // altogether, so this one is refused.
    const JunkItem chainCopy = chain.first();
    // Has good.bin in Projects as its kept file, which is not listed and has the same setSize
    // length, so this item may go.
    const JunkItem chainKeep = duplicatesCopyItem(at("Documents/chain-keep.bin"), at("Projects/good.bin"));
    // A copy reached through a linked folder below the home folder.
    const JunkItem real = writeSet("Projects/linked-keep.bin", {"Elsewhere/linked.bin"}, 5).first();
    // Makes the copy appear below Documents while it really lies in Elsewhere, which is not a
    // personal folder.
    fixture.makeLink(at("Elsewhere"), "Documents/Linked");
    JunkItem linked = real;
    linked.url = at("Documents/Linked/linked.bin");
    // Copies that changed after the search.
    JunkItem resized = writeSet("Projects/resized.bin", {"Music/resized.bin"}, 6).first();
    // The file grows from 40,000 to 120,000 bytes while the item keeps the size from the search.
    duplicatesWriteFile(resized.url, duplicatesContent(setSize * 3, 6));
    JunkItem touched = writeSet("Projects/touched.bin", {"Movies/touched.bin"}, 7).first();
    // Moves only the date, so the refusal has to come from the comparison of times.
    duplicatesSetModified(touched.url, 1'800'000'000);

    // The order of this list is also the expected order of the accepted copies.
    const QList<JunkItem> listed{good, notListed, orphan, chainCopy, chainKeep, linked, resized, touched};
    QSet<QUuid> protectedIDs = idsOf(listed);
    protectedIDs.remove(notListed.id);
    const QList<JunkItem> accepted = DuplicateCleaner::acceptedProtectedCopies(listed, protectedIDs, home());
    // The listed kept file itself may go: its own kept file stays.
    EXPECT_EQ(pathsOf(accepted), (QStringList{good.url, chainKeep.url}));
}

TEST_F(DuplicateCleanerTest, ProtectedChoiceStopsAtTheLimit)
{
    // All 22 copies are valid and chosen, so only the limit of 20 can hold any back. The first 20
    // in list order are taken, which makes index 19 the last.
    QList<JunkItem> copies;
    for (int i = 0; i < 22; ++i)
        copies.append(writeSet(QStringLiteral("Projects/k%1.bin").arg(i), {QStringLiteral("Documents/c%1.bin").arg(i)},
                               quint32(i + 1))
                          .first());
    const QList<JunkItem> accepted = DuplicateCleaner::acceptedProtectedCopies(copies, idsOf(copies), home());
    EXPECT_EQ(accepted.size(), 20);
    EXPECT_EQ(accepted.last().url, copies[19].url);
}

// A copy that cannot be moved gets a failed record and does not stop the rest. The vanished copy
// is put first so that the valid one has to follow a failure.
TEST_F(DuplicateCleanerTest, ProtectedMovesRecordEveryAttempt)
{
    const JunkItem moved = writeSet("Projects/a.bin", {"Documents/a.bin"}, 1).first();
    JunkItem vanished = writeSet("Projects/b.bin", {"Documents/b.bin"}, 2).first();
    vanished.displayName = QStringLiteral("b");
    QFile::remove(vanished.url);
    // The time is passed in, not read from the clock, so the operation's date can be compared
    // exactly.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'750'000'000, Qt::UTC);

    const CleanOperation operation =
        DuplicateCleaner::moveProtectedCopies({vanished, moved}, *fixture.fileManager(), now, ScratchJournal());
    EXPECT_FALSE(operation.id.isNull());
    EXPECT_EQ(operation.date, now);
    ASSERT_EQ(operation.records.size(), 2);
    const CleanRecord &failed = operation.records[0];
    EXPECT_EQ(failed.state, CleanRecord::State::failed);
    EXPECT_EQ(failed.originalPath, vanished.url);
    // Nothing reached the trash, so there is no path from which a restore could start.
    EXPECT_FALSE(failed.trashedPath.has_value());
    EXPECT_TRUE(failed.failureReason.has_value() && !failed.failureReason->isEmpty());
    EXPECT_EQ(failed.displayName, QStringLiteral("b"));
    const CleanRecord &trashed = operation.records[1];
    EXPECT_EQ(trashed.state, CleanRecord::State::trashed);
    EXPECT_EQ(trashed.category, JunkCategory::duplicate);
    EXPECT_EQ(trashed.ruleID, QStringLiteral("user.duplicates"));
    EXPECT_EQ(trashed.ruleTitle, QStringLiteral("重复文件"));
    // The record takes its size from the item, and the operation's total below consists of this
    // one record, since failed moves add nothing.
    EXPECT_EQ(trashed.size, moved.allocatedSize);
    ASSERT_TRUE(trashed.trashedPath.has_value());
    EXPECT_TRUE(QFile::exists(*trashed.trashedPath));
    EXPECT_FALSE(trashed.restoredPath.has_value());
    EXPECT_FALSE(trashed.failureTargetMissing.has_value());
    EXPECT_EQ(operation.bytes, moved.allocatedSize);
    // Each attempt has an ID of its own, so records of one operation can be told apart.
    EXPECT_NE(failed.id, trashed.id);
}

// --- Every clean of duplicate copies, through the engine

namespace {

// Holds device, inode, size and date, so a replaced file shows even when its size and date agree.
// A file that cannot be read fails the test and gives an empty fingerprint, because ASSERT cannot
// be used in a function that returns a value.
FileFingerprint fingerprintOf(const QString &path)
{
    const auto info = FileStat::info(path);
    EXPECT_TRUE(info.has_value()) << path.toStdString();
    return info ? FileFingerprint{info->identity.device, info->identity.inode, info->size, info->modificationDate}
                : FileFingerprint{};
}

// A copy as a search gives it now, with both fingerprints.
JunkItem searched(JunkItem copy)
{
    // Needs relatedPath to be set and both files to exist. The fingerprints are read from disk at
    // this moment, so whatever a test changes has to be changed afterwards to count as a change
    // since the search.
    copy.category = JunkCategory::duplicate;
    copy.foundAs = fingerprintOf(copy.url);
    copy.relatedFoundAs = fingerprintOf(*copy.relatedPath);
    return copy;
}

} // namespace

// Protected copies move under the same identity guard as every other move: a file swapped in
// at the copy's path after the search stays where it is.
TEST_F(DuplicateCleanerTest, ProtectedMovesNeverTakeAFileSwappedIn)
{
    const JunkItem copy = searched(writeSet("Projects/s.bin", {"Documents/s.bin"}, 4).first());
    // Read only for its length: the replacement gets the same number of bytes, so the size cannot
    // give it away.
    const QByteArray original = [&] {
        QFile file(copy.url);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    const QString swapped = copy.url + QStringLiteral(".new");
    {
        // The block closes the file before the rename, so all its bytes are written by then.
        QFile file(swapped);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(original.size(), 'z'));
    }
    // The system call replaces an existing target in one step, while QFile::rename refuses when
    // the target exists. The path now leads to another file than the one in the fingerprint.
    ASSERT_EQ(::rename(QFile::encodeName(swapped).constData(), QFile::encodeName(copy.url).constData()), 0);

    const CleanOperation operation =
        DuplicateCleaner::moveProtectedCopies({copy}, *fixture.fileManager(),
                                              QDateTime::fromSecsSinceEpoch(1'750'000'000, Qt::UTC), ScratchJournal());
    ASSERT_EQ(operation.records.size(), 1);
    EXPECT_EQ(operation.records[0].state, CleanRecord::State::failed);
    EXPECT_EQ(operation.bytes, 0);
    // The failed record alone does not prove that the newcomer was left alone, so its bytes are
    // read back.
    QFile left(copy.url);
    ASSERT_TRUE(left.open(QIODevice::ReadOnly));
    EXPECT_EQ(left.readAll(), QByteArray(original.size(), 'z'));
}

// The results page plans and executes with the engine alone: the last-copy guard applies
// there too, at planning and again right before each move.
TEST_F(DuplicateCleanerTest, TheEngineGuardsEveryDuplicateCopy)
{
    // No call goes through guardPlan or executeGuarded in this test; the engine has to apply the
    // same rules by itself.
    CleanerFakeActivity activity;
    const CleanerEngine engine = fixture.engine(activity);
    const JunkItem kept = searched(writeSet("Projects/keep.bin", {"Downloads/kept.bin"}, 1).first());
    const JunkItem orphan = searched(writeSet("Projects/orphan-keep.bin", {"Downloads/orphan.bin"}, 2).first());
    const JunkItem later = searched(writeSet("Projects/later-keep.bin", {"Downloads/later.bin"}, 3).first());
    // A copy whose kept file is selected too.
    ASSERT_TRUE(QFile::copy(kept.url, at("Downloads/chained.bin")));
    // Its kept file is the first copy, which is selected as well, so this one is skipped. The
    // first copy may still go, since its own kept file in Projects is not selected.
    const JunkItem keeperToo = searched(duplicatesCopyItem(at("Downloads/chained.bin"), kept.url));
    // Removed after the fingerprints were taken but before planning, so makePlan has to notice it
    // on disk.
    QFile::remove(*orphan.relatedPath);

    const CleanPlan plan = engine.makePlan({kept, orphan, later, keeperToo}, {});
    EXPECT_EQ(pathsOf(plan.allowed), QStringList({kept.url, later.url}));
    ASSERT_EQ(plan.skipped.size(), 2);
    EXPECT_EQ(plan.skipped[0].item.url, orphan.url);
    EXPECT_EQ(plan.skipped[0].reason, cleanerText("保留文件已不存在，已跳过。"));
    EXPECT_EQ(plan.skipped[1].item.url, keeperToo.url);
    EXPECT_EQ(plan.skipped[1].reason, cleanerText("保留文件也在本次清理中，已跳过。"));

    // The kept file of the second goes after planning: both copies stay where they are.
    QFile::remove(*later.relatedPath);
    // The plan still allows both copies. Each kept file is looked up again before its move, so the
    // first goes to the trash and only the second fails.
    const CleanOperation operation = engine.execute(plan, ScratchJournal());
    ASSERT_EQ(operation.records.size(), 2);
    EXPECT_EQ(operation.records[0].state, CleanRecord::State::trashed);
    EXPECT_EQ(operation.records[1].state, CleanRecord::State::failed);
    EXPECT_EQ(operation.records[1].failureReason, cleanerText("保留文件已不存在，已跳过。"));
    EXPECT_TRUE(QFile::exists(later.url));

    // Other items are not held to the rule.
    const QString cacheFile = fixture.writeFile(QStringLiteral("Library/Caches/app/cache.bin"));
    JunkItem cache = fixture.item(QStringLiteral("Library/Caches/app/cache.bin"));
    // A missing kept file would stop a duplicate copy. This item is not in the duplicate category,
    // so the path is ignored and the item is allowed.
    cache.relatedPath = at("Projects/missing.bin");
    EXPECT_EQ(engine.makePlan({cache}, {}).allowed.size(), 1);
    EXPECT_TRUE(QFile::exists(cacheFile));
}

// A copy or kept file changed after the search (a new date at the same length, another file
// put in its place, a new length) is skipped right before the move. The protected clean
// makes the same check (changedSinceScan) right before its moves.
TEST_F(DuplicateCleanerTest, CopiesAndKeptFilesChangedSinceTheSearchAreSkipped)
{
    const QString changed = cleanerText("文件在扫描后发生变化，请重新扫描。");
    const QString keeperChanged = cleanerText("保留文件在扫描后发生变化，已跳过。");
    // Each value stands for one change made between planning and the move, and none is the control
    // case that must succeed.
    enum class Change { none, copyDate, copyReplaced, copyLength, keptDate, keptReplaced };
    const QString otherLength = cleanerText("保留文件与副本大小不同，已跳过。");
    struct Case
    {
        Change change;
        // What changedSinceScan reports for the changed files.
        std::optional<QString> reason;
        std::optional<QString> moveReason; // the first check of the move that fires
    };
    // The reasons differ only for copyLength. changedSinceScan compares the copy with its record
    // and finds it changed, while the move first compares copy and kept file, 80,000 against
    // 40,000 bytes, and reports the different sizes.
    const Case cases[] = {
        {Change::none, std::nullopt, std::nullopt},       {Change::copyDate, changed, changed},
        {Change::copyReplaced, changed, changed},         {Change::copyLength, changed, otherLength},
        {Change::keptDate, keeperChanged, keeperChanged}, {Change::keptReplaced, keeperChanged, keeperChanged},
    };
    CleanerFakeActivity activity;
    const CleanerEngine engine = fixture.engine(activity);
    // Raised before each case and used in the file names too, so the cases can share one home
    // folder without meeting each other's files.
    quint32 seed = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.change));
        ++seed;
        const QString name = QStringLiteral("case%1").arg(seed);
        const JunkItem copy =
            searched(writeSet("Projects/" + name + "-keep.bin", {"Downloads/" + name + ".bin"}, seed).first());
        const CleanPlan plan = engine.makePlan({copy}, {});
        // Every case passes planning because its change comes later, which leaves the refusal to
        // the move.
        ASSERT_EQ(plan.allowed.size(), 1);
        const QString keeper = *copy.relatedPath;
        const qint64 date = copy.foundAs->modified->toSecsSinceEpoch();
        // The new file is created while the old one still exists, so it cannot be given the same
        // inode. Removing the old file first would allow the inode to be reused, and the swap
        // could go unnoticed.
        const auto replace = [&](const QString &path) {
            // Same content, length and date, but another file.
            QFile::copy(path, path + ".new");
            // Puts the old date on the new file, which leaves file identity as the only
            // difference.
            duplicatesSetModified(path + ".new", QFileInfo(path).lastModified().toSecsSinceEpoch());
            ASSERT_TRUE(QFile::remove(path));
            ASSERT_TRUE(QFile::rename(path + ".new", path));
        };
        switch (c.change) {
        case Change::none:
            break;
        case Change::copyDate:
            // 86,400 seconds is one day, far beyond the whole-second comparison; content and
            // length stay as they were.
            duplicatesSetModified(copy.url, date + 86400);
            break;
        case Change::copyReplaced:
            replace(copy.url);
            break;
        case Change::copyLength:
            // Writes double the length but passes the original date, so the change shows in the
            // size and not in the time.
            duplicatesWriteFile(copy.url, duplicatesContent(setSize * 2, seed), date);
            break;
        case Change::keptDate:
            duplicatesSetModified(keeper, date + 86400);
            break;
        case Change::keptReplaced:
            replace(keeper);
            break;
        }
        // Asked before the move, since a copy that has gone to the trash would itself be reported
        // as changed.
        EXPECT_EQ(DuplicateCleaner::changedSinceScan(copy), c.reason);
        // The normal clean, planned before the change.
        const CleanOperation operation = engine.execute(plan, ScratchJournal());
        ASSERT_EQ(operation.records.size(), 1);
        // The copy reaches the trash exactly when no change was expected to be found.
        EXPECT_EQ(operation.records[0].state == CleanRecord::State::trashed, !c.reason);
        if (c.reason) {
            EXPECT_EQ(operation.records[0].failureReason, c.moveReason);
            // A refused copy has to remain at its place, whichever of the two files was changed.
            EXPECT_TRUE(QFile::exists(copy.url));
        }
    }
}
