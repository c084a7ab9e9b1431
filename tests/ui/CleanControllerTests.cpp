/*
 * Runs scanning, cleaning, restoring and the history together on files written by the fixture, and
 * checks the disk as well as what the controllers publish. The usual path is writeJunk, a scan, a
 * selection, prepareClean to build a plan and confirmClean to carry it out, followed by an undo or
 * a restore. Files may change between these steps, and several tests do exactly that to see which
 * items are skipped, fail or leave the results. Moves and restores end with a signal, which has to
 * be awaited before the outcome is read. The last test builds plans by hand and checks only the
 * confirmation text.
 */
#include "support/JunkModelFixtures.h"
#include "support/EventDrain.h"

#include "ViewModels/ResultsPresenter.h"

using namespace JunkModelFixtures;

// One continuous story: each part starts from the state the previous one left, and the signal and
// sample counts add up across it, so a step inserted early shifts the numbers further down.
TEST_F(JunkModelTest, ScanCleanHistoryAndUndoEndToEnd)
{
    writeJunk();
    JunkModels model(environment());
    // Both testers stay attached to the end, so the removals by the clean and the additions by the
    // undo are checked against the item model rules too.
    QAbstractItemModelTester itemsTester(model.scan.itemModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester historyTester(model.history.operationModel(),
                                           QAbstractItemModelTester::FailureReportingMode::Fatal);

    // Creation: rules, history, one volume sample, nothing started.
    EXPECT_EQ(model.scan.phase(), ScanController::Idle);
    EXPECT_EQ(model.scan.allRules().size(), 3);
    EXPECT_EQ(model.scan.rules().size(), 2);
    // The set names rules to leave out. With one of the two given, the other can still run; with
    // both, nothing is left to scan.
    EXPECT_TRUE(model.scan.canStartScan({QStringLiteral("test.cache")}));
    EXPECT_FALSE(model.scan.canStartScan({QStringLiteral("test.cache"), QStringLiteral("test.logs")}));
    EXPECT_FALSE(model.scan.loadError());
    EXPECT_TRUE(model.history.operations().isEmpty());
    EXPECT_TRUE(model.history.historyProblem().isEmpty());
    // The volume is read once at creation, then once at the start and once at the end of each
    // scan, and once per clean: 1, 2, 3, then 5 after the second scan and 6 after the clean.
    EXPECT_EQ(volumeSamples, 1);

    // Start: published at once, before any engine event.
    model.state.setResultCategoryText(QStringLiteral("log"));
    QSignalSpy progress(&model.scan, &ScanController::progressChanged);
    QSignalSpy phases(&model.scan, &ScanController::phaseChanged);
    QSignalSpy finished(&model.scan, &ScanController::scanFinished);
    std::optional<ScanController::Phase> phaseAtNotification;
    // Records the phase at the moment a notification is posted. Whoever reacts to it must already
    // find the finished state, so the phase has to change first.
    const auto listener = QObject::connect(&AppNotifications::instance(), &AppNotifications::posted, &model.scan,
                                           [&] { phaseAtNotification = model.scan.phase(); });
    model.scan.startScan(ScanSettings());
    EXPECT_EQ(model.scan.phase(), ScanController::Scanning);
    EXPECT_TRUE(model.state.resultCategoryText().isEmpty());
    ASSERT_TRUE(model.scan.progress());
    EXPECT_EQ(model.scan.totalRules(), 2);
    EXPECT_EQ(model.scan.completedRules(), 0);
    EXPECT_EQ(volumeSamples, 2);
    model.scan.startScan(ScanSettings()); // a second request is not queued
    // Only the change to Scanning has been signalled; the second request adds none.
    EXPECT_EQ(phases.count(), 1);

    ASSERT_TRUE(finished.wait(waitLimit));
    // The listener refers to local state and is needed for the first scan only; without this the
    // second scan would overwrite the recorded phase.
    QObject::disconnect(listener);
    EXPECT_GT(progress.count(), 2); // the start, and the engine's events
    EXPECT_EQ(model.scan.phase(), ScanController::Finished);
    EXPECT_EQ(phases.count(), 2);
    EXPECT_FALSE(model.scan.progress());
    EXPECT_FALSE(model.scan.lastScanCancelled());
    EXPECT_TRUE(model.scan.lastScanDate());
    EXPECT_EQ(volumeSamples, 3);
    EXPECT_EQ(notifications, QStringList{QStringLiteral("corvane.scan.completed")});
    EXPECT_EQ(phaseAtNotification, ScanController::Finished);

    // Right after the result, before the finished task is deleted, a new scan starts (a
    // press on the start button must never be dropped while the page offers it).
    model.scan.startScan(ScanSettings());
    EXPECT_EQ(model.scan.phase(), ScanController::Scanning);
    // Counts on from the first scan: two changes for that one, a third for this start and a fourth
    // for its end.
    EXPECT_EQ(phases.count(), 3);
    ASSERT_TRUE(finished.wait(waitLimit));
    EXPECT_EQ(phases.count(), 4);
    EXPECT_EQ(volumeSamples, 5);
    QCoreApplication::processEvents();

    const QString folder = at(QStringLiteral(".cache/testapp/folder"));
    const QString blob = at(QStringLiteral(".cache/testapp/blob.bin"));
    const QString log = at(QStringLiteral("Library/Logs/testapp/old.log"));
    ASSERT_EQ(model.scan.items().size(), 3);
    // Checked before the items are dereferenced below, where a missing one would be a null access.
    ASSERT_TRUE(itemAt(model, folder) && itemAt(model, blob) && itemAt(model, log));
    EXPECT_TRUE(model.scan.selection().isEmpty()); // nothing preselected
    EXPECT_EQ(model.scan.itemModel()->rowCount(), 3);
    for (int row = 0; row < 3; ++row)
        EXPECT_FALSE(model.scan.itemModel()->index(row).data(JunkItemListModel::SelectedRole).toBool());
    const auto totals = model.scan.categoryTotals();
    ASSERT_EQ(totals.size(), 2);
    EXPECT_EQ(totals[0].category, JunkCategory::cache);
    EXPECT_EQ(totals[1].category, JunkCategory::log);
    EXPECT_EQ(model.scan.categoryTotalModel()->rowCount(), 2);
    // Totals add up the allocated size, not the length of the files.
    EXPECT_EQ(model.scan.totalBytes(), itemAt(model, folder)->allocatedSize + itemAt(model, blob)->allocatedSize
                                           + itemAt(model, log)->allocatedSize);

    // Select the safe items and plan.
    model.scan.selectSafeItems();
    // The log item is not counted as safe, so only the two cache items are chosen.
    EXPECT_EQ(model.scan.selection(), (QSet<QUuid>{itemAt(model, folder)->id, itemAt(model, blob)->id}));
    // The three states are 2 for all selected, 0 for none and 1 for some. An empty category text
    // asks about all items together, here two out of three.
    EXPECT_EQ(model.scan.categorySelectionState(QStringLiteral("cache")), 2);
    EXPECT_EQ(model.scan.categorySelectionState(QStringLiteral("log")), 0);
    EXPECT_EQ(model.scan.categorySelectionState(QString()), 1);
    // Taken now because the items leave the results with the clean, while the sum is compared with
    // the history afterwards.
    const qint64 selectedBytes = itemAt(model, folder)->allocatedSize + itemAt(model, blob)->allocatedSize;
    EXPECT_EQ(model.scan.selectedBytes(), selectedBytes);
    ASSERT_TRUE(model.clean.canClean());
    model.clean.prepareClean();
    ASSERT_TRUE(model.clean.pendingPlan());
    EXPECT_EQ(model.clean.pendingAllowedCount(), 2);
    EXPECT_EQ(model.clean.cleanConfirmationMessage(),
              QStringLiteral("2 项 · ") + formatByteCount(quint64(selectedBytes))
                  + QStringLiteral(" 将移入废纸篓，之后可在「删除历史」里恢复。"));

    // Execute: isCleaning until the result is published.
    QSignalSpy cleaned(&model.clean, &CleanController::cleanFinished);
    model.clean.confirmClean();
    // confirmClean uses up the plan before it returns, so a second confirmation finds nothing to
    // carry out.
    EXPECT_FALSE(model.clean.pendingPlan());
    EXPECT_TRUE(model.clean.isCleaning());
    EXPECT_FALSE(model.clean.canClean());
    ASSERT_TRUE(cleaned.wait(waitLimit));
    EXPECT_FALSE(model.clean.isCleaning());
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(QFileInfo::exists(blob));
    EXPECT_TRUE(QFileInfo::exists(log));
    // Each trashed entry consists of two parts, the moved file or folder and a .trashinfo file of
    // the same name; a restore has to remove both.
    EXPECT_EQ(entryNames(trashFiles()), (QStringList{QStringLiteral("blob.bin"), QStringLiteral("folder")}));
    EXPECT_EQ(entryNames(trashInfo()),
              (QStringList{QStringLiteral("blob.bin.trashinfo"), QStringLiteral("folder.trashinfo")}));
    // A folder is moved as a whole, so its content is found below its entry in the Trash.
    EXPECT_TRUE(QFileInfo::exists(Paths::join(trashFiles(), QStringLiteral("folder/data.bin"))));

    // Results and selection lose the cleaned items; the log stays.
    ASSERT_EQ(model.scan.items().size(), 1);
    EXPECT_EQ(model.scan.items()[0].url, log);
    EXPECT_TRUE(model.scan.selection().isEmpty());
    EXPECT_EQ(volumeSamples, 6); // the clean read the volume once more, after its moves

    // History: in memory, in the banner and in the file, in the stored format.
    ASSERT_EQ(model.history.operations().size(), 1);
    const CleanOperation operation = model.history.operations()[0];
    ASSERT_TRUE(model.clean.lastOperation());
    EXPECT_EQ(*model.clean.lastOperation(), operation);
    EXPECT_TRUE(model.clean.lastCleanMessage().isEmpty());
    EXPECT_EQ(operation.trashedCount(), 2);
    EXPECT_EQ(operation.bytes, selectedBytes);
    QFile history(historyFile());
    ASSERT_TRUE(history.open(QIODevice::ReadOnly));
    const QByteArray stored = history.readAll();
    history.close();
    // The stored file has to match the encoding of the list in memory byte for byte, so nothing
    // may be published that was not also saved.
    EXPECT_EQ(stored, CleanHistoryFormat::encode(model.history.operations()).value());
    const QJsonArray array = QJsonDocument::fromJson(stored).array();
    ASSERT_EQ(array.size(), 1);
    // Dates are stored in UTC with whole seconds.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$"))
                    .match(array[0].toObject().value(QStringLiteral("date")).toString())
                    .hasMatch());
    // Pins the layout as well as the values: four spaces of indent, with "bytes" as the first key
    // of an operation.
    EXPECT_TRUE(stored.startsWith("[\n    {\n        \"bytes\": "));
    // Slashes in paths are stored escaped, as "\/", so a plain search for the path would not find
    // it.
    EXPECT_TRUE(stored.contains(QByteArray("\"originalPath\": \"") + blob.toUtf8().replace("/", "\\/") + '"'));
    EXPECT_TRUE(stored.contains("\"state\": \"trashed\""));

    // Undo from the banner; the second press while it runs is ignored, and so is every
    // other clean or restore entry.
    QSignalSpy restored(&model.clean, &CleanController::restoreFinished);
    QSignalSpy cleaning(&model.clean, &CleanController::isCleaningChanged);
    model.clean.undoLastOperation();
    EXPECT_TRUE(model.clean.isCleaning());
    model.clean.undoLastOperation();
    model.clean.restoreOperation(operation.id);
    model.clean.restoreAll();
    model.history.refreshHistory();
    EXPECT_FALSE(model.history.isRefreshingHistory());
    // Unlike the other refused calls, this one tells its caller: while a restore runs it returns
    // userCancelled and leaves the record alone.
    const auto removal = model.history.removeHistoryRecord(operation.records[0].id, operation.id);
    ASSERT_TRUE(removal);
    EXPECT_EQ(removal->code, CocoaError::userCancelled);
    // Only the first undo switched the flag; had one of the refused calls started work of its own,
    // the count or the single restoreFinished below would differ.
    EXPECT_EQ(cleaning.count(), 1);
    ASSERT_TRUE(restored.wait(waitLimit));
    // Lets remaining background work end before the signals are counted, so that a second restore
    // would show up.
    drainPool();
    EXPECT_EQ(restored.count(), 1);
    EXPECT_EQ(cleaning.count(), 2);
    EXPECT_FALSE(model.clean.isCleaning());

    EXPECT_TRUE(QFileInfo::exists(Paths::join(folder, QStringLiteral("data.bin"))));
    EXPECT_TRUE(QFileInfo::exists(blob));
    EXPECT_TRUE(entryNames(trashFiles()).isEmpty());
    EXPECT_TRUE(entryNames(trashInfo()).isEmpty());
    // A restore marks the records of the existing operation and adds no new one to the history.
    ASSERT_EQ(model.history.operations().size(), 1);
    EXPECT_EQ(model.history.operations()[0].restoredCount(), 2);
    EXPECT_EQ(model.history.operations()[0].bytes, selectedBytes); // a restore leaves the bytes alone
    // The banner holds its own copy of the operation, so it has to be updated together with the
    // history.
    EXPECT_EQ(*model.clean.lastOperation(), model.history.operations()[0]);
    const QVariantMap banner = model.clean.lastOperationValue().toMap();
    EXPECT_EQ(banner.value(QStringLiteral("restoredCount")).toInt(), 2);
    EXPECT_EQ(banner.value(QStringLiteral("hasTrashedRecords")).toBool(), false);
    ASSERT_TRUE(history.open(QIODevice::ReadOnly));
    EXPECT_EQ(history.readAll(), CleanHistoryFormat::encode(model.history.operations()).value());

    // Nothing of the operation is in the Trash any more: a further undo does nothing.
    model.clean.undoLastOperation();
    EXPECT_FALSE(model.clean.isCleaning());
}

