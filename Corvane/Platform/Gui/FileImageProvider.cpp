/*
 * Turns a file path into an image URL and such a URL back into a decoded picture. requestImage
 * decodes the id to the path and hands it to read, which inspects the header, settles the size to
 * show and only then decides between decoding here and the function given at construction.
 */
#include "Platform/Gui/FileImageProvider.h"

#include "Platform/FileIO.h"
#include "Platform/NativePath.h"
#include "Platform/PictureHeader.h"

#include <QImageReader>
#include <QQmlEngine>

#include <cmath>

namespace {

constexpr auto idEncoding = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

qint64 pixels(const QSize &size)
{
    // Widened before multiplying, since the product of two int sides can overflow an int.
    return qint64(size.width()) * size.height();
}

// `size` shrunk, keeping its shape, to hold at most `budget` pixels.
QSize withinBudget(const QSize &size, qint64 budget)
{
    if (!size.isValid() || pixels(size) <= budget)
        return size;
    // The root spreads the reduction over both sides: 4096x4096 with a budget of 4194304 pixels
    // gives a factor of 0.5 and so 2048x2048. A side that would truncate to 0 becomes 1.
    const double factor = std::sqrt(double(budget) / double(pixels(size)));
    return QSize(int(size.width() * factor), int(size.height() * factor)).expandedTo(QSize(1, 1));
}

} // namespace

FileImageProvider::FileImageProvider(DecodeElsewhere elsewhere)
    : QQuickImageProvider(QQuickImageProvider::Image), m_elsewhere(std::move(elsewhere))
{ }

QUrl FileImageProvider::urlFor(const QString &path)
{
    if (path.isEmpty())
        return QUrl();
    return QUrl(QStringLiteral("image://%1/%2")
                    .arg(QLatin1String(providerID), QLatin1String(NativePath::encode(path).toBase64(idEncoding))));
}

QImage FileImageProvider::read(const QString &path, const QSize &box, const DecodeElsewhere &elsewhere)
{
    QFile file;
    if (!FileIO::openForReading(path, file))
        return QImage();
    PictureHeader::Facts facts = PictureHeader::read(file);
    // Reading the header moved the file position, and the image reader must start at the
    // beginning.
    if (!file.seek(0))
        return QImage();
    QImageReader reader(&file);
    const bool readable = reader.canRead();
    // The header tells the size before anything is decoded.
    const QSize full = reader.size();
    if (facts.format == PictureHeader::Format::other) {
        facts.size = full;
        if (reader.format().startsWith("svg"))
            facts.format = PictureHeader::Format::drawing;
    } else if (facts.size != full) {
        facts.format = PictureHeader::Format::broken;
    }
    // A box with only one side set counts as no box, and the full size is used. Pictures are only
    // ever shrunk: 4000x3000 in a box of 800x800 becomes 800x600, while 400x300 stays as it is.
    const bool boxed = box.width() > 0 && box.height() > 0;
    const QSize shown = full.isValid() && boxed && (full.width() > box.width() || full.height() > box.height())
                            ? full.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1))
                            : full;
    const auto decodeElsewhere = [&] {
        // What comes back is held here too.
        const QSize wanted = withinBudget(shown.isValid() ? shown : box, decodedByteBudget / 4);
        return elsewhere && wanted.isValid() ? elsewhere(path, wanted) : QImage();
    };
    // Must come before reader.read(), which is where the memory for the pixels is taken.
    if (!readable || !PictureHeader::decodesWithin(facts, shown, decodedByteBudget))
        return decodeElsewhere();
    if (shown != full)
        reader.setScaledSize(shown);
    const QImage image = reader.read();
    return image.isNull() ? decodeElsewhere() : image;
}

QImage FileImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    const auto bytes = QByteArray::fromBase64Encoding(id.toLatin1(), idEncoding);
    QImage image;
    if (bytes && !bytes.decoded.isEmpty())
        image = read(NativePath::decode(*bytes), requestedSize, m_elsewhere);
    if (size)
        *size = image.size();
    return image;
}

void FileImageProvider::install(QQmlEngine *engine, DecodeElsewhere elsewhere)
{
    // A provider already installed is kept. The engine takes ownership of the new one.
    if (engine && !engine->imageProvider(QLatin1String(providerID)))
        engine->addImageProvider(QLatin1String(providerID), new FileImageProvider(std::move(elsewhere)));
}
