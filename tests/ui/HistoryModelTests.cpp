#include "support/JunkModelFixtures.h"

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
    EXPECT_TRUE(model.history.historyProblem().startsWith(QStringLiteral("历史文件无法读取，已另存为“operations.json.damaged-")))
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

TEST_F(JunkModelTest, AHistoryThatCannotBeWrittenIsReported)
{
    // The history folder's place is taken by a file.
    const QString blocker = root.filePath(QStringLiteral("blocked"));
    ASSERT_TRUE(platformWriteFile(blocker));
    JunkEnvironment env = environment();
    env.historyFileURL = Paths::join(blocker, QStringLiteral("operations.json"));
    writeJunk();
    JunkModels model(env);
    QSignalSpy problem(&model.history, &HistoryModel::historyProblemChanged);
    scan(model);
    model.scan.setCategorySelected(QStringLiteral("log"), true);
    cleanSelection(model);
    EXPECT_EQ(model.history.operations().size(), 1); // kept in memory
    EXPECT_TRUE(model.history.historyProblem().startsWith(QStringLiteral("清理历史无法保存："))) << model.history.historyProblem().toStdString();
    EXPECT_EQ(problem.count(), 1);

    ASSERT_TRUE(QFile::remove(blocker));
    EXPECT_TRUE(model.history.retryHistorySave());
    EXPECT_TRUE(model.history.historyProblem().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(env.historyFileURL));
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
    EXPECT_EQ(inserts.count(), 3);
    EXPECT_EQ(removes.count(), 1);
    EXPECT_EQ(changes.count(), 1);
    list.setOperations({changedB, a, d}); // reordered
    EXPECT_EQ(resets.count(), 1);
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.get(0).value(QStringLiteral("bytes")).toLongLong(), 20);
    EXPECT_EQ(list.indexOf(ScanListText::idText(d.id)), 2);
}
