// Pipes put where the program reads its own files, or the Trash's: every reader gives up at
// once instead of waiting for a writer, reports the file as unreadable and loses nothing.

#include "Platform/AppSupport.h"
#include "Platform/Trash.h"
#include "Platform/UserDefaults.h"
#include "Services/CleanJournal.h"
#include "Services/DuplicateResultCache.h"
#include "Services/OperationStore.h"
#include "support/CleanerFixtures.h"
#include "support/FifoRelease.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Fails when something already exists at the path, so a regular file there has to be removed
// first.
bool makeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// Uses lstat, so a link to a pipe does not count as one, and the pipe is never opened, which could
// block the check itself.
bool isFifo(const QString &path)
{
    struct stat st
    { };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

QStringList namesIn(const QString &folder)
{
    // QDir leaves pipes out of a listing unless System is given, and dot files unless Hidden is
    // given.
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

CleanOperation operationWith(const QString &originalPath)
{
    CleanRecord record;
    record.id = QUuid::createUuid();
    record.originalPath = originalPath;
    record.displayName = QStringLiteral("a");
    record.ruleID = QStringLiteral("cache.fixture");
    record.ruleTitle = QStringLiteral("缓存");
    record.category = JunkCategory::cache;
    record.size = 1;
    // Already restored, so the operation is a finished one; its byte total matches the single
    // record's size of 1.
    record.state = CleanRecord::State::restored;
    CleanOperation operation;
    operation.id = QUuid::createUuid();
    operation.date = QDateTime::currentDateTimeUtc();
    operation.records = {record};
    operation.bytes = 1;
    return operation;
}

} // namespace

TEST(BlockingFiles, HistoryPipeIsSetAsideAndTheNextWriteStartsAFreshFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString history = dir.filePath("operations.json");
    ASSERT_TRUE(makeFifo(history));
    std::unique_ptr<OperationStore> store;
    // The store reads its file while it is constructed, so the construction itself runs under the
    // guard. The pointer lets the store outlive the lambda.
    ASSERT_TRUE(finishesWithoutAWriter(history, [&] { store = std::make_unique<OperationStore>(history); }));
    EXPECT_TRUE(store->operations().isEmpty());
    // The pipe is kept beside the history, under a "damaged" name.
    const QStringList names = namesIn(dir.path());
    // One name means the pipe was renamed, not copied, and that no new history has been written
    // yet.
    ASSERT_EQ(names.size(), 1) << names.join(' ').toStdString();
    EXPECT_TRUE(names[0].startsWith("operations.json.damaged-"));
    EXPECT_TRUE(isFifo(dir.filePath(names[0])));

    // The original name is free again, so this write creates a regular file. A second store opened
    // on the same path proves that the record reached the disk.
    store->append(operationWith(dir.filePath("a")));
    EXPECT_FALSE(store->hasUnsavedChanges());
    EXPECT_EQ(OperationStore(history).operations().size(), 1);
}

TEST(BlockingFiles, SettingsPipeIsSetAside)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString settings = dir.filePath("defaults.json");
    ASSERT_TRUE(makeFifo(settings));
    std::unique_ptr<UserDefaults> defaults;
    ASSERT_TRUE(finishesWithoutAWriter(settings, [&] { defaults = std::make_unique<UserDefaults>(settings); }));
    EXPECT_FALSE(defaults->contains("anything"));
    EXPECT_TRUE(isFifo(defaults->movedAsidePath())) << defaults->movedAsidePath().toStdString();
    defaults->setBool("kept", true);
    // Written out before the second instance reads the file; that instance shares nothing with the
    // first but the path.
    defaults->synchronize();
    EXPECT_EQ(UserDefaults(settings).object("kept"), QVariant(true));
}

