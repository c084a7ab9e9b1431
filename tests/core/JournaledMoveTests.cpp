/*
 * Kills a child process in the middle of moving files to the trash, then checks in the parent what
 * the journal puts into the history. Compile-time assertions first pin down that the moving calls
 * accept a journal by reference and reject calls without one. The four tests build items under a
 * temporary home, pass their service call to MoveFixture::landedAfterKill, and compare the landed
 * records with the files on disk. Child and parent share only the file system: the journal, the
 * trash folder and the history file carry the result across.
 */
#include "Services/AppUninstall.h"
#include "Services/CleanerEngine.h"
#include "Services/CleanJournal.h"
#include "Services/DuplicateCleaner.h"
#include "Services/IPhoneBackupStore.h"
#include "Services/MailAttachments.h"

#include "Platform/FileStat.h"
#include "Platform/Paths.h"
#include "Services/OperationStore.h"
#include "support/CleanerFixtures.h"
#include "support/ForkAlone.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

// The feature pages that move files themselves write ahead like the junk clean: a move cut off
// after the first of several items (or after the only one, before the history) lands exactly
// the moved items in the history at the next start, and leaves the rest where they were.

namespace {

// No move without a journal: the engine's moves and restores, the written-ahead move and the
// services' moves take one that exists (no null, no default, no overload without it).
template <typename... Args>
concept Executes = requires(const CleanerEngine &engine, Args &&...args)
{
    // The call depends on the template arguments, so one that does not fit makes the concept false
    // instead of stopping the build. That lets the assertions below state which calls must not
    // compile.
    engine.execute(args...);
};
template <typename... Args>
concept Restores = requires(const CleanerEngine &engine, Args &&...args)
{
    engine.restore(args...);
};
template <typename... Args>
concept RestoresAll = requires(const CleanerEngine &engine, Args &&...args)
{
    engine.restoreAll(args...);
};
template <typename Journal>
concept MovesWrittenAhead = requires(Journal &&journal, const CleanRecord &record, const CleanJournal::Move &move)
{
    CleanJournal::moveWrittenAhead(journal, record, TrashMoveGuard(), move);
};
template <typename... Args>
concept MovesAttachments = requires(Args &&...args)
{
    MailAttachments::moveToTrash(args...);
};

using Plan = const CleanPlan &;
using Operation = const CleanOperation &;
using Chosen = const std::optional<QSet<QUuid>> &;
// The accepted form is asserted beside the rejected ones. Without it, a changed signature could
// make the negative assertions hold for an unrelated reason.
static_assert(Executes<Plan, CleanJournal &>);
static_assert(!Executes<Plan> && !Executes<Plan, std::nullptr_t> && !Executes<Plan, CleanJournal *>);
static_assert(Restores<Operation, Chosen, CleanJournal &>);
static_assert(!Restores<Operation> && !Restores<Operation, Chosen> && !Restores<Operation, Chosen, std::nullptr_t>);
static_assert(RestoresAll<const QList<CleanOperation> &, CleanJournal &>);
static_assert(!RestoresAll<const QList<CleanOperation> &>);
static_assert(MovesWrittenAhead<CleanJournal &>);
static_assert(!MovesWrittenAhead<std::nullptr_t> && !MovesWrittenAhead<CleanJournal *>);
using Items = const QList<MailAttachments::Item> &;
using Progress = std::function<void(int, int)>;
static_assert(MovesAttachments<Items, const Trash &, Progress, CleanJournal &>);
// Leaving out the journal must fail both with and without the progress callback, so neither may be
// given a default that hides a lacking journal.
static_assert(!MovesAttachments<Items, const Trash &> && !MovesAttachments<Items, const Trash &, Progress>);

struct MoveFixture
{
    // Must stay declared before historyFile, whose initializer asks it for the trash folder.
    CleanerFixtureHome home;
    QString historyFile = Paths::join(Paths::parent(home.trashFolder()), QStringLiteral("Corvane/operations.json"));

