#include "Platform/PictureHeader.h"

#include <QBuffer>
#include <QByteArray>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace PictureHeader {
// Names the outcome in a failure.
void PrintTo(Decoding decoding, std::ostream *out)
{
    *out << (decoding == Decoding::rows ? "rows" : decoding == Decoding::whole ? "whole" : "otherFormat");
}
} // namespace PictureHeader

namespace {

using PictureHeader::Decoding;

QByteArray bigEndian(quint32 value, int width)
{
    QByteArray bytes;
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xff));
    return bytes;
}

// A PNG's signature and its IHDR chunk of 16 × 8 RGB pixels with the given interlace method.
QByteArray png(quint8 interlace, quint32 length = 13, const QByteArray &type = "IHDR")
{
    QByteArray data("\x89PNG\r\n\x1a\n", 8);
    data += bigEndian(length, 4) + type + bigEndian(16, 4) + bigEndian(8, 4);
    data += QByteArray("\x08\x02\x00\x00", 4) + char(interlace);
    return data + QByteArray(4, '\0'); // the chunk's CRC, which is not checked
}

// One segment: its marker and a length that counts itself.
QByteArray segment(quint8 code, const QByteArray &body)
{
    return QByteArray("\xff", 1) + char(code) + bigEndian(quint32(body.size() + 2), 2) + body;
}

// A frame of `components` components of 64 × 32 pixels, 8 bits each.
QByteArray frame(quint8 code, int components = 3)
{
    QByteArray body = QByteArray(1, '\x08') + bigEndian(32, 2) + bigEndian(64, 2) + char(components);
    for (int c = 1; c <= components; ++c)
        body += QByteArray(1, char(c)) + QByteArray("\x11\x00", 2);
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

Decoding decodingOf(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return PictureHeader::decoding(buffer);
}

} // namespace

