/*
 * Drives the model of the duplicate files page from its start out of the cache through searching,
 * cancelling and selecting to moving copies to the Trash. The fixture builds the model from an
 * environment whose search is a FakeSearch, which answers per root and can be held in mid-run,
 * while keepers, copies and the cache are real files in temporary folders. A typical test writes a
 * set, lets the fake search report it, waits for the end and then compares the model's lists and
 * message with the cache file and the disk. Cleans are recorded through MoveRig, where the tests
 * look them up. The last test runs the model inside the preview shell.
 */
#include "ViewModels/DuplicateFilesModel.h"

#include "testkit/ShellPreview.h"
#include "Platform/Paths.h"
#include "Services/DuplicateResultCache.h"
#include "Foundation/Formatting.h"
#include "Foundation/TextFormat.h"
#include "support/CleanerFixtures.h"
#include "support/DuplicateFixtures.h"
#include "support/EventDrain.h"
#include "support/MoveRig.h"
#include "support/PlatformFixtures.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QMutex>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWaitCondition>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int waitLimit = 30'000; // ms; only a ceiling for a hung test, never a measurement
constexpr qint64 setSize = 40'000;

// A search that answers per first root, and can be held until released.
struct FakeSearch
{
    // Guards the held flag, which the test flips while run() reads it on the search's own thread.
    QMutex mutex;
    QWaitCondition changed;
    bool held = false;
    // When set, a cancelled search still waits for release() and then returns its full outcome,
    // which produces a late delivery that the model has to drop.
    bool ignoresCancel = false;
    // Counts the searches that really started, so a scan() the model ignored can be told from one
    // it ran.
    int calls = 0;
    int visits = 0; // entries announced before the search holds
    // Keyed by the first root. A root without an entry gives an empty outcome, which stands for a
    // search that found nothing.
    QHash<QString, ScanOutcome> outcomes;

    ScanOutcome run(const QStringList &roots, const ScanHooks &hooks)
    {
        QMutexLocker lock(&mutex);
        ++calls;
        for (int i = 0; i < visits; ++i)
            hooks.visit();
        // Cancelling does not wake the condition, so the wait ends after at most 5 ms and the loop
        // asks the hook again. The mutex is free during the wait, which is what allows release()
        // to get in.
        while (held && (ignoresCancel || !hooks.cancelled()))
            changed.wait(&mutex, 5);
        if (!ignoresCancel && hooks.cancelled())
            return {};
        return outcomes.value(roots.value(0));
    }
    void hold()
    {
        QMutexLocker lock(&mutex);
        held = true;
    }
    void release()
    {
        QMutexLocker lock(&mutex);
        held = false;
        // Wakes all held searches at once, since a cancelled one and its successor can be waiting
        // together.
        changed.wakeAll();
    }
};

// Fails every move to the Trash.
class RefusingFileManager : public CleanFileManager
{
public:
    using CleanFileManager::CleanFileManager;
    Expected<std::optional<QString>, PlatformError> moveToTrash(const QString &) const override
    {
        // Reports an error and leaves the file where it is, so a clean counts the item as
        // attempted but not trashed.
        return Unexpected{PlatformError(QStringLiteral("NSCocoaErrorDomain"), 513, QStringLiteral("不允许移动"))};
    }
    // The clean engine moves through the guarded call.
    Expected<std::optional<QString>, PlatformError> moveToTrashGuarded(const QString &path,
                                                                       const TrashMoveGuard &) const override
    {
        return moveToTrash(path);
    }
};

// Keeps the order of the items, so comparing two results also checks their order.
QStringList pathsOf(const QList<JunkItem> &items)
{
    QStringList paths;
    for (const JunkItem &item : items)
        paths.append(item.url);
    return paths;
}

