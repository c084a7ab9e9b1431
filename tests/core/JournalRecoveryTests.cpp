#include "Services/CleanJournal.h"

#include "Foundation/UuidText.h"
#include "Platform/FileStat.h"
#include "Platform/Paths.h"
#include "Platform/Trash.h"
#include "Services/CleanerEngine.h"
#include "Services/OperationStore.h"
#include "support/CleanerFixtures.h"
#include "support/ForkAlone.h"
#include "support/PlatformFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The moments at which a restore is cut off, as kill -9 would.
enum class Moment { beforeRename, betweenRenameAndInfoRemoval, afterMove, beforeHistorySave };

const char *momentName(Moment moment)
{
    switch (moment) {
    case Moment::beforeRename:
        return "before the rename";
    case Moment::betweenRenameAndInfoRemoval:
        return "between the rename and the info file's removal";
    case Moment::afterMove:
        return "after the move";
    case Moment::beforeHistorySave:
        return "before the history save";
    }
    return "";
}

// Kills the process at the n-th restore, at one moment of it.
class KillingFileManager : public CleanFileManager
{
public:
    using CleanFileManager::CleanFileManager;

    Moment moment = Moment::beforeHistorySave;
    int killOn = 0;
    mutable int seen = 0;

    std::optional<PlatformError> restoreFromTrash(const QString &trashedPath, const QString &destination) const override
    {
        const bool last = ++seen == killOn;
        if (last && moment == Moment::beforeRename)
            ::raise(SIGKILL);
        std::function<void()> renamed;
        if (last && moment == Moment::betweenRenameAndInfoRemoval)
            renamed = [] { ::raise(SIGKILL); };
        auto error = trash().restore(trashedPath, destination, renamed);
        if (last && moment == Moment::afterMove)
            ::raise(SIGKILL);
        return error;
    }
};

QStringList names(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

void writeInfo(const QString &trashFolder, const QString &name, const QString &path, const QDateTime &date)
{
    ASSERT_TRUE(QDir().mkpath(Paths::join(trashFolder, QStringLiteral("info"))));
    ASSERT_TRUE(QDir().mkpath(Paths::join(trashFolder, QStringLiteral("files"))));
    QFile info(Paths::join(trashFolder, QStringLiteral("info/") + name + QStringLiteral(".trashinfo")));
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    info.write("[Trash Info]\nPath=" + QUrl::toPercentEncoding(path, "/")
               + "\nDeletionDate=" + date.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toUtf8() + "\n");
}

struct RestoreFixture
{
    CleanerFixtureHome home;
    CleanerFakeActivity activity;
    QString historyFile = Paths::join(Paths::parent(home.trashFolder()), QStringLiteral("Corvane/operations.json"));
    QList<JunkItem> items;

    // Four items cleaned into the Trash and recorded in the history.
    CleanOperation cleanFour()
    {
        for (const char *name : {"one", "two", "three", "four"}) {
            const QString relative = QStringLiteral("Library/Caches/%1/data.bin").arg(QLatin1String(name));
            home.writeFile(relative, QByteArray(name));
            items.append(home.item(relative, QStringLiteral("rule.%1").arg(QLatin1String(name))));
        }
        const CleanerEngine engine = home.engine(activity);
        const CleanOperation operation = engine.execute(engine.makePlan(items, {}), ScratchJournal());
        EXPECT_EQ(operation.trashedCount(), 4);
        OperationStore(historyFile).append(operation);
        return operation;
    }

    QStringList restoreJournals() const
    {
        return QDir(Paths::parent(historyFile)).entryList({QStringLiteral("restore-*.journal")}, QDir::Files);
    }

    int itemsAtHome() const
    {
        int count = 0;
        for (const JunkItem &item : items)
            count += QFileInfo::exists(item.url) ? 1 : 0;
        return count;
    }
};

} // namespace

