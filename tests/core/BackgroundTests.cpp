/*
 * Checks that work started from a QObject owner hands its outcome back on the owner's thread, and
 * hands back nothing once the owner is gone or the task is detached or destroyed. Callbacks arrive
 * through the event loop, so a test that expects one spins events until a flag set by the callback
 * changes. Tests that expect silence hold the work with a semaphore or a cancel loop, let it end,
 * then drain events before they look at the flags.
 */
#include "Foundation/Background.h"
#include "support/EventDrain.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>
#include <QTest>

#include <atomic>

namespace {

// Processes events until `done` holds or the wait gives up.
template <typename Predicate>
bool spinUntil(Predicate done)
{
    // Events keep running during the wait, which queued callbacks need. After 30 seconds it
    // returns false, so a lost callback fails the test instead of hanging it.
    return QTest::qWaitFor(done, 30'000);
}

} // namespace

TEST(Background, ResultArrivesOnTheOwnersThread)
{
    QObject owner;
    QThread *seenOn = nullptr;
    int value = 0;
    auto future = Background::runInBackground(
        &owner, [] { return 42; },
        [&](int result) {
            value = result;
            seenOn = QThread::currentThread();
        });
    // The value doubles as the arrival flag, so the work must return something other than 0.
    ASSERT_TRUE(spinUntil([&] { return value != 0; }));
    EXPECT_EQ(value, 42);
    EXPECT_EQ(seenOn, owner.thread());
    EXPECT_EQ(future.result(), 42);
}

TEST(Background, NothingIsDeliveredToAnOwnerThatWentAway)
{
    QSemaphore release;
    bool delivered = false;
    QFuture<int> future;
    {
        QObject owner;
        future = Background::runInBackground(
            &owner,
            [&release] {
                release.acquire();
                return 1;
            },
            [&](int) { delivered = true; });
    }
    // Released only after the owner's block has closed, so the work cannot return while the owner
    // lives. Without the release, waitForFinished would never come back.
    release.release();
    future.waitForFinished();
    drainEvents();
    EXPECT_FALSE(delivered);
}

TEST(Background, VoidWorkFinishes)
{
    QObject owner;
    // Atomic because the work may set it on another thread, while the callback's flag is written
    // on this one.
    std::atomic<bool> ran = false;
    bool done = false;
    Background::runInBackground(
        &owner, [&ran] { ran = true; }, [&] { done = true; });
    ASSERT_TRUE(spinUntil([&] { return done; }));
    EXPECT_TRUE(ran);
}

TEST(CancellableTask, ProgressInOrderThenResult)
{
    QObject owner;
    CancellableTask<int, int> task(&owner);
    QList<int> seen;
    std::optional<int> result;
    task.onProgress([&](int step) { seen.append(step); });
    task.onFinished([&](int value) {
        result = value;
        // Every progress report came before the result.
        EXPECT_EQ(seen.size(), 100);
    });
    task.start([](const TaskReporter<int> &reporter) {
        for (int step = 0; step < 100; ++step)
            reporter.report(step);
        return 7;
    });
    ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, 7);
    QList<int> expected;
    for (int step = 0; step < 100; ++step)
        expected.append(step);
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(task.isFinished());
}

TEST(CancellableTask, CancelReachesTheWorkAndItsResultStillArrives)
{
    QObject owner;
    CancellableTask<QString> task(&owner);
    QString result;
    task.onFinished([&](const QString &value) { result = value; });
    task.start([](const TaskReporter<int> &reporter) {
        while (!reporter.isCancelled())
            QThread::msleep(1);
        return QStringLiteral("stopped");
    });
    // The work loops until it sees the cancel, so a result can arrive only if the request got
    // through.
    task.cancel();
    ASSERT_TRUE(spinUntil([&] { return !result.isEmpty(); }));
    EXPECT_EQ(result, QStringLiteral("stopped"));
}

TEST(CancellableTask, DetachedTaskDeliversNothing)
{
    QObject owner;
    QSemaphore release;
    CancellableTask<int, int> task(&owner);
    bool progressed = false;
    bool finished = false;
    task.onProgress([&](int) { progressed = true; });
    task.onFinished([&](int) { finished = true; });
    task.start([&release](const TaskReporter<int> &reporter) {
        release.acquire();
        reporter.report(1);
        return 1;
    });
    // Detaching comes before the release, so both the report and the result are produced by a task
    // that is already detached.
    task.detach();
    release.release();
    task.wait();
    drainEvents();
    EXPECT_FALSE(progressed);
    EXPECT_FALSE(finished);
}

TEST(CancellableTask, DestroyingTheTaskStopsAndWaitsForTheWork)
{
    QObject owner;
    std::atomic<bool> ended = false;
    bool finished = false;
    {
        CancellableTask<int> task(&owner);
        task.onFinished([&](int) { finished = true; });
        task.start([&ended](const TaskReporter<int> &reporter) {
            while (!reporter.isCancelled())
                QThread::msleep(1);
            ended = true;
            return 0;
        });
    }
    // Read at once, without spinning: it holds only if the destructor cancelled the loop and
    // waited for its end.
    EXPECT_TRUE(ended);
    drainEvents();
    EXPECT_FALSE(finished);
}
