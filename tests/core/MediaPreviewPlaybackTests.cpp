/*
 * Tests for the playback side of a media preview, which talks to a helper process through a stream
 * of text lines and raw pixels. A Reader takes bytes in whatever pieces arrive and hands finished
 * Events to a callback, and one malformed message ends it for good. The helpers here turn events
 * into text so that whole sequences can be compared. The remaining tests cover how missing
 * GStreamer pieces become package names and messages for the user, and how play() ends when it has
 * nothing to run or show.
 */
#include "Services/MediaPreviewPlayback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using MediaPreviewPlayback::Event;
using MediaPreviewPlayback::Missing;
using MediaPreviewPlayback::Reader;

namespace {

// What a reader made of `bytes`, fed in pieces of `piece` bytes (0: at once), as text.
struct Read
{
    bool ok = true;
    std::vector<std::string> events;
};

// One line of text for each event, so a failed comparison prints something readable. Flags appear
// only when set.
std::string describe(const Event &event)
{
    switch (event.type) {
    case Event::Type::missing:
        return "missing " + event.missing.kind.toStdString() + " [" + event.missing.detail.toStdString() + "]";
    case Event::Type::ready:
        return "ready " + std::to_string(event.lengthMs) + (event.hasVideo ? " video" : "")
               + (event.hasAudio ? " audio" : "") + (event.sound ? " sound" : "");
    case Event::Type::state:
        return "state " + event.state.toStdString();
    case Event::Type::position:
        return "position " + std::to_string(event.positionMs) + "/" + std::to_string(event.lengthMs);
    // Gives the size, the number of pixel bytes and the last byte. A frame cut one byte early or
    // late would show a different last byte.
    case Event::Type::frame:
        return "frame " + std::to_string(event.frameSize.width()) + "x" + std::to_string(event.frameSize.height()) + " "
               + std::to_string(event.pixels.size())
               + (event.pixels.isEmpty() ? "" : " " + std::string(1, event.pixels.back()));
    }
    return {};
}

// Stops at the first piece the reader refuses, so events hold only what was delivered up to then.
// The default box of 4 by 3 is the largest frame the streams below may send.
Read read(const std::string &bytes, size_t piece, QSize box = QSize(4, 3))
{
    Reader reader(box);
    Read out;
    const auto deliver = [&](Event &&event) { out.events.push_back(describe(event)); };
    // With piece 0 the step is the whole length, so the loop runs once. An empty input never
    // enters it and leaves ok true.
    for (size_t at = 0; at < bytes.size() && out.ok; at += piece ? piece : bytes.size())
        out.ok = reader.feed(std::string_view(bytes).substr(at, piece ? piece : bytes.size()), deliver);
    return out;
}

// Four bytes for each pixel, with the last one replaced as a marker. Width and height must both be
// above 0, or there is no last byte to set.
std::string pixels(int width, int height, char last)
{
    std::string bytes(size_t(width) * size_t(height) * 4, '\x10');
    bytes.back() = last;
    return bytes;
}

} // namespace

TEST(MediaPreviewPlayback, TheHelpersMessagesReadTheSameInPiecesOfAnySize)
{
    const std::string stream = "missing element autoaudiosink\n"
                               "ready 2000 1 1 0\n"
                               "frame 4 3\n"
                               + pixels(4, 3, 'a') + "state playing\nposition 0 2000\nframe 2 1\n" + pixels(2, 1, 'b')
                               + "frame 4 2\n" + pixels(4, 2, '\n') // a frame's bytes may hold line feeds
                               + "position 1500 2000\nstate paused\nstate ended\n"
                                 "missing decoder video/x-h264, stream-format=(string)avc\n";
    // The three flags after the length are video, audio and sound in that order, so "1 1 0" shows
    // audio without sound. Byte counts follow from the size: 4 x 3 x 4 = 48, 2 x 1 x 4 = 8 and 4 x
    // 2 x 4 = 32.
    const std::vector<std::string> expected = {
        "missing element [autoaudiosink]",
        "ready 2000 video audio",
        "frame 4x3 48 a",
        "state playing",
        "position 0/2000",
        "frame 2x1 8 b",
        "frame 4x2 32 \n",
        "position 1500/2000",
        "state paused",
        "state ended",
        "missing decoder [video/x-h264, stream-format=(string)avc]",
    };
    // Pieces of 1 split each line and frame everywhere. 48 is exactly the pixel count in bytes of
    // the first frame and 49 one more, so the cuts drift across headers and pixels.
    for (const size_t piece : {size_t(0), size_t(1), size_t(2), size_t(7), size_t(48), size_t(49)}) {
        const Read got = read(stream, piece);
        EXPECT_TRUE(got.ok) << piece;
        EXPECT_EQ(got.events, expected) << piece;
    }
    // A frame still coming is not delivered.
    const Read partial = read("frame 4 3\n" + pixels(4, 3, 'x').substr(1), 0);
    EXPECT_TRUE(partial.ok);
    EXPECT_TRUE(partial.events.empty());
}