TEST_F(JunkModelTest, IsCleaningIsOnlySetByTheModel)
{
    // Looks at the static meta-object, so no controller is needed. A property that is not writable
    // cannot be changed from QML or through setProperty, which leaves the flag to the controller.
    const QMetaObject &meta = CleanController::staticMetaObject;
    const QMetaProperty property = meta.property(meta.indexOfProperty("isCleaning"));
    ASSERT_TRUE(property.isValid());
    EXPECT_FALSE(property.isWritable());
}

TEST_F(JunkModelTest, APlanThatAllowsNothingMovesNothingAndSaysSo)
{
    writeJunk();
    JunkModels model(environment());
    scan(model);
    const QString blob = at(QStringLiteral(".cache/testapp/blob.bin"));
    // A copy, because the item is dropped from the results by the clean below and is used again
    // after that.
    const JunkItem item = *itemAt(model, blob);
    // Removed after the scan, so the results still list it and planning is the first step to
    // notice.
    ASSERT_TRUE(QFile::remove(blob));

    model.clean.prepareCleanItem(ScanListText::idText(item.id));
    ASSERT_TRUE(model.clean.pendingPlan());
    EXPECT_FALSE(model.clean.pendingPlanAllowsItems());
    EXPECT_EQ(model.clean.pendingSkippedCount(), 1);
    EXPECT_TRUE(model.scan.selection().isEmpty()); // a single-item plan leaves the selection alone
    const QStringList lines = model.clean.cleanConfirmationMessage().split(QLatin1Char('\n'));
    // The headline, an empty line, the number of skipped items and one line for the single skip.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("所选项目都不能移入废纸篓，不会移动任何文件。"));
    EXPECT_EQ(lines[1], QString());
    EXPECT_EQ(lines[2], QStringLiteral("1 项会被跳过："));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("· blob.bin："))) << lines[3].toStdString();

    QSignalSpy cleaning(&model.clean, &CleanController::isCleaningChanged);
    model.clean.confirmClean();
    EXPECT_FALSE(model.clean.pendingPlan());
    // With nothing to move, the confirmation is dealt with at once: the flag never changes, and
    // neither a history entry nor a last operation is made.
    EXPECT_EQ(cleaning.count(), 0);
    EXPECT_TRUE(model.history.operations().isEmpty());
    EXPECT_FALSE(model.clean.lastOperation());
    // Nothing moved, but the item that is gone leaves the results.
    EXPECT_EQ(model.scan.items().size(), 2);
    EXPECT_FALSE(itemAt(model, blob));

    // An item that is no longer among the results (as the vanished one now) leaves the
    // pending plan as it was.
    model.clean.prepareCleanItem(*itemAt(model, at(QStringLiteral(".cache/testapp/folder"))));
    ASSERT_TRUE(model.clean.pendingPlan());
    model.clean.prepareCleanItem(item);
    // Still the plan for the folder: asking for the vanished item neither replaced nor cleared it.
    EXPECT_EQ(model.clean.pendingAllowedCount(), 1);
    const CleanPlan before = *model.clean.pendingPlan();
    // This item never came from a scan. Being unknown to the results is enough to be ignored,
    // whatever its path.
    model.clean.prepareCleanItem(junk(at(QStringLiteral(".cache/testapp/other")), 10));
    EXPECT_EQ(*model.clean.pendingPlan(), before);
    model.clean.dismissPendingPlan();
    EXPECT_FALSE(model.clean.pendingPlan());
}

