// RLE8 and RLE4 decoding for the BMP reader.
#pragma once

#include <cstdint>
#include <span>

#include "picture/BmpImage.h"

namespace pixmill::bmp {

// Decodes RLE8 (bitCount 8) or RLE4 (bitCount 4) data into the indexed rows of `image`,
// which must be zero-filled and of that depth. Decoding starts at the bottom row and
// ends at the end-of-bitmap code, at the end of `data`, or when the position leaves the
// top of the picture. Pixels the data never reaches stay index 0; runs and deltas past
// the right edge or the top are dropped, so nothing is written outside the rows.
void DecodeBmpRle(std::span<const uint8_t> data, int bitCount, BmpImage& image);

}  // namespace pixmill::bmp
