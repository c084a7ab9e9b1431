/*
 * Runs readThroughHelper and mapHelperReply against a scripted daemon on a Unix socket in a
 * temporary folder. Most client tests build a ClientFixture, put a FakeDaemon on its socketPath,
 * start it with listen() and call readThroughHelper with the fixture's options. The daemon's
 * thread acts out one script step per connection, while the test thread checks the result along
 * with the counts of connections and availability reads, which show whether a retry took place.
 * Together the tests pin one rule: a connection failure earns a single retry after a pause and a
 * fresh availability read, whereas a decoded reply or a timeout is final.
 */
#include "Services/IndrovaClient.h"

#include "Common/Frames.h"
#include "Common/IndrovaWire.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;
using Kind = SpotlightIndexError::Kind;

namespace {

// A stand-in for the daemon: listens on a socket in a temporary folder and answers each
// connection by the next step of its script (the last step repeats).
class FakeDaemon
{
public:
    enum class Act {
        reply,       // one reply frame, then close
        closeAtOnce, // read the request, close without answering
        silent,      // read the request and never answer
        oversized,   // a frame header announcing 2 MiB
        shortReply,  // a frame too short to be a reply
    };
    struct Step
    {
        Act act = Act::reply;
        // Sent by the reply act alone; steps with another act leave it empty.
        IndrovaReadReply reply;
    };

    FakeDaemon(std::string socketPath, std::vector<Step> steps)
        : m_path(std::move(socketPath)), m_steps(std::move(steps))
    {
        ::pipe(m_stop);
    }

    // Stops the thread before closing anything it uses. The byte in the pipe wakes poll, and the
    // join must come before the loop over m_held, which the thread fills without a lock. A daemon
    // that never listened has no thread to join and no listener to close.
    ~FakeDaemon()
    {
        ::write(m_stop[1], "x", 1);
        if (m_thread.joinable())
            m_thread.join();
        for (int fd : m_held)
            ::close(fd);
        if (m_listener >= 0)
            ::close(m_listener);
        ::close(m_stop[0]);
        ::close(m_stop[1]);
    }

    // Until this runs the socket file does not exist, so a connect fails; one test relies on that
    // by calling it late. A failed ASSERT returns from here before the thread starts, but does not
    // end the calling test.
    void listen()
    {
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copying one byte less than the array holds keeps the zero that address{} put at the end.
        std::strncpy(address.sun_path, m_path.c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(m_listener, 8), 0);
        // Started last, so that the thread sees a finished m_listener, which is not written again.
        m_thread = std::thread([this] { serve(); });
    }

