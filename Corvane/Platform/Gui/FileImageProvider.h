#pragma once

#include <QQuickImageProvider>
#include <QString>
#include <QUrl>

class QQmlEngine;

// Pictures of files for QML by the files' bytes: "image://filebytes/<base64url of the path's
// bytes>". Qt Quick's own file loading turns a path into text and back (QFile) and so cannot
// reach a name that is not UTF-8; this provider opens the path's exact bytes (not blocking on
// a FIFO, regular files only) and decodes it with Qt's image readers at the requested size.
// Anything unreadable gives an empty image, which Qt Quick reports as a failure. It keeps no
// state, so it may run on Qt Quick's image thread.
class FileImageProvider : public QQuickImageProvider
{
public:
    static constexpr const char *providerID = "filebytes";

    FileImageProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    // The source of the file's picture; empty for an empty path.
    static QUrl urlFor(const QString &path);
    // The picture of a file, fitted into `box` keeping its shape (the full size for an empty
    // box); null when it cannot be read.
    static QImage read(const QString &path, const QSize &box);
    // Adds the provider to the engine unless it has one. Main thread.
    static void install(QQmlEngine *engine);
};
