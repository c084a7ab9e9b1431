/*
 * Encodes pictures of a single colour as PNG or JPEG by hand, using zlib only for compression and
 * checksums. For a PNG, one row is built per pass and fed repeatedly to Deflater, and the result
 * is wrapped in chunks; pngColour tells which colour that file should show. writeJpeg sends
 * Huffman codes through ScanBits and writes the scan in portions, so large pictures need little
 * memory. PNG bytes can be wrapped by icns or stored with writeFile.
 */
#include "support/PictureFiles.h"

#include <QFile>

#include <zlib.h>

#include <array>
#include <span>

namespace PictureFiles {
namespace {

// Puts the highest byte first: the value 258 in two bytes becomes 01 02. Bits above the chosen
// width are dropped.
QByteArray bigEndian(quint32 value, int width = 4)
{
    QByteArray bytes;
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xff));
    return bytes;
}

QByteArray pngChunk(const char *type, const QByteArray &data)
{
    // The checksum covers the type and the data, while the length field counts the data alone.
    const QByteArray typed = QByteArray(type) + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size()));
    return bigEndian(quint32(data.size())) + typed + bigEndian(quint32(crc));
}

int channels(int colourType)
{
    switch (colourType) {
    case 2:
        return 3;
    case 4:
        return 2;
    case 6:
        return 4;
    default:
        return 1;
    }
}

// Its brightness, as Qt weighs it.
int greyOf(Rgb fill)
{
    // The weights add up to 32, so a fill with three equal parts keeps its value exactly.
    return (fill.red * 11 + fill.green * 16 + fill.blue * 5) / 32;
}

// The fill's grey level at a depth below 8 bits.
int level(Rgb fill, int bitDepth)
{
    const int top = (1 << bitDepth) - 1;
    // Adding 127 rounds to the nearest level. Grey 128 at 2 bits gives (128 * 3 + 127) / 255 = 2.
    return (greyOf(fill) * top + 127) / 255;
}

// The samples of one pixel, each as wide as the depth (one or two bytes), for 8 and 16 bits.
QByteArray pixelBytes(const Png &picture, Rgb fill)
{
    std::array<int, 4> samples{};
    switch (picture.colourType) {
    case 0:
        samples = {greyOf(fill)};
        break;
    case 2:
        samples = {fill.red, fill.green, fill.blue};
        break;
    case 3:
        samples = {0}; // the palette's first entry
        break;
    case 4:
        samples = {greyOf(fill), 255};
        break;
    default:
        samples = {fill.red, fill.green, fill.blue, 255};
        break;
    }
    QByteArray bytes;
    for (int i = 0; i < channels(picture.colourType); ++i) {
        // Multiplying by 257 repeats the byte in both halves, so 255 becomes 65535 and 0x80
        // becomes 0x8080.
        if (picture.bitDepth == 16)
            bytes += bigEndian(quint32(samples[size_t(i)] * 257), 2);
        else
            bytes += char(samples[size_t(i)]);
    }
    return bytes;
}

// One row of `width` pixels of a pass, after its filter byte (None).
QByteArray row(const Png &picture, Rgb fill, int width)
{
    QByteArray bytes(1, '\0');
    if (picture.bitDepth >= 8) {
        const QByteArray pixel = pixelBytes(picture, fill);
        bytes.reserve(1 + qsizetype(width) * pixel.size());
        for (int x = 0; x < width; ++x)
            bytes += pixel;
        return bytes;
    }
    // Samples narrower than a byte, packed from the high bits; the pattern repeats every byte.
    const int value = picture.colourType == 3 ? 0 : level(fill, picture.bitDepth);
    // Fills one byte with copies of the sample: level 2 at 2 bits packs to 10101010.
    int packed = 0;
    for (int bit = 0; bit < 8; bit += picture.bitDepth)
        packed = (packed << picture.bitDepth) | value;
    // The row is rounded up to whole bytes. Five pixels at 2 bits need 10 bits, so (10 + 7) / 8 =
    // 2 bytes, and the spare bits at the end do not belong to a pixel.
    bytes += QByteArray(int((qint64(width) * picture.bitDepth + 7) / 8), char(packed));
    return bytes;
}

