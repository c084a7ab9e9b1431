// The read service and its gate: admission, refusals with their exact texts, the
// non-root answer, and the leases a read holds until its reply has left.

#include "DaemonFixtures.h"

#include "Indrova/SpotlightReadService.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

const std::string systemVersion = "6.1.0-test";

// Both time and reads are moved by hand here. The gate reads the clock of `counted`, and a read
// that the service starts lands in `pendingReads` until the test calls runReads() on its own
// thread, so a test can put a second call, a SIGTERM or a clock step between admission and
// reading. Gate, lifetime and environment are shared by the connections of one test, which is how
// those connections meet.
struct SpotlightReadServiceTest : ::testing::Test
{
    CountedLifetime counted;
    std::shared_ptr<SpotlightReadGate> gate =
        std::make_shared<SpotlightReadGate>([this] { return counted.clock.now(); });
    std::deque<std::function<void()>> pendingReads;
    int readerCalls = 0;
    uid_t euid = 0;
    // 123456 KiB as du would print it, times 1024, is the 126418944 bytes that a successful reply
    // carries. The int64_t keeps the product out of int arithmetic.
    IndexSizeReading reading{0, 123456 * int64_t(1024), "/usr/bin/du -sk /var/lib/plocate\nexit=0, timeout=false"};
    // Runs inside the reader, after the call is counted and before `reading` is returned, with the
    // lease acquirer the service passed in. Empty by default, and then skipped.
    std::function<void(const ProcessLeaseAcquirer &)> duringRead;
    std::shared_ptr<ReadServiceEnvironment> environment = makeEnvironment();

    std::shared_ptr<ReadServiceEnvironment> makeEnvironment()
    {
        auto made = std::make_shared<ReadServiceEnvironment>();
        // The lambdas hold `this` and look at the members when they are called, so a test may
        // change `reading`, `duringRead` or `euid` after the environment is built. They must not
        // be called once the fixture is gone.
        made->readIndexSize = [this](const ProcessLeaseAcquirer &lease) {
            ++readerCalls;
            if (duringRead)
                duringRead(lease);
            return reading;
        };
        made->effectiveUserId = [this] { return euid; };
        made->systemVersion = systemVersion;
        // Queues the work instead of running it: handleIndexSizeRead returns before the reader is
        // called, and the reply follows in runReads().
        made->runRead = [this](std::function<void()> work) { pendingReads.push_back(std::move(work)); };
        return made;
    }

    struct Connection
    {
        std::shared_ptr<HelperPeerLifetime> peer;
        std::shared_ptr<SpotlightReadService> service;
        std::shared_ptr<RecordingChannel> channel = std::make_shared<RecordingChannel>();

        // Passes whatever `channel` points to at that moment, so a test can put in another channel
        // before calling. The result is false when the connection was answered "stopping".
        bool call(int64_t version) { return service->handleIndexSizeRead(version, channel); }
        // Needs at least one reply: back() of an empty list is undefined, so tests of deferred
        // replies run the reads first.
        RecordingChannel::Sent last() const { return channel->sent().back(); }
    };

    // An open connection holds one lease of its own, which is why the tests below count 1, not 0,
    // when no request is left.
    Connection connect()
    {
        Connection connection;
        connection.peer = HelperPeerLifetime::create(counted.lifetime);
        EXPECT_NE(connection.peer, nullptr);
        connection.service =
            std::make_shared<SpotlightReadService>(connection.peer, gate, counted.lifetime, environment);
        return connection;
    }

    // Takes the work out of the queue before running it, and looks at the queue again after each
    // one, so work that queues a further read neither disturbs the loop nor is left behind.
    void runReads()
    {
        while (!pendingReads.empty()) {
            auto work = std::move(pendingReads.front());
            pendingReads.pop_front();
            work();
        }
    }

    // Built from the current `euid`; with the defaults it is "helper protocol=3; euid=0;
    // Linux=6.1.0-test".
    std::string header() const
    {
        return "helper protocol=3; euid=" + std::to_string(euid) + "; Linux=" + systemVersion;
    }
};

