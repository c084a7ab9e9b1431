/*
 * Exercises a history of clean-up operations kept in one JSON file: its limits, its recovery from
 * damaged files and failed writes, and its merging of changes made by several stores on that file.
 * Most tests build operations against a clock they control, drive a store, then decode the file
 * itself to compare disk with memory. A second fixture moves real files into a temporary Trash and
 * checks how record states follow what is found there. Refreshing is separate from storing: it
 * works out new states from a snapshot, and a later call merges them into the history as it then
 * stands.
 */
#include "Services/OperationStore.h"

#include "Platform/Trash.h"
#include "Foundation/Background.h"
#include "Foundation/Localization.h"
#include "support/ForkAlone.h"
#include "support/PlatformFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Compared word for word with failure reasons, so they match only while the Chinese bundle is the
// main one; the refresh fixture overrides it for that.
const QString emptiedText = QStringLiteral("废纸篓里已找不到该项（可能已被清空）");
const QString uncheckedText = QStringLiteral("无法确认废纸篓文件状态，请检查访问权限后刷新。");
const QString noTrashPathText = QStringLiteral("缺少废纸篓位置信息");

QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

// Each call draws a new random id, so two records built from the same paths are still different
// records. A test that needs a duplicate id copies a record instead.
CleanRecord trashedRecord(const QString &originalPath, const std::optional<QString> &trashedPath, qint64 size = 10)
{
    CleanRecord r;
    r.id = QUuid::createUuid();
    r.originalPath = originalPath;
    r.trashedPath = trashedPath;
    r.size = size;
    r.ruleID = QStringLiteral("cache.app");
    r.category = JunkCategory::cache;
    r.state = CleanRecord::State::trashed;
    return r;
}

// The total counts trashed records only and is fixed here: three trashed records of 10 give 30,
// and changing a state or removing a record later does not touch it.
CleanOperation operationOf(const QDateTime &date, QList<CleanRecord> records)
{
    qint64 bytes = 0;
    for (const CleanRecord &r : records)
        if (r.state == CleanRecord::State::trashed)
            bytes += r.size;
    return CleanOperation{QUuid::createUuid(), date, std::move(records), bytes};
}

class OperationStoreTest : public ::testing::Test
{
protected:
    // Members are initialised in this order and destroyed in reverse: folder needs root, file
    // needs folder, and the text override needs its bundle, which must also outlive it.
    QTemporaryDir root;
    QString folder = root.filePath(QStringLiteral("data/Corvane"));
    QString file = folder + QStringLiteral("/operations.json");
    QDateTime now = utc(2024, 6, 1, 12, 0, 0);
    LocalizationBundle chinese{QStringLiteral(":/strings"), {QStringLiteral("zh-Hans")}};
    LocalizationBundle::ScopedMainOverride chineseTexts{chinese};

    // Every call gives an independent store on the same file. Its clock reads the member at each
    // use, so assigning to now moves time for a store already open. The lambda holds the fixture's
    // address, so the store must not outlive the fixture.
    std::unique_ptr<OperationStore> open()
    {
        return std::make_unique<OperationStore>(file, [this] { return now; });
    }

    // An operation `ageSeconds` old with `count` trashed records.
    CleanOperation aged(qint64 ageSeconds, int count = 1)
    {
        // Paths repeat from call to call while ids do not, so operations from separate calls are
        // told apart by id alone.
        QList<CleanRecord> records;
        for (int i = 0; i < count; ++i)
            records.append(trashedRecord(QStringLiteral("/home/ada/Library/Caches/item%1").arg(i),
                                         QStringLiteral("/home/ada/.local/share/Trash/files/item%1").arg(i)));
        return operationOf(now.addSecs(-ageSeconds), records);
    }

    // Goes past the store, so a test can put on disk what append would drop, such as expired
    // operations or ones without records. A failed ASSERT here returns from this helper only; the
    // calling test runs on.
    void writeHistory(const QList<CleanOperation> &operations)
    {
        const auto content = CleanHistoryFormat::encode(operations);
        ASSERT_TRUE(content.hasValue());
        ASSERT_TRUE(platformWriteFile(file, content.value()));
    }

    // Reads the disk rather than a store's memory, so a change that was never written shows up.
    // Content that does not decode fails the test and yields an empty list.
    QList<CleanOperation> fileOperations() const
    {
        const auto decoded = CleanHistoryFormat::decode(platformReadFile(file));
        EXPECT_TRUE(decoded.hasValue()) << decoded.error().toStdString();
        return decoded ? decoded.value() : QList<CleanOperation>();
    }
};

// Dates as they come back from the file.
QList<CleanOperation> cutToSeconds(QList<CleanOperation> operations)
{
    for (CleanOperation &operation : operations)
        operation.date = QDateTime::fromSecsSinceEpoch(operation.date.toSecsSinceEpoch(), Qt::UTC);
    return operations;
}

} // namespace