// Names a transparent colour that the picture does not contain, so a file can carry the chunk and
// still show its fill fully opaque. Colour types 4 and 6 have an alpha sample in each pixel and
// get no chunk.
QByteArray transparencyChunk(const Png &picture, Rgb fill)
{
    if (!picture.transparency)
        return {};
    const int top = picture.bitDepth == 16 ? 65535 : (1 << picture.bitDepth) - 1;
    switch (picture.colourType) {
    case 0: {
        const int grey = picture.bitDepth >= 8 ? greyOf(fill) : level(fill, picture.bitDepth);
        const int scaled = picture.bitDepth == 16 ? grey * 257 : grey;
        // The neighbouring level below is marked clear. Level 0 has none below, so the highest
        // level is taken instead.
        return pngChunk("tRNS", bigEndian(quint32(scaled == 0 ? top : scaled - 1), 2));
    }
    case 2: {
        // Changing red by one is enough, since a pixel is clear only when all three samples match.
        const int red = fill.red == 0 ? 1 : fill.red - 1;
        const int scale = picture.bitDepth == 16 ? 257 : 1;
        return pngChunk("tRNS", bigEndian(quint32(red * scale), 2) + bigEndian(quint32(fill.green * scale), 2)
                                    + bigEndian(quint32(fill.blue * scale), 2));
    }
    case 3:
        return pngChunk("tRNS", QByteArray("\xff\x00", 2)); // the unused second entry is clear
    default:
        return {};
    }
}

// Collects a zlib stream piece by piece. A failure, including one at initialisation, stays
// recorded in m_good and makes finish return nothing. Copying is barred because zlib's internal
// state belongs to this one stream object.
class Deflater
{
public:
    Deflater() { m_good = deflateInit(&m_stream, Z_BEST_SPEED) == Z_OK; }
    ~Deflater() { deflateEnd(&m_stream); }
    Deflater(const Deflater &) = delete;
    Deflater &operator=(const Deflater &) = delete;

    void add(const QByteArray &bytes, int flush = Z_NO_FLUSH)
    {
        m_stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
        m_stream.avail_in = uInt(bytes.size());
        int result = Z_OK;
        do {
            char out[1 << 16];
            m_stream.next_out = reinterpret_cast<Bytef *>(out);
            m_stream.avail_out = sizeof out;
            // A full output buffer may mean that more is waiting, so the loop goes on until room
            // is left over. By then the input has been consumed, and the stream keeps no need of
            // the caller's bytes. When finishing, it runs on to the end of the stream.
            result = deflate(&m_stream, flush);
            // Only a stream error counts as failure. A further call after an exactly filled buffer
            // may report that it had nothing to do, which is harmless.
            m_good = m_good && result != Z_STREAM_ERROR;
            m_out.append(out, qsizetype(sizeof out - m_stream.avail_out));
        } while (m_good && (m_stream.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END)));
    }

    // Everything deflated; empty when deflate failed.
    QByteArray finish()
    {
        add({}, Z_FINISH);
        return m_good ? m_out : QByteArray();
    }

private:
    z_stream m_stream{};
    QByteArray m_out;
    bool m_good = false;
};

// A bit stream of a JPEG's scan: high bits first, a 0x00 after every 0xFF.
class ScanBits
{
public:
    void put(quint32 code, int length)
    {
        for (int i = length - 1; i >= 0; --i) {
            m_byte = (m_byte << 1) | ((code >> i) & 1);
            if (++m_filled == 8) {
                bytes += char(m_byte);
                // In scan data 0xFF begins a marker, so a zero byte after it tells the decoder
                // that it is plain data.
                if (m_byte == 0xff)
                    bytes += '\0';
                m_byte = 0;
                m_filled = 0;
            }
        }
    }
    // Pads the last byte with 1 bits.
    void finish()
    {
        // put sets m_filled back to 0 when the byte is complete, which ends the loop. On a byte
        // boundary nothing is added.
        while (m_filled != 0)
            put(1, 1);
    }

    // Holds complete bytes only. The caller may write them out and clear them at any point,
    // because the unfinished byte is kept apart in m_byte.
    QByteArray bytes;

private:
    quint32 m_byte = 0;
    int m_filled = 0;
};

QByteArray segment(quint8 code, const QByteArray &body)
{
    // The stored length includes its own two bytes but not the marker, so a body of 65 bytes is
    // given as 67.
    return QByteArray(1, '\xff') + char(code) + bigEndian(quint32(body.size() + 2), 2) + body;
}

struct HuffmanCode
{
    quint32 bits = 0;
    int length = 0;
};

// The canonical codes of a table given as its count of codes of each length 1 to 16.
std::array<HuffmanCode, 12> canonicalCodes(const std::array<quint8, 16> &counts)
{
    std::array<HuffmanCode, 12> codes{};
    quint32 code = 0;
    size_t symbol = 0;
    for (int length = 1; length <= 16; ++length) {
        // Codes of one length count upwards, and a zero bit is appended on moving to the next
        // length. The counts 0, 1, 5 give 00, then 010 to 110, and the next code is 1110. Symbols
        // are numbered in the same order.
        for (int i = 0; i < counts[size_t(length - 1)] && symbol < codes.size(); ++i)
            codes[symbol++] = {code++, length};
        code <<= 1;
    }
    return codes;
}

