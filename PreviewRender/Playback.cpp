// The play mode of corvane-preview-render: GStreamer plays the file, the sound goes to the
// desktop's sound server from here, and the video frames, scaled to fit the preview's box,
// go to the application, which only paints them.
//
// Standard output, one text line per message (a frame's pixels follow its line):
//   missing element NAME      an element the preview or the file needs is not installed
//   missing decoder CAPS      nothing decodes or demuxes this media type (GStreamer's caps)
//   ready LENGTH VIDEO AUDIO SOUND
//                             prerolled: the length in milliseconds (0 when the file does
//                             not say), 1 or 0 for a video stream, an audio stream, and a
//                             sound output (0: the sound is dropped, the clock still runs)
//   state playing|paused|ended
//                             said once the pipeline is there (a pause once it holds its
//                             position, the sound stream corked); at the end the pipeline
//                             stops, which releases the sound stream
//   position MILLISECONDS LENGTH
//   frame WIDTH HEIGHT        then WIDTH × HEIGHT × 4 bytes, RGBx, rows without padding
// Standard input, one command a line: "play" (from the start once ended) and "pause", taken in
// any order and at any pace: the last one wins. Its end ends the playback (exit 0). A file
// that does not play exits 1; one that needs an element that is missing, after saying which,
// exits 4.

#include "Common/WriteAll.h"

#ifdef CORVANE_HAVE_GSTREAMER
#include <gst/gst.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <poll.h>
#include <string>
#include <string_view>
#include <unistd.h>

#ifdef CORVANE_HAVE_GSTREAMER

namespace {

// Built into every pipeline, whatever the file holds (libgstreamer1.0-0 and
// gstreamer1.0-plugins-base).
constexpr const char *requiredElements[] = {"playbin",      "typefind",     "queue",        "fakesink",
                                            "appsink",      "capsfilter",   "videoconvert", "videoscale",
                                            "audioconvert", "audioresample"};

// The largest frame, in pixels along either side.
constexpr long maxFrameSide = 4096;

bool send(const std::string &line)
{
    return writeAll(STDOUT_FILENO, line.data(), line.size());
}

// One line of the protocol: no line break inside.
std::string oneLine(std::string text)
{
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return text;
}

std::string rangeText(long side)
{
    return side > 1 ? "[1," + std::to_string(side) + "]" : std::string("1");
}

// Video: converted to RGBx, scaled down to fit the box (its shape kept), and held for the
// loop; a late frame is dropped, never queued.
GstElement *makeVideoSink(long width, long height, GstElement **frames)
{
    const std::string description =
        "videoconvert ! videoscale ! video/x-raw,format=RGBx,pixel-aspect-ratio=1/1,width=" + rangeText(width)
        + ",height=" + rangeText(height) + " ! appsink name=frames max-buffers=1 drop=true sync=true";
    GError *error = nullptr;
    GstElement *bin = gst_parse_bin_from_description(description.c_str(), TRUE, &error);
    if (error)
        g_error_free(error);
    if (!bin)
        return nullptr;
    *frames = gst_bin_get_by_name(GST_BIN(bin), "frames");
    return bin;
}

// True when the automatic sink found a real output rather than its stand-in.
bool reachesSound(GstElement *sink)
{
    bool real = false;
    GstIterator *children = gst_bin_iterate_elements(GST_BIN(sink));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(children, &item) == GST_ITERATOR_OK) {
        GstElement *child = GST_ELEMENT(g_value_get_object(&item));
        GstElementFactory *factory = gst_element_get_factory(child);
        const char *name = factory ? gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)) : "";
        real = real || std::string_view(name) != "fakesink";
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(children);
    return real;
}

// True when the sink takes raw sound. A sound server that refuses the stream (a default sink
// that names no sink) still lets the sink reach READY, but its formats come back empty; left
// in, playbin would find no decoder whose output it takes and report the decoder missing.
bool takesSound(GstElement *sink)
{
    GstPad *pad = gst_element_get_static_pad(sink, "sink");
    if (!pad)
        return false;
    GstCaps *formats = gst_pad_query_caps(pad, nullptr);
    GstCaps *raw = gst_caps_new_empty_simple("audio/x-raw");
    const bool takes = formats && gst_caps_can_intersect(formats, raw);
    gst_caps_unref(raw);
    if (formats)
        gst_caps_unref(formats);
    gst_object_unref(pad);
    return takes;
}

