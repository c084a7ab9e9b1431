#include "Platform/Gui/FileImageProvider.h"

#include "Platform/FileIO.h"
#include "Platform/NativePath.h"

#include <QImageReader>
#include <QQmlEngine>

namespace {

constexpr auto idEncoding = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

} // namespace

FileImageProvider::FileImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) { }

QUrl FileImageProvider::urlFor(const QString &path)
{
    if (path.isEmpty())
        return QUrl();
    return QUrl(QStringLiteral("image://%1/%2")
                    .arg(QLatin1String(providerID), QLatin1String(NativePath::encode(path).toBase64(idEncoding))));
}

QImage FileImageProvider::read(const QString &path, const QSize &box)
{
    QFile file;
    if (!FileIO::openForReading(path, file))
        return QImage();
    QImageReader reader(&file);
    const QSize full = reader.size();
    if (full.isValid() && box.width() > 0 && box.height() > 0
        && (full.width() > box.width() || full.height() > box.height()))
        reader.setScaledSize(full.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    return reader.read();
}

QImage FileImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    const auto bytes = QByteArray::fromBase64Encoding(id.toLatin1(), idEncoding);
    QImage image;
    if (bytes && !bytes.decoded.isEmpty())
        image = read(NativePath::decode(*bytes), requestedSize);
    if (size)
        *size = image.size();
    return image;
}

void FileImageProvider::install(QQmlEngine *engine)
{
    if (engine && !engine->imageProvider(QLatin1String(providerID)))
        engine->addImageProvider(QLatin1String(providerID), new FileImageProvider);
}
