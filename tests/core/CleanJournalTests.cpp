#include "Services/CleanJournal.h"

#include "Platform/Paths.h"
#include "Services/CleanerEngine.h"
#include "Services/OperationStore.h"
#include "support/CleanerFixtures.h"
#include "support/ForkAlone.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The moments at which a clean is cut off, as kill -9 would.
enum class Moment { afterInfoFile, afterReservation, afterRename, beforeHistoryReplace };

const char *momentName(Moment moment)
{
    switch (moment) {
    case Moment::afterInfoFile:
        return "after info file";
    case Moment::afterReservation:
        return "after its journal reservation";
    case Moment::afterRename:
        return "after rename";
    case Moment::beforeHistoryReplace:
        return "before the history replace";
    }
    return "";
}

// The replaceable step of the mover: kills the process at the n-th occurrence of a moment,
// or runs a disturbance at a step.
class SteppingFileManager : public CleanFileManager
{
public:
    using CleanFileManager::CleanFileManager;

    std::optional<Moment> killAt;
    int killOn = 0;
    std::function<void(TrashMoveGuard::Step, const QString &)> disturb;
    mutable int seen = 0;

    Expected<std::optional<QString>, PlatformError> moveToTrashGuarded(const QString &path,
                                                                       const TrashMoveGuard &guard) const override
    {
        TrashMoveGuard wrapped = guard;
        wrapped.step = [this, guard](TrashMoveGuard::Step step, const QString &detail) {
            if (guard.step)
                guard.step(step, detail);
            if (disturb)
                disturb(step, detail);
            if ((step == TrashMoveGuard::Step::infoWritten && killAt == Moment::afterInfoFile)
                || (step == TrashMoveGuard::Step::renamed && killAt == Moment::afterRename))
                countAndMaybeDie();
        };
        if (killAt == Moment::afterReservation && guard.reserved) {
            wrapped.reserved = [this, guard](const QString &folder, const QString &name) {
                auto error = guard.reserved(folder, name);
                countAndMaybeDie();
                return error;
            };
        }
        return CleanFileManager::moveToTrashGuarded(path, wrapped);
    }

private:
    void countAndMaybeDie() const
    {
        if (++seen == killOn)
            ::raise(SIGKILL);
    }
};

// The descriptor this process holds open on a file; -1 when none.
int openDescriptorOf(const QString &path)
{
    for (const QFileInfo &entry :
         QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (entry.symLinkTarget() == path)
            return entry.fileName().toInt();
    }
    return -1;
}

// A fixture home with its Trash and the history beside it.
struct JournalFixture
{
    CleanerFixtureHome home;
    CleanerFakeActivity activity;
    QString historyFile = Paths::join(Paths::parent(home.trashFolder()), QStringLiteral("Corvane/operations.json"));

    QList<JunkItem> threeItems()
    {
        home.writeFile(QStringLiteral("Library/Caches/one/a.bin"), "a");
        home.writeFile(QStringLiteral("Library/Caches/two/b.bin"), "b");
        home.writeFile(QStringLiteral("Library/Caches/three/c/inner.txt"), "c");
        return {home.item(QStringLiteral("Library/Caches/one/a.bin"), QStringLiteral("rule.a"), 100),
                home.item(QStringLiteral("Library/Caches/two/b.bin"), QStringLiteral("rule.b"), 200),
                home.item(QStringLiteral("Library/Caches/three/c"), QStringLiteral("rule.c"), 300,
                          ItemKind::directory)};
    }

    QStringList journals() const
    {
        return QDir(Paths::parent(historyFile)).entryList({QStringLiteral("clean-*.journal")}, QDir::Files);
    }

    // Cleans `items` with a journal in a child process that dies at the `n`-th `moment`, as
    // kill -9 would; true once the child was killed.
    bool cleanKilledAt(const QList<JunkItem> &items, Moment moment, int n)
    {
        auto manager = std::make_shared<SteppingFileManager>(Trash(home.trashFolder()));
        manager->killAt = moment;
        manager->killOn = n;
        const CleanerEngine engine = home.engine(activity, manager);
        const CleanPlan plan = engine.makePlan(items, {});
        const pid_t child = forkAlone();
        if (child < 0)
            return false;
        if (child == 0) {
            auto journal = CleanJournal::begin(historyFile);
            if (!journal)
                ::_exit(3);
            engine.execute(plan, *journal.value());
            ::_exit(0);
        }
        int status = 0;
        return ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }
};

