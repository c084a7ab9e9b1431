// The privileged daemon's listener in this process over socket pairs, its lifetime driven by
// a hand-moved clock.

#include "daemon/ChildDaemon.h"
#include "daemon/DaemonFixtures.h"

#include "Common/Frames.h"
#include "Common/SablewickWire.h"
#include "Sablewick/SablewickListener.h"

#include <gtest/gtest.h>

#include <climits>
#include <sys/socket.h>

namespace {

using namespace std::chrono_literals;

struct SablewickListenerTest : ::testing::Test
{
    CountedLifetime counted;
    SablewickConfig config;
    std::vector<int> clients;
    std::function<bool()> authorize = [] { return false; };

    SablewickListenerTest()
    {
        config.peerPolicy = PeerPolicy(selfExecutable(), ::getuid());
        config.firstRequestSeconds = 600;
    }
    ~SablewickListenerTest() override
    {
        for (const int fd : clients)
            ::close(fd);
        // The connections' threads end once their clients are gone; they release their leases
        // into this fixture's lifetime, so it stays until they have.
        EXPECT_TRUE(eventually([this] { return counted.lifetime->leaseCount() == 0; }));
    }

    // The client's end of a connection the listener took.
    int connect()
    {
        int ends[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        ServiceEnvironment environment;
        environment.isAuthorized = [this](const PeerProcess &) { return authorize(); };
        environment.accountOf = [](uid_t) { return std::optional<UserAccount>(); };
        environment.dataHomeOf = [](const PeerProcess &) { return std::string(); };
        SablewickListener listener(config, environment, counted.lifetime);
        EXPECT_TRUE(listener.acceptConnection(ends[0]));
        clients.push_back(ends[1]);
        return ends[1];
    }
};

// A connection held open past the idle time keeps the daemon only a few seconds longer; what
// it sends after that is not taken up.
TEST_F(SablewickListenerTest, HeldConnectionsKeepAWindingDownDaemonOnlyAFewSeconds)
{
    const int held = connect();
    const int probing = connect();
    ASSERT_EQ(writeFrame(probing,
                         SablewickWire::requestPayload(SablewickCall::move, {}, SablewickCapabilities::probeRequest()),
                         std::chrono::steady_clock::now() + 20s),
              FrameStatus::ok);
    std::string payload;
    ASSERT_EQ(readFrame(probing, payload, std::chrono::steady_clock::now() + 20s), FrameStatus::ok);
    EXPECT_TRUE(SablewickCapabilities::decode(payload));
    ASSERT_TRUE(eventually([this] { return counted.lifetime->leaseCount() == 1; }));

    counted.clock.advanceTo(counted.lifetime->idleSeconds());
    ASSERT_TRUE(counted.lifetime->isWindingDown());
    counted.clock.advanceBy(HelperLifetime::windDownSeconds - 0.1);
    EXPECT_EQ(counted.exits, 0);
    counted.clock.advanceBy(0.1);
    EXPECT_EQ(counted.exits, 1) << "the held connection waits for the next start";

    TrashDeleteBatch batch;
    batch.items.push_back({WireId::random(), "entry", UninstallIdentity{}});
    ASSERT_EQ(writeFrame(held,
                         SablewickWire::requestPayload(SablewickCall::deleteTrash,
                                                       std::string(sablewickAuthorizationBytes, 'x'), batch.encoded()),
                         std::chrono::steady_clock::now() + 20s),
              FrameStatus::ok);
    EXPECT_EQ(readFrame(held, payload, std::chrono::steady_clock::now() + 20s), FrameStatus::closed);
    EXPECT_TRUE(eventually([this] { return counted.lifetime->leaseCount() == 0; }));
}

// The lifetime's cap holds for everyone: past it even a user's first connection, which the
// per-user slots always let in, is closed without a word.
TEST_F(SablewickListenerTest, PastTheLifetimesCapEvenAUsersFirstConnectionIsClosed)
{
    counted.lifetime->setMaximumConnections(2);
    uid_t next = 4242;
    config.peerPolicy.testUser = [&next](pid_t) { return std::optional<uid_t>(next++); };
    ServiceEnvironment environment;
    environment.isAuthorized = [](const PeerProcess &) { return false; };
    environment.accountOf = [](uid_t) { return std::optional<UserAccount>(); };
    environment.dataHomeOf = [](const PeerProcess &) { return std::string(); };
    SablewickListener listener(config, environment, counted.lifetime);
    std::vector<bool> taken;
    for (int i = 0; i < 3; ++i) {
        int ends[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        clients.push_back(ends[1]);
        taken.push_back(listener.acceptConnection(ends[0]));
    }
    EXPECT_EQ(taken, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(next, 4245u) << "three users, one connection each";
    std::string payload;
    EXPECT_EQ(readFrame(clients.back(), payload, std::chrono::steady_clock::now() + 20s), FrameStatus::closed);
}

// A connection taken before the wind-down that asks for privileged work during it is closed
// without a word, so that its client asks the next start: a deletion begun there once held
// the daemon (and everyone it would not accept) for as long as the deletion took.
TEST_F(SablewickListenerTest, AWindingDownDaemonTakesNoNewPrivilegedCall)
{
    bool asked = false;
    authorize = [&] {
        asked = true;
        return true;
    };
    const int held = connect();
    const int other = connect();
    counted.clock.advanceTo(counted.lifetime->idleSeconds());
    ASSERT_TRUE(counted.lifetime->isWindingDown());

    TrashDeleteBatch batch;
    batch.items.push_back({WireId::random(), "entry", UninstallIdentity{}});
    ASSERT_EQ(writeFrame(held,
                         SablewickWire::requestPayload(SablewickCall::deleteTrash,
                                                       std::string(sablewickAuthorizationBytes, 'x'), batch.encoded()),
                         std::chrono::steady_clock::now() + 20s),
              FrameStatus::ok);
    std::string payload;
    EXPECT_EQ(readFrame(held, payload, std::chrono::steady_clock::now() + 20s), FrameStatus::closed);
    EXPECT_FALSE(asked) << "refused before polkit is asked";
    ASSERT_TRUE(eventually([this] { return counted.lifetime->leaseCount() == 1; }));
    EXPECT_EQ(counted.exits, 0);
    ::shutdown(other, SHUT_RDWR);
    EXPECT_TRUE(eventually([this] { return counted.lifetime->isExiting(); })) << "the last connection gone, it exits";
}

} // namespace
