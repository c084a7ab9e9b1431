/*
 * Drives the Trash page's model over temporary Trash folders, from a plain listing to a privileged
 * deletion. The fixture tests replace the privileged step with a script: the model hands over its
 * entries, and the test itself later reports the phase and the outcome. Other tests send the
 * request through the authorization client to a test daemon or to the real daemon's test build,
 * then compare the session, the message, the next listing and the disk. Work finishes through the
 * event loop, so a test starts an action, waits until the model is settled, and then checks the
 * results.
 */
#include "ViewModels/TrashModel.h"
#include "ViewModels/TrashSheetPresenter.h"

#include "Foundation/Formatting.h"
#include "Services/AuthorizedUninstallErrors.h"
#include "Services/ErrorText.h"
#include "support/EventDrain.h"
#include "support/ImmutableFile.h"
#include "support/MoveRig.h"
#include "support/PlatformFixtures.h"
#include "support/ProtectedTest.h"
#include "support/SablewickProcess.h"
#include "support/SablewickRig.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using Phase = UninstallAuthorizationPhase;
using Stage = TrashModel::AuthorizationSession::Stage;

namespace {

// Runs the event loop while it waits, which the model needs to publish its results; after 30
// seconds it gives up and returns false.
bool waitFor(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, 30000);
}

// Also true before anything has started, so it only means finished when the action was begun
// first; scan and permanentlyDelete raise their flag before they return.
bool settled(const TrashModel &model)
{
    return !model.isScanning() && !model.isWorking();
}

// Gives the stored names in the list's order, so comparisons with it check the order too.
QStringList namesOf(const QList<TrashItem> &items)
{
    QStringList names;
    for (const TrashItem &item : items)
        names.append(item.name());
    return names;
}

// A privileged deletion that the test answers by hand.
struct ScriptedAuthorizedDelete
{
    int calls = 0;
    int cancels = 0;
    QList<TrashModel::TrashEntry> sent;
    QStringList entries; // the paths of `sent`
    QHash<QString, UninstallIdentity> expected;
    std::function<void(Phase)> progress;
    TrashModel::AuthorizedDeleteDone done;

    // The returned function keeps a pointer to this object. The object must outlive the model and
    // stay at its address, which is why a test resets it by assigning to it rather than making
    // another one.
    TrashModel::AuthorizedDelete operation()
    {
        return [this](const QList<TrashModel::TrashEntry> &e, const QHash<QString, UninstallIdentity> &x,
                      CleanJournal &, const std::function<void(Phase)> &p, TrashModel::AuthorizedDeleteDone d) {
            ++calls;
            sent = e;
            entries.clear();
            for (const TrashModel::TrashEntry &entry : e)
                entries.append(entry.path);
            expected = x;
            progress = p;
            // Nothing is answered here: the run stays open until the test calls done.
            done = std::move(d);
            // The function given back is the model's way to cancel. It only counts, so a cancelled
            // run still ends only through done.
            return std::function<void()>([this] { ++cancels; });
        };
    }
};

class TrashModelTest : public ::testing::Test
{
protected:
    // Members are initialized in the order they are declared, so root must come before the two
    // paths computed from it.
    QTemporaryDir root;
    QString trash = root.filePath("Trash");
    QString files = trash + "/files";
    ScriptedAuthorizedDelete scripted;

    void SetUp() override
    {
        QDir().mkpath(files);
        QDir().mkpath(trash + "/info");
    }

    // The path may have folders in it, as in two/inner. EXPECT is used since ASSERT cannot leave a
    // function that gives back a value.
    QString entry(const QString &relative, const QByteArray &content = "x")
    {
        const QString path = files + "/" + relative;
        EXPECT_TRUE(platformWriteFile(path, content));
        return path;
    }
    // The history file lies inside the temporary folder and the privileged step is the script, so
    // a model made here asks for no real authorization.
    std::unique_ptr<TrashModel> makeModel(TrashModel::InitialState initial = {})
    {
        TrashModel::Environment environment;
        environment.trashRoot = files;
        environment.historyFileURL = root.filePath("history/operations.json");
        environment.authorizedDelete = scripted.operation();
        return std::make_unique<TrashModel>(environment, std::move(initial));
    }
    // A failed ASSERT leaves only this helper; the test that called it goes on.
    static void scanned(TrashModel &model)
    {
        model.scan();
        ASSERT_TRUE(waitFor([&] { return settled(model); }));
    }
    // Looks up the stored name, not the shown one. The result points at an element of the list, so
    // fetch it again after each listing.
    static const TrashItem *find(const TrashModel &model, const QString &name)
    {
        for (const TrashItem &item : model.items()) {
            if (item.name() == name)
                return &item;
        }
        return nullptr;
    }
    // A model whose authorization items wait for review (as after a refused deletion).
    std::unique_ptr<TrashModel> modelWithOffers(const QStringList &names)
    {
        for (const QString &name : names)
            entry(name, QByteArray(5000, 'o'));
        // The entries are listed from disk first, so each offer carries a real identity and byte
        // count.
        auto model = makeModel();
        scanned(*model);
        QList<TrashItem> offers = model->items();
        // Fresh ids part the offers from the listed rows, so whatever links the two afterwards has
        // to go by place or identity.
        for (TrashItem &offer : offers)
            offer.id = QUuid::createUuid();
        model->setAuthorizationItems(offers);
        return model;
    }
};

} // namespace

TEST_F(TrashModelTest, ListingPublishesAndCarriesTheChoiceAcrossARescanByPlace)
{
    entry("a.bin", QByteArray(9000, 'a'));
    const QString b = entry("b.bin", QByteArray(5000, 'b'));
    entry("c.bin", QByteArray(100, 'c'));
    auto model = makeModel();
    EXPECT_FALSE(model->hasScanned());
    QSignalSpy finished(model.get(), &TrashModel::scanFinished);

    model->scan();
    EXPECT_TRUE(model->isScanning());
    model->scan(); // dropped, not queued
    ASSERT_TRUE(waitFor([&] { return settled(*model); }));
    // A second scan, had it been queued, could still be under way, so the pool is drained before
    // the signals are counted.
    drainPool();
    EXPECT_TRUE(settled(*model));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(model->hasScanned());
    EXPECT_FALSE(model->permissionLimited());
    EXPECT_EQ(namesOf(model->items()), (QStringList{"a.bin", "b.bin", "c.bin"}));
    EXPECT_EQ(model->totalBytes(), model->items()[0].bytes + model->items()[1].bytes + model->items()[2].bytes);

    const QUuid oldA = find(*model, "a.bin")->id;
    model->toggleSelection(oldA);
    model->toggleSelection(find(*model, "b.bin")->id);
    EXPECT_EQ(namesOf(model->selectedItems()), (QStringList{"a.bin", "b.bin"}));
    // Removed behind the model's back: the rescan must drop b from the choice while a, listed
    // under a new id, stays chosen.
    ASSERT_EQ(::unlink(QFile::encodeName(b).constData()), 0);
    scanned(*model);
    const TrashItem *a = find(*model, "a.bin");
    ASSERT_TRUE(a);
    EXPECT_NE(a->id, oldA);
    EXPECT_EQ(model->selection(), QSet<QUuid>{a->id});
    EXPECT_EQ(model->selectionIDs().size(), 1);

    // Toggling twice restores the choice; choosing all of an empty list chooses nothing.
    const QSet<QUuid> before = model->selection();
    model->toggleSelection(find(*model, "c.bin")->id);
    model->toggleSelection(find(*model, "c.bin")->id);
    EXPECT_EQ(model->selection(), before);
    // a.bin is chosen already, so choosing all of the two remaining entries gives 2, not 3.
    model->selectAll();
    EXPECT_EQ(model->selectedCount(), 2);
}

TEST_F(TrashModelTest, AnUnreadableTrashEmptiesTheListAndLeavesTheMessage)
{
    entry("a");
    auto model = makeModel();
    scanned(*model);
    model->selectAll();
    model->setLastMessage(QStringLiteral("earlier"));
    // Something that cannot be listed where the folder was (root reads any folder).
    QDir(files).removeRecursively();
    // The folder has become a plain file. The failed listing still counts as a scan, but it
    // empties the list and the choice.
    platformWriteFile(files, "not a folder");
    scanned(*model);
    EXPECT_TRUE(model->permissionLimited());
    EXPECT_TRUE(model->hasScanned());
    EXPECT_TRUE(model->items().isEmpty());
    EXPECT_TRUE(model->selection().isEmpty());
    EXPECT_EQ(model->lastMessage(), QStringLiteral("earlier"));
}