// A file that is missing or cannot be opened reads as empty, so comparing with earlier content
// also notices a deleted file.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class DuplicateFilesModelTest : public ::testing::Test
{
protected:
    // Being declared first makes it the last member destroyed, so it outlives the fixture folders
    // and the fake search below.
    MoveRig moves; // goes last
    CleanerFixtureHome fixture;
    QTemporaryDir data;
    // Shared with the closure in the model's environment, so a search that is still running keeps
    // the object alive on its own.
    std::shared_ptr<FakeSearch> search = std::make_shared<FakeSearch>();
    // Null means the fixture's own file manager. A test that wants another one has to set this
    // before it calls makeModel().
    std::shared_ptr<const CleanFileManager> fileManager;

    QString cacheFile() const { return data.filePath("Corvane/duplicate-results.json"); }
    QString at(const QString &relative) const { return fixture.path(relative); }

    // Builds a model on the fixture's folders. True or false fixes the use of the cache, while
    // nullopt leaves the decision to the model, which then also looks at the process environment.
    std::unique_ptr<DuplicateFilesModel> makeModel(std::optional<bool> cache = true)
    {
        DuplicateFilesModel::Environment environment;
        environment.home = fixture.home();
        environment.cacheFileURL = cacheFile();
        environment.cacheEnabled = cache;
        environment.fileManager = fileManager ? fileManager : fixture.fileManager();
        // The providers report nothing running, so the applications open on the test machine
        // cannot change which copies may be cleaned.
        environment.providers.runningApps = [] { return QSet<QString>(); };
        environment.providers.developerActivity = [] { return DeveloperCachePolicy::Activity{{}, QSet<QString>()}; };
        environment.providers.aiActivity = [] {
            return AIToolCachePolicy::Activity{{}, QList<AIToolCachePolicy::ProcessSignature>()};
        };
        environment.runningApps = [] { return QSet<QString>(); };
        // Copies the shared pointer into the closure, which therefore does not depend on the
        // fixture object.
        environment.search = [search = search](const QStringList &roots, const ScanHooks &hooks) {
            return search->run(roots, hooks);
        };
        // Goes through the fixture, so a model may start cleans only while the fixture exists.
        environment.beginMove = [this] { return moves.models->clean.beginJournaledMove(); };
        return std::make_unique<DuplicateFilesModel>(environment);
    }

    // Writes one kept file and its copies and returns items for the copies only. Each item names
    // its keeper in relatedPath.
    QList<JunkItem> writeSet(const QString &keeper, const QStringList &copies, quint32 seed)
    {
        return duplicatesWriteSet(fixture.home(), keeper, copies, setSize, seed);
    }

    // A finished search of "root" that found these copies.
    void searchFinds(DuplicateFilesModel &model, const QList<JunkItem> &items, const QList<ScanWarning> &warnings = {})
    {
        // Replaces the outcome of an earlier call for the same root. The assertion at the end
        // leaves only this helper when it fails, and the calling test goes on.
        search->outcomes.insert(QStringLiteral("/root"), ScanOutcome{items, warnings});
        model.scan({QStringLiteral("/root")});
        model.waitForScan();
        ASSERT_EQ(model.phase(), DuplicateFilesModel::Finished);
    }

    QSet<QUuid> idsOf(const QList<JunkItem> &items) const
    {
        QSet<QUuid> ids;
        for (const JunkItem &item : items)
            ids.insert(item.id);
        return ids;
    }
};

} // namespace

// --- Creation and the cache