TEST_F(JunkModelTest, AFailedItemStaysInTheResultsAndSelected)
{
    writeJunk();
    JunkModels model(environment());
    scan(model);
    const QString blob = at(QStringLiteral(".cache/testapp/blob.bin"));
    const QString folder = at(QStringLiteral(".cache/testapp/folder"));
    model.scan.setCategorySelected(QStringLiteral("cache"), true);
    model.clean.prepareClean();
    // Both files are still unchanged here, so the plan allows them; the difference is found only
    // when the clean runs.
    ASSERT_EQ(model.clean.pendingAllowedCount(), 2);
    // The file changes after planning: it is not moved.
    writeFile(blob, 12288);

    QSignalSpy done(&model.clean, &CleanController::cleanFinished);
    model.clean.confirmClean();
    ASSERT_TRUE(done.wait(waitLimit));
    EXPECT_TRUE(QFileInfo::exists(blob));
    EXPECT_FALSE(QFileInfo::exists(folder));
    ASSERT_TRUE(itemAt(model, blob));
    EXPECT_FALSE(itemAt(model, folder));
    // The failed item stays selected so that it can be tried again, while the moved folder leaves
    // the selection along with the results.
    EXPECT_EQ(model.scan.selection(), QSet<QUuid>{itemAt(model, blob)->id});
    ASSERT_EQ(model.history.operations().size(), 1);
    // The failure is kept in the same operation as the successful move, so one clean gives one
    // history entry.
    EXPECT_EQ(model.history.operations()[0].failedRecords().size(), 1);
}

