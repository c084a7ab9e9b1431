// The preview's pictures stay inside the application's memory budget: a picture is decoded
// here only where Qt's reader holds at most the provider's budget for it (it reads it at the
// size shown, or holds it and its copies within that), any other in the preview helper's
// child, whose picture this process only takes back at the size shown; so is one that fails
// to decode here.

#include "Platform/Gui/FileImageProvider.h"
#include "Platform/NativePath.h"
#include "Platform/PictureHeader.h"
#include "ViewModels/QuickLookFile.h"
#include "support/PictureFiles.h"
#include "support/ProcessStatus.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <malloc.h>
#include <string>
#include <unistd.h>

namespace {

const PictureFiles::Rgb rgbFill{30, 120, 200};
const QColor fill(rgbFill.red, rgbFill.green, rgbFill.blue);

QColor colourOf(PictureFiles::Rgb rgb)
{
    return QColor(rgb.red, rgb.green, rgb.blue);
}
constexpr qint64 MiB = qint64(1) << 20;

// A picture of `side` × `side` pixels of one colour through Qt's writer, made and let go
// before the test measures anything; its path, or empty.
QString makePicture(const QTemporaryDir &dir, const char *format, int side, bool progressive = false)
{
    const QString path = dir.filePath(
        QStringLiteral("picture-%1%2.%3").arg(side).arg(progressive ? "-progressive" : "").arg(QLatin1String(format)));
    QImage picture(side, side, QImage::Format_RGB32);
    if (picture.isNull())
        return {};
    picture.fill(fill);
    QImageWriter writer(path, format);
    writer.setProgressiveScanWrite(progressive);
    return writer.write(picture) ? path : QString();
}

// A PNG written byte by byte; its path, or empty.
QString makePng(const QTemporaryDir &dir, const PictureFiles::Png &png)
{
    const QString path = dir.filePath(QStringLiteral("png-%1-%2-%3-%4-%5.png")
                                          .arg(png.width)
                                          .arg(png.colourType)
                                          .arg(png.bitDepth)
                                          .arg(png.interlaced)
                                          .arg(png.transparency));
    return PictureFiles::writeFile(path, PictureFiles::png(png, rgbFill)) ? path : QString();
}

// The PNG picture as the one icon of an icns file, whose header tells no size.
QString makeIcns(const QTemporaryDir &dir, int side)
{
    const QString path = dir.filePath(QStringLiteral("icon-%1.icns").arg(side));
    const QByteArray png = PictureFiles::png({side, side, 2, 8, false, false}, rgbFill);
    return PictureFiles::writeFile(path, PictureFiles::icns(png)) ? path : QString();
}

// Sets the peak back to what is resident now. Large blocks come from the system and go back
// to it when freed (glibc would raise its threshold after the first large one is freed), so
// that a peak is the decode's own and not hidden in blocks an earlier one left in the heap.
bool resetPeak()
{
    if (::mallopt(M_MMAP_THRESHOLD, 64 * 1024) != 1 || ::mallopt(M_TRIM_THRESHOLD, 64 * 1024) != 1)
        return false;
    ::malloc_trim(0);
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, "5", 1) == 1;
    ::close(fd);
    return written;
}

int distance(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

PictureHeader::Facts factsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? PictureHeader::read(file) : PictureHeader::Facts{};
}

const char *typeName(int colourType)
{
    static const char *const names[] = {"grey", "?", "rgb", "palette", "grey+alpha", "?", "rgba"};
    return names[colourType];
}

std::string pngName(const PictureFiles::Png &png)
{
    return std::string("png ") + typeName(png.colourType) + " " + std::to_string(png.bitDepth) + "-bit"
           + (png.interlaced ? " interlaced" : "") + (png.transparency ? " tRNS" : "") + " "
           + std::to_string(png.width);
}

// Restores Qt's allocation limit when it goes.
struct AllocationLimit
{
    explicit AllocationLimit(int mebibytes) { QImageReader::setAllocationLimit(mebibytes); }
    ~AllocationLimit() { QImageReader::setAllocationLimit(saved); }
    const int saved = QImageReader::allocationLimit();
};

} // namespace

