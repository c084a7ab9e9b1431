// The daemon on real sockets: the listener and its peer check in-process over a socket
// pair, then the test build of the daemon as a child through an inherited listening socket.

#include "ChildDaemon.h"
#include "ConnectionFlood.h"
#include "DaemonFixtures.h"
#include "ForeignPeer.h"
#include "support/ForkAlone.h"

#include "Common/Frames.h"
#include "Common/IndrovaWire.h"
#include "Indrova/HelperListener.h"
#include "Common/PeerAdmission.h"
#include "Common/PeerCredentials.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <poll.h>
#include <condition_variable>
#include <linux/sockios.h>
#include <mutex>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

class Fd
{
public:
    explicit Fd(int fd = -1) : m_fd(fd) { }
    ~Fd() { reset(); }
    Fd(Fd &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) { }
    Fd &operator=(Fd &&other) noexcept
    {
        reset();
        m_fd = std::exchange(other.m_fd, -1);
        return *this;
    }
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

// An accept a tick from now: this test process surely started before it.
uint64_t afterNow()
{
    return bootClockTicks() + 1;
}

std::chrono::steady_clock::time_point soon()
{
    return std::chrono::steady_clock::now() + 20s;
}

void sendRequest(int fd, int64_t version)
{
    ASSERT_EQ(writeFrame(fd, encodeIndrovaRequest({version}), soon()), FrameStatus::ok);
}

std::optional<IndrovaReadReply> receiveReply(int fd)
{
    std::string payload;
    if (readFrame(fd, payload, soon()) != FrameStatus::ok)
        return std::nullopt;
    return decodeIndrovaReply(payload);
}

// The far end closed without sending a single byte.
bool closedWithoutReply(int fd)
{
    std::string payload;
    const FrameStatus status = readFrame(fd, payload, soon());
    return status == FrameStatus::closed || status == FrameStatus::ioError;
}

// --- in-process: listener, connections and peer check over socket pairs

// A read held until `release`; `started` once it runs.
struct HeldRead
{
    std::mutex lock;
    std::condition_variable changed;
    bool started = false;
    bool mayFinish = false;

    static std::function<void()> reader(const std::shared_ptr<HeldRead> &held)
    {
        return [held] {
            std::unique_lock guard(held->lock);
            held->started = true;
            held->changed.notify_all();
            held->changed.wait(guard, [&] { return held->mayFinish; });
        };
    }
    bool waitStarted()
    {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, 20s, [this] { return started; });
    }
    void release()
    {
        {
            std::lock_guard guard(lock);
            mayFinish = true;
        }
        changed.notify_all();
    }
};

struct HelperListenerTest : ::testing::Test
{
    CountedLifetime counted;
    std::shared_ptr<SpotlightReadGate> gate =
        std::make_shared<SpotlightReadGate>([this] { return counted.clock.now(); });
    std::atomic<int> readerCalls{0};
    std::function<void()> duringRead;
    std::string readerDiagnostics = "/usr/bin/du -sk /index\nexit=0, timeout=false";
    // A test that holds its read lets it go at the latest when it ends.
    std::shared_ptr<HeldRead> held = std::make_shared<HeldRead>();
    ~HelperListenerTest() override
    {
        held->release();
        (void)leasesGone();
    }
    PeerPolicy self{selfExecutable(), ::getuid()};
    ConnectionTiming timing;
    std::shared_ptr<ConnectionSlots> slots =
        std::make_shared<ConnectionSlots>(HelperListener::perUserConnections, HelperListener::totalConnections);

    // This program, counted as `user`.
    PeerPolicy asUser(uid_t user) const
    {
        PeerPolicy policy = self;
        policy.testUser = [user](pid_t) { return std::optional<uid_t>(user); };
        return policy;
    }

    std::shared_ptr<const ReadServiceEnvironment> environment()
    {
        auto made = ReadServiceEnvironment::system([this](const ProcessLeaseAcquirer &) {
            ++readerCalls;
            if (duringRead)
                duringRead();
            return IndexSizeReading{0, 2048, readerDiagnostics};
        });
        made.effectiveUserId = [] { return uid_t(0); };
        made.systemVersion = "6.1.0-test";
        return std::make_shared<const ReadServiceEnvironment>(std::move(made));
    }

    // The client's end of a new connection, and whether the listener took it; the daemon's
    // end with a send buffer of `sendBuffer` bytes when given (the kernel's least at most).
    std::pair<Fd, bool> connect(const PeerPolicy &policy, int sendBuffer = 0)
    {
        int ends[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        if (sendBuffer > 0) {
            EXPECT_EQ(::setsockopt(ends[0], SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer), 0);
        }
        HelperListener listener(gate, counted.lifetime, environment(), policy, timing, slots);
        const bool accepted = listener.acceptConnection(ends[0]);
        return {Fd(ends[1]), accepted};
    }

    bool leasesGone()
    {
        return eventually([this] { return counted.lifetime->leaseCount() == 0; });
    }

    // A read of `user` on a connection of its own is answered with the size.
    void expectReadAnswered(uid_t user)
    {
        const auto before = counted.lifetime->leaseCount();
        auto [client, accepted] = connect(asUser(user));
        ASSERT_TRUE(accepted);
        sendRequest(client.get(), 3);
        const auto reply = receiveReply(client.get());
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->code, 0) << reply->diagnostics;
        // Its connection's thread lets go of the lifetime before the fixture goes.
        client.reset();
        EXPECT_TRUE(eventually([&] { return counted.lifetime->leaseCount() == before; }));
    }
};

TEST_F(HelperListenerTest, OneConnectionCarriesSeveralRequestsInSequence)
{
    auto [client, accepted] = connect(self);
    ASSERT_TRUE(accepted);
    sendRequest(client.get(), 3);
    auto reply = receiveReply(client.get());
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->code, 0);
    EXPECT_EQ(reply->bytes, 2048);
    EXPECT_EQ(reply->diagnostics,
              "helper protocol=3; euid=0; Linux=6.1.0-test\n\n/usr/bin/du -sk /index\nexit=0, timeout=false");

    sendRequest(client.get(), 3); // within 2 s of the first admission: that read's result
    const auto shared = receiveReply(client.get());
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->code, 0);
    EXPECT_EQ(shared->bytes, 2048);
    EXPECT_EQ(shared->diagnostics, reply->diagnostics);

    sendRequest(client.get(), 4);
    reply = receiveReply(client.get());
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->code, 3);
    EXPECT_EQ(reply->diagnostics, "helper protocol=3; client protocol=4");
    EXPECT_EQ(readerCalls, 1);
    // The first read's request lease goes just after its reply was written.
    EXPECT_TRUE(eventually([this] { return counted.lifetime->leaseCount() == 1; }));

    client.reset();
    EXPECT_TRUE(leasesGone());
    EXPECT_EQ(counted.exits, 0);
}