TEST_F(TrashModelTest, CreationAppliesTheInitialState)
{
    TrashItem item;
    item.id = QUuid::createUuid();
    item.url = files + "/x";
    TrashModel::AuthorizationSession running;
    running.items = {item};
    running.stage = Stage::running;
    // No deletion was started here; the running session in the given state is enough to make the
    // model count as working.
    auto model = makeModel({{item}, false, false, running, Phase::moving});
    EXPECT_TRUE(model->hasScanned());
    EXPECT_TRUE(model->isWorking());
    EXPECT_EQ(model->authorizationPhase(), Phase::moving);
    EXPECT_EQ(model->authorizationStage(), int(TrashModel::Running));

    // An empty list given with its flags set counts as scanned, while the default state at the end
    // of the test does not.
    auto limited = makeModel({{}, true, true, std::nullopt, Phase::idle});
    EXPECT_TRUE(limited->hasScanned());
    EXPECT_TRUE(limited->isScanning());
    EXPECT_FALSE(limited->isWorking());
    EXPECT_FALSE(makeModel()->hasScanned());
}

TEST_F(TrashModelTest, DeletingTwoEntriesPublishesTheSummaryAndListsAgain)
{
    entry("one");
    entry("two/inner");
    entry("stays");
    auto model = makeModel();
    scanned(*model);
    QList<TrashItem> items = model->items();
    // The byte counts are overwritten so that the summary has a fixed number: two entries of
    // 1000000 give 2000000, and the 10 of the one that stays must not be added.
    for (TrashItem &item : items)
        item.bytes = item.name() == "stays" ? 10 : 1000000;
    model->setItems(items);
    model->selectAll();
    QSignalSpy listed(model.get(), &TrashModel::scanFinished);
    // Made after the first scan, so the two changes counted below are the deletion's start and its
    // end.
    QSignalSpy working(model.get(), &TrashModel::isWorkingChanged);

    QList<TrashItem> chosen;
    for (const TrashItem &item : items) {
        if (item.name() != "stays")
            chosen.append(item);
    }
    model->permanentlyDelete(chosen);
    EXPECT_TRUE(model->isWorking());
    // Waits for the listing that follows the deletion, not just for the deletion, since the names
    // and the choice are checked against it.
    ASSERT_TRUE(waitFor([&] { return listed.count() == 1 && settled(*model); }));
    EXPECT_EQ(working.count(), 2);
    EXPECT_EQ(model->lastMessage(), QStringLiteral("已彻底删除 2 项 · %1").arg(formatByteCount(2000000)));
    EXPECT_FALSE(model->lastMessageIsError());
    EXPECT_TRUE(model->failedDeletionURLs().isEmpty());
    EXPECT_TRUE(model->authorizationItems().isEmpty());
    EXPECT_EQ(namesOf(model->items()), QStringList{"stays"});
    EXPECT_EQ(model->selectedCount(), 1);
    EXPECT_EQ(QDir(files).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"stays"});
}

// A deletion that ends while a listing runs lists again once that listing is published, so
// the list never keeps what the deletion removed.
TEST_F(TrashModelTest, ADeletionDuringAListingEndsWithTheDiskAsItIs)
{
    // Two hundred nested folders give the listing enough work for the deletion to be started while
    // it still runs.
    for (int i = 0; i < 200; ++i)
        entry(QStringLiteral("folder%1/a/b/c").arg(i));
    auto model = makeModel();
    scanned(*model);
    const QList<TrashItem> all = model->items();
    QSignalSpy listed(model.get(), &TrashModel::scanFinished);
    model->scan();
    ASSERT_TRUE(model->isScanning());
    model->permanentlyDelete(all.mid(0, 150));
    ASSERT_TRUE(waitFor([&] { return settled(*model) && model->hasLastMessage(); }));
    drainPool();
    EXPECT_TRUE(settled(*model));
    // One for the listing that was under way and one after the deletion; of the 200 entries, 150
    // were sent and 50 must be left.
    EXPECT_EQ(listed.count(), 2);
    QStringList onDisk = QDir(files).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QStringList shown = namesOf(model->items());
    // Sorted on both sides, because only the set of names matters here, not the order.
    onDisk.sort();
    shown.sort();
    EXPECT_EQ(shown.size(), 50);
    EXPECT_EQ(shown, onDisk);
}

TEST_F(TrashModelTest, ASwappedEntryIsAFailureNeverCountedAsDeleted)
{
    entry("gone.txt");
    const QString swapped = entry("swapped.txt", "original");
    auto model = makeModel();
    scanned(*model);
    ASSERT_EQ(::unlink(QFile::encodeName(swapped).constData()), 0);
    // Both contents are eight bytes long, so the size cannot give the exchange away; something
    // else recorded by the scan has to.
    entry("swapped.txt", "impostor");

    // Read now, because the entry is gone from the list by the time the message is compared.
    const qint64 goneBytes = find(*model, "gone.txt")->bytes;
    model->permanentlyDelete(model->items());
    ASSERT_TRUE(waitFor([&] { return settled(*model) && model->hasLastMessage(); }));
    // A second wait for any listing the deletion set off, since the rows are compared below.
    ASSERT_TRUE(waitFor([&] { return settled(*model); }));
    // The expected reason is built from the policy error through its translation, so the test does
    // not pin the wording itself.
    const QString description =
        AuthorizedUninstall::toPlatformError(UninstallPolicyError::of(UninstallPolicyError::Case::targetChanged))
            .localizedDescription;
    EXPECT_EQ(model->lastMessage(), QStringLiteral("已彻底删除 1 项 · %1，1 项失败\nswapped.txt：%2")
                                        .arg(formatByteCount(quint64(goneBytes)), description));
    EXPECT_TRUE(model->lastMessageIsError());
    EXPECT_EQ(model->failedDeletionURLs(), QStringList{swapped});
    EXPECT_TRUE(model->authorizationItems().isEmpty());
    EXPECT_EQ(platformReadFile(swapped), "impostor");
    EXPECT_EQ(namesOf(model->items()), QStringList{"swapped.txt"});
}

TEST_F(TrashModelTest, DeletionIsRefusedWhenEmptyWorkingOrInASession)
{
    entry("a");
    auto model = makeModel();
    scanned(*model);
    const qint64 bytes = model->items().at(0).bytes;
    QSignalSpy working(model.get(), &TrashModel::isWorkingChanged);
    // Zero changes of isWorking means that the refused call did not start even briefly.
    model->permanentlyDelete(QList<TrashItem>{});
    EXPECT_EQ(working.count(), 0);

    // An open session blocks both ways of deleting, though it has not been started; closing it
    // lets the next call through.
    model->setAuthorizationItems(model->items());
    model->reviewAuthorization();
    ASSERT_TRUE(model->hasAuthorizationSession());
    model->permanentlyDelete(model->items());
    EXPECT_EQ(working.count(), 0);
    EXPECT_FALSE(model->requestEmptyTrash());
    model->dismissAuthorizationSession();

    model->permanentlyDelete(model->items());
    EXPECT_TRUE(model->isWorking());
    model->permanentlyDelete(model->items()); // while working
    ASSERT_TRUE(waitFor([&] { return settled(*model); }));
    // One start and one end: the call made while working neither ran nor waited its turn.
    EXPECT_EQ(working.count(), 2);
    EXPECT_EQ(model->lastMessage(), QStringLiteral("已彻底删除 1 项 · %1").arg(formatByteCount(quint64(bytes))));
}