    int connections() const { return m_connections; }
    // Returns a copy made under the lock, because the daemon's thread may still be adding to the
    // vector.
    std::vector<int64_t> versions() const
    {
        std::lock_guard lock(m_mutex);
        return m_versions;
    }

private:
    // Handles one connection at a time on the daemon's thread until the stop pipe becomes
    // readable.
    void serve()
    {
        for (;;) {
            pollfd fds[2] = {{m_listener, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
            // The stop pipe is looked at before accept, so a stop wins over a waiting connection.
            // With no time limit, poll sleeps until one of the two descriptors has something.
            if (::poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN))
                return;
            const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            // Picks the step from the count before it is raised. With two steps, connections 0, 1
            // and 2 get steps 0, 1 and 1.
            const Step step = m_steps[std::min<size_t>(m_connections, m_steps.size() - 1)];
            // Counted before the request is read and answered, so a client that has seen the
            // answer or the close also finds its connection in the count.
            ++m_connections;
            std::string payload;
            if (readFrame(fd, payload, std::chrono::steady_clock::now() + 5s) == FrameStatus::ok) {
                // The version is stored before any answer goes out, so a test may read versions()
                // as soon as it has its reply. Requests that do not decode are counted as
                // connections but leave no version.
                std::lock_guard lock(m_mutex);
                if (const auto request = decodeIndrovaRequest(payload))
                    m_versions.push_back(request->version);
            }
            const auto soon = std::chrono::steady_clock::now() + 5s;
            switch (step.act) {
            case Act::reply:
                writeFrame(fd, encodeIndrovaReply(step.reply), soon);
                break;
            case Act::closeAtOnce:
                break;
            case Act::silent:
                // The descriptor stays open until the destructor, and continue skips the close
                // below. Closing it would show the client a dropped connection instead of silence.
                m_held.push_back(fd);
                continue;
            case Act::oversized: {
                // Read with the most significant byte first, this is 0x00200000, or 2097152 bytes.
                // No payload follows the header.
                const char header[4] = {0, 0x20, 0, 0};
                ::send(fd, header, 4, MSG_NOSIGNAL);
                break;
            }
            case Act::shortReply:
                // The frame itself is well formed; its five-byte payload is what fails to decode
                // as a reply.
                writeFrame(fd, "short", soon);
                break;
            }
            ::close(fd);
        }
    }

    std::string m_path;
    std::vector<Step> m_steps;
    int m_listener = -1;
    int m_stop[2] = {-1, -1};
    std::thread m_thread;
    // Atomic because tests read it while the thread is serving, one of them in a polling loop.
    std::atomic<int> m_connections{0};
    mutable std::mutex m_mutex;
    std::vector<int64_t> m_versions;
    std::vector<int> m_held;
};

FakeDaemon::Step replyWith(int64_t code, int64_t bytes, const std::string &diagnostics)
{
    return {FakeDaemon::Act::reply, {code, bytes, diagnostics}};
}

// Supplies options whose answers a test can script and count. Declare it before the daemon: locals
// are destroyed in reverse order, so the daemon's thread ends before the folder is removed. The
// options hold a pointer to the fixture and must not outlive it.
struct ClientFixture
{
    // Must stay above socketPath, whose initializer reads it.
    QTemporaryDir folder;
    std::string socketPath = folder.path().toStdString() + "/indrova.sock";
    std::atomic<int> availabilityReads{0};
    // What the availability answers on its first, second, … read (the last repeats).
    std::vector<IndrovaAvailability> availabilities{IndrovaAvailability::ready};
    // Runs inside the availability read, before its answer is returned, with the number of the
    // read counted from 0.
    std::function<void(int read)> onAvailabilityRead;

    IndrovaClientOptions options()
    {
        IndrovaClientOptions o;
        o.socketPath = socketPath;
        // The fake daemon lives in the test process, so its peer uid is the test's own.
        o.expectedPeerUid = ::geteuid();
        // Accepts any folder, which lets the tests get as far as connecting; the test of the
        // folder check replaces it.
        o.folderIsProtected = [](const std::string &) { return true; };
        o.deadline = 10s;
        o.retryPause = 200ms;
        o.availability = [this] {
            const int read = availabilityReads++;
            if (onAvailabilityRead)
                onAvailabilityRead(read);
            // With {ready, requiresApproval}, read 0 gives ready and read 1 and later give
            // requiresApproval.
            return availabilities[std::min<size_t>(read, availabilities.size() - 1)];
        };
        // Puts the state's name in the message, so a test can tell that the error came from here
        // and for which state.
        o.availabilityFailure = [](IndrovaAvailability state) {
            return SpotlightIndexError{QStringLiteral("failure of ") + state.caseName(), QStringLiteral("avail"),
                                       state == IndrovaAvailability::requiresApproval ? Kind::approvalRequired
                                                                                      : Kind::helperUnavailable};
        };
        o.diagnostics = [] { return QStringLiteral("helper smStatus=1 (enabled)\n…"); };
        return o;
    }
};

// Checks what connection failures share: kind, message, and diagnostics made of a "socket <path>:
// " line followed by the text from the options' diagnostics callback. The reason after the path
// differs, so callers check it themselves.
void expectConnectionFailure(const SpotlightIndexReadResult &result)
{
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, Kind::helperConnection);
    EXPECT_EQ(result.error().message, QStringLiteral("辅助读取连接失败，请在终端运行 systemctl status "
                                                     "com.quellmarch.corva.indrova.socket 查看辅助服务的状态。"));
    EXPECT_TRUE(result.error().errorDescription().contains(QLatin1String(indrovaSocketUnit)))
        << "the unit that is installed";
    ASSERT_TRUE(result.error().diagnostics);
    // The socket it tried, by its path.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^socket /\\S+\\.sock: ")).match(*result.error().diagnostics).hasMatch())
        << result.error().diagnostics->toStdString();
    EXPECT_TRUE(result.error().diagnostics->endsWith(QStringLiteral("\nhelper smStatus=1 (enabled)\n…")));
}

} // namespace

