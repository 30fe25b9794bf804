// The standard 24-bit layout that every edit produces: blue, green, red per pixel, rows
// padded to 4 bytes with zeros, bottom row stored first. One builder makes blocks of it from
// any picture, whatever its depth, for all the edits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/Status.h"
#include "picture/BmpImage.h"

namespace pixmill {

// Writes 0x00RRGGBB as the pixel x of a 24-bit stored row; the top byte is dropped.
inline void PutColor24(uint8_t* row, int x, uint32_t rgb) {
    uint8_t* pixel = row + 3 * static_cast<size_t>(x);
    pixel[0] = static_cast<uint8_t>(rgb);
    pixel[1] = static_cast<uint8_t>(rgb >> 8);
    pixel[2] = static_cast<uint8_t>(rgb >> 16);
}

// Where the pixel (X, Y) of a built picture comes from in its source:
// (X >> xShift, yStep * Y + yOffset), y from the top.
struct SourceMap {
    int xShift = 0;
    int yStep = 1;
    int yOffset = 0;
};

// The colour a built pixel at (x, y) gets from its source pixel's colour.
using ColourRule = uint32_t (*)(uint32_t colour, int x, int y);

inline uint32_t SameColour(uint32_t colour, int /*x*/, int /*y*/) {
    return colour;
}

// Builds a new standard 24-bit block of width x height from the colours of `source` as
// GetPixel reads them (palette colours resolved, 16-bit pictures black), through `rule`.
// A size beyond the loader's limits is refused and `result` left alone. May throw
// std::bad_alloc.
Status BuildStandard24(const BmpImage& source, int64_t width, int64_t height, SourceMap map,
                       ColourRule rule, std::unique_ptr<BmpImage>& result);

}  // namespace pixmill
