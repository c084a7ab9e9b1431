/*
 * Exercises the snapshot model itself: what a read does to the list, the choice and the stale
 * mark, and which deletions run. A World holds the scripted answers, and its environment closures
 * take them on worker threads while the test thread waits in settle. Because the closures point
 * back at the World, each test declares it before the model and fills the script before starting
 * any work.
 */
#include "ViewModels/TimeMachineSnapshotModel.h"

#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

using Kind = TimeMachineSnapshotError::Kind;
using Model = TimeMachineSnapshotModel;
using Listing = TimeMachineSnapshotService::Listing;

TimeMachineSnapshot snapshot(int n, int day)
{
    TimeMachineSnapshot s;
    s.id = QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
    s.name = QStringLiteral("root #%1").arg(n);
    s.date = QDateTime(QDate(2026, 12, day), QTime(8, 0), QTimeZone::utc());
    s.config = QStringLiteral("root");
    s.number = quint64(n);
    s.privateBytes = 4096 * n;
    return s;
}

// The diagnostics name the kind, for example details of read, so a test can tell which of two
// failures the model kept by building the same error again.
TimeMachineSnapshotError error(Kind kind)
{
    return {kind, QStringLiteral("details of ") + rawValue(kind), TimeMachineSnapshotError::ReadCause::failed};
}

// Scripted answers, taken in order; each call must come off the main thread. A gate can hold
// the deletion until the test opens it.
struct World
{
    // Guards the script and the gate, which worker threads use. The counters are atomic instead,
    // since the test thread polls them while work runs.
    std::mutex mutex;
    std::condition_variable opened;
    std::deque<Listing> reads;
    std::optional<TimeMachineSnapshotError> removal;
    bool holdRemoval = false;
    std::atomic<int> readCount = 0, removeCount = 0;
    std::atomic<bool> offMainThread = true;

    // Waits without a time limit for closures that still use this object, so a test that holds a
    // removal has to call open first.
    ~World() { QThreadPool::globalInstance()->waitForDone(); }

    void open()
    {
        {
            std::lock_guard lock(mutex);
            holdRemoval = false;
        }
        opened.notify_all();
    }

    Model::Environment environment()
    {
        Model::Environment environment;
        environment.read = [this] {
            if (QThread::currentThread() == qApp->thread())
                offMainThread = false;
            ++readCount;
            std::lock_guard lock(mutex);
            // A read beyond the script gets a read error instead of touching an empty queue, so an
            // unexpected extra read shows up in the model's state and in readCount.
            Listing next = reads.empty() ? Listing(Unexpected{error(Kind::read)}) : reads.front();
            if (!reads.empty())
                reads.pop_front();
            return next;
        };
        environment.remove = [this](const TimeMachineSnapshot &) {
            if (QThread::currentThread() == qApp->thread())
                offMainThread = false;
            // Counted before the gate, which lets a test see that a removal has started while it
            // is still held.
            ++removeCount;
            std::unique_lock lock(mutex);
            // Waiting gives up the mutex, so open can take it; with holdRemoval false the wait
            // returns at once.
            opened.wait(lock, [this] { return !holdRemoval; });
            return removal;
        };
        return environment;
    }
};

bool settle(Model &model)
{
    return QTest::qWaitFor([&] { return !model.isBusy(); }, 30000);
}

const TimeMachineSnapshot s1 = snapshot(1, 14), s2 = snapshot(2, 15), s3 = snapshot(3, 16), s4 = snapshot(4, 17);

TEST(TimeMachineSnapshotModel, ReadsAndSelection)
{
    World world;
    world.reads = {Listing({s3, s2, s1}), Listing({s4, s3, s2, s1}), Listing({s4, s1}), Listing(Model::Snapshots{})};
    Model model(world.environment());
    EXPECT_FALSE(model.canDelete(s1));
    EXPECT_EQ(model.selectedSnapshot(), std::nullopt);

    model.refresh();
    EXPECT_TRUE(model.isBusy());
    ASSERT_TRUE(settle(model));
    EXPECT_TRUE(model.hasLoaded());
    EXPECT_EQ(model.selectedID(), s3.id); // the newest
    model.setSelectedID(s2.id);

    model.refresh(); // s2 still listed: kept
    ASSERT_TRUE(settle(model));
    EXPECT_EQ(model.selectedID(), s2.id);
    EXPECT_TRUE(model.canDelete(s2));
    EXPECT_FALSE(model.canDelete(s4)); // the newest
    // Same id, other size: the model accepts only a record equal to the listed one.
    TimeMachineSnapshot resized = s2;
    resized.privateBytes = 1;
    EXPECT_FALSE(model.canDelete(resized));

    model.refresh(); // s2 gone: the newest
    ASSERT_TRUE(settle(model));
    EXPECT_EQ(model.selectedID(), s4.id);

    model.refresh(); // empty
    ASSERT_TRUE(settle(model));
    EXPECT_EQ(model.selectedID(), std::nullopt);
    EXPECT_TRUE(model.hasLoaded());
    EXPECT_EQ(model.error(), std::nullopt);
    EXPECT_TRUE(world.offMainThread);
}

