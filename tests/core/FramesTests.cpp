// Frames over a real socket: whole payloads, their size bound, closes, deadlines and
// cancellation.

#include "Common/Frames.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// An absolute deadline, taken afresh at each call. It is far longer than these exchanges need, so
// a frame that gets stuck fails the test instead of hanging it.
std::chrono::steady_clock::time_point soon()
{
    return std::chrono::steady_clock::now() + 20s;
}

// Two connected stream sockets, closed when the test's scope ends. The tests send raw bytes into
// end 0 and read from end 1.
struct SocketPair
{
    int ends[2] = {-1, -1};
    // EXPECT and not ASSERT, since a fatal assertion returns from its function in a way a
    // constructor does not allow.
    SocketPair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0); }
    ~SocketPair()
    {
        closeEnd(0);
        closeEnd(1);
    }
    void closeEnd(int which)
    {
        if (ends[which] >= 0)
            ::close(ends[which]);
        // Marks the end as closed, so that the destructor does not close the same number again
        // after a test closed it early; by then it could belong to another descriptor.
        ends[which] = -1;
    }
    void sendRaw(const std::string &bytes)
    {
        // Goes around writeFrame, so that a test can send headers and cut-off frames that
        // writeFrame would not produce. MSG_NOSIGNAL turns a closed peer into a failed send
        // instead of a SIGPIPE that ends the program.
        ASSERT_EQ(::send(ends[0], bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }
};

TEST(Frames, FramesCrossASocketWhole)
{
    SocketPair pair;
    // Larger than a socket buffer: the writer must wait for the reader.
    const std::string big(600 * 1024, 'x');
    // On a single thread the big frame would fill the socket and wait for a reader that never gets
    // its turn.
    std::thread writer([&] {
        EXPECT_EQ(writeFrame(pair.ends[0], "first", soon()), FrameStatus::ok);
        EXPECT_EQ(writeFrame(pair.ends[0], "", soon()), FrameStatus::ok);
        EXPECT_EQ(writeFrame(pair.ends[0], big, soon()), FrameStatus::ok);
    });
    // One string takes all three frames, so the empty frame also shows that the earlier "first" is
    // cleared.
    std::string payload;
    EXPECT_EQ(readFrame(pair.ends[1], payload, soon()), FrameStatus::ok);
    EXPECT_EQ(payload, "first");
    EXPECT_EQ(readFrame(pair.ends[1], payload, soon()), FrameStatus::ok);
    EXPECT_EQ(payload, "");
    EXPECT_EQ(readFrame(pair.ends[1], payload, soon()), FrameStatus::ok);
    EXPECT_EQ(payload, big);
    // The thread uses pair and big by reference, so it has to end before they go.
    writer.join();
}

TEST(Frames, BadFramesAreToldApart)
{
    {
        SocketPair pair;
        // The header is the payload's length in four bytes, highest first: 0x00100001 = 1,048,577.
        // The explicit 4 keeps the zero bytes, at which a plain C string would end. No payload
        // follows, so the length alone must be enough to refuse it.
        pair.sendRaw(std::string("\0\x10\0\1", 4)); // 1 MiB + 1
        std::string payload;
        EXPECT_EQ(readFrame(pair.ends[1], payload, soon()), FrameStatus::tooLarge);
    }
    {
        SocketPair pair;
        // Announces 16 bytes and delivers five before the close.
        pair.sendRaw(std::string("\0\0\0\x10", 4) + "short");
        pair.closeEnd(0);
        std::string payload;
        EXPECT_EQ(readFrame(pair.ends[1], payload, soon()), FrameStatus::closed) << "cut off mid-frame";
    }
    {
        SocketPair pair;
        pair.closeEnd(0);
        std::string payload;
        EXPECT_EQ(readFrame(pair.ends[1], payload, soon()), FrameStatus::closed);
        EXPECT_EQ(writeFrame(pair.ends[1], "x", soon()), FrameStatus::closed);
    }
    {
        SocketPair pair;
        // Half a header with the sender still open: nothing reports a close, so only the deadline
        // can end the wait.
        pair.sendRaw(std::string("\0\0", 2));
        std::string payload;
        EXPECT_EQ(readFrame(pair.ends[1], payload, std::chrono::steady_clock::now() + 50ms), FrameStatus::timedOut);
    }
    {
        SocketPair pair;
        pair.sendRaw(std::string("\0\0\0\5", 4) + "12345");
        std::string payload;
        EXPECT_EQ(readFrame(pair.ends[1], payload, soon(), 4), FrameStatus::tooLarge) << "the caller's bound";
    }
    // The size is refused before the descriptor matters, which is why -1 will do.
    EXPECT_EQ(writeFrame(-1, std::string(maxFrameBytes + 1, 'x'), soon()), FrameStatus::tooLarge);
}

TEST(Frames, ACancelledWaitEndsAtOnce)
{
    SocketPair pair;
    // Far enough off that only the cancel hook can end the two waits below in good time.
    const auto never = std::chrono::steady_clock::now() + 1h;
    std::string payload;
    EXPECT_EQ(readFrame(pair.ends[1], payload, never, maxFrameBytes, [] { return true; }), FrameStatus::cancelled);

    // Asked again while waiting: the reply that never comes is given up once it says so.
    int asked = 0;
    const FrameCancel afterThreeLooks = [&asked] { return ++asked > 3; };
    EXPECT_EQ(readFrame(pair.ends[1], payload, never, maxFrameBytes, afterThreeLooks), FrameStatus::cancelled);
    // Three looks answer false and the fourth true; after that the hook is not asked again.
    EXPECT_EQ(asked, 4);

    // A frame already there is read whatever the hook would say later.
    pair.sendRaw(std::string("\0\0\0\2", 4) + "ok");
    EXPECT_EQ(readFrame(pair.ends[1], payload, never, maxFrameBytes, [] { return false; }), FrameStatus::ok);
    EXPECT_EQ(payload, "ok");
}
} // namespace
