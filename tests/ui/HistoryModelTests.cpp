#include "support/JunkModelFixtures.h"
#include "support/EventDrain.h"

#include "Platform/Trash.h"
#include "Services/CleanJournal.h"

#include <stdexcept>

using namespace JunkModelFixtures;

TEST_F(JunkModelTest, RefreshAfterTheTrashWasEmptiedMarksRecordsUnavailable)
{
    writeJunk();
    JunkModels model(environment());
    scan(model);
    model.scan.setCategorySelected(QStringLiteral("cache"), true);
    cleanSelection(model);
    const QUuid cleanID = model.history.operations()[0].id;
    ASSERT_TRUE(QDir(Paths::join(data, QStringLiteral("Trash"))).removeRecursively());

    // A page records its own operation while the refresh runs: it is merged, not lost.
    CleanOperation pageOperation;
    pageOperation.id = QUuid::createUuid();
    pageOperation.date = QDateTime::currentDateTimeUtc();
    CleanRecord removed;
    removed.id = QUuid::createUuid();
    removed.originalPath = at(QStringLiteral("Downloads/copy.bin"));
    removed.state = CleanRecord::State::removed;
    removed.ruleID = QStringLiteral("user.duplicates");
    pageOperation.records = {removed};

    QSignalSpy refreshed(&model.history, &HistoryModel::historyRefreshed);
    model.history.refreshHistory();
    EXPECT_TRUE(model.history.isRefreshingHistory());
    model.history.refreshHistory(); // overlapping call returns at once
    model.clean.recordOperation(pageOperation);
    ASSERT_TRUE(refreshed.wait(waitLimit));
    EXPECT_EQ(refreshed.count(), 1);
    EXPECT_FALSE(model.history.isRefreshingHistory());

    ASSERT_EQ(model.history.operations().size(), 2);
    EXPECT_EQ(model.history.operations()[0], pageOperation);
    EXPECT_EQ(*model.clean.lastOperation(), pageOperation);
    const CleanOperation &clean = model.history.operations()[1];
    EXPECT_EQ(clean.id, cleanID);
    for (const CleanRecord &record : clean.records) {
        EXPECT_EQ(record.state, CleanRecord::State::unavailable);
        EXPECT_EQ(record.failureReason, QStringLiteral("废纸篓里已找不到该项（可能已被清空）"));
    }
    QFile history(historyFile());
    ASSERT_TRUE(history.open(QIODevice::ReadOnly));
    EXPECT_EQ(history.readAll(), CleanHistoryFormat::encode(model.history.operations()).value());

    // Nothing of the history is in the Trash: restoring everything does nothing.
    model.clean.restoreAll();
    EXPECT_FALSE(model.clean.isCleaning());
}

TEST_F(JunkModelTest, ARefreshIsDroppedWhenARestoreBeganMeanwhile)
{
    writeJunk();
    JunkModels model(environment());
    scan(model);
    // Two cleans: the log first, then the caches.
    model.scan.setCategorySelected(QStringLiteral("log"), true);
    cleanSelection(model);
    const QUuid logClean = model.history.operations()[0].id;
    model.scan.setCategorySelected(QStringLiteral("cache"), true);
    cleanSelection(model);
    const QUuid cacheClean = model.history.operations()[0].id;
    // The log's Trash copy goes away.
    const CleanRecord logRecord = model.history.operations()[1].records[0];
    ASSERT_TRUE(QFile::remove(*logRecord.trashedPath));

    QSignalSpy refreshed(&model.history, &HistoryModel::historyRefreshed);
    QSignalSpy restored(&model.clean, &CleanController::restoreFinished);
    model.history.refreshHistory();
    model.clean.restoreOperation(cacheClean);
    ASSERT_TRUE(waitFor([&] { return refreshed.count() == 1 && restored.count() == 1; }));
    // The refresh found the log gone, but a restore began meanwhile: its result was dropped.
    EXPECT_EQ(model.history.operations()[1].id, logClean);
    EXPECT_EQ(model.history.operations()[1].records[0].state, CleanRecord::State::trashed);
    EXPECT_EQ(model.history.operations()[0].restoredCount(), 2);

    // The next refresh catches up.
    model.history.refreshHistory();
    ASSERT_TRUE(refreshed.wait(waitLimit));
    EXPECT_EQ(model.history.operations()[1].records[0].state, CleanRecord::State::unavailable);
    EXPECT_EQ(model.history.operations()[0].restoredCount(), 2);
}