TEST_F(SpotlightReadServiceTest, FirstCallIsAdmittedAndAnswersWithHeaderAndReaderDiagnostics)
{
    auto connection = connect();
    connection.call(3);
    EXPECT_TRUE(connection.channel->sent().empty()) << "the read runs off the caller's thread";
    // An assertion that stops the test, as nothing after it means anything without a queued read.
    ASSERT_EQ(pendingReads.size(), 1u);
    runReads();
    ASSERT_EQ(connection.channel->sent().size(), 1u);
    const auto reply = connection.last();
    EXPECT_EQ(reply.code, 0);
    EXPECT_EQ(reply.bytes, 126418944);
    EXPECT_EQ(reply.diagnostics, header() + "\n\n" + reading.diagnostics);
    EXPECT_EQ(readerCalls, 1);
    EXPECT_FALSE(gate->isReading());
    EXPECT_EQ(counted.lifetime->leaseCount(), 1u) << "only the connection lease is left";
}

// Admissions stay 2 s apart, but a call inside the spacing is no "busy": it has the result
// of the read admitted before it.
TEST_F(SpotlightReadServiceTest, GateSpacesAdmissionsTwoSecondsApartAndCallsBetweenShareTheLastRead)
{
    auto connection = connect();
    struct Case
    {
        double at;
        bool admitted;
    };
    // Admissions at 0, 2.0 and 4.5; 1.9 and 3.9 fall inside the spacing of the one before.
    int64_t lastRead = 0;
    // Spacing counts from the last admission, not from the last call: 3.9 is 1.9 s after 2.0 and
    // shares, 4.5 is 2.5 s after it and reads.
    for (const Case &step : {Case{0.0, true}, Case{1.9, false}, Case{2.0, true}, Case{3.9, false}, Case{4.5, true}}) {
        counted.clock.advanceTo(step.at);
        // At 1.9 the reader would tell 20 * 1024 bytes, but the reply must still be the 1024 read
        // at 0; a read made by mistake would show in the size.
        reading.bytes = int64_t(step.at * 10 + 1) * 1024; // each read tells another size
        if (step.admitted)
            lastRead = reading.bytes;
        connection.call(3);
        EXPECT_EQ(pendingReads.size(), step.admitted ? 1u : 0u) << "at " << step.at;
        // Does nothing for a step that was not admitted: its reply must already be there.
        runReads();
        EXPECT_EQ(connection.last().code, 0) << "at " << step.at;
        EXPECT_EQ(connection.last().bytes, lastRead) << "at " << step.at;
        EXPECT_EQ(connection.last().diagnostics, header() + "\n\n" + reading.diagnostics);
    }
    EXPECT_EQ(readerCalls, 3);
    EXPECT_EQ(connection.channel->sent().size(), 5u);
    EXPECT_EQ(counted.lifetime->leaseCount(), 1u);
}

// Calls that meet a running read wait for it and get its result, whatever their connection;
// they hold their leases (and a stopping daemon) until then.
TEST_F(SpotlightReadServiceTest, CallsDuringARunningReadGetItsResult)
{
    auto first = connect();
    auto other = connect();
    auto third = connect();
    first.call(3);
    counted.clock.advanceTo(10); // far past the spacing: only the running read is met
    other.call(3);
    third.call(3);
    EXPECT_TRUE(other.channel->sent().empty());
    EXPECT_TRUE(third.channel->sent().empty());
    // Three connections and three requests; the two callers who wait hold request leases just as
    // the reader does.
    EXPECT_EQ(counted.lifetime->leaseCount(), 6u);
    counted.lifetime->handleTerminationSignal();
    EXPECT_EQ(counted.exits, 0);
    runReads();
    for (const auto *connection : {&first, &other, &third}) {
        ASSERT_EQ(connection->channel->sent().size(), 1u);
        EXPECT_EQ(connection->last().code, 0);
        EXPECT_EQ(connection->last().bytes, reading.bytes);
        EXPECT_EQ(connection->last().diagnostics, header() + "\n\n" + reading.diagnostics);
    }
    EXPECT_EQ(readerCalls, 1);
    EXPECT_EQ(counted.exits, 1) << "the exit follows the last reply";
}

// Records which connection each reply went to, in the order they left.
class OrderedChannel : public RecordingChannel
{
public:
    // Keeps a reference to `order`, so the vector must outlive the channel; the test below
    // declares it before the connections.
    OrderedChannel(std::string name, std::vector<std::string> &order) : m_name(std::move(name)), m_order(order) { }
    // Notes the name, then lets the base record the reply, so sent() and last() work as for a
    // plain channel.
    void send(int64_t code, int64_t bytes, const std::string &diagnostics) override
    {
        m_order.push_back(m_name);
        RecordingChannel::send(code, bytes, diagnostics);
    }

private:
    const std::string m_name;
    std::vector<std::string> &m_order;
};

