#pragma once

#include <QIODevice>
#include <QSize>

#include <vector>

// What the header of a picture tells of how Qt's reader (Qt 6.4, its PNG reader over libpng
// and its JPEG reader over libjpeg) holds the picture while it decodes it, and so how many
// bytes showing it at a given size takes.
namespace PictureHeader {

enum class Format {
    // Neither PNG nor JPEG: its reader decodes it whole, at four bytes a pixel.
    other,
    png,
    jpeg,
    // A drawing (SVG), which its reader paints at the size asked. The header is not read for
    // it: the caller knows it by its reader.
    drawing,
    // A PNG or JPEG whose header is cut short or malformed, or that no reader decodes (a PNG
    // of a bit depth its colour type does not have, a JPEG frame of no height); anything
    // shorter than a PNG's signature.
    broken,
};

struct Png
{
    int colourType = 0; // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    int bitDepth = 0;
    bool interlaced = false;
    bool transparency = false; // a tRNS chunk before the pixels
};

// A component's sampling factors, 1 to 4 each way.
struct JpegComponent
{
    int horizontal = 1;
    int vertical = 1;
};

struct Jpeg
{
    // A sequential frame whose first scan interleaves all of its components: decoded a row of
    // blocks at a time. Any other (progressive, hierarchical, lossless, a scan per component)
    // makes the reader keep every block's coefficients until the last scan.
    bool rows = false;
    std::vector<JpegComponent> components;
};

struct Facts
{
    Format format = Format::broken;
    // The picture's size from a PNG's or JPEG's header; for another format its reader's.
    QSize size;
    Png png;
    Jpeg jpeg;
};

// Reads the header of the picture that starts at the beginning of `device` (random access):
// a PNG's chunks up to its pixels, at most `maxPngChunks` of them; a JPEG's segments up to
// its first scan, at most `maxJpegSteps` reads. The device's position is left where it was.
Facts read(QIODevice &device);

inline constexpr int maxPngChunks = 4096;
inline constexpr int maxJpegSteps = 4096;

// The most bytes the reader holds at once to show a picture of these facts at `shown` (its
// full size: not scaled): its decoded picture and the copies it is scaled through, or, where
// it scales while it reads, the rows it reads and the picture shown. A PNG of 8-bit RGB, RGBA
// or grey and alpha that is not interlaced is read at the size shown; any other PNG is decoded
// whole (palette, grey and 1-bit pictures at a byte or a bit a pixel, 16-bit ones at eight
// bytes, grey at two), and scaling it makes a copy of its own and one at four or eight bytes
// a pixel. A JPEG is decoded at the smallest eighth of its size (1/8 to 8/8) that is no
// smaller than shown, plus, unless it is read in rows, every coefficient. Another format is
// decoded whole at four bytes a pixel with room for a copy; a drawing at the size shown. The
// most there is for a broken header or an unknown size.
qint64 heldBytes(const Facts &facts, const QSize &shown);

// Whether the picture may be decoded within `budget` bytes: its held bytes are no more.
bool decodesWithin(const Facts &facts, const QSize &shown, qint64 budget);

} // namespace PictureHeader