TEST(IndrovaReplyMapping, CodesSizesAndDiagnostics)
{
    struct Row
    {
        int64_t code;
        int64_t bytes;
        std::optional<Kind> kind; // none: success
        // Despite its name, this is compared with the whole diagnostics text, not just its start.
        const char *diagnosticsPrefix;
    };
    // Code 0 succeeds only with a size of zero or more, so {0, -1} fails while keeping its
    // diagnostics as they are. Codes outside 0 to 8 fail with an extra first line giving the
    // original number.
    const Row rows[] = {
        {0, 0, std::nullopt, "d"},
        {0, 4096, std::nullopt, "d"},
        {0, -1, Kind::operationFailed, "d"},
        {1, 0, Kind::operationFailed, "d"},
        {2, 0, Kind::busy, "d"},
        {3, 0, Kind::versionMismatch, "d"},
        {7, 0, Kind::timedOut, "d"},
        {8, 0, Kind::helperConnection, "d"},
        {9, 0, Kind::operationFailed, "invalid reply code=9\nd"},
        {-1, 0, Kind::operationFailed, "invalid reply code=-1\nd"},
        {100, 5, Kind::operationFailed, "invalid reply code=100\nd"},
        {INT64_MIN, 0, Kind::operationFailed, "invalid reply code=-9223372036854775808\nd"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.code);
        const auto result = mapHelperReply(row.code, row.bytes, QStringLiteral("d"));
        if (!row.kind) {
            ASSERT_TRUE(result);
            EXPECT_EQ(result->bytes, row.bytes);
            EXPECT_EQ(result->diagnostics, QStringLiteral("d"));
            continue;
        }
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, *row.kind);
        EXPECT_EQ(result.error().diagnostics, QString::fromUtf8(row.diagnosticsPrefix));
    }
    // A negative size and an unknown code give the user the same message; only the diagnostics
    // tell them apart.
    EXPECT_EQ(mapHelperReply(0, -1, {}).error().message, QStringLiteral("无法读取 locate 索引占用。"));
    EXPECT_EQ(mapHelperReply(100, 0, {}).error().message, QStringLiteral("无法读取 locate 索引占用。"));
    EXPECT_EQ(clampedHelperReplyCode(8), 8);
    EXPECT_EQ(clampedHelperReplyCode(9), 9);
    EXPECT_EQ(clampedHelperReplyCode(-1), 9);
    // Cutting 256 to eight bits would give 0, the success code; the clamp has to yield 9 instead.
    EXPECT_EQ(clampedHelperReplyCode(256), 9);
}

TEST(IndrovaClient, ReplyThenCloseIsTheReplyAndTheRequestCarriesVersion3)
{
    ClientFixture f;
    FakeDaemon daemon(f.socketPath, {replyWith(0, 123456789, "helper protocol=3; euid=0\n\nfolders")});
    daemon.listen();
    const auto result = readThroughHelper(nullptr, f.options());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->bytes, 123456789);
    EXPECT_EQ(result->diagnostics, QStringLiteral("helper protocol=3; euid=0\n\nfolders"));
    EXPECT_EQ(daemon.versions(), std::vector<int64_t>{3});
    EXPECT_EQ(daemon.connections(), 1);
}

TEST(IndrovaClient, RepliesTravelTheWireUnchanged)
{
    struct Row
    {
        int64_t code;
        int64_t bytes;
        std::optional<Kind> kind;
    };
    for (const Row &row :
         {Row{0, 0, std::nullopt}, Row{0, -1, Kind::operationFailed}, Row{9, 0, Kind::operationFailed},
          Row{-1, 0, Kind::operationFailed}, Row{100, 0, Kind::operationFailed}, Row{6, 0, Kind::missingIndex}}) {
        SCOPED_TRACE(row.code);
        ClientFixture f;
        // The non-ASCII text shows that diagnostics survive the trip from UTF-8 bytes to QString.
        FakeDaemon daemon(f.socketPath, {replyWith(row.code, row.bytes, "helper 中文 diag")});
        daemon.listen();
        const auto result = readThroughHelper(nullptr, f.options());
        EXPECT_EQ(daemon.connections(), 1);
        if (!row.kind) {
            ASSERT_TRUE(result);
            EXPECT_EQ(result->bytes, 0);
            continue;
        }
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, *row.kind);
        EXPECT_TRUE(result.error().diagnostics->endsWith(QStringLiteral("helper 中文 diag")));
        // Only 9, -1 and 100 get the extra line; {0, -1} and code 6 fail without it.
        if (row.code < 0 || row.code > 8) {
            EXPECT_TRUE(
                result.error().diagnostics->startsWith(QStringLiteral("invalid reply code=%1\n").arg(row.code)));
        }
    }
}