TEST_F(OperationStoreTest, StartsEmptyWithoutAFileAndCreatesNothing)
{
    const auto store = open();
    EXPECT_TRUE(store->operations().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(store->loadProblemText(), std::nullopt);
    EXPECT_FALSE(store->hasUnsavedChanges());
    EXPECT_TRUE(OperationStore::defaultFileURL().endsWith(QStringLiteral("/Corvane/operations.json")));
}

TEST_F(OperationStoreTest, StartSweepsWritesCutShortUnderTheLockOnly)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    writeHistory({aged(60)});
    // Leaves a file holding a single bracket, the start of an array that was never finished, and
    // returns its full path.
    const auto make = [&](const QString &name) {
        QFile out(folder + QLatin1Char('/') + name);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("[");
        return out.fileName();
    };
    // Just cut short: no older than the start itself.
    const QString leftover = make(QStringLiteral("operations.json.1a2b3c.tmp"));
    // These must survive: a middle part of another form than 1a2b3c, a temporary of a different
    // base file, and, below, a link whose name looks like a leftover, along with the file it
    // points to.
    const QString lookAlike = make(QStringLiteral("operations.json.not-ours.tmp"));
    const QString otherFile = make(QStringLiteral("defaults.json.1a2b3c.tmp"));
    const QString target = make(QStringLiteral("kept.txt"));
    const QString link = folder + QStringLiteral("/operations.json.abc.tmp");
    ASSERT_TRUE(QFile::link(target, link));

    const auto store = open();
    EXPECT_EQ(store->operations().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(leftover));
    for (const QString &kept : {lookAlike, otherFile, target})
        EXPECT_TRUE(QFileInfo::exists(kept)) << kept.toStdString();
    // Asks about the link itself; QFileInfo::exists would follow it and report on the target
    // instead.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(store->loadProblemText(), std::nullopt);
}

TEST_F(OperationStoreTest, AppendKeepsNewestFirstAndSurvivesARestartCutToSeconds)
{
    CleanOperation older = aged(100);
    // The file holds whole seconds: this operation is 11:58:20.750 in the store that appended it
    // and 11:58:20 after reopening. Comparisons with file content therefore go through
    // cutToSeconds.
    older.date = older.date.addMSecs(750);
    const CleanOperation newer = aged(50, 2);
    {
        const auto store = open();
        store->append(older);
        store->append(newer);
        EXPECT_EQ(store->operations(), QList<CleanOperation>({newer, older}));
        EXPECT_FALSE(store->hasUnsavedChanges());
    }
    // Pins the written form: escaped slashes, four-space indents and bytes as the first key. The
    // 20 is the newer operation's two records of 10, so it also shows that the newest comes first
    // on disk.
    const QByteArray content = platformReadFile(file);
    EXPECT_TRUE(content.contains("\"originalPath\": \"\\/home\\/ada\\/Library\\/Caches\\/item0\""))
        << content.constData();
    EXPECT_TRUE(content.startsWith("[\n    {\n        \"bytes\": 20,\n")) << content.constData();

    const auto reopened = open();
    EXPECT_EQ(reopened->operations(), cutToSeconds({newer, older}));
}