TEST_F(DuplicateFilesModelTest, StartsFromTheCacheWhenCopiesAndKeepersRemain)
{
    const QList<JunkItem> set = writeSet("Projects/keep.bin", {"Downloads/a.bin", "Downloads/b.bin"}, 1);
    ASSERT_TRUE(DuplicateResultCache::save(cacheFile(), set, QDateTime::currentDateTimeUtc()));
    // These exact bytes are the reference for the rest of the test, where no model may rewrite the
    // file.
    const QByteArray stored = readAll(cacheFile());

    {
        auto model = makeModel();
        EXPECT_EQ(model->phase(), DuplicateFilesModel::Finished);
        EXPECT_EQ(pathsOf(model->items()), pathsOf(set));
        EXPECT_TRUE(model->selection().isEmpty());
        EXPECT_FALSE(model->lastMessage().has_value());
        EXPECT_EQ(model->groupCount(), 1);
    }
    // Launching never writes.
    EXPECT_EQ(readAll(cacheFile()), stored);

    // Off: neither read at creation nor written after a search.
    {
        auto model = makeModel(false);
        // The stored rows are still valid here, so an idle, empty model shows that the file was
        // not read.
        EXPECT_EQ(model->phase(), DuplicateFilesModel::Idle);
        EXPECT_EQ(model->itemCount(), 0);
        // An empty result would replace the stored rows if the model wrote its cache, so unchanged
        // bytes afterwards prove that it did not.
        searchFinds(*model, {});
    }
    EXPECT_EQ(readAll(cacheFile()), stored);

    // The environment variable switches it off too.
    qputenv("XCTestConfigurationFilePath", "/x");
    {
        auto model = makeModel(std::nullopt);
        EXPECT_FALSE(model->cacheEnabled());
        EXPECT_EQ(model->itemCount(), 0);
        searchFinds(*model, {});
    }
    // The variable applies to the whole process and would otherwise reach later tests.
    qunsetenv("XCTestConfigurationFilePath");
    EXPECT_EQ(readAll(cacheFile()), stored);

    // Once every kept file is gone, nothing is offered again.
    QFile::remove(*set.first().relatedPath);
    // Both copies are still on disk, but with their keeper gone, cleaning them would remove the
    // last ones. The rows are only withheld, and the cache file stays as it was.
    auto model = makeModel();
    EXPECT_EQ(model->phase(), DuplicateFilesModel::Idle);
    EXPECT_EQ(model->itemCount(), 0);
    EXPECT_EQ(readAll(cacheFile()), stored);
}

// A result that an earlier version kept in the data folder is shown at the first start and
// moves to the cache folder.
TEST_F(DuplicateFilesModelTest, StartsFromAnOldCacheAndMovesIt)
{
    const QList<JunkItem> set = writeSet("Projects/keep.bin", {"Downloads/a.bin"}, 2);
    QTemporaryDir folders;
    // Both overrides have to be in place before the old location is asked for and before the model
    // is created, since the paths follow from these variables.
    PlatformScopedEnvironment cacheHome("XDG_CACHE_HOME", folders.filePath("cache"));
    PlatformScopedEnvironment dataHome("XDG_DATA_HOME", folders.filePath("share"));
    const QString legacy = DuplicateResultCache::legacyFileURL();
    ASSERT_TRUE(DuplicateResultCache::save(legacy, set, QDateTime::currentDateTimeUtc()));
    const QByteArray stored = readAll(legacy);

    // Built by hand instead of with makeModel(), because cacheFileURL has to stay unset for the
    // model to use its standard locations.
    DuplicateFilesModel::Environment environment;
    environment.home = fixture.home();
    environment.cacheEnabled = true;
    environment.search = [search = search](const QStringList &roots, const ScanHooks &hooks) {
        return search->run(roots, hooks);
    };
    DuplicateFilesModel model(environment);
    EXPECT_EQ(model.phase(), DuplicateFilesModel::Finished);
    EXPECT_EQ(pathsOf(model.items()), pathsOf(set));
    EXPECT_FALSE(QFile::exists(legacy));
    // The bytes are identical, so the old result was moved as it stood and not encoded again.
    EXPECT_EQ(readAll(folders.filePath("cache/Corvane/duplicate-results.json")), stored);
}

// --- Search

