/*
 * Drives a HistoryPresenter over real scan, clean and history models, with files that truly move
 * between a temporary home and its own Trash. A test first puts files in that Trash, then writes a
 * history file describing them, opens the models on it, and acts through the presenter the way the
 * page would. Results are read back from the presenter's rows and texts, from the model, and from
 * the disk. Restores and refreshes finish through the event loop, so tests check the immediate
 * state first and then wait for a signal or for the models to be idle. The last test stands apart
 * and checks how a row list turns a new set of rows into model signals.
 */
#include "ViewModels/HistoryPresenter.h"
#include "ViewModels/ResultsPresenter.h"

#include "Platform/HomeFolder.h"
#include "Platform/Paths.h"
#include "Platform/Trash.h"
#include "Foundation/Localization.h"
#include "ViewModels/ScanListModels.h"
#include "support/EventDrain.h"
#include "support/JunkModels.h"
#include "support/HistoryPageFixtures.h"
#include "support/PlatformFixtures.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using State = CleanRecord::State;

namespace {

constexpr int waitLimit = 30'000; // ms; only a ceiling for a hung test

// Rows and presenter calls identify operations and records by text, so a QUuid goes through the
// same idText conversion before it is compared or passed in.
QString id(const QUuid &uuid)
{
    return ScanListText::idText(uuid);
}

// A fixture home whose cleaned files really lie in its own Trash, a history file written
// before the scan model loads it, and Chinese texts.
class HistoryPresenterTest : public ::testing::Test
{
protected:
    // Declaration order matters from here on. The paths below are built from root in their
    // initialisers, and members are destroyed in reverse, so the presenter goes before the models
    // and the folder is removed after everything that works in it.
    QTemporaryDir root;
    QString home = root.filePath(QStringLiteral("home"));
    QString data = root.filePath(QStringLiteral("share"));
    QString historyFile = root.filePath(QStringLiteral("share/Corvane/operations.json"));
    // The Trash and the home folder are redirected here, while the fixture is being built, so they
    // are in force before a test moves its first file.
    PlatformScopedEnvironment dataHome{"XDG_DATA_HOME", data};
    HomeFolder::ScopedOverride homeOverride{home};
    LocalizationBundle chinese{QStringLiteral(":/strings"), {QStringLiteral("zh-Hans")}};
    LocalizationBundle::ScopedMainOverride texts{chinese};
    // The reference time for a whole test: record ages are subtracted from it and the presenter's
    // clock returns it, so the day counts do not depend on how long the test runs.
    QDateTime now = QDateTime::currentDateTimeUtc();
    // Stays null until load() builds it, which is why TearDown checks it first.
    std::unique_ptr<JunkModels> model;
    HistoryPresenter presenter;
    // Paths handed to the revealer, in call order. An empty list proves that nothing was revealed.
    QStringList revealed;

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        QDir().mkpath(home);
        QDir().mkpath(data);
        // The lambda reads the member on each call and keeps no copy of the time, so a test can
        // move the clock by assigning to now.
        presenter.setClock([this] { return now; });
        presenter.setRevealer([this](const QString &path) { revealed << path; });
    }

    // Waits until no clean or refresh is running before the presenter lets go of the models,
    // because the members are destroyed right after this. The wait uses EXPECT and not ASSERT, so
    // the presenter is detached even when the wait times out.
    void TearDown() override
    {
        if (model) {
            EXPECT_TRUE(
                QTest::qWaitFor([this] { return !model->clean.isCleaning() && !model->history.isRefreshingHistory(); },
                                waitLimit));
        }
        presenter.setHistoryModel(nullptr);
        presenter.setCleanController(nullptr);
    }

    // A file under the home moved into the fixture Trash, as a clean records it.
    CleanRecord trashed(const QString &relative, qint64 size, JunkCategory category = JunkCategory::cache)
    {
        // The checks in this helper are EXPECTs because it returns a value, and the ASSERT macros
        // can be used just in functions that return void.
        const QString path = Paths::join(home, relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The file really has the recorded number of bytes, so the record and the disk agree on
        // the size.
        file.write(QByteArray(int(size), 'x'));
        file.close();
        CleanRecord record = HistoryPageFixtures::record(State::trashed, path, size, category);
        const auto moved = Trash().moveToTrash(path);
        EXPECT_TRUE(moved.hasValue());
        // The place comes from the move itself and not from the file name, since the Trash picks
        // the name. If the move failed the record has no Trash path.
        record.trashedPath = moved ? std::optional<QString>(*moved) : std::nullopt;
        return record;
    }

    // The age counts back from now: 60 gives an operation one minute old, 3600 one an hour old.
    // Tests pass operations to load() with the smallest age first.
    CleanOperation operation(const QList<CleanRecord> &records, qint64 ageSeconds)
    {
        return HistoryPageFixtures::operation(records, now.addSecs(-ageSeconds));
    }

    // Writes the history and builds the scan model over it.
    void load(const QList<CleanOperation> &operations)
    {
        // The file has to be complete and closed before JunkModels is constructed below, as the
        // models read the history from this path.
        QDir().mkpath(QFileInfo(historyFile).absolutePath());
        const auto encoded = CleanHistoryFormat::encode(operations);
        ASSERT_TRUE(encoded.hasValue());
        QFile file(historyFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(*encoded);
        file.close();

        JunkEnvironment env;
        // There is no file at this path. The tests of this class never scan, so they need no
        // rules.
        env.rulesPath = root.filePath(QStringLiteral("missing-rules.json"));
        env.historyFileURL = historyFile;
        env.runningApps = [] { return QSet<QString>(); };
        env.volumeInfo = [] { return VolumeInfo{1000, 500}; };
        model = std::make_unique<JunkModels>(env);
        // Both models are attached before appear(), and waitIdle() then lets a refresh that is
        // under way finish, so a test starts from a settled page.
        presenter.setHistoryModel(&model->history);
        presenter.setCleanController(&model->clean);
        presenter.appear();
        waitIdle();
    }

    // Runs the event loop until neither a clean or restore nor a history refresh is active. Both
    // conditions are needed, since either kind of work can change the rows a test is about to
    // read. With nothing running it returns at once.
    void waitIdle()
    {
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return !model->clean.isCleaning() && !model->history.isRefreshingHistory(); },
                            waitLimit));
    }

    // Keeps the order of the rows, so comparing the result checks the sorting as well as which
    // operations are listed.
    QStringList listedIds() const
    {
        QStringList out;
        for (const QVariantMap &row : presenter.operationRows()->rows())
            out << row.value(QStringLiteral("operationId")).toString();
        return out;
    }

    // Looks the row up afresh on each call, so it shows the state at that moment. indexOf gives -1
    // for an id that is not listed, so ask for records of the selected operation.
    QVariantMap recordRow(const QUuid &recordID) const
    {
        const auto *rows = presenter.recordRows();
        return rows->get(rows->indexOf(id(recordID)));
    }
};

} // namespace