TEST_F(OperationStoreTest, AppendingAnOperationWithoutRecordsChangesNothing)
{
    const auto store = open();
    store->append(operationOf(now, {}));
    EXPECT_TRUE(store->operations().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(OperationStoreTest, LoadKeepsFileOrderAndDropsExpiredAndEmptyOperations)
{
    const qint64 thirtyDays = OperationStore::retentionSeconds;
    const CleanOperation fresh = aged(10);
    // The limit is strict: exactly retentionSeconds old is dropped, one second younger is kept.
    // newestLast stays at the end although it is the most recent, because loading does not sort.
    const CleanOperation exactlyThirtyDays = aged(thirtyDays);
    const CleanOperation secondYounger = aged(thirtyDays - 1);
    const CleanOperation empty = operationOf(now.addSecs(-5), {});
    const CleanOperation newestLast = aged(1);
    writeHistory({fresh, exactlyThirtyDays, secondYounger, empty, newestLast});
    const QByteArray before = platformReadFile(file);

    const auto store = open();
    EXPECT_EQ(store->operations(), QList<CleanOperation>({fresh, secondYounger, newestLast}));
    EXPECT_EQ(platformReadFile(file), before); // loading never writes
}

TEST_F(OperationStoreTest, AppendDropsOperationsThatTurnedThirtyDaysOld)
{
    const auto store = open();
    const CleanOperation old = aged(OperationStore::retentionSeconds - 1);
    store->append(old);
    EXPECT_EQ(store->operations(), QList<CleanOperation>({old}));

    // The old operation was one second short of the limit when appended. This step puts it exactly
    // on the limit, so the next append has to drop it from memory and file alike.
    now = now.addSecs(1);
    const CleanOperation fresh = aged(0);
    store->append(fresh);
    EXPECT_EQ(store->operations(), QList<CleanOperation>({fresh}));
    EXPECT_EQ(fileOperations(), QList<CleanOperation>({fresh}));
}

TEST_F(OperationStoreTest, AtMostOneHundredOperationsAreKept)
{
    const auto store = open();
    QList<CleanOperation> appended;
    for (int i = 0; i < 100; ++i) {
        // Ages run from 1000 down to 901 seconds, so each operation is newer than the one before
        // and prepending mirrors the store's order. The 101st append then pushes out the one aged
        // 1000, the last in the list, which is why first(99) is expected.
        appended.prepend(aged(1000 - i));
        store->append(appended.first());
    }
    ASSERT_EQ(store->operations().size(), 100);
    const CleanOperation newest = aged(0);
    store->append(newest);

    QList<CleanOperation> expected = appended.first(99);
    expected.prepend(newest);
    EXPECT_EQ(store->operations(), expected);
    EXPECT_EQ(fileOperations(), expected);
}

TEST_F(OperationStoreTest, LoadTakesTheFirstHundredOfALongerFileWithoutRewritingIt)
{
    QList<CleanOperation> many;
    // 37 and 150 share no factor, so the 150 ages are all different and lie between 10 and 159
    // seconds: 10, 47, 84, 121, 158, 45 and so on. Taking the newest hundred instead of the first
    // hundred would give another list.
    for (int i = 0; i < 150; ++i)
        many.append(aged(10 + (i * 37) % 150)); // not in date order
    writeHistory(many);

    const auto store = open();
    EXPECT_EQ(store->operations(), many.first(100));
    EXPECT_EQ(fileOperations().size(), 150);
}

TEST_F(OperationStoreTest, PruneKeepsOperationsWithoutRecordsUntilTheNextLoad)
{
    const CleanOperation first = aged(20);
    {
        const auto store = open();
        store->append(first);
        // An update may leave an operation with no records, and the append after it does not drop
        // it, so two are counted. Loading does filter it out, leaving only the one aged 10.
        CleanOperation emptied = first;
        emptied.records.clear();
        store->update(emptied);
        store->append(aged(10));
        ASSERT_EQ(store->operations().size(), 2);
        EXPECT_EQ(store->operations()[1], emptied);
        EXPECT_EQ(fileOperations().size(), 2);
    }
    EXPECT_EQ(open()->operations().size(), 1);
}

TEST_F(OperationStoreTest, UpdateReplacesInPlaceAndAnUnknownIdentifierWritesNothing)
{
    const auto store = open();
    const CleanOperation a = aged(30);
    const CleanOperation b = aged(20);
    store->append(a);
    store->append(b);

    // With the file gone, any save would bring it back, so its absence afterwards proves that the
    // unknown id led to no write.
    QFile::remove(file);
    store->update(aged(5));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(store->operations(), QList<CleanOperation>({b, a}));

    // Whole replacement, no retention: even an expired date is taken as it is.
    CleanOperation changed = a;
    changed.records[0].state = CleanRecord::State::restored;
    changed.date = now.addSecs(-OperationStore::retentionSeconds * 2);
    // The file is still missing here. That must not be taken as another store having removed
    // everything: b is written again together with the changed operation.
    store->update(changed);
    EXPECT_EQ(store->operations(), QList<CleanOperation>({b, changed}));
    EXPECT_EQ(fileOperations(), cutToSeconds({b, changed}));
}

TEST_F(OperationStoreTest, RemoveRecordDeletesEveryCopyAndEmptyOperations)
{
    const auto store = open();
    CleanRecord keep = trashedRecord("/home/ada/a", "/t/files/a");
    CleanRecord twice = trashedRecord("/home/ada/b", "/t/files/b");
    // Shares its id with twice under a different path, so one removal by id has to take both and
    // leave only keep.
    CleanRecord twiceAgain = twice;
    twiceAgain.originalPath = "/home/ada/c";
    CleanRecord last = trashedRecord("/home/ada/d", "/t/files/d");
    const CleanOperation several = operationOf(now.addSecs(-20), {twice, keep, twiceAgain});
    const CleanOperation single = operationOf(now.addSecs(-10), {last});
    store->append(several);
    store->append(single);

    QFile::remove(file);
    // Record and operation must both match. A known record under an unknown operation, or the
    // reverse, reports no error and does nothing.
    EXPECT_EQ(store->removeRecord(keep.id, QUuid::createUuid()), std::nullopt);
    EXPECT_EQ(store->removeRecord(QUuid::createUuid(), several.id), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(file));

    EXPECT_EQ(store->removeRecord(twice.id, several.id), std::nullopt);
    ASSERT_EQ(store->operations().size(), 2);
    EXPECT_EQ(store->operations()[1].records, QList<CleanRecord>({keep}));
    // Still 30, the total of the three original records, although only one record of 10 is left.
    EXPECT_EQ(store->operations()[1].bytes, several.bytes);

    EXPECT_EQ(store->removeRecord(last.id, single.id), std::nullopt);
    ASSERT_EQ(store->operations().size(), 1);
    EXPECT_EQ(store->operations()[0].id, several.id);
    EXPECT_EQ(fileOperations(), cutToSeconds(store->operations()));
}

TEST_F(OperationStoreTest, UnreadableHistoryIsMovedAsideAndKept)
{
    // The fixture's clock, 12:00:00 UTC on 1 June 2024, in the form used for the name of a file
    // moved aside.
    const QString stamp = QStringLiteral(".damaged-20240601T120000Z");
    const QByteArray valid = CleanHistoryFormat::encode({aged(10), aged(20)}).value();
    // This and wrongType stay well-formed JSON with one value altered, so they are caught by the
    // decoder's check of values and types rather than by the JSON parser.
    QByteArray unknownState = valid;
    unknownState.replace("\"trashed\"", "\"deleted\"");
    QByteArray wrongType = valid;
    wrongType.replace("\"bytes\": 10", "\"bytes\": \"10\"");
    struct Case
    {
        const char *name;
        QByteArray content;
    };
    // The garbage case passes its length because it begins with a zero byte, where a plain C
    // string would end. An empty file counts as damaged, unlike a missing one, which starts a
    // blank history without any problem text.
    const Case cases[] = {
        {"garbage", QByteArray("\x00\xff not json at all", 18)},
        {"empty file", QByteArray()},
        {"object instead of array", "{\"operations\": []}"},
        {"wrong value type", wrongType},
        {"truncated", valid.left(valid.size() / 2)},
        {"unknown state", unknownState},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The clock stands still, so a file moved aside by the previous case would occupy the
        // expected name and this case's file would get a numbered one.
        QDir(folder).removeRecursively();
        ASSERT_TRUE(platformWriteFile(file, c.content));

        const auto store = open();
        EXPECT_TRUE(store->operations().isEmpty());
        EXPECT_EQ(store->damagedFilePath(), file + stamp);
        EXPECT_TRUE(store->damagedFileDiagnostics().has_value());
        EXPECT_EQ(store->loadProblemText(),
                  QStringLiteral("历史文件无法读取，已另存为“operations.json%1”，历史从空白开始。").arg(stamp));
        // The bytes must be kept exactly as found, and they are compared again after the next
        // save, which may write only to the original path.
        EXPECT_EQ(platformReadFile(file + stamp), c.content);

        const CleanOperation next = aged(1);
        store->append(next);
        EXPECT_FALSE(store->hasUnsavedChanges());
        EXPECT_EQ(fileOperations(), cutToSeconds({next}));
        EXPECT_EQ(platformReadFile(file + stamp), c.content);
    }
}

TEST_F(OperationStoreTest, MovingAsideNeverReplacesAnEarlierDamagedFile)
{
    ASSERT_TRUE(platformWriteFile(file + ".damaged-20240601T120000Z", "first"));
    ASSERT_TRUE(platformWriteFile(file, "second"));
    // Opened within the same second as the stamp on the earlier file, so the wanted name is taken
    // and the store has to go on to -2.
    const auto store = open();
    EXPECT_EQ(store->damagedFilePath(), file + ".damaged-20240601T120000Z-2");
    EXPECT_EQ(platformReadFile(file + ".damaged-20240601T120000Z"), QByteArray("first"));
    EXPECT_EQ(platformReadFile(file + ".damaged-20240601T120000Z-2"), QByteArray("second"));
}

TEST_F(OperationStoreTest, HistoryFolderInPlaceOfTheFileIsMovedAsideToo)
{
    // Writing below the history path turns that path into a folder. It is moved aside whole,
    // contents included, which frees the path for the append at the end.
    ASSERT_TRUE(platformWriteFile(file + "/inside", "kept"));
    const auto store = open();
    ASSERT_TRUE(store->damagedFilePath().has_value());
    EXPECT_EQ(platformReadFile(*store->damagedFilePath() + "/inside"), QByteArray("kept"));
    store->append(aged(1));
    EXPECT_EQ(fileOperations().size(), 1);
}

TEST_F(OperationStoreTest, DamagedFileThatCannotBeMovedAsideIsNeverOverwritten)
{
    // A name so long that no ".damaged-…" name beside it fits in a directory entry.
    file = folder + "/" + QString(235, QLatin1Char('h')) + ".json";
    // 235 letters and .json make a name of 240 bytes, which can be created. The .damaged stamp
    // adds 25 and gives 265, above the usual limit of 255 for one name.
    ASSERT_TRUE(platformWriteFile(file, "garbage"));
    const auto store = open();
    EXPECT_TRUE(store->operations().isEmpty());
    // The path reported is the original one, since nothing was moved. From here the store works in
    // memory and refuses to write while that file is there.
    EXPECT_EQ(store->damagedFilePath(), file);
    EXPECT_EQ(store->loadProblemText(),
              QStringLiteral("历史文件无法读取，也无法移到一旁；为保留原文件，新的历史暂不写入。"));

    const CleanOperation next = aged(1);
    store->append(next);
    EXPECT_EQ(store->operations(), QList<CleanOperation>({next}));
    EXPECT_EQ(platformReadFile(file), QByteArray("garbage"));
    EXPECT_TRUE(store->hasUnsavedChanges());
    ASSERT_TRUE(store->saveProblemText().has_value());
    EXPECT_TRUE(store->saveProblemText()->startsWith(QStringLiteral("清理历史无法保存：原有的历史文件无法读取")))
        << store->saveProblemText()->toStdString();

    // Once the damaged file is dealt with, the history is written.
    ASSERT_TRUE(QFile::remove(file));
    // The refusal lost nothing: the append made meanwhile is still in memory and is written now
    // that the path is free.
    EXPECT_EQ(store->retrySave(), std::nullopt);
    EXPECT_FALSE(store->hasUnsavedChanges());
    EXPECT_EQ(fileOperations(), cutToSeconds({next}));
}

TEST_F(OperationStoreTest, FailedSaveKeepsTheHistoryUnsavedUntilAWriteSucceeds)
{
    enum class Obstacle { fileInPlaceOfFolder, folderInPlaceOfFile };
    enum class Recovery { retryCall, nextChange };
    // Both obstacles make the write fail, one by blocking the creation of the data folder, the
    // other by occupying the history path. Each is paired with both ways of recovering, so there
    // are four runs.
    for (const Obstacle obstacle : {Obstacle::fileInPlaceOfFolder, Obstacle::folderInPlaceOfFile}) {
        for (const Recovery recovery : {Recovery::retryCall, Recovery::nextChange}) {
            // Gives each run its own number from 0 to 3; a folder in place of the file with
            // recovery by the next change is 1 * 2 + 1 = 3.
            SCOPED_TRACE(int(obstacle) * 2 + int(recovery));
            QDir(root.filePath("data")).removeRecursively();
            // The store has to be opened before the obstacle appears. Opened afterwards, it would
            // take a folder at the history path for a damaged history and move it aside, and no
            // save would fail.
            const auto store = open();
            const QString blocker = obstacle == Obstacle::fileInPlaceOfFolder ? folder : file + "/x";
            ASSERT_TRUE(platformWriteFile(blocker, "in the way"));

            const CleanOperation a = aged(30);
            const CleanOperation b = aged(20);
            store->append(a);
            EXPECT_TRUE(store->hasUnsavedChanges());
            ASSERT_TRUE(store->lastSaveError().has_value());
            ASSERT_TRUE(store->saveProblemText().has_value());
            EXPECT_TRUE(store->saveProblemText()->startsWith(QStringLiteral("清理历史无法保存：")));
            store->append(b);
            EXPECT_EQ(store->operations(), QList<CleanOperation>({b, a}));
            EXPECT_TRUE(store->hasUnsavedChanges());

            // A removal that cannot be saved reports it and changes nothing.
            EXPECT_TRUE(store->removeRecord(b.records[0].id, b.id).has_value());
            // A failed append differs from a failed removal: its operation stays in memory as
            // unsaved, so both a and b are listed after two refused writes.
            EXPECT_EQ(store->operations(), QList<CleanOperation>({b, a}));
            EXPECT_EQ(store->retrySave().has_value(), true);

            if (obstacle == Obstacle::fileInPlaceOfFolder)
                ASSERT_TRUE(QFile::remove(folder));
            else
                ASSERT_TRUE(QDir(file).removeRecursively());

            QList<CleanOperation> expected{b, a};
            if (recovery == Recovery::retryCall) {
                EXPECT_EQ(store->retrySave(), std::nullopt);
            } else {
                // A change writes the whole history, so this append also brings a and b to disk.
                // At 10 seconds old it is newer than both and belongs in front.
                expected.prepend(aged(10));
                store->append(expected.first());
            }
            EXPECT_FALSE(store->hasUnsavedChanges());
            EXPECT_EQ(store->saveProblemText(), std::nullopt);
            EXPECT_EQ(store->lastSaveError(), std::nullopt);
            EXPECT_EQ(fileOperations(), cutToSeconds(expected));
            EXPECT_EQ(store->retrySave(), std::nullopt);
        }
    }
}

namespace {

CleanOperation withState(CleanOperation operation, int record, CleanRecord::State state)
{
    operation.records[record].state = state;
    return operation;
}

// The result points into the list passed in and is valid only while that list lives, so a caller
// that reads through it keeps the list in a variable. Null means that no operation has the id.
const CleanOperation *findOperation(const QList<CleanOperation> &operations, const QUuid &id)
{
    for (const CleanOperation &operation : operations)
        if (operation.id == id)
            return &operation;
    return nullptr;
}

} // namespace

// Two stores on one file, as two running copies of the program: appends, restores and
// removals from both interleave, and every write keeps what the other one wrote.
TEST_F(OperationStoreTest, TwoStoresOnOneFileLoseNothing)
{
    const auto first = open();
    const auto second = open();
    const CleanOperation a = aged(50, 3);
    const CleanOperation b = aged(40, 2);
    const CleanOperation c = aged(30, 2);
    first->append(a);
    second->append(b); // second never read a
    first->append(c);  // first never read b
    const QList<CleanOperation> all{c, b, a};
    EXPECT_EQ(fileOperations(), cutToSeconds(all));
    // Saving merges both ways: first learned of b from the file while writing c, so its memory now
    // matches the disk.
    EXPECT_EQ(first->operations(), all);

    // Restores of different records of one operation, each from its own store.
    second->update(withState(b, 0, CleanRecord::State::restored)); // second takes in a and c here
    // This copy of b still shows record 0 as trashed, since first has not seen the restore. Only
    // record 1 was changed by this store, so only record 1 may change in the file.
    first->update(withState(b, 1, CleanRecord::State::restored));
    CleanOperation bothRestored =
        withState(withState(b, 0, CleanRecord::State::restored), 1, CleanRecord::State::restored);
    EXPECT_EQ(fileOperations()[1], cutToSeconds({bothRestored}).first());

    // A removal in one store stays removed when the other, which still holds the record, writes.
    EXPECT_EQ(second->removeRecord(a.records[2].id, a.id), std::nullopt);
    // The copy passed in still contains the record that second just removed. The merge has to tell
    // a record removed elsewhere from a new one, so two remain: 0 restored by this call and 1 as
    // it was.
    first->update(withState(a, 0, CleanRecord::State::restored));
    const QList<CleanOperation> written = fileOperations();
    const CleanOperation *onDisk = findOperation(written, a.id);
    ASSERT_NE(onDisk, nullptr);
    ASSERT_EQ(onDisk->records.size(), 2);
    EXPECT_EQ(onDisk->records[0].state, CleanRecord::State::restored);
    EXPECT_EQ(onDisk->records[1], a.records[1]);

    // A whole operation removed in one store stays removed.
    EXPECT_EQ(first->removeRecord(c.records[0].id, c.id), std::nullopt);
    EXPECT_EQ(first->removeRecord(c.records[1].id, c.id), std::nullopt);
    // second still holds c in memory from its earlier merge and must not write it back. The file
    // ends with the new operation, b and a, which makes three.
    second->append(aged(5));
    EXPECT_EQ(findOperation(fileOperations(), c.id), nullptr);
    EXPECT_EQ(fileOperations().size(), 3);
    EXPECT_EQ(open()->operations().size(), 3);
}

// A record changed in both stores: a restored or removed state is never overwritten by a
// refresh's state from the other store; otherwise the writing store's own change wins.
TEST_F(OperationStoreTest, ARecordChangedInBothStoresKeepsItsFinalState)
{
    using S = CleanRecord::State;
    struct Case
    {
        S mine;
        S theirs;
        S result; // after mine is written over theirs
    };
    // In the first row theirs restores the record, then mine, which still knows it as trashed,
    // writes unavailable, and restored stays. In the last row both states are final, so mine's
    // restored replaces removed.
    const Case cases[] = {
        {S::unavailable, S::restored, S::restored}, {S::unavailable, S::removed, S::removed},
        {S::restored, S::unavailable, S::restored}, {S::removed, S::failed, S::removed},
        {S::failed, S::unavailable, S::failed},     {S::restored, S::removed, S::restored},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.mine) * 10 + int(c.theirs));
        QFile::remove(file);
        const CleanOperation operation = aged(20, 1);
        // This store writes the common starting point. mine and theirs both load it before either
        // updates, so each change is made against the same trashed record.
        open()->append(operation);
        const auto mine = open();
        const auto theirs = open();
        theirs->update(withState(operation, 0, c.theirs));
        mine->update(withState(operation, 0, c.mine));
        ASSERT_EQ(fileOperations().size(), 1);
        EXPECT_EQ(fileOperations().first().records.first().state, c.result);
        // The merged state must reach the writing store's memory too; otherwise it would go on
        // showing its own outdated state.
        EXPECT_EQ(mine->operations().first().records.first().state, c.result);
    }
}

