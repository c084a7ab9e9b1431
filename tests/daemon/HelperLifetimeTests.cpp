// When the daemon exits: the idle timer, its generations, SIGTERM, and the leases of
// connections and requests, driven by a hand-moved clock.

#include "DaemonFixtures.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

namespace {

using Kind = HelperLifetime::Kind;

TEST(HelperLifetime, NobodyConnectsExitsAfterTheIdleTime)
{
    CountedLifetime counted;
    counted.clock.advanceTo(29.9);
    EXPECT_EQ(counted.exits, 0);
    counted.clock.advanceTo(30.0);
    EXPECT_EQ(counted.exits, 1);
    EXPECT_DOUBLE_EQ(counted.exitTime, 30.0);
    EXPECT_TRUE(counted.lifetime->isExiting());
    // Once exiting, nothing new starts.
    EXPECT_FALSE(counted.lifetime->acquireLease(Kind::connection));
    EXPECT_EQ(HelperPeerLifetime::create(counted.lifetime), nullptr);
}

// Only requests are work. Past the idle time with connections still open the daemon winds
// down: it takes no new connection and no new request, not even a held connection's first,
// and exits when the last connection closes or a few seconds later, whichever is first.
// Held connections once kept it up for good.
TEST(HelperLifetime, HeldConnectionsWindTheDaemonDownInsteadOfKeepingItUp)
{
    CountedLifetime counted;
    counted.clock.advanceTo(10);
    auto peer = HelperPeerLifetime::create(counted.lifetime);
    auto earlier = HelperPeerLifetime::create(counted.lifetime);
    ASSERT_TRUE(peer && earlier);
    const auto first = earlier->beginRequest();
    ASSERT_TRUE(first);
    counted.clock.advanceTo(12);
    earlier->finishRequest(*first, {});
    // The idle time runs from the end of the last request, open connections or not.
    counted.clock.advanceTo(41.9);
    EXPECT_FALSE(counted.lifetime->isWindingDown());
    counted.clock.advanceTo(42);
    EXPECT_TRUE(counted.lifetime->isWindingDown());
    EXPECT_EQ(counted.exits, 0);

    EXPECT_FALSE(peer->beginRequest()) << "a held connection's first request is refused too";
    EXPECT_FALSE(earlier->beginRequest());
    EXPECT_FALSE(counted.lifetime->acquireLease(Kind::request)) << "nor does a child process start";
    EXPECT_EQ(counted.exits, 0);
    earlier->closePeer();
    EXPECT_EQ(counted.exits, 0);
    // The connection still held waits for the next start.
    counted.clock.advanceTo(42 + HelperLifetime::windDownSeconds - 0.1);
    EXPECT_EQ(counted.exits, 0);
    counted.clock.advanceTo(42 + HelperLifetime::windDownSeconds);
    EXPECT_EQ(counted.exits, 1);
    EXPECT_DOUBLE_EQ(counted.exitTime, 42 + HelperLifetime::windDownSeconds);
    EXPECT_FALSE(peer->isClosed());
    peer->closePeer();
    EXPECT_EQ(counted.lifetime->protectionDepth(), 0);
    counted.clock.runCancelledTimers();
    counted.clock.advanceTo(1000);
    EXPECT_EQ(counted.exits, 1);
}

// A wind-down whose connections all close ends at once; a request begun inside it is refused,
// so it never lasts past its own time: a deletion begun there once stretched it to 48 s.
TEST(HelperLifetime, WindDownTakesNoRequestAndEndsWithTheLastConnectionOrItsTime)
{
    {
        CountedLifetime counted;
        auto peer = HelperPeerLifetime::create(counted.lifetime);
        ASSERT_NE(peer, nullptr);
        counted.clock.advanceTo(31);
        ASSERT_TRUE(counted.lifetime->isWindingDown());
        peer->closePeer();
        EXPECT_EQ(counted.exits, 1);
        EXPECT_DOUBLE_EQ(counted.exitTime, 31);
        counted.clock.advanceTo(100);
        EXPECT_EQ(counted.exits, 1) << "the wind-down's own timer finds the exit made";
    }
    CountedLifetime counted;
    auto asking = HelperPeerLifetime::create(counted.lifetime);
    auto held = HelperPeerLifetime::create(counted.lifetime);
    ASSERT_TRUE(asking && held);
    counted.clock.advanceTo(30);
    ASSERT_TRUE(counted.lifetime->isWindingDown());
    EXPECT_FALSE(asking->beginRequest()) << "the first request during a wind-down";
    counted.clock.advanceTo(30 + HelperLifetime::windDownSeconds);
    EXPECT_EQ(counted.exits, 1) << "no request holds the wind-down past its time";
    EXPECT_DOUBLE_EQ(counted.exitTime, 30 + HelperLifetime::windDownSeconds);
    EXPECT_FALSE(held->beginRequest()) << "nothing new once the wind-down's time is over";
    EXPECT_FALSE(counted.lifetime->acquireLease(Kind::connection));
    // SIGTERM after that changes nothing.
    counted.lifetime->handleTerminationSignal();
    EXPECT_EQ(counted.exits, 1);
}

TEST(HelperLifetime, ConnectionsWithoutRequestsNeitherStopNorRestartTheIdleTime)
{
    CountedLifetime counted;
    counted.clock.advanceTo(10);
    auto peer = HelperPeerLifetime::create(counted.lifetime);
    ASSERT_NE(peer, nullptr);
    counted.clock.advanceTo(20);
    peer->closePeer();
    counted.clock.advanceTo(29.9);
    EXPECT_EQ(counted.exits, 0);
    counted.clock.advanceTo(30);
    EXPECT_EQ(counted.exits, 1);
    EXPECT_DOUBLE_EQ(counted.exitTime, 30);
}

TEST(HelperLifetime, LeaseLateInTheIdlePeriodMakesTheOldTimerStale)
{
    CountedLifetime counted;
    counted.clock.advanceTo(29);
    const auto lease = counted.lifetime->acquireLease(Kind::request);
    ASSERT_TRUE(lease);
    counted.lifetime->releaseLease(*lease);
    // The first period's timer was already on its way: it finds a newer generation.
    counted.clock.runCancelledTimers();
    counted.clock.advanceTo(58.9);
    EXPECT_EQ(counted.exits, 0);
    counted.clock.advanceTo(59);
    EXPECT_EQ(counted.exits, 1);
    EXPECT_DOUBLE_EQ(counted.exitTime, 59);
    EXPECT_EQ(counted.clock.liveTimers(), 0u);
}

TEST(HelperLifetime, TerminationWithOnlyConnectionsExitsAtOnceAndOnce)
{
    CountedLifetime counted;
    auto first = HelperPeerLifetime::create(counted.lifetime);
    auto second = HelperPeerLifetime::create(counted.lifetime);
    ASSERT_TRUE(first && second);
    counted.clock.advanceTo(5);
    counted.lifetime->handleTerminationSignal();
    EXPECT_EQ(counted.exits, 1);
    EXPECT_DOUBLE_EQ(counted.exitTime, 5);
    // Later events never exit twice.
    first->closePeer();
    second->closePeer();
    counted.lifetime->handleTerminationSignal();
    counted.clock.runCancelledTimers();
    counted.clock.advanceTo(100);
    EXPECT_EQ(counted.exits, 1);
}

TEST(HelperLifetime, TerminationDuringAReadExitsOnlyAfterTheReplyLeft)
{
    CountedLifetime counted;
    auto peer = HelperPeerLifetime::create(counted.lifetime);
    auto other = HelperPeerLifetime::create(counted.lifetime);
    const auto request = peer->beginRequest();
    const auto child = counted.lifetime->acquireLease(Kind::request); // the runner's du
    ASSERT_TRUE(request && child);

    counted.lifetime->handleTerminationSignal();
    EXPECT_EQ(counted.exits, 0);
    EXPECT_TRUE(counted.lifetime->isStopping());
    // Meanwhile nothing new starts: no connection, no request, no child.
    EXPECT_EQ(HelperPeerLifetime::create(counted.lifetime), nullptr);
    EXPECT_FALSE(other->beginRequest());
    EXPECT_FALSE(counted.lifetime->acquireLease(Kind::request));
    // The idle timer of an earlier period does nothing while stopping.
    counted.clock.runCancelledTimers();
    counted.clock.advanceTo(100);
    EXPECT_EQ(counted.exits, 0);

    counted.lifetime->releaseLease(*child); // du ended
    EXPECT_EQ(counted.exits, 0);
    std::function<void()> barrier;
    peer->finishRequest(*request, [&barrier](std::function<void()> block) { barrier = std::move(block); });
    EXPECT_EQ(counted.exits, 0) << "the reply has not left yet";
    ASSERT_TRUE(barrier);
    barrier();
    EXPECT_EQ(counted.exits, 1);
    // The connections that stay open do not hold it back, nor exit it twice.
    peer->closePeer();
    other->closePeer();
    EXPECT_EQ(counted.exits, 1);
}

TEST(HelperLifetime, ClosedWhileExecutingReleasesTheRequestWhenTheReadEnds)
{
    CountedLifetime counted;
    auto peer = HelperPeerLifetime::create(counted.lifetime);
    const auto request = peer->beginRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(counted.lifetime->leaseCount(), 2u);

    peer->closePeer();
    EXPECT_EQ(counted.lifetime->leaseCount(), 1u) << "the connection lease goes at once";
    EXPECT_FALSE(peer->beginRequest()) << "closed is final";

    bool barrierAsked = false;
    peer->finishRequest(*request, [&barrierAsked](std::function<void()>) { barrierAsked = true; });
    EXPECT_FALSE(barrierAsked) << "a closed peer releases without a barrier";
    EXPECT_EQ(counted.lifetime->leaseCount(), 0u);
    counted.clock.advanceBy(30);
    EXPECT_EQ(counted.exits, 1);
}

TEST(HelperLifetime, CloseBeforeTheBarrierReleasesAndTheLateBarrierFindsNothing)
{
    CountedLifetime counted;
    auto peer = HelperPeerLifetime::create(counted.lifetime);
    const auto request = peer->beginRequest();
    std::function<void()> barrier;
    peer->finishRequest(*request, [&barrier](std::function<void()> block) { barrier = std::move(block); });
    EXPECT_EQ(counted.lifetime->leaseCount(), 2u);

    peer->closePeer(); // the interruption handler
    EXPECT_EQ(counted.lifetime->leaseCount(), 0u);
    EXPECT_EQ(counted.unprotects, 2);
    peer->closePeer(); // then the invalidation handler
    barrier();
    EXPECT_EQ(counted.unprotects, 2) << "nothing released twice";
    EXPECT_EQ(counted.protects, counted.unprotects);
    EXPECT_EQ(counted.lifetime->protectionDepth(), 0);
    EXPECT_EQ(peer->pendingRequests(), 0u);
}

TEST(HelperLifetime, UnknownAndRepeatedReleasesHaveNoEffect)
{
    CountedLifetime counted;
    CountedLifetime stranger;
    const auto lease = counted.lifetime->acquireLease(Kind::connection);
    const auto foreign = stranger.lifetime->acquireLease(Kind::connection);
    ASSERT_TRUE(lease && foreign);

    counted.lifetime->releaseLease(*foreign);
    EXPECT_EQ(counted.lifetime->leaseCount(), 1u);
    counted.lifetime->releaseLease(*lease);
    counted.lifetime->releaseLease(*lease);
    EXPECT_EQ(counted.unprotects, 1);
    EXPECT_EQ(counted.lifetime->protectionDepth(), 0);
    EXPECT_EQ(stranger.lifetime->leaseCount(), 1u);
}

TEST(HelperLifetime, RequestsAfterTheReplyGoAtTheBarrierOnly)
{
    CountedLifetime counted;
    auto peer = HelperPeerLifetime::create(counted.lifetime);
    const auto request = peer->beginRequest();
    std::function<void()> barrier;
    peer->finishRequest(*request, [&barrier](std::function<void()> block) { barrier = std::move(block); });
    EXPECT_EQ(peer->pendingRequests(), 1u);
    barrier();
    EXPECT_EQ(peer->pendingRequests(), 0u);
    EXPECT_EQ(counted.lifetime->leaseCount(), 1u);

    // Without a connection to wait for, the lease goes at once.
    const auto second = peer->beginRequest();
    peer->finishRequest(*second, nullptr);
    EXPECT_EQ(counted.lifetime->leaseCount(), 1u);
    // A request that is unknown (finished already) is ignored.
    peer->finishRequest(*second, nullptr);
    EXPECT_EQ(counted.unprotects, 2);
}

TEST(HelperLifetimeDeathTest, NonPositiveIdleTimeStopsTheProcess)
{
    EXPECT_DEATH(HelperLifetime::create(0.0), "");
    EXPECT_DEATH(HelperLifetime::create(-1.0), "");
}

TEST(OneShotTimers, CancelledTimerNeverRunsAndTheNextOneDoes)
{
    auto timers = std::make_shared<OneShotTimers>();
    std::mutex lock;
    std::condition_variable done;
    bool firstRan = false;
    bool secondRan = false;
    auto cancel = timers->schedule(0.01, [&] {
        std::lock_guard guard(lock);
        firstRan = true;
    });
    timers->schedule(0.05, [&] {
        std::lock_guard guard(lock);
        secondRan = true;
        done.notify_all();
    });
    cancel();
    std::unique_lock guard(lock);
    ASSERT_TRUE(done.wait_for(guard, std::chrono::seconds(10), [&] { return secondRan; }));
    EXPECT_FALSE(firstRan);
}

TEST(OneShotTimers, DefaultSchedulerEndsAnIdleLifetime)
{
    std::mutex lock;
    std::condition_variable done;
    int exits = 0;
    HelperLifetime::Operations operations;
    operations.onExit = [&] {
        std::lock_guard guard(lock);
        ++exits;
        done.notify_all();
    };
    auto lifetime = HelperLifetime::create(0.05, operations);
    std::unique_lock guard(lock);
    ASSERT_TRUE(done.wait_for(guard, std::chrono::seconds(10), [&] { return exits > 0; }));
    EXPECT_EQ(exits, 1);
}

} // namespace