TEST(IndrovaClient, BusyIsReturnedAtOnceWithoutRetry)
{
    ClientFixture f;
    // The second step would succeed, so an unwanted retry would show up as a success as well as in
    // the counts.
    FakeDaemon daemon(f.socketPath, {replyWith(2, 0, "helper busy; retry later"), replyWith(0, 1, "")});
    daemon.listen();
    const auto result = readThroughHelper(nullptr, f.options());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, Kind::busy);
    EXPECT_EQ(result.error().diagnostics, QStringLiteral("helper busy; retry later"));
    EXPECT_EQ(daemon.connections(), 1);
    EXPECT_EQ(f.availabilityReads, 1);
}

TEST(IndrovaClient, NotReadyReturnsTheAvailabilityFailureWithoutConnecting)
{
    ClientFixture f;
    f.availabilities = {IndrovaAvailability::notRegistered};
    FakeDaemon daemon(f.socketPath, {replyWith(0, 1, "")});
    daemon.listen();
    const auto result = readThroughHelper(nullptr, f.options());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, QStringLiteral("failure of notRegistered"));
    EXPECT_EQ(daemon.connections(), 0);
}

TEST(IndrovaClient, DaemonNotYetListeningThenReachableSucceedsAfterThePause)
{
    ClientFixture f;
    FakeDaemon daemon(f.socketPath, {replyWith(0, 42, "second")});
    // The availability is read again right before the retry: start listening then.
    f.onAvailabilityRead = [&](int read) {
        // Read 0 precedes the first attempt, which finds no socket. Read 1 comes after the pause,
        // just ahead of the second attempt.
        if (read == 1)
            daemon.listen();
    };
    const auto start = std::chrono::steady_clock::now();
    const auto result = readThroughHelper(nullptr, f.options());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->bytes, 42);
    // Only a lower bound is checked, so a slow machine cannot fail the test.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
    EXPECT_EQ(f.availabilityReads, 2);
    // The first attempt never reached a listener, so only the retry is counted.
    EXPECT_EQ(daemon.connections(), 1);
}

TEST(IndrovaClient, ConnectionDroppedOnceThenAnswered)
{
    ClientFixture f;
    FakeDaemon daemon(f.socketPath, {{FakeDaemon::Act::closeAtOnce, {}}, replyWith(0, 7, "ok")});
    daemon.listen();
    const auto result = readThroughHelper(nullptr, f.options());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->bytes, 7);
    EXPECT_EQ(daemon.connections(), 2);
}

TEST(IndrovaClient, SecondConnectionFailureIsFinal)
{
    ClientFixture f; // nothing listens at all
    const auto result = readThroughHelper(nullptr, f.options());
    expectConnectionFailure(result);
    EXPECT_TRUE(result.error().diagnostics->contains(QStringLiteral("connect ")));
    // With no daemon to count connections, the second availability read is the evidence that a
    // retry was made.
    EXPECT_EQ(f.availabilityReads, 2);
}

TEST(IndrovaClient, CancelledDuringThePauseReturnsTheFirstFailure)
{
    ClientFixture f;
    FakeDaemon daemon(f.socketPath, {{FakeDaemon::Act::closeAtOnce, {}}, replyWith(0, 7, "ok")});
    daemon.listen();
    auto options = f.options();
    // Far longer than the test should take, so a quick finish shows that cancelling cuts the pause
    // short.
    options.retryPause = 60s;
    CancellationToken token;
    std::thread canceller([&] {
        while (daemon.connections() < 1)
            std::this_thread::sleep_for(5ms);
        // The count rises at accept, before the close; this wait gives the client time to notice
        // the close and enter its pause.
        std::this_thread::sleep_for(50ms);
        token.cancel();
    });
    const auto result = readThroughHelper(&token, options);
    // Joined before the checks, because the thread uses token and daemon by reference and
    // destroying a joinable std::thread ends the process.
    canceller.join();
    expectConnectionFailure(result);
    EXPECT_TRUE(result.error().diagnostics->contains(QStringLiteral("connection closed")));
    EXPECT_EQ(daemon.connections(), 1);
    // The cancel also prevents the availability read that would come before a retry.
    EXPECT_EQ(f.availabilityReads, 1);
}

