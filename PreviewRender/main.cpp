// corvane-preview-render: the first page of one PDF, or a frame and the length of an audio
// or video file, as PNG, for the file preview. The file is untrusted, so it is opened here,
// in a process of its own with a capped address space and no core file; the application
// starts this through its process runner, which ends it at the preview's time budget or
// when the preview goes.
//
//   corvane-preview-render FILE WIDTH HEIGHT MEMORY_MIB
//   corvane-preview-render --media FILE WIDTH HEIGHT MEMORY_MIB
//
// The picture is fitted into WIDTH × HEIGHT pixels, and into 4096 along either side. Exit 0:
// standard output holds "pages N\n" (a PDF) or "media MILLISECONDS VIDEO\n" (VIDEO 1 or
// 0, MILLISECONDS 0 when unknown) and then the picture as PNG (nothing more when the page
// has no size or the file has no video). Exit 1: FILE does not load. Exit 2: wrong
// arguments. Exit 3: the limits could not be set. Exit 4 (--media): GStreamer lacks an
// element that the preview needs.

#include "Common/WriteAll.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QPdfDocument>
#include <QSizeF>
#include <QString>

#ifdef CORVANE_HAVE_GSTREAMER
#include <gst/gst.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <malloc.h>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The largest page image, in pixels along either side.
constexpr int maxPageSide = 4096;
constexpr long maxBoxSide = 1 << 16;

// A whole number within [low, high], or -1.
long number(const char *text, long low, long high)
{
    errno = 0;
    char *end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < low || value > high)
        return -1;
    return value;
}

bool writeAll(const QByteArray &bytes)
{
    return ::writeAll(STDOUT_FILENO, bytes.constData(), std::size_t(bytes.size()));
}

// The PNG of `picture` fitted into the box, appended to `reply`.
bool appendPng(QByteArray &reply, const QImage &picture)
{
    QBuffer buffer(&reply);
    buffer.open(QIODevice::Append);
    return picture.save(&buffer, "PNG");
}

int renderPdf(const char *file, long width, long height)
{
    // Opened by the name's bytes: a QString path would be re-encoded, and a name that is not
    // UTF-8 would name another file.
    QFile source;
    struct stat info
    { };
    const int fd = ::open(file, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)
        || !source.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        return 1;
    }
    QPdfDocument document;
    document.load(&source);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1)
        return 1;
    QByteArray reply = "pages " + QByteArray::number(document.pageCount()) + '\n';
    const QSizeF pageSize = document.pagePointSize(0);
    if (!pageSize.isEmpty()) {
        QSizeF target = pageSize.scaled(QSizeF(width, height), Qt::KeepAspectRatio);
        target = target.boundedTo(QSizeF(maxPageSide, maxPageSide));
        const QImage page = document.render(0, target.toSize().expandedTo(QSize(1, 1)));
        if (page.isNull() || !appendPng(reply, page))
            return 1;
    }
    return writeAll(reply) ? 0 : 1;
}

#ifdef CORVANE_HAVE_GSTREAMER

// What the media preview's pipeline is built of: playbin and what its sinks and the frame
// conversion link (Debian: libgstreamer1.0-0 and gstreamer1.0-plugins-base).
constexpr const char *mediaElements[] = {"playbin",      "typefind",      "queue",        "fakesink",
                                         "appsrc",       "appsink",       "videoconvert", "videoscale",
                                         "audioconvert", "audioresample", "volume"};

// Waits until the pipeline has prerolled; false on an error (a missing decoder included).
// The runner's time budget bounds the wait.
bool preroll(GstElement *pipeline)
{
    GstBus *bus = gst_element_get_bus(pipeline);
    GstMessage *message = gst_bus_timed_pop_filtered(bus, GST_CLOCK_TIME_NONE,
                                                     GstMessageType(GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR));
    const bool done = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_ASYNC_DONE;
    if (message)
        gst_message_unref(message);
    gst_object_unref(bus);
    return done;
}

