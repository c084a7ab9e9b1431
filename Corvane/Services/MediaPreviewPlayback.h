#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

// An audio or video file played for the file preview by the helper program
// corvane-preview-render in a child process (one runner, memory cap): GStreamer decodes
// there and plays the sound through the desktop's sound server, and the child sends the
// video frames, scaled to fit the preview, with its state and position over its standard
// output; commands go to its standard input. Nothing of the file is decoded here.
namespace MediaPreviewPlayback {

// Address space of the helper.
inline constexpr int memoryMiB = 1024;
// The longest a preview plays, pauses included, before the runner ends the child.
inline constexpr double timeLimitSeconds = 12 * 3600;

// What GStreamer lacks: an element by name ("element"), or whatever decodes or demuxes a
// media type, as GStreamer's caps ("decoder").
struct Missing
{
    QString kind;
    QString detail;

    bool operator==(const Missing &) const = default;
};

// The Debian package that ships it; empty when this does not know.
QString packageFor(const Missing &missing);
// It in words: the element's name, or "MEDIA/TYPE 解码器".
QString missingName(const Missing &missing);
// The "cannot preview" reason, naming what is missing and the packages to install.
QString unavailableText(const QList<Missing> &missing);
// The note under a file that plays in part (a stream without its decoder, no sound sink).
QString partialText(const QList<Missing> &missing);

// One message of the helper.
struct Event
{
    enum class Type { missing, ready, state, position, frame };
    Type type = Type::state;
    Missing missing;
    qint64 lengthMs = 0;
    qint64 positionMs = 0;
    bool hasVideo = false;
    bool hasAudio = false;
    bool sound = false;
    QString state; // "playing", "paused" or "ended"
    QSize frameSize;
    QByteArray pixels; // RGBx rows of frameSize, without padding
};

// Reads the helper's messages from its output as it comes, in pieces of any size.
class Reader
{
public:
    // Frames larger than `box` break the protocol.
    explicit Reader(QSize box) : m_box(box) { }

    // False once the bytes break the protocol; nothing is delivered after that.
    bool feed(std::string_view bytes, const std::function<void(Event &&)> &deliver);

private:
    bool readLine(std::string_view line, const std::function<void(Event &&)> &deliver);

    QSize m_box;
    std::string m_buffer;
    QSize m_frame; // the frame whose pixels come next; empty while a line comes
    bool m_broken = false;
};

// The pipe that carries the commands ("play\n", "pause\n") to the child's standard input.
// Both ends are close-on-exec: the runner hands the child the read end as its input, and no
// child (the helper itself included) holds the write end, so once this side ends, killed
// included, the child reads the end of its input and stops.
class Commands
{
public:
    Commands();
    ~Commands();
    Commands(const Commands &) = delete;
    Commands &operator=(const Commands &) = delete;

    // False when no pipe could be made.
    bool isValid() const { return m_write >= 0; }
    // For Request::commandFd: open until closeReadEnd(), at the latest when this goes.
    int readEnd() const { return m_read; }
    // Once the run has ended (it is the runner's to read until then).
    void closeReadEnd();
    // Never blocks the caller: a command that does not fit in the pipe is dropped.
    void send(std::string_view command);
    // Tells the child to stop.
    void close();

private:
    int m_read = -1;
    int m_write = -1;
};

struct Request
{
    QString helper; // absolute path of the helper program (PdfPreviewRender::helperPath())
    QString path;
    QSize box;            // device pixels the frames are fitted into
    int commandFd = -1;   // read end of the command pipe; the caller holds the write end
    std::stop_token stop; // the preview went, or shows another file
};

enum class End {
    stopped,     // asked to stop
    unavailable, // no helper, or GStreamer lacks an element (the missing events said which)
    failed,      // the file does not play, the child died, broke the protocol or ran too long
};

// Plays until the child ends or `stop` is asked; events go to `deliver` on this thread.
// Blocks its thread: run it off the UI thread.
End play(const Request &request, const std::function<void(Event &&)> &deliver);

} // namespace MediaPreviewPlayback
