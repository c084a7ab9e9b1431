#include "Platform/PictureHeader.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace PictureHeader {
namespace {

const QByteArrayView pngSignature("\x89PNG\r\n\x1a\n", 8);

// `count` bytes at `at`, or nothing when the device holds fewer there.
std::optional<QByteArray> bytesAt(QIODevice &device, qint64 at, qint64 count)
{
    if (at + count > device.size() || !device.seek(at))
        return std::nullopt;
    QByteArray bytes = device.read(count);
    if (bytes.size() != count)
        return std::nullopt;
    return bytes;
}

quint32 bigEndian(const QByteArray &bytes, qsizetype at, int width)
{
    quint32 value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

// IHDR comes first: its length (13), its type, width, height, bit depth, colour type,
// compression, filter, and the interlace method at byte 28 of the file.
Decoding pngDecoding(QIODevice &device)
{
    const std::optional<QByteArray> header = bytesAt(device, 0, 29);
    if (!header || bigEndian(*header, 8, 4) != 13 || QByteArrayView(*header).sliced(12, 4) != "IHDR")
        return Decoding::whole;
    return header->at(28) == 0 ? Decoding::rows : Decoding::whole;
}

bool isFrame(quint8 code)
{
    // SOF0 to SOF15 but DHT (C4), JPG (C8) and DAC (CC), which share the range.
    return code >= 0xc0 && code <= 0xcf && code != 0xc4 && code != 0xc8 && code != 0xcc;
}

// Baseline and extended sequential DCT frames, Huffman or arithmetic coded.
bool isSequentialFrame(quint8 code)
{
    return code == 0xc0 || code == 0xc1 || code == 0xc9;
}

// The segments after SOI, each a marker (0xFF, any number of fill bytes 0xFF, a code) and,
// except for TEM and RSTn, a length that counts itself. The decoder reads the picture row by
// row only for a sequential frame whose first scan interleaves all of its components; any
// other frame, a scan before its frame, a second frame, or a header that ends or breaks
// before the first scan means the whole picture.
Decoding jpegDecoding(QIODevice &device)
{
    qint64 at = 2;
    std::optional<quint8> frame;
    int frameComponents = 0;
    for (int step = 0; step < maxJpegSteps; ++step) {
        const std::optional<QByteArray> marker = bytesAt(device, at, 2);
        if (!marker || quint8(marker->at(0)) != 0xff)
            return Decoding::whole;
        const quint8 code = quint8(marker->at(1));
        if (code == 0xff) { // a fill byte
            ++at;
            continue;
        }
        at += 2;
        if (code == 0x01 || (code >= 0xd0 && code <= 0xd7))
            continue;
        if (code == 0x00 || code == 0xd8 || code == 0xd9)
            return Decoding::whole;
        const std::optional<QByteArray> lengthBytes = bytesAt(device, at, 2);
        if (!lengthBytes)
            return Decoding::whole;
        const quint32 length = bigEndian(*lengthBytes, 0, 2);
        if (length < 2)
            return Decoding::whole;
        if (isFrame(code)) {
            // Precision, height, width, then the number of components.
            const std::optional<QByteArray> body = length >= 8 ? bytesAt(device, at + 2, 6) : std::nullopt;
            if (!body || frame)
                return Decoding::whole;
            frame = code;
            frameComponents = quint8(body->at(5));
        } else if (code == 0xda) {
            const std::optional<QByteArray> body = length >= 3 ? bytesAt(device, at + 2, 1) : std::nullopt;
            if (!body || !frame || !isSequentialFrame(*frame))
                return Decoding::whole;
            const int scanComponents = quint8(body->at(0));
            return scanComponents > 0 && scanComponents == frameComponents ? Decoding::rows : Decoding::whole;
        }
        at += length;
    }
    return Decoding::whole;
}

} // namespace

Decoding decoding(QIODevice &device)
{
    const qint64 position = device.pos();
    Decoding result = Decoding::whole;
    if (const std::optional<QByteArray> start = bytesAt(device, 0, 8)) {
        if (*start == pngSignature)
            result = pngDecoding(device);
        else if (quint8(start->at(0)) == 0xff && quint8(start->at(1)) == 0xd8)
            result = jpegDecoding(device);
        else
            result = Decoding::otherFormat;
    }
    device.seek(position);
    return result;
}

} // namespace PictureHeader