// The desktop's sound server through the automatic sink; without one (or without the
// sink, or with a server that refuses the stream), a stand-in that keeps the clock, so the
// video still plays in time.
GstElement *makeAudioSink(bool *sound)
{
    GstElement *sink = gst_element_factory_make("autoaudiosink", nullptr);
    if (!sink) {
        send("missing element autoaudiosink\n");
    } else if (gst_element_set_state(sink, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE && reachesSound(sink)
               && takesSound(sink)) {
        *sound = true;
        return sink;
    } else {
        gst_element_set_state(sink, GST_STATE_NULL);
        gst_object_unref(sink);
    }
    *sound = false;
    GstElement *stand = gst_element_factory_make("fakesink", nullptr);
    g_object_set(stand, "sync", TRUE, nullptr);
    return stand;
}

// The longest name of what is missing, well within the reader's line.
constexpr size_t maxMissingDetail = 256;

// What names the decoder of a media type: the type, and the MPEG version that tells the
// packages apart. The rest of the caps (header packets, a codec id from the file) may run to
// any length.
std::string decoderName(const GstCaps *caps)
{
    if (gst_caps_is_empty(caps) || gst_caps_is_any(caps))
        return {};
    const GstStructure *type = gst_caps_get_structure(caps, 0);
    std::string name = gst_structure_get_name(type);
    gint version = 0;
    if (gst_structure_get_int(type, "mpegversion", &version))
        name += ", mpegversion=(int)" + std::to_string(version);
    return name;
}

// What a "missing-plugin" message of playbin names.
std::string missingLine(const GstStructure *message)
{
    const char *type = gst_structure_get_string(message, "type");
    std::string detail;
    if (const char *text = gst_structure_get_string(message, "detail")) {
        detail = text;
    } else {
        GstCaps *caps = nullptr;
        if (gst_structure_get(message, "detail", GST_TYPE_CAPS, &caps, nullptr) && caps) {
            detail = decoderName(caps);
            gst_caps_unref(caps);
        }
    }
    const std::string_view kind = type ? type : "";
    return "missing " + std::string(kind == "element" ? "element" : "decoder") + ' '
           + oneLine(detail.substr(0, maxMissingDetail)) + '\n';
}

class Playback
{
public:
    Playback(GstElement *pipeline, GstElement *frames, bool sound)
        : m_pipeline(pipeline), m_frames(frames), m_sound(sound), m_bus(gst_element_get_bus(pipeline))
    { }
    ~Playback()
    {
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        gst_object_unref(m_bus);
        if (m_frames)
            gst_object_unref(m_frames);
        gst_object_unref(m_pipeline);
    }

    int run()
    {
        if (gst_element_set_state(m_pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
            return finish(1);
        for (;;) {
            if (const int status = readBus(); status >= 0)
                return status;
            if (const int status = readCommands(); status >= 0)
                return status;
            if (!settle())
                return 0; // the application went
            m_waitedForFrame = false;
            if (m_playing && m_hasVideo) {
                // Waits for the next frame, at most a little, so commands stay prompt.
                GstSample *sample = nullptr;
                g_signal_emit_by_name(m_frames, "try-pull-sample", GstClockTime(40 * GST_MSECOND), &sample);
                if (sample && !sendFrame(sample))
                    return 0; // the application went
                // None (the video ended before the sound): the next wait is for commands.
                m_waitedForFrame = sample != nullptr;
            }
            if (m_playing && !reportPosition(false))
                return 0;
        }
    }

private:
    using Clock = std::chrono::steady_clock;

    int finish(int status) { return m_missing && status == 1 ? 4 : status; }

    // A status to end with, or -1 to go on.
    int readBus()
    {
        while (GstMessage *message = gst_bus_pop(m_bus)) {
            int status = -1;
            switch (GST_MESSAGE_TYPE(message)) {
            case GST_MESSAGE_ERROR:
                status = finish(1);
                break;
            case GST_MESSAGE_ELEMENT:
                if (const GstStructure *s = gst_message_get_structure(message);
                    s && gst_structure_has_name(s, "missing-plugin")) {
                    m_missing = true;
                    if (!send(missingLine(s)))
                        status = 0;
                }
                break;
            case GST_MESSAGE_ASYNC_DONE:
                if (!m_prerolled)
                    status = prerolled();
                break;
            case GST_MESSAGE_DURATION_CHANGED:
                queryLength();
                break;
            case GST_MESSAGE_EOS:
                // Stopped, the sound stream released, until it is played again.
                gst_element_set_state(m_pipeline, GST_STATE_READY);
                m_ended = true;
                m_wantPlaying = false;
                m_playing = false;
                m_said = Said::ended;
                m_position = m_length;
                if (!reportPosition(true) || !send("state ended\n"))
                    status = 0;
                break;
            default:
                break;
            }
            gst_message_unref(message);
            if (status >= 0)
                return status;
        }
        return -1;
    }

    int prerolled()
    {
        m_prerolled = true;
        gint videos = 0;
        gint audios = 0;
        g_object_get(m_pipeline, "n-video", &videos, "n-audio", &audios, nullptr);
        if (videos <= 0 && audios <= 0)
            return finish(1);
        m_hasVideo = videos > 0 && m_frames;
        queryLength();
        if (!send("ready " + std::to_string(m_length) + ' ' + (m_hasVideo ? '1' : '0') + ' ' + (audios > 0 ? '1' : '0')
                  + ' ' + (m_sound ? '1' : '0') + '\n'))
            return 0;
        if (m_hasVideo) {
            GstSample *first = nullptr;
            g_signal_emit_by_name(m_frames, "try-pull-preroll", GstClockTime(0), &first);
            if (first && !sendFrame(first))
                return 0;
        }
        // Starts by itself (unless a pause came first): settle() takes it on.
        return -1;
    }

    void queryLength()
    {
        gint64 nanoseconds = 0;
        if (gst_element_query_duration(m_pipeline, GST_FORMAT_TIME, &nanoseconds) && nanoseconds > 0)
            m_length = nanoseconds / 1000000;
    }

    // Brings the pipeline to the state last asked for, one change at a time: a change asked
    // for while another is under way waits for it, and a state is said only once the
    // pipeline has reached it. False once the application went.
    bool settle()
    {
        if (!m_prerolled)
            return true;
        GstState current = GST_STATE_VOID_PENDING;
        GstState pending = GST_STATE_VOID_PENDING;
        const GstStateChangeReturn now = gst_element_get_state(m_pipeline, &current, &pending, 0);
        if (now == GST_STATE_CHANGE_ASYNC || now == GST_STATE_CHANGE_FAILURE)
            return true; // under way, or the bus says why
        if (m_ended) {
            if (!m_wantPlaying)
                return true;
            // Again from the start: the stopped pipeline prerolls anew from the beginning
            // (never a seek in a pipeline that still plays out its end).
            m_ended = false;
            m_position = 0;
            gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
            return true;
        }
        const GstState wanted = m_wantPlaying ? GST_STATE_PLAYING : GST_STATE_PAUSED;
        if (current != wanted) {
            gst_element_set_state(m_pipeline, wanted);
            return true;
        }
        const Said state = m_wantPlaying ? Said::playing : Said::paused;
        if (m_said == state)
            return true;
        m_said = state;
        m_playing = m_wantPlaying;
        return reportPosition(true) && send(m_playing ? "state playing\n" : "state paused\n");
    }

    // Every fifth of a second while playing, or now.
    bool reportPosition(bool now)
    {
        const auto time = Clock::now();
        if (!now && time - m_reported < std::chrono::milliseconds(200))
            return true;
        m_reported = time;
        gint64 nanoseconds = 0;
        if (!m_ended && gst_element_query_position(m_pipeline, GST_FORMAT_TIME, &nanoseconds) && nanoseconds >= 0)
            m_position = nanoseconds / 1000000;
        return send("position " + std::to_string(m_position) + ' ' + std::to_string(m_length) + '\n');
    }

    // A status to end with, or -1 to go on. Without video the wait for a command is the
    // loop's pace.
    int readCommands()
    {
        pollfd entry{STDIN_FILENO, POLLIN, 0};
        const int wait = m_waitedForFrame ? 0 : 40;
        const int ready = ::poll(&entry, 1, wait);
        if (ready < 0 && errno != EINTR)
            return 0;
        if (ready <= 0)
            return -1;
        char chunk[256];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n < 0)
            return errno == EINTR || errno == EAGAIN ? -1 : 0;
        if (n == 0)
            return 0; // the application is done with the preview
        m_commands.append(chunk, size_t(n));
        if (m_commands.size() > 4096)
            return 0;
        for (size_t end; (end = m_commands.find('\n')) != std::string::npos;) {
            const std::string command = m_commands.substr(0, end);
            m_commands.erase(0, end + 1);
            if (command == "play")
                m_wantPlaying = true;
            else if (command == "pause")
                m_wantPlaying = false;
        }
        return -1;
    }

    bool sendFrame(GstSample *sample)
    {
        bool alive = true;
        int width = 0;
        int height = 0;
        GstCaps *caps = gst_sample_get_caps(sample);
        const GstStructure *shape = caps ? gst_caps_get_structure(caps, 0) : nullptr;
        GstBuffer *buffer = gst_sample_get_buffer(sample);
        GstMapInfo map;
        if (shape && gst_structure_get_int(shape, "width", &width) && gst_structure_get_int(shape, "height", &height)
            && width > 0 && height > 0 && width <= maxFrameSide && height <= maxFrameSide && buffer
            && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            // RGBx rows are whole 32-bit words: the stride is the width's.
            const size_t bytes = size_t(width) * size_t(height) * 4;
            if (map.size >= bytes)
                alive = send("frame " + std::to_string(width) + ' ' + std::to_string(height) + '\n')
                        && writeAll(STDOUT_FILENO, reinterpret_cast<const char *>(map.data), bytes);
            gst_buffer_unmap(buffer, &map);
        }
        gst_sample_unref(sample);
        return alive;
    }

    GstElement *const m_pipeline;
    GstElement *const m_frames;
    const bool m_sound;
    GstBus *const m_bus;
    bool m_missing = false;
    bool m_prerolled = false;
    bool m_hasVideo = false;
    enum class Said { nothing, playing, paused, ended };

    // Asked for by the application: it starts by itself.
    bool m_wantPlaying = true;
    // The state said last, and whether the pipeline plays (frames and positions go out).
    Said m_said = Said::nothing;
    bool m_playing = false;
    bool m_ended = false;
    bool m_waitedForFrame = false;
    gint64 m_length = 0;
    gint64 m_position = 0;
    Clock::time_point m_reported{};
    std::string m_commands;
};

} // namespace

int playMedia(const char *file, long width, long height)
{
    // Nothing reads what GStreamer's warnings would write, and the runner caps that output:
    // a file that makes an element warn on every frame must not end the playback.
    if (std::freopen("/dev/null", "w", stderr) == nullptr)
        return 3;
    // A sound server names the stream by this.
    g_set_application_name("Corvane");
    gst_init(nullptr, nullptr);
    bool missing = false;
    for (const char *name : requiredElements) {
        GstElementFactory *factory = gst_element_factory_find(name);
        if (factory) {
            gst_object_unref(factory);
        } else {
            missing = true;
            send("missing element " + std::string(name) + '\n');
        }
    }
    if (missing)
        return 4;
    gchar *uri = gst_filename_to_uri(file, nullptr);
    GstElement *pipeline = gst_element_factory_make("playbin", nullptr);
    if (!uri || !pipeline) {
        g_free(uri);
        return 1;
    }
    GstElement *frames = nullptr;
    GstElement *video = makeVideoSink(std::min(width, maxFrameSide), std::min(height, maxFrameSide), &frames);
    bool sound = false;
    GstElement *audio = makeAudioSink(&sound);
    // Video, audio and software volume: no subtitles drawn over the frames, no filters.
    constexpr guint videoAudioVolume = 0x1 | 0x2 | 0x10;
    // Never a window of GStreamer's own: without the frame sink the video is dropped.
    if (!video)
        video = gst_element_factory_make("fakesink", nullptr);
    g_object_set(pipeline, "uri", uri, "flags", videoAudioVolume, "audio-sink", audio, "video-sink", video, nullptr);
    g_free(uri);
    return Playback(pipeline, frames, sound).run();
}

#else

int playMedia(const char *, long, long)
{
    return 4;
}

#endif