TEST_F(DuplicateFilesModelTest, SearchClearsAtOnceAndPublishesItsOutcome)
{
    const QList<JunkItem> first = writeSet("Projects/one.bin", {"Downloads/one.bin"}, 1);
    auto model = makeModel();
    // The testers follow both models through the resets and row changes below. In this mode they
    // log an inconsistency as a warning and do not fail the test.
    QAbstractItemModelTester itemsTester(model->itemModel(), QAbstractItemModelTester::FailureReportingMode::Warning);
    QAbstractItemModelTester groupsTester(model->groupModel(), QAbstractItemModelTester::FailureReportingMode::Warning);

    // Without roots there is nothing to search: the phase stays idle and the search function is
    // not called.
    model->scan({});
    EXPECT_EQ(model->phase(), DuplicateFilesModel::Idle);
    EXPECT_EQ(search->calls, 0);

    searchFinds(*model, first, {ScanWarning{QUuid::createUuid(), "/root", "无法读取"}});
    EXPECT_EQ(pathsOf(model->items()), pathsOf(first));
    EXPECT_EQ(model->lastMessage(), QStringLiteral("无法读取"));
    EXPECT_EQ(DuplicateResultCache::load(cacheFile())->size(), 1);
    // Selects the copy so that the next search has a selection to clear.
    model->selectAll();

    // Held before the scan starts, so the cleared state can be checked while the search is certain
    // to be still running.
    search->hold();
    model->scan({QStringLiteral("/other")});
    EXPECT_EQ(model->phase(), DuplicateFilesModel::Scanning);
    EXPECT_EQ(model->itemCount(), 0);
    EXPECT_TRUE(model->selection().isEmpty());
    EXPECT_FALSE(model->hasLastMessage());
    model->scan({QStringLiteral("/root")}); // ignored while searching
    model->scan({});
    EXPECT_EQ(model->phase(), DuplicateFilesModel::Scanning);

    // A search that finds nothing still finishes, and rewrites the cache without rows.
    search->release();
    model->waitForScan();
    // One call for /root and one for /other. The two requests made during the search added none.
    EXPECT_EQ(search->calls, 2);
    EXPECT_EQ(model->phase(), DuplicateFilesModel::Finished);
    EXPECT_EQ(model->itemCount(), 0);
    EXPECT_FALSE(model->hasLastMessage());
    // Decoding the raw bytes separates a valid cache without rows from a missing or unreadable
    // file, which would give no value.
    const auto cached = DuplicateResultCache::decode(readAll(cacheFile()));
    ASSERT_TRUE(cached.has_value());
    EXPECT_TRUE(cached->items.isEmpty());
}

TEST_F(DuplicateFilesModelTest, CancelledSearchIsNeverPublished)
{
    const QList<JunkItem> abandoned = writeSet("Projects/one.bin", {"Downloads/one.bin"}, 1);
    const QList<JunkItem> newer = writeSet("Projects/two.bin", {"Downloads/two.bin"}, 2);
    search->outcomes.insert("/abandoned", ScanOutcome{abandoned, {}});
    search->outcomes.insert("/newer", ScanOutcome{newer, {}});
    search->ignoresCancel = true; // the abandoned search delivers late
    auto model = makeModel();
    QSignalSpy finished(model.get(), &DuplicateFilesModel::scanFinished);

    search->hold();
    model->scan({"/abandoned"});
    model->cancelScan();
    EXPECT_EQ(model->phase(), DuplicateFilesModel::Idle);
    EXPECT_EQ(model->itemCount(), 0);
    // The abandoned search is still held at this point, so two searches exist side by side and
    // release() frees both.
    model->scan({"/newer"});
    search->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->phase() == DuplicateFilesModel::Finished; }, waitLimit));
    drainPool(); // the abandoned search ends and delivers late
    EXPECT_EQ(pathsOf(model->items()), pathsOf(newer));
    // Only the newer search may announce its end, although both ran to completion.
    EXPECT_EQ(finished.count(), 1);

    // Cancelling after a search keeps what it found.
    model->toggle(model->items().first().id);
    // With no search running, cancelling just sets the phase back to idle. The copy and its
    // selection stay.
    model->cancelScan();
    EXPECT_EQ(model->phase(), DuplicateFilesModel::Idle);
    EXPECT_EQ(model->itemCount(), 1);
    EXPECT_EQ(model->selectedCount(), 1);

    // A cancelled search writes nothing.
    const QByteArray stored = readAll(cacheFile());
    // Now the fake answers a cancelled run with an empty outcome. Were that treated as a result,
    // it would overwrite the stored row.
    search->ignoresCancel = false;
    search->hold();
    model->scan({"/abandoned"});
    model->cancelScan();
    search->release();
    model->waitForScan();
    EXPECT_EQ(readAll(cacheFile()), stored);
}