TEST_F(HelperListenerTest, BadFramesCloseTheConnectionWithoutReply)
{
    struct Case
    {
        const char *name;
        std::string bytes;
    };
    const std::string sevenBytePayload = std::string("\0\0\0\7", 4) + std::string(7, '\0');
    const std::string emptyPayload("\0\0\0\0", 4);
    const std::string oversized = std::string("\0\x20\0\0", 4) + std::string(64, 'x'); // 2 MiB announced
    const std::string truncatedHeader("\0\0", 2);
    const std::string longRequest = std::string("\0\0\0\x64", 4) + std::string(100, '\0'); // well under 1 MiB
    timing.frameSeconds = 0.2;
    for (const Case &bad : {Case{"seven-byte request", sevenBytePayload}, Case{"empty request", emptyPayload},
                            Case{"oversized frame", oversized}, Case{"frame never completed", truncatedHeader},
                            Case{"100-byte request", longRequest}}) {
        auto [client, accepted] = connect(self);
        ASSERT_TRUE(accepted) << bad.name;
        ASSERT_EQ(::send(client.get(), bad.bytes.data(), bad.bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bad.bytes.size()));
        EXPECT_TRUE(closedWithoutReply(client.get())) << bad.name;
        EXPECT_TRUE(leasesGone()) << bad.name;
    }
    EXPECT_EQ(readerCalls, 0);
}

TEST_F(HelperListenerTest, SilentClientIsDroppedAfterTheFirstRequestTime)
{
    timing.firstRequestSeconds = 0.2;
    auto [client, accepted] = connect(self);
    ASSERT_TRUE(accepted);
    EXPECT_TRUE(closedWithoutReply(client.get()));
    EXPECT_TRUE(leasesGone());
}

// Connections left open hold the daemon up only so long, and only so many at once: held ones
// once crowded out the real client and kept the daemon from its idle exit.
TEST_F(HelperListenerTest, HeldConnectionsAreBoundedInNumberAndTime)
{
    timing.laterRequestSeconds = 0.3;
    auto [answered, accepted] = connect(self);
    ASSERT_TRUE(accepted);
    sendRequest(answered.get(), 3);
    ASSERT_TRUE(receiveReply(answered.get()));
    EXPECT_TRUE(closedWithoutReply(answered.get()));
    EXPECT_TRUE(leasesGone());

    timing.firstRequestSeconds = 30;
    counted.lifetime->setMaximumConnections(2);
    auto first = connect(self);
    auto second = connect(self);
    ASSERT_TRUE(first.second && second.second);
    auto third = connect(self);
    EXPECT_FALSE(third.second);
    EXPECT_TRUE(closedWithoutReply(third.first.get()));
    first.first.reset();
    EXPECT_TRUE(eventually([this] { return counted.lifetime->leaseCount() == 1; }));
    auto fourth = connect(self);
    EXPECT_TRUE(fourth.second);
    second.first.reset();
    fourth.first.reset();
    EXPECT_TRUE(leasesGone());
}

// One user's held connections take no other user's place: past its share they are refused,
// and another user's read is still answered while they are held.
TEST_F(HelperListenerTest, HeldConnectionsOfOneUserLeaveRoomForAnother)
{
    timing.firstRequestSeconds = 600;
    std::vector<Fd> held;
    for (size_t i = 0; i < HelperListener::totalConnections; ++i) {
        auto [client, accepted] = connect(asUser(4242));
        EXPECT_EQ(accepted, i < HelperListener::perUserConnections) << i;
        held.push_back(std::move(client));
    }
    EXPECT_EQ(slots->heldBy(4242), HelperListener::perUserConnections);
    expectReadAnswered(4343);
    held.clear();
    EXPECT_TRUE(leasesGone());
    EXPECT_TRUE(eventually([this] { return slots->held() == 0; }));
}

// Past the idle time a connection that asks again is closed without a word (its client
// connects again and the next start answers), and a connection held open keeps the daemon
// only a few seconds longer: one that asked every 2 s once kept it from accepting anyone for
// minutes.
TEST_F(HelperListenerTest, AWindingDownDaemonClosesWhoeverAsksAndEndsSoon)
{
    timing.firstRequestSeconds = 600;
    timing.laterRequestSeconds = 600;
    auto [asking, accepted] = connect(self);
    auto [held, taken] = connect(self);
    ASSERT_TRUE(accepted && taken);
    sendRequest(asking.get(), 3);
    const auto read = receiveReply(asking.get());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->code, 0);
    // The read's lease has gone and the idle time runs.
    ASSERT_TRUE(eventually([this] { return counted.lifetime->leaseCount() == 2; }));
    counted.clock.advanceBy(counted.lifetime->idleSeconds());
    ASSERT_TRUE(counted.lifetime->isWindingDown());

    sendRequest(asking.get(), 3);
    EXPECT_TRUE(closedWithoutReply(asking.get()));
    EXPECT_TRUE(eventually([this] { return counted.lifetime->leaseCount() == 1; }));
    EXPECT_EQ(readerCalls, 1);

    counted.clock.advanceBy(HelperLifetime::windDownSeconds - 0.1);
    EXPECT_EQ(counted.exits, 0);
    counted.clock.advanceBy(0.1);
    EXPECT_EQ(counted.exits, 1) << "the held connection waits for the next start";
    held.reset();
    EXPECT_TRUE(leasesGone());
}

// Whether some of what was written to `fd` is still unread at its peer.
bool unreadByPeer(int fd)
{
    int queued = 0;
    return ::ioctl(fd, SIOCOUTQ, &queued) == 0 && queued > 0;
}

// Callers that join another user's read are answered each on its own connection: one whose
// client leaves its replies unread (its socket takes no more) once held up every reply after
// its own by the reply limit, the reader's last of all.
TEST_F(HelperListenerTest, AClientThatLeavesItsRepliesUnreadDelaysNoOtherUsersRead)
{
    // A write left waiting is not given up while the test runs.
    timing.replySeconds = 600;
    timing.firstRequestSeconds = 600;
    timing.laterRequestSeconds = 600;
    readerDiagnostics = std::string(256 * 1024, 'd'); // far more than the unread socket takes
    duringRead = HeldRead::reader(held);
    auto [reader, readerTaken] = connect(asUser(4343));
    ASSERT_TRUE(readerTaken);
    sendRequest(reader.get(), 3);
    ASSERT_TRUE(held->waitStarted());
    auto [unread, unreadTaken] = connect(asUser(4242), 1);
    ASSERT_TRUE(unreadTaken);
    sendRequest(unread.get(), 3);
    ASSERT_TRUE(eventually([this] { return gate->waiting() == 1; }));
    auto [joined, joinedTaken] = connect(asUser(4444));
    ASSERT_TRUE(joinedTaken);
    sendRequest(joined.get(), 3);
    ASSERT_TRUE(eventually([this] { return gate->waiting() == 2; }));

    held->release();
    for (const Fd *client : {&reader, &joined}) {
        const auto reply = receiveReply(client->get());
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->code, 0);
        EXPECT_EQ(reply->bytes, 2048);
    }
    EXPECT_EQ(readerCalls, 1);
    // The unread reply still waits for its socket, and holds its request until it is taken.
    EXPECT_TRUE(eventually([this] { return counted.lifetime->leaseCount() == 4; }));
    unread.reset();
    reader.reset();
    joined.reset();
    EXPECT_TRUE(leasesGone());
}