// The usual tables for the difference of DC values (categories 0 to 11).
constexpr std::array<quint8, 16> luminanceDc{0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
// These counts add up to 12, as the luminance ones do: one code for each category, matching the
// array in canonicalCodes and the 12 symbols writeJpeg lists.
constexpr std::array<quint8, 16> chrominanceDc{0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0};
// The AC table holds one code, "0", for the end of a block.
constexpr std::array<quint8, 16> endOfBlockOnly{1};

} // namespace

QByteArray png(const Png &picture, Rgb fill)
{
    struct Pass
    {
        // The first pixel of the pass and the steps to the next one across and down.
        int x, y, dx, dy;
    };
    constexpr Pass whole[] = {{0, 0, 1, 1}};
    constexpr Pass adam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                              {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    Deflater deflater;
    for (const Pass &pass : picture.interlaced ? std::span<const Pass>(adam7) : std::span<const Pass>(whole)) {
        // Counts the pixels of the pass in a line, rounded up. For the pass starting at x = 4 with
        // step 8, a width of 5 gives (5 - 4 + 7) / 8 = 1, and a width of 4 gives 0.
        const int width = (picture.width - pass.x + pass.dx - 1) / pass.dx;
        const int height = (picture.height - pass.y + pass.dy - 1) / pass.dy;
        // A pass without pixels adds nothing to the stream, not even filter bytes.
        if (width <= 0 || height <= 0)
            continue;
        const QByteArray bytes = row(picture, fill, width);
        for (int y = 0; y < height; ++y)
            deflater.add(bytes);
    }
    const QByteArray pixels = deflater.finish();
    if (pixels.isEmpty())
        return {};
    const QByteArray header = bigEndian(quint32(picture.width)) + bigEndian(quint32(picture.height))
                              + char(picture.bitDepth) + char(picture.colourType) + QByteArray(2, '\0')
                              + char(picture.interlaced ? 1 : 0);
    QByteArray file = QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header);
    if (picture.colourType == 3) {
        QByteArray palette = QByteArray(1, char(fill.red)) + char(fill.green) + char(fill.blue);
        // The remaining entries are black, so the palette has every index the depth allows: at 2
        // bits, three more entries or 9 bytes. Pixels use only entry 0.
        palette += QByteArray(3 * ((1 << picture.bitDepth) - 1), '\0');
        file += pngChunk("PLTE", palette);
    }
    // The order matters: transparency has to follow the palette it refers to and come before the
    // pixel data.
    return file + transparencyChunk(picture, fill) + pngChunk("IDAT", pixels) + pngChunk("IEND", {});
}

Rgb pngColour(const Png &picture, Rgb fill)
{
    if (picture.colourType == 3 || picture.colourType == 2 || picture.colourType == 6)
        return fill;
    if (picture.bitDepth >= 8)
        return {greyOf(fill), greyOf(fill), greyOf(fill)};
    // Goes through the same rounding as the stored samples and scales back up: grey 128 at 2 bits
    // is stored as 2 and shows as 2 * 255 / 3 = 170.
    const int grey = level(fill, picture.bitDepth) * 255 / ((1 << picture.bitDepth) - 1);
    return {grey, grey, grey};
}

