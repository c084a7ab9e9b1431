/*
 * Plays one media file at a time in a child process and paints the frames it sends back. A new
 * path, a size change or becoming visible arms a zero-length timer, whose start() opens a session
 * once path, window and size are there. The session's worker thread runs the playback and posts
 * events, frames and the final end to the item's thread. Each post carries the session number, and
 * stop() raises that number, so what an old session left in the queue is ignored. Commands travel
 * the other way, through a pipe.
 */
#include "ViewModels/QuickLookMediaPlayer.h"

#include "Foundation/Localization.h"
#include "Services/PdfPreviewRender.h"

#include <QPainter>
#include <QQuickWindow>

#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>

namespace {

// The largest frame, in pixels along either side.
constexpr int maxFrameSide = 4096;

// Copies the event's raw pixels into an image, or gives a null one when their count does not fit
// the frame size. At four bytes a pixel the rows have no padding, so one copy is enough: 640x360
// needs exactly 921,600 bytes.
QImage imageOf(const MediaPreviewPlayback::Event &event)
{
    QImage image(event.frameSize, QImage::Format_RGBX8888);
    if (image.isNull() || image.sizeInBytes() != event.pixels.size())
        return {};
    std::memcpy(image.bits(), event.pixels.constData(), size_t(event.pixels.size()));
    return image;
}

// "m:ss", or "h:mm:ss" with `hours` (so that a position reads like the length beside it).
QString clockText(qint64 seconds, bool hours)
{
    // 65 seconds give "1:05", or "0:01:05" with hours; only the leading unit goes unpadded.
    const QString minutesAndSeconds = QStringLiteral("%1:%2")
                                          .arg(seconds / 60 % 60, hours ? 2 : 1, 10, QLatin1Char('0'))
                                          .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return hours ? QString::number(seconds / 3600) + u':' + minutesAndSeconds : minutesAndSeconds;
}

} // namespace

// One playback: the child's thread and the pipe its commands go through. Events reach the
// receiver's thread queued, tagged with the session's number; of the frames only the newest
// waits there. Going away stops the child (its group is ended) and joins the thread.
class QuickLookMediaSession
{
public:
    using Event = MediaPreviewPlayback::Event;
    using End = MediaPreviewPlayback::End;

    QuickLookMediaSession(QuickLookMediaPlayer *receiver, quint64 number, MediaPreviewPlayback::Request request)
        : m_receiver(receiver), m_number(number)
    {
        if (!m_commands.isValid()) {
            // Queued rather than called: the item is still inside make_unique and has not stored
            // this session yet, so ended() would have nothing to reset.
            post([receiver, number] { receiver->ended(number, End::failed); });
            return;
        }
        request.commandFd = m_commands.readEnd();
        request.stop = m_stop.get_token();
        m_thread = std::jthread([this, request] {
            const End end = MediaPreviewPlayback::play(request, [this](Event &&event) { deliver(std::move(event)); });
            // play() was given this descriptor, so it is closed only after that has returned.
            m_commands.closeReadEnd();
            // This is the last thing the thread does, so ended() can join it without a long wait.
            post([receiver = m_receiver, number = m_number, end] { receiver->ended(number, end); });
        });
    }

    ~QuickLookMediaSession()
    {
        m_stop.request_stop();
        // Its end also tells the child to stop.
        m_commands.close();
        if (m_thread.joinable())
            m_thread.join();
    }

    void send(std::string_view command) { m_commands.send(command); }

    // Hands over the newest frame and clears the flag, so that the next frame posts a call again.
    QImage takeFrame()
    {
        std::lock_guard lock(m_mutex);
        m_framePosted = false;
        return std::exchange(m_frame, QImage());
    }

private:
    // The posted calls capture the receiver and the number, not the session, so one still queued
    // can run after the session is gone. Qt drops it if the receiver is gone too.
    template <typename Call>
    void post(Call call)
    {
        QMetaObject::invokeMethod(m_receiver, std::move(call), Qt::QueuedConnection);
    }

    // Runs on the worker thread. Frames are merged: if three arrive before the item's thread is
    // free, the first posts a call, the other two only replace m_frame, and takeFrame() gets the
    // third. Other events are posted one by one, in order.
    void deliver(Event &&event)
    {
        if (event.type != Event::Type::frame) {
            post([receiver = m_receiver, number = m_number, event = std::move(event)]() mutable {
                receiver->take(number, std::move(event));
            });
            return;
        }
        // Converted before locking, so the item's thread does not wait for the copy.
        QImage image = imageOf(event);
        if (image.isNull())
            return;
        std::lock_guard lock(m_mutex);
        m_frame = std::move(image);
        if (!std::exchange(m_framePosted, true))
            post([receiver = m_receiver, number = m_number] { receiver->takeFrame(number); });
    }