// Items that vanished from the disk, found skipped when planning or failing while moving,
// leave the results and the selection with the clean, so the next clean does not offer them.
TEST_F(JunkModelTest, VanishedItemsLeaveTheResultsAfterTheClean)
{
    writeJunk();
    // Written before the scan, since only listed items can be selected and planned.
    writeFile(at(QStringLiteral(".cache/testapp/late.bin")), 4096);
    JunkModels model(environment());
    scan(model);
    const QString blob = at(QStringLiteral(".cache/testapp/blob.bin"));
    const QString late = at(QStringLiteral(".cache/testapp/late.bin"));
    const QString folder = at(QStringLiteral(".cache/testapp/folder"));
    const QString log = at(QStringLiteral("Library/Logs/testapp/old.log"));
    model.scan.setCategorySelected(QStringLiteral("cache"), true);
    model.scan.setCategorySelected(QStringLiteral("log"), true);
    // Four items are selected and this one is missing before planning, which gives the 1 skipped
    // and 3 allowed below.
    ASSERT_TRUE(QFile::remove(blob));
    model.clean.prepareClean();
    ASSERT_EQ(model.clean.pendingSkippedCount(), 1);
    ASSERT_EQ(model.clean.pendingAllowedCount(), 3);
    // Gone after planning: it fails in the clean.
    ASSERT_TRUE(QFile::remove(late));
    // Changed after planning: it fails but is still there.
    writeFile(log, 12288);

    QSignalSpy done(&model.clean, &CleanController::cleanFinished);
    model.clean.confirmClean();
    ASSERT_TRUE(done.wait(waitLimit));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(itemAt(model, folder));
    EXPECT_FALSE(itemAt(model, blob));
    EXPECT_FALSE(itemAt(model, late));
    ASSERT_TRUE(itemAt(model, log));
    // Only the changed log stays: it failed like late.bin but still exists, and existence decides
    // what remains listed.
    EXPECT_EQ(model.scan.selection(), QSet<QUuid>{itemAt(model, log)->id});
    ASSERT_EQ(model.history.operations().size(), 1);
    // These are late.bin and the log. The blob was already skipped by the plan and so is not among
    // the failures.
    EXPECT_EQ(model.history.operations()[0].failedRecords().size(), 2);
}