bool writeJpeg(const QString &path, const Jpeg &picture, Rgb fill)
{
    QFile file(path);
    // The frame header stores each side in 16 bits, hence the limit. Sizes are checked before
    // opening, so a refused picture does not truncate an existing file.
    if (picture.width < 1 || picture.height < 1 || picture.width > 65535 || picture.height > 65535
        || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Each block's DC coefficient is eight times its level about 128; the quantisers are 1.
    const double y = 0.299 * fill.red + 0.587 * fill.green + 0.114 * fill.blue;
    const double cb = 128 - 0.168736 * fill.red - 0.331264 * fill.green + 0.5 * fill.blue;
    const double cr = 128 + 0.5 * fill.red - 0.418688 * fill.green - 0.081312 * fill.blue;
    // Levels are centred on 128 before scaling. Black has y = 0 and gives -1024, the largest size
    // that occurs, which still fits category 11, the last one in the tables.
    const std::array<int, 3> dc{int((y - 128) * 8), int((cb - 128) * 8), int((cr - 128) * 8)};
    const int components = picture.grey ? 1 : 3;

    QByteArray head("\xff\xd8", 2);
    // Table 0 holds 64 quantisers of 1, so coefficients are stored unscaled. Every component
    // refers to it.
    head += segment(0xdb, QByteArray(1, '\0') + QByteArray(64, '\x01'));
    QByteArray frame = QByteArray(1, '\x08') + bigEndian(quint32(picture.height), 2)
                       + bigEndian(quint32(picture.width), 2) + char(components);
    // In colour, the first component is sampled twice as densely in both directions (0x22), so
    // each 16 by 16 unit has four of its blocks and one of each other component. Grey uses single
    // 8 by 8 blocks.
    for (int c = 0; c < components; ++c)
        frame += QByteArray(1, char(c + 1)) + char(c == 0 && !picture.grey ? 0x22 : 0x11) + '\0';
    head += segment(0xc0, frame);
    // The type, 0 for DC and 1 for AC, goes in the high half of the byte and the table number in
    // the low half. Symbols are listed from 0 upwards, the order canonicalCodes numbers them in.
    auto table = [&](int type, int id, const std::array<quint8, 16> &counts, int symbols) {
        QByteArray body =
            QByteArray(1, char(type << 4 | id)) + QByteArray(reinterpret_cast<const char *>(counts.data()), 16);
        for (int s = 0; s < symbols; ++s)
            body += char(s);
        head += segment(0xc4, body);
    };
    table(0, 0, luminanceDc, 12);
    table(0, 1, chrominanceDc, 12);
    table(1, 0, endOfBlockOnly, 1);
    table(1, 1, endOfBlockOnly, 1);
    QByteArray scan(1, char(components));
    // The component numbers repeat those of the frame. The first component uses the tables with
    // number 0, the others those with number 1.
    for (int c = 0; c < components; ++c)
        scan += QByteArray(1, char(c + 1)) + char(c == 0 ? 0x00 : 0x11);
    head += segment(0xda, scan + QByteArray("\x00\x3f\x00", 3));
    if (file.write(head) != head.size())
        return false;

    const std::array<std::array<HuffmanCode, 12>, 2> dcCodes{canonicalCodes(luminanceDc),
                                                             canonicalCodes(chrominanceDc)};
    const int mcuSide = picture.grey ? 8 : 16;
    // Units at the right and bottom edges count as whole ones: a colour picture of 17 by 16 needs
    // 2 * 1 = 2.
    const qint64 mcus = qint64((picture.width + mcuSide - 1) / mcuSide) * ((picture.height + mcuSide - 1) / mcuSide);
    std::array<int, 3> previous{};
    ScanBits bits;
    for (qint64 m = 0; m < mcus; ++m) {
        for (int c = 0; c < components; ++c) {
            const int blocks = c == 0 && !picture.grey ? 4 : 1;
            for (int b = 0; b < blocks; ++b) {
                // Only the first block of a component carries its level. After that the difference
                // is 0, which takes the code for category 0 and no further bits.
                const int difference = dc[size_t(c)] - previous[size_t(c)];
                previous[size_t(c)] = dc[size_t(c)];
                const int magnitude = difference < 0 ? -difference : difference;
                int category = 0;
                // Finds how many bits the magnitude needs: 0 gives 0, 5 gives 3 and 1024 gives 11.
                while (magnitude >> category)
                    ++category;
                const HuffmanCode code = dcCodes[c == 0 ? 0 : 1][size_t(category)];
                bits.put(code.bits, code.length);
                // Negative differences are shifted into the lower half of the category's range.
                // For -1024 in category 11 the bits are -1024 + 2048 - 1 = 1023, whose leading 0
                // marks the sign.
                if (category > 0)
                    bits.put(quint32(difference >= 0 ? difference : difference + (1 << category) - 1), category);
                bits.put(0, 1); // end of block
            }
        }
        // Writes out about every mebibyte so that the buffer stays small however large the picture
        // is.
        if (bits.bytes.size() > (1 << 20)) {
            if (file.write(bits.bytes) != bits.bytes.size())
                return false;
            bits.bytes.clear();
        }
    }
    bits.finish();
    // The end marker is appended after padding and directly to the bytes, because put would add a
    // zero after its 0xFF.
    bits.bytes += QByteArray("\xff\xd9", 2);
    return file.write(bits.bytes) == bits.bytes.size();
}

QByteArray icns(const QByteArray &png)
{
    // Both sizes include their own 8 byte header: a PNG of 100 bytes gives an element of 108 and a
    // file of 116.
    const QByteArray element = "ic10" + bigEndian(quint32(8 + png.size())) + png;
    return "icns" + bigEndian(quint32(8 + element.size())) + element;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Empty input, which is what png returns on failure, is refused before opening, so an existing
    // file keeps its content. The folder must already exist.
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(bytes) == bytes.size();
}

} // namespace PictureFiles