TEST_F(HistoryPresenterTest, ListSelectionAndStatisticsFollowFilterAndSearch)
{
    // Two files in the Trash in the newest operation, one restored record an hour back and one
    // unavailable record two hours back. The figure of 2 recoverable items below comes from these
    // first two records.
    const CleanRecord photo = trashed(QStringLiteral(".cache/viewer/photo.bin"), 2000);
    const CleanRecord log = trashed(QStringLiteral("Library/Logs/tool/old.log"), 1000, JunkCategory::log);
    const CleanOperation newest = operation({photo, log}, 60);
    const CleanOperation restored =
        operation({HistoryPageFixtures::record(State::restored, Paths::join(home, "a.txt"))}, 3600);
    const CleanOperation gone =
        operation({HistoryPageFixtures::record(State::unavailable, Paths::join(home, "b"))}, 7200);
    load({newest, restored, gone});

    QAbstractItemModelTester operationTester(presenter.operationRows());
    QAbstractItemModelTester recordTester(presenter.recordRows());

    // The operation with only unavailable records is not listed; the first listed is chosen.
    EXPECT_TRUE(presenter.hasHistory());
    EXPECT_EQ(listedIds(), (QStringList{id(newest.id), id(restored.id)}));
    EXPECT_EQ(presenter.selectedOperationId(), id(newest.id));
    EXPECT_EQ(presenter.recordRows()->count(), 2);
    EXPECT_EQ(presenter.recoverableValue(), "2 项");
    EXPECT_EQ(presenter.restoreAllTitle(), "恢复全部 2 项");
    EXPECT_EQ(presenter.operationCountText(), "2 次操作");
    EXPECT_TRUE(presenter.canRestoreAll());

    // Choosing and ticking, then a search that drops the chosen operation.
    presenter.selectOperation(id(restored.id));
    // Choosing the older operation and going back shows that the selection follows the id before
    // the search comes into play.
    EXPECT_EQ(presenter.selectedOperationId(), id(restored.id));
    presenter.selectOperation(id(newest.id));
    presenter.toggleRecord(id(photo.id));
    EXPECT_EQ(presenter.selectedRecordCount(), 1);
    // The text matches just the restored record's path. The newest operation leaves the list, so
    // the selection moves to the first one still listed and the tick on the photo is lost with it.
    presenter.setQuery(QStringLiteral("a.txt"));
    EXPECT_EQ(listedIds(), (QStringList{id(restored.id)}));
    EXPECT_EQ(presenter.selectedOperationId(), id(restored.id));
    EXPECT_EQ(presenter.selectedRecordCount(), 0);
    EXPECT_EQ(presenter.operationCountText(), "1 次操作");

    // A filter matching nothing: no selection, placeholder, statistics of all shown operations.
    presenter.setQuery({});
    // No record here has the state removed, so the list is empty. The search was cleared before
    // this, so the filter alone decides.
    presenter.setFilter(QStringLiteral("removed"));
    EXPECT_TRUE(listedIds().isEmpty());
    EXPECT_FALSE(presenter.hasSelectedOperation());
    EXPECT_EQ(presenter.recordRows()->count(), 0);
    EXPECT_TRUE(presenter.hasHistory());
    // Still 2 with no row listed: the restorable totals cover the whole history, while the
    // operation count just below follows the filtered list.
    EXPECT_EQ(presenter.restoreAllTitle(), "恢复全部 2 项");
    EXPECT_EQ(presenter.recoverableValue(), "2 项");
    EXPECT_EQ(presenter.operationCountText(), "0 次操作");

    // Unknown filter texts are ignored.
    presenter.setFilter(QStringLiteral("bogus"));
    EXPECT_EQ(presenter.filter(), "removed");
    presenter.setFilter(QStringLiteral("recoverable"));
    // Only the newest operation still has records in the Trash. With a row listed again, the
    // selection is filled again from none.
    EXPECT_EQ(listedIds(), (QStringList{id(newest.id)}));
    EXPECT_EQ(presenter.selectedOperationId(), id(newest.id));
}

