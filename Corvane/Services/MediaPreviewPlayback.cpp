/*
 * Runs the preview helper as a child process, turns its output into events and puts missing
 * GStreamer pieces into words for the user. play() starts the helper and passes its output, piece
 * by piece, to a Reader, which switches between text lines and raw pixels and hands finished
 * events to the caller's callback. Commands is the pipe running the other way: the caller owns it,
 * gives its read end to play() in the request and keeps it open until the run has ended. The texts
 * build on packageFor(), which looks names up in fixed tables, and on missingName().
 */
#include "Services/MediaPreviewPlayback.h"

#include "Common/ProcessRunner.h"
#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"
#include "Platform/NativePath.h"

#include <QRegularExpression>

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace MediaPreviewPlayback {

namespace {

// Between SIGTERM and SIGKILL: the child keeps nothing worth a slow end.
constexpr double graceSeconds = 0.2;
// The helper's exit status when GStreamer lacks an element.
constexpr int missingElementsStatus = 4;
// The longest message line; a frame's pixels follow their line.
constexpr size_t maximumLineBytes = 1024;

constexpr const char *core = "libgstreamer1.0-0";
constexpr const char *base = "gstreamer1.0-plugins-base";
constexpr const char *good = "gstreamer1.0-plugins-good";
constexpr const char *bad = "gstreamer1.0-plugins-bad";
constexpr const char *libav = "gstreamer1.0-libav";

// One row of the tables below. The name is an element or a media type, depending on the table, and
// is compared exactly, case included.
struct Shipped
{
    const char *name;
    const char *package;
};

// Debian 12's packages of the elements the helper builds its pipeline of.
constexpr Shipped elementPackages[] = {
    {"typefind", core},   {"queue", core},        {"queue2", core},        {"multiqueue", core},
    {"fakesink", core},   {"capsfilter", core},   {"playbin", base},       {"uridecodebin", base},
    {"decodebin", base},  {"playsink", base},     {"appsink", base},       {"videoconvert", base},
    {"videoscale", base}, {"audioconvert", base}, {"audioresample", base}, {"autoaudiosink", good},
    {"pulsesink", good},
};

// Debian 12's packages of the demuxers and decoders of each media type (mpg123 for MPEG-1
// audio is in -good; AAC and the other MPEG audio are decoded by -libav).
constexpr Shipped mediaTypePackages[] = {
    {"application/ogg", base},
    {"audio/ogg", base},
    {"video/ogg", base},
    {"audio/x-vorbis", base},
    {"video/x-theora", base},
    {"audio/x-opus", base},
    {"video/quicktime", good},
    {"audio/x-m4a", good},
    {"video/x-matroska", good},
    {"audio/x-matroska", good},
    {"video/webm", good},
    {"audio/webm", good},
    {"video/x-msvideo", good},
    {"audio/x-wav", good},
    {"audio/x-flac", good},
    {"video/x-vp8", good},
    {"video/x-vp9", good},
    {"video/x-flv", good},
    {"audio/x-speex", good},
    {"image/jpeg", good},
    {"audio/x-au", good},
    {"application/x-id3", good},
    {"application/x-apetag", good},
    {"video/x-h264", libav},
    {"video/x-h265", libav},
    {"video/mpeg", libav},
    {"video/x-divx", libav},
    {"video/x-xvid", libav},
    {"video/x-msmpeg", libav},
    {"video/x-wmv", libav},
    {"audio/x-wma", libav},
    {"audio/x-ac3", libav},
    {"audio/x-eac3", libav},
    {"audio/x-dts", libav},
    {"audio/x-alac", libav},
    {"video/x-h263", libav},
    {"video/x-prores", libav},
    {"video/mpegts", bad},
    {"video/x-av1", bad},
    {"audio/x-aiff", bad},
};

// Cuts the caps at the first comma: "audio/mpeg, mpegversion=(int)1" gives "audio/mpeg". Caps
// without a comma come back whole, trimmed.
QString mediaType(const QString &caps)
{
    return caps.section(u',', 0, 0).trimmed();
}

// The number must fill the whole word: "12" passes, while "12x", "+12" and an empty word fail. A
// minus sign is accepted for signed types, so callers check the range themselves.
template <typename Number>
bool parseNumber(std::string_view text, Number &value)
{
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && stop == text.data() + text.size() && !text.empty();
}

// Splits at single spaces. Two spaces in a row give an empty word between them, which then fails
// the checks of the message; an empty line gives no words at all. The views point into the line
// and live no longer than its bytes.
std::vector<std::string_view> words(std::string_view line)
{
    std::vector<std::string_view> parts;
    while (!line.empty()) {
        const size_t space = line.find(' ');
        parts.push_back(line.substr(0, space));
        if (space == std::string_view::npos)
            break;
        line.remove_prefix(space + 1);
    }
    return parts;
}

bool isFlag(std::string_view word)
{
    return word == "0" || word == "1";
}

// The names and the packages of what is missing, each once, in the order they came.
std::pair<QStringList, QStringList> namesAndPackages(const QList<Missing> &missing)
{
    QStringList names;
    QStringList packages;
    for (const Missing &piece : missing) {
        const QString name = missingName(piece);
        if (!names.contains(name))
            names.append(name);
        // A piece whose package is unknown still appears among the names, so the two lists can
        // differ in length and must not be paired by index.
        const QString package = packageFor(piece);
        if (!package.isEmpty() && !packages.contains(package))
            packages.append(package);
    }
    return {names, packages};
}

} // namespace

QString packageFor(const Missing &missing)
{
    if (missing.kind == QLatin1String("element")) {
        for (const Shipped &shipped : elementPackages)
            if (missing.detail == QLatin1String(shipped.name))
                return QString::fromLatin1(shipped.package);
        return {};
    }
    const QString type = mediaType(missing.detail);
    // This type alone does not settle the package, so the version in the caps decides:
    // "mpegversion=(int)1" gives -good, while version 4, or caps that name no version, gives
    // -libav.
    if (type == QLatin1String("audio/mpeg")) {
        static const QRegularExpression version(QStringLiteral("mpegversion=(?:\\(int\\))?(\\d+)"));
        const QRegularExpressionMatch match = version.match(missing.detail);
        return QString::fromLatin1(match.hasMatch() && match.captured(1) == QLatin1String("1") ? good : libav);
    }
    for (const Shipped &shipped : mediaTypePackages)
        if (type == QLatin1String(shipped.name))
            return QString::fromLatin1(shipped.package);
    return {};
}

QString missingName(const Missing &missing)
{
    if (missing.kind == QLatin1String("element"))
        return missing.detail;
    // The caps fields are left out here, so two profiles of one media type get the same name and
    // namesAndPackages() lists them once.
    return formatText(localizedText(QStringLiteral("%@ 解码器")), {mediaType(missing.detail)});
}

QString unavailableText(const QList<Missing> &missing)
{
    const auto [names, packages] = namesAndPackages(missing);
    const QString separator = localizedText(QStringLiteral("、"));
    if (packages.isEmpty())
        return formatText(localizedText(QStringLiteral("无法预览：GStreamer 缺少 %@。")), {names.join(separator)});
    return formatText(localizedText(QStringLiteral("无法预览：GStreamer 缺少 %@。请安装 Debian 软件包 %@。")),
                      {names.join(separator), packages.join(separator)});
}

QString partialText(const QList<Missing> &missing)
{
    if (missing.isEmpty())
        return {};
    const auto [names, packages] = namesAndPackages(missing);
    const QString separator = localizedText(QStringLiteral("、"));
    if (packages.isEmpty())
        return formatText(localizedText(QStringLiteral("部分内容无法播放：GStreamer 缺少 %@。")),
                          {names.join(separator)});
    return formatText(localizedText(QStringLiteral("部分内容无法播放：GStreamer 缺少 %@（Debian 软件包 %@）。")),
                      {names.join(separator), packages.join(separator)});
}

// When the pipe cannot be made both ends stay -1, which isValid() reports and the other methods
// take as nothing to do. Non-blocking mode is set on the write end alone; the two ends of a pipe
// carry separate status flags, so the child's reads still wait for input.
Commands::Commands()
{
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return;
    m_read = ends[0];
    m_write = ends[1];
    ::fcntl(m_write, F_SETFL, ::fcntl(m_write, F_GETFL) | O_NONBLOCK);
}

Commands::~Commands()
{
    close();
    closeReadEnd();
}

void Commands::closeReadEnd()
{
    // The member becomes -1 as its descriptor is closed, so a later call, such as the destructor's
    // after an explicit one, does not close a number the process may have reused.
    if (m_read >= 0)
        ::close(std::exchange(m_read, -1));
}

void Commands::close()
{
    if (m_write >= 0)
        ::close(std::exchange(m_write, -1));
}

void Commands::send(std::string_view command)
{
    if (m_write < 0)
        return;
    // The commands are a few bytes, and a pipe takes so short a write whole or not at all, so no
    // remainder needs sending. Only an interrupted write is repeated; a full pipe ends the loop
    // and the command is lost.
    ssize_t written;
    do {
        written = ::write(m_write, command.data(), command.size());
    } while (written < 0 && errno == EINTR);
}

// Works as a two-state machine over one buffer: with m_frame empty the next bytes are a text line,
// otherwise they are that frame's pixels. Whatever is incomplete stays in the buffer for the next
// call, so a message may be split anywhere, even within a number.
bool Reader::feed(std::string_view bytes, const std::function<void(Event &&)> &deliver)
{
    if (m_broken)
        return false;
    m_buffer.append(bytes);
    size_t start = 0;
    for (;;) {
        if (!m_frame.isEmpty()) {
            // Four bytes a pixel: a 320 by 240 frame needs 307200 bytes. The sum is done in size_t
            // so that it is not carried out in int.
            const size_t size = size_t(m_frame.width()) * size_t(m_frame.height()) * 4;
            if (m_buffer.size() - start < size)
                break;
            Event event;
            event.type = Event::Type::frame;
            // Taking the size out also empties m_frame, which puts the reader back to expecting a
            // line.
            event.frameSize = std::exchange(m_frame, QSize());
            event.pixels = QByteArray(m_buffer.data() + start, qsizetype(size));
            start += size;
            deliver(std::move(event));
            continue;
        }
        const size_t end = m_buffer.find('\n', start);
        if (end == std::string::npos) {
            // An unfinished line is normal until it passes the limit. Giving up there keeps a
            // child that sends no line break from growing the buffer without end.
            m_broken = m_buffer.size() - start > maximumLineBytes;
            break;
        }
        if (end - start > maximumLineBytes
            || !readLine(std::string_view(m_buffer).substr(start, end - start), deliver)) {
            m_broken = true;
            break;
        }
        start = end + 1;
    }
    // Consumed bytes are dropped once per call rather than per message, so the tail is moved only
    // once however many messages came.
    m_buffer.erase(0, start);
    return !m_broken;
}

// Checks one line, without its line break, against the known messages and delivers at most one
// event. Word counts, numbers and flags must fit exactly; anything else returns false, and feed()
// then marks the stream broken for good.
bool Reader::readLine(std::string_view line, const std::function<void(Event &&)> &deliver)
{
    const std::vector<std::string_view> parts = words(line);
    if (parts.empty())
        return false;
    Event event;
    const std::string_view kind = parts[0];
    if (kind == "missing" && parts.size() >= 3 && (parts[1] == "element" || parts[1] == "decoder")) {
        event.type = Event::Type::missing;
        event.missing.kind = QString::fromLatin1(parts[1].data(), qsizetype(parts[1].size()));
        // The detail runs from the third word to the end of the line, because caps contain spaces:
        // "missing decoder video/x-h264, profile=(string)high" keeps both parts after "decoder".
        const std::string_view detail = line.substr(size_t(parts[2].data() - line.data()));
        event.missing.detail = QString::fromUtf8(detail.data(), qsizetype(detail.size()));
    } else if (kind == "ready" && parts.size() == 5 && parseNumber(parts[1], event.lengthMs) && event.lengthMs >= 0
               && isFlag(parts[2]) && isFlag(parts[3]) && isFlag(parts[4])) {
        event.type = Event::Type::ready;
        event.hasVideo = parts[2] == "1";
        event.hasAudio = parts[3] == "1";
        event.sound = parts[4] == "1";
    } else if (kind == "state" && parts.size() == 2
               && (parts[1] == "playing" || parts[1] == "paused" || parts[1] == "ended")) {
        event.type = Event::Type::state;
        event.state = QString::fromLatin1(parts[1].data(), qsizetype(parts[1].size()));
    } else if (kind == "position" && parts.size() == 3 && parseNumber(parts[1], event.positionMs)
               && parseNumber(parts[2], event.lengthMs) && event.positionMs >= 0 && event.lengthMs >= 0) {
        event.type = Event::Type::position;
    } else if (kind == "frame" && parts.size() == 3) {
        int width = 0;
        int height = 0;
        // Bounding both sides by the box also bounds how many bytes feed() will collect for one
        // frame. Sides of at least 1 matter as well, since an empty m_frame means that a line
        // comes next.
        if (!parseNumber(parts[1], width) || !parseNumber(parts[2], height) || width < 1 || height < 1
            || width > std::max(1, m_box.width()) || height > std::max(1, m_box.height()))
            return false;
        // No event yet: feed() delivers it once the pixels have arrived.
        m_frame = QSize(width, height);
        return true;
    } else {
        return false;
    }
    deliver(std::move(event));
    return true;
}

End play(const Request &request, const std::function<void(Event &&)> &deliver)
{
    // Looked at before the file, so a helper that is absent or not executable reads as unavailable
    // whatever the request's path holds.
    if (request.helper.isEmpty() || ::access(NativePath::encode(request.helper).constData(), X_OK) != 0)
        return End::unavailable;
    if (request.path.isEmpty() || request.box.isEmpty())
        return End::failed;
    Reader reader(request.box);
    bool broken = false;
    ProcessRunOptions options;
    options.graceSeconds = graceSeconds;
    options.rawOutput = true;
    options.stopToken = request.stop;
    options.standardInput = request.commandFd;
    // The sink refuses further output once the protocol is broken. The flag is kept outside it
    // because the outcome below has to tell this case from a stop.
    options.outputSink = [&](std::string_view bytes) {
        broken = !reader.feed(bytes, deliver);
        return !broken;
    };
    // The helper takes these by position: the path, the width and height of the box, then its
    // memory cap.
    const std::vector<std::string> arguments = {"--play", NativePath::encode(request.path).toStdString(),
                                                std::to_string(request.box.width()),
                                                std::to_string(request.box.height()), std::to_string(memoryMiB)};
    const ProcessRun run =
        runProcess(NativePath::encode(request.helper).toStdString(), arguments, timeLimitSeconds, options);
    // Tested before the run's own result, so a requested stop is reported as one even when the run
    // came back as an error or timed out. Broken output takes precedence and counts as failed.
    if (request.stop.stop_requested() && !broken)
        return End::stopped;
    const auto *result = std::get_if<ProcessRunResult>(&run);
    if (!result || result->timedOut || broken)
        return End::failed;
    // Any other status, 0 included, is a failure: a run that ends without being asked to has no
    // outcome of its own.
    return result->status == missingElementsStatus ? End::unavailable : End::failed;
}

} // namespace MediaPreviewPlayback
