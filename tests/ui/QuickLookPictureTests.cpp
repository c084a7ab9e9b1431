// The preview's pictures stay inside the application's memory budget: a picture is decoded
// here only where that holds at most the provider's pixel budget (its format reads it at the
// size shown, or it is small whole), any other in the preview helper's child, whose picture
// this process only takes back at the size shown.

#include "Platform/Gui/FileImageProvider.h"
#include "Platform/NativePath.h"
#include "Platform/PictureHeader.h"
#include "ViewModels/QuickLookFile.h"

#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <ostream>
#include <string>
#include <unistd.h>
#include <zlib.h>

namespace PictureHeader {
// Names the outcome in a failure.
void PrintTo(Decoding decoding, std::ostream *out)
{
    *out << (decoding == Decoding::rows ? "rows" : decoding == Decoding::whole ? "whole" : "otherFormat");
}
} // namespace PictureHeader

namespace {

const QColor fill(30, 120, 200);

// A picture of `side` × `side` pixels of one colour in `format`, made and let go before the
// test measures anything; its path, or empty.
QString makePicture(const QTemporaryDir &dir, const char *format, int side)
{
    const QString path = dir.filePath(QStringLiteral("picture-%1.%2").arg(side).arg(QLatin1String(format)));
    QImage picture(side, side, QImage::Format_RGB32);
    if (picture.isNull())
        return {};
    picture.fill(fill);
    QImageWriter writer(path, format);
    return writer.write(picture) ? path : QString();
}

QByteArray bigEndian(quint32 value)
{
    const char bytes[] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    return QByteArray(bytes, 4);
}

QByteArray pngChunk(const char *type, const QByteArray &data)
{
    const QByteArray typed = QByteArray(type) + data;
    const uLong crc =
        crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size()));
    return bigEndian(quint32(data.size())) + typed + bigEndian(quint32(crc));
}

// The same picture as an interlaced (Adam7) PNG, written by hand: Qt's writer does not
// interlace. Each pass is a smaller picture of its own, row by row, every row filtered with
// None, all of them one zlib stream.
QString makeInterlacedPng(const QTemporaryDir &dir, int side)
{
    struct Pass
    {
        int x, y, dx, dy;
    };
    constexpr Pass passes[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                               {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    z_stream stream{};
    if (deflateInit(&stream, Z_BEST_SPEED) != Z_OK)
        return {};
    QByteArray compressed;
    bool good = true;
    auto deflateBytes = [&](const QByteArray &bytes, int flush) {
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
        stream.avail_in = uInt(bytes.size());
        int result = Z_OK;
        do {
            char out[1 << 16];
            stream.next_out = reinterpret_cast<Bytef *>(out);
            stream.avail_out = sizeof out;
            result = deflate(&stream, flush);
            good = good && result != Z_STREAM_ERROR;
            compressed.append(out, qsizetype(sizeof out - stream.avail_out));
        } while (stream.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END && good));
    };
    for (const Pass &pass : passes) {
        const int width = (side - pass.x + pass.dx - 1) / pass.dx;
        const int height = (side - pass.y + pass.dy - 1) / pass.dy;
        if (width <= 0 || height <= 0)
            continue;
        QByteArray row(1, '\0');
        const char pixel[] = {char(fill.red()), char(fill.green()), char(fill.blue())};
        for (int x = 0; x < width; ++x)
            row.append(pixel, 3);
        for (int y = 0; y < height; ++y)
            deflateBytes(row, Z_NO_FLUSH);
    }
    deflateBytes({}, Z_FINISH);
    deflateEnd(&stream);
    if (!good)
        return {};
    // 8 bits a sample, RGB, deflate, adaptive filters, Adam7.
    const QByteArray header =
        bigEndian(quint32(side)) + bigEndian(quint32(side)) + QByteArray("\x08\x02\x00\x00\x01", 5);
    QFile file(dir.filePath(QStringLiteral("interlaced-%1.png").arg(side)));
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", compressed)
                           + pngChunk("IEND", {});
    return file.open(QIODevice::WriteOnly) && file.write(png) == png.size() ? file.fileName() : QString();
}

// The same picture as a progressive JPEG.
QString makeProgressiveJpeg(const QTemporaryDir &dir, int side)
{
    const QString path = dir.filePath(QStringLiteral("progressive-%1.jpeg").arg(side));
    QImage picture(side, side, QImage::Format_RGB32);
    if (picture.isNull())
        return {};
    picture.fill(fill);
    QImageWriter writer(path, "jpeg");
    writer.setProgressiveScanWrite(true);
    return writer.write(picture) ? path : QString();
}

// The PNG picture as the one icon of an icns file, whose header tells no size.
QString makeIcns(const QTemporaryDir &dir, int side)
{
    QFile png(makePicture(dir, "png", side));
    if (!png.open(QIODevice::ReadOnly))
        return {};
    const QByteArray image = png.readAll();
    const QByteArray element = "ic10" + bigEndian(quint32(8 + image.size())) + image;
    QFile file(dir.filePath(QStringLiteral("icon-%1.icns").arg(side)));
    const QByteArray icns = "icns" + bigEndian(quint32(8 + element.size())) + element;
    return file.open(QIODevice::WriteOnly) && file.write(icns) == icns.size() ? file.fileName() : QString();
}

// The picture of a case of the table below.
enum class Make { writer, interlacedPng, progressiveJpeg, icns };

QString make(const QTemporaryDir &dir, Make how, const char *format, int side)
{
    switch (how) {
    case Make::writer:
        return makePicture(dir, format, side);
    case Make::interlacedPng:
        return makeInterlacedPng(dir, side);
    case Make::progressiveJpeg:
        return makeProgressiveJpeg(dir, side);
    case Make::icns:
        return makeIcns(dir, side);
    }
    return {};
}

PictureHeader::Decoding decodingOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? PictureHeader::decoding(file) : PictureHeader::Decoding::whole;
}