// A connection has one request in flight: what it sends meanwhile waits in its socket, so a
// client that sends many requests at once and reads nothing holds one waiter, and its user
// no more waiters than connections.
// `count` read requests of the index's size, each in its frame, as one client sends them at once.
std::string framedReadRequests(int count)
{
    std::string requests;
    for (int i = 0; i < count; ++i) {
        const std::string payload = encodeIndrovaRequest({3});
        appendBigEndian(requests, payload.size(), 4);
        requests += payload;
    }
    return requests;
}

TEST_F(HelperListenerTest, AConnectionHasOneRequestInFlight)
{
    timing.firstRequestSeconds = 600;
    timing.laterRequestSeconds = 600;
    duringRead = HeldRead::reader(held);
    auto [reader, readerTaken] = connect(asUser(4343));
    ASSERT_TRUE(readerTaken);
    sendRequest(reader.get(), 3);
    ASSERT_TRUE(held->waitStarted());
    auto [many, manyTaken] = connect(asUser(4242));
    ASSERT_TRUE(manyTaken);
    const std::string requests = framedReadRequests(5);
    ASSERT_EQ(::send(many.get(), requests.data(), requests.size(), MSG_NOSIGNAL), ssize_t(requests.size()));
    ASSERT_TRUE(eventually([this] { return gate->waiting() == 1; }));
    auto [other, otherTaken] = connect(asUser(4444));
    ASSERT_TRUE(otherTaken);
    sendRequest(other.get(), 3);
    ASSERT_TRUE(eventually([this] { return gate->waiting() == 2; })) << gate->waiting() << " waiting";
    EXPECT_TRUE(unreadByPeer(many.get())) << "the later requests wait in the socket";

    held->release();
    ASSERT_TRUE(receiveReply(reader.get()));
    ASSERT_TRUE(receiveReply(other.get()));
    for (int i = 0; i < 5; ++i) {
        const auto reply = receiveReply(many.get());
        ASSERT_TRUE(reply) << i;
        EXPECT_EQ(reply->bytes, 2048) << "the read's result, then the recent one";
    }
    EXPECT_EQ(readerCalls, 1);
}

// What a client whose socket takes no more has received when the daemon's end closes: part of
// its reply, then the end (at most 20 s).
std::string receivedUntilClosed(int fd)
{
    std::string received;
    char buffer[65536];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20000) != 1)
            return received;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return received;
        received.append(buffer, static_cast<size_t>(n));
    }
}

// A reply the client's socket does not take within the reply time ends its connection and
// gives back its leases and its slot: a client that reads nothing holds neither the daemon
// nor a place of its user.
TEST_F(HelperListenerTest, AReplyNotTakenWithinTheReplyTimeClosesItsConnection)
{
    timing.replySeconds = 0.2;
    timing.firstRequestSeconds = 600;
    timing.laterRequestSeconds = 600;
    readerDiagnostics = std::string(256 * 1024, 'd'); // far more than the unread socket takes
    auto [unread, taken] = connect(asUser(4242), 1);
    ASSERT_TRUE(taken);
    sendRequest(unread.get(), 3);
    EXPECT_TRUE(leasesGone()) << counted.lifetime->leaseCount() << " leases still held";
    EXPECT_TRUE(eventually([this] { return slots->heldBy(4242) == 0; }));
    const std::string received = receivedUntilClosed(unread.get());
    EXPECT_GT(received.size(), 0u);
    EXPECT_LT(received.size(), readerDiagnostics.size()) << "cut off and closed, not delivered";
    EXPECT_EQ(readerCalls, 1);
}

// While a reply waits for its socket, no further request of that connection is read: a client
// that sends many requests, reads nothing and gets large replies holds one reply at most.
TEST_F(HelperListenerTest, WhileAReplyWaitsUnsentNoFurtherRequestIsRead)
{
    timing.replySeconds = 600;
    timing.firstRequestSeconds = 600;
    timing.laterRequestSeconds = 600;
    readerDiagnostics = std::string(256 * 1024, 'd');
    auto [many, taken] = connect(asUser(4242), 1);
    ASSERT_TRUE(taken);
    const std::string requests = framedReadRequests(5);
    ASSERT_EQ(::send(many.get(), requests.data(), requests.size(), MSG_NOSIGNAL), ssize_t(requests.size()));
    // The first reply fills the socket and waits; its request holds the daemon until it is taken.
    ASSERT_TRUE(eventually([this] { return readerCalls == 1 && counted.lifetime->leaseCount() == 2; }));
    pollfd p{many.get(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 20000), 1) << "part of the reply has arrived";
    // Had the next requests been read, each would hold a reply (and a request lease) at once.
    for (int look = 0; look < 50; ++look) {
        EXPECT_EQ(counted.lifetime->leaseCount(), 2u) << "one reply held, look " << look;
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(unreadByPeer(many.get())) << "the later requests wait in the socket";

    for (int i = 0; i < 5; ++i) {
        const auto reply = receiveReply(many.get());
        ASSERT_TRUE(reply) << i;
        EXPECT_TRUE(reply->diagnostics.ends_with(readerDiagnostics)) << i;
    }
    EXPECT_EQ(readerCalls, 1) << "the read's result, then the recent one";
}

// Once the daemon stops, a reply its client leaves unread does not hold the stop up for the
// reply time: four such connections of one user once kept every stop of the daemon going for
// 10 s, while the callers that came meanwhile were closed unanswered.
TEST_F(HelperListenerTest, AStoppingDaemonDoesNotWaitForRepliesItsClientsLeaveUnread)
{
    timing.replySeconds = 600;
    timing.firstRequestSeconds = 600;
    timing.laterRequestSeconds = 600;
    readerDiagnostics = std::string(256 * 1024, 'd');
    std::vector<Fd> unread;
    for (size_t i = 0; i < HelperListener::perUserConnections; ++i) {
        auto [client, taken] = connect(asUser(4242), 1);
        ASSERT_TRUE(taken);
        sendRequest(client.get(), 3);
        unread.push_back(std::move(client));
    }
    // Each connection's reply waits, holding its request: it is queued, part of it has come,
    // and the rest waits for the socket (taken before that, the stop found nothing to wait for).
    ASSERT_TRUE(
        eventually([this] { return counted.lifetime->leaseCount() == 2 * HelperListener::perUserConnections; }));
    for (size_t i = 0; i < unread.size(); ++i) {
        pollfd p{unread[i].get(), POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 20000), 1) << "part of reply " << i << " has come";
        int queued = 0;
        ASSERT_EQ(::ioctl(unread[i].get(), FIONREAD, &queued), 0);
        ASSERT_LT(size_t(queued), readerDiagnostics.size()) << "the rest of reply " << i << " waits";
    }
    ASSERT_EQ(counted.lifetime->leaseCount(), 2 * HelperListener::perUserConnections);
    counted.lifetime->handleTerminationSignal();
    EXPECT_TRUE(eventually([this] { return counted.exits == 1; })) << counted.lifetime->leaseCount() << " leases";
    EXPECT_TRUE(leasesGone());
}