QImage frameOf(GstElement *pipeline)
{
    GstCaps *caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "RGBx", "pixel-aspect-ratio",
                                        GST_TYPE_FRACTION, 1, 1, nullptr);
    GstSample *sample = nullptr;
    g_signal_emit_by_name(pipeline, "convert-sample", caps, &sample);
    gst_caps_unref(caps);
    if (!sample)
        return {};
    QImage frame;
    int width = 0;
    int height = 0;
    const GstStructure *shape = gst_caps_get_structure(gst_sample_get_caps(sample), 0);
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (gst_structure_get_int(shape, "width", &width) && gst_structure_get_int(shape, "height", &height) && width > 0
        && height > 0 && buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        // RGBx rows are whole 32-bit words, so the stride is the width's.
        const qsizetype stride = qsizetype(width) * 4;
        if (map.size >= size_t(stride) * size_t(height))
            frame = QImage(map.data, width, height, stride, QImage::Format_RGBX8888).copy();
        gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    return frame;
}

int renderMedia(const char *file, long width, long height)
{
    gst_init(nullptr, nullptr);
    for (const char *name : mediaElements) {
        GstElementFactory *factory = gst_element_factory_find(name);
        if (!factory)
            return 4;
        gst_object_unref(factory);
    }
    gchar *uri = gst_filename_to_uri(file, nullptr);
    GstElement *pipeline = gst_element_factory_make("playbin", nullptr);
    if (!uri || !pipeline)
        return 1;
    g_object_set(pipeline, "uri", uri, "audio-sink", gst_element_factory_make("fakesink", nullptr), "video-sink",
                 gst_element_factory_make("fakesink", nullptr), nullptr);
    g_free(uri);
    int status = 1;
    QByteArray reply;
    if (gst_element_set_state(pipeline, GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE && preroll(pipeline)) {
        gint64 nanoseconds = 0;
        if (!gst_element_query_duration(pipeline, GST_FORMAT_TIME, &nanoseconds) || nanoseconds < 0)
            nanoseconds = 0;
        gint videos = 0;
        gint audios = 0;
        g_object_get(pipeline, "n-video", &videos, "n-audio", &audios, nullptr);
        QImage frame;
        if (videos > 0) {
            // A frame a tenth of the way in, past a black start, where the file can seek.
            if (nanoseconds > 0
                && gst_element_seek_simple(pipeline, GST_FORMAT_TIME,
                                           GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT),
                                           nanoseconds / 10))
                preroll(pipeline);
            frame = frameOf(pipeline);
        }
        if (videos > 0 || audios > 0) {
            reply = "media " + QByteArray::number(qint64(nanoseconds / 1000000)) + ' ' + (frame.isNull() ? '0' : '1')
                    + '\n';
            status = 0;
            if (!frame.isNull()) {
                QSize target = frame.size().scaled(QSize(int(width), int(height)), Qt::KeepAspectRatio);
                target = target.boundedTo(QSize(maxPageSide, maxPageSide)).expandedTo(QSize(1, 1));
                if (!appendPng(reply, frame.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)))
                    status = 1;
            }
        }
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    if (status != 0)
        return status;
    return writeAll(reply) ? 0 : 1;
}

#else

int renderMedia(const char *, long, long)
{
    return 4;
}

#endif

} // namespace

int main(int argc, char **argv)
{
    const bool media = argc == 6 && std::string_view(argv[1]) == "--media";
    if (media) {
        --argc;
        ++argv;
    }
    if (argc != 5)
        return 2;
    const long width = number(argv[2], 1, maxBoxSide);
    const long height = number(argv[3], 1, maxBoxSide);
    const long memoryMiB = number(argv[4], 1, 1 << 20);
    if (width < 0 || height < 0 || memoryMiB < 0)
        return 2;

    // One malloc arena for every thread: each arena of its own reserves 64 MiB of address
    // space, and a decoder starts a thread per core, which would spend the cap on
    // reservations alone and fail to start ("failed to create thread").
    ::mallopt(M_ARENA_MAX, 1);
    // Before the document is opened: whatever it asks for beyond this fails.
    const rlim_t addressSpace = rlim_t(memoryMiB) << 20;
    const rlimit memory{addressSpace, addressSpace};
    const rlimit noCore{0, 0};
    if (::setrlimit(RLIMIT_AS, &memory) != 0 || ::setrlimit(RLIMIT_CORE, &noCore) != 0)
        return 3;

    return media ? renderMedia(argv[1], width, height) : renderPdf(argv[1], width, height);
}