TEST_F(DuplicateFilesModelTest, ProgressCountsVisitedEntriesOfTheCurrentSearchOnly)
{
    const QList<JunkItem> found = writeSet("Projects/one.bin", {"Downloads/one.bin"}, 1);
    search->outcomes.insert("/root", ScanOutcome{found, {}});
    // The fake announces these entries before it holds, so the counts are on their way while the
    // search cannot finish.
    search->visits = 3;
    auto model = makeModel(false);
    QSignalSpy progress(model.get(), &DuplicateFilesModel::progressChanged);

    // Every count reaches the page while the search still runs (coalesced, not lost).
    search->hold();
    model->scan({"/root"});
    // Has to be checked before the release, because the counter goes back to 0 when the search
    // ends.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->scannedEntries() == 3; }, waitLimit));
    search->release();
    model->waitForScan();
    EXPECT_EQ(model->phase(), DuplicateFilesModel::Finished);
    EXPECT_EQ(model->scannedEntries(), 0);
    EXPECT_GE(progress.count(), 3); // reset, at least one count, reset

    // A cancelled search's counts are never shown.
    search->ignoresCancel = true;
    // The fake announces its three entries without asking whether it was cancelled, so counts for
    // an abandoned search really do arrive.
    search->hold();
    model->scan({"/root"});
    model->cancelScan();
    EXPECT_EQ(model->scannedEntries(), 0);
    search->release();
    drainPool(); // its counts and its end are delivered late
    EXPECT_EQ(model->scannedEntries(), 0);
    EXPECT_EQ(model->phase(), DuplicateFilesModel::Idle);
}

// --- Places and selection