class CleanJournalTest : public ::testing::Test, public JournalFixture
{ };

} // namespace

// A clean killed at each moment leaves every moved item findable: a fresh store lands the
// journal, keeps exactly the moved items as trashed records, removes the orphan info file of
// a cut-off move, and restores everything.
TEST_F(CleanJournalTest, AnInterruptedCleanLandsInTheHistoryAtTheNextStart)
{
    struct Case
    {
        Moment moment;
        int n;
        int moved; // items in the Trash when the process died
        int infos; // info files then
    };
    const QList<Case> cases{
        {Moment::afterInfoFile, 1, 0, 1},        {Moment::afterInfoFile, 2, 1, 2},
        {Moment::afterInfoFile, 3, 2, 3},        {Moment::afterReservation, 1, 0, 1},
        {Moment::afterReservation, 3, 2, 3},     {Moment::afterRename, 1, 1, 1},
        {Moment::afterRename, 2, 2, 2},          {Moment::afterRename, 3, 3, 3},
        {Moment::beforeHistoryReplace, 1, 3, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << momentName(c.moment) << " " << c.n);
        JournalFixture fixture;
        const QList<JunkItem> items = fixture.threeItems();
        auto manager = std::make_shared<SteppingFileManager>(Trash(fixture.home.trashFolder()));
        if (c.moment != Moment::beforeHistoryReplace) {
            manager->killAt = c.moment;
            manager->killOn = c.n;
        }
        const CleanerEngine engine = fixture.home.engine(fixture.activity, manager);
        const CleanPlan plan = engine.makePlan(items, {});
        ASSERT_EQ(plan.allowed.size(), 3);

        const pid_t child = forkAlone();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto journal = CleanJournal::begin(fixture.historyFile);
            if (!journal)
                ::_exit(3);
            const CleanOperation operation = engine.execute(plan, *journal.value());
            if (c.moment == Moment::beforeHistoryReplace)
                ::raise(SIGKILL);
            OperationStore store(fixture.historyFile);
            store.append(operation);
            journal.value()->discard();
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

        // What the interruption left.
        EXPECT_EQ(fixture.home.trashFiles().size(), c.moved);
        EXPECT_EQ(fixture.home.trashInfos().size(), c.infos);
        EXPECT_EQ(fixture.journals().size(), 1);
        EXPECT_FALSE(QFileInfo::exists(fixture.historyFile));

        // The next start.
        OperationStore store(fixture.historyFile);
        EXPECT_TRUE(CleanJournal::landInHistory(store, fixture.home.trashFolder()).isEmpty());
        EXPECT_TRUE(fixture.journals().isEmpty());
        QStringList infoItems = fixture.home.trashInfos();
        for (QString &name : infoItems)
            name.chop(int(qstrlen(".trashinfo")));
        EXPECT_EQ(infoItems, fixture.home.trashFiles()); // orphan info files gone
        ASSERT_EQ(store.operations().size(), c.moved > 0 ? 1 : 0);
        if (c.moved == 0) {
            for (const JunkItem &item : items)
                EXPECT_TRUE(QFileInfo::exists(item.url));
            continue;
        }
        const CleanOperation landed = store.operations().first();
        EXPECT_EQ(landed.trashedCount(), c.moved);
        EXPECT_EQ(landed.records.size(), c.moved);
        qint64 bytes = 0;
        for (int i = 0; i < c.moved; ++i) {
            EXPECT_EQ(landed.records[i].originalPath, items[i].url);
            EXPECT_EQ(landed.records[i].state, CleanRecord::State::trashed);
            ASSERT_TRUE(landed.records[i].trashedPath);
            EXPECT_TRUE(QFileInfo::exists(*landed.records[i].trashedPath));
            bytes += items[i].allocatedSize;
        }
        EXPECT_EQ(landed.bytes, bytes);

        // It survives another start, and everything can be put back.
        OperationStore reopened(fixture.historyFile);
        ASSERT_EQ(reopened.operations().size(), 1);
        const CleanOperation restored = engine.restore(reopened.operations().first(), std::nullopt, ScratchJournal());
        EXPECT_EQ(restored.restoredCount(), c.moved);
        for (const JunkItem &item : items)
            EXPECT_TRUE(QFileInfo::exists(item.url)) << item.url.toStdString();
        EXPECT_TRUE(fixture.home.trashFiles().isEmpty());
        EXPECT_TRUE(fixture.home.trashInfos().isEmpty());
    }
}

