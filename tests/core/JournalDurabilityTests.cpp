// The journal is durable when it says it is: each durable step is synced before the step it
// guards, and a failed sync refuses that step. Permanent deletions are written ahead and a
// cut-off one is completed at the next start.

#include "Services/CleanJournal.h"

#include "Platform/Paths.h"
#include "Services/TrashStore.h"
#include "support/PlatformFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Records every sync of the journals while it lives and fails those `fail` picks.
class RecordedSyncs
{
public:
    struct Sync
    {
        bool folder = false;
        bool stepDone = false; // what the step guards had already happened
    };

    explicit RecordedSyncs(std::function<bool()> stepDone = [] { return false; }) : m_stepDone(std::move(stepDone))
    {
        m_previous = CleanJournal::replaceSync([this](int, bool folder) {
            syncs.push_back({folder, m_stepDone()});
            return fail && fail(syncs.back()) ? EIO : 0;
        });
    }
    ~RecordedSyncs() { CleanJournal::replaceSync(std::move(m_previous)); }
    RecordedSyncs(const RecordedSyncs &) = delete;
    RecordedSyncs &operator=(const RecordedSyncs &) = delete;

    std::vector<Sync> syncs;
    std::function<bool(const Sync &)> fail;

private:
    std::function<bool()> m_stepDone;
    CleanJournal::Sync m_previous;
};

struct stat lstatOf(const QString &path)
{
    struct stat info
    { };
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

bool exists(const QString &path)
{
    struct stat info
    { };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

class JournalDurability : public ::testing::Test
{
protected:
    QTemporaryDir root;
    QString history = root.filePath(QStringLiteral("data/Corvane/operations.json"));
    QString trash = root.filePath(QStringLiteral("data/Trash"));

    void SetUp() override
    {
        QDir().mkpath(trash + QStringLiteral("/files"));
        QDir().mkpath(trash + QStringLiteral("/info"));
    }

    // An entry of the Trash with its info file; its item listed as the Trash page lists it.
    TrashItem trashed(const QString &name, const QByteArray &content = "content")
    {
        EXPECT_TRUE(platformWriteFile(trash + QStringLiteral("/files/") + name, content));
        EXPECT_TRUE(platformWriteFile(trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo"),
                                      "[Trash Info]\nPath=/home/user/" + name.toUtf8()
                                          + "\nDeletionDate=2024-05-01T10:00:00\n"));
        for (const TrashItem &item : TrashStore::list(trash + QStringLiteral("/files")).items) {
            if (item.name() == name)
                return item;
        }
        ADD_FAILURE() << "not listed: " << name.toStdString();
        return {};
    }

    QStringList journals() const
    {
        return QDir(Paths::parent(history)).entryList({QStringLiteral("*.journal")}, QDir::Files);
    }
};

} // namespace

// Creating a journal of each kind syncs its first line and then the folder before it returns;
// a failure of either sync refuses the journal and leaves no file behind.
TEST_F(JournalDurability, CreatingAJournalSyncsItsLineAndItsFolder)
{
    using Begin = Expected<std::shared_ptr<CleanJournal>, PlatformError> (*)(const QString &);
    const std::pair<const char *, Begin> kinds[] = {
        {"clean", &CleanJournal::begin},
        {"restore", &CleanJournal::beginRestore},
        {"deletion", &CleanJournal::beginDeletion},
    };
    for (const auto &[name, begin] : kinds) {
        SCOPED_TRACE(name);
        {
            RecordedSyncs recorded;
            auto journal = begin(history);
            ASSERT_TRUE(journal);
            ASSERT_EQ(recorded.syncs.size(), 2u);
            EXPECT_FALSE(recorded.syncs[0].folder);
            EXPECT_TRUE(recorded.syncs[1].folder);
            journal.value()->discard();
        }
        for (const bool failFolder : {false, true}) {
            RecordedSyncs recorded;
            recorded.fail = [failFolder](const RecordedSyncs::Sync &sync) { return sync.folder == failFolder; };
            EXPECT_FALSE(begin(history));
            EXPECT_TRUE(journals().isEmpty()) << journals().join(QLatin1Char(' ')).toStdString();
        }
    }
}

// Each line the header calls durable is synced before its call returns, and a failed sync is
// that call's error: the step it guards must not start.
TEST_F(JournalDurability, EachDurableLineIsSyncedAndAFailedSyncRefusesIt)
{
    CleanRecord record;
    record.id = QUuid::createUuid();
    record.originalPath = root.filePath(QStringLiteral("home/a.bin"));
    record.trashedPath = trash + QStringLiteral("/files/a.bin");
    record.state = CleanRecord::State::removed;
    struct Case
    {
        const char *name;
        std::function<std::optional<PlatformError>(CleanJournal &)> write;
    };
    const Case cases[] = {
        {"an irreversible intent", [&](CleanJournal &j) { return j.intendIrreversible(record); }},
        {"a reservation", [&](CleanJournal &j) { return j.reserved(record.id, trash, QStringLiteral("a.bin")); }},
        {"a restore",
         [&](CleanJournal &j) { return j.restoring(QUuid::createUuid(), record, record.originalPath, 1, 2); }},
        {"a deletion", [&](CleanJournal &j) { return j.deleting(trash, "a.bin", 1, 2, 3); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool failing : {false, true}) {
            auto journal = CleanJournal::beginDeletion(history);
            ASSERT_TRUE(journal);
            RecordedSyncs recorded;
            recorded.fail = [failing](const RecordedSyncs::Sync &) { return failing; };
            const auto error = c.write(*journal.value());
            ASSERT_EQ(recorded.syncs.size(), 1u);
            EXPECT_FALSE(recorded.syncs[0].folder);
            EXPECT_EQ(error.has_value(), failing);
            journal.value()->discard();
        }
    }
}

// A permanent deletion syncs each entry's line while the entry is still there; when that sync
// fails nothing is deleted and every entry says why.
TEST_F(JournalDurability, ADeletionSyncsEachEntryBeforeItGoesAndRefusesWhenItCannot)
{
    const QString files = trash + QStringLiteral("/files");
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "failing" : "syncing");
        const QList<TrashItem> items{trashed(QStringLiteral("a.bin")), trashed(QStringLiteral("b.bin"))};
        auto journal = CleanJournal::beginDeletion(history);
        ASSERT_TRUE(journal);
        int index = 0;
        RecordedSyncs recorded([&] { return !exists(items[index].url); });
        recorded.fail = [&](const RecordedSyncs::Sync &) { return failing; };
        QList<TrashStore::Removal> removals;
        {
            // Which entry the next sync guards: the one after those already synced.
            removals = TrashStore::remove(items, files, *journal.value(), [&](const TrashStore::RemovalProgress &p) {
                index = std::min(p.entriesDone, 1);
            });
        }
        ASSERT_EQ(removals.size(), 2);
        if (!failing) {
            ASSERT_EQ(recorded.syncs.size(), 2u);
            for (const RecordedSyncs::Sync &sync : recorded.syncs)
                EXPECT_FALSE(sync.stepDone) << "synced after its entry went";
            EXPECT_TRUE(removals[0].removed && removals[1].removed);
        } else {
            for (const TrashStore::Removal &removal : removals) {
                EXPECT_FALSE(removal.removed);
                ASSERT_TRUE(removal.error);
                EXPECT_TRUE(exists(removal.item.url));
                EXPECT_TRUE(
                    exists(trash + QStringLiteral("/info/") + removal.item.name() + QStringLiteral(".trashinfo")));
            }
        }
        journal.value()->discard();
        for (const TrashItem &item : items) {
            ::unlink(QFile::encodeName(item.url).constData());
            ::unlink(QFile::encodeName(trash + QStringLiteral("/info/") + item.name() + QStringLiteral(".trashinfo"))
                         .constData());
        }
    }
}