// Interlaced PNGs and JPEGs of any frame but a sequential one scanned in one interleaved pass
// decode whole; so does a PNG or JPEG whose header breaks or ends early, however it breaks,
// and one whose segments run past the bound. Other formats are left to their readers.
TEST(PictureHeader, TellsWhichPicturesDecodeWhole)
{
    QByteArray manySegments = soi;
    for (int i = 0; i < PictureHeader::maxJpegSteps; ++i)
        manySegments += segment(0xfe, {});
    const QByteArray sequential = jpeg(frame(0xc0) + scan(3));

    struct Case
    {
        const char *name;
        QByteArray data;
        Decoding expected;
    };
    const Case cases[] = {
        {"png", png(0), Decoding::rows},
        {"png interlaced", png(1), Decoding::whole},
        {"png unknown interlace method", png(2), Decoding::whole},
        {"png signature only", png(0).left(8), Decoding::whole},
        {"png cut before its interlace byte", png(0).left(28), Decoding::whole},
        {"png IHDR of a wrong length", png(0, 12), Decoding::whole},
        {"png another chunk first", png(0, 13, "tEXt"), Decoding::whole},

        {"jpeg baseline", sequential, Decoding::rows},
        {"jpeg extended sequential", jpeg(frame(0xc1) + scan(3)), Decoding::rows},
        {"jpeg arithmetic sequential", jpeg(frame(0xc9) + scan(3)), Decoding::rows},
        {"jpeg grey", jpeg(frame(0xc0, 1) + scan(1)), Decoding::rows},
        {"jpeg progressive", jpeg(frame(0xc2) + scan(1)), Decoding::whole},
        {"jpeg progressive, scan of all", jpeg(frame(0xc2) + scan(3)), Decoding::whole},
        {"jpeg progressive arithmetic", jpeg(frame(0xca) + scan(3)), Decoding::whole},
        {"jpeg differential progressive", jpeg(frame(0xc6) + scan(3)), Decoding::whole},
        {"jpeg differential progressive arithmetic", jpeg(frame(0xce) + scan(3)), Decoding::whole},
        {"jpeg lossless", jpeg(frame(0xc3) + scan(3)), Decoding::whole},
        {"jpeg differential sequential", jpeg(frame(0xc5) + scan(3)), Decoding::whole},
        {"jpeg sequential, one component a scan", jpeg(frame(0xc0) + scan(1)), Decoding::whole},
        {"jpeg scan of no component", jpeg(frame(0xc0) + scan(0)), Decoding::whole},
        {"jpeg fill bytes and parameterless markers",
         soi + QByteArray("\xff\xff\xff", 3) + app0 + QByteArray("\xff\xd3\xff\x01", 4) + tables + frame(0xc0)
             + QByteArray("\xff\xff", 2) + scan(3).mid(1),
         Decoding::rows},
        {"jpeg arithmetic conditioning before its frame",
         jpeg(segment(0xcc, QByteArray("\x00\x10", 2)) + frame(0xc0) + scan(3)), Decoding::rows},
        {"jpeg a large segment passed over", soi + segment(0xe2, QByteArray(65533, '\xff')) + frame(0xc0) + scan(3),
         Decoding::rows},

        {"jpeg cut after its SOI", soi + QByteArray(6, '\0'), Decoding::whole},
        {"jpeg cut inside a segment", sequential.left(soi.size() + app0.size() + 8), Decoding::whole},
        {"jpeg a length past the end", soi + segment(0xe1, "Exif").left(4) + QByteArray("\xff\xff", 2),
         Decoding::whole},
        {"jpeg cut after its frame", soi + app0 + tables + frame(0xc0), Decoding::whole},
        {"jpeg cut inside its frame", soi + app0 + frame(0xc0).left(7), Decoding::whole},
        {"jpeg length 0", soi + QByteArray("\xff\xe0\x00\x00", 4) + frame(0xc0) + scan(3), Decoding::whole},
        {"jpeg length 1", soi + QByteArray("\xff\xe0\x00\x01", 4) + frame(0xc0) + scan(3), Decoding::whole},
        {"jpeg frame too short", jpeg(segment(0xc0, QByteArray(5, '\x08')) + scan(3)), Decoding::whole},
        {"jpeg scan too short", jpeg(frame(0xc0) + segment(0xda, {})), Decoding::whole},
        {"jpeg scan before any frame", jpeg(scan(3) + frame(0xc0)), Decoding::whole},
        {"jpeg two frames", jpeg(frame(0xc0) + frame(0xc0) + scan(3)), Decoding::whole},
        {"jpeg end before its scan", soi + app0 + QByteArray("\xff\xd9", 2) + frame(0xc0) + scan(3), Decoding::whole},
        {"jpeg a second SOI", soi + soi + frame(0xc0) + scan(3), Decoding::whole},
        {"jpeg bytes where a marker belongs", soi + app0 + QByteArray("\x00\x00", 2) + frame(0xc0) + scan(3),
         Decoding::whole},
        {"jpeg an escaped 0xFF where a marker belongs", soi + QByteArray("\xff\x00", 2) + frame(0xc0) + scan(3),
         Decoding::whole},
        {"jpeg segments past the bound", manySegments + frame(0xc0) + scan(3), Decoding::whole},
        {"jpeg fill bytes past the bound",
         soi + QByteArray(PictureHeader::maxJpegSteps + 1, '\xff') + frame(0xc0).mid(1) + scan(3), Decoding::whole},

        {"empty", {}, Decoding::whole},
        {"shorter than a signature", soi + "\xff\xe0", Decoding::whole},
        {"gif", QByteArray("GIF89a\x10\x00\x08\x00\x80\x00\x00", 13), Decoding::otherFormat},
        {"bmp", QByteArray("BM\x46\0\0\0\0\0\0\0\x36\0\0\0", 14), Decoding::otherFormat},
        {"svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"9\" height=\"9\"/>", Decoding::otherFormat},
    };
    for (const Case &c : cases)
        EXPECT_EQ(decodingOf(c.data), c.expected) << c.name;
}

// The reader that comes next reads from where the device was.
TEST(PictureHeader, LeavesTheDeviceWhereItWas)
{
    QBuffer buffer;
    buffer.setData(jpeg(frame(0xc2) + scan(1)));
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    ASSERT_TRUE(buffer.seek(3));
    EXPECT_EQ(PictureHeader::decoding(buffer), Decoding::whole);
    EXPECT_EQ(buffer.pos(), 3);
}
