// The read service and its gate: admission, refusals with their exact texts, the
// non-root answer, and the leases a read holds until its reply has left.

#include "DaemonFixtures.h"

#include "Indrova/SpotlightReadService.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

const std::string systemVersion = "Linux 6.1.0-test";

struct SpotlightReadServiceTest : ::testing::Test
{
    CountedLifetime counted;
    std::shared_ptr<SpotlightReadGate> gate =
        std::make_shared<SpotlightReadGate>([this] { return counted.clock.now(); });
    std::deque<std::function<void()>> pendingReads;
    int readerCalls = 0;
    uid_t euid = 0;
    IndexSizeReading reading{0, 123456 * int64_t(1024), "/usr/bin/du -sk /var/lib/plocate\nexit=0, timeout=false"};
    std::function<void(const ProcessLeaseAcquirer &)> duringRead;
    std::shared_ptr<ReadServiceEnvironment> environment = makeEnvironment();

    std::shared_ptr<ReadServiceEnvironment> makeEnvironment()
    {
        auto made = std::make_shared<ReadServiceEnvironment>();
        made->readIndexSize = [this](const ProcessLeaseAcquirer &lease) {
            ++readerCalls;
            if (duringRead)
                duringRead(lease);
            return reading;
        };
        made->effectiveUserId = [this] { return euid; };
        made->systemVersion = systemVersion;
        made->runRead = [this](std::function<void()> work) { pendingReads.push_back(std::move(work)); };
        return made;
    }

    struct Connection
    {
        std::shared_ptr<HelperPeerLifetime> peer;
        std::shared_ptr<SpotlightReadService> service;
        std::shared_ptr<RecordingChannel> channel = std::make_shared<RecordingChannel>();

        void call(int64_t version) { service->handleIndexSizeRead(version, channel); }
        RecordingChannel::Sent last() const { return channel->sent().back(); }
    };

    Connection connect()
    {
        Connection connection;
        connection.peer = HelperPeerLifetime::create(counted.lifetime);
        EXPECT_NE(connection.peer, nullptr);
        connection.service =
            std::make_shared<SpotlightReadService>(connection.peer, gate, counted.lifetime, environment);
        return connection;
    }

    void runReads()
    {
        while (!pendingReads.empty()) {
            auto work = std::move(pendingReads.front());
            pendingReads.pop_front();
            work();
        }
    }

    std::string header() const
    {
        return "helper protocol=3; euid=" + std::to_string(euid) + "; macOS=" + systemVersion;
    }
};

TEST_F(SpotlightReadServiceTest, FirstCallIsAdmittedAndAnswersWithHeaderAndReaderDiagnostics)
{
    auto connection = connect();
    connection.call(3);
    EXPECT_TRUE(connection.channel->sent().empty()) << "the read runs off the caller's thread";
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

TEST_F(SpotlightReadServiceTest, GateSpacesAdmissionsTwoSecondsApart)
{
    auto connection = connect();
    struct Case
    {
        double at;
        int64_t code;
    };
    // Admissions at 0 and 2.0; 1.9 and 3.9 fall inside the spacing of the one before.
    for (const Case &step : {Case{0.0, 0}, Case{1.9, 2}, Case{2.0, 0}, Case{3.9, 2}, Case{4.5, 0}}) {
        counted.clock.advanceTo(step.at);
        connection.call(3);
        runReads();
        EXPECT_EQ(connection.last().code, step.code) << "at " << step.at;
        if (step.code == 2) {
            EXPECT_EQ(connection.last().diagnostics, indrovaBusyText);
        }
    }
    EXPECT_EQ(readerCalls, 3);
    EXPECT_EQ(connection.channel->sent().size(), 5u);
}

TEST_F(SpotlightReadServiceTest, CallDuringARunningReadFromAnotherConnectionIsBusyAtOnce)
{
    auto reading = connect();
    auto other = connect();
    reading.call(3);
    counted.clock.advanceTo(10); // far past the spacing: only the running read refuses
    other.call(3);
    ASSERT_EQ(other.channel->sent().size(), 1u);
    EXPECT_EQ(other.last().code, 2);
    EXPECT_EQ(other.last().diagnostics, "helper busy; retry later");
    EXPECT_EQ(other.last().bytes, 0);
    runReads();
    EXPECT_EQ(reading.last().code, 0);
    EXPECT_EQ(readerCalls, 1);
}

TEST_F(SpotlightReadServiceTest, OtherProtocolVersionsAreRefusedWithoutTouchingTheGate)
{
    auto connection = connect();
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
    euid = 1000;
    auto connection = connect();
    connection.call(3);
    runReads();
    EXPECT_EQ(connection.last().code, 8);
    EXPECT_EQ(connection.last().bytes, 0);
    EXPECT_EQ(connection.last().diagnostics,
              "helper protocol=3; euid=1000; macOS=" + systemVersion + "\nHelper must run as a system LaunchDaemon.");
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
    for (const Case &step : {Case{7, 7}, Case{1, 1}, Case{4, 4}, Case{5, 5}, Case{6, 6}, Case{3, 1}, Case{9, 1}}) {
        counted.clock.advanceTo(at += 5);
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
    auto reading = connect();
    closed.peer->closePeer();
    closed.call(3);
    EXPECT_EQ(closed.last().code, 2);
    EXPECT_EQ(closed.last().diagnostics, "helper stopping; no read started");

    reading.call(3); // keeps a request lease, so SIGTERM stops but does not exit
    counted.lifetime->handleTerminationSignal();
    EXPECT_EQ(counted.exits, 0);
    open.call(3);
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
        ASSERT_TRUE(release);
        leasesDuringRead = counted.lifetime->leaseCount();
        release();
    };
    connection.call(3);
    runReads();
    EXPECT_EQ(leasesDuringRead, 3u);
    ASSERT_EQ(connection.channel->sent().size(), 1u);
    EXPECT_EQ(counted.lifetime->leaseCount(), 2u) << "the request lease waits for the barrier";
    connection.channel->runBarriers();
    EXPECT_EQ(counted.lifetime->leaseCount(), 1u);
    EXPECT_EQ(counted.protects - counted.unprotects, 1);
}

TEST_F(SpotlightReadServiceTest, RunnerLeaseIsRefusedOnceStopping)
{
    auto connection = connect();
    bool refused = false;
    duringRead = [&](const ProcessLeaseAcquirer &lease) { refused = !lease(); };
    connection.call(3);
    counted.lifetime->handleTerminationSignal();
    runReads();
    EXPECT_TRUE(refused);
    EXPECT_EQ(counted.exits, 1);
}

TEST_F(SpotlightReadServiceTest, ReadThatCannotStartReopensTheGateAndStillReplies)
{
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
    // lastRead starts at minus infinity, so even a clock near zero admits.
    SpotlightReadGate gate([] { return 0.0; });
    EXPECT_TRUE(gate.tryAdmit());
    EXPECT_TRUE(gate.isReading());
    EXPECT_FALSE(gate.tryAdmit());
    gate.finishRead();
    EXPECT_FALSE(gate.tryAdmit()) << "still inside the spacing";
}

} // namespace