    // Runs `moves` with a journal in a child process that dies once `reservations` names are
    // reserved (0: after `moves` returned, before anything reaches the history), then lands
    // what the journal holds as the next start would.
    QList<CleanOperation> landedAfterKill(const std::function<void(CleanJournal &)> &moves, int reservations)
    {
        const pid_t child = forkAlone();
        // The callers all expect at least one landed path, so the empty list returned here shows
        // up as a failed comparison.
        if (child < 0)
            return {};
        if (child == 0) {
            auto journal = CleanJournal::begin(historyFile);
            // Leaves through an exit code instead of a signal, which the parent's wait check
            // reports as a failure.
            if (!journal)
                ::_exit(3);
            // The kill comes once a name is reserved but before its file is moved. With
            // reservations = 2, the first item is fully moved, the second only has its name, and
            // later ones are untouched.
            journal.value()->observeReservations([reservations](int count) {
                if (count == reservations)
                    ::raise(SIGKILL);
            });
            // Runs in the child's copy of memory, so a failed expectation inside moves is not
            // counted by the parent. The parent notices such a failure through the records that
            // land.
            moves(*journal.value());
            ::raise(SIGKILL);
        }
        int status = 0;
        // Only death by SIGKILL counts. A normal exit or another signal, such as one from an
        // abort, means the cut did not happen as planned.
        if (::waitpid(child, &status, 0) != child || !WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
            ADD_FAILURE() << "the child was not killed: " << status;
            return {};
        }
        // Opened only after the child is dead and reaped, so nothing else is writing to the
        // journal or the history while the parent lands it.
        OperationStore store(historyFile);
        EXPECT_TRUE(CleanJournal::landInHistory(store, home.trashFolder()).isEmpty());
        EXPECT_TRUE(QDir(Paths::parent(historyFile)).entryList({QStringLiteral("*.journal")}).isEmpty());
        // No orphan info file is left either.
        QStringList infos = home.trashInfos();
        // Cutting the suffix turns info names into trashed file names, so the two lists can be
        // compared directly. A name reserved for a move that did not happen would appear as an
        // extra entry.
        for (QString &name : infos)
            name.chop(int(qstrlen(".trashinfo")));
        EXPECT_EQ(infos, home.trashFiles());
        return store.operations();
    }

    // Reads the identity from disk and unwraps the result directly, so call it only after the path
    // has been created.
    FileStat::Identity identity(const QString &path) const { return FileStat::info(path).value().identity; }
};

// The one operation's records: trashed ones by original path, in order.
QStringList trashedPaths(const QList<CleanOperation> &operations)
{
    QStringList paths;
    for (const CleanOperation &operation : operations) {
        for (const CleanRecord &record : operation.records) {
            // These are expectations, not assertions: a bad record is reported and its path still
            // joins the list, so the caller's comparison shows the whole picture.
            EXPECT_EQ(record.state, CleanRecord::State::trashed);
            EXPECT_TRUE(record.trashedPath && QFileInfo::exists(*record.trashedPath));
            paths.append(record.originalPath);
        }
    }
    return paths;
}

} // namespace

TEST(JournaledMoves, MailAttachmentsCutOffAfterTheFirstMove)
{
    MoveFixture fixture;
    QList<MailAttachments::Item> items;
    for (const char *name : {"a.pdf", "b.zip", "c.png"}) {
        const QString path = fixture.home.writeFile(QStringLiteral("Library/Mail Downloads/") + QLatin1String(name));
        MailAttachments::Item item;
        item.id = QUuid::createUuid();
        item.path = path;
        item.bytes = 4096;
        item.sourceFolder = fixture.home.path(QStringLiteral("Library/Mail Downloads"));
        item.identity = fixture.identity(path);
        items.append(item);
    }
    const Trash trash(fixture.home.trashFolder());
    // a.pdf is moved at reservation 1. Reservation 2, for b.zip, kills the child, so b.zip and
    // c.png must still be in place.
    const auto landed =
        fixture.landedAfterKill([&](CleanJournal &journal) { MailAttachments::moveToTrash(items, trash, {}, journal); },
                                2);
    EXPECT_EQ(trashedPaths(landed), QStringList{items[0].path});
    EXPECT_TRUE(QFileInfo::exists(items[1].path));
    EXPECT_TRUE(QFileInfo::exists(items[2].path));
}