// Two processes appending at the same time: every operation of both lands in the file.
TEST_F(OperationStoreTest, ConcurrentAppendsFromTwoProcessesAllLand)
{
    // Both processes use the same ages and paths, so only the ids keep their operations apart. The
    // 50 in total stay below the limit of 100, so a lower count means a lost write and not
    // pruning.
    constexpr int perProcess = 25;
    QList<pid_t> children;
    for (int p = 0; p < 2; ++p) {
        const pid_t child = forkAlone();
        ASSERT_GE(child, 0);
        // The child opens its own store and leaves through _exit, which skips destructors: the
        // copied QTemporaryDir would otherwise delete the folder the other processes still use.
        // Its exit status carries the result, as the parent does not see assertions made in the
        // child.
        if (child == 0) {
            OperationStore store(file, [this] { return now; });
            for (int i = 0; i < perProcess; ++i) {
                store.append(aged(100 + i));
                if (store.hasUnsavedChanges())
                    ::_exit(2);
            }
            ::_exit(0);
        }
        children.append(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    EXPECT_EQ(fileOperations().size(), 2 * perProcess);
}

// The history grows past its limit only until the next append.
TEST_F(OperationStoreTest, MergedHistoryKeepsTheLimits)
{
    const auto first = open();
    const auto second = open();
    // The ages interleave as 1000, 999, 998 and so on down to 881, so each append is the newest so
    // far. Of the 120 operations the oldest 20 have to go.
    for (int i = 0; i < 60; ++i) {
        first->append(aged(1000 - 2 * i));
        second->append(aged(999 - 2 * i));
    }
    EXPECT_EQ(fileOperations().size(), OperationStore::maximumOperations);
    EXPECT_EQ(second->operations().size(), OperationStore::maximumOperations);
    // Newest first across both stores.
    const QList<CleanOperation> onDisk = fileOperations();
    // With > as the ordering, this fails as soon as an operation is newer than the one before it.
    EXPECT_TRUE(std::is_sorted(onDisk.cbegin(), onDisk.cend(),
                               [](const CleanOperation &x, const CleanOperation &y) { return x.date > y.date; }));
}

TEST(OperationStoreErrors, FileNotFoundLooksAtTheErrorItselfOnly)
{
    const QString cocoa = QString::fromLatin1(ErrorDomain::cocoa);
    const QString posix = QString::fromLatin1(ErrorDomain::posix);
    struct Case
    {
        PlatformError error;
        bool notFound;
    };
    // A code counts only within its domain: 2 is not found under posix but not under osStatus. The
    // error that wraps ENOENT is false because only its own domain and code are looked at. ENOTDIR
    // is true, since nothing can exist below something that is not a folder.
    const Case cases[] = {
        {PlatformError(cocoa, 4, {}), true},
        {PlatformError(cocoa, 260, {}), true},
        {PlatformError(posix, 2, {}), true},
        {PlatformError(posix, 20, {}), true},
        {PlatformError(cocoa, 257, {}), false},
        {PlatformError(posix, 13, {}), false},
        {PlatformError(QString::fromLatin1(ErrorDomain::osStatus), 2, {}), false},
        {PlatformError(cocoa, 256, {}).wrapping(PlatformError::posix(ENOENT)), false},
        {PlatformError::fromErrno(ENOENT, PlatformError::FileOperation::read, "/x"), true},
        {PlatformError::fromErrno(ENOTDIR, PlatformError::FileOperation::read, "/x"), true},
        {PlatformError::fromErrno(EACCES, PlatformError::FileOperation::read, "/x"), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isFileNotFoundError(c.error), c.notFound) << c.error.domain.toStdString() << " " << c.error.code;
}

namespace {

// A temporary home and trash with items moved there by the platform Trash.
class OperationRefreshTest : public ::testing::Test
{
protected:
    QTemporaryDir root;
    Trash trash{root.filePath(QStringLiteral("data/Trash"))};
    LocalizationBundle chinese{QStringLiteral(":/strings"), {QStringLiteral("zh-Hans")}};
    LocalizationBundle::ScopedMainOverride chineseTexts{chinese};

    QString homePath(const QString &name) const { return root.filePath(QStringLiteral("home/") + name); }

    // Goes through the Trash rather than a plain rename, so the item also gets the info file that
    // trashedItemMatchesRecord depends on. A failed move fails the test and leaves the trashed
    // path unset.
    CleanRecord trashItem(const QString &name)
    {
        const QString original = homePath(name);
        EXPECT_TRUE(platformWriteFile(original));
        const auto moved = trash.moveToTrash(original);
        EXPECT_TRUE(moved.hasValue());
        return trashedRecord(original, moved ? std::optional<QString>(moved.value()) : std::nullopt);
    }

    // Reports a permission error for exactly one path and asks the file system about the others,
    // so the result does not depend on the rights of the user running the tests. The path is
    // captured by value, so the probe may outlive the argument.
    static OperationStore::AttributeProbe deniedFor(const QString &path)
    {
        return [path](const QString &checked) -> std::optional<PlatformError> {
            if (checked == path)
                return PlatformError::fromErrno(EACCES, PlatformError::FileOperation::read, checked);
            return OperationStore::readAttributes(checked);
        };
    }
};

} // namespace

TEST_F(OperationRefreshTest, TrashedRecordsFollowTheTrash)
{
    const CleanRecord emptied = trashItem("emptied.txt");
    const CleanRecord present = trashItem("present.txt");
    const CleanRecord restoredElsewhere = trashItem("restored.txt");
    CleanRecord withoutPath = trashedRecord(homePath("unknown.txt"), std::nullopt);
    // Placed by hand in the files folder that the moves above have created. Its target does not
    // exist, so a check that followed links would report it as gone.
    CleanRecord link = trashedRecord(homePath("link"), trash.homeTrashFolder() + "/files/link");
    ASSERT_EQ(::symlink("/nonexistent/target", QFile::encodeName(*link.trashedPath).constData()), 0);

    ASSERT_EQ(trash.permanentlyDelete(*emptied.trashedPath), std::nullopt);
    ASSERT_EQ(trash.restore(*restoredElsewhere.trashedPath, restoredElsewhere.originalPath), std::nullopt);
    const CleanOperation before =
        operationOf(QDateTime::currentDateTimeUtc(), {emptied, present, restoredElsewhere, withoutPath, link});

    const CleanOperation after = OperationStore::refreshRecordStates(before);
    EXPECT_EQ(after.id, before.id);
    // Three of the five records have become unavailable, yet the total stays: it tells what the
    // operation trashed, not what is still in the Trash.
    EXPECT_EQ(after.bytes, before.bytes);
    ASSERT_EQ(after.records.size(), 5);
    EXPECT_EQ(after.records[0].state, CleanRecord::State::unavailable);
    EXPECT_EQ(after.records[0].failureReason, emptiedText);
    EXPECT_EQ(after.records[1], present);
    // The item was put back without its record being told. The refresh sees only that the Trash
    // place is empty, so it gives the same reason as for an emptied item.
    EXPECT_EQ(after.records[2].state, CleanRecord::State::unavailable);
    EXPECT_EQ(after.records[2].failureReason, emptiedText);
    EXPECT_EQ(after.records[3].state, CleanRecord::State::unavailable);
    EXPECT_EQ(after.records[3].failureReason, noTrashPathText);
    EXPECT_EQ(after.records[4], link); // a dangling link in the Trash is still there

    // Back in the Trash at its recorded place: trashed again, reason cleared.
    ASSERT_TRUE(QFile::rename(restoredElsewhere.originalPath, *restoredElsewhere.trashedPath));
    // Starts from the refreshed operation, which shows that unavailable is not final: such a
    // record is checked again and can return to trashed, while the emptied one stays as it was.
    const CleanOperation again = OperationStore::refreshRecordStates(after);
    EXPECT_EQ(again.records[2], restoredElsewhere);
    EXPECT_EQ(again.records[0], after.records[0]);

    // The item is still there but cannot be checked, so the reason has to differ from the one for
    // an emptied item.
    const CleanOperation denied = OperationStore::refreshRecordStates(before, deniedFor(*present.trashedPath));
    EXPECT_EQ(denied.records[1].state, CleanRecord::State::unavailable);
    EXPECT_EQ(denied.records[1].failureReason, uncheckedText);

    // A record still in the Trash whose restore was refused keeps saying why.
    CleanRecord refused = present;
    // The reason is cleared when a record goes from unavailable back to trashed, as above. This
    // one is already trashed, so its reason must be left alone.
    refused.failureReason = QStringLiteral("refused");
    const CleanOperation kept =
        OperationStore::refreshRecordStates(operationOf(QDateTime::currentDateTimeUtc(), {refused}));
    EXPECT_EQ(kept.records[0], refused);
}

TEST_F(OperationRefreshTest, RestoredAndRemovedRecordsStayAsTheyAre)
{
    CleanRecord restored = trashItem("back.txt");
    ASSERT_EQ(trash.restore(*restored.trashedPath, restored.originalPath), std::nullopt);
    restored.state = CleanRecord::State::restored;
    restored.restoredPath = restored.originalPath;
    CleanRecord removed = trashedRecord("/usr/local/Cellar/ripgrep", std::nullopt);
    removed.state = CleanRecord::State::removed;
    removed.ruleID = "cli.uninstall";
    const CleanOperation operation = operationOf(QDateTime::currentDateTimeUtc(), {restored, removed});
    // Equal records alone could come from a check whose result was thrown away. A count of zero
    // shows that final states are skipped before any file is looked at.
    int probes = 0;
    const auto counting = [&probes](const QString &path) {
        ++probes;
        return OperationStore::readAttributes(path);
    };
    EXPECT_EQ(OperationStore::refreshRecordStates(operation, counting), operation);
    EXPECT_EQ(probes, 0);
}

TEST_F(OperationRefreshTest, FailedRecordsLearnWhetherTheirItemIsGone)
{
    const CleanRecord inTrash = trashItem("in-trash.txt");
    const QString existing = homePath("still-here.txt");
    ASSERT_TRUE(platformWriteFile(existing));
    struct Case
    {
        const char *name;
        QString original;
        std::optional<QString> trashed;
        OperationStore::AttributeProbe probe;
        bool missing;
    };
    // The flag turns true only when every known place is confirmed absent. One place where the
    // item is found makes it false, and so does one that cannot be checked, because denied access
    // proves nothing. Rows with an empty probe rely on the refresh falling back to its own file
    // check.
    const Case cases[] = {
        {"both places gone", homePath("gone.txt"), root.filePath("data/Trash/files/gone.txt"), {}, true},
        {"no Trash path, original gone", homePath("gone.txt"), std::nullopt, {}, true},
        {"same place twice, gone", homePath("gone.txt"), homePath("gone.txt"), {}, true},
        {"original still there", existing, root.filePath("data/Trash/files/gone.txt"), {}, false},
        {"still in the Trash", homePath("gone.txt"), inTrash.trashedPath, {}, false},
        {"original cannot be checked", homePath("gone.txt"), std::nullopt, deniedFor(homePath("gone.txt")), false},
        {"Trash place cannot be checked", homePath("gone.txt"), root.filePath("data/Trash/files/x"),
         deniedFor(root.filePath("data/Trash/files/x")), false},
    };
    for (const Case &c : cases) {
        CleanRecord failed = trashedRecord(c.original, c.trashed);
        failed.state = CleanRecord::State::failed;
        failed.failureReason = "文件在预检后发生变化，请重新扫描。";
        const CleanOperation after =
            OperationStore::refreshRecordStates(operationOf(QDateTime::currentDateTimeUtc(), {failed}), c.probe);
        // Comparing the whole record shows that the state stays failed and the original reason is
        // kept; the flag is all that may change.
        CleanRecord expected = failed;
        expected.failureTargetMissing = c.missing;
        EXPECT_EQ(after.records[0], expected) << c.name;
    }
}

TEST_F(OperationRefreshTest, RefreshMergesIntoTheHistoryAsItIsNow)
{
    const QString historyFile = root.filePath("data/Corvane/operations.json");
    OperationStore store(historyFile);
    // This store is given no clock, so dates lie close to the real time and stay within retention.
    // They carry milliseconds, which is why the final comparison with the file cuts them.
    const QDateTime base = QDateTime::currentDateTimeUtc();
    const CleanOperation stable = operationOf(base.addSecs(-40), {trashItem("stable.txt")});
    const CleanOperation changes = operationOf(base.addSecs(-30), {trashedRecord(homePath("a"), homePath("gone-a"))});
    const CleanOperation removedMeanwhile =
        operationOf(base.addSecs(-20), {trashedRecord(homePath("b"), homePath("gone-b"))});
    const CleanOperation restoredMeanwhile =
        operationOf(base.addSecs(-10), {trashedRecord(homePath("c"), homePath("gone-c"))});
    for (const CleanOperation &operation : {stable, changes, removedMeanwhile, restoredMeanwhile})
        store.append(operation);

    // The refresh waits until the history has changed under it.
    const QList<CleanOperation> snapshot = store.operations();
    // Starts at zero, so the refresh blocks in its first probe. Each probe hands its permit back,
    // so a single release from the test lets all of them through. The shared pointer keeps the
    // semaphore alive for as long as a copy of the probe exists.
    auto gate = std::make_shared<QSemaphore>(0);
    const OperationStore::AttributeProbe probe = [gate](const QString &path) {
        gate->acquire();
        gate->release();
        return OperationStore::readAttributes(path);
    };
    auto future =
        Background::runOnPool([snapshot, probe] { return OperationStore::refreshedOperations(snapshot, probe); });

    // Three changes land while the refresh is held: an operation is added, one is removed, and one
    // is marked restored.
    const CleanOperation appended = operationOf(base, {trashItem("new.txt")});
    store.append(appended);
    ASSERT_EQ(store.removeRecord(removedMeanwhile.records[0].id, removedMeanwhile.id), std::nullopt);
    CleanOperation restored = restoredMeanwhile;
    restored.records[0].state = CleanRecord::State::restored;
    restored.records[0].restoredPath = restored.records[0].originalPath;
    store.update(restored);

    gate->release();
    future.waitForFinished();
    const QList<CleanOperation> refreshed = future.result();
    // Works from the snapshot alone, so it still contains the removed operation and shows the
    // restored one as unavailable. Sorting that out is left to applyRefreshedOperations.
    ASSERT_EQ(refreshed.size(), 4);

    // The snapshot lets the store see what the refresh changed and what has changed since. stable
    // came back equal, removedMeanwhile is gone and restoredMeanwhile differs from its snapshot,
    // so only changes is replaced.
    const QList<CleanOperation> replaced = store.applyRefreshedOperations(snapshot, refreshed);
    ASSERT_EQ(replaced.size(), 1);
    EXPECT_EQ(replaced[0].id, changes.id);
    EXPECT_EQ(replaced[0].records[0].state, CleanRecord::State::unavailable);

    EXPECT_EQ(store.operations(), QList<CleanOperation>({appended, restored, replaced[0], stable}));
    const auto saved = CleanHistoryFormat::decode(platformReadFile(historyFile));
    ASSERT_TRUE(saved.hasValue());
    EXPECT_EQ(saved.value(), cutToSeconds(store.operations()));
}

TEST_F(OperationRefreshTest, OnlyItemsInATrashMatchingTheirInfoMayBeRestored)
{
    const CleanRecord moved = trashItem("report.pdf");
    EXPECT_TRUE(trashedItemMatchesRecord(moved, trash));

    // Has a "./" in the middle yet names the same place, so paths must be normalised before they
    // are compared with the info file.
    CleanRecord unstandardised = moved;
    unstandardised.originalPath = root.filePath("home/./report.pdf");
    EXPECT_TRUE(trashedItemMatchesRecord(unstandardised, trash));

    CleanRecord otherOriginal = moved;
    otherOriginal.originalPath = homePath("elsewhere.pdf");
    CleanRecord outside = moved;
    outside.trashedPath = homePath("report.pdf");
    // Leads to the very item that matched above, but is refused for the ".." in it.
    CleanRecord climbing = moved;
    climbing.trashedPath = trash.homeTrashFolder() + "/files/../files/report.pdf";
    CleanRecord noPath = moved;
    noPath.trashedPath.reset();
    // The folder is trashed as one item, so the info file belongs to Project and not to inner.txt.
    // A record pointing inside it is refused although the file exists.
    ASSERT_TRUE(platformWriteFile(homePath("Project/inner.txt")));
    const auto folder = trash.moveToTrash(homePath("Project"));
    ASSERT_TRUE(folder.hasValue());
    CleanRecord nested = moved;
    nested.trashedPath = folder.value() + "/inner.txt";
    nested.originalPath = homePath("Project/inner.txt");
    for (const CleanRecord &r : {otherOriginal, outside, climbing, noPath, nested})
        EXPECT_FALSE(trashedItemMatchesRecord(r, trash)) << r.trashedPath.value_or("(none)").toStdString();

    // Without the info file nothing confirms where the item came from, so even the record accepted
    // at the start is refused.
    ASSERT_TRUE(QFile::remove(trash.homeTrashFolder() + "/info/report.pdf.trashinfo"));
    EXPECT_FALSE(trashedItemMatchesRecord(moved, trash));
}