#ifdef CORVANE_PREVIEW_RENDER
// Read as the preview reads it (its source, at 200 × 200): a picture that Qt would hold more
// than the budget for raises this process's peak resident size by far less than that, because
// the helper's child decodes it: BMP and TIFF, held whole; PNGs of grey, palette or 16 bits,
// which Qt decodes whole and scales through copies, and interlaced ones; a JPEG whose eighth
// is too large, or a progressive one, whose every coefficient is kept; an icns, whose header
// tells no size. One that Qt reads at the size shown (a PNG of 8-bit colour, a sequential
// JPEG) or holds within the budget is decoded here. Each shows in its colour, the 6000² grey
// and palette PNGs too, which Qt's allocation limit refuses here.
TEST(QuickLookPicture, ALargePictureIsDecodedWithinTheBudget)
{
    struct Case
    {
        std::string name;
        QString path;
        QColor colour;
        bool inChild;
    };
    QTemporaryDir dir;
    std::vector<Case> cases = {
        {"bmp 5000", makePicture(dir, "bmp", 5000), fill, true},
        {"tiff 5000", makePicture(dir, "tiff", 5000), fill, true},
        {"jpeg 5000", makePicture(dir, "jpeg", 5000), fill, false},
        {"bmp 1000", makePicture(dir, "bmp", 1000), fill, false},
        {"tiff 1000", makePicture(dir, "tiff", 1000), fill, false},
        {"progressive jpeg 6000", makePicture(dir, "jpeg", 6000, true), fill, true},
        {"progressive jpeg 1000", makePicture(dir, "jpeg", 1000, true), fill, false},
        {"icns 5000", makeIcns(dir, 5000), fill, true},
    };
    // A sequential JPEG at an eighth: 2500² (24 MiB) is too much here.
    const QString jpeg20000 = dir.filePath(QStringLiteral("sequential-20000.jpeg"));
    ASSERT_TRUE(PictureFiles::writeJpeg(jpeg20000, {20000, 20000, false}, rgbFill));
    cases.push_back({"jpeg 20000", jpeg20000, fill, true});
    const QString jpeg8000 = dir.filePath(QStringLiteral("sequential-8000.jpeg"));
    ASSERT_TRUE(PictureFiles::writeJpeg(jpeg8000, {8000, 8000, false}, rgbFill));
    cases.push_back({"jpeg 8000", jpeg8000, fill, false});
    // Every colour type at 8 and 16 bits, interlaced and not; the small ones are held within
    // the budget even where decoded whole.
    for (int type : {0, 2, 3, 4, 6}) {
        for (int depth : {1, 8, 16}) {
            if ((depth == 16 && type == 3) || (depth == 1 && type != 0))
                continue;
            for (bool interlaced : {false, true}) {
                for (int side : {3000, 600}) {
                    const PictureFiles::Png png{side, side, type, depth, interlaced, false};
                    const bool rows = depth == 8 && type != 0 && type != 3 && !interlaced;
                    cases.push_back({pngName(png), makePng(dir, png), colourOf(PictureFiles::pngColour(png, rgbFill)),
                                     side == 3000 && !rows});
                }
            }
        }
    }
    for (int type : {0, 3})
        cases.push_back({std::string("png 6000 ") + typeName(type), makePng(dir, {6000, 6000, type, 8, false, false}),
                         colourOf(PictureFiles::pngColour({6000, 6000, type, 8, false, false}, rgbFill)), true});

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.path.isEmpty());
        QuickLookFile file;
        file.setPath(c.path);
        ASSERT_EQ(file.kind(), QStringLiteral("image"));

        int children = 0;
        const auto child = QuickLookFile::decodeInHelper(QStringLiteral(CORVANE_PREVIEW_RENDER));
        FileImageProvider provider([&](const QString &asked, const QSize &box) {
            ++children;
            return child(asked, box);
        });
        ASSERT_TRUE(resetPeak());
        const qint64 before = ProcessStatus::bytes("VmHWM");
        QSize size;
        const QImage shown = provider.requestImage(file.source().path().mid(1), &size, QSize(200, 200));
        const qint64 growth = ProcessStatus::bytes("VmHWM") - before;
        ASSERT_GT(before, 0);

        EXPECT_LT(growth, 20 * MiB) << growth;
        EXPECT_EQ(children, c.inChild ? 1 : 0);
        EXPECT_EQ(shown.size(), QSize(200, 200));
        EXPECT_EQ(size, QSize(200, 200));
        // The child's picture comes at four bytes a pixel at most, whatever the file's depth.
        if (c.inChild) {
            EXPECT_LE(shown.sizeInBytes(), 200 * 200 * 4);
        }
        EXPECT_LE(distance(shown.pixelColor(100, 100), c.colour), 12)
            << shown.pixelColor(100, 100).name().toStdString();
    }
}

// A picture that this process decodes but Qt refuses here (its allocation limit, which the
// helper's child sets to its own memory) or fails on is drawn by the child all the same.
TEST(QuickLookPicture, APictureThatFailsHereIsDecodedInTheChild)
{
    QTemporaryDir dir;
    const QString path = makePng(dir, {1000, 1000, 6, 8, true, false});
    ASSERT_FALSE(path.isEmpty());
    ASSERT_TRUE(PictureHeader::decodesWithin(factsOf(path), QSize(200, 200), FileImageProvider::decodedByteBudget));
    const AllocationLimit limit(1);
    int children = 0;
    const auto child = QuickLookFile::decodeInHelper(QStringLiteral(CORVANE_PREVIEW_RENDER));
    const QImage shown = FileImageProvider::read(path, QSize(200, 200), [&](const QString &asked, const QSize &box) {
        ++children;
        return child(asked, box);
    });
    EXPECT_EQ(children, 1);
    EXPECT_EQ(shown.size(), QSize(200, 200));
    EXPECT_LE(distance(shown.pixelColor(100, 100), fill), 12);
}
#endif

