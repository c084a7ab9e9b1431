#pragma once

#include "ViewModels/QuickLookPdfPage.h"

// An audio or video file in the preview: a frame of the video, fitted and centred, and the
// file's length. GStreamer reads the untrusted file in the preview's helper, in a child
// process under the same budget and memory cap as a PDF; nothing is decoded or played in the
// application. The status is "unavailable" when the helper or one of the GStreamer
// elements it needs is missing; the page then shows the file's facts.
class QuickLookMediaPoster : public QuickLookPdfPage
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool hasVideo READ hasVideo NOTIFY statusChanged)
    // "m:ss" (or "h:mm:ss"); empty when the file does not say.
    Q_PROPERTY(QString durationText READ durationText NOTIFY statusChanged)

public:
    explicit QuickLookMediaPoster(QQuickItem *parent = nullptr) : QuickLookPdfPage(parent) { renderMedia(); }

    using QuickLookPdfPage::hasVideo;
    QString durationText() const { return lengthText(durationMs()); }

    static QString lengthText(qint64 milliseconds);
};