TEST(MediaPreviewPlayback, MessagesOfAnotherShapeBreakTheStream)
{
    // The first two cases exceed the 4 by 3 box by one in a single direction, which pins the limit
    // itself. The later ones break the number of fields, their range or the known words.
    const struct
    {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"a frame wider than the box", "frame 5 3\n"},
        {"a frame taller than the box", "frame 4 4\n"},
        {"an empty frame", "frame 0 3\n"},
        {"a negative size", "frame -1 3\n"},
        {"a size past int", "frame 99999999999 1\n"},
        {"an unknown message", "hello\n"},
        {"an empty line", "\n"},
        {"a state of no meaning", "state stopped\n"},
        {"a flag that is no flag", "ready 10 2 0 0\n"},
        {"a ready line without its sound flag", "ready 10 1 1\n"},
        {"a negative length", "ready -10 1 1 1\n"},
        {"a position without the length", "position 10\n"},
        {"a missing piece of no kind", "missing plugin x\n"},
        {"a missing piece without a name", "missing element\n"},
        {"a line longer than any message", std::string(2000, 'x')},
        {"two spaces", "position  10 20\n"},
    };
    for (const auto &c : cases) {
        // A valid message follows the bad one. A reader that skipped the bad line and carried on
        // would deliver it and fail the test.
        const Read got = read(c.bytes + "state playing\n", 0);
        EXPECT_FALSE(got.ok) << c.what;
        EXPECT_TRUE(got.events.empty()) << c.what;
    }
    // Once broken, nothing more is read.
    Reader reader(QSize(4, 3));
    int delivered = 0;
    const auto count = [&](Event &&) { ++delivered; };
    // The second call passes a message that is valid by itself and starts on a fresh line, so only
    // the remembered failure can refuse it.
    EXPECT_FALSE(reader.feed("bad\n", count));
    EXPECT_FALSE(reader.feed("state playing\n", count));
    EXPECT_EQ(delivered, 0);
}