TEST(JournaledMoves, DeviceBackupCutOffBeforeTheHistory)
{
    MoveFixture fixture;
    const QString root = fixture.home.makeFolder(QStringLiteral("Library/Application Support/MobileSync/Backup"));
    const QString folder = Paths::join(root, QStringLiteral("00008030-001A"));
    fixture.home.writeFile(QStringLiteral("Library/Application Support/MobileSync/Backup/00008030-001A/Info.plist"));
    IPhoneBackup backup;
    backup.id = QStringLiteral("00008030-001A");
    backup.url = folder;
    backup.deviceName = QStringLiteral("iPhone");
    backup.bytes = 4096;
    backup.identity = fixture.identity(folder);
    const Trash trash(fixture.home.trashFolder());
    // There is one move, so a cut at a second reservation could not be reached. Passing 0 lets the
    // move finish and kills the child right after it returns.
    const auto landed = fixture.landedAfterKill(
        [&](CleanJournal &journal) { EXPECT_TRUE(IPhoneBackupStore::moveToTrash(backup, root, trash, journal)); }, 0);
    EXPECT_EQ(trashedPaths(landed), QStringList{folder});
    // Stops the test before landed[0] is read from an empty list.
    ASSERT_EQ(landed.size(), 1);
    EXPECT_EQ(landed[0].records[0].ruleID, QStringLiteral("iphone.backup"));
}

TEST(JournaledMoves, UninstallCutOffAfterTheBundle)
{
    MoveFixture fixture;
    InstalledApp app;
    app.name = QStringLiteral("Tool");
    app.path = fixture.home.makeFolder(QStringLiteral("Applications/Tool.app"));
    fixture.home.writeFile(QStringLiteral("Applications/Tool.app/Contents/Info.plist"));
    app.bytes = 4096;
    app.identity = fixture.identity(app.path);
    QList<AppLeftover> leftovers;
    for (const char *name : {"Library/Caches/com.example.tool", "Library/Logs/Tool"}) {
        const QString path = fixture.home.makeFolder(QLatin1String(name));
        leftovers.append({QUuid::createUuid(), path, 4096, QStringLiteral("缓存"), true, fixture.identity(path)});
    }
    const Trash trash(fixture.home.trashFolder());
    // Binds the test's trash folder into the callback that both uninstall steps share.
    const AppUninstall::Move move = [&](const QString &path, const FileStat::Identity &identity,
                                        const TrashMoveGuard &hooks) {
        return AppUninstall::moveToTrash(path, identity, trash, hooks);
    };
    const auto landed = fixture.landedAfterKill(
        [&](CleanJournal &journal) {
            // On failure this leaves only the lambda. The child is then still killed, and the
            // parent finds no landed bundle.
            ASSERT_TRUE(AppUninstall::moveApp(app, move, journal));
            AppUninstall::moveLeftovers(leftovers, move, journal);
        },
        2);
    // Reservations are counted across both calls because they share one journal: the bundle is
    // number 1 and the first leftover number 2, so both leftovers stay.
    EXPECT_EQ(trashedPaths(landed), QStringList{app.path});
    ASSERT_EQ(landed.size(), 1);
    EXPECT_EQ(landed[0].records[0].category, JunkCategory::application);
    for (const AppLeftover &leftover : leftovers)
        EXPECT_TRUE(QFileInfo::exists(leftover.path));
}

TEST(JournaledMoves, DuplicateCopiesCutOffAfterTheFirstMove)
{
    struct Case
    {
        const char *name;
        bool protectedCopies;
    };
    // Both ways of trashing duplicates must give the same result after the same cut. Each pass
    // builds its own fixture, so no trash or history carries over.
    for (const Case &c : {Case{"protected copies", true}, Case{"the normal clean", false}}) {
        SCOPED_TRACE(c.name);
        MoveFixture fixture;
        CleanerFakeActivity activity;
        QList<JunkItem> copies;
        for (const char *name : {"Library/Caches/dup/a copy.bin", "Library/Caches/dup/b copy.bin"}) {
            fixture.home.writeFile(QLatin1String(name), "same");
            copies.append(fixture.home.item(QLatin1String(name)));
        }
        const CleanerEngine engine = fixture.home.engine(activity);
        const auto landed = fixture.landedAfterKill(
            [&](CleanJournal &journal) {
                if (c.protectedCopies)
                    DuplicateCleaner::moveProtectedCopies(copies, engine.fileManager(), QDateTime::currentDateTimeUtc(),
                                                          journal);
                else
                    DuplicateCleaner::executeGuarded(engine, engine.makePlan(copies, {}), journal);
            },
            2);
        // The first copy in the list is the one moved, so both routes have to keep the given
        // order.
        EXPECT_EQ(trashedPaths(landed), QStringList{copies[0].url});
        EXPECT_TRUE(QFileInfo::exists(copies[1].url));
    }
}
