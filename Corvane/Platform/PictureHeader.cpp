#include "Platform/PictureHeader.h"

#include "Foundation/Saturating.h"

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>

namespace PictureHeader {
namespace {

const QByteArrayView pngSignature("\x89PNG\r\n\x1a\n", 8);
constexpr qint64 most = std::numeric_limits<qint64>::max();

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

bool allowedPngDepth(int colourType, int bitDepth)
{
    auto among = [bitDepth](std::initializer_list<int> depths) {
        return std::find(depths.begin(), depths.end(), bitDepth) != depths.end();
    };
    switch (colourType) {
    case 0:
        return among({1, 2, 4, 8, 16});
    case 3:
        return among({1, 2, 4, 8});
    case 2:
    case 4:
    case 6:
        return among({8, 16});
    default:
        return false;
    }
}

// IHDR comes first: its length (13), its type, width, height, bit depth, colour type,
// compression, filter and interlace method. Then the chunks up to the first IDAT: a palette
// picture needs its PLTE, and a tRNS of a picture without alpha gives it an alpha channel.
Facts pngFacts(QIODevice &device)
{
    Facts facts;
    const std::optional<QByteArray> header = bytesAt(device, 0, 33);
    if (!header || bigEndian(*header, 8, 4) != 13 || QByteArrayView(*header).sliced(12, 4) != "IHDR")
        return facts;
    const quint32 width = bigEndian(*header, 16, 4);
    const quint32 height = bigEndian(*header, 20, 4);
    Png png{quint8(header->at(25)), quint8(header->at(24)), header->at(28) == 1, false};
    if (width == 0 || height == 0 || width > quint32(std::numeric_limits<int>::max())
        || height > quint32(std::numeric_limits<int>::max()) || !allowedPngDepth(png.colourType, png.bitDepth)
        || header->at(26) != 0 || header->at(27) != 0 || quint8(header->at(28)) > 1)
        return facts;
    bool palette = false;
    qint64 at = 33;
    for (int chunk = 0; chunk < maxPngChunks; ++chunk) {
        const std::optional<QByteArray> start = bytesAt(device, at, 8);
        if (!start)
            return facts;
        const QByteArrayView type = QByteArrayView(*start).sliced(4, 4);
        if (type == "IDAT") {
            if (png.colourType == 3 && !palette)
                return facts;
            facts.format = Format::png;
            facts.size = QSize(int(width), int(height));
            facts.png = png;
            return facts;
        }
        if (type == "IEND")
            return facts;
        palette = palette || type == "PLTE";
        // A tRNS beside an alpha channel is passed over.
        png.transparency = png.transparency || (type == "tRNS" && (png.colourType & 4) == 0);
        at += 12 + qint64(bigEndian(*start, 0, 4));
    }
    return facts;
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
// except for TEM and RSTn, a length that counts itself, up to the first scan. The frame
// gives the size and each component's sampling; the decoder reads the picture row by row
// only for a sequential frame whose first scan interleaves all of its components. A scan
// before its frame, a second frame, or a header that ends or breaks before the first scan is
// broken.
Facts jpegFacts(QIODevice &device)
{
    Facts facts;
    qint64 at = 2;
    std::optional<quint8> frame;
    Jpeg jpeg;
    QSize size;
    for (int step = 0; step < maxJpegSteps; ++step) {
        const std::optional<QByteArray> marker = bytesAt(device, at, 2);
        if (!marker || quint8(marker->at(0)) != 0xff)
            return facts;
        const quint8 code = quint8(marker->at(1));
        if (code == 0xff) { // a fill byte
            ++at;
            continue;
        }
        at += 2;
        if (code == 0x01 || (code >= 0xd0 && code <= 0xd7))
            continue;
        if (code == 0x00 || code == 0xd8 || code == 0xd9)
            return facts;
        const std::optional<QByteArray> lengthBytes = bytesAt(device, at, 2);
        if (!lengthBytes)
            return facts;
        const quint32 length = bigEndian(*lengthBytes, 0, 2);
        if (length < 2)
            return facts;
        if (isFrame(code)) {
            // Precision, height, width, the number of components, then three bytes for each:
            // its identifier, its sampling factors and its quantisation table.
            const std::optional<QByteArray> body = length >= 8 ? bytesAt(device, at + 2, 6) : std::nullopt;
            if (!body || frame)
                return facts;
            frame = code;
            const int count = quint8(body->at(5));
            const std::optional<QByteArray> components =
                count > 0 && length >= quint32(8 + 3 * count) ? bytesAt(device, at + 8, 3 * count) : std::nullopt;
            size = QSize(int(bigEndian(*body, 3, 2)), int(bigEndian(*body, 1, 2)));
            if (!components || size.isEmpty())
                return facts;
            for (int c = 0; c < count; ++c) {
                const quint8 sampling = quint8(components->at(3 * c + 1));
                const JpegComponent component{sampling >> 4, sampling & 0x0f};
                if (component.horizontal < 1 || component.horizontal > 4 || component.vertical < 1
                    || component.vertical > 4)
                    return facts;
                jpeg.components.push_back(component);
            }
        } else if (code == 0xda) {
            const std::optional<QByteArray> body = length >= 3 ? bytesAt(device, at + 2, 1) : std::nullopt;
            if (!body || !frame)
                return facts;
            const int scanComponents = quint8(body->at(0));
            if (scanComponents == 0)
                return facts;
            jpeg.rows = isSequentialFrame(*frame) && scanComponents == int(jpeg.components.size());
            facts.format = Format::jpeg;
            facts.size = size;
            facts.jpeg = std::move(jpeg);
            return facts;
        }
        at += length;
    }
    return facts;
}

// A picture of `bits` a pixel as Qt holds it: each line padded to four bytes.
qint64 imageBytes(const QSize &size, int bits)
{
    if (size.isEmpty())
        return 0;
    const qint64 line = (qint64(size.width()) * bits + 31) / 32 * 4;
    return saturatingMul(line, size.height());
}

qint64 sum(std::initializer_list<qint64> parts)
{
    qint64 total = 0;
    for (qint64 part : parts)
        total = saturatingAdd(total, part);
    return total;
}

qint64 ceilDivide(qint64 value, qint64 by)
{
    return (value + by - 1) / by;
}

qint64 pngHeldBytes(const Facts &facts, const QSize &shown)
{
    const Png &png = facts.png;
    const QSize &full = facts.size;
    const bool scaled = shown != full;
    // 8-bit colour, or grey and alpha, not interlaced: read at the size shown, a row at a time
    // (Qt's three rows of up to sixteen bytes a pixel across the full width, libpng's two).
    if (scaled && png.bitDepth == 8 && png.colourType != 0 && png.colourType != 3 && !png.interlaced
        && shown.width() <= full.width() && shown.height() <= full.height())
        return sum({imageBytes(shown, 32), saturatingMul(full.width(), 32)});
    // Decoded whole, as Qt's reader stores it.
    const bool alpha = (png.colourType & 4) != 0 || png.transparency;
    int bits = 32;
    if (png.colourType == 0 || png.colourType == 3) {
        if (png.bitDepth == 1)
            bits = 1; // one bit, its colours in a table
        else if (png.bitDepth == 16 && png.colourType == 0)
            bits = png.transparency ? 64 : 16;
        else
            bits = 8; // grey levels or indices
    } else if (png.bitDepth == 16) {
        bits = 64;
    }
    const qint64 decoded = imageBytes(full, bits);
    if (!scaled)
        return decoded;
    // Scaled smoothly: the narrow pictures through a copy of their own and one at four bytes
    // a pixel (eight for 16-bit grey); a picture with alpha through its premultiplied copy.
    switch (bits) {
    case 1:
    case 8:
        return sum({decoded, decoded, imageBytes(full, 32), imageBytes(shown, 32)});
    case 16:
        return sum({decoded, decoded, imageBytes(full, 64), imageBytes(shown, 64)});
    default:
        return sum({decoded, alpha ? decoded : 0, imageBytes(shown, bits)});
    }
}

qint64 jpegHeldBytes(const Facts &facts, const QSize &shown)
{
    const QSize &full = facts.size;
    const std::vector<JpegComponent> &components = facts.jpeg.components;
    // libjpeg decodes at a scale of M/8, the smallest M (1 to 8) that keeps the picture at
    // least as large as shown each way.
    int eighths = 8;
    if (shown != full && !shown.isEmpty()) {
        const double factor = std::min(double(full.width()) / shown.width(), double(full.height()) / shown.height());
        eighths = std::clamp(int(std::ceil(8 / factor)), 1, 8);
    }
    const QSize decodedSize(int(ceilDivide(qint64(full.width()) * eighths, 8)),
                            int(ceilDivide(qint64(full.height()) * eighths, 8)));
    const bool grey = components.size() == 1;
    const qint64 decoded = imageBytes(decodedSize, grey ? 8 : 32);
    // Scaled from there: grey through a copy of its own and one at four bytes a pixel.
    const qint64 scaling = decodedSize == shown ? 0
                           : grey               ? sum({decoded, imageBytes(decodedSize, 32), imageBytes(shown, 32)})
                                                : imageBytes(shown, 32);
    int mostAcross = 1;
    int mostDown = 1;
    for (const JpegComponent &component : components) {
        mostAcross = std::max(mostAcross, component.horizontal);
        mostDown = std::max(mostDown, component.vertical);
    }
    qint64 working = 0;
    for (const JpegComponent &component : components) {
        // A component's blocks, rounded up to whole units of its sampling.
        const qint64 across = ceilDivide(ceilDivide(qint64(full.width()) * component.horizontal, mostAcross), 8);
        const qint64 down = ceilDivide(ceilDivide(qint64(full.height()) * component.vertical, mostDown), 8);
        const qint64 blocksAcross = ceilDivide(across, component.horizontal) * component.horizontal;
        const qint64 blocksDown = ceilDivide(down, component.vertical) * component.vertical;
        if (facts.jpeg.rows) {
            // A row of blocks of each component in each of its stages.
            working = saturatingAdd(working, saturatingMul(blocksAcross, 8 * 8 * component.vertical * 4));
        } else {
            // Every block's 64 coefficients of two bytes each.
            working = saturatingAdd(working, saturatingMul(saturatingMul(blocksAcross, blocksDown), 128));
        }
    }
    return sum({decoded, scaling, working});
}

} // namespace

Facts read(QIODevice &device)
{
    const qint64 position = device.pos();
    Facts facts;
    if (const std::optional<QByteArray> start = bytesAt(device, 0, 8)) {
        if (*start == pngSignature)
            facts = pngFacts(device);
        else if (quint8(start->at(0)) == 0xff && quint8(start->at(1)) == 0xd8)
            facts = jpegFacts(device);
        else
            facts.format = Format::other;
    }
    device.seek(position);
    return facts;
}

qint64 heldBytes(const Facts &facts, const QSize &shown)
{
    if (facts.size.isEmpty() || shown.isEmpty())
        return most;
    switch (facts.format) {
    case Format::png:
        return pngHeldBytes(facts, shown);
    case Format::jpeg:
        return jpegHeldBytes(facts, shown);
    case Format::drawing:
        return imageBytes(shown, 32);
    case Format::other:
        return sum(
            {imageBytes(facts.size, 32), imageBytes(facts.size, 32), shown != facts.size ? imageBytes(shown, 32) : 0});
    case Format::broken:
        break;
    }
    return most;
}

bool decodesWithin(const Facts &facts, const QSize &shown, qint64 budget)
{
    return heldBytes(facts, shown) <= budget;
}

} // namespace PictureHeader