TEST(ConnectionSlots, EachUserHasItsShareAndOneWithoutAnyIsAlwaysTaken)
{
    ConnectionSlots slots(2, 3);
    auto a1 = slots.take(1);
    auto a2 = slots.take(1);
    EXPECT_TRUE(a1 && a2);
    EXPECT_FALSE(slots.take(1)) << "past its share";
    auto b1 = slots.take(2);
    EXPECT_TRUE(b1);
    EXPECT_FALSE(slots.take(2)) << "past the total, for a user who holds one";
    auto c1 = slots.take(3);
    EXPECT_TRUE(c1) << "a user who holds none is taken all the same";
    EXPECT_EQ(slots.held(), 4u);
    a1.reset();
    EXPECT_EQ(slots.heldBy(1), 1u);
    EXPECT_FALSE(slots.take(1)) << "still past the total";
    c1.reset();
    b1.reset();
    auto a3 = slots.take(1);
    EXPECT_TRUE(a3);
    EXPECT_EQ(slots.heldBy(1), 2u);
    EXPECT_EQ(slots.heldBy(3), 0u);

    ConnectionSlots::Slot outlives;
    {
        ConnectionSlots gone(1, 1);
        outlives = gone.take(7);
    }
    EXPECT_TRUE(outlives);
    outlives.reset();
}

TEST_F(HelperListenerTest, StrangersAreClosedWithoutAWordAndHoldNothing)
{
    struct Case
    {
        const char *name;
        PeerPolicy policy;
        PeerVerdict verdict;
    };
    const uid_t someoneElse = ::getuid() == 12345 ? 12346 : 12345;
    PeerPolicy withoutAccounts = self;
    withoutAccounts.hasAccount = [](uid_t) { return false; };
    for (const Case &stranger :
         {Case{"another executable", {"/usr/bin/true", ::getuid()}, PeerVerdict::notClient},
          Case{"relative client path", {"indrova_tests", ::getuid()}, PeerVerdict::notClient},
          Case{"client owned by someone else", {self.clientPath, someoneElse}, PeerVerdict::unprotected},
          Case{"uid without an account", withoutAccounts, PeerVerdict::noAccount}}) {
        int ends[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        const Fd server(ends[0]);
        const Fd client(ends[1]);
        EXPECT_EQ(checkPeer(server.get(), stranger.policy, afterNow()), stranger.verdict) << stranger.name;

        auto [connection, accepted] = connect(stranger.policy);
        EXPECT_FALSE(accepted) << stranger.name;
        (void)writeFrame(connection.get(), encodeIndrovaRequest({3}), soon());
        EXPECT_TRUE(closedWithoutReply(connection.get())) << stranger.name;
    }
    EXPECT_EQ(counted.protects, 0) << "no stranger took a lease";
    counted.clock.advanceTo(30);
    EXPECT_EQ(counted.exits, 1) << "nor moved the idle exit";
}

TEST_F(HelperListenerTest, PeerCheckAdmitsThisProgramAndNeedsASocket)
{
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    const Fd server(ends[0]);
    const Fd client(ends[1]);
    PeerProcess admitted;
    EXPECT_EQ(checkPeer(server.get(), self, afterNow(), &admitted), PeerVerdict::admitted);
    EXPECT_EQ(admitted.pid, ::getpid());
    EXPECT_EQ(admitted.uid, ::geteuid());
    EXPECT_GT(admitted.startTicks, 0u);
    // A process that started at or after the accept is not the one that connected (its id
    // was reused in between), unless the socket itself pinned the process (SO_PEERPIDFD).
    int pinned = -1;
    socklen_t size = sizeof pinned;
    const bool socketPins = ::getsockopt(server.get(), SOL_SOCKET, 77 /* SO_PEERPIDFD */, &pinned, &size) == 0;
    if (pinned >= 0)
        ::close(pinned);
    EXPECT_EQ(checkPeer(server.get(), self, admitted.startTicks),
              socketPins ? PeerVerdict::admitted : PeerVerdict::notThePeer);

    // Where the process is pinned by its id (kernels without SO_PEERPIDFD), a start in the
    // accept's own tick is already too late; one tick before it is not.
    PeerPolicy byId = self;
    byId.pinBySocket = false;
    EXPECT_EQ(checkPeer(server.get(), byId, admitted.startTicks), PeerVerdict::notThePeer);
    EXPECT_EQ(checkPeer(server.get(), byId, admitted.startTicks + 1), PeerVerdict::admitted);

    int pipeEnds[2];
    ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
    const Fd readEnd(pipeEnds[0]);
    const Fd writeEnd(pipeEnds[1]);
    EXPECT_EQ(checkPeer(readEnd.get(), self, afterNow()), PeerVerdict::noCredentials);
}

// The process behind the peer's id now runs as another user than the one that connected (as
// a reused id would): not the peer, in another group too, or in the peer's own group (its /proc
// folder's group is then the peer's uid; only the owner tells the user).
TEST_F(HelperListenerTest, AProcessOfAnotherUserAtThePeersIdIsNotThePeer)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to change a process's user";
    struct Case
    {
        const char *name;
        gid_t group; // the connecting process's uid is root's, 0
    };
    for (const Case &c : {Case{"another group", 65534}, Case{"the peer's uid as its group", 0}}) {
        SCOPED_TRACE(c.name);
        // An abstract listening socket: nothing on disk.
        const Fd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string name = "corvane-peer-test-" + std::to_string(::getpid());
        std::memcpy(address.sun_path + 1, name.data(), name.size());
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        ASSERT_EQ(::bind(listener.get(), reinterpret_cast<sockaddr *>(&address), length), 0);
        ASSERT_EQ(::listen(listener.get(), 1), 0);
        const gid_t group = c.group;
        const pid_t child = ::fork();
        if (child == 0) {
            // Connects as root, then becomes nobody: the socket keeps root's credentials.
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::connect(fd, reinterpret_cast<sockaddr *>(&address), length) != 0
                || ::setresgid(group, group, group) != 0 || ::setresuid(65534, 65534, 65534) != 0)
                ::_exit(1);
            (void)!::write(fd, "x", 1);
            ::pause();
            ::_exit(0);
        }
        ASSERT_GT(child, 0);
        const Fd server(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
        char byte = 0;
        const bool ready = ::read(server.get(), &byte, 1) == 1;
        struct stat folder
        { };
        const bool described = ::stat(("/proc/" + std::to_string(child)).c_str(), &folder) == 0;
        const PeerVerdict verdict = checkPeer(server.get(), self, afterNow());
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ASSERT_TRUE(ready);
        ASSERT_TRUE(described);
        EXPECT_EQ(folder.st_uid, 65534u);
        EXPECT_EQ(folder.st_gid, group);
        EXPECT_EQ(verdict, PeerVerdict::notThePeer);
    }
}