// Another page's move is published as the last operation, but the results page reports only
// its own cleans.
TEST_F(JunkModelTest, TheResultsReportOnlyTheirOwnClean)
{
    writeJunk();
    JunkModels model(environment());
    ResultsPresenter presenter;
    presenter.setScanController(&model.scan);
    presenter.setCleanController(&model.clean);
    scan(model);

    // Built by hand to stand for a move made on another page; a failed record needs no file on
    // disk.
    CleanRecord record;
    record.id = QUuid::createUuid();
    record.originalPath = at(QStringLiteral(".config/browser/History"));
    record.state = CleanRecord::State::failed;
    record.failureReason = QStringLiteral("refused");
    const CleanOperation privacy{QUuid::createUuid(), QDateTime::currentDateTimeUtc(), {record}, 0};
    model.clean.recordOperation(privacy);
    // The controller publishes the operation for everyone and marks whose it is; the presenter
    // uses that mark to keep it off the results page.
    ASSERT_TRUE(model.clean.hasLastOperation());
    EXPECT_FALSE(model.clean.lastOperationIsOwnClean());
    EXPECT_FALSE(presenter.hasLastOperation());
    EXPECT_FALSE(presenter.lastOperation().isValid());

    model.scan.setCategorySelected(QStringLiteral("log"), true);
    cleanSelection(model);
    EXPECT_TRUE(model.clean.lastOperationIsOwnClean());
    QCoreApplication::processEvents(); // the results take the clean in with its removals
    EXPECT_TRUE(presenter.hasLastOperation());
    EXPECT_TRUE(presenter.lastOperation().isValid());

    // Its undo keeps it the results' own.
    QSignalSpy restored(&model.clean, &CleanController::restoreFinished);
    // The undo replaces the last operation with its restored form, and the mark of ownership has
    // to survive that.
    model.clean.undoLastOperation();
    ASSERT_TRUE(restored.wait(waitLimit));
    EXPECT_TRUE(presenter.hasLastOperation());
}