TEST_F(HistoryPresenterTest, TicksSelectAllAndFooterTexts)
{
    const CleanRecord a = trashed(QStringLiteral(".cache/x/a.bin"), 1'000'000);
    const CleanRecord b = trashed(QStringLiteral(".cache/x/b.bin"), 2'000'000);
    const CleanRecord c = trashed(QStringLiteral(".cache/x/c.bin"), 10);
    CleanRecord done = HistoryPageFixtures::record(State::restored, Paths::join(home, "d.bin"));
    // Four records, three of them in the Trash. The restored one must stay out of each count
    // below, which is why the button says 3 and not 4.
    const CleanOperation op = operation({a, b, c, done}, 60);
    load({op});

    // The detail is a copy of the values at this moment. It has to be fetched again after a tick,
    // as is done further down.
    QVariantMap detail = presenter.detail();
    EXPECT_EQ(detail.value("selectAllTitle").toString(), "选择全部可恢复项");
    EXPECT_FALSE(detail.value("selectAllChecked").toBool());
    EXPECT_EQ(detail.value("restoreBarText").toString(), "勾选文件后可以只恢复其中几项");
    EXPECT_FALSE(detail.value("canRestoreSelected").toBool());
    EXPECT_EQ(detail.value("restoreOperationTitle").toString(), "恢复整次 3 项");
    EXPECT_FALSE(recordRow(done.id).value("selectable").toBool());

    // A restored record cannot be ticked.
    presenter.toggleRecord(id(done.id));
    EXPECT_EQ(presenter.selectedRecordCount(), 0);

    presenter.toggleRecord(id(a.id));
    presenter.toggleRecord(id(b.id));
    detail = presenter.detail();
    EXPECT_TRUE(recordRow(a.id).value("checked").toBool());
    // 1,000,000 + 2,000,000 bytes are 3,000,000, shown as 3 MB: the size text uses decimal units.
    EXPECT_EQ(detail.value("restoreBarText").toString(), "已选 2 项 · 3 MB");
    EXPECT_EQ(detail.value("selectAllTitle").toString(), "已选 2 项");
    EXPECT_TRUE(detail.value("canRestoreSelected").toBool());

    // With two of three ticked, select-all completes the selection and does not clear it. The
    // result is 3, as the restored record cannot be ticked.
    presenter.toggleSelectAll(); // partial → all
    EXPECT_EQ(presenter.selectedRecordCount(), 3);
    EXPECT_TRUE(presenter.detail().value("selectAllChecked").toBool());
    presenter.toggleSelectAll(); // all → none
    EXPECT_EQ(presenter.selectedRecordCount(), 0);
    presenter.toggleRecord(id(c.id));
    presenter.toggleRecord(id(c.id));
    EXPECT_EQ(presenter.selectedRecordCount(), 0);

    // Choosing the operation again unticks everything.
    presenter.toggleRecord(id(a.id));
    presenter.selectOperation(id(op.id));
    EXPECT_EQ(presenter.selectedRecordCount(), 0);
}

TEST_F(HistoryPresenterTest, FooterWithoutRecordsInTheTrash)
{
    // The newer of the two, 60 against 90 seconds old, so it is the one selected after loading and
    // its footer is the first one read.
    const CleanOperation uninstalled =
        operation({HistoryPageFixtures::record(State::removed, Paths::join(home, "p"))}, 60);
    const CleanOperation restored =
        operation({HistoryPageFixtures::record(State::restored, Paths::join(home, "q"))}, 90);
    load({uninstalled, restored});
    // Checks the flags that both operations share and then returns the text that differs. EXPECT
    // is used since the lambda returns a value.
    const auto footer = [this] {
        const QVariantMap detail = presenter.detail();
        EXPECT_FALSE(detail.value("showsRestoreBar").toBool());
        EXPECT_FALSE(detail.value("hasTrashedRecords").toBool());
        EXPECT_FALSE(detail.value("daysLeftShown").toBool());
        return detail.value("footerText").toString();
    };
    EXPECT_EQ(footer(), "由包管理器卸载，无法恢复。");
    // Its restored rows are listed: the footer says nothing is left to restore.
    presenter.selectOperation(id(restored.id));
    EXPECT_EQ(footer(), "没有可恢复的文件");
    EXPECT_EQ(presenter.detail().value("statusLabel").toString(), "已恢复");
    EXPECT_FALSE(presenter.canRestoreAll());
    EXPECT_EQ(presenter.restoreAllTitle(), "恢复全部 0 项");
}

TEST_F(HistoryPresenterTest, RefreshUnticksRecordsThatLeftTheTrash)
{
    const CleanRecord kept = trashed(QStringLiteral(".cache/x/kept.bin"), 100);
    const CleanRecord emptied = trashed(QStringLiteral(".cache/x/emptied.bin"), 100);
    const CleanRecord third = trashed(QStringLiteral(".cache/x/third.bin"), 100);
    load({operation({kept, emptied, third}, 60)});
    presenter.toggleRecord(id(kept.id));
    presenter.toggleRecord(id(emptied.id));

    // Deletes the copy behind the model's back. The history still calls the record trashed until a
    // refresh looks at the Trash again.
    ASSERT_TRUE(QFile::remove(*emptied.trashedPath));
    presenter.requestRefresh();
    waitIdle();
    // The rows are waited for on their own, in addition to the models: three records become two
    // once the page has taken over the refreshed history.
    ASSERT_TRUE(QTest::qWaitFor([this] { return presenter.recordRows()->count() == 2; }, waitLimit));

    // Compares the exact set: the tick on the kept file survives, the one on the missing file is
    // gone, and the third file, never ticked, has not slipped in.
    EXPECT_EQ(presenter.selection().recordIDs, QSet<QUuid>{kept.id});
    EXPECT_EQ(presenter.recordRows()->indexOf(id(emptied.id)), -1);
    EXPECT_EQ(presenter.recoverableValue(), "2 项");
}