TEST_F(CleanJournalTest, AFinishedCleanLeavesNoJournalAndKeepsTheHistoryForm)
{
    const QList<JunkItem> items = threeItems();
    const CleanerEngine engine = home.engine(activity);
    QFile::remove(items[1].url);
    const CleanPlan plan = engine.makePlan({items[0], items[2]}, {});
    auto journal = CleanJournal::begin(historyFile);
    ASSERT_TRUE(journal);
    const CleanOperation operation = engine.execute(plan, *journal.value());
    EXPECT_EQ(operation.id, journal.value()->operationID());
    EXPECT_EQ(operation.trashedCount(), 2);
    journal.value().reset(); // its owner is gone, as after a crash

    // Landed from the journal alone, the operation equals the one the clean returned, apart
    // from its date.
    {
        OperationStore store(historyFile);
        EXPECT_TRUE(CleanJournal::landInHistory(store, home.trashFolder()).isEmpty());
        ASSERT_EQ(store.operations().size(), 1);
        CleanOperation landed = store.operations().first();
        landed.date = operation.date;
        EXPECT_EQ(landed, operation);
    }
    // A journal whose operation the history already holds is only removed.
    QFile::remove(historyFile);
    journal = CleanJournal::begin(historyFile);
    ASSERT_TRUE(journal);
    CleanOperation known = operation;
    known.id = journal.value()->operationID();
    journal.value().reset();
    {
        OperationStore store(historyFile);
        store.append(known);
        EXPECT_TRUE(CleanJournal::landInHistory(store, home.trashFolder()).isEmpty());
        EXPECT_EQ(store.operations().size(), 1);
    }
    EXPECT_TRUE(journals().isEmpty());
    const QByteArray content = [&] {
        QFile file(historyFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    EXPECT_TRUE(content.startsWith("[\n")) << content.constData();
    EXPECT_FALSE(content.contains("kind"));
}

// The journal of a clean that is still running is never recovered, not even by another
// copy of the program that starts meanwhile; once its owner is gone it is, and once its owner
// discarded it, nothing is.
TEST_F(CleanJournalTest, ALiveJournalIsNotRecovered)
{
    const QList<JunkItem> items = threeItems();
    const CleanerEngine engine = home.engine(activity);
    const CleanPlan plan = engine.makePlan({items[0]}, {});
    auto journal = CleanJournal::begin(historyFile);
    ASSERT_TRUE(journal);
    const CleanOperation operation = engine.execute(plan, *journal.value());
    ASSERT_EQ(operation.trashedCount(), 1);

    // Another copy starting now, in a child process: the journal is locked.
    const pid_t child = forkAlone();
    ASSERT_GE(child, 0);
    if (child == 0) {
        OperationStore other(historyFile);
        const bool untouched = CleanJournal::recover(historyFile, home.trashFolder()).isEmpty()
                               && CleanJournal::landInHistory(other, home.trashFolder()).isEmpty()
                               && other.operations().isEmpty();
        ::_exit(untouched ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(journals().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(historyFile));

    // The owner records it and discards the journal: nothing is left to recover.
    {
        OperationStore owner(historyFile);
        owner.append(operation);
        journal.value()->discard();
    }
    EXPECT_TRUE(CleanJournal::recover(historyFile, home.trashFolder()).isEmpty());

    // A journal whose owner ended without discarding it is recovered.
    auto second = CleanJournal::begin(historyFile);
    ASSERT_TRUE(second);
    EXPECT_TRUE(CleanJournal::recover(historyFile, home.trashFolder()).isEmpty());
    second.value().reset();
    EXPECT_EQ(CleanJournal::recover(historyFile, home.trashFolder()).size(), 1);
}

// Where the history cannot be written, the journal cannot begin, and nothing moves.
TEST_F(CleanJournalTest, AnUnwritableHistoryFolderRefusesTheJournal)
{
    // Root ignores file modes, so two obstacles that hold for every user: the history's folder
    // is a regular file, and (in a child that runs as nobody when this is root) a read-only
    // folder.
    const QString data = Paths::parent(home.trashFolder());
    ASSERT_TRUE(QDir().mkpath(data));
    QFile blocker(Paths::join(data, QStringLiteral("Corvane")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto refused = CleanJournal::begin(historyFile);
    ASSERT_FALSE(refused);
    EXPECT_FALSE(refused.error().localizedDescription.isEmpty());
    ASSERT_TRUE(QFile::remove(blocker.fileName()));

    const QString folder = Paths::parent(historyFile);
    ASSERT_TRUE(QDir().mkpath(folder));
    const bool root = ::geteuid() == 0;
    constexpr uid_t nobody = 65534;
    if (root) {
        // Let nobody reach the folder, which it owns read-only.
        for (QString path = folder; path != QLatin1String("/"); path = Paths::parent(path)) {
            struct stat st
            { };
            ::stat(QFile::encodeName(path).constData(), &st);
            ::chmod(QFile::encodeName(path).constData(), (st.st_mode & 07777) | 0011);
        }
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), nobody, nobody), 0);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    const pid_t child = forkAlone();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (root && (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0))
            ::_exit(2);
        // Both refusals name the history's folder, not a file of the program's own.
        const auto journal = CleanJournal::begin(historyFile);
        const auto probe = CleanJournal::checkWritable(historyFile);
        if (journal || !probe)
            ::_exit(0);
        ::_exit(journal.error().filePath == folder && probe->filePath == folder ? 1 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_TRUE(journals().isEmpty());
}

// A journal that stops taking lines stops the clean: nothing more moves, and the records say why.
TEST_F(CleanJournalTest, AJournalThatBreaksStopsTheRemainingMoves)
{
    const QList<JunkItem> items = threeItems();
    auto manager = std::make_shared<SteppingFileManager>(Trash(home.trashFolder()));
    std::shared_ptr<CleanJournal> journal = CleanJournal::begin(historyFile).value();
    const int journalFd = openDescriptorOf(journal->path());
    ASSERT_GE(journalFd, 0);
    // After the first move, the disk is full for the journal.
    manager->disturb = [&](TrashMoveGuard::Step step, const QString &) {
        if (step == TrashMoveGuard::Step::renamed) {
            const int devnull = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
            ASSERT_GE(devnull, 0);
            // Every write to the journal now fails with ENOSPC.
            ::dup2(devnull, journalFd);
            ::close(devnull);
        }
    };
    const CleanerEngine engine = home.engine(activity, manager);
    const CleanOperation operation = engine.execute(engine.makePlan(items, {}), *journal);
    ASSERT_EQ(operation.records.size(), 3);
    EXPECT_EQ(operation.records[0].state, CleanRecord::State::trashed);
    for (int i : {1, 2}) {
        EXPECT_EQ(operation.records[i].state, CleanRecord::State::failed);
        EXPECT_EQ(operation.records[i].failureReason, cleanerText("清理历史无法写入，已停止移动其余项目。"));
        EXPECT_TRUE(QFileInfo::exists(items[i].url));
    }
    EXPECT_EQ(home.trashFiles().size(), 1);
    EXPECT_EQ(home.trashInfos().size(), 1);
}

// A folder swapped for a link at the instant of the move is not followed; an item swapped
// for another entry is not moved either.
TEST_F(CleanJournalTest, SwapsAtTheInstantOfTheMoveAreRefused)
{
    struct Case
    {
        const char *name;
        TrashMoveGuard::Step at;
        bool swapFolder; // else the item itself
    };
    for (const Case &c : {Case{"parent folder becomes a link to Documents", TrashMoveGuard::Step::opening, true},
                          Case{"item replaced after the info file", TrashMoveGuard::Step::infoWritten, false}}) {
        SCOPED_TRACE(c.name);
        JournalFixture fixture;
        CleanerFixtureHome &h = fixture.home;
        h.writeFile(QStringLiteral("Library/Caches/app/data/cache.bin"), "cache");
        const QString precious = h.writeFile(QStringLiteral("Documents/data/thesis.txt"), "thesis");
        const JunkItem item = h.item(QStringLiteral("Library/Caches/app/data"), QStringLiteral("cache.fixture"), 100,
                                     ItemKind::directory);
        auto manager = std::make_shared<SteppingFileManager>(Trash(h.trashFolder()));
        const QString parent = h.path(QStringLiteral("Library/Caches/app"));
        manager->disturb = [&](TrashMoveGuard::Step step, const QString &) {
            if (step != c.at)
                return;
            if (c.swapFolder) {
                ASSERT_TRUE(QDir().rename(parent, parent + QStringLiteral(".old")));
                ASSERT_EQ(::symlink(QFile::encodeName(h.path(QStringLiteral("Documents"))).constData(),
                                    QFile::encodeName(parent).constData()),
                          0);
            } else {
                ASSERT_TRUE(QDir().rename(item.url, item.url + QStringLiteral(".old")));
                ASSERT_TRUE(QDir().mkpath(item.url));
            }
        };
        const CleanerEngine engine = h.engine(fixture.activity, manager);
        const CleanPlan plan = engine.makePlan({item}, {});
        ASSERT_EQ(plan.allowed.size(), 1);
        auto journal = CleanJournal::begin(fixture.historyFile);
        ASSERT_TRUE(journal);
        const CleanOperation operation = engine.execute(plan, *journal.value());
        ASSERT_EQ(operation.records.size(), 1);
        EXPECT_EQ(operation.records[0].state, CleanRecord::State::failed);
        EXPECT_FALSE(operation.records[0].trashedPath);
        if (!c.swapFolder) {
            EXPECT_EQ(operation.records[0].failureReason, cleanerText("文件在预检后发生变化，请重新扫描。"));
        }
        EXPECT_TRUE(QFileInfo::exists(precious));
        EXPECT_TRUE(h.trashFiles().isEmpty());
        EXPECT_TRUE(h.trashInfos().isEmpty());

        // The journal says the same.
        journal.value().reset();
        OperationStore store(fixture.historyFile);
        CleanJournal::landInHistory(store, h.trashFolder());
        ASSERT_EQ(store.operations().size(), 1);
        EXPECT_EQ(store.operations().first().records.first().state, CleanRecord::State::failed);
    }
}

// Restoring into a folder swapped for a link right before the move back is refused.
TEST_F(CleanJournalTest, RestoreNeverFollowsALinkSwappedIntoTheDestination)
{
    home.writeFile(QStringLiteral("Library/Caches/app/data.bin"), "cache");
    const QString documents = home.makeFolder(QStringLiteral("Documents"));
    const JunkItem item = home.item(QStringLiteral("Library/Caches/app/data.bin"));
    const CleanerEngine engine = home.engine(activity);
    const CleanOperation cleaned = engine.execute(engine.makePlan({item}, {}), ScratchJournal());
    ASSERT_EQ(cleaned.trashedCount(), 1);

    // The parent folder went away with the item; a link to Documents takes its place after
    // the engine's own check, the way another program could.
    class SwappingFileManager : public CleanFileManager
    {
    public:
        using CleanFileManager::CleanFileManager;
        QString folder;
        QString target;
        std::optional<PlatformError> restoreFromTrash(const QString &trashedPath,
                                                      const QString &destination) const override
        {
            QDir(folder).removeRecursively();
            ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(folder).constData());
            return CleanFileManager::restoreFromTrash(trashedPath, destination);
        }
    };
    auto swapping = std::make_shared<SwappingFileManager>(Trash(home.trashFolder()));
    swapping->folder = home.path(QStringLiteral("Library/Caches/app"));
    swapping->target = documents;
    const CleanOperation restored = home.engine(activity, swapping).restore(cleaned, std::nullopt, ScratchJournal());
    EXPECT_EQ(restored.records[0].state, CleanRecord::State::failed);
    EXPECT_TRUE(QDir(documents).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    EXPECT_EQ(home.trashFiles(), QStringList{QStringLiteral("data.bin")});
}

// A recovered clean is dated from its journal's begin line; without one, from the file's time
// only when the history can store it. A date past year 9999 once kept the journal pending and
// made every later history save fail.
TEST_F(CleanJournalTest, ARecoveredCleanGetsADateTheHistoryCanStore)
{
    for (const bool keepBeginLine : {true, false}) {
        SCOPED_TRACE(keepBeginLine ? "with its begin line" : "begin line cut off");
        JournalFixture fixture;
        const QList<JunkItem> items = fixture.threeItems();
        const QDateTime started = QDateTime::currentDateTimeUtc().addSecs(-1);
        ASSERT_TRUE(fixture.cleanKilledAt(items, Moment::afterRename, 2));
        ASSERT_EQ(fixture.journals().size(), 1);
        const QString journalPath = Paths::join(Paths::parent(fixture.historyFile), fixture.journals().first());
        if (!keepBeginLine) {
            QFile file(journalPath);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            QByteArray content = file.readAll();
            content.remove(0, content.indexOf('\n') + 1);
            ASSERT_TRUE(file.resize(0));
            ASSERT_EQ(file.write(content), content.size());
            file.close();
        }
        // A touched file: past year 9999 where the file system keeps it (tmpfs, XFS, Btrfs),
        // the latest it can hold elsewhere.
        const struct timespec times[2] = {{300000000000, 0}, {300000000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(journalPath).constData(), times, 0), 0);

        OperationStore store(fixture.historyFile);
        EXPECT_TRUE(CleanJournal::landInHistory(store, fixture.home.trashFolder()).isEmpty());
        EXPECT_TRUE(fixture.journals().isEmpty());
        ASSERT_EQ(store.operations().size(), 1);
        const QDateTime date = store.operations().first().date;
        EXPECT_TRUE(CleanHistoryFormat::dateText(date)) << date.toString(Qt::ISODate).toStdString();
        if (keepBeginLine) {
            EXPECT_GE(date, started);
            EXPECT_LE(date, QDateTime::currentDateTimeUtc());
        }
        // Later saves still work.
        CleanOperation later = store.operations().first();
        later.id = QUuid::createUuid();
        store.append(later);
        EXPECT_EQ(OperationStore(fixture.historyFile).operations().size(), 2);
    }
}

// Recovery removes only the info files its own cut-off moves left: another program's orphan
// (another path, or ours but from before the clean) stays, however many records there are.
TEST_F(CleanJournalTest, RecoveryRemovesOnlyTheOrphanInfoFilesOfItsOwnMoves)
{
    const QList<JunkItem> items = threeItems();
    const QString infoFolder = Paths::join(home.trashFolder(), QStringLiteral("info"));
    ASSERT_TRUE(QDir().mkpath(infoFolder));
    const auto writeInfo = [&](const QString &name, const QString &original, const QDateTime &date) {
        QFile info(Paths::join(infoFolder, name + QStringLiteral(".trashinfo")));
        ASSERT_TRUE(info.open(QIODevice::WriteOnly));
        info.write("[Trash Info]\nPath=" + QUrl::toPercentEncoding(original, "/")
                   + "\nDeletionDate=" + date.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toUtf8() + "\n");
    };
    const QDateTime now = QDateTime::currentDateTime();
    writeInfo(QStringLiteral("elsewhere"), QStringLiteral("/elsewhere/a.bin"), now);
    writeInfo(QStringLiteral("ours-but-old"), items[0].url, now.addDays(-1));

    ASSERT_TRUE(cleanKilledAt(items, Moment::afterInfoFile, 1));
    ASSERT_EQ(home.trashInfos().size(), 3);

    OperationStore store(historyFile);
    CleanJournal::landInHistory(store, home.trashFolder());
    EXPECT_EQ(home.trashInfos(),
              (QStringList{QStringLiteral("elsewhere.trashinfo"), QStringLiteral("ours-but-old.trashinfo")}));
    EXPECT_TRUE(store.operations().isEmpty());
    for (const JunkItem &item : items)
        EXPECT_TRUE(QFileInfo::exists(item.url));
}

// A reserved name taken by another program's entry without an info file: the move went on to
// a second name and was cut off there. Recovery must not claim the other program's entry.
TEST_F(CleanJournalTest, RecoveryNeverClaimsAnotherProgramsEntryAtAReservedName)
{
    const QList<JunkItem> items = threeItems();
    const QString theirs = Paths::join(home.trashFolder(), QStringLiteral("files/a.bin"));
    ASSERT_TRUE(QDir().mkpath(Paths::parent(theirs)));
    {
        QFile file(theirs);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("theirs");
    }
    ASSERT_TRUE(cleanKilledAt(items, Moment::afterReservation, 2));

    OperationStore store(historyFile);
    EXPECT_TRUE(CleanJournal::landInHistory(store, home.trashFolder()).isEmpty());
    EXPECT_TRUE(store.operations().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(items[0].url));
    EXPECT_EQ(home.trashFiles(), QStringList{QStringLiteral("a.bin")});
    EXPECT_TRUE(home.trashInfos().isEmpty());
    QFile file(theirs);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "theirs");
}

// A move by the daemon into a Trash that cannot be looked at (its "files" a link to itself)
// stays unsettled while the bundle is gone from its place; a bundle still at its place
// moved nowhere; once the Trash can be read, its item and info file make the record trashed.
TEST_F(CleanJournalTest, AReservationInATrashThatCannotBeReadKeepsTheJournal)
{
    const QString trashFolder = home.trashFolder();
    const QString bundle = Paths::join(home.home(), QStringLiteral("Applications/Tool.app"));
    const QString aside = Paths::join(home.home(), QStringLiteral("aside.app"));
    const QString name = QStringLiteral("Tool-6F1E.app");
    ASSERT_TRUE(QDir().mkpath(bundle));
    ASSERT_TRUE(QDir(Paths::join(trashFolder, QStringLiteral("files"))).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(trashFolder));
    ASSERT_EQ(::symlink("files", QFile::encodeName(Paths::join(trashFolder, QStringLiteral("files"))).constData()), 0);
    CleanRecord record;
    record.id = QUuid::createUuid();
    record.originalPath = bundle;
    record.size = 4096;
    record.ruleID = QStringLiteral("app.uninstall");
    {
        auto journal = CleanJournal::begin(historyFile);
        ASSERT_TRUE(journal);
        ASSERT_FALSE(journal.value()->intendIrreversible(record));
        ASSERT_FALSE(journal.value()->reserved(record.id, trashFolder, name));
    }
    const auto recovered = [&] { return CleanJournal::recover(historyFile, home.trashFolder()); };

    ASSERT_TRUE(QDir().rename(bundle, aside));
    EXPECT_TRUE(recovered().isEmpty()) << "cannot tell";
    ASSERT_TRUE(QDir().rename(aside, bundle));
    ASSERT_EQ(recovered().size(), 1);
    EXPECT_TRUE(recovered().first().operation.records.isEmpty()) << "nothing moved";

    ASSERT_TRUE(QFile::remove(Paths::join(trashFolder, QStringLiteral("files"))));
    ASSERT_TRUE(QDir().mkpath(Paths::join(trashFolder, QStringLiteral("files"))));
    ASSERT_TRUE(QDir().mkpath(Paths::join(trashFolder, QStringLiteral("info"))));
    ASSERT_TRUE(QDir().rename(bundle, Paths::join(trashFolder, QStringLiteral("files/") + name)));
    QFile info(Paths::join(trashFolder, QStringLiteral("info/") + name + QStringLiteral(".trashinfo")));
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    info.write("[Trash Info]\nPath=" + QUrl::toPercentEncoding(bundle, "/") + "\nDeletionDate=2024-05-01T10:00:00\n");
    info.close();
    const auto landed = recovered();
    ASSERT_EQ(landed.size(), 1);
    ASSERT_EQ(landed.first().operation.records.size(), 1);
    EXPECT_EQ(landed.first().operation.records[0].state, CleanRecord::State::trashed);
    EXPECT_EQ(landed.first().operation.records[0].trashedPath,
              std::optional<QString>(Paths::join(trashFolder, QStringLiteral("files/") + name)));
}