TEST_F(TrashModelTest, TheListChangesItsRowsInPlaceAndNeverResets)
{
    entry("a.txt", QByteArray(3000, 'a'));
    entry("b.txt", QByteArray(2000, 'b'));
    entry("c.txt");
    auto model = makeModel();
    scanned(*model);
    ASSERT_EQ(model->itemCount(), 3);
    QAbstractItemModel *rows = model->itemModel();
    // In fatal mode a wrongly announced row change aborts the test at the moment it happens.
    QAbstractItemModelTester tester(rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(rows, &QAbstractItemModel::modelReset);
    QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
    QSignalSpy removed(rows, &QAbstractItemModel::rowsRemoved);

    // Choosing one entry changes that row's choice only.
    const TrashItem *b = find(*model, "b.txt");
    ASSERT_TRUE(b);
    // The rows are keyed by path, so a row keeps its place when a rescan gives its entry a new id.
    const int row = model->rows().rows().indexOf(b->url);
    model->toggleSelection(b->id);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), row);
    EXPECT_EQ(changed.at(0).at(1).toModelIndex().row(), row);
    // The third argument lists the changed roles; a single role tells a view that the row's other
    // data need not be read again.
    EXPECT_EQ(changed.at(0).at(2).value<QList<int>>(), QList<int>{TrashRow::SelectedRole});

    // A listing again keeps the rows (new ids, same places); a deletion removes its row.
    changed.clear();
    scanned(*model);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_TRUE(rows->index(row, 0).data(TrashRow::SelectedRole).toBool());
    // The entry is looked up anew, since the rescan gave it another id.
    model->permanentlyDelete(QList<TrashItem>{*find(*model, "b.txt")});
    ASSERT_TRUE(waitFor([&] { return model->itemCount() == 2 && settled(*model); }));
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(resets.count(), 0);
}

// A request notes the chosen entries at once, and the confirmation deletes those. With a noted and
// everything chosen afterwards, only a goes while b and c stay.
TEST_F(TrashModelTest, OnePendingConfirmationThatAChangedChoiceCannotWiden)
{
    for (const char *name : {"a", "b", "c"})
        entry(QString::fromUtf8(name));
    auto model = makeModel();
    scanned(*model);
    EXPECT_FALSE(model->requestDeleteSelection()); // nothing chosen
    model->toggleSelection(find(*model, "a")->id);

    ASSERT_TRUE(model->requestDeleteSelection());
    EXPECT_EQ(model->pendingAction(), TrashModel::DeleteSelection);
    EXPECT_EQ(model->pendingCount(), 1);
    // While one confirmation is open, neither kind of request can replace it.
    EXPECT_FALSE(model->requestEmptyTrash());
    EXPECT_FALSE(model->requestDeleteSelection());
    model->selectAll(); // the choice grows under the open confirmation
    model->confirmPendingAction();
    EXPECT_EQ(model->pendingAction(), TrashModel::NoPendingAction);
    ASSERT_TRUE(waitFor([&] { return settled(*model) && model->hasLastMessage(); }));
    ASSERT_TRUE(waitFor([&] { return settled(*model); }));
    EXPECT_EQ(namesOf(model->items()), (QStringList{"b", "c"}));

    ASSERT_TRUE(model->requestEmptyTrash());
    EXPECT_EQ(model->pendingCount(), 2);
    model->cancelPendingAction();
    // Cancelling dropped the noted entries, so this confirm has nothing to run and both files
    // stay.
    model->confirmPendingAction(); // nothing pending any more
    EXPECT_FALSE(model->isWorking());
    EXPECT_EQ(QDir(files).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 2);

    model->scan();
    EXPECT_FALSE(model->requestEmptyTrash()); // not while listing
    ASSERT_TRUE(waitFor([&] { return settled(*model); }));
}

TEST_F(TrashModelTest, ALargeEntryIsDeletedOffTheMainThreadWithProgress)
{
    const QString big = files + "/big";
    // Thirty folders of a thousand empty files make one entry of 30000 files, enough to take a
    // while without using much space.
    for (int folder = 0; folder < 30; ++folder) {
        const QString dir = big + QStringLiteral("/d%1").arg(folder);
        QDir().mkpath(dir);
        for (int i = 0; i < 1000; ++i) {
            const QByteArray path = QFile::encodeName(dir + QStringLiteral("/f%1").arg(i));
            // Opened directly since only the directory entries matter; each descriptor is closed
            // at once, or the loop could run out of them.
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT, 0644);
            ASSERT_GE(fd, 0);
            ::close(fd);
        }
    }
    auto model = makeModel();
    scanned(*model);
    QSignalSpy progress(model.get(), &TrashModel::deletionProgressChanged);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (model->isWorking())
            ++ticks;
    });
    // A zero interval fires on every turn of the event loop, so ticks stays at 0 if the deletion
    // blocks the main thread.
    timer.start(0);
    model->permanentlyDelete(model->items());
    ASSERT_TRUE(waitFor([&] { return settled(*model) && model->hasLastMessage(); }));
    ASSERT_TRUE(waitFor([&] { return settled(*model); }));
    EXPECT_GT(ticks, 0); // the main thread kept turning while the entry went
    // More signals than a start and a final reset alone would give.
    EXPECT_GT(progress.count(), 2);
    EXPECT_EQ(model->deletionCount(), 0); // reset once finished
    EXPECT_FALSE(QFileInfo::exists(big));
    EXPECT_TRUE(model->items().isEmpty());
}