TEST_F(HistoryPresenterTest, RestoreSelectedPutsTheTickedFileBack)
{
    const CleanRecord first = trashed(QStringLiteral(".cache/x/first.bin"), 100);
    const CleanRecord second = trashed(QStringLiteral(".cache/x/second.bin"), 100);
    load({operation({first, second}, 60)});

    presenter.toggleRecord(id(second.id));
    // The spy is created before the request, so the finish signal cannot be missed.
    QSignalSpy restored(&model->clean, &CleanController::restoreFinished);
    presenter.restoreSelected();
    EXPECT_EQ(presenter.selectedRecordCount(), 0); // unticked at once
    // Read before the event loop runs again, while the restore is still in progress. The page must
    // already block a refresh and a second restore at this point.
    EXPECT_TRUE(presenter.isCleaning());
    EXPECT_FALSE(presenter.canRefresh());
    EXPECT_FALSE(presenter.detail().value("canRestoreOperation").toBool());
    ASSERT_TRUE(restored.wait(waitLimit));

    EXPECT_TRUE(QFileInfo::exists(second.originalPath));
    EXPECT_FALSE(QFileInfo::exists(first.originalPath));
    EXPECT_EQ(recordRow(second.id).value("state").toString(), "restored");
    EXPECT_EQ(recordRow(first.id).value("state").toString(), "trashed");
    // One of the two records went back, so the operation offers 1 item and the total drops from 2
    // to 1.
    EXPECT_EQ(presenter.detail().value("restoreOperationTitle").toString(), "恢复整次 1 项");
    EXPECT_EQ(presenter.recoverableValue(), "1 项");
}

TEST_F(HistoryPresenterTest, RestoreAllGoesThroughTheConfirmation)
{
    const CleanRecord a = trashed(QStringLiteral(".cache/x/a.bin"), 100);
    const CleanRecord b = trashed(QStringLiteral("Library/Logs/y/b.log"), 100, JunkCategory::log);
    // One file in each of two operations, so restoring everything has to reach beyond the selected
    // operation. The message below counts 1 + 1 = 2.
    load({operation({a}, 60), operation({b}, 120)});
    // This tick is there to be dropped: confirming the restore must leave no record selected.
    presenter.toggleRecord(id(a.id));

    presenter.askRestoreAll();
    EXPECT_TRUE(presenter.restoreAllConfirmShown());
    EXPECT_EQ(presenter.restoreAllMessage(),
              "将把 2 个仍在废纸篓里的项目恢复到原位置。原位置已有同名文件时会自动加后缀。");
    // Cancelling closes the question and starts nothing. The dialog has to be asked for again
    // before it can be confirmed.
    presenter.cancelRestoreAll();
    EXPECT_FALSE(presenter.restoreAllConfirmShown());
    EXPECT_FALSE(model->clean.isCleaning());

    presenter.askRestoreAll();
    QSignalSpy restored(&model->clean, &CleanController::restoreFinished);
    presenter.confirmRestoreAll();
    EXPECT_FALSE(presenter.restoreAllConfirmShown());
    EXPECT_EQ(presenter.selectedRecordCount(), 0);
    ASSERT_TRUE(restored.wait(waitLimit));
    EXPECT_TRUE(QFileInfo::exists(a.originalPath));
    EXPECT_TRUE(QFileInfo::exists(b.originalPath));
    EXPECT_FALSE(presenter.canRestoreAll());
    EXPECT_EQ(presenter.operationRows()->get(0).value("statusLabel").toString(), "已恢复");
}

TEST_F(HistoryPresenterTest, RestoreAllWhileTheHistoryCannotBeWrittenMovesNothing)
{
    const CleanRecord a = trashed(QStringLiteral(".cache/x/a.bin"), 100);
    load({operation({a}, 60)});

    // The history's folder becomes a plain file: no journal can be written, root or not.
    const QString folder = QFileInfo(historyFile).absolutePath();
    const QString aside = folder + QStringLiteral(".aside");
    // The real history is kept under another name, so that the plain file can take the folder's
    // place and the history can come back unchanged later.
    ASSERT_TRUE(QDir().rename(folder, aside));
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    presenter.askRestoreAll();
    // The dialog still opens when the restore is impossible. Its message then carries the reason
    // in place of the count, and the confirm button is not allowed.
    EXPECT_TRUE(presenter.restoreAllConfirmShown());
    EXPECT_FALSE(presenter.restoreAllAllowed());
    EXPECT_TRUE(presenter.restoreAllMessage().startsWith("清理历史无法写入，未移动任何文件："))
        << presenter.restoreAllMessage().toStdString();
    // Confirming anyway just closes the dialog; no restore begins.
    presenter.confirmRestoreAll();
    EXPECT_FALSE(presenter.restoreAllConfirmShown());
    EXPECT_FALSE(model->clean.isCleaning());
    // Asked past the page, the controller refuses as well.
    model->clean.restoreAll();
    EXPECT_FALSE(model->clean.isCleaning());
    EXPECT_FALSE(model->clean.restoreProblem().isEmpty());
    // The original place is still empty and the record still counts as trashed, so neither the
    // disk nor the history has changed.
    EXPECT_FALSE(QFileInfo::exists(a.originalPath));
    EXPECT_EQ(model->history.operations().first().trashedCount(), 1);

    // With the folder back the dialog offers the restore again.
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().rename(aside, folder));
    // Asking again gives a fresh answer: the earlier refusal does not stick once the folder is
    // back.
    presenter.askRestoreAll();
    EXPECT_TRUE(presenter.restoreAllAllowed());
    EXPECT_EQ(presenter.restoreAllMessage(),
              "将把 1 个仍在废纸篓里的项目恢复到原位置。原位置已有同名文件时会自动加后缀。");
    QSignalSpy restored(&model->clean, &CleanController::restoreFinished);
    presenter.confirmRestoreAll();
    ASSERT_TRUE(restored.wait(waitLimit));
    EXPECT_TRUE(QFileInfo::exists(a.originalPath));
}