    QuickLookMediaPlayer *const m_receiver;
    const quint64 m_number;
    MediaPreviewPlayback::Commands m_commands;
    std::stop_source m_stop;
    // Guards m_frame and m_framePosted, which the worker and the item's thread share.
    std::mutex m_mutex;
    QImage m_frame;
    bool m_framePosted = false;
    std::jthread m_thread; // last: joined before the rest goes
};

QuickLookMediaPlayer::QuickLookMediaPlayer(QQuickItem *parent) : ImagePaintedItem(parent)
{
    m_status = QStringLiteral("loading");
    // A zero interval puts the start off to the event loop, so path, size and visibility set in
    // one go lead to one start.
    m_startTimer.setSingleShot(true);
    m_startTimer.setInterval(0);
    connect(&m_startTimer, &QTimer::timeout, this, &QuickLookMediaPlayer::start);
}

QuickLookMediaPlayer::~QuickLookMediaPlayer()
{
    // Ends the child and joins its thread while this item is still whole.
    m_session.reset();
}

void QuickLookMediaPlayer::setPath(const QString &path)
{
    if (m_path == path)
        return;
    m_path = path;
    emit pathChanged();
    // The old session has to end before the state is cleared, or its queued events would fill it
    // again.
    stop();
    reset();
    setStatus(m_path.isEmpty() ? QStringLiteral("failed") : QStringLiteral("loading"));
    m_startTimer.start();
}

// Clears what the last session reported but leaves the status to the caller, who sets it next.
void QuickLookMediaPlayer::reset()
{
    m_frame = QImage();
    m_hasVideo = false;
    m_sound = true;
    m_reason.clear();
    m_missing.clear();
    m_positionMs = 0;
    m_durationMs = 0;
    emit positionChanged();
    emit statusChanged();
    update();
}

void QuickLookMediaPlayer::stop()
{
    m_startTimer.stop();
    ++m_sessionNumber; // whatever the old session still sends is dropped
    // Joins the session's thread, so this blocks until the playback has returned.
    m_session.reset();
}

void QuickLookMediaPlayer::start()
{
    // An unmet condition just returns; a later change of path, size or visibility arms the timer
    // again. Asking for "loading" keeps a failed file from being started once more.
    if (m_session || m_path.isEmpty() || m_status != QLatin1String("loading") || !window() || !isVisible()
        || width() < 1 || height() < 1)
        return;
    // The box is in device pixels: an 800x450 item at ratio 2 asks for 1600x900, while a 3000x1000
    // one is cut from 6000x2000 to 4096x2000.
    const qreal ratio = window()->effectiveDevicePixelRatio();
    const QSize box = (size() * ratio).toSize().boundedTo(QSize(maxFrameSide, maxFrameSide)).expandedTo(QSize(1, 1));
    MediaPreviewPlayback::Request request;
    request.helper = m_program.isEmpty() ? PdfPreviewRender::helperPath() : m_program;
    request.path = m_path;
    request.box = box;
    m_wantPlaying = true; // it starts by itself
    m_session = std::make_unique<QuickLookMediaSession>(this, ++m_sessionNumber, request);
}

void QuickLookMediaPlayer::togglePlayback()
{
    if (!m_session)
        return;
    // Turns what was asked last, not the state said last: a press before the child has
    // answered the one before takes that one back. The status follows once the child's
    // pipeline is there.
    m_wantPlaying = !m_wantPlaying;
    // After "ended" take() has cleared the flag, so the next press sends "play".
    m_session->send(m_wantPlaying ? "play\n" : "pause\n");
}

