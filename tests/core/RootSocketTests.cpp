// The one request/reply exchange with a root daemon, against a listener in a scratch folder
// (the test user stands in for root as the expected peer).

#include "Common/RootSocket.h"

#include "support/ProcessFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Stage = RootSocket::ExchangeFailure::Stage;

// Far longer than a local exchange needs: it ends a hung test without deciding a passing one. Each
// call starts a new 20 seconds.
std::chrono::steady_clock::time_point soon()
{
    return std::chrono::steady_clock::now() + 20s;
}

// Accepts one connection, reads one request, then answers it with `reply` unless silent.
class OneShotDaemon
{
public:
    // Listens before it returns, so a client may connect before serve() has started its thread;
    // the connection then waits in the backlog.
    OneShotDaemon(const std::string &path, std::optional<std::string> reply) : m_reply(std::move(reply))
    {
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copying one byte less than the zero-filled array holds keeps the path NUL-terminated.
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        EXPECT_EQ(::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(m_listener, 4), 0);
    }
    // Joins before closing, because the thread still uses both descriptors. After serve() a client
    // has to connect, since the join waits for accept4 to return. Without serve() there is no
    // thread and m_client is still -1, so only the listener is closed.
    ~OneShotDaemon()
    {
        if (m_thread.joinable())
            m_thread.join();
        if (m_client >= 0)
            ::close(m_client);
        ::close(m_listener);
    }

    void serve()
    {
        m_thread = std::thread([this] {
            m_client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            // The flag is set after the request is stored, so received() being true means
            // m_request is complete.
            if (readFrame(m_client, m_request, soon()) == FrameStatus::ok)
                m_received = true;
            // With no reply the thread ends but the connection stays open until the destructor, so
            // the client meets silence and not a closed stream.
            if (m_reply)
                writeFrame(m_client, *m_reply, soon());
        });
    }

    bool received() const { return m_received; }
    const std::string &request() const { return m_request; }

private:
    std::optional<std::string> m_reply;
    int m_listener = -1;
    int m_client = -1;
    std::string m_request;
    std::atomic<bool> m_received{false};
    std::thread m_thread;
};

} // namespace

TEST(RootSocket, ExchangesOneRequestForOneReply)
{
    ScratchFolder scratch;
    // The check accepts only the scratch folder's path, which also proves that it is given the
    // socket's folder and not the socket file.
    const RootSocket::Target target{scratch.file("d.sock"), ::geteuid(),
                                    [&](const std::string &folder) { return folder == scratch.path(); }};
    OneShotDaemon daemon(target.socketPath, std::string("pong"));
    daemon.serve();
    const RootSocket::Exchange exchange = RootSocket::exchange(target, "ping", soon());
    ASSERT_TRUE(exchange) << exchange.failure->what;
    EXPECT_EQ(exchange.reply, "pong");
    EXPECT_EQ(daemon.request(), "ping");
}

// Nothing is written unless the folder is protected and the peer is the expected user.
TEST(RootSocket, TheCheckComesBeforeAnyByte)
{
    // Each case breaks one of the two conditions and keeps the other, so the start of the message
    // tells which check refused.
    struct Case
    {
        const char *name;
        bool folderProtected;
        uid_t peer;
        const char *what;
    };
    for (const Case &c : {Case{"unprotected folder", false, ::geteuid(), "socket folder not protected: "},
                          Case{"another peer", true, ::geteuid() + 1, "peer uid "}}) {
        ScratchFolder scratch;
        const RootSocket::Target target{scratch.file("d.sock"), c.peer,
                                        [&](const std::string &) { return c.folderProtected; }};
        // The listening socket alone lets a connection complete, so the peer's uid can be read
        // with no thread accepting.
        OneShotDaemon daemon(target.socketPath, std::nullopt);
        const RootSocket::Exchange exchange = RootSocket::exchange(target, "secret", soon());
        ASSERT_FALSE(exchange) << c.name;
        EXPECT_EQ(exchange.failure->stage, Stage::connect) << c.name;
        EXPECT_EQ(exchange.failure->status, FrameStatus::ioError) << c.name;
        EXPECT_EQ(exchange.failure->what.rfind(c.what, 0), 0u) << exchange.failure->what;
        EXPECT_FALSE(daemon.received()) << c.name;
    }
    ScratchFolder scratch;
    // No socket exists at this path: the folder check passes and the connect itself fails, with
    // the errno in the message.
    const RootSocket::Target nobody{scratch.file("none.sock"), ::geteuid(), [](const std::string &) { return true; }};
    const RootSocket::Exchange refused = RootSocket::exchange(nobody, "x", soon());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.failure->stage, Stage::connect);
    EXPECT_NE(refused.failure->what.find("errno"), std::string::npos) << refused.failure->what;
}

TEST(RootSocket, CancellationEndsTheWaitForTheReply)
{
    ScratchFolder scratch;
    const RootSocket::Target target{scratch.file("d.sock"), ::geteuid(), [](const std::string &) { return true; }};
    {
        // Nobody listens yet and the callback is true from the start. The status is cancelled, so
        // the cancellation is noticed before the missing socket is.
        const RootSocket::Exchange early =
            RootSocket::exchange(target, "x", soon(), maxFrameBytes, [] { return true; });
        ASSERT_FALSE(early);
        EXPECT_EQ(early.failure->stage, Stage::connect);
        EXPECT_EQ(early.failure->status, FrameStatus::cancelled);
    }
    OneShotDaemon silent(target.socketPath, std::nullopt);
    silent.serve();
    // Given up once the daemon holds the request and will not answer.
    const RootSocket::Exchange exchange = RootSocket::exchange(target, "request", std::chrono::steady_clock::now() + 1h,
                                                               maxFrameBytes, [&] { return silent.received(); });
    // The request was read before the cancellation, so the failure belongs to the reply stage.
    // With the deadline an hour away, only the callback can have ended the wait.
    ASSERT_FALSE(exchange);
    EXPECT_EQ(exchange.failure->stage, Stage::reply);
    EXPECT_EQ(exchange.failure->status, FrameStatus::cancelled);
}
