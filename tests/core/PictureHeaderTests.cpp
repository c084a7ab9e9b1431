#include "Platform/PictureHeader.h"

#include "support/PictureFiles.h"

#include <QBuffer>
#include <QByteArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>

namespace PictureHeader {
// Names the outcome in a failure.
void PrintTo(Format format, std::ostream *out)
{
    static const char *const names[] = {"other", "png", "jpeg", "drawing", "broken"};
    *out << names[int(format)];
}
} // namespace PictureHeader

namespace {

using PictureHeader::Facts;
using PictureHeader::Format;

QByteArray bigEndian(quint32 value, int width)
{
    QByteArray bytes;
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xff));
    return bytes;
}

// A PNG's chunk with a CRC that is not checked.
QByteArray chunk(const QByteArray &type, const QByteArray &data)
{
    return bigEndian(quint32(data.size()), 4) + type + data + QByteArray(4, '\0');
}

// A PNG's signature, its IHDR of 16 × 8 pixels and the chunks that follow.
QByteArray png(quint8 colourType, quint8 depth, quint8 interlace, const QByteArray &after = chunk("IDAT", {}),
               quint32 length = 13, const QByteArray &type = "IHDR")
{
    QByteArray data("\x89PNG\r\n\x1a\n", 8);
    data += bigEndian(length, 4) + type + bigEndian(16, 4) + bigEndian(8, 4);
    data += QByteArray(1, char(depth)) + char(colourType) + QByteArray(2, '\0') + char(interlace);
    return data + QByteArray(4, '\0') + after;
}

// One segment: its marker and a length that counts itself.
QByteArray segment(quint8 code, const QByteArray &body)
{
    return QByteArray("\xff", 1) + char(code) + bigEndian(quint32(body.size() + 2), 2) + body;
}

// A frame of 64 × 32 pixels, 8 bits, each component's sampling factors given as one byte.
QByteArray frame(quint8 code, const QByteArray &samplings = QByteArray("\x22\x11\x11", 3), int height = 32)
{
    QByteArray body = QByteArray(1, '\x08') + bigEndian(quint32(height), 2) + bigEndian(64, 2) + char(samplings.size());
    for (int c = 0; c < samplings.size(); ++c)
        body += QByteArray(1, char(c + 1)) + samplings[c] + '\0';
    return segment(code, body);
}

QByteArray scan(int components)
{
    QByteArray body(1, char(components));
    for (int c = 1; c <= components; ++c)
        body += QByteArray(1, char(c)) + QByteArray(1, '\0');
    return segment(0xda, body + QByteArray("\x00\x3f\x00", 3));
}

