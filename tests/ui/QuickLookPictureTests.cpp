// The preview's pictures stay inside the application's memory budget: a picture is decoded
// here only where that holds at most the provider's pixel budget (its format reads it at the
// size shown, or it is small whole), any other in the preview helper's child, whose picture
// this process only takes back at the size shown.

#include "Platform/Gui/FileImageProvider.h"
#include "Platform/NativePath.h"
#include "ViewModels/QuickLookFile.h"

#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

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
// Read as the preview reads it (its source, at 200 × 200): a 5000 × 5000 picture whose format
// cannot be read smaller (BMP, TIFF) raises this process's peak resident size by far less
// than its 95 MiB of pixels, because the helper's child decodes it; one that can (PNG, JPEG)
// is decoded here at the size shown; a small one whole here. Each still shows, in its colour.
TEST(QuickLookPicture, ALargePictureIsDecodedWithinTheBudget)
{
    struct Case
    {
        const char *format;
        int side;
        bool inChild;
    };
    const Case cases[] = {
        {"bmp", 5000, true},   {"tiff", 5000, true}, {"png", 5000, false},
        {"jpeg", 5000, false}, {"bmp", 1000, false}, {"tiff", 1000, false},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.side));
        const QString path = makePicture(dir, c.format, c.side);
        ASSERT_FALSE(path.isEmpty());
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