// A listening socket under an abstract name (nothing on disk) and that name.
std::pair<Fd, std::string> abstractListener(const std::string &name)
{
    Fd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string abstract = std::string(1, '\0') + name + "-" + std::to_string(::getpid());
    std::memcpy(address.sun_path, abstract.data(), abstract.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + abstract.size());
    EXPECT_EQ(::bind(listener.get(), reinterpret_cast<sockaddr *>(&address), length), 0);
    EXPECT_EQ(::listen(listener.get(), 64), 0);
    return {std::move(listener), abstract};
}

// The next connection to `listener`; none when nothing connects within 20 s.
Fd acceptSoon(const Fd &listener)
{
    pollfd p{listener.get(), POLLIN, 0};
    if (::poll(&p, 1, 20000) != 1)
        return Fd();
    return Fd(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
}

// A user may run the client under any of its subordinate uids in a namespace of its own;
// such peers are closed at once and take no one's place, however many come.
TEST_F(HelperListenerTest, PeersFromAnotherUserNamespaceAreClosedAndCrowdOutNoOne)
{
    timing.firstRequestSeconds = 600;
    const auto [listener, address] = abstractListener("corvane-namespace-test");
    const int count = int(HelperListener::totalConnections) + 8;
    ForeignPeer peer(ForeignPeer::Kind::ownUserNamespace, address, count);
    if (!peer.failure().empty())
        GTEST_SKIP() << "no user namespace can be made here: " << peer.failure();
    for (int i = 0; i < count; ++i) {
        Fd server = acceptSoon(listener);
        ASSERT_GE(server.get(), 0) << i;
        if (i == 0) {
            EXPECT_EQ(checkPeer(server.get(), self, afterNow()), PeerVerdict::otherNamespace);
        }
        HelperListener taking(gate, counted.lifetime, environment(), asUser(4242), timing, slots);
        EXPECT_FALSE(taking.acceptConnection(server.release())) << i;
    }
    EXPECT_TRUE(peer.allClosedWithoutReply());
    EXPECT_EQ(slots->held(), 0u);
    EXPECT_EQ(counted.protects, 0);
    expectReadAnswered(4343);
}

// A peer of another namespace is told apart before anything whose length it chooses is read:
// with as many supplementary groups as the kernel allows, its status runs to hundreds of
// kilobytes (past what a /proc read here takes), and rendering it cost the one accept thread
// as much as a thousand refusals.
TEST_F(HelperListenerTest, APeerOfAnotherNamespaceIsRefusedBeforeItsGroupsAreRead)
{
    const auto [listener, address] = abstractListener("corvane-groups-test");
    ForeignPeer peer(ForeignPeer::Kind::ownUserNamespaceWithGroups, address, 1);
    if (!peer.failure().empty())
        GTEST_SKIP() << "no user namespace with a range of groups can be made here: " << peer.failure();
    Fd server = acceptSoon(listener);
    ASSERT_GE(server.get(), 0);
    const auto identity = peerIdentity(server.get());
    ASSERT_TRUE(identity);
    std::ifstream status("/proc/" + std::to_string(identity->pid) + "/status");
    const std::string text((std::istreambuf_iterator<char>(status)), std::istreambuf_iterator<char>());
    ASSERT_GT(text.size(), 65536u) << "the peer holds its groups";

    EXPECT_EQ(checkPeer(server.get(), self, afterNow()), PeerVerdict::otherNamespace);
    HelperListener taking(gate, counted.lifetime, environment(), self, timing, slots);
    EXPECT_FALSE(taking.acceptConnection(server.release()));
    EXPECT_TRUE(peer.allClosedWithoutReply());
    EXPECT_EQ(counted.protects, 0);
}

// A peer whose leading thread has ended while its other threads still run (a zombie leader,
// which keeps its id and start time) is refused as gone, however it is pinned.
TEST_F(HelperListenerTest, APeerWhoseLeadingThreadEndedIsGone)
{
    const auto [listener, address] = abstractListener("corvane-leader-test");
    sockaddr_un target{};
    target.sun_family = AF_UNIX;
    std::memcpy(target.sun_path, address.data(), address.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + address.size());
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    Fd goRead(ends[0]);
    Fd goWrite(ends[1]);
    const pid_t child = forkWhenAlone();
    if (child == 0) {
        goWrite.reset();
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&target), length) != 0)
            ::_exit(1);
        // Another thread keeps the process (and the socket) alive.
        std::thread([] {
            for (;;)
                ::pause();
        }).detach();
        char byte = 'x';
        if (::write(fd, &byte, 1) != 1 || ::read(goRead.get(), &byte, 1) != 0)
            ::_exit(1);
        // Ends the leading thread only.
        ::syscall(SYS_exit, 0);
    }
    ASSERT_GT(child, 0);
    goRead.reset();
    const Fd server = acceptSoon(listener);
    char byte = 0;
    const bool connected = server.get() >= 0 && ::read(server.get(), &byte, 1) == 1;
    PeerPolicy byId = self;
    byId.pinBySocket = false;
    const PeerVerdict whileLeading = connected ? checkPeer(server.get(), self, afterNow()) : PeerVerdict::gone;
    goWrite.reset();
    const std::string leaderStat = "/proc/" + std::to_string(child) + "/task/" + std::to_string(child) + "/stat";
    const bool leaderEnded = eventually([&] {
        std::ifstream file(leaderStat);
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const auto close = text.rfind(')');
        return close != std::string::npos && text.compare(close, 3, ") Z") == 0;
    });
    const PeerVerdict bySocket = connected ? checkPeer(server.get(), self, afterNow()) : PeerVerdict::admitted;
    const PeerVerdict byItsId = connected ? checkPeer(server.get(), byId, afterNow()) : PeerVerdict::admitted;
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_TRUE(connected);
    EXPECT_EQ(whileLeading, PeerVerdict::admitted) << "the same peer while its leading thread ran";
    ASSERT_TRUE(leaderEnded);
    EXPECT_EQ(bySocket, PeerVerdict::gone);
    EXPECT_EQ(byItsId, PeerVerdict::gone);
}