TEST_F(JunkModelTest, ACorruptHistoryIsReportedAndKeptAside)
{
    QDir().mkpath(QFileInfo(historyFile()).absolutePath());
    QFile corrupt(historyFile());
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
    corrupt.write("[{\"id\": 12}");
    corrupt.close();

    writeJunk();
    JunkModels model(environment());
    EXPECT_TRUE(model.history.operations().isEmpty());
    EXPECT_TRUE(model.history.historyProblem().startsWith(
        QStringLiteral("历史文件无法读取，已另存为“operations.json.damaged-")))
        << model.history.historyProblem().toStdString();
    const QStringList aside = QDir(QFileInfo(historyFile()).absolutePath())
                                  .entryList({QStringLiteral("operations.json.damaged-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    QFile kept(Paths::join(QFileInfo(historyFile()).absolutePath(), aside[0]));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("[{\"id\": 12}"));

    // New history goes to a new file; the damaged one stays.
    scan(model);
    model.scan.setCategorySelected(QStringLiteral("log"), true);
    cleanSelection(model);
    EXPECT_TRUE(QFileInfo::exists(historyFile()));
    EXPECT_TRUE(QFileInfo::exists(kept.fileName()));
}

TEST_F(JunkModelTest, AHistoryThatCannotBeWrittenStopsTheCleanAndIsReported)
{
    // The history folder's place is taken by a file (this holds for root too).
    const QString blocker = root.filePath(QStringLiteral("blocked"));
    ASSERT_TRUE(platformWriteFile(blocker));
    JunkEnvironment env = environment();
    env.historyFileURL = Paths::join(blocker, QStringLiteral("operations.json"));
    writeJunk();
    JunkModels model(env);
    scan(model);
    model.scan.setCategorySelected(QStringLiteral("log"), true);
    const QString log = at(QStringLiteral("Library/Logs/testapp/old.log"));

    // The confirmation says why and offers no move.
    model.clean.prepareClean();
    ASSERT_TRUE(model.clean.hasPendingPlan());
    EXPECT_FALSE(model.clean.pendingPlanAllowsItems());
    EXPECT_TRUE(model.clean.cleanConfirmationMessage().startsWith(QStringLiteral("清理历史无法写入，未移动任何文件：")))
        << model.clean.cleanConfirmationMessage().toStdString();

    // Confirmed all the same, nothing moves, and the result says why.
    QSignalSpy done(&model.clean, &CleanController::cleanFinished);
    model.clean.confirmClean();
    ASSERT_TRUE(done.wait(waitLimit));
    EXPECT_FALSE(model.clean.isCleaning());
    EXPECT_FALSE(model.clean.hasLastOperation());
    EXPECT_TRUE(model.clean.lastCleanMessage().startsWith(QStringLiteral("清理历史无法写入，未移动任何文件：")))
        << model.clean.lastCleanMessage().toStdString();
    EXPECT_TRUE(QFileInfo::exists(log));
    EXPECT_TRUE(entryNames(trashFiles()).isEmpty());
    EXPECT_TRUE(model.history.operations().isEmpty());
    EXPECT_NE(itemAt(model, log), nullptr);

    // Once the history can be written, the clean goes ahead and leaves no journal behind.
    ASSERT_TRUE(QFile::remove(blocker));
    cleanSelection(model);
    EXPECT_TRUE(model.clean.lastCleanMessage().isEmpty());
    EXPECT_EQ(model.history.operations().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(log));
    EXPECT_TRUE(QFileInfo::exists(env.historyFileURL));
    EXPECT_TRUE(model.history.historyProblem().isEmpty());
    // The history and the lock file its writers share; no journal.
    EXPECT_EQ(entryNames(blocker),
              QStringList({QStringLiteral("operations.json"), QStringLiteral("operations.json.lock")}));

    // A restore whose history cannot be written does not start either (it would be taken for
    // an emptied Trash at the next start): nothing moves and the controller says why.
    ASSERT_TRUE(QDir(blocker).removeRecursively());
    ASSERT_TRUE(platformWriteFile(blocker));
    QSignalSpy restored(&model.clean, &CleanController::restoreFinished);
    const auto refusedBoth = [&] {
        model.clean.undoLastOperation();
        model.clean.restoreAll();
    };
    refusedBoth();
    EXPECT_FALSE(model.clean.isCleaning());
    EXPECT_FALSE(model.clean.guard()->isBusy());
    EXPECT_FALSE(QFileInfo::exists(log));
    EXPECT_EQ(model.history.operations().first().trashedCount(), 1);
    EXPECT_TRUE(model.clean.restoreProblem().startsWith(QStringLiteral("清理历史无法写入，未移动任何文件：")))
        << model.clean.restoreProblem().toStdString();
    drainPool();
    EXPECT_EQ(restored.count(), 0);

    // Once it can be written, the restore goes ahead and the reason goes.
    ASSERT_TRUE(QFile::remove(blocker));
    model.clean.restoreAll();
    ASSERT_TRUE(restored.wait(waitLimit));
    EXPECT_TRUE(QFileInfo::exists(log));
    EXPECT_EQ(model.history.operations().first().restoredCount(), 1);
    EXPECT_TRUE(model.clean.restoreProblem().isEmpty());
    EXPECT_TRUE(model.history.historyProblem().isEmpty());
}

TEST_F(JunkModelTest, ADamagedHistoryThatCannotBeMovedAsideStopsTheClean)
{
    // A name so long that no ".damaged-…" name beside it fits in a directory entry.
    JunkEnvironment env = environment();
    env.historyFileURL =
        Paths::join(data, QStringLiteral("Corvane/") + QString(235, QLatin1Char('h')) + QStringLiteral(".json"));
    ASSERT_TRUE(platformWriteFile(env.historyFileURL, "garbage"));
    writeJunk();
    JunkModels model(env);
    scan(model);
    model.scan.setCategorySelected(QStringLiteral("log"), true);
    model.clean.prepareClean();
    EXPECT_FALSE(model.clean.pendingPlanAllowsItems());
    EXPECT_TRUE(model.clean.cleanConfirmationMessage().startsWith(
        QStringLiteral("清理历史无法写入，未移动任何文件：原有的历史文件无法读取")));
    QSignalSpy done(&model.clean, &CleanController::cleanFinished);
    model.clean.confirmClean();
    ASSERT_TRUE(done.wait(waitLimit));
    EXPECT_FALSE(model.clean.hasLastOperation());
    EXPECT_TRUE(model.clean.lastCleanMessage().startsWith(
        QStringLiteral("清理历史无法写入，未移动任何文件：原有的历史文件无法读取")))
        << model.clean.lastCleanMessage().toStdString();
    EXPECT_TRUE(QFileInfo::exists(at(QStringLiteral("Library/Logs/testapp/old.log"))));
    EXPECT_EQ(platformReadFile(env.historyFileURL), QByteArray("garbage"));
}

// A clean cut off between its moves (its journal and the Trash as they were left) is found by
// the next model: its moved items are in the history and restore-all brings them back.
TEST_F(JunkModelTest, AnInterruptedCleanIsCompletedWhenTheHistoryLoads)
{
    writeJunk();
    const QString blob = at(QStringLiteral(".cache/testapp/blob.bin"));
    const QString log = at(QStringLiteral("Library/Logs/testapp/old.log"));
    const QString folder = at(QStringLiteral(".cache/testapp/folder"));
    {
        // The clean's own steps up to the moment it stopped: the blob moved, the log's info
        // file written, the folder not reached.
        auto journal = CleanJournal::begin(historyFile());
        ASSERT_TRUE(journal);
        const Trash trash;
        for (const QString &path : {blob, log}) {
            CleanRecord record = CleanRecord::forItem(junk(path, 4096));
            ASSERT_EQ(journal.value()->intend(record), std::nullopt);
            TrashMoveGuard guard;
            guard.reserved = [&](const QString &trashFolder, const QString &name) {
                return journal.value()->reserved(record.id, trashFolder, name);
            };
            if (path == log) {
                guard.step = [](TrashMoveGuard::Step step, const QString &) {
                    if (step == TrashMoveGuard::Step::infoWritten)
                        throw std::runtime_error("cut off"); // nothing after this point runs
                };
                EXPECT_THROW(trash.moveToTrash(path, guard), std::runtime_error);
                continue;
            }
            const auto moved = trash.moveToTrash(path, guard);
            ASSERT_TRUE(moved);
        }
    }
    EXPECT_EQ(entryNames(trashInfo()),
              (QStringList{QStringLiteral("blob.bin.trashinfo"), QStringLiteral("old.log.trashinfo")}));

    JunkModels model(environment());
    // The journal is read on the pool; meanwhile the history counts as refreshing and nothing
    // may move.
    EXPECT_TRUE(model.history.isRecovering());
    EXPECT_TRUE(model.history.isRefreshingHistory());
    EXPECT_TRUE(model.guard.isBusy());
    QSignalSpy recovered(&model.history, &HistoryModel::historyRefreshed);
    ASSERT_TRUE(recovered.wait(waitLimit));
    EXPECT_FALSE(model.history.isRefreshingHistory());
    EXPECT_FALSE(model.guard.isBusy());
    ASSERT_EQ(model.history.operations().size(), 1);
    const CleanOperation landed = model.history.operations().first();
    ASSERT_EQ(landed.records.size(), 1);
    EXPECT_EQ(landed.records[0].originalPath, blob);
    EXPECT_EQ(landed.records[0].state, CleanRecord::State::trashed);
    EXPECT_EQ(entryNames(trashInfo()), QStringList{QStringLiteral("blob.bin.trashinfo")}); // the orphan went
    EXPECT_TRUE(QDir(Paths::parent(historyFile())).entryList({QStringLiteral("clean-*.journal")}).isEmpty());

    QSignalSpy restored(&model.clean, &CleanController::restoreFinished);
    model.clean.restoreAll();
    ASSERT_TRUE(restored.wait(waitLimit));
    EXPECT_TRUE(QFileInfo::exists(blob));
    EXPECT_TRUE(QFileInfo::exists(log));
    EXPECT_TRUE(QFileInfo::exists(folder));
    EXPECT_TRUE(entryNames(trashFiles()).isEmpty());
    // The restore was written ahead, and its journal went once the history held it.
    EXPECT_EQ(model.history.operations().first().restoredCount(), 1);
    EXPECT_TRUE(QDir(Paths::parent(historyFile())).entryList({QStringLiteral("*.journal")}).isEmpty());
}

TEST(HistoryLists, TheHistoryListFollowsChangesByOperationId)
{
    const auto operationWith = [](int bytes) {
        CleanOperation operation;
        operation.id = QUuid::createUuid();
        operation.date = QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);
        operation.bytes = bytes;
        return operation;
    };
    const CleanOperation a = operationWith(1), b = operationWith(2), c = operationWith(3), d = operationWith(4);
    OperationListModel list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&list, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&list, &QAbstractItemModel::rowsInserted);
    QSignalSpy removes(&list, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changes(&list, &QAbstractItemModel::dataChanged);

    list.setOperations({b, c});
    list.setOperations({a, b, c}); // a new one in front
    CleanOperation changedB = b;
    changedB.bytes = 20;
    list.setOperations({a, changedB}); // one changed, the oldest gone
    list.setOperations({a, changedB}); // nothing changed
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(inserts.count(), 2); // the first two in one block, then the new one
    EXPECT_EQ(removes.count(), 1);
    EXPECT_EQ(changes.count(), 1);
    list.setOperations({changedB, a, d}); // reordered
    EXPECT_EQ(resets.count(), 1);
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.get(0).value(QStringLiteral("bytes")).toLongLong(), 20);
    EXPECT_EQ(list.indexOf(ScanListText::idText(d.id)), 2);
}