TEST_F(JunkModelTest, RestoreAllAndRestoreRecordsSetTheLastOperation)
{
    writeJunk();
    JunkModels model(environment());
    scan(model);
    const QString folder = at(QStringLiteral(".cache/testapp/folder"));
    const QString blob = at(QStringLiteral(".cache/testapp/blob.bin"));
    const QString log = at(QStringLiteral("Library/Logs/testapp/old.log"));
    // The log is cleaned first and the cache second. The history lists the newest first, so index
    // 0 is the cache operation with two records and index 1 the log operation with one.
    model.scan.setCategorySelected(QStringLiteral("log"), true);
    cleanSelection(model);
    model.scan.setCategorySelected(QStringLiteral("cache"), true);
    cleanSelection(model);
    ASSERT_EQ(model.history.operations().size(), 2);
    const CleanOperation newer = model.history.operations()[0];
    const CleanOperation older = model.history.operations()[1];

    // One record of the newer operation.
    QSignalSpy restored(&model.clean, &CleanController::restoreFinished);
    // The order of the records within an operation is not assumed. The reference points into the
    // local copy, so it stays valid while the history changes.
    const CleanRecord &blobRecord = newer.records[0].originalPath == blob ? newer.records[0] : newer.records[1];
    model.clean.restoreRecords(newer.id, {blobRecord.id});
    ASSERT_TRUE(restored.wait(waitLimit));
    EXPECT_TRUE(QFileInfo::exists(blob));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(model.clean.lastOperation()->id, newer.id);
    EXPECT_EQ(model.clean.lastOperation()->restoredCount(), 1);

    // Everything else: the oldest restored operation ends up as the last operation.
    model.clean.restoreAll();
    // One signal covers the whole run over both operations, so a single wait is enough.
    ASSERT_TRUE(restored.wait(waitLimit));
    EXPECT_TRUE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFileInfo::exists(log));
    // The operations are restored from the newest to the oldest, and each becomes the last
    // operation in turn; the log operation therefore remains.
    EXPECT_EQ(model.clean.lastOperation()->id, older.id);
    EXPECT_FALSE(model.history.operations()[0].hasTrashedRecords());
    EXPECT_FALSE(model.history.operations()[1].hasTrashedRecords());

    // Removing the only record of the last operation clears it.
    const auto error = model.history.removeHistoryRecord(older.records[0].id, older.id);
    // An empty result means success, in contrast to the refusal during a restore. With its only
    // record gone the operation itself leaves the history, so one is left.
    EXPECT_FALSE(error.has_value());
    EXPECT_FALSE(model.clean.lastOperation());
    EXPECT_EQ(model.history.operations().size(), 1);
    EXPECT_TRUE(QFileInfo::exists(log)); // the file is not touched
}

