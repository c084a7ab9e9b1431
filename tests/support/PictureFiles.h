#pragma once

// Pictures written byte by byte, for the decoders' every case: PNGs of each colour type and
// bit depth, interlaced or not, with or without a transparency chunk (zlib deflates them), and
// baseline JPEGs of any size, which no writer of ours could hold whole. Each is of one colour.

#include <QByteArray>
#include <QString>

namespace PictureFiles {

// A colour of 8-bit samples (the support library has no Qt GUI).
struct Rgb
{
    int red = 0;
    int green = 0;
    int blue = 0;

    bool operator==(const Rgb &) const = default;
};

struct Png
{
    int width = 1;
    int height = 1;
    int colourType = 2; // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    int bitDepth = 8;
    bool interlaced = false;   // Adam7
    bool transparency = false; // a tRNS chunk, naming a colour the picture does not use
};

// The PNG of `fill` (its grey level for the grey types), or empty when deflate fails.
QByteArray png(const Png &picture, Rgb fill);
// The colour that a reader shows for every pixel of that PNG: `fill` as its samples keep it.
Rgb pngColour(const Png &picture, Rgb fill);

struct Jpeg
{
    int width = 1;
    int height = 1;
    bool grey = false; // one component; else YCbCr with the brightness sampled twice each way
};

// Writes the baseline JPEG of `fill` to `path` (sequential, one interleaved scan, Huffman coded,
// every block its colour and nothing else); false when the file cannot be written.
bool writeJpeg(const QString &path, const Jpeg &picture, Rgb fill);

// The icns holding `png` as its one icon.
QByteArray icns(const QByteArray &png);

// Writes `bytes` to `path`; false when it cannot.
bool writeFile(const QString &path, const QByteArray &bytes);

} // namespace PictureFiles
