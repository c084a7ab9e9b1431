// The daemon's wire: the exact bytes of requests and replies, and frames over a real
// socket with their size bound, closes and deadlines.

#include "Common/IndrovaWire.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

std::chrono::steady_clock::time_point soon()
{
    return std::chrono::steady_clock::now() + 20s;
}

struct SocketPair
{
    int ends[2] = {-1, -1};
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
        ends[which] = -1;
    }
    void sendRaw(const std::string &bytes)
    {
        ASSERT_EQ(::send(ends[0], bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }
};

TEST(IndrovaWire, RequestAndReplyBytesAreBigEndian)
{
    EXPECT_EQ(encodeIndrovaRequest({3}), std::string("\0\0\0\0\0\0\0\3", 8));
    EXPECT_EQ(encodeIndrovaRequest({-2}), std::string("\xff\xff\xff\xff\xff\xff\xff\xfe", 8));
    EXPECT_EQ(encodeIndrovaReply({2, 0x0102030405060708, "busy"}),
              std::string("\0\0\0\0\0\0\0\2\1\2\3\4\5\6\7\x08", 16) + "busy");
}

TEST(IndrovaWire, DecodingRoundTripsAndRejectsWrongSizes)
{
    for (const int64_t version : {int64_t(3), int64_t(0), int64_t(-1), INT64_MIN, INT64_MAX}) {
        const auto decoded = decodeIndrovaRequest(encodeIndrovaRequest({version}));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->version, version);
    }
    EXPECT_FALSE(decodeIndrovaRequest(std::string(7, '\0')));
    EXPECT_FALSE(decodeIndrovaRequest(std::string(9, '\0')));
    EXPECT_FALSE(decodeIndrovaRequest({}));

    const IndrovaReadReply reply{-7, INT64_MAX, std::string("line\n\0tail", 10)};
    const auto decoded = decodeIndrovaReply(encodeIndrovaReply(reply));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->code, reply.code);
    EXPECT_EQ(decoded->bytes, reply.bytes);
    EXPECT_EQ(decoded->diagnostics, reply.diagnostics);
    EXPECT_TRUE(decodeIndrovaReply(std::string(16, '\0'))) << "empty diagnostics are fine";
    EXPECT_FALSE(decodeIndrovaReply(std::string(15, '\0')));
}

TEST(IndrovaWire, FramesCrossASocketWhole)
{
    SocketPair pair;
    // Larger than a socket buffer: the writer must wait for the reader.
    const std::string big(600 * 1024, 'x');
    std::thread writer([&] {
        EXPECT_EQ(writeFrame(pair.ends[0], "first", soon()), FrameStatus::ok);
        EXPECT_EQ(writeFrame(pair.ends[0], "", soon()), FrameStatus::ok);
        EXPECT_EQ(writeFrame(pair.ends[0], big, soon()), FrameStatus::ok);
    });
    std::string payload;
    EXPECT_EQ(readFrame(pair.ends[1], payload, soon()), FrameStatus::ok);
    EXPECT_EQ(payload, "first");
    EXPECT_EQ(readFrame(pair.ends[1], payload, soon()), FrameStatus::ok);
    EXPECT_EQ(payload, "");
    EXPECT_EQ(readFrame(pair.ends[1], payload, soon()), FrameStatus::ok);
    EXPECT_EQ(payload, big);
    writer.join();
}

TEST(IndrovaWire, BadFramesAreToldApart)
{
    {
        SocketPair pair;
        pair.sendRaw(std::string("\0\x10\0\1", 4)); // 1 MiB + 1
        std::string payload;
        EXPECT_EQ(readFrame(pair.ends[1], payload, soon()), FrameStatus::tooLarge);
    }
    {
        SocketPair pair;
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
    EXPECT_EQ(writeFrame(-1, std::string(indrovaMaxFrameBytes + 1, 'x'), soon()), FrameStatus::tooLarge);
}

} // namespace
