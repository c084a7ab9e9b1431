#pragma once

#include "Platform/Gui/ImagePaintedItem.h"
#include "Services/MediaPreviewPlayback.h"

#include <QImage>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QuickLookMediaSession;

// An audio or video file in the preview, playing by itself once the item shows: the helper
// plays it in a child process (Services/MediaPreviewPlayback) and sends the frames, which
// this item only paints, fitted and centred; the sound goes from the child to the desktop's
// sound server. togglePlayback() pauses and resumes (from the start once the file ended), in
// any order and at any pace; `status` is the state the child's pipeline has reached.
// A new path, the item hidden or leaving its window, or the item going ends the child at
// once; the item shows again from the start. "unavailable": no helper, or GStreamer lacks an
// element (`reason` says which, with the Debian packages); "failed": the file does not play
// or the child died.
class QuickLookMediaPlayer : public ImagePaintedItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    // "loading", "playing", "paused", "ended", "unavailable" or "failed".
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool hasVideo READ hasVideo NOTIFY statusChanged)
    // A frame is shown.
    Q_PROPERTY(bool hasFrame READ hasFrame NOTIFY statusChanged)
    Q_PROPERTY(qint64 positionMs READ positionMs NOTIFY positionChanged)
    Q_PROPERTY(qint64 durationMs READ durationMs NOTIFY positionChanged)
    // "m:ss" (or "h:mm:ss"); the length empty when the file does not say.
    Q_PROPERTY(QString positionText READ positionText NOTIFY positionChanged)
    Q_PROPERTY(QString durationText READ durationText NOTIFY positionChanged)
    // Why it cannot preview ("unavailable", "failed"); empty otherwise.
    Q_PROPERTY(QString reason READ reason NOTIFY statusChanged)
    // What it plays without: a stream GStreamer cannot decode, or the sound.
    Q_PROPERTY(QString note READ note NOTIFY statusChanged)

public:
    explicit QuickLookMediaPlayer(QQuickItem *parent = nullptr);
    ~QuickLookMediaPlayer() override;

    QString path() const { return m_path; }
    void setPath(const QString &path);
    QString status() const { return m_status; }
    bool hasVideo() const { return m_hasVideo; }
    bool hasFrame() const { return !m_frame.isNull(); }
    qint64 positionMs() const { return m_positionMs; }
    qint64 durationMs() const { return m_durationMs; }
    QString positionText() const;
    QString durationText() const { return lengthText(m_durationMs); }
    QString reason() const { return m_reason; }
    QString note() const;
    // The frame shown last (null before the first, and for audio).
    QImage frame() const { return m_frame; }

    Q_INVOKABLE void togglePlayback();

    // The helper program that plays; by default the one beside the application, else the
    // installed one. An empty text restores the default.
    void setRenderer(const QString &program) { m_program = program; }

    void paint(QPainter *painter) override;

    static QString lengthText(qint64 milliseconds);

signals:
    void pathChanged();
    void statusChanged();
    void positionChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    friend class QuickLookMediaSession;

    void start();
    void stop();
    void reset();
    void take(quint64 session, MediaPreviewPlayback::Event &&event);
    void takeFrame(quint64 session);
    void ended(quint64 session, MediaPreviewPlayback::End end);
    void setStatus(const QString &status);

    QString m_path;
    QString m_program;
    QString m_status;
    bool m_hasVideo = false;
    bool m_sound = true;
    // What the child was asked for last (it plays by itself, and stops at the end).
    bool m_wantPlaying = true;
    qint64 m_positionMs = 0;
    qint64 m_durationMs = 0;
    QString m_reason;
    QList<MediaPreviewPlayback::Missing> m_missing;
    QImage m_frame;
    QTimer m_startTimer;
    quint64 m_sessionNumber = 0;
    std::unique_ptr<QuickLookMediaSession> m_session;
};