// A restore-all killed at each moment: the next start records exactly the items that are back
// as restored (the others stay restorable), leaves no orphan info file and no journal, and
// a second restore-all brings the rest.
TEST(RestoreJournal, AnInterruptedRestoreIsReconciledAtTheNextStart)
{
    struct Case
    {
        Moment moment;
        int n;
        int back; // items at home when the process died
    };
    const QList<Case> cases{
        {Moment::beforeRename, 1, 0},
        {Moment::beforeRename, 3, 2},
        {Moment::betweenRenameAndInfoRemoval, 1, 1},
        {Moment::betweenRenameAndInfoRemoval, 3, 3},
        {Moment::afterMove, 2, 2},
        {Moment::afterMove, 4, 4},
        {Moment::beforeHistorySave, 0, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << momentName(c.moment) << " " << c.n);
        RestoreFixture fixture;
        const CleanOperation cleaned = fixture.cleanFour();
        auto manager = std::make_shared<KillingFileManager>(Trash(fixture.home.trashFolder()));
        manager->moment = c.moment;
        manager->killOn = c.n;
        const CleanerEngine engine = fixture.home.engine(fixture.activity, manager);
        // A size line per trashed item (as if each were a folder), and one of another entry.
        const QString sizes = fixture.home.trashFolder() + QStringLiteral("/directorysizes");
        const auto sizeLine = [](const CleanRecord &record) {
            return "4096 1700000000 " + QUrl::toPercentEncoding(QFileInfo(*record.trashedPath).fileName()) + "\n";
        };
        const QByteArray other = "4096 1700000000 another\n";
        QByteArray lines;
        for (const CleanRecord &record : cleaned.records)
            lines += sizeLine(record);
        ASSERT_TRUE(platformWriteFile(sizes, lines + other));

        const pid_t child = forkAlone();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto journal = CleanJournal::beginRestore(fixture.historyFile);
            if (!journal)
                ::_exit(3);
            OperationStore store(fixture.historyFile);
            const QList<CleanOperation> restored = engine.restoreAll(store.operations(), *journal.value());
            if (c.moment == Moment::beforeHistorySave)
                ::raise(SIGKILL);
            ::_exit(restored.isEmpty() ? 4 : 0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        ASSERT_EQ(fixture.itemsAtHome(), c.back);
        ASSERT_EQ(fixture.restoreJournals().size(), 1);

        // The next start.
        OperationStore store(fixture.historyFile);
        EXPECT_TRUE(CleanJournal::landInHistory(store, fixture.home.trashFolder()).isEmpty());
        EXPECT_TRUE(fixture.restoreJournals().isEmpty());
        QStringList infoItems = fixture.home.trashInfos();
        for (QString &name : infoItems)
            name.chop(int(qstrlen(".trashinfo")));
        EXPECT_EQ(infoItems, fixture.home.trashFiles()); // no orphan info file
        ASSERT_EQ(store.operations().size(), 1);
        const CleanOperation landed = store.operations().first();
        EXPECT_EQ(landed.restoredCount(), c.back);
        EXPECT_EQ(landed.trashedCount(), 4 - c.back);
        // What is back has no size line left; what is still trashed keeps its own.
        QByteArray stillTrashed;
        for (const CleanRecord &record : landed.records) {
            if (record.state == CleanRecord::State::trashed)
                stillTrashed += sizeLine(record);
        }
        EXPECT_EQ(platformReadFile(sizes), stillTrashed + other);
        for (const CleanRecord &record : landed.records) {
            if (record.state == CleanRecord::State::restored) {
                ASSERT_TRUE(record.restoredPath);
                EXPECT_EQ(*record.restoredPath, record.originalPath);
                EXPECT_TRUE(QFileInfo::exists(record.originalPath));
            } else {
                ASSERT_EQ(record.state, CleanRecord::State::trashed);
                EXPECT_TRUE(QFileInfo::exists(*record.trashedPath));
            }
        }
        // The history as a fresh start reads it, and the rest comes back.
        OperationStore reopened(fixture.historyFile);
        ASSERT_EQ(reopened.operations(), store.operations());
        const CleanOperation rest = fixture.home.engine(fixture.activity)
                                        .restore(reopened.operations().first(), std::nullopt, ScratchJournal());
        EXPECT_EQ(rest.restoredCount(), 4);
        EXPECT_EQ(platformReadFile(sizes), other);
        EXPECT_EQ(fixture.itemsAtHome(), 4);
        EXPECT_TRUE(fixture.home.trashFiles().isEmpty());
        EXPECT_TRUE(fixture.home.trashInfos().isEmpty());
        EXPECT_EQ(cleaned.id, landed.id);
    }
}

// A restore whose item is not at its place after the cut (gone, or another file there) is no
// restore: the record stays as it was, and another program's info file is left alone.
TEST(RestoreJournal, RecoveryClaimsOnlyTheFileThatWasMoved)
{
    RestoreFixture fixture;
    const CleanOperation cleaned = fixture.cleanFour();
    auto manager = std::make_shared<KillingFileManager>(Trash(fixture.home.trashFolder()));
    manager->moment = Moment::betweenRenameAndInfoRemoval;
    manager->killOn = 2;
    const CleanerEngine engine = fixture.home.engine(fixture.activity, manager);
    const pid_t child = forkAlone();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto journal = CleanJournal::beginRestore(fixture.historyFile);
        if (!journal)
            ::_exit(4);
        engine.restore(cleaned, std::nullopt, *journal.value());
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    ASSERT_EQ(fixture.itemsAtHome(), 2);

    // The second item was replaced by another file meanwhile; another program's orphan sits
    // beside ours.
    ASSERT_TRUE(cleanerReplaceFile(fixture.items[1].url));
    writeInfo(fixture.home.trashFolder(), QStringLiteral("theirs.bin"), QStringLiteral("/elsewhere/theirs.bin"),
              QDateTime::currentDateTime());

    OperationStore store(fixture.historyFile);
    CleanJournal::landInHistory(store, fixture.home.trashFolder());
    const CleanOperation landed = store.operations().first();
    EXPECT_EQ(landed.records[0].state, CleanRecord::State::restored);
    EXPECT_EQ(landed.records[1].state, CleanRecord::State::trashed);
    EXPECT_EQ(landed.records[2].state, CleanRecord::State::trashed);
    EXPECT_TRUE(fixture.home.trashInfos().contains(QStringLiteral("theirs.bin.trashinfo")));
}

// A restore whose journal stops taking lines stops: what is not written ahead does not move
// and keeps its record.
TEST(RestoreJournal, AJournalThatBreaksStopsTheRemainingRestores)
{
    RestoreFixture fixture;
    const CleanOperation cleaned = fixture.cleanFour();
    std::shared_ptr<CleanJournal> journal = CleanJournal::beginRestore(fixture.historyFile).value();
    int journalFd = -1;
    for (const QFileInfo &entry :
         QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (entry.symLinkTarget() == journal->path())
            journalFd = entry.fileName().toInt();
    }
    ASSERT_GE(journalFd, 0);

    // After the first restore, the disk is full for the journal.
    class FullAfterFirst : public CleanFileManager
    {
    public:
        using CleanFileManager::CleanFileManager;
        int fd = -1;
        std::optional<PlatformError> restoreFromTrash(const QString &trashed, const QString &destination) const override
        {
            auto error = CleanFileManager::restoreFromTrash(trashed, destination);
            const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
            ::dup2(full, fd);
            ::close(full);
            return error;
        }
    };
    auto manager = std::make_shared<FullAfterFirst>(Trash(fixture.home.trashFolder()));
    manager->fd = journalFd;
    const CleanOperation restored =
        fixture.home.engine(fixture.activity, manager).restore(cleaned, std::nullopt, *journal);
    EXPECT_EQ(restored.records[0].state, CleanRecord::State::restored);
    for (int i : {1, 2, 3})
        EXPECT_EQ(restored.records[i], cleaned.records[i]);
    EXPECT_EQ(fixture.itemsAtHome(), 1);
}

namespace {

QByteArray journalLine(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace

// Recovery reads each info file once however many records it completes: 2,000 forged records
// cut off before their reservation against 1,000 info files without items.
TEST(JournalRecovery, CompletingManyRecordsReadsTheTrashOnce)
{
    CleanerFixtureHome home;
    const QString historyFile =
        Paths::join(Paths::parent(home.trashFolder()), QStringLiteral("Corvane/operations.json"));
    ASSERT_TRUE(QDir().mkpath(Paths::parent(historyFile)));
    const QDateTime begun = QDateTime::currentDateTimeUtc().addSecs(-60);
    QByteArray content = journalLine({{QStringLiteral("kind"), QStringLiteral("begin")},
                                      {QStringLiteral("operation"), uuidText(QUuid::createUuid())},
                                      {QStringLiteral("date"), CleanHistoryFormat::dateText(begun).value()}});
    constexpr int records = 2000;
    constexpr int infos = 1000;
    for (int i = 0; i < records; ++i) {
        CleanRecord record = CleanRecord::forItem(home.item(QStringLiteral("Library/Caches/item-%1").arg(i)));
        content += journalLine(
            {{QStringLiteral("kind"), QStringLiteral("intent")}, {QStringLiteral("record"), record.toJson()}});
    }
    QFile journal(
        Paths::join(Paths::parent(historyFile), QStringLiteral("clean-%1.journal").arg(uuidText(QUuid::createUuid()))));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.write(content);
    journal.close();
    // Half name our records' places (cut-off moves: removed), half another program's (kept).
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < infos; ++i) {
        const bool ours = i % 2 == 0;
        writeInfo(home.trashFolder(), QStringLiteral("info-%1").arg(i),
                  ours ? home.path(QStringLiteral("Library/Caches/item-%1").arg(i))
                       : QStringLiteral("/elsewhere/item-%1").arg(i),
                  now);
    }

    CleanJournal::Work work;
    OperationStore store(historyFile);
    EXPECT_TRUE(CleanJournal::landInHistory(store, home.trashFolder(), &work).isEmpty());
    EXPECT_EQ(work.infoFolderListings, 1);
    EXPECT_EQ(work.infoFilesRead, infos);
    EXPECT_LE(work.journalLines, records + 2);
    EXPECT_EQ(home.trashInfos().size(), infos / 2);
    EXPECT_TRUE(store.operations().isEmpty()); // nothing had moved
}

// Info files in a top-directory trash ($topdir/.Trash-UID, $topdir/.Trash/UID) record the
// place relative to the top directory: recovery matches them like the home trash's, removes
// the one its cut-off move reserved, and leaves another program's.
TEST(JournalRecovery, OrphanInfoFilesOfTopDirectoryTrashesAreCleared)
{
    for (const QString &trashName :
         {QStringLiteral(".Trash-%1").arg(::getuid()), QStringLiteral(".Trash/%1").arg(::getuid())}) {
        SCOPED_TRACE(trashName.toStdString());
        CleanerFixtureHome home;
        const QString top = home.path(QStringLiteral("volume"));
        const QString trashFolder = Paths::join(top, trashName);
        ASSERT_TRUE(QDir().mkpath(Paths::join(trashFolder, QStringLiteral("files"))));
        ASSERT_TRUE(QDir().mkpath(Paths::join(trashFolder, QStringLiteral("info"))));
        const QString item = home.writeFile(QStringLiteral("volume/docs/a.bin"), "a");
        writeInfo(trashFolder, QStringLiteral("theirs"), QStringLiteral("docs/theirs.bin"),
                  QDateTime::currentDateTime());
        const QString historyFile =
            Paths::join(Paths::parent(home.trashFolder()), QStringLiteral("Corvane/operations.json"));

        auto journal = CleanJournal::begin(historyFile);
        ASSERT_TRUE(journal);
        const CleanRecord record = CleanRecord::forItem(home.item(QStringLiteral("volume/docs/a.bin")));
        ASSERT_EQ(journal.value()->intend(record), std::nullopt);
        TrashMoveGuard guard;
        guard.reserved = [&](const QString &folder, const QString &name) -> std::optional<PlatformError> {
            if (auto error = journal.value()->reserved(record.id, folder, name))
                return error;
            throw std::runtime_error("cut off"); // nothing after this point runs
        };
        EXPECT_THROW(Trash(home.trashFolder()).moveIntoTrashFolder(item, trashFolder, top, guard), std::runtime_error);
        ASSERT_EQ(names(Paths::join(trashFolder, QStringLiteral("info"))).size(), 2);
        journal.value().reset();

        OperationStore store(historyFile);
        EXPECT_TRUE(CleanJournal::landInHistory(store, home.trashFolder()).isEmpty());
        EXPECT_EQ(names(Paths::join(trashFolder, QStringLiteral("info"))),
                  QStringList{QStringLiteral("theirs.trashinfo")});
        EXPECT_TRUE(QFileInfo::exists(item));
        EXPECT_TRUE(store.operations().isEmpty());
    }
}

// A name reserved in the journal whose file never arrived: the info file of that name is
// removed only when it names the record's own place; another program's info file that
// happens to carry the name (naming another place) stays.
TEST(JournalRecovery, AReservedNameKeepsAnotherPlacesInfoFile)
{
    CleanerFixtureHome home;
    const QString trashFolder = home.trashFolder();
    const QString historyFile = Paths::join(Paths::parent(trashFolder), QStringLiteral("Corvane/operations.json"));
    home.writeFile(QStringLiteral("Library/Caches/a/data.bin"), "a");
    const CleanRecord record = CleanRecord::forItem(home.item(QStringLiteral("Library/Caches/a/data.bin")));
    writeInfo(trashFolder, QStringLiteral("taken.bin"), QStringLiteral("/elsewhere/taken.bin"),
              QDateTime::currentDateTime());
    writeInfo(trashFolder, QStringLiteral("ours.bin"), record.originalPath, QDateTime::currentDateTime());

    auto journal = CleanJournal::begin(historyFile);
    ASSERT_TRUE(journal);
    ASSERT_EQ(journal.value()->intend(record), std::nullopt);
    ASSERT_EQ(journal.value()->reserved(record.id, trashFolder, QStringLiteral("taken.bin")), std::nullopt);
    ASSERT_EQ(journal.value()->reserved(record.id, trashFolder, QStringLiteral("ours.bin")), std::nullopt);
    journal.value().reset();

    OperationStore store(historyFile);
    EXPECT_TRUE(CleanJournal::landInHistory(store, trashFolder).isEmpty());
    EXPECT_EQ(home.trashInfos(), QStringList{QStringLiteral("taken.bin.trashinfo")});
    EXPECT_TRUE(store.operations().isEmpty());
}

// A restore cut off while the item still lies in the Trash: a hard link at the destination
// has the item's identity, but the item has not left the Trash, so it is not restored.
TEST(RestoreJournal, AnItemStillInTheTrashIsNotCountedAsRestored)
{
    RestoreFixture fixture;
    const CleanOperation cleaned = fixture.cleanFour();
    const CleanRecord &record = cleaned.records[0];
    ASSERT_TRUE(record.trashedPath);
    const auto inTrash = FileStat::info(*record.trashedPath);
    ASSERT_TRUE(inTrash);
    ASSERT_EQ(::link(QFile::encodeName(*record.trashedPath).constData(),
                     QFile::encodeName(record.originalPath).constData()),
              0);

    auto journal = CleanJournal::beginRestore(fixture.historyFile);
    ASSERT_TRUE(journal);
    ASSERT_EQ(journal.value()->restoring(cleaned.id, record, record.originalPath, inTrash->identity.device,
                                         inTrash->identity.inode),
              std::nullopt);
    journal.value().reset();

    OperationStore store(fixture.historyFile);
    CleanJournal::landInHistory(store, fixture.home.trashFolder());
    ASSERT_EQ(store.operations().size(), 1);
    EXPECT_EQ(store.operations().first().records[0].state, CleanRecord::State::trashed);
    EXPECT_TRUE(QFileInfo::exists(*record.trashedPath));
    EXPECT_TRUE(fixture.restoreJournals().isEmpty());
}