TEST_F(DuplicateFilesModelTest, CopiesAreCleanableProtectedOrShownNowhere)
{
    const QString keeper = fixture.writeFile("Projects/keep.bin", QByteArray(setSize, 'k'));
    QTemporaryDir outside;
    // One copy for each kind of place: 0 in Downloads, 1 in Documents, 2 directly in the home
    // folder, 3 outside it, and 4 in Downloads without a keeper. Only 0 and 4 are cleanable and
    // only 1 is protected, while 2 and 3 appear in neither list.
    const QList<JunkItem> items{
        duplicatesCopyItem(fixture.writeFile("Downloads/a.bin", QByteArray(setSize, 'k')), keeper),
        duplicatesCopyItem(fixture.writeFile("Documents/b.bin", QByteArray(setSize, 'k')), keeper),
        duplicatesCopyItem(fixture.writeFile("c.bin", QByteArray(setSize, 'k')), keeper),
        duplicatesCopyItem(duplicatesWriteFile(outside.filePath("d.bin"), QByteArray(setSize, 'k')), keeper),
        duplicatesCopyItem(fixture.writeFile("Downloads/lone.bin", QByteArray(setSize, 'k')), QString()),
    };
    auto model = makeModel();
    searchFinds(*model, items);

    EXPECT_EQ(pathsOf(model->cleanableItems()), (QStringList{items[0].url, items[4].url}));
    EXPECT_EQ(pathsOf(model->protectedItems()), QStringList{items[1].url});
    EXPECT_EQ(model->cleanableCount(), 2);
    EXPECT_EQ(model->protectedCount(), 1);
    EXPECT_EQ(model->groupCount(), 2); // the kept file's group and the copy without one
    EXPECT_EQ(model->protectedGroupModel()->count(), 1);
    qint64 total = 0;
    for (const JunkItem &item : items)
        total += item.allocatedSize;
    // The total covers all five copies, including the two that neither list shows.
    EXPECT_EQ(model->totalBytes(), total);

    QAbstractItemModelTester copiesTester(model->groupModel()->copies(0),
                                          QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy selection(model.get(), &DuplicateFilesModel::selectionChanged);
    const QString id = model->groupModel()->copyIDs().first();
    model->toggle(id);
    EXPECT_TRUE(model->isSelected(id));
    EXPECT_TRUE(model->groupModel()
                    ->copies(0)
                    ->data(model->groupModel()->copies(0)->index(0), DuplicateCopyListModel::SelectedRole)
                    .toBool());
    model->toggle(id);
    EXPECT_TRUE(model->selection().isEmpty());
    // One signal for each of the two toggles.
    EXPECT_EQ(selection.count(), 2);

    // Only what the clean moves is chosen and counted: a protected copy, one outside the
    // places shown and an id that matches no item are not.
    model->selectAll();
    EXPECT_EQ(pathsOf(model->selectedItems()), (QStringList{items[0].url, items[4].url}));
    EXPECT_EQ(model->selectedBytes(), items[0].allocatedSize + items[4].allocatedSize);
    // Grows to six ids, the five copies and a random one, of which setSelection() keeps the two
    // cleanable ones.
    QSet<QUuid> everything = model->selection();
    for (const JunkItem &item : items)
        everything.insert(item.id);
    everything.insert(QUuid::createUuid());
    model->setSelection(everything);
    EXPECT_EQ(model->selectedCount(), 2);
    model->clearSelection();
    // Toggling goes through the same filter as setSelection(), so none of these three can be
    // selected one by one either.
    for (const int unmovable : {1, 2, 3})
        model->toggle(items[unmovable].id);
    EXPECT_FALSE(model->hasSelection());
    model->selectAll();
    model->clearSelection();
    EXPECT_FALSE(model->hasSelection());
}

// --- The normal clean

TEST_F(DuplicateFilesModelTest, NormalCleanMovesSelectedCopiesAndRecordsThem)
{
    const QList<JunkItem> ordinary = writeSet("Projects/keep.bin", {"Downloads/a.bin", "Downloads/b.bin"}, 1);
    const QList<JunkItem> guarded = writeSet("Projects/doc.bin", {"Documents/doc.bin"}, 2);
    const QList<JunkItem> left = writeSet("Projects/left.bin", {"Downloads/left.bin"}, 3);
    auto model = makeModel();
    searchFinds(*model, ordinary + guarded + left);

    QList<CleanOperation> completed;
    // Ends at once without calling the completion, as the single entry in completed confirms at
    // the end.
    model->cleanSelected([&](const CleanOperation &operation) { completed.append(operation); });
    EXPECT_FALSE(model->isCleaning());
    EXPECT_FALSE(model->hasLastMessage()) << "nothing selected: no message";

    model->setSelection(idsOf(ordinary + guarded));
    model->cleanSelected([&](const CleanOperation &operation) { completed.append(operation); });
    // The clean goes on after the call returns, so a second request can arrive while it runs. That
    // one neither starts another clean nor calls its own completion.
    EXPECT_TRUE(model->isCleaning());
    model->cleanSelected([&](const CleanOperation &operation) { completed.append(operation); }); // ignored
    model->waitForClean();

    ASSERT_EQ(completed.size(), 1);
    ASSERT_EQ(moves.inOrder().size(), 1);
    // The completion and the journal get the same operation, so the page and the history cannot
    // disagree about it.
    EXPECT_EQ(moves.inOrder().first(), completed.first());
    const CleanOperation &operation = completed.first();
    ASSERT_EQ(operation.records.size(), 2); // the protected copy is skipped by the plan
    EXPECT_EQ(operation.trashedCount(), 2);
    EXPECT_FALSE(QFile::exists(ordinary[0].url));
    EXPECT_TRUE(QFile::exists(guarded[0].url));
    // Only the rows that were moved disappear, and the others keep their order.
    EXPECT_EQ(pathsOf(model->items()), pathsOf(guarded + left));
    EXPECT_TRUE(model->selection().isEmpty());
    EXPECT_FALSE(model->isCleaning());
    EXPECT_EQ(model->phase(), DuplicateFilesModel::Finished);
    // The message names the number moved and their allocated size, here 2 and the sum of the two
    // ordinary copies.
    EXPECT_EQ(model->lastMessage(),
              formatText(cleanerText("已移入废纸篓 %lld 项 · %@"),
                         {qint64(2), formatByteCount(quint64(ordinary[0].allocatedSize + ordinary[1].allocatedSize))}));
    const auto cached = DuplicateResultCache::decode(readAll(cacheFile()));
    ASSERT_TRUE(cached.has_value());
    // The cache is rewritten after the clean with the two rows that remain, so a restart does not
    // offer the moved copies.
    EXPECT_EQ(cached->items.size(), 2);
    EXPECT_EQ(cached->items[0].path, guarded[0].url);
}

TEST_F(DuplicateFilesModelTest, NormalCleanThatMovesNothing)
{
    const QList<JunkItem> guarded = writeSet("Projects/doc.bin", {"Documents/doc.bin"}, 1);
    const QList<JunkItem> orphan = writeSet("Projects/orphan.bin", {"Downloads/orphan.bin"}, 2);
    auto model = makeModel();
    searchFinds(*model, guarded + orphan);
    const QByteArray stored = readAll(cacheFile());

    struct Case
    {
        QList<JunkItem> selected;
        QString reason;
    };
    // A protected copy is never chosen, so the clean has nothing to refuse for it.
    model->setSelection(idsOf(guarded));
    EXPECT_FALSE(model->hasSelection());
    model->cleanSelected(DuplicateFilesModel::Completion());
    EXPECT_FALSE(model->hasLastMessage());

    // The keeper disappears after the search. The copy can still be selected, and it is the check
    // at the start of the clean that turns it down.
    QFile::remove(*orphan.first().relatedPath);
    const QList<Case> cases{
        {orphan, cleanerText("保留文件已不存在，已跳过。")},
    };
    for (const Case &c : cases) {
        model->setSelection(idsOf(c.selected));
        model->cleanSelected(DuplicateFilesModel::Completion());
        // Checked without waiting, because the refusal is decided within the call and no move
        // begins.
        EXPECT_FALSE(model->isCleaning());
        EXPECT_EQ(model->lastMessage(), formatText(cleanerText("没有文件被移入废纸篓：%@"), {c.reason}));
        EXPECT_EQ(model->selection(), idsOf(c.selected)) << "a refused clean keeps the selection";
        EXPECT_EQ(model->itemCount(), 2);
    }
    // A clean that was turned down before any move leaves no operation in the history.
    EXPECT_TRUE(moves.inOrder().isEmpty());
    EXPECT_EQ(readAll(cacheFile()), stored);
}

TEST_F(DuplicateFilesModelTest, NormalCleanWhoseMovesAllFailIsStillRecorded)
{
    // Set before makeModel(), which copies the pointer into the environment.
    fileManager = std::make_shared<RefusingFileManager>(Trash(fixture.trashFolder()));
    const QList<JunkItem> set = writeSet("Projects/keep.bin", {"Downloads/a.bin", "Downloads/b.bin"}, 1);
    auto model = makeModel();
    searchFinds(*model, set);
    model->selectAll();
    model->cleanSelected();
    model->waitForClean();

    ASSERT_EQ(moves.inOrder().size(), 1);
    // Both attempts are on record although neither file moved, unlike a clean that is refused up
    // front.
    EXPECT_EQ(moves.inOrder().first().records.size(), 2);
    EXPECT_EQ(moves.inOrder().first().trashedCount(), 0);
    EXPECT_EQ(pathsOf(model->items()), pathsOf(set));
    // A clean that ran clears the selection even when every move failed, whereas a refused one
    // keeps it.
    EXPECT_TRUE(model->selection().isEmpty());
    EXPECT_EQ(model->lastMessage(), cleanerText("没有文件被移入废纸篓，可能已被移除或位于受保护目录。"));
}

TEST_F(DuplicateFilesModelTest, CleanInFlightIsRecordedWhenTheModelGoes)
{
    const QList<JunkItem> set = writeSet("Projects/keep.bin", {"Downloads/a.bin"}, 1);
    auto model = makeModel();
    searchFinds(*model, set);
    model->selectAll();
    model->cleanSelected();
    ASSERT_TRUE(model->isCleaning());
    // Destroys the model while its clean is still running. The move has to reach the journal
    // without it, or the file would be in the Trash with no record of how it got there.
    model.reset();
    // Runs the event loop until the record arrives, since there is no model left to wait on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !moves.recorded().isEmpty(); }, 30000));
    ASSERT_EQ(moves.inOrder().size(), 1);
    EXPECT_EQ(moves.inOrder().first().trashedCount(), 1);
    EXPECT_FALSE(QFile::exists(set.first().url));
}

// --- The protected clean

TEST_F(DuplicateFilesModelTest, ProtectedCleanTakesOneToTwentyCheckedCopies)
{
    QList<JunkItem> guarded;
    // Creates 21 protected copies, one more than a single clean accepts, each with a keeper of its
    // own.
    for (int i = 0; i < 21; ++i)
        guarded += writeSet(QStringLiteral("Projects/k%1.bin").arg(i), {QStringLiteral("Documents/c%1.bin").arg(i)},
                            quint32(i + 1));
    const QList<JunkItem> ordinary = writeSet("Projects/ordinary.bin", {"Downloads/ordinary.bin"}, 30);
    auto model = makeModel();
    searchFinds(*model, guarded + ordinary);
    ASSERT_EQ(model->protectedCount(), 21);

    model->cleanProtected({}, {});
    // An empty list and one of 21 are both ignored without a message, so all 22 rows remain.
    model->cleanProtected(guarded, {});
    EXPECT_FALSE(model->hasLastMessage());
    EXPECT_EQ(model->itemCount(), 22);

    // A copy the protector allows is no protected copy; a copy without its kept file stays.
    QFile::remove(*guarded[0].relatedPath);
    // Neither item qualifies: the first has lost its keeper and the second is not protected. With
    // nothing left to move, the model reports that and records no operation.
    model->cleanProtected({guarded[0], ordinary[0]}, {});
    EXPECT_EQ(model->lastMessage(), cleanerText("没有可移入废纸篓的受保护文件，保留副本可能已不存在。"));
    EXPECT_FALSE(model->isCleaning());
    EXPECT_TRUE(moves.inOrder().isEmpty());
    EXPECT_TRUE(QFile::exists(ordinary[0].url));

    // Selects the ordinary copy, which the protected clean does not touch, to show further down
    // that the selection is cleared all the same.
    model->selectAll();
    // Takes indexes 1 to 20, exactly the limit, and leaves out index 0, whose keeper was removed.
    const QList<JunkItem> chosen = guarded.mid(1, 20);
    QStringList ids;
    for (const JunkItem &item : chosen)
        ids.append(item.id.toString(QUuid::WithoutBraces));
    // This form takes the ids as text without braces. The results are checked right after it with
    // no waitForClean(), so the clean has to be complete when the call returns.
    model->cleanProtected(ids);
    ASSERT_EQ(moves.inOrder().size(), 1);
    EXPECT_EQ(moves.inOrder().first().records.size(), 20);
    EXPECT_EQ(moves.inOrder().first().trashedCount(), 20);
    for (const JunkItem &item : chosen)
        EXPECT_FALSE(QFile::exists(item.url));
    EXPECT_EQ(fixture.trashFiles().size(), 20);
    // The copy without a keeper stays in the list, as does the ordinary one that was only
    // selected.
    EXPECT_EQ(pathsOf(model->items()), (QStringList{guarded[0].url, ordinary[0].url}));
    EXPECT_TRUE(model->selection().isEmpty());
    EXPECT_FALSE(model->isCleaning());
    EXPECT_EQ(DuplicateResultCache::load(cacheFile())->size(), 1); // the orphaned row is not offered again
}

// --- Within the application

TEST(DuplicateFilesShellTest, PreviewShellSearchesCleansAndRecordsIntoTheHistory)
{
    ShellPreview preview;
    preview.setContent(QStringLiteral("duplicates"));
    // The shell hands out a more general type, and the cast gives null if the object is not this
    // model.
    auto *model = qobject_cast<DuplicateFilesModel *>(preview.shell()->duplicateFiles());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->home(), Paths::standardize(preview.home()));
    ASSERT_TRUE(preview.scanDuplicatesNow());
    // The preview content gives 11 copies, of which 8 are cleanable and 3 protected, so none falls
    // outside both lists.
    EXPECT_EQ(model->itemCount(), 11);
    EXPECT_EQ(model->cleanableCount(), 8);
    EXPECT_EQ(model->protectedCount(), 3);
    EXPECT_EQ(model->groupCount(), 5);

    HistoryModel *history = preview.shell()->historyModel();
    // The preview may already have a history, so the test checks for one more operation and not
    // for a fixed number.
    const qsizetype before = history->operations().size();
    model->setSelection([&] {
        QSet<QUuid> ids;
        for (const JunkItem &item : model->cleanableItems())
            ids.insert(item.id);
        return ids;
    }());
    model->cleanSelected();
    model->waitForClean();
    ASSERT_EQ(history->operations().size(), before + 1);
    // The newest operation comes first in the history.
    EXPECT_EQ(history->operations().first().trashedCount(), 8);
    // The 8 cleanable copies are gone from the 11, which leaves the 3 protected ones.
    EXPECT_EQ(model->itemCount(), 3);
    // A clean moves copies only, so the kept original has to be still in its place.
    EXPECT_TRUE(QFile::exists(Paths::join(preview.home(), "Downloads/Originals/site-backup.zip")));
}