// A deletion cut off is completed at the next start: an entry that went loses its info file,
// an entry still there keeps it, an info file put there since (another inode) stays, and
// the journal goes.
TEST_F(JournalDurability, ACutOffDeletionIsCompletedAtTheNextStart)
{
    const TrashItem gone = trashed(QStringLiteral("gone.bin"));
    const TrashItem kept = trashed(QStringLiteral("kept.bin"));
    const TrashItem replaced = trashed(QStringLiteral("replaced.bin"));
    const auto infoOf = [&](const TrashItem &item) {
        return trash + QStringLiteral("/info/") + item.name() + QStringLiteral(".trashinfo");
    };
    {
        auto journal = CleanJournal::beginDeletion(history);
        ASSERT_TRUE(journal);
        for (const TrashItem &item : {gone, kept, replaced}) {
            const struct stat entry = lstatOf(item.url);
            ASSERT_FALSE(journal.value()->deleting(trash, item.nameBytes(), quint64(entry.st_dev),
                                                   quint64(entry.st_ino), quint64(lstatOf(infoOf(item)).st_ino)));
        }
        // Cut off: two entries went without their info files; one of those info files was
        // then replaced by a new one.
        ASSERT_EQ(::unlink(QFile::encodeName(gone.url).constData()), 0);
        ASSERT_EQ(::unlink(QFile::encodeName(replaced.url).constData()), 0);
        const QString other = infoOf(replaced) + QStringLiteral(".new");
        ASSERT_TRUE(platformWriteFile(other, "[Trash Info]\nPath=/home/user/other\n"));
        ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(infoOf(replaced)).constData()), 0);
    } // the journal is left as a killed program leaves it

    CleanJournal::recoverDeletions(history);
    EXPECT_FALSE(exists(infoOf(gone)));
    EXPECT_TRUE(exists(kept.url));
    EXPECT_TRUE(exists(infoOf(kept)));
    EXPECT_TRUE(exists(infoOf(replaced)));
    EXPECT_TRUE(journals().isEmpty()) << journals().join(QLatin1Char(' ')).toStdString();
}