TEST(IndrovaClient, CancelledBeforehandStillSendsTheRequestButNoRetry)
{
    ClientFixture f;
    FakeDaemon daemon(f.socketPath, {{FakeDaemon::Act::closeAtOnce, {}}});
    daemon.listen();
    CancellationToken cancelled;
    cancelled.cancel();
    expectConnectionFailure(readThroughHelper(&cancelled, f.options()));
    // The single step repeats, so a retry would have made this 2.
    EXPECT_EQ(daemon.connections(), 1);
}

TEST(IndrovaClient, ApprovalNeededBeforeTheRetryStopsWithoutConnecting)
{
    ClientFixture f;
    f.availabilities = {IndrovaAvailability::ready, IndrovaAvailability::requiresApproval};
    FakeDaemon daemon(f.socketPath, {{FakeDaemon::Act::closeAtOnce, {}}, replyWith(0, 7, "ok")});
    daemon.listen();
    const auto result = readThroughHelper(nullptr, f.options());
    ASSERT_FALSE(result);
    // The availability failure from the second read replaces the connection failure that led to
    // the retry.
    EXPECT_EQ(result.error().kind, Kind::approvalRequired);
    EXPECT_EQ(result.error().message, QStringLiteral("failure of requiresApproval"));
    EXPECT_EQ(daemon.connections(), 1);
}

TEST(IndrovaClient, UntrustedPeerOrFolderIsAConnectionFailure)
{
    {
        ClientFixture f;
        FakeDaemon daemon(f.socketPath, {replyWith(0, 7, "ok")});
        daemon.listen();
        auto options = f.options();
        // Any uid other than the daemon's own will do; the connection is made, but the peer check
        // then fails.
        options.expectedPeerUid = ::geteuid() + 1;
        const auto result = readThroughHelper(nullptr, options);
        expectConnectionFailure(result);
        EXPECT_TRUE(result.error().diagnostics->contains(QStringLiteral("peer uid")));
        // Nothing was sent to the wrong peer.
        EXPECT_TRUE(daemon.versions().empty());
    }
    {
        ClientFixture f;
        FakeDaemon daemon(f.socketPath, {replyWith(0, 7, "ok")});
        daemon.listen();
        auto options = f.options();
        std::vector<std::string> asked;
        options.folderIsProtected = [&](const std::string &folder) {
            asked.push_back(folder);
            return false;
        };
        const auto result = readThroughHelper(nullptr, options);
        expectConnectionFailure(result);
        // The folder is judged before connecting, so the daemon sees nothing.
        EXPECT_EQ(daemon.connections(), 0);
        ASSERT_FALSE(asked.empty());
        // The check is given the folder holding the socket, without the file name. Only the first
        // call is compared, since a retry may ask again.
        EXPECT_EQ(asked.front(), f.folder.path().toStdString());
    }
}

TEST(IndrovaClient, SilentDaemonTimesOutWithoutRetry)
{
    ClientFixture f;
    FakeDaemon daemon(f.socketPath, {{FakeDaemon::Act::silent, {}}});
    daemon.listen();
    auto options = f.options();
    // Shortened from the fixture's 10 s to keep the test quick; the diagnostics below quote this
    // number.
    options.deadline = 300ms;
    const auto result = readThroughHelper(nullptr, options);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, Kind::timedOut);
    EXPECT_EQ(result.error().message, QStringLiteral("读取索引占用超时，请稍后重试。"));
    // Compared in full: unlike a connection failure, a timeout does not append the text from the
    // diagnostics callback.
    EXPECT_EQ(result.error().diagnostics, QStringLiteral("socket ") + QString::fromStdString(f.socketPath)
                                              + QStringLiteral(": no reply within 300 ms"));
    EXPECT_EQ(daemon.connections(), 1);
}

TEST(IndrovaClient, MalformedRepliesAreConnectionFailures)
{
    // One act breaks the frame header and the other the payload inside a valid frame; both must
    // end in the same kind of failure.
    for (auto act : {FakeDaemon::Act::oversized, FakeDaemon::Act::shortReply}) {
        ClientFixture f;
        FakeDaemon daemon(f.socketPath, {{act, {}}});
        daemon.listen();
        const auto result = readThroughHelper(nullptr, f.options());
        expectConnectionFailure(result);
        // Retried once like any connection failure.
        EXPECT_EQ(daemon.connections(), 2);
    }
}
