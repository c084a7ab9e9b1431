// Makes the clips that the media preview's tests play, from GStreamer's test sources:
//
//   media_clip_maker ogv|ogg|webm|mka-unknown SECONDS OUTPUT [WIDTH HEIGHT]
//
// ogv: Theora (160 × 120 unless asked) and Vorbis in Ogg (gstreamer1.0-plugins-base); ogg: Vorbis only;
// webm: VP8 and Vorbis in WebM (VP8 and the muxer from gstreamer1.0-plugins-good); mka-unknown:
// a Matroska audio track of a codec nobody decodes, whose codec id is 1,226 bytes long (the
// caps of its missing decoder run past a thousand bytes), written here byte by byte. Exit 0
// once OUTPUT is whole, 1 when GStreamer fails (what it said on standard error), 2 on wrong
// arguments.

#include <gst/gst.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// One EBML element: its id's bytes, its size in eight bytes, its content.
std::string element(std::uint32_t id, const std::string &content)
{
    std::string bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        if ((id >> shift) != 0)
            bytes += char((id >> shift) & 0xff);
    bytes += '\x01';
    for (int shift = 48; shift >= 0; shift -= 8)
        bytes += char((std::uint64_t(content.size()) >> shift) & 0xff);
    return bytes + content;
}

std::string number(std::uint64_t value, int bytes)
{
    std::string text;
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        text += char((value >> shift) & 0xff);
    return text;
}

std::string real(double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return number(bits, 8);
}

// Matroska: one audio track of codec "A_" and 1,224 × 'X', a block of silence every 100 ms.
std::string unknownCodecMatroska(long seconds)
{
    const std::string header = element(0x1A45DFA3, element(0x4286, number(1, 1)) + element(0x42F7, number(1, 1))
                                                       + element(0x42F2, number(4, 1)) + element(0x42F3, number(8, 1))
                                                       + element(0x4282, "matroska") + element(0x4287, number(4, 1))
                                                       + element(0x4285, number(2, 1)));
    const std::string info =
        element(0x1549A966, element(0x2AD7B1, number(1000000, 4)) + element(0x4489, real(double(seconds) * 1000)));
    const std::string track =
        element(0xAE, element(0xD7, number(1, 1)) + element(0x73C5, number(1, 1)) + element(0x83, number(2, 1))
                          + element(0x86, "A_" + std::string(1224, 'X'))
                          + element(0xE1, element(0xB5, real(44100)) + element(0x9F, number(1, 1))));
    std::string clusters;
    for (long tenth = 0; tenth < seconds * 10; ++tenth) {
        // Track 1, at 0 from the cluster's time, a key frame.
        const std::string block = element(0xA3, "\x81" + number(0, 2) + "\x80" + std::string(64, '\0'));
        clusters += element(0x1F43B675, element(0xE7, number(std::uint64_t(tenth) * 100, 4)) + block);
    }
    return header + element(0x18538067, info + element(0x1654AE6B, track) + clusters);
}

std::string description(std::string_view kind, long seconds, long width, long height)
{
    // 30 frames and 100 sound buffers of 441 samples a second.
    const std::string video = "videotestsrc num-buffers=" + std::to_string(seconds * 30)
                              + " ! video/x-raw,width=" + std::to_string(width) + ",height=" + std::to_string(height)
                              + ",framerate=30/1 ! videoconvert";
    const std::string audio = "audiotestsrc samplesperbuffer=441 num-buffers=" + std::to_string(seconds * 100)
                              + " ! audio/x-raw,rate=44100,channels=1 ! audioconvert ! vorbisenc";
    if (kind == "ogv")
        return video + " ! theoraenc ! queue ! oggmux name=mux " + audio + " ! queue ! mux. mux. ! filesink name=out";
    if (kind == "ogg")
        return audio + " ! oggmux ! filesink name=out";
    if (kind == "webm")
        return video + " ! vp8enc deadline=1 ! queue ! webmmux name=mux " + audio
               + " ! queue ! mux. mux. ! filesink name=out";
    return {};
}

} // namespace

int main(int argc, char **argv)
{
    gst_init(&argc, &argv);
    if (argc != 4 && argc != 6)
        return 2;
    const long seconds = std::strtol(argv[2], nullptr, 10);
    const long width = argc == 6 ? std::strtol(argv[4], nullptr, 10) : 160;
    const long height = argc == 6 ? std::strtol(argv[5], nullptr, 10) : 120;
    if (seconds < 1 || seconds > 600 || width < 16 || width > 1920 || height < 16 || height > 1080)
        return 2;
    if (std::string_view(argv[1]) == "mka-unknown") {
        const std::string bytes = unknownCodecMatroska(seconds);
        std::FILE *out = std::fopen(argv[3], "wb");
        const bool written = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        return out && std::fclose(out) == 0 && written ? 0 : 1;
    }
    const std::string text = description(argv[1], seconds, width, height);
    if (text.empty())
        return 2;
    GError *error = nullptr;
    GstElement *pipeline = gst_parse_launch(text.c_str(), &error);
    if (!pipeline || error) {
        std::fprintf(stderr, "%s\n", error ? error->message : "no pipeline");
        return 1;
    }
    GstElement *out = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    g_object_set(out, "location", argv[3], nullptr);
    gst_object_unref(out);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus *bus = gst_element_get_bus(pipeline);
    GstMessage *message =
        gst_bus_timed_pop_filtered(bus, GST_CLOCK_TIME_NONE, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    int status = 0;
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError *failure = nullptr;
        gst_message_parse_error(message, &failure, nullptr);
        std::fprintf(stderr, "%s\n", failure ? failure->message : "error");
        if (failure)
            g_error_free(failure);
        status = 1;
    }
    gst_message_unref(message);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return status;
}