// A restore the history cannot record is refused; the page that asked for it says why, the
// other page does not, and the reason goes with the next request.
TEST_F(HistoryPresenterTest, ARefusedRestoreSaysWhyWhereItWasAskedFor)
{
    const CleanRecord a = trashed(QStringLiteral(".cache/x/a.bin"), 100);
    const CleanRecord b = trashed(QStringLiteral(".cache/x/b.bin"), 100);
    const CleanOperation cleaned = operation({a, b}, 60);
    load({cleaned});
    // A second page on the same CleanController. A refusal by the shared controller must still
    // show up only on the page whose request caused it.
    ResultsPresenter results;
    results.setCleanController(&model->clean);
    // Catches even a short-lived change on the results page, which reading the final text alone
    // would miss.
    QSignalSpy resultsProblem(&results, &ResultsPresenter::restoreProblemChanged);

    // The history's folder becomes a plain file: no journal can be written, root or not.
    const QString folder = QFileInfo(historyFile).absolutePath();
    const QString aside = folder + QStringLiteral(".aside");
    ASSERT_TRUE(QDir().rename(folder, aside));
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Only the fixed start of the message is compared, as a reason can follow it.
    const auto refused = [](const QString &problem) {
        return problem.startsWith(QStringLiteral("清理历史无法写入，未移动任何文件："));
    };

    // One way of asking for a restore. The name goes into the failure trace, so a failing check in
    // the loop below tells which request it belongs to.
    struct Request
    {
        const char *name;
        std::function<void()> ask;
    };
    const QList<Request> historyRequests{
        {"records",
         [&] {
             presenter.toggleRecord(id(a.id));
             presenter.restoreSelected();
         }},
        {"operation", [&] { presenter.restoreWholeOperation(); }},
    };
    // Both requests come from the history page and must end the same way: no restore running, the
    // reason on this page, none on the other, and the file still away from its original place.
    for (const Request &request : historyRequests) {
        SCOPED_TRACE(request.name);
        request.ask();
        EXPECT_FALSE(model->clean.isCleaning());
        EXPECT_TRUE(refused(presenter.restoreProblem())) << presenter.restoreProblem().toStdString();
        EXPECT_TRUE(results.restoreProblem().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(a.originalPath));
    }
    EXPECT_EQ(resultsProblem.count(), 0);

    // The banner's undo: now the results page says why, and the history page's reason goes.
    EXPECT_FALSE(results.undoOperation(id(cleaned.id)));
    EXPECT_TRUE(refused(results.restoreProblem())) << results.restoreProblem().toStdString();
    EXPECT_TRUE(presenter.restoreProblem().isEmpty());

    // Once the history can be written the restore starts and no reason is left anywhere.
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().rename(aside, folder));
    QSignalSpy restored(&model->clean, &CleanController::restoreFinished);
    presenter.restoreWholeOperation();
    // The reasons are checked while the restore is still running, so they go when the request is
    // accepted and not when it finishes.
    EXPECT_TRUE(model->clean.isCleaning());
    EXPECT_TRUE(presenter.restoreProblem().isEmpty());
    EXPECT_TRUE(results.restoreProblem().isEmpty());
    ASSERT_TRUE(restored.wait(waitLimit));
    EXPECT_TRUE(QFileInfo::exists(a.originalPath));
    EXPECT_TRUE(presenter.restoreProblem().isEmpty());
}

TEST_F(HistoryPresenterTest, RecordMenuOpensMovesAndCloses)
{
    const CleanRecord a = trashed(QStringLiteral(".cache/x/a.bin"), 100);
    const CleanRecord b = trashed(QStringLiteral(".cache/x/b.bin"), 100);
    load({operation({a, b}, 60)});

    // A single context id decides which row shows its menu open, so opening one for b closes the
    // one for a without a separate dismissal.
    presenter.openRecordActions(id(a.id));
    EXPECT_EQ(presenter.contextRecordId(), id(a.id));
    EXPECT_TRUE(recordRow(a.id).value("menuOpen").toBool());
    presenter.openRecordActions(id(b.id)); // moves to b
    EXPECT_FALSE(recordRow(a.id).value("menuOpen").toBool());
    EXPECT_TRUE(recordRow(b.id).value("menuOpen").toBool());
    presenter.dismissRecordActions(id(a.id)); // a's late dismissal leaves b open
    EXPECT_EQ(presenter.contextRecordId(), id(b.id));
    presenter.dismissRecordActions(id(b.id));
    EXPECT_TRUE(presenter.contextRecordId().isEmpty());
    presenter.openRecordActions(id(QUuid::createUuid())); // not a record of the detail
    EXPECT_TRUE(presenter.contextRecordId().isEmpty());

    // Clearing closes the menu first and asks on the next turn.
    presenter.openRecordActions(id(b.id));
    presenter.requestHistoryRemoval(id(b.id));
    EXPECT_TRUE(presenter.contextRecordId().isEmpty());
    // Not pending yet right after the request. The question comes up through the event loop, so
    // callers have to wait for it before they confirm or cancel.
    EXPECT_FALSE(presenter.removalPending());
    ASSERT_TRUE(QTest::qWaitFor([this] { return presenter.removalPending(); }, waitLimit));
    // The message names the file alone, without its folder: b.bin for .cache/x/b.bin.
    EXPECT_EQ(presenter.removalMessage(),
              "只清除“b.bin”的历史记录，不会删除或移动文件。清除后无法从删除历史恢复该文件。");
    presenter.cancelHistoryRemoval();
    EXPECT_FALSE(presenter.removalPending());
    EXPECT_EQ(presenter.recordRows()->count(), 2);
}