// The caller whose read it was is answered before those who joined it: it once came last,
// after every joined caller's write.
TEST_F(SpotlightReadServiceTest, TheReaderIsAnsweredBeforeThoseWhoJoined)
{
    std::vector<std::string> order;
    auto reader = connect();
    auto joined = connect();
    auto later = connect();
    reader.channel = std::make_shared<OrderedChannel>("reader", order);
    joined.channel = std::make_shared<OrderedChannel>("joined", order);
    later.channel = std::make_shared<OrderedChannel>("later", order);
    reader.call(3);
    joined.call(3);
    later.call(3);
    // The caller whose read is running is not among the waiting.
    EXPECT_EQ(gate->waiting(), 2u);
    runReads();
    EXPECT_EQ(order, (std::vector<std::string>{"reader", "joined", "later"}));
    EXPECT_EQ(gate->waiting(), 0u);
}

TEST_F(SpotlightReadServiceTest, OtherProtocolVersionsAreRefusedWithoutTouchingTheGate)
{
    auto connection = connect();
    // The neighbours of the accepted version 3 and a negative one, which must appear in the text
    // with its sign.
    for (const int64_t version : {int64_t(2), int64_t(4), int64_t(-1)}) {
        connection.call(version);
        EXPECT_EQ(connection.last().code, 3);
        EXPECT_EQ(connection.last().bytes, 0);
        EXPECT_EQ(connection.last().diagnostics, "helper protocol=3; client protocol=" + std::to_string(version));
    }
    EXPECT_TRUE(pendingReads.empty());
    EXPECT_EQ(counted.lifetime->leaseCount(), 1u) << "each refused request released its lease";
    // The gate never saw them: a proper call right away is admitted.
    connection.call(3);
    runReads();
    EXPECT_EQ(connection.last().code, 0);
}

TEST_F(SpotlightReadServiceTest, NotRootAnswersCodeEightAndRunsNothing)
{
    // Set after the environment was made, yet seen, since effectiveUserId reads the member on each
    // call.
    euid = 1000;
    auto connection = connect();
    connection.call(3);
    runReads();
    EXPECT_EQ(connection.last().code, 8);
    EXPECT_EQ(connection.last().bytes, 0);
    EXPECT_EQ(connection.last().diagnostics, "helper protocol=3; euid=1000; Linux=" + systemVersion
                                                 + "\nHelper must run as root, as its systemd service runs it.");
    EXPECT_EQ(readerCalls, 0);
}

TEST_F(SpotlightReadServiceTest, ReaderFailuresPassThroughWithoutBytes)
{
    auto connection = connect();
    struct Case
    {
        uint8_t readerCode;
        int64_t replyCode;
    };
    // A killed du (7) or a failed one (1) is never a success; codes that are not the
    // reader's become 1.
    double at = 0;
    // Code 3 is the service's own answer to a wrong protocol version, so a reader's 3 must not
    // reach the client as such; it becomes 1, like the unknown 9.
    for (const Case &step : {Case{7, 7}, Case{1, 1}, Case{4, 4}, Case{5, 5}, Case{6, 6}, Case{3, 1}, Case{9, 1}}) {
        // Five seconds a step is past the 2 s spacing; closer together, a call would get the
        // previous step's result instead of a read of its own.
        counted.clock.advanceTo(at += 5);
        // The size is not zero on purpose: the 0 expected in the reply then shows that a failure
        // drops it.
        reading = {step.readerCode, 4096, "du diagnostics"};
        connection.call(3);
        runReads();
        EXPECT_EQ(connection.last().code, step.replyCode) << int(step.readerCode);
        EXPECT_EQ(connection.last().bytes, 0);
        EXPECT_EQ(connection.last().diagnostics, header() + "\n\ndu diagnostics");
    }
}

