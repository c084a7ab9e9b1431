#pragma once

#include <QIODevice>

// What the header of a PNG or JPEG tells of how its decoder holds the picture: row by row,
// so that a reader can scale it while it reads, or whole before it can be scaled at all.
namespace PictureHeader {

enum class Decoding {
    // Neither PNG nor JPEG: its header tells nothing here.
    otherFormat,
    // A PNG that is not interlaced, or a JPEG of one sequential scan holding every component.
    rows,
    // An interlaced PNG; a progressive, hierarchical, lossless or multi-scan JPEG; a PNG or JPEG
    // whose header is cut short or malformed; anything shorter than a PNG's signature.
    whole,
};

// Reads the header of the picture that starts at the beginning of `device` (random access):
// a JPEG's segments up to its first scan, at most `maxJpegSteps` reads. The device's position
// is left where it was.
Decoding decoding(QIODevice &device);

inline constexpr int maxJpegSteps = 4096;

} // namespace PictureHeader