TEST_F(HistoryPresenterTest, ClearingRemovesOnlyTheHistoryEntry)
{
    const CleanRecord a = trashed(QStringLiteral(".cache/x/a.bin"), 100);
    const CleanRecord b = trashed(QStringLiteral(".cache/x/b.bin"), 100);
    load({operation({a, b}, 60)});

    // The removal can be confirmed only after this wait, because the request does not raise the
    // question at once.
    presenter.requestHistoryRemoval(id(a.id));
    ASSERT_TRUE(QTest::qWaitFor([this] { return presenter.removalPending(); }, waitLimit));
    presenter.confirmHistoryRemoval();
    EXPECT_FALSE(presenter.removalPending());
    EXPECT_FALSE(presenter.hasRemovalError());
    EXPECT_EQ(presenter.recordRows()->count(), 1);
    EXPECT_TRUE(QFileInfo::exists(*a.trashedPath)); // the file stays in the Trash
    QFile file(historyFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Decodes the file on disk and does not ask the model, which proves that the removal was saved
    // and not just hidden from the rows.
    const auto stored = CleanHistoryFormat::decode(file.readAll());
    ASSERT_TRUE(stored.hasValue());
    ASSERT_EQ(stored->size(), 1);
    ASSERT_EQ(stored->first().records.size(), 1);
    EXPECT_EQ(stored->first().records.first().id, b.id);
}

// While a clean or restore runs the model refuses to change the history. The page says the
// history is busy; it does not show the refusal as a cancellation by the user.
TEST_F(HistoryPresenterTest, ClearingDuringARestoreSaysTheHistoryIsBusy)
{
    const CleanRecord a = trashed(QStringLiteral(".cache/x/a.bin"), 100);
    const CleanRecord b = trashed(QStringLiteral(".cache/x/b.bin"), 100);
    load({operation({a, b}, 60)});

    // The question is raised before the restore starts, so that the confirmation is what meets the
    // busy history.
    presenter.requestHistoryRemoval(id(a.id));
    ASSERT_TRUE(QTest::qWaitFor([this] { return presenter.removalPending(); }, waitLimit));
    presenter.restoreWholeOperation();
    // The rest depends on the restore still being active, so the test stops here if it is not.
    // Nothing between the start and the confirmation waits on the event loop.
    ASSERT_TRUE(model->clean.isCleaning());
    presenter.confirmHistoryRemoval();

    EXPECT_FALSE(presenter.removalPending());
    ASSERT_TRUE(presenter.hasRemovalError());
    EXPECT_EQ(presenter.removalError(), "正在清理或恢复文件，历史记录暂时不能修改。请等它完成后再试。");
    // The word looked for means "cancelled"; it must not appear, since the user cancelled nothing.
    EXPECT_FALSE(presenter.removalError().contains(QStringLiteral("取消")));
    presenter.dismissRemovalError();
    EXPECT_FALSE(presenter.hasRemovalError());

    // The record count is read after the restore has ended, so it also covers a removal that was
    // merely put off.
    waitIdle();
    ASSERT_EQ(model->history.operations().size(), 1);
    EXPECT_EQ(model->history.operations().first().records.size(), 2); // nothing was removed
}

TEST_F(HistoryPresenterTest, RevealUsesTheRecordLocation)
{
    const CleanRecord inTrash = trashed(QStringLiteral(".cache/x/a.bin"), 100);
    // A restore that failed: the copy is still in the Trash, nothing is at the original place.
    CleanRecord failedGone = trashed(QStringLiteral(".cache/x/failed.bin"), 100);
    // The state is changed after a real move, so the record keeps a valid Trash path while it
    // counts as failed. Its row must still offer no path to reveal.
    failedGone.state = State::failed;
    failedGone.failureReason = QStringLiteral("权限不足");
    failedGone.failureTargetMissing = false;
    load({operation({inTrash, failedGone}, 60)});

    EXPECT_EQ(recordRow(inTrash.id).value("revealPath").toString(), *inTrash.trashedPath);
    EXPECT_TRUE(recordRow(failedGone.id).value("revealPath").toString().isEmpty());
    EXPECT_TRUE(recordRow(failedGone.id).value("failureShown").toBool());
    EXPECT_EQ(recordRow(failedGone.id).value("failureTone").toString(), "red");

    // The record without a location is tried first, while the list is empty, so a wrong call would
    // be seen. The second call then has to give exactly one path.
    presenter.revealRecord(id(failedGone.id));
    EXPECT_TRUE(revealed.isEmpty());
    presenter.revealRecord(id(inTrash.id));
    EXPECT_EQ(revealed, QStringList{*inTrash.trashedPath});
}

TEST_F(HistoryPresenterTest, DaysLeftAndExpiringFollowTheClock)
{
    const CleanRecord a = trashed(QStringLiteral(".cache/x/a.bin"), 100);
    // Ten days old with 20 left means that 30 days are counted from the date of the operation.
    load({operation({a}, 10 * 86'400)}); // 20 days left
    EXPECT_EQ(presenter.expiringValue(), "0 次");
    EXPECT_EQ(presenter.operationRows()->get(0).value("daysLeftText").toString(), "剩 20 天");
    EXPECT_FALSE(presenter.operationRows()->get(0).value("daysLeftUrgent").toBool());

    // The age becomes 10 + 14 = 24 days, and 30 - 24 = 6. That is low enough to count as expiring
    // and to mark the row urgent, which 20 was not.
    now = now.addDays(14); // 6 days left
    // Assigning to now sends no notice. Setting the clock again is what makes the presenter take
    // up the new time.
    presenter.setClock([this] { return now; });
    EXPECT_EQ(presenter.expiringValue(), "1 次");
    EXPECT_EQ(presenter.operationRows()->get(0).value("daysLeftText").toString(), "剩 6 天");
    EXPECT_TRUE(presenter.operationRows()->get(0).value("daysLeftUrgent").toBool());
    EXPECT_EQ(presenter.detail().value("daysLeftText").toString(), "· 剩 6 天");
}

// The history is checked every interval while the page is shown, and when the application
// becomes active while it is shown; never while it is hidden.
TEST_F(HistoryPresenterTest, RefreshesOnTheTimerAndOnActivationOnlyWhileShown)
{
    const CleanRecord a = trashed(QStringLiteral(".cache/x/a.bin"), 100);
    load({operation({a}, 60)});
    EXPECT_EQ(presenter.refreshInterval(), HistoryPresenter::refreshIntervalMs);
    int refreshes = 0;
    // The signal marks the start and the end of a refresh. Counting only when the flag is true
    // makes one refresh count once.
    QObject::connect(&model->history, &HistoryModel::isRefreshingHistoryChanged, &presenter, [&] {
        if (model->history.isRefreshingHistory())
            ++refreshes;
    });
    // Emits the application's own signal, so the test does not need a window that really gains
    // focus.
    const auto becomeActive = [] { emit qGuiApp->applicationStateChanged(Qt::ApplicationActive); };

    // Hidden: neither the timer nor an activation asks.
    presenter.setRefreshInterval(10);
    ASSERT_FALSE(presenter.active());
    EXPECT_FALSE(presenter.refreshTimerRunning());
    becomeActive();
    // Pending work gets its turn before the counter is read, so the zero means more than that
    // nothing has happened yet.
    drainPool();
    EXPECT_FALSE(presenter.refreshTimerRunning());
    EXPECT_EQ(refreshes, 0);

    // Shown: the timer asks again and again.
    presenter.setActive(true);
    EXPECT_TRUE(presenter.refreshTimerRunning());
    // Two refreshes show that the timer repeats. The check is "at least" because at 10 ms more
    // than two may have started before it runs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return refreshes >= 2; }, waitLimit));

    // An activation asks at once, timer or not.
    presenter.setRefreshInterval(HistoryPresenter::refreshIntervalMs);
    waitIdle();
    refreshes = 0;
    becomeActive();
    ASSERT_TRUE(QTest::qWaitFor([&] { return refreshes == 1; }, waitLimit));
    // A refresh asked for while another runs returns at once and would not be counted, so each
    // activation waits until the one before it is done.
    waitIdle();
    becomeActive();
    ASSERT_TRUE(QTest::qWaitFor([&] { return refreshes == 2; }, waitLimit));
    waitIdle();

    // Hidden again: the timer stops.
    presenter.setRefreshInterval(10);
    presenter.setActive(false);
    EXPECT_FALSE(presenter.refreshTimerRunning());
    refreshes = 0;
    becomeActive();
    drainPool();
    EXPECT_FALSE(presenter.refreshTimerRunning());
    EXPECT_EQ(refreshes, 0);
}

// The whole operation goes back from the detail header: every tick is dropped at once and
// only that operation's files return.
TEST_F(HistoryPresenterTest, RestoringAWholeOperationUnticksAndRestoresOnlyIt)
{
    const CleanRecord a = trashed(QStringLiteral(".cache/x/a.bin"), 100);
    const CleanRecord b = trashed(QStringLiteral(".cache/x/b.bin"), 200);
    // Belongs to a second operation and has to stay in the Trash. It is also the 1 item still
    // recoverable at the end.
    const CleanRecord other = trashed(QStringLiteral("Library/Logs/y/other.log"), 100, JunkCategory::log);
    const CleanOperation first = operation({a, b}, 60);
    load({first, operation({other}, 120)});
    presenter.selectOperation(id(first.id));
    // One of two files is ticked, yet the whole operation must go back: the restore ignores the
    // ticks and clears them.
    presenter.toggleRecord(id(b.id));
    ASSERT_EQ(presenter.selectedRecordCount(), 1);
    EXPECT_EQ(presenter.detail().value("restoreOperationTitle").toString(), "恢复整次 2 项");

    QSignalSpy restored(&model->clean, &CleanController::restoreFinished);
    presenter.restoreWholeOperation();
    EXPECT_EQ(presenter.selectedRecordCount(), 0);
    EXPECT_TRUE(presenter.isCleaning());
    ASSERT_TRUE(restored.wait(waitLimit));
    waitIdle();

    EXPECT_TRUE(QFileInfo::exists(a.originalPath));
    EXPECT_TRUE(QFileInfo::exists(b.originalPath));
    EXPECT_FALSE(QFileInfo::exists(other.originalPath));
    EXPECT_TRUE(QFileInfo::exists(*other.trashedPath));
    // The operation has nothing left to restore but stays selected, so the user sees the result of
    // what was just done.
    EXPECT_EQ(presenter.selectedOperationId(), id(first.id));
    EXPECT_EQ(recordRow(a.id).value("state").toString(), "restored");
    EXPECT_EQ(recordRow(b.id).value("state").toString(), "restored");
    EXPECT_FALSE(presenter.detail().value("hasTrashedRecords").toBool());
    EXPECT_EQ(presenter.recoverableValue(), "1 项");
}

// A history that cannot be written: the alert carries the save error and the record stays,
// in the list and in the file.
TEST_F(HistoryPresenterTest, ClearingWhenTheHistoryCannotBeSavedKeepsTheRecordAndSaysWhy)
{
    const CleanRecord a = trashed(QStringLiteral(".cache/x/a.bin"), 100);
    const CleanRecord b = trashed(QStringLiteral(".cache/x/b.bin"), 100);
    load({operation({a, b}, 60)});
    QFile stored(historyFile);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    // The bytes as loaded, to be compared with the file once the folder is back.
    const QByteArray before = stored.readAll();
    stored.close();

    // The history's folder becomes a plain file: no write can succeed, root or not.
    const QString folder = QFileInfo(historyFile).absolutePath();
    const QString aside = folder + QStringLiteral(".aside");
    ASSERT_TRUE(QDir().rename(folder, aside));
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    presenter.requestHistoryRemoval(id(a.id));
    ASSERT_TRUE(QTest::qWaitFor([this] { return presenter.removalPending(); }, waitLimit));
    presenter.confirmHistoryRemoval();
    EXPECT_FALSE(presenter.removalPending());
    ASSERT_TRUE(presenter.hasRemovalError());
    EXPECT_FALSE(presenter.removalError().isEmpty());
    // A failed save and a busy history are different errors. The text must not be the busy one, as
    // no clean or restore is running.
    EXPECT_NE(presenter.removalError(), "正在清理或恢复文件，历史记录暂时不能修改。请等它完成后再试。");
    EXPECT_EQ(presenter.recordRows()->count(), 2);
    // Looked up by id, since the count alone would not show that the record asked about is the one
    // that stayed.
    EXPECT_NE(presenter.recordRows()->indexOf(id(a.id)), -1);
    ASSERT_EQ(model->history.operations().size(), 1);
    EXPECT_EQ(model->history.operations().first().records.size(), 2);
    presenter.dismissRemovalError();
    EXPECT_FALSE(presenter.hasRemovalError());

    // Once the folder is back the same clear goes through.
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().rename(aside, folder));
    // Compared before the second removal below, which does rewrite the file.
    QFile unchanged(historyFile);
    ASSERT_TRUE(unchanged.open(QIODevice::ReadOnly));
    EXPECT_EQ(unchanged.readAll(), before);
    presenter.requestHistoryRemoval(id(a.id));
    ASSERT_TRUE(QTest::qWaitFor([this] { return presenter.removalPending(); }, waitLimit));
    presenter.confirmHistoryRemoval();
    EXPECT_FALSE(presenter.hasRemovalError());
    EXPECT_EQ(presenter.recordRows()->count(), 1);
}

TEST(HistoryRowList, RowsFollowTheirIds)
{
    const auto row = [](const QString &id, const QString &name) {
        return QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}};
    };
    // The first argument names the key that identifies a row between two calls of setRows. The
    // second lists the roles, numbered from Qt::UserRole + 1 in this order: id is + 1 and name is
    // + 2.
    HistoryRowList list("id", {"id", "name"});
    // In fatal mode the test aborts at the first signal that breaks the item model rules, so
    // inserts and removals have to be announced correctly.
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&list, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&list, &QAbstractItemModel::rowsInserted);
    QSignalSpy removes(&list, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changes(&list, &QAbstractItemModel::dataChanged);
    QSignalSpy counts(&list, &RecordListModel::countChanged);

    // From empty to two rows: one insert signal covers both, as they lie next to each other.
    list.setRows({row("b", "B"), row("c", "C")});
    list.setRows({row("a", "A"), row("b", "B"), row("c", "C")}); // a new one in front
    list.setRows({row("a", "A"), row("b", "B2")});               // one renamed, the last gone
    list.setRows({row("a", "A"), row("b", "B2")});               // nothing new
    EXPECT_EQ(resets.count(), 0);
    // The sizes go 0, 2, 3, 2, 2: two steps insert, one removes and the last is silent. The count
    // therefore changes three times, and no step needs a reset, which would make a view lose its
    // place.
    EXPECT_EQ(inserts.count(), 2);
    EXPECT_EQ(removes.count(), 1);
    ASSERT_EQ(changes.count(), 1);
    // The first argument of dataChanged is the top left index. Row 1 is b, the renamed one; a in
    // row 0 is not reported.
    EXPECT_EQ(changes[0][0].toModelIndex().row(), 1);
    EXPECT_EQ(counts.count(), 3);

    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.indexOf(QStringLiteral("b")), 1);
    EXPECT_EQ(list.indexOf(QStringLiteral("c")), -1);
    EXPECT_EQ(list.get(1).value(QStringLiteral("name")).toString(), QStringLiteral("B2"));
    // An index past the end gives an empty map and not an error: 2 is one beyond the last of two
    // rows.
    EXPECT_TRUE(list.get(2).isEmpty());
    EXPECT_EQ(list.data(list.index(0), Qt::UserRole + 2).toString(), QStringLiteral("A"));
    EXPECT_EQ(list.roleNames().value(Qt::UserRole + 1), QByteArray("id"));
}
