/*
 * Tests the iPhone backup page from its pure list functions and skin colours up through the model
 * and the presenter, and ends with a run on real folders. World scripts what a listing or a move
 * returns, and the test thread steers those background calls by changing its shared values or by
 * holding them at a Latch. The presenter tests build the model from World, attach the presenter to
 * it, change the script, then settle before they read any text or row. A latch has to be in place
 * before environment() is called, while listings and failures can be changed later.
 */
#include "Skin/IPhoneBackupDress.h"
#include "ViewModels/IPhoneBackupModel.h"
#include "ViewModels/IPhoneBackupPageLogic.h"
#include "ViewModels/IPhoneBackupPagePresenter.h"

#include "Platform/SystemAdapters.h"
#include "support/IPhoneBackupFixtures.h"
#include "support/MoveRig.h"
#include "support/JunkModelFixtures.h"
#include "support/PublishedUpdates.h"

#include <QAbstractItemModelTester>
#include <QThreadPool>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace IPhoneBackupPage;
using JunkModelFixtures::waitFor;

// A fixed clock shared by the test data and the model, so that ages in days come out the same on
// every run.
const QDateTime now(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);

// The defaults describe a backup that needs no attention: one day old and encrypted. Passing
// std::nullopt for daysAgo leaves the date unset, which the page treats differently from an old
// date. Without a name the id doubles as the device name, so messages in the tests quote the id.
IPhoneBackup backup(const char *id, qint64 bytes, std::optional<qint64> daysAgo = 1, bool encrypted = true,
                    const char *name = nullptr)
{
    IPhoneBackup b;
    b.id = QString::fromLatin1(id);
    b.url = QStringLiteral("/backups/") + b.id;
    b.deviceName = name ? QString::fromUtf8(name) : b.id;
    b.bytes = bytes;
    // For example, daysAgo 40 gives 40 * 86400 = 3456000 seconds before now.
    if (daysAgo)
        b.lastBackup = now.addSecs(-*daysAgo * 86'400);
    b.isEncrypted = encrypted;
    return b;
}

// Converts to std::string so that a failed comparison prints readable ids, in list order.
std::vector<std::string> ids(const QList<IPhoneBackup> &backups)
{
    std::vector<std::string> out;
    for (const IPhoneBackup &b : backups)
        out.push_back(b.id.toStdString());
    return out;
}

std::vector<std::string> rowIds(const QList<IPhoneBackupRow> &rows)
{
    std::vector<std::string> out;
    for (const IPhoneBackupRow &r : rows)
        out.push_back(r.id.toStdString());
    return out;
}

// Holds a background call until the test lets it go.
class Latch
{
public:
    // Reports the caller as held before it blocks. The predicate tests m_open, so a call arriving
    // after open() passes straight through and a spurious wakeup does not release it early.
    // Nothing closes the latch again, so one latch holds calls just until its first opening.
    void wait()
    {
        std::unique_lock lock(m_mutex);
        m_waiting = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
    }
    // Polled from the test thread to learn that the background call has really started. It stays
    // true after the release, because m_waiting is not reset.
    bool waiting()
    {
        std::lock_guard lock(m_mutex);
        return m_waiting;
    }
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_waiting = false;
    bool m_open = false;
};

// A model over scripted listings and moves.
struct World
{
    // Shared with the callbacks, which may still run on a pool thread. Each scan reads the
    // contents afresh, so a test can script the next result on an existing model. There is no lock
    // here: change it while no scan is reading it.
    std::shared_ptr<IPhoneBackupScanResult> listing = std::make_shared<IPhoneBackupScanResult>();
    // Null means that listings run freely. environment() copies the pointer itself, so a latch
    // assigned afterwards does not hold models that were built from an earlier environment.
    std::shared_ptr<Latch> scanLatch;
    std::shared_ptr<std::atomic<int>> scans = std::make_shared<std::atomic<int>>(0);
    // An empty optional lets moves succeed. The callback looks at it when the move runs, so
    // setting it affects models that already exist.
    std::shared_ptr<std::optional<IPhoneBackupStoreError>> moveFailure =
        std::make_shared<std::optional<IPhoneBackupStoreError>>();
    std::shared_ptr<Latch> moveLatch;

    // A test that stops early lets its held calls go, so that it fails instead of hanging.
    ~World()
    {
        // The latches have to open before the wait below. In the other order a held call would
        // never finish and waitForDone would block for good.
        for (const std::shared_ptr<Latch> &latch : {scanLatch, moveLatch}) {
            if (latch)
                latch->open();
        }
        QThreadPool::globalInstance()->waitForDone();
    }

    IPhoneBackupModel::Environment environment()
    {
        IPhoneBackupModel::Environment e;
        e.root = QStringLiteral("/backups");
        e.now = [] { return now; };
        // The captures copy the shared pointers, so the callback does not depend on this World
        // object and stays valid on a background thread.
        e.scan = [listing = listing, latch = scanLatch, scans = scans](const QString &,
                                                                       const std::function<bool()> &cancelled) {
            // Counted before the latch, so a listing that is still held already counts as started.
            ++*scans;
            if (latch)
                latch->wait();
            // Taken after the latch opens and as a copy, so emptying a cancelled result leaves the
            // script intact for the next scan.
            IPhoneBackupScanResult result = *listing;
            // Checked after the latch, which lets a test cancel a listing while it is held. A
            // stopped listing then returns no backups and says that it is incomplete, so it can't
            // pass for an empty folder.
            if (cancelled && cancelled()) {
                result.isComplete = false;
                result.backups.clear();
            }
            return result;
        };
        // Simulates a move without touching the disk. Both outcomes pass the latch first, then a
        // scripted failure takes precedence over success.
        e.move = [failure = moveFailure, latch = moveLatch](const IPhoneBackup &b, const QString &,
                                                            CleanJournal &) -> IPhoneBackupModel::MoveResult {
            if (latch)
                latch->wait();
            // The first dereference reaches the shared optional, the second the error inside it.
            if (*failure)
                return Unexpected{**failure};
            // Success yields one operation with one record under fresh ids. The record size and
            // the operation total are both the size of the backup.
            CleanRecord record;
            record.id = QUuid::createUuid();
            record.originalPath = b.url;
            record.size = b.bytes;
            CleanOperation operation;
            operation.id = QUuid::createUuid();
            operation.records = {record};
            operation.bytes = b.bytes;
            return operation;
        };
        return e;
    }
};

// Lets a test start a model in a given state without running a listing first.
IPhoneBackupModel::InitialState state(QList<IPhoneBackup> backups, bool hasScanned, bool isScanning = false,
                                      std::optional<QString> error = std::nullopt)
{
    IPhoneBackupModel::InitialState initial;
    initial.backups = std::move(backups);
    initial.hasScanned = hasScanned;
    initial.isScanning = isScanning;
    initial.errorMessage = std::move(error);
    return initial;
}

// A model can list and move at the same time, so both flags have to be down. Waiting on one alone
// could read a state the other job is about to change.
bool idle(const IPhoneBackupModel &model)
{
    return !model.isScanning() && !model.isDeleting();
}

TEST(IPhoneBackupPageLogic, VisibleListAttentionAndSelection)
{
    // Two of these need attention: old-enc for its age of 40 days and fresh-plain for being
    // unencrypted. undated-enc does not, since a missing date is not counted as an old one.
    const QList<IPhoneBackup> all = {backup("fresh-enc", 10), backup("old-enc", 30, 40),
                                     backup("fresh-plain", 20, 1, false), backup("undated-enc", 5, std::nullopt)};
    EXPECT_EQ(ids(visibleBackups(all, Filter::all, Sort::size, now)),
              (std::vector<std::string>{"old-enc", "fresh-plain", "fresh-enc", "undated-enc"}));
    // The two fresh backups share a date, and the larger one comes first: 20 bytes before 10. The
    // backup without a date goes last.
    EXPECT_EQ(ids(visibleBackups(all, Filter::all, Sort::date, now)),
              (std::vector<std::string>{"fresh-plain", "fresh-enc", "old-enc", "undated-enc"}));
    EXPECT_EQ(ids(visibleBackups(all, Filter::attention, Sort::size, now)),
              (std::vector<std::string>{"old-enc", "fresh-plain"}));
    EXPECT_EQ(attentionCount(all, now), 2);

    // Both are recent and encrypted, so the attention filter leaves nothing visible although the
    // list itself is not empty.
    const QList<IPhoneBackup> calm = {backup("a", 3), backup("b", 9)};
    const QList<IPhoneBackup> noneVisible = visibleBackups(calm, Filter::attention, Sort::size, now);
    EXPECT_TRUE(noneVisible.isEmpty());
    struct Case
    {
        const char *name;
        QList<IPhoneBackup> backups;
        QList<IPhoneBackup> visible;
        std::optional<QString> chosen;
        std::optional<std::string> shown;
    };
    // The order of fallbacks for the shown backup. A chosen one wins while it is still listed,
    // even if the filter hides it; next comes the first visible row, and then the largest backup
    // of the whole list. In the last case that is b with 9 bytes over a with 3.
    const std::vector<Case> cases = {
        {"nothing listed", {}, {}, std::nullopt, std::nullopt},
        {"nothing chosen: the first visible", all, visibleBackups(all, Filter::all, Sort::date, now), std::nullopt,
         "fresh-plain"},
        {"chosen but filtered out", all, visibleBackups(all, Filter::attention, Sort::size, now),
         QStringLiteral("fresh-enc"), "fresh-enc"},
        {"chosen one moved away", all, visibleBackups(all, Filter::attention, Sort::size, now), QStringLiteral("gone"),
         "old-enc"},
        {"filtered empty: the largest", calm, noneVisible, std::nullopt, "b"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto shown = selectedBackup(c.backups, c.visible, c.chosen);
        EXPECT_EQ(shown ? std::optional<std::string>(shown->id.toStdString()) : std::nullopt, c.shown);
    }

    // The attention rows are old-enc and fresh-plain, in that order. Having no choice stays no
    // choice, and a choice that is still visible is kept. A hidden one moves to the first visible
    // row, or is cleared when there is none.
    const QList<IPhoneBackup> attention = visibleBackups(all, Filter::attention, Sort::size, now);
    EXPECT_EQ(selectionAfterFilter(std::nullopt, attention), std::nullopt);
    EXPECT_EQ(selectionAfterFilter(QStringLiteral("fresh-plain"), attention), QStringLiteral("fresh-plain"));
    EXPECT_EQ(selectionAfterFilter(QStringLiteral("fresh-enc"), attention), QStringLiteral("old-enc"));
    EXPECT_EQ(selectionAfterFilter(QStringLiteral("fresh-enc"), {}), std::nullopt);
    // With no visible row left, the first listed backup is chosen, here a, although b is larger.
    // This differs from the fallback of selectedBackup above, which takes the largest.
    EXPECT_EQ(selectionAfterRemoval(calm, {}), QStringLiteral("a"));
    EXPECT_EQ(selectionAfterRemoval(calm, {calm[1]}), QStringLiteral("b"));
    EXPECT_EQ(selectionAfterRemoval({}, {}), std::nullopt);
}

TEST(IPhoneBackupPageLogic, ColoursAndRowTexts)
{
    QList<IPhoneBackup> seven;
    // Gives b0 to b6 with sizes falling from 100 to 94, so the size order is known. b0 ties with
    // the backup appended next.
    for (int i = 0; i < 7; ++i)
        seven.append(backup(QByteArray("b").append(char('0' + i)).constData(), 100 - i));
    seven.append(backup("a-tie", 100));
    // Ranked by size the order is a-tie, b0, b1, b2, b3, b4, b5, b6. With six colours b5 has rank
    // 6 and gets 6 % 6 = 0.
    const QHash<QString, int> colours = colorIndices(seven);
    EXPECT_EQ(colours.value("a-tie"), 0); // equal size: the smaller id first
    EXPECT_EQ(colours.value("b0"), 1);
    EXPECT_EQ(colours.value("b5"), 0); // the seventh takes the accent again
    EXPECT_TRUE(colorIndices({}).isEmpty());

    // With neither model nor version set, the details shrink to the date text and no separators
    // are left over.
    IPhoneBackup b = backup("x", 1, std::nullopt);
    EXPECT_EQ(rowDetails(b), QStringLiteral("时间未知"));
    // Upper case on purpose: the iPad check has to ignore case.
    b.model = QStringLiteral("IPAD13,4");
    b.osVersion = QStringLiteral("17.4");
    EXPECT_TRUE(isIpad(b));
    EXPECT_EQ(rowDetails(b), QStringLiteral("IPAD13,4 · 17.4 · 时间未知"));
    EXPECT_EQ(modelLine(b), QStringLiteral("IPAD13,4 · 17.4"));
    b.model = QStringLiteral("iPhone 15 Pro");
    EXPECT_FALSE(isIpad(b));
}

TEST(IPhoneBackupDressTest, AccentPanelAndDeviceColours)
{
    SkinPalette light(AppSkin::classic, false);
    IPhoneBackupDress classic(AppSkin::classic);
    IPhoneBackupDress eva(AppSkin::eva);
    SkinPalette evaPalette(AppSkin::eva, true);
    // The classic skin has its own blue, while the other skin takes the accent from its palette.
    EXPECT_EQ(classic.accent(&light), QColor::fromRgbF(0.09f, 0.42f, 0.91f));
    EXPECT_EQ(eva.accent(&evaPalette), evaPalette.accent());
    EXPECT_FALSE(classic.showsConsoleBanner());
    EXPECT_TRUE(eva.showsConsoleBanner());
    // Colour channels are stored rounded, so the alpha is compared with a tolerance.
    EXPECT_NEAR(classic.panelFill(&light).alphaF(), 0.035, 0.002);

    const QColor accent(Qt::magenta);
    // Index 0 stands for the accent passed in and the later ones for fixed colours. The cycle has
    // six entries: 6 gives the accent again, and 8 and 9 fall on entries 2 and 3.
    const std::vector<std::pair<int, QColor>> cases = {
        {0, accent}, {1, QColor::fromRgbF(0.95f, 0.56f, 0.14f)}, {5, QColor::fromRgbF(0.22f, 0.67f, 0.89f)},
        {6, accent}, {8, QColor::fromRgbF(0.11f, 0.71f, 0.54f)}, {9, QColor::fromRgbF(0.46f, 0.42f, 0.94f)},
    };
    for (const auto &[index, colour] : cases)
        EXPECT_EQ(IPhoneBackupDress::deviceColor(index, accent), colour) << index;
}

TEST(IPhoneBackupModelTest, ListingStatesAndMessages)
{
    World world;
    IPhoneBackupModel model(world.environment());
    EXPECT_FALSE(model.hasScanned());

    world.listing->rootExists = true;
    // Called twice on purpose: the second call finds a listing under way and must not start
    // another, which the scan count of 1 confirms. The scanning flag is raised within the call, so
    // it can be checked at once.
    model.scanIfNeeded();
    model.scanIfNeeded();
    EXPECT_TRUE(model.isScanning());
    ASSERT_TRUE(waitFor([&] { return idle(model); }));
    EXPECT_EQ(*world.scans, 1);
    EXPECT_TRUE(model.hasScanned());
    EXPECT_EQ(model.lastMessage(), QStringLiteral("没有发现本地 iPhone / iPad 备份。"));
    EXPECT_EQ(model.errorMessage(), std::nullopt);
    // After a completed listing this does nothing, even though that listing found no backups.
    model.scanIfNeeded();
    EXPECT_FALSE(model.isScanning());

    *world.listing = {};
    // Unlike scanIfNeeded, scan lists again whatever came before. This result does not set
    // rootExists, and the page then reports neither an error nor that nothing was found.
    model.scan();
    ASSERT_TRUE(waitFor([&] { return idle(model); }));
    EXPECT_EQ(*world.scans, 2);
    EXPECT_EQ(model.lastMessage(), std::nullopt);
    EXPECT_EQ(model.errorMessage(), std::nullopt);

    *world.listing = {{}, true, QStringLiteral("无法读取备份目录，请检查文件夹的访问权限。"), true};
    // The list is empty here too, but the error takes the place of the message that nothing was
    // found.
    model.scan();
    ASSERT_TRUE(waitFor([&] { return idle(model); }));
    EXPECT_EQ(model.errorMessage(), QStringLiteral("无法读取备份目录，请检查文件夹的访问权限。"));
    EXPECT_EQ(model.lastMessage(), std::nullopt);

    *world.listing = {{backup("mon", 5, 3, true), backup("none", 7, std::nullopt, false), backup("wed", 2, 1)},
                      true,
                      std::nullopt,
                      true};
    model.scan();
    ASSERT_TRUE(waitFor([&] { return idle(model); }));
    // 5 + 7 + 2 = 14 bytes. mon and wed are encrypted, and the latest date is that of wed, one day
    // back; the undated backup is left out of the date comparison but still counts towards the
    // total.
    EXPECT_EQ(model.totalBytes(), 14);
    EXPECT_EQ(model.encryptedCount(), 2);
    EXPECT_EQ(model.latestBackupDate(), now.addSecs(-86'400));
}

TEST(IPhoneBackupModelTest, StoppedListingIsNotTakenAsComplete)
{
    World world;
    world.scanLatch = std::make_shared<Latch>();
    world.listing->rootExists = true;
    auto model = std::make_unique<IPhoneBackupModel>(world.environment());
    model->scan();
    // Makes sure the listing is in flight before the model is destroyed; otherwise it might not
    // have begun and the test would show nothing.
    ASSERT_TRUE(waitFor([&] { return world.scanLatch->waiting(); }));
    model.reset(); // the window goes away: the listing is told to stop
    world.scanLatch->open();
    // Lets the released call finish after its model is gone. No expectation follows, as this part
    // is about getting through that late finish.
    QThreadPool::globalInstance()->waitForDone();

    // A partial result reaching a model: not complete, no "nothing found".
    World partial;
    partial.listing->rootExists = true;
    partial.listing->isComplete = false;
    IPhoneBackupModel other(partial.environment());
    other.scan();
    ASSERT_TRUE(waitFor([&] { return idle(other); }));
    EXPECT_FALSE(other.hasScanned());
    EXPECT_EQ(other.lastMessage(), std::nullopt);
    // An incomplete listing does not count as having scanned, so a new one starts here.
    other.scanIfNeeded();
    EXPECT_TRUE(other.isScanning());
    ASSERT_TRUE(waitFor([&] { return idle(other); }));
}

TEST(IPhoneBackupModelTest, MovesOneAtATimeAndNeverBringsAMovedBackupBack)
{
    MoveRig moves;
    World world;
    *world.listing = {{backup("anna", 5, 1, true, "Anna"), backup("ben", 3)}, true, std::nullopt, true};
    // Built while scanLatch is still null, so listings of this model are never held, even after
    // the latch is set below.
    IPhoneBackupModel model(world.environment());
    model.scan();
    ASSERT_TRUE(waitFor([&] { return idle(model); }));

    // A listing that runs while the move finishes still holds the moved backup.
    world.scanLatch = std::make_shared<Latch>();
    // Taken again now that the latch exists, so the listing of the second model stops at it.
    IPhoneBackupModel::Environment environment = world.environment();
    IPhoneBackupModel racing(environment, state(model.backups(), true));
    racing.scan();
    // The listing has to be under way before the move begins, or the two would not overlap.
    ASSERT_TRUE(waitFor([&] { return world.scanLatch->waiting(); }));

    EXPECT_TRUE(racing.moveToTrash(racing.backups()[0], moves.begin()));
    // A refused call does not take up the move, so the test has to end the journal it began for
    // it.
    const JournaledMove refused = moves.begin();
    EXPECT_FALSE(racing.moveToTrash(racing.backups()[1], refused)) << "one move at a time";
    refused.abandon(); // as the page's start does
    ASSERT_TRUE(waitFor([&] { return !racing.isDeleting(); }));
    ASSERT_EQ(moves.recorded().size(), 1) << "in the history before the page hears of it";
    EXPECT_EQ(moves.recorded().first().records.size(), 1);
    EXPECT_EQ(racing.lastMessage(), QStringLiteral("已将「Anna」移到废纸篓。"));
    // The listing finishes only now and still returns anna, as the script was not changed. The
    // model has to drop the moved backup from that late result, which leaves ben.
    world.scanLatch->open();
    ASSERT_TRUE(waitFor([&] { return idle(racing); }));
    EXPECT_EQ(ids(racing.backups()), (std::vector<std::string>{"ben"}));

    // A failed move keeps the list and records nothing.
    *world.moveFailure = IPhoneBackupStoreError{IPhoneBackupStoreError::Kind::missing, {}};
    // The first model has its own list, which still holds both backups, so the failed move can be
    // compared against an untouched state.
    EXPECT_TRUE(model.moveToTrash(model.backups()[0], moves.begin()));
    ASSERT_TRUE(waitFor([&] { return idle(model); }));
    // Still the one operation from the successful move above.
    EXPECT_EQ(moves.recorded().size(), 1);
    EXPECT_TRUE(moves.journals().isEmpty()) << "a failed move leaves no journal";
    EXPECT_EQ(model.backups().size(), 2);
    EXPECT_EQ(model.errorMessage(), QStringLiteral("备份已被移动或删除。"));
    EXPECT_EQ(model.lastMessage(), std::nullopt);
}

// Sets up a presenter over a scripted model with a clean controller and a checker on the row
// model. Members are destroyed in reverse order, so the row checker goes before the presenter it
// watches, and the presenter before the model it points to. Keep this order when adding members.
class IPhoneBackupPresenterTest : public ::testing::Test
{
protected:
    MoveRig moves; // goes last
    World world;
    std::unique_ptr<IPhoneBackupModel> model;
    IPhoneBackupPagePresenter presenter;
    std::unique_ptr<QAbstractItemModelTester> rowsTester;

    // Puts the same backups into the script and the starting state, so a rescan without further
    // changes finds the same list. Any backups in the passed initial state are overwritten.
    void make(const QList<IPhoneBackup> &backups, IPhoneBackupModel::InitialState initial = {})
    {
        *world.listing = {backups, true, std::nullopt, true};
        initial.backups = backups;
        // A list with backups implies an earlier scan. An empty one counts as never scanned unless
        // the caller says otherwise.
        initial.hasScanned = initial.hasScanned || !backups.isEmpty();
        model = std::make_unique<IPhoneBackupModel>(world.environment(), initial);
        presenter.setModel(model.get());
        presenter.setCleanController(&moves.models->clean);
        rowsTester = std::make_unique<QAbstractItemModelTester>(presenter.rows());
    }

    // Waits for the background work, then runs pending events so that the presenter can publish
    // what the model reported. A failed assertion leaves just this helper, and the calling test
    // carries on.
    void settle()
    {
        ASSERT_TRUE(waitFor([&] { return idle(*model); }));
        QCoreApplication::processEvents();
    }

    std::vector<std::string> rows() const { return rowIds(presenter.rowRecords()); }
};

TEST_F(IPhoneBackupPresenterTest, StatesFollowTheModel)
{
    struct Case
    {
        const char *name;
        IPhoneBackupModel::InitialState initial;
        bool error, scanning, content, empty;
        const char *emptyTitle;
    };
    const QList<IPhoneBackup> two = {backup("a", 1), backup("b", 2)};
    // A running listing hides both the list and the empty card, while an error may stand above a
    // list but replaces the empty card. The title of the empty card depends on whether a listing
    // has been completed, not on whether the card is showing.
    const std::vector<Case> cases = {
        {"never listed", {}, false, false, false, true, "还没有扫描备份。"},
        {"listing", state({}, false, true), false, true, false, false, "还没有扫描备份。"},
        {"relisting hides the list", state(two, true, true), false, true, false, false,
         "没有发现本地 iPhone / iPad 备份。"},
        {"listed", state(two, true), false, false, true, false, "没有发现本地 iPhone / iPad 备份。"},
        {"nothing found", state({}, true), false, false, false, true, "没有发现本地 iPhone / iPad 备份。"},
        {"failed alone", state({}, true, false, QStringLiteral("x")), true, false, false, false,
         "没有发现本地 iPhone / iPad 备份。"},
        {"failed above the list", state(two, true, false, QStringLiteral("x")), true, false, true, false,
         "没有发现本地 iPhone / iPad 备份。"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new pair for each case, so no state carries over. The presenter is declared second and
        // is therefore destroyed before its model.
        IPhoneBackupModel m(world.environment(), c.initial);
        IPhoneBackupPagePresenter p;
        p.setModel(&m);
        EXPECT_EQ(p.showsErrorCard(), c.error);
        EXPECT_EQ(p.showsScanningCard(), c.scanning);
        EXPECT_EQ(p.showsContent(), c.content);
        EXPECT_EQ(p.showsEmptyCard(), c.empty);
        EXPECT_EQ(p.emptyTitle(), QString::fromUtf8(c.emptyTitle));
        EXPECT_EQ(p.rescanEnabled(), !c.scanning);
    }
}

TEST_F(IPhoneBackupPresenterTest, BannerClosesAndComesBackWithTheNextMessage)
{
    IPhoneBackupModel::InitialState initial;
    initial.lastMessage = QStringLiteral("没有发现本地 iPhone / iPad 备份。");
    make({}, initial);
    EXPECT_TRUE(presenter.showsBanner());
    presenter.dismissBanner();
    EXPECT_FALSE(presenter.showsBanner());
    world.listing->backups.clear();
    // Produces the very same text again. The banner still has to return, so a dismissal can't be
    // remembered by comparing texts.
    presenter.rescan();
    settle();
    EXPECT_TRUE(presenter.showsBanner());
    EXPECT_EQ(presenter.bannerText(), QStringLiteral("没有发现本地 iPhone / iPad 备份。"));
}

TEST_F(IPhoneBackupPresenterTest, FilterSortSelectionAndLocate)
{
    // Sizes fall in the listed order. plain needs attention for lacking encryption and stale for
    // its 45 days, which makes the count 2.
    make({backup("recent", 50), backup("plain", 30, 2, false), backup("stale", 20, 45), backup("calm", 10, 3)});
    EXPECT_EQ(rows(), (std::vector<std::string>{"recent", "plain", "stale", "calm"}));
    EXPECT_EQ(presenter.selectedID(), QStringLiteral("recent")); // nothing chosen: the first row
    EXPECT_TRUE(presenter.rowRecords()[0].selected);
    EXPECT_EQ(presenter.allFilterTitle(), QStringLiteral("全部 (4)"));
    EXPECT_EQ(presenter.attentionFilterTitle(), QStringLiteral("需留意 (2)"));

    // By age the order is 1, 2, 3 and 45 days, which puts calm ahead of stale.
    presenter.setSort(QStringLiteral("date"));
    EXPECT_EQ(rows(), (std::vector<std::string>{"recent", "plain", "calm", "stale"}));
    EXPECT_EQ(presenter.sortTitle(), QStringLiteral("按最近备份"));

    // Chosen so that the next filter hides it; the selection then moves to plain, the first row
    // that remains.
    presenter.select(QStringLiteral("calm"));
    presenter.setFilter(QStringLiteral("attention"));
    EXPECT_EQ(rows(), (std::vector<std::string>{"plain", "stale"}));
    EXPECT_EQ(presenter.selectedID(), QStringLiteral("plain"));
    EXPECT_EQ(presenter.visibleCount(), 2);
    // The titles count the whole list, so filtering does not change them.
    EXPECT_EQ(presenter.attentionFilterTitle(), QStringLiteral("需留意 (2)"));

    presenter.locate(QStringLiteral("stale")); // needs attention: the filter stays
    EXPECT_EQ(presenter.filter(), Filter::attention);
    EXPECT_EQ(presenter.selectedID(), QStringLiteral("stale"));
    presenter.locate(QStringLiteral("recent")); // would be hidden: back to all
    EXPECT_EQ(presenter.filter(), Filter::all);
    EXPECT_EQ(presenter.selectedID(), QStringLiteral("recent"));

    // The rows are sorted by date again without a filter, so the step goes from recent to plain.
    presenter.selectNeighbour(1);
    EXPECT_EQ(presenter.selectedID(), QStringLiteral("plain"));
    // Five steps up from row 1 would leave the list, so the move stops at the first row.
    presenter.selectNeighbour(-5);
    EXPECT_EQ(presenter.selectedID(), QStringLiteral("recent"));

    presenter.setHovered(QStringLiteral("calm"), true);
    // Hovering another backup replaces the hovered one. The late leave event of the old one must
    // then be ignored, because enter and leave can arrive in this order.
    presenter.setHovered(QStringLiteral("stale"), true);
    presenter.setHovered(QStringLiteral("calm"), false); // not the hovered one: no change
    EXPECT_EQ(presenter.hoveredID(), QStringLiteral("stale"));
    // The segments keep the order by size while the rows are sorted by date, so stale is at index
    // 2 here but last among the rows.
    const auto segments = presenter.segmentRecords();
    EXPECT_EQ(rowIds(segments), (std::vector<std::string>{"recent", "plain", "stale", "calm"}));
    // A segment is highlighted when it is hovered or selected: stale at index 2 for the first
    // reason, recent at index 0 for the second.
    EXPECT_TRUE(segments[2].highlighted);
    EXPECT_FALSE(segments[2].selected);
    EXPECT_TRUE(segments[0].highlighted);
}

TEST_F(IPhoneBackupPresenterTest, OverviewAndDetailTexts)
{
    IPhoneBackup named = backup("00008110-001A2B3C4D5E6F70", 750, 45, false, "Anna");
    named.model = QStringLiteral("iPhone 15 Pro");
    named.osVersion = QStringLiteral("17.5");
    named.url = QStringLiteral("/home/me/Library/Application Support/MobileSync/Backup/00008110-001A2B3C4D5E6F70");
    // Both carry the name Anna under different ids, and they count as two backups of one device.
    // The sizes add up to 1000, so 750 is 75% and 250 is 25%.
    make({named, backup("b", 250, std::nullopt, true, "Anna")});
    EXPECT_EQ(presenter.countsText(), QStringLiteral("2 份备份 · 1 台设备"));
    EXPECT_EQ(presenter.encryptedText(), QStringLiteral("1 / 2"));
    EXPECT_FALSE(presenter.allEncrypted());
    // The first backup is both old and unencrypted but counts as one item. The undated, encrypted
    // one does not count.
    EXPECT_EQ(presenter.attentionText(), QStringLiteral("1 项"));
    EXPECT_TRUE(presenter.showsDistribution());

    EXPECT_EQ(presenter.detailName(), QStringLiteral("Anna"));
    EXPECT_EQ(presenter.detailModelLine(), QStringLiteral("iPhone 15 Pro · 17.5"));
    EXPECT_EQ(presenter.detailShareText(), QStringLiteral("占总备份 75%"));
    // The first and last four characters of the id, with the middle left out.
    EXPECT_EQ(presenter.detailShortID(), QStringLiteral("0000…6F70"));
    EXPECT_EQ(presenter.detailPathText(), QStringLiteral("MobileSync/Backup/00008110-001A2B3C4D5E6F70"));
    EXPECT_TRUE(presenter.showsUnencryptedWarning());
    EXPECT_TRUE(presenter.showsStaleWarning());
    const IPhoneBackupRow &row = presenter.rowRecords()[0];
    EXPECT_EQ(row.shareCaption, QStringLiteral("占总量 75%"));
    EXPECT_TRUE(row.isStale);
    // An encrypted backup has its state placed before the share, which is worded differently from
    // the plain row.
    EXPECT_EQ(presenter.rowRecords()[1].shareCaption, QStringLiteral("已加密 · 25%"));

    // Without a date there is no age to judge, so the warning stays away and the date text says
    // that the time is unknown.
    presenter.select(QStringLiteral("b"));
    EXPECT_FALSE(presenter.showsStaleWarning());
    EXPECT_EQ(presenter.detailDateText(), QStringLiteral("时间未知"));

    IPhoneBackupPagePresenter empty;
    // With a total of 0 bytes no share can be worked out, so the distribution and the share are
    // hidden although a backup is listed.
    IPhoneBackupModel zero(world.environment(), state({backup("z", 0)}, true));
    empty.setModel(&zero);
    EXPECT_FALSE(empty.showsDistribution());
    EXPECT_FALSE(empty.showsDetailShare());
    EXPECT_EQ(empty.latestText(), zero.backups()[0].lastBackup ? empty.latestText() : QStringLiteral("时间未知"));
}

// The list and the texts about it come from one update: while the model lists again (a
// backup more, then one fewer), the page still reads the last update; each update's rows are
// the backups its titles count, and the chosen row is the detail pane's backup.
TEST_F(IPhoneBackupPresenterTest, RowsAndTheirTextsChangeInOneUpdate)
{
    make({backup("a", 30), backup("b", 20)});
    // The filter title, the visible count, the shown backup, then the rows ("✓" chosen).
    PublishedUpdates updates([&] {
        // Three fixed entries come first, then one entry for each row, so the checks below find
        // the rows from index 3 on.
        QStringList picture{presenter.allFilterTitle(), QString::number(presenter.visibleCount()),
                            presenter.selectedID()};
        for (const IPhoneBackupRow &row : presenter.rowRecords())
            picture << row.id + (row.selected ? " ✓" : "");
        return picture;
    });
    // The watches have to be in place before the first rescan, or its updates would be missed.
    updates.watchModel(model.get(), &IPhoneBackupModel::changed);
    updates.watchPresenter(&presenter, &IPhoneBackupPagePresenter::changed);
    updates.watchPresenter(presenter.rows(), &RecordListModel::countChanged);

    world.listing->backups = {backup("a", 30), backup("b", 20), backup("c", 10)};
    presenter.rescan();
    settle();
    // Drops a, the backup shown so far, so the selection has to move to b in the same update as
    // the rows and the counts.
    world.listing->backups = {backup("b", 20), backup("c", 10)};
    presenter.rescan();
    settle();

    // The streamed text is evaluated just when the check fails, so first() is not called on an
    // empty list.
    EXPECT_TRUE(updates.leaks.isEmpty()) << updates.leaks.first().join(" | ").toStdString();
    ASSERT_FALSE(updates.shown.isEmpty());
    for (const QStringList &picture : std::as_const(updates.shown)) {
        SCOPED_TRACE(picture.join(" | ").toStdString());
        const QStringList rows = picture.mid(3);
        EXPECT_EQ(picture[0], QStringLiteral("全部 (%1)").arg(rows.size()));
        EXPECT_EQ(picture[1], QString::number(rows.size()));
        // Demands exactly one marked row, and that it is the backup the detail pane shows at that
        // moment.
        EXPECT_EQ(rows.filter(QStringLiteral(" ✓")), QStringList{picture[2] + QStringLiteral(" ✓")});
    }
    EXPECT_EQ(updates.shown.last(), (QStringList{"全部 (2)", "2", "b", "b ✓", "c"}));
}

TEST_F(IPhoneBackupPresenterTest, CopyFeedbackBelongsToOneFieldOfOneBackup)
{
    // Records the copied texts, which keeps the test away from the system clipboard.
    struct Clipboard : ClipboardAdapter
    {
        QStringList texts;
        void setText(const QString &text) override { texts.append(text); }
    } clipboard;
    SystemAdapters::setClipboard(&clipboard);
    make({backup("a", 2), backup("b", 1)});
    presenter.copyIdentifier();
    EXPECT_EQ(presenter.copiedField(), QStringLiteral("udid"));
    presenter.copyPath();
    EXPECT_EQ(presenter.copiedField(), QStringLiteral("path"));
    EXPECT_EQ(clipboard.texts, (QStringList{QStringLiteral("a"), QStringLiteral("/backups/a")}));
    // The feedback for a is hidden while b is shown, not dropped: going back to a brings it up
    // again as long as its time has not run out.
    presenter.select(QStringLiteral("b"));
    EXPECT_EQ(presenter.copiedField(), QString());
    presenter.select(QStringLiteral("a"));
    EXPECT_EQ(presenter.copiedField(), QStringLiteral("path"));
    // The feedback ends by itself after a while. This is an expectation and not an assertion, so a
    // failure still reaches the reset below.
    EXPECT_TRUE(waitFor([&] { return presenter.copiedField().isEmpty(); }));
    // The adapter lives on this stack frame, so the global pointer to it has to be cleared before
    // the test returns.
    SystemAdapters::setClipboard(nullptr);
}

TEST_F(IPhoneBackupPresenterTest, ConfirmedMoveRecordsAndMovesTheSelectionOn)
{
    make({backup("recent", 50), backup("plain", 30, 2, false), backup("calm", 10, 3)});
    // Leaves plain as the one visible row, so moving it empties the filtered list.
    presenter.setFilter(QStringLiteral("attention"));
    EXPECT_EQ(presenter.selectedID(), QStringLiteral("plain"));
    // The question has no text until a move has been requested.
    EXPECT_EQ(presenter.deleteMessage(), QString());
    presenter.requestTrash();
    ASSERT_TRUE(presenter.confirmingDelete());
    EXPECT_EQ(presenter.deleteMessage(),
              QStringLiteral("「plain」的本地备份将移入废纸篓，可在删除历史中恢复；清空废纸篓后无法恢复。"));
    // Cancelling just closes the question, so the same backup can be requested again right after.
    presenter.cancelDelete();
    EXPECT_FALSE(presenter.confirmingDelete());
    presenter.requestTrash();
    presenter.confirmDelete();
    EXPECT_FALSE(presenter.confirmingDelete());
    settle();
    // The last backup of the filter left: the first listed one is chosen, the filter is empty.
    EXPECT_TRUE(presenter.rowRecords().isEmpty());
    EXPECT_EQ(presenter.chosenID(), QStringLiteral("recent"));
    EXPECT_EQ(presenter.bannerText(), QStringLiteral("已将「plain」移到废纸篓。"));

    *world.moveFailure = IPhoneBackupStoreError{IPhoneBackupStoreError::Kind::invalidPath, {}};
    // The filter still shows attention items, and calm is not one of them, so it is lifted before
    // calm is chosen.
    presenter.showAll();
    presenter.select(QStringLiteral("calm"));
    presenter.requestTrash();
    presenter.confirmDelete();
    settle();
    // A failed move leaves the selection and the rows as they were. plain stays gone from the
    // earlier move.
    EXPECT_EQ(presenter.selectedID(), QStringLiteral("calm"));
    EXPECT_EQ(presenter.errorMessage(), QStringLiteral("备份路径校验失败，未删除。"));
    EXPECT_EQ(rows(), (std::vector<std::string>{"recent", "calm"}));
}

// The page's road on a fixture home: list the real folders, move one to the Trash through
// the shared history, and put it back from there.
class IPhoneBackupHistoryTest : public JunkModelFixtures::JunkModelTest
{ };

TEST_F(IPhoneBackupHistoryTest, MovedBackupIsRecordedAndRestorable)
{
    const QString root = IPhoneBackupStore::rootIn(home);
    ASSERT_TRUE(makeBackup(root, "00008110-001A2B3C4D5E6F70",
                           {QStringLiteral("Anna"), QStringLiteral("iPhone16,1"), QStringLiteral("17.5"), std::nullopt,
                            true, true, 8192}));
    ASSERT_TRUE(makeBackup(root, "ben", {QStringLiteral("Ben"), {}, {}, std::nullopt, false, false, 4096}));
    JunkModels models(environment());
    IPhoneBackupModel model;
    // This model is built without a scripted environment and finds its folder by itself. The check
    // has to come before any move, since another root would mean working on folders outside the
    // fixture.
    ASSERT_EQ(model.root(), root);
    IPhoneBackupPagePresenter presenter;
    presenter.setModel(&model);
    presenter.setCleanController(&models.clean);
    // Starts the first listing, as opening the page does.
    presenter.appear();
    ASSERT_TRUE(waitFor([&] { return model.hasScanned() && !model.isScanning(); }));
    // The model is done, but the presenter may still have its update queued; the rows are read
    // right after this.
    QCoreApplication::processEvents();
    ASSERT_EQ(presenter.rowRecords().size(), 2);
    presenter.select(QStringLiteral("00008110-001A2B3C4D5E6F70"));
    // The stored model code iPhone16,1 is turned into its marketing name.
    EXPECT_EQ(presenter.detailModelLine(), QStringLiteral("iPhone 15 Pro · 17.5"));

    presenter.requestTrash();
    presenter.confirmDelete();
    ASSERT_TRUE(waitFor([&] { return !model.isDeleting() && model.backups().size() == 1; }));
    // Waited for separately, because the model can finish before the history lists the operation.
    ASSERT_TRUE(waitFor([&] { return !models.history.operations().isEmpty(); }));
    const CleanOperation op = models.history.operations()[0];
    ASSERT_EQ(op.records.size(), 1);
    EXPECT_EQ(op.records[0].ruleID, QStringLiteral("iphone.backup"));
    EXPECT_EQ(op.records[0].displayName, QStringLiteral("Anna"));
    // The record alone does not prove a move, so the folder itself has to be gone.
    EXPECT_FALSE(QFileInfo::exists(root + "/00008110-001A2B3C4D5E6F70"));

    models.clean.restoreOperation(op.id);
    // Looks for a file inside the backup, so an empty folder at the old place would not pass for a
    // restored one.
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(root + "/00008110-001A2B3C4D5E6F70/Info.plist"); }));
    // The file can be back before the restore has ended, so the rescan waits for the controller to
    // finish.
    ASSERT_TRUE(waitFor([&] { return !models.clean.isCleaning(); }));
    presenter.rescan();
    ASSERT_TRUE(waitFor([&] { return !model.isScanning() && model.backups().size() == 2; }));
}

} // namespace