// Only a uid with an account is a user: one the user database does not know is closed.
TEST_F(HelperListenerTest, AUidWithoutAnAccountIsClosed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "taking a uid without an account needs root";
    const auto [listener, address] = abstractListener("corvane-account-test");
    ForeignPeer peer(ForeignPeer::Kind::uidWithoutAccount, address, 1);
    ASSERT_EQ(peer.failure(), "");
    Fd server = acceptSoon(listener);
    ASSERT_GE(server.get(), 0);
    EXPECT_EQ(checkPeer(server.get(), self, afterNow()), PeerVerdict::noAccount);
    HelperListener taking(gate, counted.lifetime, environment(), self, timing, slots);
    EXPECT_FALSE(taking.acceptConnection(server.release()));
    EXPECT_TRUE(peer.allClosedWithoutReply());
    EXPECT_EQ(counted.protects, 0);
}

TEST(PeerProcessText, StartTimeIsReadFromItsField)
{
    struct Case
    {
        std::string stat;
        bool readable;
        uint64_t ticks;
    };
    const std::string tail = " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 987654 4096 12 18446744073709551615\n";
    for (const Case &c : {Case{"42 (bash) S" + tail, true, 987654},
                          Case{"42 (a) b (c) ) S" + tail, true, 987654}, // a name with spaces and parentheses
                          Case{"42 (bash) S 1 2 3\n", false, 0}, Case{"42 bash S" + tail, false, 0},
                          Case{"42 (bash) S 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 -5 1\n", false, 0}}) {
        uint64_t ticks = 0;
        EXPECT_EQ(processStartTicks(c.stat, ticks), c.readable) << c.stat;
        if (c.readable) {
            EXPECT_EQ(ticks, c.ticks) << c.stat;
        }
    }
}