TEST_F(SpotlightReadServiceTest, ClosedConnectionAndStoppingDaemonRefuseWithTheStoppingText)
{
    auto closed = connect();
    auto open = connect();
    // This local connection hides the fixture's `reading` for the rest of the test.
    auto reading = connect();
    // Here the daemon still runs and the peer alone is closed; further down the peer is open and
    // the daemon is stopping. Both give code 2.
    closed.peer->closePeer();
    EXPECT_FALSE(closed.call(3)) << "a connection answered stopping takes no more";
    EXPECT_EQ(closed.last().code, 2);
    EXPECT_EQ(closed.last().diagnostics, "helper stopping; no read started");

    reading.call(3); // keeps a request lease, so SIGTERM stops but does not exit
    counted.lifetime->handleTerminationSignal();
    EXPECT_EQ(counted.exits, 0);
    EXPECT_FALSE(open.call(3));
    EXPECT_EQ(open.last().code, 2);
    EXPECT_EQ(open.last().diagnostics, indrovaStoppingText);
    EXPECT_EQ(open.last().bytes, 0);

    runReads();
    EXPECT_EQ(reading.last().code, 0);
    EXPECT_EQ(counted.exits, 1) << "the exit follows the reply";
    EXPECT_EQ(reading.channel->sent().size(), 1u);
}

TEST_F(SpotlightReadServiceTest, ReadHoldsItsLeasesUntilTheReplyHasLeft)
{
    auto connection = connect();
    connection.channel->holdBarriers = true;
    size_t leasesDuringRead = 0;
    duringRead = [&](const ProcessLeaseAcquirer &lease) {
        // The runner's lease for its child joins the request's.
        auto release = lease();
        // Inside a lambda this leaves the lambda, not the test. `leasesDuringRead` then stays 0
        // and the check for 3 below fails as well.
        ASSERT_TRUE(release);
        leasesDuringRead = counted.lifetime->leaseCount();
        release();
    };
    connection.call(3);
    runReads();
    // The connection's, the request's and the one the runner took for its child.
    EXPECT_EQ(leasesDuringRead, 3u);
    ASSERT_EQ(connection.channel->sent().size(), 1u);
    EXPECT_EQ(counted.lifetime->leaseCount(), 2u) << "the request lease waits for the barrier";
    connection.channel->runBarriers();
    EXPECT_EQ(counted.lifetime->leaseCount(), 1u);
    // Protections and leases go in step: one lease left, one protection not yet undone.
    EXPECT_EQ(counted.protects - counted.unprotects, 1);
}

TEST_F(SpotlightReadServiceTest, RunnerLeaseIsRefusedOnceStopping)
{
    auto connection = connect();
    bool refused = false;
    // The read was admitted before the signal and still runs; what it can no longer get is a lease
    // for a child process.
    duringRead = [&](const ProcessLeaseAcquirer &lease) { refused = !lease(); };
    connection.call(3);
    counted.lifetime->handleTerminationSignal();
    runReads();
    EXPECT_TRUE(refused);
    EXPECT_EQ(counted.exits, 1);
}

TEST_F(SpotlightReadServiceTest, ReadThatCannotStartReopensTheGateAndStillReplies)
{
    // Replaced before the call, and throwing after the gate has admitted the read. The reply
    // therefore comes within call() itself, with no runReads(), and the gate must not stay marked
    // as reading.
    environment->runRead = [](std::function<void()>) { throw std::runtime_error("no thread"); };
    auto connection = connect();
    connection.call(3);
    ASSERT_EQ(connection.channel->sent().size(), 1u);
    EXPECT_EQ(connection.last().code, 1);
    EXPECT_FALSE(gate->isReading());
    EXPECT_EQ(counted.lifetime->leaseCount(), 1u);
}

TEST(SpotlightReadGate, FirstCallIsAdmittedAtAnyClockValue)
{
    using Kind = SpotlightReadGate::Admission::Kind;
    // lastRead starts at minus infinity, so even a clock near zero admits.
    SpotlightReadGate gate([] { return 0.0; });
    std::vector<int64_t> heard;
    const auto waiter = [&heard](const IndrovaReadReply &result) { heard.push_back(result.bytes); };
    // The reader's own waiter is not kept: after finishRead `heard` has a single entry, from the
    // joined call.
    EXPECT_EQ(gate.admit(waiter).kind, Kind::read);
    EXPECT_TRUE(gate.isReading());
    EXPECT_EQ(gate.admit(waiter).kind, Kind::joined);
    gate.finishRead({0, 7, "d"});
    EXPECT_EQ(heard, std::vector<int64_t>{7});
    // The clock stands at 0, so this call is inside the spacing. The result comes back in the
    // admission itself and the waiter is not called, hence `heard` keeps its one entry.
    const auto recent = gate.admit(waiter);
    EXPECT_EQ(recent.kind, Kind::recent) << "still inside the spacing";
    EXPECT_EQ(recent.result.bytes, 7);
    EXPECT_EQ(heard.size(), 1u);
}

} // namespace