// The picture goes to the helper where this process declines it (too much to hold, a header
// that tells nothing to go by, no size) or where its decode gives nothing, at the size shown
// within the budget; what comes back is what shows. One decoded here never reaches it.
TEST(QuickLookPicture, WhatIsNotDecodedHereGoesToTheHelper)
{
    QTemporaryDir dir;
    const QString declined = makePng(dir, {3000, 2000, 0, 8, false, false});
    const QString declinedWhole = makePng(dir, {3000, 2000, 6, 16, false, false});
    const QString here = makePng(dir, {3000, 2000, 2, 8, false, false});
    QByteArray broken = PictureFiles::png({300, 200, 2, 8, false, false}, rgbFill);
    const qsizetype pixels = broken.indexOf("IDAT") + 4;
    broken.replace(pixels, 16, QByteArray(16, '\x55'));
    const QString failing = dir.filePath(QStringLiteral("failing.png"));
    const QString cutShort = dir.filePath(QStringLiteral("cut-short.png"));
    const QString noSize = makeIcns(dir, 300);
    ASSERT_TRUE(PictureFiles::writeFile(failing, broken));
    ASSERT_TRUE(PictureFiles::writeFile(cutShort, broken.left(20)));

    struct Case
    {
        const char *name;
        QString path;
        QSize box;
        bool toHelper;
        QSize asked; // the size the helper is asked for
    };
    const Case cases[] = {
        {"declined", declined, {300, 300}, true, {300, 200}},
        {"declined whole, no box", declinedWhole, {}, true, {2508, 1672}},
        {"decoded here", here, {300, 300}, false, {}},
        {"fails here", failing, {150, 150}, true, {150, 100}},
        {"header cut short", cutShort, {150, 150}, true, {150, 150}},
        {"no size", noSize, {150, 150}, true, {150, 150}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList asked;
        QSize askedSize;
        QImage answer(7, 5, QImage::Format_RGB32);
        answer.fill(Qt::red);
        const QImage shown = FileImageProvider::read(c.path, c.box, [&](const QString &path, const QSize &box) {
            asked << path;
            askedSize = box;
            return answer;
        });
        if (c.toHelper) {
            EXPECT_EQ(asked, QStringList{c.path});
            EXPECT_EQ(askedSize, c.asked);
            EXPECT_EQ(shown, answer);
        } else {
            EXPECT_TRUE(asked.isEmpty());
            EXPECT_EQ(shown.size(), QSize(300, 200));
        }
    }
}

// What Qt's reader really holds (this process's peak growth, after a first decode of each
// format) is no more than the header's count of it, for every kind of PNG, whole and scaled,
// and for sequential, grey and progressive JPEGs.
TEST(QuickLookPicture, TheReaderHoldsNoMoreThanCounted)
{
    QTemporaryDir dir;
    struct Case
    {
        std::string name;
        QString path;
        QSize box;
    };
    std::vector<Case> cases;
    const QSize boxes[] = {{200, 200}, {1200, 1200}};
    for (int type : {0, 2, 3, 4, 6}) {
        for (int depth : {1, 2, 4, 8, 16}) {
            for (bool interlaced : {false, true}) {
                for (bool transparency : {false, true}) {
                    const PictureFiles::Png png{1000, 1000, type, depth, interlaced, transparency};
                    const bool allowed = type == 0 || (type == 3 ? depth <= 8 : depth >= 8);
                    if (!allowed || (transparency && (type == 4 || type == 6)))
                        continue;
                    for (const QSize &box : boxes)
                        cases.push_back({pngName(png), makePng(dir, png), box});
                }
            }
        }
    }
    for (bool grey : {false, true}) {
        const QString path = dir.filePath(QStringLiteral("sequential-%1.jpeg").arg(grey));
        ASSERT_TRUE(PictureFiles::writeJpeg(path, {2400, 2400, grey}, rgbFill));
        for (const QSize &box : boxes)
            cases.push_back({grey ? "jpeg grey 2400" : "jpeg 2400", path, box});
    }
    for (const QSize &box : boxes)
        cases.push_back({"jpeg progressive 1000", makePicture(dir, "jpeg", 1000, true), box});

    // Plugins and first allocations outside the measure.
    for (const Case &c : cases)
        FileImageProvider::read(c.path, QSize(8, 8));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name + " in " + std::to_string(c.box.width()));
        ASSERT_FALSE(c.path.isEmpty());
        const PictureHeader::Facts facts = factsOf(c.path);
        ASSERT_NE(facts.format, PictureHeader::Format::broken);
        const QSize shown =
            facts.size.width() > c.box.width() ? facts.size.scaled(c.box, Qt::KeepAspectRatio) : facts.size;
        const qint64 counted = PictureHeader::heldBytes(facts, shown);
        ASSERT_TRUE(resetPeak());
        const qint64 before = ProcessStatus::bytes("VmHWM");
        const QImage image = FileImageProvider::read(c.path, c.box);
        const qint64 growth = ProcessStatus::bytes("VmHWM") - before;
        if (counted > FileImageProvider::decodedByteBudget) {
            EXPECT_TRUE(image.isNull());
            continue;
        }
        EXPECT_EQ(image.size(), shown);
        EXPECT_LE(growth, counted + MiB / 2) << growth << " held, " << counted << " counted";
    }
}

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