// The start time is read from the leading thread's own stat, never from the process's, which
// the kernel sums over every thread (a stranger with thousands of threads made each accept
// slow). A folder laid out as /proc/PID shows which file was read.
TEST(PeerProcessText, StartTimeIsTheLeadingThreadsOwn)
{
    const std::string tail = " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 ";
    const TemporaryFolder folder;
    ASSERT_FALSE(folder.path().empty());
    std::filesystem::create_directories(folder.path() + "/task/42");
    std::ofstream(folder.path() + "/stat") << "42 (a b) S" << tail << "111 4096 12\n";
    std::ofstream(folder.path() + "/task/42/stat") << "42 (a) (b ) S" << tail << "222 4096 12\n";
    const Fd fake(::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_GE(fake.get(), 0);
    uint64_t ticks = 0;
    EXPECT_TRUE(readStartTicks(fake.get(), 42, ticks));
    EXPECT_EQ(ticks, 222u) << "read from task/42/stat, not the process's stat";
    // Without the leader's own entry the start time is not to be had (the check fails closed).
    EXPECT_FALSE(readStartTicks(fake.get(), 43, ticks));

    // This process, with threads besides the main one: the same start time as its stat's.
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([released] { released.wait(); });
    std::ifstream statFile("/proc/self/stat");
    const std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    uint64_t expected = 0;
    ASSERT_TRUE(processStartTicks(stat, expected));
    const Fd own(::open(("/proc/" + std::to_string(::getpid())).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ticks = 0;
    EXPECT_TRUE(readStartTicks(own.get(), ::getpid(), ticks));
    EXPECT_EQ(ticks, expected);
    release.set_value();
    for (std::thread &thread : threads)
        thread.join();
}

// The lifetime's cap holds for everyone: past it even a user's first connection, which the
// per-user slots always let in, is closed without a word.
TEST_F(HelperListenerTest, PastTheLifetimesCapEvenAUsersFirstConnectionIsClosed)
{
    timing.firstRequestSeconds = 600;
    counted.lifetime->setMaximumConnections(2);
    auto first = connect(asUser(4242));
    auto second = connect(asUser(4343));
    ASSERT_TRUE(first.second && second.second);
    auto third = connect(asUser(4444));
    EXPECT_FALSE(third.second);
    EXPECT_TRUE(closedWithoutReply(third.first.get()));
    EXPECT_EQ(slots->heldBy(4444), 0u) << "its slot went with it";
}

TEST_F(HelperListenerTest, StoppingDaemonRefusesNewConnections)
{
    counted.lifetime->handleTerminationSignal();
    ASSERT_EQ(counted.exits, 1);
    auto [client, accepted] = connect(self);
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(closedWithoutReply(client.get()));
}

TEST_F(HelperListenerTest, ClientGoneDuringTheReadReleasesEverythingWhenTheReadEnds)
{
    std::mutex lock;
    std::condition_variable changed;
    bool started = false;
    bool mayFinish = false;
    duringRead = [&] {
        std::unique_lock guard(lock);
        started = true;
        changed.notify_all();
        changed.wait(guard, [&] { return mayFinish; });
    };
    auto [client, accepted] = connect(self);
    ASSERT_TRUE(accepted);
    sendRequest(client.get(), 3);
    {
        std::unique_lock guard(lock);
        ASSERT_TRUE(changed.wait_for(guard, 20s, [&] { return started; }));
    }
    client.reset();
    // The connection lease goes at once; the request's stays with the running read.
    EXPECT_TRUE(eventually([this] { return counted.lifetime->leaseCount() == 1; }));
    {
        std::lock_guard guard(lock);
        mayFinish = true;
    }
    changed.notify_all();
    EXPECT_TRUE(leasesGone());
    EXPECT_EQ(counted.lifetime->protectionDepth(), 0);
}

// --- the daemon's test build as a child process

struct IndrovaProcessTest : ::testing::Test
{
    TemporaryFolder folder;
    std::string socketPath = folder.path() + "/indrova.sock";
    std::string du = folder.path() + "/du";
    std::string indexA = folder.path() + "/index-a";
    std::string indexB = folder.path() + "/index-b";
    // Made by the daemon once it has begun to stop.
    std::string stoppingMark = folder.path() + "/stopping";
    Fd listening;

    void SetUp() override
    {
        ASSERT_FALSE(folder.path().empty());
        // A du that reports 123456 KB for whatever folder it is given.
        std::ofstream(du) << "#!/bin/sh\nprintf '123456\\t%s\\n' \"$2\"\n";
        ASSERT_EQ(::chmod(du.c_str(), 0755), 0);

        listening = Fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(socketPath.size(), sizeof address.sun_path);
        std::strcpy(address.sun_path, socketPath.c_str());
        ASSERT_EQ(::bind(listening.get(), reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        // As deep a queue as systemd's (Backlog= defaults to SOMAXCONN).
        ASSERT_EQ(::listen(listening.get(), SOMAXCONN), 0);
    }

    std::vector<std::string> environment(const std::string &client, double idleSeconds,
                                         const std::vector<std::string> &more = {}) const
    {
        std::vector<std::string> all{"PATH=/usr/bin:/bin",
                                     "TMPDIR=" + folder.path(),
                                     "INDROVA_TEST_CLIENT_PATH=" + client,
                                     "INDROVA_TEST_EUID=0",
                                     "INDROVA_TEST_IDLE_SECONDS=" + std::to_string(idleSeconds),
                                     "INDROVA_TEST_DU=" + du,
                                     "INDROVA_TEST_INDEX_FOLDERS=" + indexA + ":" + indexB,
                                     "INDROVA_TEST_STOPPING_MARK=" + stoppingMark};
        all.insert(all.end(), more.begin(), more.end());
        return all;
    }

    Fd connectClient() const
    {
        Fd client(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, socketPath.c_str());
        EXPECT_EQ(::connect(client.get(), reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        return client;
    }
};

TEST_F(IndrovaProcessTest, AnswersTheClientRefusesBadFramesAndExitsWhenIdle)
{
    ChildDaemon daemon(INDROVA_TESTABLE, listening.get(), environment(selfExecutable(), 2.0));
    ASSERT_GT(daemon.pid(), 0);
    {
        const Fd client = connectClient();
        sendRequest(client.get(), 3);
        const auto reply = receiveReply(client.get());
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->code, 0) << reply->diagnostics;
        EXPECT_EQ(reply->bytes, 123456 * int64_t(1024));
        EXPECT_EQ(reply->diagnostics.rfind("helper protocol=3; euid=0; Linux=" + kernelVersionString() + "\n\n", 0), 0u)
            << reply->diagnostics;
        EXPECT_NE(reply->diagnostics.find("\n\n" + du + " -sk " + indexA + "\nexit=0"), std::string::npos)
            << reply->diagnostics;
        EXPECT_EQ(reply->diagnostics.find(indexB), std::string::npos) << "the first folder answered";
    }
    {
        const Fd client = connectClient();
        const std::string oversized = std::string("\0\x20\0\0", 4) + std::string(64, 'x');
        ASSERT_EQ(::send(client.get(), oversized.data(), oversized.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(oversized.size()));
        EXPECT_TRUE(closedWithoutReply(client.get()));
    }
    EXPECT_EQ(daemon.exitStatus(), std::optional<int>(0));
}

// Held connections of one user: past its share closed, and another user's read answered.
TEST_F(IndrovaProcessTest, HeldConnectionsOfOneUserLeaveAnotherUsersReadItsAnswer)
{
    ChildDaemon daemon(INDROVA_TESTABLE, listening.get(),
                       environment(selfExecutable(), 600.0,
                                   {"INDROVA_TEST_USER_BY_NAME=1", "INDROVA_TEST_REQUEST_SECONDS=600"}));
    ASSERT_GT(daemon.pid(), 0);
    std::vector<Fd> held;
    {
        const ProcessName asAnotherUser("uid-4242");
        for (int i = 0; i < 20; ++i)
            held.push_back(connectClient());
        // Taken in order: once the last is closed, every one has been judged.
        ASSERT_TRUE(closedWithoutReply(held.back().get()));
    }
    EXPECT_EQ(std::count_if(held.begin(), held.end(),
                            [](const Fd &fd) {
                                pollfd p{fd.get(), POLLIN, 0};
                                return ::poll(&p, 1, 0) == 0;
                            }),
              4);
    const Fd client = connectClient();
    sendRequest(client.get(), 3);
    const auto reply = receiveReply(client.get());
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->code, 0) << reply->diagnostics;
}

// Peers from a user namespace of their own are closed at once, however many come, and
// another user's read is answered while they do.
TEST_F(IndrovaProcessTest, PeersFromAnotherUserNamespaceLeaveAnotherUsersReadItsAnswer)
{
    ChildDaemon daemon(INDROVA_TESTABLE, listening.get(),
                       environment(selfExecutable(), 600.0, {"INDROVA_TEST_REQUEST_SECONDS=600"}));
    ASSERT_GT(daemon.pid(), 0);
    ForeignPeer peer(ForeignPeer::Kind::ownUserNamespace, socketPath, 40);
    if (!peer.failure().empty())
        GTEST_SKIP() << "no user namespace can be made here: " << peer.failure();
    const Fd client = connectClient();
    sendRequest(client.get(), 3);
    const auto reply = receiveReply(client.get());
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->code, 0) << reply->diagnostics;
    EXPECT_TRUE(peer.allClosedWithoutReply());
}

// Connections that send nothing are dropped, and do not keep the daemon from its idle exit
// however often they come again: past the idle time it accepts no new one.
TEST_F(IndrovaProcessTest, SilentConnectionsAreDroppedAndDoNotHoldTheDaemonUp)
{
    ChildDaemon daemon(INDROVA_TESTABLE, listening.get(), environment(selfExecutable(), 1.0));
    ASSERT_GT(daemon.pid(), 0);
    std::atomic<bool> exited{false};
    std::thread holder([&] {
        while (!exited) {
            const Fd fd = connectClient();
            pollfd p{fd.get(), POLLIN, 0};
            while (!exited && ::poll(&p, 1, 50) == 0) {
            }
        }
    });
    const auto status = daemon.exitStatus();
    exited = true;
    holder.join();
    EXPECT_EQ(status, std::optional<int>(0));
}

TEST_F(IndrovaProcessTest, AnotherProgramGetsNoReplyAndDoesNotKeepTheDaemonUp)
{
    ChildDaemon daemon(INDROVA_TESTABLE, listening.get(), environment("/usr/bin/true", 1.0));
    ASSERT_GT(daemon.pid(), 0);
    const Fd client = connectClient();
    (void)writeFrame(client.get(), encodeIndrovaRequest({3}), soon()); // may find it closed already
    EXPECT_TRUE(closedWithoutReply(client.get()));
    EXPECT_EQ(daemon.exitStatus(), std::optional<int>(0));
}

TEST_F(IndrovaProcessTest, TerminationWhileOnlyConnectedExitsAtOnce)
{
    ChildDaemon daemon(INDROVA_TESTABLE, listening.get(), environment(selfExecutable(), 600.0));
    ASSERT_GT(daemon.pid(), 0);
    const Fd client = connectClient();
    sendRequest(client.get(), 2);
    const auto reply = receiveReply(client.get()); // the daemon has taken the connection
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->code, 3);
    ASSERT_EQ(::kill(daemon.pid(), SIGTERM), 0);
    EXPECT_EQ(daemon.exitStatus(), std::optional<int>(0));
}

// After SIGTERM the daemon finishes the read in progress and takes no new connection: what
// arrives waits in the socket, as systemd keeps it, and the daemon's next start answers it
// (the test plays systemd: it keeps the listening socket and hands it to a second daemon). A
// stopping daemon once took such connections and closed them unanswered.
TEST_F(IndrovaProcessTest, TerminationDuringAReadExitsAfterItsReplyAndTheNextStartAnswersNewCallers)
{
    // This du says it has started, then waits to be let go.
    const std::string started = folder.path() + "/started";
    const std::string release = folder.path() + "/release";
    std::ofstream(du) << "#!/bin/sh\n: > '" << started << "'\nwhile [ ! -e '" << release
                      << "' ]; do sleep 0.02; done\nprintf '42\\t%s\\n' \"$2\"\n";
    auto daemon =
        std::make_unique<ChildDaemon>(INDROVA_TESTABLE, listening.get(),
                                      environment(selfExecutable(), 600.0, {"INDROVA_TEST_REQUEST_SECONDS=600"}));
    ASSERT_GT(daemon->pid(), 0);
    const Fd reading = connectClient();
    sendRequest(reading.get(), 3);
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(started); }));
    // Open before the signal: taken, as its answer shows.
    const Fd open = connectClient();
    sendRequest(open.get(), 2);
    const auto mismatch = receiveReply(open.get());
    ASSERT_TRUE(mismatch);
    EXPECT_EQ(mismatch->code, 3);

    ASSERT_EQ(::kill(daemon->pid(), SIGTERM), 0);
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(stoppingMark); })) << "the signal is through";
    // A request on a connection that was open before is refused.
    sendRequest(open.get(), 3);
    const auto refused = receiveReply(open.get());
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, 2);
    EXPECT_EQ(refused->diagnostics, "helper stopping; no read started");
    // A new caller waits, neither answered nor closed.
    const Fd late = connectClient();
    sendRequest(late.get(), 3);
    pollfd p{late.get(), POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 0);

    std::ofstream{release};
    const auto reply = receiveReply(reading.get());
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->code, 0) << reply->diagnostics;
    EXPECT_EQ(reply->bytes, 42 * 1024);
    EXPECT_EQ(daemon->exitStatus(), std::optional<int>(0));
    EXPECT_EQ(::poll(&p, 1, 0), 0) << "left in the socket for the next start";

    daemon = std::make_unique<ChildDaemon>(INDROVA_TESTABLE, listening.get(), environment(selfExecutable(), 600.0));
    ASSERT_GT(daemon->pid(), 0);
    const auto answered = receiveReply(late.get());
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->code, 0) << answered->diagnostics;
    EXPECT_EQ(answered->bytes, 42 * 1024);
}

