// Makes the clips that the media preview's tests play, from GStreamer's test sources:
//
//   media_clip_maker ogv|ogg|webm SECONDS OUTPUT [WIDTH HEIGHT]
//
// ogv: Theora (160 × 120 unless asked) and Vorbis in Ogg (gstreamer1.0-plugins-base); ogg: Vorbis only;
// webm: VP8 and Vorbis in WebM (VP8 and the muxer from gstreamer1.0-plugins-good). Exit 0
// once OUTPUT is whole, 1 when GStreamer fails (what it said on standard error), 2 on wrong
// arguments.

#include <gst/gst.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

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