const QByteArray soi("\xff\xd8", 2);
const QByteArray app0 = segment(0xe0, QByteArray("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14));
const QByteArray tables = segment(0xdb, QByteArray(65, '\x01')) + segment(0xc4, QByteArray(29, '\x01'));

// A JPEG whose frame and first scan are `frameAndScan`, after the usual segments.
QByteArray jpeg(const QByteArray &frameAndScan)
{
    return soi + app0 + tables + frameAndScan + QByteArray(16, '\x55');
}

Facts factsOf(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return PictureHeader::read(buffer);
}

constexpr qint64 MiB = qint64(1) << 20;

} // namespace

// Which pictures have a header that tells how they decode: a PNG's colour type, depth,
// interlacing and any tRNS before its pixels; a JPEG's size, its components' sampling and
// whether its first scan holds them all in a sequential frame. A header that breaks or ends
// early, however it breaks, and one whose chunks or segments run past the bound, is broken.
// Other formats are left to their readers.
TEST(PictureHeader, TellsWhatTheHeaderSays)
{
    QByteArray manySegments = soi;
    for (int i = 0; i < PictureHeader::maxJpegSteps; ++i)
        manySegments += segment(0xfe, {});
    QByteArray manyChunks = png(2, 8, 0, {});
    for (int i = 0; i < PictureHeader::maxPngChunks; ++i)
        manyChunks += chunk("tEXt", "a");
    const QByteArray sequential = jpeg(frame(0xc0) + scan(3));

    struct Case
    {
        const char *name;
        QByteArray data;
        Format format;
        bool rows = false; // a JPEG read in rows
    };
    const Case cases[] = {
        {"png", png(2, 8, 0), Format::png},
        {"png interlaced", png(2, 8, 1), Format::png},
        {"png after other chunks", png(6, 16, 0, chunk("gAMA", "abcd") + chunk("IDAT", {})), Format::png},
        {"png unknown interlace method", png(2, 8, 2), Format::broken},
        {"png unknown colour type", png(5, 8, 0), Format::broken},
        {"png depth its colour type lacks", png(2, 4, 0), Format::broken},
        {"png palette of 16 bits", png(3, 16, 0), Format::broken},
        {"png palette without PLTE", png(3, 8, 0), Format::broken},
        {"png palette", png(3, 8, 0, chunk("PLTE", "abc") + chunk("IDAT", {})), Format::png},
        {"png no pixels", png(2, 8, 0, chunk("IEND", {})), Format::broken},
        {"png cut before its pixels", png(2, 8, 0, chunk("tEXt", "ab").left(9)), Format::broken},
        {"png chunks past the bound", manyChunks + chunk("IDAT", {}), Format::broken},
        {"png signature only", png(2, 8, 0).left(8), Format::broken},
        {"png cut before its interlace byte", png(2, 8, 0).left(28), Format::broken},
        {"png IHDR of a wrong length", png(2, 8, 0, chunk("IDAT", {}), 12), Format::broken},
        {"png another chunk first", png(2, 8, 0, chunk("IDAT", {}), 13, "tEXt"), Format::broken},

        {"jpeg baseline", sequential, Format::jpeg, true},
        {"jpeg extended sequential", jpeg(frame(0xc1) + scan(3)), Format::jpeg, true},
        {"jpeg arithmetic sequential", jpeg(frame(0xc9) + scan(3)), Format::jpeg, true},
        {"jpeg grey", jpeg(frame(0xc0, "\x11") + scan(1)), Format::jpeg, true},
        {"jpeg progressive", jpeg(frame(0xc2) + scan(1)), Format::jpeg},
        {"jpeg progressive, scan of all", jpeg(frame(0xc2) + scan(3)), Format::jpeg},
        {"jpeg progressive arithmetic", jpeg(frame(0xca) + scan(3)), Format::jpeg},
        {"jpeg differential progressive", jpeg(frame(0xc6) + scan(3)), Format::jpeg},
        {"jpeg lossless", jpeg(frame(0xc3) + scan(3)), Format::jpeg},
        {"jpeg differential sequential", jpeg(frame(0xc5) + scan(3)), Format::jpeg},
        {"jpeg sequential, one component a scan", jpeg(frame(0xc0) + scan(1)), Format::jpeg},
        {"jpeg fill bytes and parameterless markers",
         soi + QByteArray("\xff\xff\xff", 3) + app0 + QByteArray("\xff\xd3\xff\x01", 4) + tables + frame(0xc0)
             + QByteArray("\xff\xff", 2) + scan(3).mid(1),
         Format::jpeg, true},
        {"jpeg arithmetic conditioning before its frame",
         jpeg(segment(0xcc, QByteArray("\x00\x10", 2)) + frame(0xc0) + scan(3)), Format::jpeg, true},
        {"jpeg a large segment passed over", soi + segment(0xe2, QByteArray(65533, '\xff')) + frame(0xc0) + scan(3),
         Format::jpeg, true},

        {"jpeg scan of no component", jpeg(frame(0xc0) + scan(0)), Format::broken},
        {"jpeg frame of no height", jpeg(frame(0xc0, "\x11\x11\x11", 0) + scan(3)), Format::broken},
        {"jpeg sampling factor 0", jpeg(frame(0xc0, QByteArray("\x10\x11\x11", 3)) + scan(3)), Format::broken},
        {"jpeg sampling factor 5", jpeg(frame(0xc0, "\x51\x11\x11") + scan(3)), Format::broken},
        {"jpeg frame shorter than its components", jpeg(frame(0xc0).left(12) + scan(3)), Format::broken},
        {"jpeg cut after its SOI", soi + QByteArray(6, '\0'), Format::broken},
        {"jpeg cut inside a segment", sequential.left(soi.size() + app0.size() + 8), Format::broken},
        {"jpeg a length past the end", soi + segment(0xe1, "Exif").left(4) + QByteArray("\xff\xff", 2), Format::broken},
        {"jpeg cut after its frame", soi + app0 + tables + frame(0xc0), Format::broken},
        {"jpeg cut inside its frame", soi + app0 + frame(0xc0).left(7), Format::broken},
        {"jpeg length 0", soi + QByteArray("\xff\xe0\x00\x00", 4) + frame(0xc0) + scan(3), Format::broken},
        {"jpeg length 1", soi + QByteArray("\xff\xe0\x00\x01", 4) + frame(0xc0) + scan(3), Format::broken},
        {"jpeg frame too short", jpeg(segment(0xc0, QByteArray(5, '\x08')) + scan(3)), Format::broken},
        {"jpeg scan too short", jpeg(frame(0xc0) + segment(0xda, {})), Format::broken},
        {"jpeg scan before any frame", jpeg(scan(3) + frame(0xc0)), Format::broken},
        {"jpeg two frames", jpeg(frame(0xc0) + frame(0xc0) + scan(3)), Format::broken},
        {"jpeg end before its scan", soi + app0 + QByteArray("\xff\xd9", 2) + frame(0xc0) + scan(3), Format::broken},
        {"jpeg a second SOI", soi + soi + frame(0xc0) + scan(3), Format::broken},
        {"jpeg bytes where a marker belongs", soi + app0 + QByteArray("\x00\x00", 2) + frame(0xc0) + scan(3),
         Format::broken},
        {"jpeg an escaped 0xFF where a marker belongs", soi + QByteArray("\xff\x00", 2) + frame(0xc0) + scan(3),
         Format::broken},
        {"jpeg segments past the bound", manySegments + frame(0xc0) + scan(3), Format::broken},
        {"jpeg fill bytes past the bound",
         soi + QByteArray(PictureHeader::maxJpegSteps + 1, '\xff') + frame(0xc0).mid(1) + scan(3), Format::broken},

        {"empty", {}, Format::broken},
        {"shorter than a signature", soi + "\xff\xe0", Format::broken},
        {"gif", QByteArray("GIF89a\x10\x00\x08\x00\x80\x00\x00", 13), Format::other},
        {"bmp", QByteArray("BM\x46\0\0\0\0\0\0\0\x36\0\0\0", 14), Format::other},
        {"svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"9\" height=\"9\"/>", Format::other},
    };
    for (const Case &c : cases) {
        const Facts facts = factsOf(c.data);
        EXPECT_EQ(facts.format, c.format) << c.name;
        if (facts.format == Format::jpeg) {
            EXPECT_EQ(facts.jpeg.rows, c.rows) << c.name;
            EXPECT_EQ(facts.size, QSize(64, 32)) << c.name;
        } else if (facts.format == Format::png) {
            EXPECT_EQ(facts.size, QSize(16, 8)) << c.name;
        } else {
            EXPECT_FALSE(facts.size.isValid()) << c.name;
        }
    }

    // Each component's sampling, in order.
    const Facts sampled = factsOf(jpeg(frame(0xc2, "\x21\x12\x44\x11") + scan(1)));
    ASSERT_EQ(sampled.jpeg.components.size(), 4u);
    EXPECT_EQ(sampled.jpeg.components[0].horizontal, 2);
    EXPECT_EQ(sampled.jpeg.components[0].vertical, 1);
    EXPECT_EQ(sampled.jpeg.components[1].horizontal, 1);
    EXPECT_EQ(sampled.jpeg.components[1].vertical, 2);
    EXPECT_EQ(sampled.jpeg.components[2].horizontal, 4);
    EXPECT_EQ(sampled.jpeg.components[3].vertical, 1);
}

// PNGs written byte by byte in every colour type and depth, interlaced or not, with a tRNS
// chunk or without: the header tells each as it was written. A tRNS beside an alpha channel
// means nothing to the reader and is not counted.
TEST(PictureHeader, ReadsEveryKindOfPng)
{
    struct Kind
    {
        int colourType;
        std::vector<int> depths;
    };
    const Kind kinds[] = {{0, {1, 2, 4, 8, 16}}, {2, {8, 16}}, {3, {1, 2, 4, 8}}, {4, {8, 16}}, {6, {8, 16}}};
    for (const Kind &kind : kinds) {
        for (int depth : kind.depths) {
            for (bool interlaced : {false, true}) {
                for (bool transparency : {false, true}) {
                    const PictureFiles::Png picture{37, 21, kind.colourType, depth, interlaced, transparency};
                    SCOPED_TRACE(testing::Message()
                                 << "type " << kind.colourType << " depth " << depth
                                 << (interlaced ? " interlaced" : "") << (transparency ? " tRNS" : ""));
                    const QByteArray file = PictureFiles::png(picture, PictureFiles::Rgb{30, 120, 200});
                    ASSERT_FALSE(file.isEmpty());
                    const Facts facts = factsOf(file);
                    ASSERT_EQ(facts.format, Format::png);
                    EXPECT_EQ(facts.size, QSize(37, 21));
                    EXPECT_EQ(facts.png.colourType, kind.colourType);
                    EXPECT_EQ(facts.png.bitDepth, depth);
                    EXPECT_EQ(facts.png.interlaced, interlaced);
                    EXPECT_EQ(facts.png.transparency, transparency && kind.colourType != 4 && kind.colourType != 6);
                }
            }
        }
    }
    // And a JPEG written the same way.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture.jpeg"));
    ASSERT_TRUE(PictureFiles::writeJpeg(path, {300, 200, false}, PictureFiles::Rgb{30, 120, 200}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const Facts facts = PictureHeader::read(file);
    EXPECT_EQ(facts.format, Format::jpeg);
    EXPECT_EQ(facts.size, QSize(300, 200));
    EXPECT_TRUE(facts.jpeg.rows);
    EXPECT_EQ(facts.jpeg.components.size(), 3u);
}

// A tRNS counts wherever it stands before the pixels: encoders put pHYs, tEXt, tIME and the like
// after it as often as before. Read as the last chunk only, an interlaced or 16-bit RGB picture
// with transparency would be counted at half of what the reader holds.
TEST(PictureHeader, ATransparencyChunkCountsWhereverItStandsBeforeThePixels)
{
    const QByteArray trns = chunk("tRNS", QByteArray(6, '\0'));
    const QByteArray pixels = chunk("IDAT", {});
    const QByteArray physical = chunk("pHYs", QByteArray(9, '\1'));
    const QByteArray text = chunk("tEXt", "Comment\0made here");
    struct Case
    {
        const char *name;
        quint8 colourType;
        QByteArray after;
        bool transparency;
    };
    const Case cases[] = {
        {"last before the pixels", 2, trns + pixels, true},
        {"pHYs after it", 2, trns + physical + pixels, true},
        {"tEXt after it", 2, trns + text + pixels, true},
        {"pHYs and tEXt after it", 0, trns + physical + text + pixels, true},
        {"a palette's, with pHYs after it", 3, chunk("PLTE", "abc") + chunk("tRNS", "\x80") + physical + pixels, true},
        {"after the pixels", 2, pixels + trns, false},
        {"beside an alpha channel", 6, trns + physical + pixels, false},
        {"none", 2, physical + text + pixels, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Facts facts = factsOf(png(c.colourType, 16 / (c.colourType == 3 ? 2 : 1), 1, c.after));
        ASSERT_EQ(facts.format, Format::png);
        EXPECT_EQ(facts.png.transparency, c.transparency);
    }
}

// What Qt's reader holds, in bytes, for the pictures of the preview (measured on Qt 6.4.2's
// peak resident size, which these figures meet within a few hundred KiB): a PNG that it
// scales while it reads holds little more than the picture shown, one that it decodes whole
// holds that and the copies it scales it through; a JPEG holds its picture at the smallest
// eighth no smaller than shown, and a progressive one every coefficient besides. Whether
// each fits the application's 16 MiB follows.
TEST(PictureHeader, CountsWhatTheReaderHolds)
{
    const auto pngFacts = [](int side, int colourType, int depth, bool interlaced, bool transparency = false) {
        Facts facts;
        facts.format = Format::png;
        facts.size = QSize(side, side);
        facts.png = {colourType, depth, interlaced, transparency};
        return facts;
    };
    const auto jpegFacts = [](int side, bool rows, std::vector<PictureHeader::JpegComponent> components) {
        Facts facts;
        facts.format = Format::jpeg;
        facts.size = QSize(side, side);
        facts.jpeg = {rows, std::move(components)};
        return facts;
    };
    const std::vector<PictureHeader::JpegComponent> colour = {{2, 2}, {1, 1}, {1, 1}};
    const std::vector<PictureHeader::JpegComponent> grey = {{1, 1}};
    const qint64 px = qint64(4000) * 4000;
    const qint64 shown = 200 * 200 * 4;

    struct Case
    {
        const char *name;
        Facts facts;
        QSize shown;
        qint64 bytes;
        bool within;
    };
    const Case cases[] = {
        // Read as it is scaled: the picture shown and a few rows.
        {"png rgb", pngFacts(4000, 2, 8, false), {200, 200}, shown + 4000 * 32, true},
        {"png rgba", pngFacts(4000, 6, 8, false), {200, 200}, shown + 4000 * 32, true},
        {"png grey+alpha", pngFacts(4000, 4, 8, false), {200, 200}, shown + 4000 * 32, true},
        {"png rgb with tRNS", pngFacts(4000, 2, 8, false, true), {200, 200}, shown + 4000 * 32, true},
        {"png rgb 60000 wide", pngFacts(60000, 2, 8, false), {200, 200}, shown + 60000 * 32, true},
        // Decoded whole; scaled through a copy and one at 4 bytes (measured 91.6 MiB).
        {"png grey", pngFacts(4000, 0, 8, false), {200, 200}, px * 6 + shown, false},
        {"png grey interlaced", pngFacts(4000, 0, 8, true), {200, 200}, px * 6 + shown, false},
        {"png palette", pngFacts(4000, 3, 8, false), {200, 200}, px * 6 + shown, false},
        {"png grey 2-bit", pngFacts(4000, 0, 2, false), {200, 200}, px * 6 + shown, false},
        {"png grey 1-bit", pngFacts(4000, 0, 1, false), {200, 200}, px / 4 + px * 4 + shown, false},
        // 16-bit grey: two bytes, their copy, eight bytes premultiplied (measured 183 MiB).
        {"png grey 16-bit", pngFacts(4000, 0, 16, false), {200, 200}, px * 12 + 200 * 200 * 8, false},
        {"png grey 16-bit with tRNS", pngFacts(4000, 0, 16, false, true), {200, 200}, px * 16 + 200 * 200 * 8, false},
        // 16-bit colour at eight bytes, with alpha twice (measured 122, 244.5 MiB).
        {"png rgb 16-bit", pngFacts(4000, 2, 16, false), {200, 200}, px * 8 + 200 * 200 * 8, false},
        {"png rgba 16-bit", pngFacts(4000, 6, 16, false), {200, 200}, px * 16 + 200 * 200 * 8, false},
        {"png grey+alpha 16-bit", pngFacts(4000, 4, 16, false), {200, 200}, px * 16 + 200 * 200 * 8, false},
        // Interlaced 8-bit colour: whole at four bytes, with alpha twice (measured 61.4, 122.5).
        {"png rgb interlaced", pngFacts(4000, 2, 8, true), {200, 200}, px * 4 + shown, false},
        {"png rgb interlaced with tRNS", pngFacts(4000, 2, 8, true, true), {200, 200}, px * 8 + shown, false},
        {"png rgba interlaced", pngFacts(4000, 6, 8, true), {200, 200}, px * 8 + shown, false},
        // Shown at its own size: the decoded picture alone.
        {"png palette shown whole", pngFacts(1000, 3, 8, false), {1000, 1000}, 1000 * 1000, true},
        {"png grey 1-bit shown whole", pngFacts(1000, 0, 1, false), {1000, 1000}, 128 * 1000, true},
        {"png rgba 16-bit shown whole", pngFacts(1000, 6, 16, false), {1000, 1000}, 8000 * 1000, true},
        {"png rgb interlaced shown whole", pngFacts(2048, 2, 8, true), {2048, 2048}, 16 * MiB, true},
        {"png rgb interlaced a line more",
         {Format::png, {2048, 2049}, {2, 8, true, false}, {}},
         {2048, 2049},
         16 * MiB + 2048 * 4,
         false},
        {"png palette just within", pngFacts(1664, 3, 8, false), {200, 200}, qint64(1664) * 1664 * 6 + shown, true},
        {"png palette just past",
         pngFacts(1665, 3, 8, false),
         {200, 200},
         qint64(1668) * 1665 * 2 + qint64(1665) * 1665 * 4 + shown,
         false},

        // Sequential JPEGs at 1/8 (measured 2.1, 23.8 and 95.4 MiB), the 6000² at 3/8 for
        // 1600² shown (28.9 MiB), grey with its copies (142.8 MiB).
        {"jpeg 6000", jpegFacts(6000, true, colour), {200, 200}, 750 * 750 * 4 + shown + (750 + 375) * 512, true},
        {"jpeg 6000 shown larger",
         jpegFacts(6000, true, colour),
         {1600, 1600},
         qint64(2250) * 2250 * 4 + qint64(1600) * 1600 * 4 + (750 + 375) * 512,
         false},
        {"jpeg 20000",
         jpegFacts(20000, true, colour),
         {200, 200},
         qint64(2500) * 2500 * 4 + shown + (2500 + 1250) * 512,
         false},
        {"jpeg 40000",
         jpegFacts(40000, true, colour),
         {200, 200},
         qint64(5000) * 5000 * 4 + shown + (5000 + 2500) * 512,
         false},
        {"jpeg grey 40000",
         jpegFacts(40000, true, grey),
         {200, 200},
         qint64(5000) * 5000 * 6 + shown + 5000 * 256,
         false},
        {"jpeg shown whole", jpegFacts(1000, true, colour), {1000, 1000}, 1000 * 1000 * 4 + (126 + 63) * 512, true},
        // Progressive: every block's coefficients (measured 105.3 MiB for 6000² at 200²).
        {"jpeg progressive 6000",
         jpegFacts(6000, false, colour),
         {200, 200},
         750 * 750 * 4 + shown + (750 * 750 + 2 * 375 * 375) * 128,
         false},
        {"jpeg progressive 4:4:4",
         jpegFacts(2000, false, {{1, 1}, {1, 1}, {1, 1}}),
         {200, 200},
         250 * 250 * 4 + shown + 3 * 250 * 250 * 128,
         false},
        {"jpeg progressive small",
         jpegFacts(600, false, colour),
         {200, 200},
         225 * 225 * 4 + shown + (76 * 76 + 2 * 38 * 38) * 128,
         true},

        // Other formats whole, with room for a copy; drawings at the size shown.
        {"other", {Format::other, {1000, 1000}, {}, {}}, {200, 200}, 8000 * 1000 + shown, true},
        {"other large", {Format::other, {5000, 5000}, {}, {}}, {200, 200}, qint64(5000) * 5000 * 8 + shown, false},
        {"other of no size", {Format::other, {}, {}, {}}, {200, 200}, std::numeric_limits<qint64>::max(), false},
        {"drawing", {Format::drawing, {50000, 50000}, {}, {}}, {800, 800}, 800 * 800 * 4, true},
        {"broken", {Format::broken, {100, 100}, {}, {}}, {100, 100}, std::numeric_limits<qint64>::max(), false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PictureHeader::heldBytes(c.facts, c.shown), c.bytes) << c.name;
        EXPECT_EQ(PictureHeader::decodesWithin(c.facts, c.shown, 16 * MiB), c.within) << c.name;
    }
}