// A stranger's connect-and-close, over and over from a few threads, once held a stopping
// daemon for as long as it went on: the accept loop took up SIGTERM only when the queue ran
// empty. Now it stops accepting at once and exits when its running read has answered.
TEST_F(IndrovaProcessTest, AFloodOfConnectionsDoesNotHoldAStoppingDaemon)
{
    // This du says it has started, then waits to be let go.
    const std::string started = folder.path() + "/started";
    const std::string release = folder.path() + "/release";
    std::ofstream(du) << "#!/bin/sh\n: > '" << started << "'\nwhile [ ! -e '" << release
                      << "' ]; do sleep 0.02; done\nprintf '42\\t%s\\n' \"$2\"\n";
    ChildDaemon daemon(INDROVA_TESTABLE, listening.get(), environment(selfExecutable(), 600.0));
    ASSERT_GT(daemon.pid(), 0);
    const Fd reading = connectClient();
    sendRequest(reading.get(), 3);
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(started); }));
    ConnectionFlood flood(socketPath, 4);
    ASSERT_TRUE(eventually([&] { return flood.connected() > 1000; }));
    ASSERT_EQ(::kill(daemon.pid(), SIGTERM), 0);
    EXPECT_TRUE(within(std::chrono::milliseconds(500), [&] { return std::filesystem::exists(stoppingMark); }))
        << "SIGTERM was not taken up within 0.5 s while the connections came";
    flood.stop();
    std::ofstream{release};
    const auto reply = receiveReply(reading.get());
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->code, 0) << reply->diagnostics;
    EXPECT_EQ(reply->bytes, 42 * 1024);
    EXPECT_EQ(daemon.exitStatus(), std::optional<int>(0));
}

// The daemon runs here as its unit runs it: root's capabilities only as far as the unit's
// bounding set lets them, and no new privileges.
TEST_F(IndrovaProcessTest, RunsUnderItsUnitsConfinement)
{
    const auto unit = UnitConfinement::read(ChildDaemon::unitOf(INDROVA_TESTABLE));
    ASSERT_EQ(unit.problem, "");
    EXPECT_TRUE(unit.noNewPrivileges);
    ChildDaemon daemon(INDROVA_TESTABLE, listening.get(), environment(selfExecutable(), 600.0));
    ASSERT_GT(daemon.pid(), 0);
    ASSERT_TRUE(eventually([&] { return daemon.runs(INDROVA_TESTABLE); }));
    EXPECT_EQ(processStatusField(daemon.pid(), "NoNewPrivs"), "1");
    char bounded[32];
    std::snprintf(bounded, sizeof bounded, "%016llx",
                  static_cast<unsigned long long>(::geteuid() == 0 ? unit.boundingMask() : 0));
    EXPECT_EQ(processStatusField(daemon.pid(), "CapEff"), bounded);
    if (::geteuid() == 0) {
        EXPECT_EQ(processStatusField(daemon.pid(), "CapBnd"), bounded);
    }
    const Fd client = connectClient();
    sendRequest(client.get(), 3);
    const auto reply = receiveReply(client.get());
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->code, 0) << reply->diagnostics;
}

TEST_F(IndrovaProcessTest, WithoutAListeningSocketAtFdThreeItRefusesToStart)
{
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    const Fd readEnd(ends[0]);
    const Fd writeEnd(ends[1]);
    ChildDaemon daemon(INDROVA_TESTABLE, readEnd.get(), environment(selfExecutable(), 600.0));
    EXPECT_EQ(daemon.exitStatus(), std::optional<int>(1));
}

} // namespace