TEST(BlockingFiles, DuplicateCachePipeIsNoCache)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString cache = dir.filePath("duplicates.json");
    ASSERT_TRUE(makeFifo(cache));
    // Starts out holding an empty list, so the missing value checked below can only come from the
    // load, not from the initial state.
    std::optional<QList<JunkItem>> loaded{QList<JunkItem>{}};
    ASSERT_TRUE(finishesWithoutAWriter(cache, [&] { loaded = DuplicateResultCache::load(cache); }));
    EXPECT_FALSE(loaded);
    // Unlike the history and the settings, the cache pipe is left where it was.
    EXPECT_TRUE(isFifo(cache));
}

TEST(BlockingFiles, RestoreAllGoesOnPastAPipedInfoFile)
{
    CleanerFixtureHome home;
    CleanerFakeActivity activity;
    const CleanerEngine cleaner = home.engine(activity);
    home.writeFile(QStringLiteral("Library/Caches/app/one"), "one");
    home.writeFile(QStringLiteral("Library/Caches/app/two"), "two");
    home.writeFile(QStringLiteral("Library/Caches/app/three"), "three");
    // The pipe will hit the middle item: the first shows that restoring began, the third that it
    // went on past the failure.
    const QList<JunkItem> items{home.item(QStringLiteral("Library/Caches/app/one")),
                                home.item(QStringLiteral("Library/Caches/app/two")),
                                home.item(QStringLiteral("Library/Caches/app/three"))};
    const CleanOperation cleaned = cleaner.execute(cleaner.makePlan(items, {}), ScratchJournal());
    ASSERT_EQ(cleaned.trashedCount(), 3);

    // Trash info files are named after the item's name inside the Trash, which may differ from its
    // original name, so the path is built from the trashed path. An item trashed as "two" has
    // "info/two.trashinfo".
    const QString info = home.trashFolder() + QStringLiteral("/info/")
                         + QFileInfo(*cleaned.records[1].trashedPath).fileName() + QStringLiteral(".trashinfo");
    // The real info file has to go first, since a pipe cannot be created over it.
    ASSERT_TRUE(QFile::remove(info));
    ASSERT_TRUE(makeFifo(info));
    EXPECT_FALSE(Trash(home.trashFolder()).infoFor(*cleaned.records[1].trashedPath));

    QList<CleanOperation> restored;
    ASSERT_TRUE(finishesWithoutAWriter(info, [&] { restored = cleaner.restoreAll({cleaned}, ScratchJournal()); }));
    ASSERT_EQ(restored.size(), 1);
    const QList<CleanRecord> &records = restored[0].records;
    EXPECT_EQ(records[0].state, CleanRecord::State::restored);
    // An item whose info cannot be read is refused, not guessed at: it keeps its trashed state and
    // carries the reason, so a later restore can still find it in the records.
    EXPECT_EQ(records[1].state, CleanRecord::State::trashed);
    EXPECT_EQ(records[1].failureReason, cleanerText("废纸篓中的项目与记录不符，已拒绝恢复。"));
    EXPECT_EQ(records[2].state, CleanRecord::State::restored);
    // The item whose info could not be read stays in the Trash.
    EXPECT_TRUE(QFileInfo::exists(*cleaned.records[1].trashedPath));
    EXPECT_TRUE(isFifo(info));
}

TEST(BlockingFiles, JournalPipeDoesNotHoldUpRecovery)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString history = dir.filePath("Corvane/operations.json");
    const QString folder = CleanJournal::folderFor(history);
    ASSERT_TRUE(QDir().mkpath(folder));
    // The name follows the pattern "clean-", an id without braces, ".journal", in the folder that
    // belongs to this history. Under another name or folder recovery might pass the pipe by, and
    // the test would prove nothing.
    const QString journal = folder + QStringLiteral("/clean-") + QUuid::createUuid().toString(QUuid::WithoutBraces)
                            + QStringLiteral(".journal");
    ASSERT_TRUE(makeFifo(journal));
    QList<CleanJournal::Recovered> recovered;
    ASSERT_TRUE(
        finishesWithoutAWriter(journal, [&] { recovered = CleanJournal::recover(history, dir.filePath("Trash")); }));
    // A journal that cannot be read yields no recovered operation, not an empty one.
    EXPECT_TRUE(recovered.isEmpty());
}