void QuickLookMediaPlayer::setStatus(const QString &status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

void QuickLookMediaPlayer::take(quint64 session, MediaPreviewPlayback::Event &&event)
{
    using Type = MediaPreviewPlayback::Event::Type;
    if (session != m_sessionNumber)
        return;
    switch (event.type) {
    case Type::missing:
        if (!m_missing.contains(event.missing)) {
            m_missing.append(event.missing);
            emit statusChanged();
        }
        break;
    case Type::ready:
        m_hasVideo = event.hasVideo;
        // A file without an audio stream does not lack its sound, so note() stays quiet about it.
        m_sound = event.sound || !event.hasAudio;
        m_durationMs = event.lengthMs;
        emit statusChanged();
        emit positionChanged();
        break;
    case Type::state:
        // At its end it waits to be played again.
        if (event.state == QLatin1String("ended"))
            m_wantPlaying = false;
        setStatus(event.state);
        break;
    case Type::position:
        m_positionMs = event.positionMs;
        // A position that comes without a length keeps the length known so far.
        if (event.lengthMs > 0)
            m_durationMs = event.lengthMs;
        emit positionChanged();
        break;
    // deliver() routes frames through takeFrame(), so none arrives here.
    case Type::frame:
        break;
    }
}

void QuickLookMediaPlayer::takeFrame(quint64 session)
{
    if (session != m_sessionNumber || !m_session)
        return;
    QImage frame = m_session->takeFrame();
    if (frame.isNull())
        return;
    // hasFrame is announced by statusChanged and turns true with the first frame; later frames
    // only need a repaint.
    const bool first = m_frame.isNull();
    m_frame = std::move(frame);
    if (first)
        emit statusChanged();
    update();
}

void QuickLookMediaPlayer::ended(quint64 session, MediaPreviewPlayback::End end)
{
    using End = MediaPreviewPlayback::End;
    if (session != m_sessionNumber || end == End::stopped)
        return;
    m_session.reset();
    m_frame = QImage();
    if (end == End::unavailable) {
        m_reason = m_missing.isEmpty()
                       ? localizedText(QStringLiteral("无法预览：找不到预览程序 corvane-preview-render。"))
                       : MediaPreviewPlayback::unavailableText(m_missing);
        // Set directly, not through setStatus(), so that one signal announces status, reason and
        // the dropped frame together.
        m_status = QStringLiteral("unavailable");
    } else {
        m_reason = localizedText(QStringLiteral("无法预览：这个文件无法播放，或播放进程意外结束。"));
        m_status = QStringLiteral("failed");
    }
    emit statusChanged();
    update();
}

QString QuickLookMediaPlayer::positionText() const
{
    // The length decides the form: 65 seconds into a two-hour film read "0:01:05".
    return clockText(std::max<qint64>(0, m_positionMs) / 1000, m_durationMs >= 3'600'000);
}

QString QuickLookMediaPlayer::note() const
{
    // In these states the reason already says what is wrong.
    if (m_status == QLatin1String("unavailable") || m_status == QLatin1String("failed"))
        return {};
    QString text = MediaPreviewPlayback::partialText(m_missing);
    if (!m_sound) {
        if (!text.isEmpty())
            text += u' ';
        text += localizedText(QStringLiteral("没有可用的声音输出，播放时无声。"));
    }
    return text;
}

QString QuickLookMediaPlayer::lengthText(qint64 milliseconds)
{
    if (milliseconds <= 0)
        return {};
    // Rounded down: 59,999 ms read "0:59".
    const qint64 seconds = milliseconds / 1000;
    return clockText(seconds, seconds >= 3600);
}

void QuickLookMediaPlayer::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    ImagePaintedItem::geometryChange(newGeometry, oldGeometry);
    // A running session keeps the box it was started with, and paint() scales its frames to the
    // new size.
    if (!m_session && newGeometry.size() != oldGeometry.size())
        m_startTimer.start();
}

void QuickLookMediaPlayer::itemChange(ItemChange change, const ItemChangeData &value)
{
    ImagePaintedItem::itemChange(change, value);
    const bool gone =
        (change == ItemVisibleHasChanged && !value.boolValue) || (change == ItemSceneChange && !value.window);
    const bool back =
        (change == ItemVisibleHasChanged && value.boolValue) || (change == ItemSceneChange && value.window);
    if (gone) {
        // Out of sight nothing plays: shown again it starts over.
        if (m_session || m_status != QLatin1String("loading")) {
            // A file that could not be previewed keeps its status and reason, so showing the item
            // again does not try it anew.
            const bool couldPlay = m_status != QLatin1String("unavailable") && m_status != QLatin1String("failed");
            stop();
            if (couldPlay && !m_path.isEmpty()) {
                reset();
                setStatus(QStringLiteral("loading"));
            }
        }
    } else if (back) {
        m_startTimer.start();
    }
}

void QuickLookMediaPlayer::paint(QPainter *painter)
{
    if (m_frame.isNull())
        return;
    // A 1920x1080 frame in an 800x800 item is drawn at 800x450, starting at (0, 175).
    const QSizeF shown = QSizeF(m_frame.size()).scaled(size(), Qt::KeepAspectRatio);
    const QPointF origin((width() - shown.width()) / 2, (height() - shown.height()) / 2);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(QRectF(origin, shown), m_frame);
}