TEST(MediaPreviewPlayback, WhatIsMissingNamesItsDebianPackage)
{
    // An empty package means none is known. For audio/mpeg the fields after the type decide:
    // version 1 with layer 3 leads to plugins-good, while version 4 or no version leads to libav.
    const struct
    {
        Missing missing;
        const char *package;
    } cases[] = {
        {{"element", "playbin"}, "gstreamer1.0-plugins-base"},
        {{"element", "appsink"}, "gstreamer1.0-plugins-base"},
        {{"element", "typefind"}, "libgstreamer1.0-0"},
        {{"element", "queue"}, "libgstreamer1.0-0"},
        {{"element", "autoaudiosink"}, "gstreamer1.0-plugins-good"},
        {{"element", "nosuchsink"}, ""},
        {{"decoder", "video/quicktime, variant=(string)iso"}, "gstreamer1.0-plugins-good"},
        {{"decoder", "video/webm"}, "gstreamer1.0-plugins-good"},
        {{"decoder", "video/x-h264, stream-format=(string)avc, alignment=(string)au"}, "gstreamer1.0-libav"},
        {{"decoder", "audio/mpeg, mpegversion=(int)4, stream-format=(string)raw"}, "gstreamer1.0-libav"},
        {{"decoder", "audio/mpeg, mpegversion=(int)1, layer=(int)3"}, "gstreamer1.0-plugins-good"},
        {{"decoder", "audio/mpeg"}, "gstreamer1.0-libav"},
        {{"decoder", "video/x-theora"}, "gstreamer1.0-plugins-base"},
        {{"decoder", "video/mpegts, systemstream=(boolean)true"}, "gstreamer1.0-plugins-bad"},
        {{"decoder", "video/x-unknown-thing"}, ""},
        // The element table is not a media type table, nor the other way round.
        {{"decoder", "playbin"}, ""},
        {{"element", "video/webm"}, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MediaPreviewPlayback::packageFor(c.missing), QString::fromLatin1(c.package))
            << c.missing.detail.toStdString();
}

TEST(MediaPreviewPlayback, TheReasonSaysWhatIsMissingAndWhichPackagesToInstall)
{
    // Three missing names but two packages in the text, because a package already named is not
    // repeated.
    const QList<Missing> none = {{"element", "playbin"}, {"element", "typefind"}, {"element", "videoconvert"}};
    EXPECT_EQ(MediaPreviewPlayback::unavailableText(none),
              QStringLiteral("无法预览：GStreamer 缺少 playbin、typefind、videoconvert。"
                             "请安装 Debian 软件包 gstreamer1.0-plugins-base、libgstreamer1.0-0。"));
    // Each name and package once, in the order they came.
    const QList<Missing> mp4 = {{"decoder", "video/x-h264, stream-format=(string)avc"},
                                {"decoder", "audio/mpeg, mpegversion=(int)4"},
                                {"decoder", "video/x-h264, stream-format=(string)byte-stream"}};
    EXPECT_EQ(MediaPreviewPlayback::unavailableText(mp4),
              QStringLiteral("无法预览：GStreamer 缺少 video/x-h264 解码器、audio/mpeg 解码器。"
                             "请安装 Debian 软件包 gstreamer1.0-libav。"));
    // Nothing known to install: only what is missing.
    EXPECT_EQ(MediaPreviewPlayback::unavailableText({{"decoder", "video/x-unknown-thing"}}),
              QStringLiteral("无法预览：GStreamer 缺少 video/x-unknown-thing 解码器。"));
    // The partial text is for playback that goes on without some piece, and puts the package in
    // brackets instead of asking for an install.
    EXPECT_EQ(MediaPreviewPlayback::partialText({{"element", "autoaudiosink"}}),
              QStringLiteral(
                  "部分内容无法播放：GStreamer 缺少 autoaudiosink（Debian 软件包 gstreamer1.0-plugins-good）。"));
    // Nothing missing gives an empty text, not a sentence with a gap in it.
    EXPECT_TRUE(MediaPreviewPlayback::partialText({}).isEmpty());
}

TEST(MediaPreviewPlayback, NothingRunsWithoutAHelperAFileOrABox)
{
    // Runs one request and checks that no event reached the callback, whatever the ending.
    const auto end = [](const QString &helper, const QString &path, const QSize &box) {
        MediaPreviewPlayback::Request request;
        request.helper = helper;
        request.path = path;
        request.box = box;
        int events = 0;
        const auto result = MediaPreviewPlayback::play(request, [&](Event &&) { ++events; });
        EXPECT_EQ(events, 0);
        return result;
    };
    using End = MediaPreviewPlayback::End;
    // No helper: the preview is unavailable, not failed.
    EXPECT_EQ(end({}, "/x.mp4", QSize(10, 10)), End::unavailable);
    // A helper path that leads nowhere counts the same as no path.
    EXPECT_EQ(end("/no/such/helper", "/x.mp4", QSize(10, 10)), End::unavailable);
    // /bin/false exists and can be started, so the helper is not the reason here. The empty path
    // is, and in the next case the box, as a default QSize is -1 by -1.
    EXPECT_EQ(end("/bin/false", {}, QSize(10, 10)), End::failed);
    EXPECT_EQ(end("/bin/false", "/x.mp4", QSize()), End::failed);
    // The request is complete, but the helper exits with an error code and writes no message,
    // which is a failure.
    EXPECT_EQ(end("/bin/false", "/x.mp4", QSize(10, 10)), End::failed);
}