TEST_F(TrashModelTest, SessionStagesFollowThePrivilegedOutcome)
{
    using Result = UninstallAuthorizationClient::TrashDeletionResult;
    // The same error serves both error cases, so only the phase reached tells them apart.
    const PlatformError broken = PlatformError(QStringLiteral("Corvane.AuthorizedUninstall"), 1, "坏了");
    struct Case
    {
        const char *name;
        // Builds the answer from the paths actually sent, in their order, so that e[0] and e[1]
        // match offers[0] and offers[1].
        std::function<TrashModel::DeletionResult(const QStringList &)> outcome;
        // The phase reported last before the answer. Once it is moving, an error leaves the
        // outcome unknown; at preparing the same error is a plain failure.
        Phase phaseAtEnd;
        Stage stage;
        bool isError;
        bool outcomeUnknown;
        int removed;
    };
    const std::vector<Case> cases{
        {"all removed",
         [](const QStringList &e) {
             return TrashModel::DeletionResult(Result{e, {}});
         },
         Phase::moving, Stage::completed, false, false, 2},
        {"one failed",
         [](const QStringList &e) {
             return TrashModel::DeletionResult(Result{{e[1]}, {{e[0], "忙"}}});
         },
         Phase::moving, Stage::partial, true, false, 1},
        {"none removed",
         [](const QStringList &e) {
             return TrashModel::DeletionResult(Result{{}, {{e[0], "甲"}, {e[1], "乙"}}});
         },
         Phase::moving, Stage::failed, true, false, 0},
        {"error after sending", [&](const QStringList &) { return TrashModel::DeletionResult(Unexpected{broken}); },
         Phase::moving, Stage::failed, true, true, 0},
        {"error before sending", [&](const QStringList &) { return TrashModel::DeletionResult(Unexpected{broken}); },
         Phase::preparing, Stage::failed, true, false, 0},
        {"cancelled",
         [](const QStringList &) { return TrashModel::DeletionResult(Unexpected{PlatformError::taskCancellation()}); },
         Phase::requestingPermission, Stage::cancelled, false, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is shared by the cases, so what an earlier one left on disk is cleared first;
        // the script does not delete files.
        QDir(files).removeRecursively();
        QDir().mkpath(files);
        // Assigned in place: the next model's closure points at this same object, and the counters
        // start from zero.
        scripted = {};
        auto model = modelWithOffers({"x", "y"});
        const QList<TrashItem> offers = model->authorizationItems();
        model->selectAll();

        model->reviewAuthorization();
        ASSERT_EQ(model->authorizationStage(), int(TrashModel::Review));
        model->startAuthorizedDeletion();
        ASSERT_EQ(scripted.calls, 1);
        EXPECT_EQ(model->authorizationStage(), int(TrashModel::Running));
        EXPECT_TRUE(model->isWorking());
        EXPECT_TRUE(model->hasAuthorizationTask());
        // Set by the model on its own; the script has reported no phase yet.
        EXPECT_EQ(model->authorizationPhase(), Phase::preparing);
        EXPECT_EQ(scripted.entries, (QStringList{offers[0].url, offers[1].url}));
        // The identity seen at listing time goes along, keyed by path, so that the remover can
        // tell whether the entry is still the same one.
        EXPECT_EQ(scripted.expected.value(offers[0].url), *offers[0].identity);

        // Nothing else starts or closes while the run is on.
        model->dismissAuthorizationSession();
        model->startAuthorizedDeletion();
        model->reviewAuthorization();
        EXPECT_EQ(scripted.calls, 1);
        EXPECT_EQ(model->authorizationStage(), int(TrashModel::Running));
        // Cancelling only passes the wish on; the run is still ended by done, with whatever
        // outcome the case gives.
        model->cancelAuthorization();
        EXPECT_EQ(scripted.cancels, 1);

        scripted.progress(c.phaseAtEnd);
        EXPECT_EQ(model->authorizationPhase(), c.phaseAtEnd);
        // Called on the main thread, and everything up to the new listing is checked without a
        // wait, so the model has to take in the outcome within this call.
        scripted.done(c.outcome(scripted.entries));

        const auto &session = model->authorizationSession();
        ASSERT_TRUE(session);
        EXPECT_EQ(session->stage, c.stage);
        EXPECT_EQ(session->outcomeUnknown, c.outcomeUnknown);
        EXPECT_EQ(session->removedURLs.size(), c.removed);
        EXPECT_EQ(model->lastMessageIsError(), c.isError);
        EXPECT_FALSE(model->isWorking());
        EXPECT_FALSE(model->hasAuthorizationTask());
        EXPECT_EQ(model->authorizationPhase(), Phase::idle);
        // The offers are used up by every outcome, a cancelled one included.
        EXPECT_TRUE(model->authorizationItems().isEmpty());
        EXPECT_TRUE(model->isScanning()); // lists again
        ASSERT_TRUE(waitFor([&] { return settled(*model); }));

        switch (c.stage) {
        case Stage::completed:
            EXPECT_EQ(session->removedBytes(), offers[0].bytes + offers[1].bytes);
            EXPECT_EQ(model->lastMessage(), QStringLiteral("已彻底删除 2 项 · %1")
                                                .arg(formatByteCount(quint64(offers[0].bytes + offers[1].bytes))));
            break;
        // The case fails e[0] and removes e[1], so the bytes come from offers[1] and the name and
        // reason from offers[0].
        case Stage::partial:
            EXPECT_EQ(model->lastMessage(), QStringLiteral("已彻底删除 1 项 · %1，1 项失败\n%2：忙")
                                                .arg(formatByteCount(quint64(offers[1].bytes)), offers[0].name()));
            EXPECT_EQ(model->failedDeletionURLs(), QStringList{offers[0].url});
            break;
        case Stage::failed:
            // An error of the whole run shows as its own text; when the run answered entry by
            // entry, the message counts and names the failures.
            if (c.outcomeUnknown || c.phaseAtEnd == Phase::preparing) {
                EXPECT_EQ(model->lastMessage(), QStringLiteral("坏了"));
                EXPECT_EQ(session->diagnostic, QStringLiteral("坏了"));
            } else {
                EXPECT_EQ(model->lastMessage(), QStringLiteral("已彻底删除 0 项 · %1，2 项失败\n%2：甲\n%3：乙")
                                                    .arg(formatByteCount(0), offers[0].name(), offers[1].name()));
                EXPECT_EQ(model->failedDeletionURLs(), (QStringList{offers[0].url, offers[1].url}));
            }
            break;
        case Stage::cancelled:
            EXPECT_EQ(model->lastMessage(), QStringLiteral("已取消授权删除，尚未提交删除请求。"));
            EXPECT_TRUE(session->diagnostic);
            break;
        default:
            break;
        }
        // A finished session cannot be reviewed again; closing it clears a cancelled message.
        model->reviewAuthorization();
        EXPECT_EQ(model->authorizationStage(), int(c.stage));
        const auto message = model->lastMessage();
        model->dismissAuthorizationSession();
        EXPECT_FALSE(model->hasAuthorizationSession());
        // Only the cancelled message goes with its session; a result or an error remains readable
        // after the session is closed.
        EXPECT_EQ(model->lastMessage(), c.stage == Stage::cancelled ? std::nullopt : message);
    }
}

TEST_F(TrashModelTest, AnEntryThatLeftTheTrashNeedsNoAuthorizationAfterTheNextListing)
{
    auto model = modelWithOffers({"x", "y", "z"});
    ASSERT_EQ(model->authorizationItemCount(), 3);
    // y is deleted by other means; z is replaced by another file of the same name (the old
    // one stays linked elsewhere, so the new one cannot take its file number).
    ASSERT_TRUE(QFile::remove(files + "/y"));
    ASSERT_EQ(::link(QFile::encodeName(files + "/z").constData(), QFile::encodeName(root.filePath("held")).constData()),
              0);
    ASSERT_TRUE(QFile::remove(files + "/z"));
    entry("z");
    // Counts changes of the offers: dropping y and z in one listing is one change, and a listing
    // that drops nothing makes none.
    QSignalSpy changed(model.get(), &TrashModel::authorizationItemsChanged);
    scanned(*model);
    EXPECT_EQ(namesOf(model->authorizationItems()), QStringList{"x"});
    EXPECT_EQ(changed.count(), 1);
    // A listing that still holds every offered entry leaves them alone.
    scanned(*model);
    EXPECT_EQ(changed.count(), 1);
    ASSERT_TRUE(QFile::remove(files + "/x"));
    scanned(*model);
    EXPECT_TRUE(model->authorizationItems().isEmpty());
}

TEST_F(TrashModelTest, APrivilegedRunNeedsAnIdentityForEveryEntry)
{
    auto model = modelWithOffers({"x", "y"});
    QList<TrashItem> offers = model->authorizationItems();
    // A single entry without identity holds back the whole run, even though x could be sent, and
    // no session is opened.
    offers[1].identity.reset();
    model->setAuthorizationItems(offers);
    model->startAuthorizedDeletion();
    EXPECT_EQ(scripted.calls, 0);
    EXPECT_FALSE(model->hasAuthorizationSession());
    EXPECT_FALSE(model->isWorking());

    // Without a session the waiting entries run directly.
    offers[1].identity = offers[0].identity;
    model->setAuthorizationItems(offers);
    model->startAuthorizedDeletion();
    EXPECT_EQ(scripted.calls, 1);
    EXPECT_EQ(model->authorizationStage(), int(TrashModel::Running));
}

TEST_F(TrashModelTest, APrivilegedRunSendsTheNamesAsListedBytes)
{
    // A name that is no UTF-8 beside its decoded look-alike: only the listed bytes tell them apart.
    const QByteArray latin1("caf\xe9");
    // Created with the raw bytes because entry takes a QString and would encode the name again.
    const int fd =
        ::open((QFile::encodeName(files) + '/' + latin1).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    entry(QStringLiteral("plain"));
    auto model = makeModel();
    scanned(*model);
    QList<TrashItem> offers = model->items();
    ASSERT_EQ(offers.size(), 2);
    // An item made without its bytes goes by its shown name's encoded form.
    TrashItem made = offers[0];
    // No such file is needed: the script only records what it is sent.
    made.url = files + QStringLiteral("/made");
    made.fileName.clear();
    offers.append(made);
    model->setAuthorizationItems(offers);
    model->startAuthorizedDeletion();
    ASSERT_EQ(scripted.calls, 1);
    ASSERT_EQ(scripted.sent.size(), 3);
    // The first two came from the listing and must be sent with the bytes read there, whichever of
    // them comes first.
    for (qsizetype i = 0; i < 2; ++i) {
        EXPECT_EQ(scripted.sent[i].path, offers[i].url);
        EXPECT_EQ(scripted.sent[i].name, offers[i].fileName);
    }
    EXPECT_TRUE(scripted.sent[0].name == latin1 || scripted.sent[1].name == latin1);
    EXPECT_EQ(scripted.sent[2], (TrashModel::TrashEntry{made.url, QByteArray("made")}));
    // Removed by its bytes: the temporary folder's own removal goes by decoded names.
    ::unlink((QFile::encodeName(files) + '/' + latin1).constData());
}

// What QML reads: a model made in QML over a fixture folder, the rows' roles, the session map.
// Holds the deletion's journal at one of its syncs (an entry half way) until released, and
// says when it is held there. The hold is bounded, so that a run cut off instead (the old
// behaviour) ends and fails the test rather than hanging it.
class HeldSync
{
public:
    // Swaps the journal's sync function for one that counts its calls, blocks the call numbered
    // holdAt and returns 0 without syncing anything. The earlier function is kept for the
    // destructor to put back. The closure points at this object, which is why the object cannot be
    // copied.
    explicit HeldSync(int holdAt)
    {
        m_previous = CleanJournal::replaceSync([this, holdAt](int, bool) {
            // fetch_add gives the count before this call, so with holdAt 10 it is the tenth call,
            // where the old value is 9, that stops.
            if (m_syncs.fetch_add(1) + 1 == holdAt) {
                m_reached.release();
                // Blocks the thread that called the sync; m_reached was released just before, so
                // the test knows that it is stopped here.
                m_gate.tryAcquire(1, 30000);
            }
            return 0;
        });
    }
    ~HeldSync() { CleanJournal::replaceSync(std::move(m_previous)); }
    HeldSync(const HeldSync &) = delete;
    HeldSync &operator=(const HeldSync &) = delete;

    // False after 30 seconds if the run never gets as far as the held sync.
    bool reached() { return m_reached.tryAcquire(1, 30000); }
    void release() { m_gate.release(); }

private:
    CleanJournal::Sync m_previous;
    std::atomic<int> m_syncs{0};
    QSemaphore m_reached;
    QSemaphore m_gate;
};

// A permanent deletion that its model leaves (the page left, the window closed: 7 of 59 gone
// before) runs to its end as a clean does: the model goes at once, every entry goes with its
// info file, nothing is left for the recovery, and the clean controller waits for the
// deletion when it goes itself (the application quits).
TEST_F(TrashModelTest, ADeletionRunsToItsEndWhenItsModelGoes)
{
    constexpr int entries = 59;
    // Both rounds use the same Trash folder, so the second also relies on the first having emptied
    // it: it expects exactly 59 entries.
    for (const bool quits : {false, true}) {
        SCOPED_TRACE(quits ? "the application quits" : "the application runs on");
        MoveRig rig;
        for (int i = 0; i < entries; ++i) {
            const QString name = QStringLiteral("entry-%1").arg(i);
            // Each entry is a folder with a file in it, and its info file is written as well, so
            // that both sides can be checked for remains.
            entry(name + "/inside", "data");
            ASSERT_TRUE(platformWriteFile(trash + "/info/" + name + ".trashinfo",
                                          "[Trash Info]\nPath=/home/tester/" + name.toUtf8()
                                              + "\nDeletionDate=2026-12-25T00:36:46\n"));
        }
        TrashModel::Environment environment;
        environment.trashRoot = files;
        environment.authorizedDelete = scripted.operation();
        // Ties the deletion to the clean controller of the rig, which then knows about the run
        // after the model that started it is gone.
        environment.beginDeletion = [&rig] { return rig.models->clean.beginJournaledDeletion(); };
        auto model = std::make_unique<TrashModel>(environment);
        scanned(*model);
        ASSERT_EQ(model->itemCount(), entries);
        const QStringList historyBefore = QDir(rig.folder.path()).entryList(QDir::Files);

        // The tenth sync is part way through the run, so the journal exists when the model is
        // destroyed.
        HeldSync held(10);
        model->permanentlyDelete(model->items());
        ASSERT_TRUE(held.reached());
        EXPECT_EQ(rig.journals().size(), 1) << "written ahead beside the history";
        // The model goes while the deletion is stopped, and only then is the deletion let go; the
        // other order could let it finish first.
        model.reset();
        held.release();
        if (quits) {
            // No wait follows: destroying the controllers has to block until the deletion has
            // ended, or the checks below would find entries left.
            rig.models.reset();
        } else {
            // Here nobody waits for the deletion, so its end is read off the journal's
            // disappearance.
            ASSERT_TRUE(waitFor([&] { return rig.journals().isEmpty(); }));
        }
        // Hidden files count too, and the names are joined into one string so that a failed check
        // prints what was left.
        const auto left = [](const QString &folder) {
            return QDir(folder)
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                .join(u' ')
                .toStdString();
        };
        EXPECT_EQ(left(files), "");
        EXPECT_EQ(left(trash + "/info"), "");
        EXPECT_TRUE(rig.journals().isEmpty()) << "nothing for the recovery at the next start";
        EXPECT_EQ(QDir(rig.folder.path()).entryList(QDir::Files), historyBefore) << "recorded nowhere";
    }
}

// Rows show the name the info file records, told apart where two share it; every action
// still goes by the stored name: deleting the chosen "dup.txt" removes dup.2.txt only.
TEST_F(TrashModelTest, RowsShowTheOriginalNameAndActionsTheStoredOne)
{
    // Both info files record the same original path and the same date; only the stored names
    // differ.
    for (const char *stored : {"dup.txt", "dup.2.txt"}) {
        entry(QString::fromUtf8(stored));
        ASSERT_TRUE(platformWriteFile(trash + "/info/" + QString::fromUtf8(stored) + ".trashinfo",
                                      "[Trash Info]\nPath=/home/tester/dup.txt\nDeletionDate=2026-12-25T00:36:46\n"));
    }
    auto model = makeModel();
    scanned(*model);
    QAbstractItemModelTester tester(model->itemModel());
    ASSERT_EQ(model->itemModel()->rowCount(), 2);
    QStringList names;
    QStringList urls;
    QStringList details;
    for (int row = 0; row < 2; ++row) {
        const QModelIndex index = model->itemModel()->index(row, 0);
        names << index.data(TrashRow::NameRole).toString();
        urls << index.data(TrashRow::UrlRole).toString();
        details << index.data(TrashRow::NameDetailRole).toString();
        EXPECT_EQ(index.data(Qt::DisplayRole).toString(), QStringLiteral("dup.txt"));
    }
    EXPECT_EQ(names, (QStringList{"dup.txt", "dup.txt"}));
    urls.sort();
    EXPECT_EQ(urls, (QStringList{files + "/dup.2.txt", files + "/dup.txt"}));
    // The dates are equal, so the detail has to add something else to tell the two rows apart.
    EXPECT_NE(details[0], details[1]);
    for (const QString &detail : details)
        EXPECT_TRUE(detail.startsWith(QStringLiteral("删除于 "))) << detail.toStdString();

    // find goes by the stored name; by the shown name, dup.txt, the two would be the same.
    const TrashItem *second = find(*model, QStringLiteral("dup.2.txt"));
    ASSERT_TRUE(second);
    model->permanentlyDelete(QList<TrashItem>{*second});
    ASSERT_TRUE(waitFor([&] { return settled(*model) && model->items().size() == 1; }));
    EXPECT_FALSE(QFileInfo::exists(files + "/dup.2.txt"));
    EXPECT_TRUE(QFileInfo::exists(files + "/dup.txt"));
    EXPECT_TRUE(model->lastMessage().value_or("").startsWith(QStringLiteral("已彻底删除 1 项")));
    // The one left has its name to itself again.
    EXPECT_EQ(model->itemModel()->index(0, 0).data(TrashRow::NameDetailRole).toString(), QString());
}

TEST_F(TrashModelTest, QmlSurface)
{
    entry("big.bin", QByteArray(50000, 'b'));
    entry("folder/inner.txt");
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The model is created as QML would create it, with its folder set as a property and not
    // through an Environment.
    component.setData("import Corvane\nTrashModel { trashFolder: \"" + files.toUtf8() + "\" }", QUrl());
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    auto *model = qobject_cast<TrashModel *>(object.get());
    ASSERT_TRUE(model);
    EXPECT_EQ(model->trashRoot(), files);
    // Called by name, as QML does, so this also checks that the method is known to the meta-object
    // system.
    QMetaObject::invokeMethod(model, "scan");
    ASSERT_TRUE(waitFor([&] { return model->property("hasScanned").toBool() && settled(*model); }));

    auto *rows = model->property("items").value<RecordListModel *>();
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->count(), 2);
    const QVariantMap first = rows->get(0);
    EXPECT_EQ(first.value("name").toString(), QStringLiteral("big.bin"));
    EXPECT_EQ(first.value("url").toString(), files + "/big.bin");
    EXPECT_FALSE(first.value("isDirectory").toBool());
    EXPECT_TRUE(first.value("modified").toDateTime().isValid());
    EXPECT_TRUE(first.value("hasIdentity").toBool());
    EXPECT_TRUE(rows->get(1).value("isDirectory").toBool());

    // The id goes in as a string, so this reaches the form of the method that takes text, unlike
    // the QUuid calls elsewhere.
    QMetaObject::invokeMethod(model, "toggleSelection", Q_ARG(QString, first.value("id").toString()));
    EXPECT_TRUE(rows->get(0).value("selected").toBool());
    EXPECT_EQ(model->property("selection").toStringList(), QStringList{first.value("id").toString()});
    EXPECT_EQ(model->property("selectedBytes").toLongLong(), first.value("bytes").toLongLong());
    model->setProperty("selection", QStringList{});
    EXPECT_EQ(model->property("selectedCount").toInt(), 0);
    EXPECT_FALSE(model->property("hasAuthorizationSession").toBool());

    // A partial session as the sheet reads it.
    TrashModel::AuthorizationSession session;
    session.items = model->items();
    session.stage = Stage::partial;
    // The second entry is removed and the first failed, so mixing up the two, or using anything
    // but the path as key, would show below.
    session.removedURLs = {session.items[1].url};
    session.failures = {{session.items[0].url, QStringLiteral("忙")}};
    model->setAuthorizationSession(session);
    EXPECT_EQ(model->property("authorizationStage").toInt(), int(TrashModel::Partial));
    EXPECT_TRUE(model->property("hasAuthorizationSession").toBool());
    EXPECT_EQ(session.removedBytes(), session.items[1].bytes);
    const TrashSheet::Session shown = TrashSheetPresenter::sessionFrom(*model->authorizationSession());
    EXPECT_EQ(shown.stage, TrashSheet::Stage::partial);
    ASSERT_EQ(shown.items.size(), 2);
    EXPECT_EQ(shown.items[0].path, session.items[0].url);
    EXPECT_EQ(shown.removedPaths, QSet<QString>{session.items[1].url});
    EXPECT_EQ(shown.failures.value(session.items[0].url), QStringLiteral("忙"));
    EXPECT_TRUE(shown.diagnostic.isEmpty());
    model->setAuthorizationPhase(Phase::moving);
    EXPECT_EQ(model->property("authorizationPhase").toInt(), int(TrashModel::Moving));
    EXPECT_FALSE(model->property("authorizationPhaseMessage").toString().isEmpty());
}

// The whole road against the stand-in daemon: entries the daemon deletes, phases on the way,
// one entry it cannot delete, and a cancellation from the sheet before anything is sent.
TEST(TrashModelAuthorization, AgainstTheStandInDaemon)
{
    SablewickRig rig;
    QStringList entries;
    rig.trashEntries(entries, {"a", "b", "c"});
    TrashModel::Environment environment;
    environment.trashRoot = QString::fromStdString(rig.trash());
    environment.historyFileURL = QString::fromStdString(rig.home) + QStringLiteral("/history/operations.json");
    environment.authorization = rig.environment;
    TrashModel model(environment);
    // The final return to idle is recorded as well, which is why the expected list ends with it.
    std::vector<Phase> phases;
    QObject::connect(&model, &TrashModel::authorizationPhaseChanged,
                     [&] { phases.push_back(model.authorizationPhase()); });
    model.scan();
    ASSERT_TRUE(waitFor([&] { return settled(model); }));
    ASSERT_EQ(model.items().size(), 3);

    // The reply for the second entry is turned into a failure although the daemon did delete it,
    // so the model is told busy about an entry that is gone.
    rig.standIn.setDeleteReplyFilter([](std::vector<UninstallReply> replies) {
        replies[1].error = "busy";
        return replies;
    });
    model.setAuthorizationItems(model.items());
    const QList<TrashItem> offered = model.authorizationItems();
    // The entries the daemon reports deleted take their size lines with them.
    const QString sizes = QString::fromStdString(rig.trash()) + QStringLiteral("/../directorysizes");
    // Each line is a size, a time and a name. The line for other belongs to no entry of the run
    // and must survive untouched.
    ASSERT_TRUE(platformWriteFile(sizes, "1 1 a\n1 1 b\n1 1 c\n4 4 other\n"));
    model.reviewAuthorization();
    model.startAuthorizedDeletion();
    ASSERT_TRUE(waitFor([&] { return settled(model); }));
    // The second entry is reported as not deleted: its line stays.
    EXPECT_EQ(platformReadFile(sizes), "1 1 " + offered[1].name().toUtf8() + "\n4 4 other\n");
    ASSERT_TRUE(model.authorizationSession());
    EXPECT_EQ(model.authorizationSession()->stage, Stage::partial);
    EXPECT_EQ(phases, (std::vector<Phase>{Phase::preparing, Phase::requestingPermission, Phase::moving, Phase::idle}));
    EXPECT_EQ(model.lastMessage(),
              QStringLiteral("已彻底删除 2 项 · %1，1 项失败\n%2：授权删除未完成，请在文件管理器中检查该项。：busy")
                  .arg(formatByteCount(quint64(offered[0].bytes + offered[2].bytes)), offered[1].name()));
    EXPECT_EQ(model.failedDeletionURLs(), QStringList{offered[1].url});
    // The stand-in deleted the entry it reported as failed: the new listing shows the disk.
    EXPECT_TRUE(model.items().isEmpty());
    // Three entries, one request; the cancelled run further down must leave this count as it is.
    EXPECT_EQ(rig.operationsSent(), 1);
    model.dismissAuthorizationSession();

    // Cancelled from the sheet while the administrator prompt is open: nothing is sent.
    std::promise<void> open;
    // A shared future can be copied into the closure, which has to be copyable itself to be stored
    // in the environment.
    std::shared_future<void> opened = open.get_future().share();
    rig.environment.acquireAuthorization = [&rig, opened] {
        // Holds the prompt open until the test has cancelled the run.
        opened.wait();
        return UninstallAdminAuthorization::acquire(rig.environment.authorization);
    };
    // The environment holds its own copy of the rig's, taken before acquireAuthorization was
    // replaced, so it is copied again.
    environment.authorization = rig.environment;
    QStringList more;
    rig.trashEntries(more, {"d"});
    TrashModel second(environment);
    second.scan();
    ASSERT_TRUE(waitFor([&] { return settled(second); }));
    second.setAuthorizationItems(second.items());
    second.startAuthorizedDeletion();
    ASSERT_TRUE(waitFor([&] { return second.authorizationPhase() == Phase::requestingPermission; }));
    // Cancelled first and the prompt let go second; the other way round the request could be sent
    // before the cancellation is seen.
    second.cancelAuthorization();
    open.set_value();
    ASSERT_TRUE(waitFor([&] { return settled(second); }));
    ASSERT_TRUE(second.authorizationSession());
    EXPECT_EQ(second.authorizationSession()->stage, Stage::cancelled);
    EXPECT_FALSE(second.lastMessageIsError());
    EXPECT_EQ(second.lastMessage(), QStringLiteral("已取消授权删除，尚未提交删除请求。"));
    EXPECT_EQ(rig.operationsSent(), 1);
    EXPECT_EQ(second.items().size(), 1);
}

// A name trashed twice is stored as "dup.2.txt" under an info file that records "dup.txt": its
// privileged deletion asks the daemon for the stored name's bytes and identity, never for the
// name the row shows, and the entry really named dup.txt keeps its size line.
TEST(TrashModelAuthorization, TheDaemonIsAskedForTheStoredNameNotTheRecordedOne)
{
    SablewickRig rig;
    QStringList entries;
    rig.trashEntries(entries, {"dup.txt", "dup.2.txt"});
    const QString files = QString::fromStdString(rig.trash());
    const QString trashFolder = QString::fromStdString(rig.home) + QStringLiteral("/.local/share/Trash");
    // The info files and the size list are written beside the files folder, so the two ways to the
    // Trash must agree first.
    ASSERT_EQ(files, trashFolder + QStringLiteral("/files"));
    for (const QString &stored : {QStringLiteral("dup.txt"), QStringLiteral("dup.2.txt")})
        ASSERT_TRUE(platformWriteFile(trashFolder + "/info/" + stored + ".trashinfo",
                                      "[Trash Info]\nPath=/home/tester/dup.txt\nDeletionDate=2026-12-25T00:36:46\n"));
    const QString sizes = trashFolder + QStringLiteral("/directorysizes");
    ASSERT_TRUE(platformWriteFile(sizes, "1 1 dup.txt\n1 1 dup.2.txt\n"));
    TrashModel::Environment environment;
    environment.trashRoot = files;
    environment.historyFileURL = QString::fromStdString(rig.home) + QStringLiteral("/history/operations.json");
    environment.authorization = rig.environment;
    TrashModel model(environment);
    model.scan();
    ASSERT_TRUE(waitFor([&] { return settled(model); }));
    const QList<TrashItem> listed = model.items();
    // Found by the stored name, since both entries are shown as dup.txt.
    const auto stored = std::find_if(listed.begin(), listed.end(),
                                     [](const TrashItem &item) { return item.name() == QStringLiteral("dup.2.txt"); });
    ASSERT_NE(stored, listed.end());
    ASSERT_EQ(stored->displayName(), QStringLiteral("dup.txt"));
    ASSERT_TRUE(stored->identity);

    model.setAuthorizationItems({*stored});
    model.startAuthorizedDeletion();
    ASSERT_TRUE(waitFor([&] { return settled(model); }));
    ASSERT_EQ(rig.operationsSent(), 1);
    // Decodes the request as the daemon received it, so the check covers what went over the socket
    // and not what the model meant to send.
    const auto batch = TrashDeleteBatch::decode(rig.standIn.received().back().request);
    ASSERT_TRUE(batch) << batch.error();
    ASSERT_EQ(batch->items.size(), 1u);
    EXPECT_EQ(batch->items[0].name, "dup.2.txt");
    EXPECT_EQ(batch->items[0].identity, *stored->identity);
    ASSERT_TRUE(model.authorizationSession());
    EXPECT_EQ(model.authorizationSession()->stage, Stage::completed);
    EXPECT_FALSE(QFileInfo::exists(files + QStringLiteral("/dup.2.txt")));
    EXPECT_TRUE(QFileInfo::exists(files + QStringLiteral("/dup.txt")));
    // Only the line of the stored name goes; taking the shown name would have dropped the other
    // entry's line.
    EXPECT_EQ(platformReadFile(sizes), "1 1 dup.txt\n");
    ASSERT_EQ(model.items().size(), 1);
    EXPECT_EQ(model.items()[0].name(), QStringLiteral("dup.txt"));
}

namespace {
// The Trash model's environment over `rig`'s home, its authorization going to the real
// daemon listening on `socket` (its socket unit written where the client looks).
TrashModel::Environment realDaemonEnvironment(SablewickRig &rig, const std::string &socket)
{
    TrashModel::Environment environment;
    environment.trashRoot = QString::fromStdString(rig.trash());
    environment.historyFileURL = QString::fromStdString(rig.home) + QStringLiteral("/history/operations.json");
    // Changes the rig's own environment as well; the copy handed to the model below is taken after
    // that.
    rig.environment.socketPath = socket;
    // The unit names the same socket path, so what the client reads from the unit and what it
    // connects to agree.
    writeWholeFile(rig.units + "/com.quellmarch.corva.sablewick.socket",
                   "[Socket]\nListenStream=" + socket + "\nSocketMode=0666\n\n[Install]\nWantedBy=sockets.target\n");
    environment.authorization = rig.environment;
    return environment;
}
} // namespace

// The same road against the real daemon's test build: the client's checks, the prompt, the
// daemon's own polkit question about this process, the deletion confined to the Trash, and
// the right's own temporary authorization revoked at the end.
TEST(TrashModelAuthorization, AgainstTheRealDaemon)
{
    // The daemon answers only a client that lies in a protected place.
    RUN_FROM_PROTECTED_PLACE();
    SablewickRig rig;
    const std::string outside = rig.root.folder("outside");
    writeWholeFile(outside + "/keep", "keep");
    QStringList entries;
    // The last name is not valid UTF-8 and has to reach the daemon as the bytes it has on disk.
    rig.trashEntries(entries, {"a", "c", "caf\xe9"});
    // b holds a folder without write permission, which its owner cannot empty unless running as
    // root. A link inside b, and d itself, point outside the Trash; the removal must take the
    // links and leave their target.
    const std::string folder = rig.trash() + "/b";
    ::mkdir(folder.c_str(), 0755);
    ::mkdir((folder + "/locked").c_str(), 0755);
    writeWholeFile(folder + "/locked/file", "x");
    ::chmod((folder + "/locked").c_str(), 0500);
    ::symlink((outside + "/keep").c_str(), (folder + "/link").c_str());
    ::symlink(outside.c_str(), (rig.trash() + "/d").c_str());

    const std::string socket = rig.run + "/real.sock";
    const SablewickProcess daemon(socket, rig.home, rig.applications, rig.root.file("pkcheck"));
    ASSERT_TRUE(daemon.isListening());
    const TrashModel::Environment environment = realDaemonEnvironment(rig, socket);
    TrashModel model(environment);
    model.scan();
    ASSERT_TRUE(waitFor([&] { return settled(model); }));
    // These are a, b, c, d and the name that is not UTF-8.
    ASSERT_EQ(model.items().size(), 5);

    model.setAuthorizationItems(model.items());
    model.reviewAuthorization();
    model.startAuthorizedDeletion();
    ASSERT_TRUE(waitFor([&] { return settled(model); }));
    ASSERT_TRUE(model.authorizationSession());
    EXPECT_EQ(model.authorizationSession()->stage, Stage::completed) << model.lastMessage().value_or("").toStdString();
    EXPECT_FALSE(model.lastMessageIsError()) << model.lastMessage().value_or("").toStdString();
    EXPECT_TRUE(model.items().isEmpty());
    EXPECT_EQ(readWholeFile(outside + "/keep").value_or(""), "keep");

    // The client asked with the prompt; the daemon asked about this process without one;
    // its own temporary authorization was revoked, and nothing else.
    const std::string asked = rig.calls("pkcheck");
    // The comma belongs to the pattern: it ends the process id, so a longer number starting with
    // the same digits does not match.
    const std::string subject = "--process " + std::to_string(::getpid()) + ",";
    const auto prompt = asked.find(subject);
    ASSERT_NE(prompt, std::string::npos) << asked;
    EXPECT_NE(asked.find("--allow-user-interaction"), std::string::npos) << asked;
    // Searching on from behind the first match finds a second question about the same process.
    EXPECT_NE(asked.find(subject, prompt + 1), std::string::npos) << "the daemon's own question\n" << asked;
    EXPECT_EQ(asked.find("--revoke-temp"), std::string::npos) << "never the whole session's\n" << asked;
    EXPECT_EQ(readWholeFile(rig.state + "/revoked").value_or(""), "tmpauthz7\n");

    // Refused by polkit: the daemon deletes nothing and the page says the batch was refused.
    QStringList more;
    rig.trashEntries(more, {"e"});
    TrashModel second(environment);
    second.scan();
    ASSERT_TRUE(waitFor([&] { return settled(second); }));
    rig.setExit("pkcheck", 0);
    rig.environment.acquireAuthorization = {};
    // The client's prompt succeeds (exit 0) but the daemon's question is answered no: a
    // pkcheck that says yes only when asked with interaction.
    rig.root.script("pkcheck", "echo \"$@\" >> " + rig.state
                                   + "/pkcheck-calls\n"
                                     "case \"$*\" in *allow-user-interaction*) exit 0;; esac\nexit 1");
    second.setAuthorizationItems(second.items());
    second.startAuthorizedDeletion();
    ASSERT_TRUE(waitFor([&] { return settled(second); }));
    ASSERT_TRUE(second.authorizationSession());
    EXPECT_EQ(second.authorizationSession()->stage, Stage::failed);
    EXPECT_TRUE(second.lastMessage().value_or("").contains(QStringLiteral("辅助服务拒绝本次删除，尚未执行删除。")))
        << second.lastMessage().value_or("").toStdString();
    EXPECT_EQ(second.items().size(), 1);
}

// An entry that the daemon cannot remove whole: the page says, in the user's words, where
// the removal first stopped inside it, how many places failed and why, and that the rest
// goes on the next authorized deletion.
TEST(TrashModelAuthorization, TheRealDaemonsRemovalSaysWhereItStopped)
{
    RUN_FROM_PROTECTED_PLACE();
    SablewickRig rig;
    QStringList entries;
    rig.trashEntries(entries, {"Big"});
    const std::string big = rig.trash() + "/Big";
    ::unlink(big.c_str());
    // trashEntries made a plain file of this name; it gives way to a folder with one file that can
    // go and one that cannot.
    ASSERT_EQ(::mkdir(big.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((big + "/sub").c_str(), 0755), 0);
    writeWholeFile(big + "/sub/locked", "x");
    writeWholeFile(big + "/free", "x");
    // The immutable mark stops even a privileged removal, which plain permission bits would not.
    const ImmutableFile locked(big + "/sub/locked");
    if (!locked.marked())
        GTEST_SKIP() << "no immutable files here (root on a file system that has them)";

    const std::string socket = rig.run + "/real.sock";
    const SablewickProcess daemon(socket, rig.home, rig.applications, rig.root.file("pkcheck"));
    ASSERT_TRUE(daemon.isListening());
    TrashModel model(realDaemonEnvironment(rig, socket));
    model.scan();
    ASSERT_TRUE(waitFor([&] { return settled(model); }));
    ASSERT_EQ(model.items().size(), 1);
    model.setAuthorizationItems(model.items());
    model.reviewAuthorization();
    model.startAuthorizedDeletion();
    ASSERT_TRUE(waitFor([&] { return settled(model); }));
    const QString message = model.lastMessage().value_or(QString());
    EXPECT_TRUE(model.lastMessageIsError());
    // The failed place is told relative to the Trash, beginning with the entry's name, and free is
    // not counted since it can be removed.
    EXPECT_TRUE(message.endsWith(QStringLiteral(
        "，1 项失败\nBig：授权删除未完成，请在文件管理器中检查该项。：该项未能完全删除：1 处失败，第一处是"
        "“Big/sub/locked”（权限不足）。剩余部分已移到一旁，下次授权删除时会继续删除；请检查该位置后再次授权删除。")))
        << message.toStdString();
    // An English phrase for the same failure must not leak into the message.
    EXPECT_FALSE(message.contains(QStringLiteral("removal incomplete"))) << message.toStdString();
}

// The sheet's "批准辅助服务" against the stand-in daemon whose socket unit is enabled but not
// running, so the run waits for approval. The fake pkexec replays polkit 122's pkexec: a
// dismissed prompt prints "Request dismissed" and exits 126, a refusal prints "Not authorized"
// and exits 127, and a granted `pkexec systemctl enable --now UNIT` leaves the socket unit
// active.
TEST(TrashModelAuthorization, ApprovingTheWaitingDaemonFromTheSheet)
{
    enum Answer { dismiss, refuse, grant };
    struct Case
    {
        const char *name;
        std::vector<Answer> prompts; // one per press of the button, in order
        bool deleted;
    };
    const Case cases[] = {
        {"granted", {grant}, true},
        {"dismissed, then granted", {dismiss, grant}, true},
        {"refused", {refuse}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SablewickRig rig;
        QStringList entries;
        rig.trashEntries(entries, {"a", "b"});
        // Enabled but not active makes the client wait for approval, which is what shows the
        // button.
        rig.setStatus("enabled", "inactive");
        // The fake pkexec's answer depends on how many lines its call log has. For dismiss, then
        // grant, the first call finds 1 line and exits 126; the second finds 2 lines, marks the
        // unit active and exits 0. This needs each call to be logged before the script runs.
        std::string answers = "case $(wc -l < " + rig.state + "/pkexec-calls) in\n";
        for (size_t i = 0; i < c.prompts.size(); ++i) {
            answers += std::to_string(i + 1) + ") ";
            switch (c.prompts[i]) {
            case dismiss:
                answers += "echo 'Error executing command as another user: Request dismissed' >&2; exit 126;;\n";
                break;
            case refuse:
                answers += "echo 'Error executing command as another user: Not authorized' >&2; "
                           "printf '\\nThis incident has been reported.\\n' >&2; exit 127;;\n";
                break;
            case grant:
                answers += "printf 'active\\n' > " + rig.state + "/active; exit 0;;\n";
                break;
            }
        }
        writeWholeFile(rig.state + "/pkexec-effect", answers + "esac\n");
        // Far above what the run can use, so it ends by approval, refusal or cancellation and not
        // by running out of polls.
        rig.environment.approvalMaxPolls = 1 << 30;
        // Each pause lasts until the unit runs or the run is stopped.
        rig.environment.sleep = [active = rig.state + "/active"](std::chrono::milliseconds,
                                                                 const CancellationToken *cancel) {
            // Compares with exactly what a granted prompt writes, newline included; a false return
            // tells the caller that it was cancelled.
            while (!(cancel && cancel->isCancelled())
                   && readWholeFile(active) != std::optional<std::string>("active\n"))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return !(cancel && cancel->isCancelled());
        };
        // One line per call, so this is the number of prompts opened so far.
        const auto prompts = [&rig] {
            const std::string calls = rig.calls("pkexec");
            return size_t(std::count(calls.begin(), calls.end(), '\n'));
        };
        TrashModel::Environment environment;
        environment.trashRoot = QString::fromStdString(rig.trash());
        environment.historyFileURL = QString::fromStdString(rig.home) + QStringLiteral("/history/operations.json");
        environment.authorization = rig.environment;
        TrashModel model(environment);
        // Declared after the model it follows, so it is destroyed first.
        TrashSheetPresenter sheet;
        sheet.setModel(&model);
        std::vector<Phase> phases;
        QObject::connect(&model, &TrashModel::authorizationPhaseChanged,
                         [&] { phases.push_back(model.authorizationPhase()); });
        model.scan();
        ASSERT_TRUE(waitFor([&] { return settled(model); }));
        model.setAuthorizationItems(model.items());
        model.reviewAuthorization();
        ASSERT_TRUE(waitFor([&] { return sheet.stage() == QLatin1String("review"); }));

        // Nothing waits for approval in review: no prompt.
        EXPECT_FALSE(sheet.showsApproveHelper());
        // Both the sheet's button and the model's method are tried, as either could start a prompt
        // by itself.
        sheet.approveHelper();
        model.approveHelper();
        EXPECT_EQ(prompts(), 0u);

        sheet.start();
        ASSERT_TRUE(waitFor([&] { return sheet.showsApproveHelper(); }));
        EXPECT_EQ(model.authorizationPhase(), Phase::waitingForApproval);
        EXPECT_EQ(sheet.headline(), QStringLiteral("先批准后台服务"));
        EXPECT_EQ(sheet.explanation(), QStringLiteral("首次使用需批准辅助服务。"));
        EXPECT_EQ(sheet.runningText(),
                  QStringLiteral("请点按「批准辅助服务」启用 Corvane 辅助服务，批准后会自动继续本次操作。"));

        // Pressed until each prompt has been answered: a press while a prompt is open is
        // ignored, and a dismissed one leaves the run waiting for the next press.
        ASSERT_TRUE(waitFor([&] {
            if (settled(model))
                return true;
            // The condition runs on each turn of the wait and so presses again and again. Stopping
            // at the scripted number keeps a late press from opening a prompt that has no answer.
            if (prompts() < c.prompts.size())
                sheet.approveHelper();
            return false;
        }));
        EXPECT_EQ(prompts(), c.prompts.size());
        EXPECT_NE(rig.calls("pkexec").find("enable --now com.quellmarch.corva.sablewick.socket"), std::string::npos);
        ASSERT_TRUE(model.authorizationSession());
        ASSERT_TRUE(waitFor([&] { return !sheet.isWorking(); }));
        EXPECT_FALSE(sheet.showsApproveHelper());
        if (c.deleted) {
            EXPECT_EQ(model.authorizationSession()->stage, Stage::completed)
                << model.lastMessage().value_or("").toStdString();
            EXPECT_FALSE(model.lastMessageIsError());
            EXPECT_EQ(rig.operationsSent(), 1);
            EXPECT_TRUE(model.items().isEmpty());
            for (const QString &entry : entries)
                EXPECT_FALSE(QFileInfo::exists(entry)) << entry.toStdString();
            // Only the first four phases are compared; what follows the last of them is left open.
            ASSERT_GE(phases.size(), 4u);
            EXPECT_EQ(std::vector<Phase>(phases.begin(), phases.begin() + 4),
                      (std::vector<Phase>{Phase::preparing, Phase::waitingForApproval, Phase::requestingPermission,
                                          Phase::moving}));
        } else {
            // Refused: said plainly, nothing sent, nothing deleted.
            EXPECT_EQ(model.authorizationSession()->stage, Stage::failed);
            EXPECT_FALSE(model.authorizationSession()->outcomeUnknown);
            EXPECT_TRUE(model.lastMessageIsError());
            // pkexec's refusal is polkit's, told with what to do.
            const QString refused = QStringLiteral("管理员授权未通过：密码验证失败，或当前账户无权执行此操作。"
                                                   "请输入管理员账户的密码重试，或请管理员执行此操作。");
            EXPECT_EQ(model.lastMessage(), refused);
            EXPECT_EQ(sheet.headline(), QStringLiteral("未能继续删除"));
            EXPECT_EQ(sheet.diagnosticsText(), refused);
            EXPECT_EQ(rig.operationsSent(), 0);
            EXPECT_EQ(model.items().size(), 2);
            for (const QString &entry : entries)
                EXPECT_TRUE(QFileInfo::exists(entry)) << entry.toStdString();
        }
        // Checked after every case while the model still exists, so the run itself must give up
        // the lease when it ends.
        EXPECT_FALSE(BusyLease::isBusy());
    }
}