// A restore lists again only what a clean took off the result shown now, and only where the
// file came back to its own place.
TEST_F(JunkModelTest, ARestoreListsOnlyItemsBackInTheirPlace)
{
    writeJunk();
    JunkModels model(environment());
    QAbstractItemModelTester itemsTester(model.scan.itemModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    scan(model);
    const QString folder = at(QStringLiteral(".cache/testapp/folder"));
    const QString blob = at(QStringLiteral(".cache/testapp/blob.bin"));
    const QString log = at(QStringLiteral("Library/Logs/testapp/old.log"));
    QSignalSpy restored(&model.clean, &CleanController::restoreFinished);
    const auto restoreAll = [&] {
        model.clean.restoreAll();
        ASSERT_TRUE(restored.wait(waitLimit));
    };
    // Reads the results anew on each call, so it reflects the state after the latest clean, scan
    // or restore.
    const auto listedPaths = [&] {
        QStringList paths;
        for (const JunkItem &item : model.scan.items())
            paths << item.url;
        return paths;
    };

    // Its place taken meanwhile, the blob comes back under another name: that file waits for
    // the next scan, while the folder is listed again.
    model.scan.setCategorySelected(QStringLiteral("cache"), true);
    cleanSelection(model);
    ASSERT_EQ(listedPaths(), QStringList{log});
    // Takes the original path while the blob is in the Trash, so the restore has to choose another
    // name for it.
    writeFile(blob, 4096);
    restoreAll();
    const CleanOperation operation = model.history.operations().first();
    // Both count as restored, even the one that came back under another name. The list below has
    // only two entries, the log that was never cleaned and the folder.
    EXPECT_EQ(operation.restoredCount(), 2);
    EXPECT_EQ(listedPaths().size(), 2);
    EXPECT_TRUE(listedPaths().contains(folder));
    // A file does exist at this path, but it is the new one and not the cleaned item, so it may
    // not be listed in its place.
    EXPECT_FALSE(listedPaths().contains(blob));

    // A rescan between clean and restore: its result stands, nothing of the old one returns.
    model.scan.setCategorySelected(QStringLiteral("log"), true);
    cleanSelection(model);
    scan(model);
    // The whole items are compared later, so the restore may neither add one nor replace an entry
    // with an equal-looking one.
    const QList<JunkItem> rescanned = model.scan.items();
    ASSERT_FALSE(listedPaths().contains(log));
    restoreAll();
    // The file is back on disk but stays unlisted until another scan, because it was taken off a
    // result that is no longer shown.
    EXPECT_TRUE(QFileInfo::exists(log));
    EXPECT_EQ(model.scan.items(), rescanned);
}

TEST(CleanRules, ConfirmationMessageListsAtMostFiveSkips)
{
    // Fixes the language for the whole test, so the expected texts do not depend on the settings
    // of the machine.
    const LocalizationBundle chinese{QStringLiteral(":/strings"), {QStringLiteral("zh-Hans")}};
    LocalizationBundle::ScopedMainOverride texts{chinese};
    // Builds a plan without files or a scan. Each allowed item has 1000 bytes and each skipped one
    // 5, so a skipped size that slipped into the total would change the headline.
    const auto planWith = [](int allowed, int skipped) {
        CleanPlan plan;
        for (int i = 0; i < allowed; ++i)
            plan.allowed.append(junk(QStringLiteral("/h/keep%1").arg(i), 1000));
        for (int i = 0; i < skipped; ++i)
            plan.skipped.append(
                {junk(QStringLiteral("/h/dir/skip%1").arg(i), 5), QStringLiteral("受保护路径，已跳过")});
        return plan;
    };
    // Three allowed items of 1000 bytes make 3000; this line is the same in all cases, whatever is
    // skipped.
    const QString first = QStringLiteral("3 项 · ") + formatByteCount(3000)
                          + QStringLiteral(" 将移入废纸篓，之后可在「删除历史」里恢复。");
    struct Case
    {
        int skipped;
        QStringList lines;
    };
    // No skips give the headline alone, and five are all listed with no closing line. Seven list
    // the first five and then the remaining 7 - 5 = 2 as a number. Each skip is named by the last
    // part of its path, so "/h/dir/skip0" appears as "skip0".
    const QList<Case> cases{
        {0, {first}},
        {5,
         {first, QString(), QStringLiteral("5 项会被跳过："), QStringLiteral("· skip0：受保护路径，已跳过"),
          QStringLiteral("· skip1：受保护路径，已跳过"), QStringLiteral("· skip2：受保护路径，已跳过"),
          QStringLiteral("· skip3：受保护路径，已跳过"), QStringLiteral("· skip4：受保护路径，已跳过")}},
        {7,
         {first, QString(), QStringLiteral("7 项会被跳过："), QStringLiteral("· skip0：受保护路径，已跳过"),
          QStringLiteral("· skip1：受保护路径，已跳过"), QStringLiteral("· skip2：受保护路径，已跳过"),
          QStringLiteral("· skip3：受保护路径，已跳过"), QStringLiteral("· skip4：受保护路径，已跳过"),
          QStringLiteral("· 其余 2 项…")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CleanController::cleanConfirmationMessage(planWith(3, c.skipped)), c.lines.join(QLatin1Char('\n')))
            << c.skipped;
}