TEST(TimeMachineSnapshotModel, AFailedReadKeepsTheListAndMarksItStale)
{
    World world;
    world.reads = {Unexpected{error(Kind::timedOut)}, Listing({s2, s1}), Unexpected{error(Kind::read)},
                   Listing({s2, s1})};
    Model model(world.environment());

    model.refresh(); // the first read fails
    ASSERT_TRUE(settle(model));
    EXPECT_FALSE(model.hasLoaded());
    EXPECT_TRUE(model.isStale());
    EXPECT_EQ(model.error(), error(Kind::timedOut).errorDescription());

    model.refresh();
    ASSERT_TRUE(settle(model));
    // The older snapshot is chosen so that a kept choice cannot be confused with falling back to
    // the newest.
    model.setSelectedID(s1.id);
    model.refresh(); // a later failure
    ASSERT_TRUE(settle(model));
    EXPECT_TRUE(model.isStale());
    EXPECT_EQ(model.snapshots(), Model::Snapshots({s2, s1}));
    EXPECT_EQ(model.selectedID(), s1.id);
    EXPECT_EQ(model.diagnostics(), QStringLiteral("details of read"));
    // s1 is listed and not the newest, so only the stale list can be what forbids this.
    EXPECT_FALSE(model.canDelete(s1));

    model.refresh();
    ASSERT_TRUE(settle(model));
    EXPECT_FALSE(model.isStale());
    EXPECT_EQ(model.error(), std::nullopt);
    EXPECT_TRUE(model.diagnostics().isEmpty());
    EXPECT_TRUE(model.canDelete(s1));
}

TEST(TimeMachineSnapshotModel, Deletion)
{
    struct Case
    {
        const char *name;
        std::optional<TimeMachineSnapshotError> removal;
        Listing reload;
        std::optional<Kind> errorKind;
        bool notice;
        bool stale;
    };
    // The reload runs whether or not the removal worked. When both fail the removal's error is the
    // one kept, so the last case expects timedOut and not read; a removal that worked keeps its
    // notice even if the reload then fails.
    const Case cases[] = {
        {"deleted", std::nullopt, Listing({s2}), std::nullopt, true, false},
        {"cancelled", error(Kind::cancelled), Listing({s2, s1}), Kind::cancelled, false, false},
        {"failed", error(Kind::deletion), Listing({s2, s1}), Kind::deletion, false, false},
        {"deleted, reload failed", std::nullopt, Unexpected{error(Kind::read)}, Kind::read, true, true},
        {"failed, reload failed too", error(Kind::timedOut), Unexpected{error(Kind::read)}, Kind::timedOut, false,
         true},
    };
    for (const Case &c : cases) {
        World world;
        world.reads = {Listing({s2, s1}), c.reload};
        world.removal = c.removal;
        Model model(world.environment());
        model.refresh();
        ASSERT_TRUE(settle(model)) << c.name;
        model.remove(s1);
        ASSERT_TRUE(settle(model)) << c.name;
        EXPECT_EQ(world.removeCount, 1) << c.name;
        EXPECT_EQ(world.readCount, 2) << c.name;
        EXPECT_EQ(model.error(), c.errorKind ? std::optional(error(*c.errorKind).errorDescription()) : std::nullopt)
            << c.name;
        if (c.errorKind) {
            EXPECT_EQ(model.diagnostics(), error(*c.errorKind).diagnostics) << c.name;
        }
        EXPECT_EQ(model.notice().has_value(), c.notice) << c.name;
        EXPECT_EQ(model.isStale(), c.stale) << c.name;
    }
}

TEST(TimeMachineSnapshotModel, RefusedDeletionsChangeNothing)
{
    World world;
    world.reads = {Listing({s2, s1})};
    Model model(world.environment());
    model.refresh();
    ASSERT_TRUE(settle(model));
    int changes = 0;
    // Connected after the first listing, so only the refused removals could raise the count.
    QObject::connect(&model, &Model::changed, [&] { ++changes; });
    TimeMachineSnapshot resized = s1;
    resized.privateBytes = 7;
    // In turn: the newest, one that is not listed, and a listed one whose size differs.
    for (const TimeMachineSnapshot &s : {s2, s3, resized})
        model.remove(s);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(model.isBusy());
    EXPECT_EQ(world.removeCount, 0);
}

TEST(TimeMachineSnapshotModel, ARefreshDuringADeletionIsDropped)
{
    World world;
    // The third listing is for the final refresh; had the refresh during the removal been queued,
    // it would have taken that listing and readCount would be 3.
    world.reads = {Listing({s2, s1}), Listing({s2}), Listing({s2})};
    world.holdRemoval = true;
    Model model(world.environment());
    model.refresh();
    ASSERT_TRUE(settle(model));
    model.remove(s1);
    // The counter reaches 1 once the removal is inside its closure, so the refresh below is sure
    // to fall in the middle of it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.removeCount == 1; }, 30000));
    model.refresh();
    world.open();
    ASSERT_TRUE(settle(model));
    EXPECT_EQ(world.readCount, 2);
    EXPECT_TRUE(model.notice().has_value());

    model.refresh(); // the next read clears the notice
    ASSERT_TRUE(settle(model));
    EXPECT_EQ(model.notice(), std::nullopt);
}

} // namespace
