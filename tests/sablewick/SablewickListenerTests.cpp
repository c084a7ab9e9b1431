// The privileged daemon's listener in this process over socket pairs, its lifetime driven by
// a hand-moved clock.

#include "daemon/ChildDaemon.h"
#include "daemon/DaemonFixtures.h"
#include "sablewick/SablewickFiles.h"

#include "Common/Frames.h"
#include "Common/SablewickWire.h"
#include "Sablewick/SablewickListener.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <sys/socket.h>

namespace {

using namespace std::chrono_literals;

struct SablewickListenerTest : ::testing::Test
{
    CountedLifetime counted;
    SablewickConfig config;
    std::vector<int> clients;
    std::function<bool()> authorize = [] { return false; };
    std::optional<UserAccount> account;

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
        environment.accountOf = [this](uid_t) { return account; };
        environment.dataHomeOf = [](const PeerProcess &) { return std::string(); };
        SablewickListener listener(config, environment, counted.lifetime);
        EXPECT_TRUE(listener.acceptConnection(ends[0]));
        clients.push_back(ends[1]);
        return ends[1];
    }

    // One request on `fd` and its reply; nothing when the listener closed without one.
    static std::optional<std::string> exchange(int fd, const std::string &payload)
    {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        std::string reply;
        if (writeFrame(fd, payload, deadline) != FrameStatus::ok || readFrame(fd, reply, deadline) != FrameStatus::ok)
            return std::nullopt;
        return reply;
    }
};

// A connection held open past the idle time keeps the daemon only a few seconds longer; what
// it sends after that is not taken up (and it is told the daemon stops).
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
    EXPECT_EQ(exchange(held,
                       SablewickWire::requestPayload(SablewickCall::deleteTrash,
                                                     std::string(sablewickAuthorizationBytes, 'x'), batch.encoded())),
              UninstallReply::encodeList({UninstallReply::stopping(std::nullopt)}));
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

// Why the daemon takes no more requests: its wind-down, or SIGTERM while another call runs.
enum class StopCause { windDown, termination };

void PrintTo(StopCause cause, std::ostream *out)
{
    *out << (cause == StopCause::windDown ? "wind-down" : "SIGTERM while a call runs");
}

struct SablewickStoppingTest : SablewickListenerTest, ::testing::WithParamInterface<StopCause>
{ };

// Connections taken before the daemon stopped taking requests that then ask for privileged
// work: each is told the daemon is stopping, with nothing done for it (polkit never asked,
// nothing set aside, deleted or moved), so that its client asks the next start; a probe is
// still answered. A deletion begun in the wind-down once held the daemon, and everyone it
// would not accept, for as long as the deletion took.
TEST_P(SablewickStoppingTest, CallsAreToldTheDaemonStopsAndNothingIsDone)
{
    TemporaryFolder scratch;
    const std::string trash = scratch.path() + "/home/.local/share/Trash";
    const std::string records = scratch.path() + "/records";
    const std::string applications = scratch.path() + "/Applications";
    const std::string bundle = applications + "/Tool.app";
    std::filesystem::create_directories(trash + "/files");
    std::filesystem::create_directories(trash + "/info");
    std::filesystem::create_directories(bundle);
    ASSERT_EQ(::mkdir(records.c_str(), 0700), 0);
    writeAll(trash + "/files/entry", "keep");
    const auto entry = identityOf(trash + "/files/entry");
    const auto application = identityOf(bundle);
    config.service.recordFolder = records;
    config.service.applicationsFolder = applications;
    account = UserAccount{::getuid(), ::getgid(), scratch.path() + "/home"};
    bool asked = false;
    authorize = [&] {
        asked = true;
        return true;
    };
    const int deleting = connect();
    const int moving = connect();
    const int probing = connect();

    // The call that keeps a stopping daemon up until it ends.
    std::shared_ptr<const LeaseId> running;
    if (GetParam() == StopCause::windDown) {
        counted.clock.advanceTo(counted.lifetime->idleSeconds());
        ASSERT_TRUE(counted.lifetime->isWindingDown());
    } else {
        const auto id = counted.lifetime->acquireLease(HelperLifetime::Kind::request);
        ASSERT_TRUE(id);
        running.reset(new LeaseId(*id), [lifetime = counted.lifetime](const LeaseId *lease) {
            lifetime->releaseLease(*lease);
            delete lease;
        });
        counted.lifetime->handleTerminationSignal();
        ASSERT_TRUE(counted.lifetime->isStopping());
    }

    const std::string authorization(sablewickAuthorizationBytes, 'x');
    TrashDeleteBatch batch;
    batch.items.push_back({WireId::random(), "entry", entry});
    const auto deletion =
        exchange(deleting, SablewickWire::requestPayload(SablewickCall::deleteTrash, authorization, batch.encoded()));
    ASSERT_TRUE(deletion) << "closed without a word";
    EXPECT_EQ(*deletion, UninstallReply::encodeList({UninstallReply::stopping(std::nullopt)}));

    const UninstallRequest move{sablewickRequestVersion, WireId::random(), bundle, "com.example.tool", application};
    const auto moved =
        exchange(moving, SablewickWire::requestPayload(SablewickCall::move, authorization, move.encoded()));
    ASSERT_TRUE(moved) << "closed without a word";
    EXPECT_EQ(*moved, UninstallReply::stopping(move.id).encoded());

    const auto probe = exchange(probing, SablewickWire::requestPayload(SablewickCall::move, {},
                                                                       SablewickCapabilities::probeRequest()));
    ASSERT_TRUE(probe);
    EXPECT_TRUE(SablewickCapabilities::decode(*probe)) << *probe;

    EXPECT_FALSE(asked) << "refused before polkit is asked";
    EXPECT_EQ(identityOf(trash + "/files/entry"), entry);
    EXPECT_EQ(identityOf(bundle), application);
    std::vector<std::string> inTrash;
    for (const auto &file : std::filesystem::directory_iterator(trash + "/files"))
        inTrash.push_back(file.path().filename());
    EXPECT_EQ(inTrash, std::vector<std::string>{"entry"}) << "nothing set aside or moved in";
    EXPECT_TRUE(std::filesystem::is_empty(trash + "/info"));
    EXPECT_TRUE(std::filesystem::is_empty(records)) << "nothing recorded for deletion";

    running.reset();
    EXPECT_TRUE(eventually([this] { return counted.exits == 1; }));
}

INSTANTIATE_TEST_SUITE_P(Causes, SablewickStoppingTest, ::testing::Values(StopCause::windDown, StopCause::termination),
                         [](const ::testing::TestParamInfo<StopCause> &info) {
                             return info.param == StopCause::windDown ? "WindDown" : "Termination";
                         });

} // namespace
