#pragma once

#include <QImage>
#include <QQuickImageProvider>
#include <QSize>
#include <QString>
#include <QUrl>

#include <functional>

class QQmlEngine;

// Pictures of files for QML by the files' bytes: "image://filebytes/<base64url of the path's
// bytes>". Qt Quick's own file loading turns a path into text and back (QFile) and so cannot
// reach a name that is not UTF-8; this provider opens the path's exact bytes (not blocking on
// a FIFO, regular files only) and decodes it at the requested size. A picture is decoded here
// only where Qt's reader holds at most `decodedByteBudget` bytes for it (PictureHeader: what a
// PNG's colour type, depth and interlacing, a JPEG's scale and frame, or another format whole
// take); any other, one whose size its header does not tell, and one that this process fails
// to decode go to `DecodeElsewhere`, the preview helper's child. Anything unreadable gives an
// empty image, which Qt Quick reports as a failure. It keeps no state but that function, so it
// may run on Qt Quick's image thread.
class FileImageProvider : public QQuickImageProvider
{
public:
    static constexpr const char *providerID = "filebytes";
    // The most bytes Qt's reader may hold for one picture decoded here, and the most a picture
    // shown may take at 4 bytes a pixel.
    static constexpr qint64 decodedByteBudget = qint64(16) << 20;

    // The picture of the file at `path` fitted into `box` pixels, decoded outside this
    // process; null when it cannot be. Called on the provider's thread, and may block it.
    using DecodeElsewhere = std::function<QImage(const QString &path, const QSize &box)>;

    // Without `elsewhere`, a picture that is not decoded here is not shown.
    explicit FileImageProvider(DecodeElsewhere elsewhere = {});

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    // The source of the file's picture; empty for an empty path.
    static QUrl urlFor(const QString &path);
    // The picture of a file, fitted into `box` keeping its shape (the full size for an empty
    // box); null when it cannot be read.
    static QImage read(const QString &path, const QSize &box, const DecodeElsewhere &elsewhere = {});
    // Adds the provider to the engine unless it has one. Main thread.
    static void install(QQmlEngine *engine, DecodeElsewhere elsewhere);

private:
    const DecodeElsewhere m_elsewhere;
};
