// Header parsing for the BMP reader: turns the file header, the info header (in any of
// its sizes) and the bit-field masks into one description of the picture and of where its
// colour table and pixel data lie in the file. Every offset it hands out has been checked
// against the file size, so the reader can copy without further bounds arithmetic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/Status.h"

namespace pixmill::bmp {

enum class PixelEncoding { Raw, Rle8, Rle4, BitFields };

// Bit-field masks of a 16- or 32-bit picture; a zero mask means the channel is absent.
// 16-bit pictures without bit fields get the 5-5-5 default, so their masks always say
// where the channels are.
struct ChannelMasks {
    uint32_t red = 0;
    uint32_t green = 0;
    uint32_t blue = 0;
    uint32_t alpha = 0;
};

struct BmpLayout {
    int32_t width = 0;
    int32_t height = 0;    // always positive
    bool topDown = false;  // rows stored top row first (negative biHeight)
    int bitCount = 0;
    PixelEncoding encoding = PixelEncoding::Raw;
    ChannelMasks masks;  // bit fields, and 16-bit pictures (see above)
    size_t colorTableOffset = 0;
    size_t paletteEntrySize = 4;  // 3 in OS/2 1.x files
    int colorCount = 0;           // entries to read; 0 at 16 bits and more
    size_t pixelOffset = 0;
    size_t pixelBytes = 0;  // uncompressed: all rows; RLE: the compressed data
};

// Reads and checks the headers. On failure the message names the cause.
Status ParseBmpLayout(std::span<const uint8_t> file, BmpLayout& layout);

}  // namespace pixmill::bmp
