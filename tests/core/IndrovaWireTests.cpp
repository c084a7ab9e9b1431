// The index daemon's wire: the exact bytes of requests and replies.

#include "Common/IndrovaWire.h"

#include <gtest/gtest.h>

TEST(IndrovaWire, RequestAndReplyBytesAreBigEndian)
{
    // The length is passed because a literal starting with a zero byte would otherwise give an
    // empty string.
    EXPECT_EQ(encodeIndrovaRequest({3}), std::string("\0\0\0\0\0\0\0\3", 8));
    // Negative versions travel as two's complement, so -2 is seven ff bytes and then fe.
    EXPECT_EQ(encodeIndrovaRequest({-2}), std::string("\xff\xff\xff\xff\xff\xff\xff\xfe", 8));
    // The code fills bytes 0 to 7, the byte count 8 to 15, and the diagnostics follow with no
    // length or terminator.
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
    // One byte short, one byte over and empty: a request is exactly 8 bytes.
    EXPECT_FALSE(decodeIndrovaRequest(std::string(7, '\0')));
    EXPECT_FALSE(decodeIndrovaRequest(std::string(9, '\0')));
    EXPECT_FALSE(decodeIndrovaRequest({}));

    // The newline and the zero byte inside the text must survive, hence the explicit length of 10.
    const IndrovaReadReply reply{-7, INT64_MAX, std::string("line\n\0tail", 10)};
    const auto decoded = decodeIndrovaReply(encodeIndrovaReply(reply));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->code, reply.code);
    EXPECT_EQ(decoded->bytes, reply.bytes);
    EXPECT_EQ(decoded->diagnostics, reply.diagnostics);
    EXPECT_TRUE(decodeIndrovaReply(std::string(16, '\0'))) << "empty diagnostics are fine";
    EXPECT_FALSE(decodeIndrovaReply(std::string(15, '\0')));
}