// The peak resident size since the last reset, in bytes; -1 when /proc cannot tell.
qint64 peakResident()
{
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[8192];
    const ssize_t length = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (length <= 0)
        return -1;
    const std::string status(text, size_t(length));
    const size_t at = status.find("VmHWM:");
    return at == std::string::npos ? -1 : std::stoll(status.substr(at + 6)) * 1024;
}

// Sets the peak back to what is resident now.
bool resetPeak()
{
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, "5", 1) == 1;
    ::close(fd);
    return written;
}

} // namespace

#ifdef CORVANE_PREVIEW_RENDER
// Read as the preview reads it (its source, at 200 × 200): a 5000 × 5000 picture that cannot be
// read smaller (BMP, TIFF; an interlaced PNG or a progressive JPEG, which Qt decodes whole
// before it scales them; an icns, whose header tells no size) raises this process's peak
// resident size by far less than its 95 MiB of pixels, because the helper's child decodes it;
// one that can (PNG, JPEG) is decoded here at the size shown; a small one whole here. Each
// still shows, in its colour, the 6000 × 6000 interlaced PNG too, which Qt cannot decode here.
TEST(QuickLookPicture, ALargePictureIsDecodedWithinTheBudget)
{
    using enum PictureHeader::Decoding;
    struct Case
    {
        const char *format;
        Make how;
        int side;
        bool inChild;
        PictureHeader::Decoding header;
    };
    const Case cases[] = {
        {"bmp", Make::writer, 5000, true, otherFormat},
        {"tiff", Make::writer, 5000, true, otherFormat},
        {"png", Make::writer, 5000, false, rows},
        {"jpeg", Make::writer, 5000, false, rows},
        {"bmp", Make::writer, 1000, false, otherFormat},
        {"tiff", Make::writer, 1000, false, otherFormat},
        {"interlaced png", Make::interlacedPng, 5000, true, whole},
        {"interlaced png", Make::interlacedPng, 6000, true, whole},
        {"interlaced png", Make::interlacedPng, 1000, false, whole},
        {"progressive jpeg", Make::progressiveJpeg, 6000, true, whole},
        {"progressive jpeg", Make::progressiveJpeg, 1000, false, whole},
        {"icns", Make::icns, 5000, true, otherFormat},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.side));
        const QString path = make(dir, c.how, c.format, c.side);
        ASSERT_FALSE(path.isEmpty());
        ASSERT_EQ(decodingOf(path), c.header) << "the picture is made as the case says";
        QuickLookFile file;
        file.setPath(path);
        ASSERT_EQ(file.kind(), QStringLiteral("image"));

        int children = 0;
        const auto child = QuickLookFile::decodeInHelper(QStringLiteral(CORVANE_PREVIEW_RENDER));
        FileImageProvider provider([&](const QString &asked, const QSize &box) {
            ++children;
            return child(asked, box);
        });
        ASSERT_TRUE(resetPeak());
        const qint64 before = peakResident();
        QSize size;
        const QImage shown = provider.requestImage(file.source().path().mid(1), &size, QSize(200, 200));
        const qint64 growth = peakResident() - before;
        ASSERT_GT(before, 0);

        EXPECT_LT(growth, qint64(24) << 20) << growth;
        EXPECT_EQ(children, c.inChild ? 1 : 0);
        EXPECT_EQ(shown.size(), QSize(200, 200));
        EXPECT_EQ(size, QSize(200, 200));
        const QColor centre = shown.pixelColor(100, 100);
        EXPECT_LE(std::abs(centre.red() - fill.red()) + std::abs(centre.green() - fill.green())
                      + std::abs(centre.blue() - fill.blue()),
                  12)
            << centre.name().toStdString();
    }
}
#endif

// Without a helper to hand it to, a picture too large to decode here is not decoded at all:
// the preview shows the file's facts. A small one of the same format still shows.
TEST(QuickLookPicture, WithoutTheChildALargePictureIsNotDecodedHere)
{
    QTemporaryDir dir;
    const QString large = makePicture(dir, "bmp", 3000);
    const QString small = makePicture(dir, "bmp", 300);
    ASSERT_FALSE(large.isEmpty());
    ASSERT_FALSE(small.isEmpty());
    EXPECT_TRUE(FileImageProvider::read(large, QSize(200, 200)).isNull());
    EXPECT_EQ(FileImageProvider::read(small, QSize(200, 200)).size(), QSize(200, 200));
    // The full size is asked for only within the budget too.
    EXPECT_TRUE(FileImageProvider::read(large, QSize()).isNull());
    EXPECT_EQ(FileImageProvider::read(small, QSize()).size(), QSize(300, 300));
}
