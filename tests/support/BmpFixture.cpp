/*
 * Builds BMP files byte by byte: MakeBmpFile sizes a zeroed buffer, writes the file and 40-byte
 * info headers and the colour table, then places each pixel through PutPixel. MakeBmpImage and
 * MakeSeededBmpFile build on it, and PatchLe16 and PatchLe32 let tests overwrite single fields
 * afterwards.
 */
#include "BmpFixture.h"

#include "picture/ByteOrder.h"

namespace pixmill::test {

namespace {

// Packs one pixel into a row; 1- and 4-bit values are ORed in, so the row must start zeroed, and a
// depth not listed writes nothing.
void PutPixel(uint8_t* row, int x, int bitCount, uint32_t value) {
    const size_t ux = static_cast<size_t>(x);
    switch (bitCount) {
        case 1:
            // The leftmost pixel takes the high bit: x = 10 goes to byte 1, bit 5.
            row[ux / 8] |= static_cast<uint8_t>((value & 1) << (7 - ux % 8));
            break;
        case 4:
            // Even x takes the high nibble: x = 3 is the low nibble of byte 1.
            row[ux / 2] |= static_cast<uint8_t>((value & 0x0F) << (ux % 2 == 0 ? 4 : 0));
            break;
        case 8:
            row[ux] = static_cast<uint8_t>(value);
            break;
        case 16:
            WriteLe16(row + 2 * ux, static_cast<uint16_t>(value));
            break;
        case 24:
            // Stored as blue, green, red, so 0x00RRGGBB goes low byte first.
            row[3 * ux] = static_cast<uint8_t>(value);
            row[3 * ux + 1] = static_cast<uint8_t>(value >> 8);
            row[3 * ux + 2] = static_cast<uint8_t>(value >> 16);
            break;
        case 32:
            WriteLe32(row + 4 * ux, value);
            break;
    }
}

}  // namespace

std::vector<uint8_t> MakeBmpFile(int width, int height, int bitCount,
                                 const std::vector<uint32_t>& palette, const PixelFunction& pixel) {
    const size_t stride = BmpImage::RowStride(width, bitCount);
    // Pixel data follows the header and the 4-byte colour entries: 16 entries put it at
    // kHeaderSize + 64.
    const size_t offBits = BmpImage::kHeaderSize + 4 * palette.size();
    std::vector<uint8_t> bytes(offBits + stride * static_cast<size_t>(height), 0);
    uint8_t* p = bytes.data();
    p[0] = 'B';
    p[1] = 'M';
    WriteLe32(p + BmpImage::bfSize, static_cast<uint32_t>(bytes.size()));
    WriteLe32(p + BmpImage::bfOffBits, static_cast<uint32_t>(offBits));
    WriteLe32(p + BmpImage::biSize, 40);
    WriteLe32(p + BmpImage::biWidth, static_cast<uint32_t>(width));
    // A positive height marks bottom-up rows, which is the order the loop below writes.
    WriteLe32(p + BmpImage::biHeight, static_cast<uint32_t>(height));
    WriteLe16(p + BmpImage::biPlanes, 1);
    WriteLe16(p + BmpImage::biBitCount, static_cast<uint16_t>(bitCount));
    WriteLe32(p + BmpImage::biSizeImage, static_cast<uint32_t>(stride * height));
    WriteLe32(p + BmpImage::biXPelsPerMeter, 2834);
    WriteLe32(p + BmpImage::biYPelsPerMeter, 2834);
    WriteLe32(p + BmpImage::biClrUsed, static_cast<uint32_t>(palette.size()));
    for (size_t i = 0; i < palette.size(); ++i) {
        // The reserved top byte of each entry is written as 0.
        WriteLe32(p + BmpImage::kHeaderSize + 4 * i, palette[i] & 0xFFFFFF);
    }
    for (int y = 0; y < height; ++y) {
        // y counts from the top, so with height 8 the row y = 0 is the last one stored.
        uint8_t* row = p + offBits + stride * static_cast<size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            PutPixel(row, x, bitCount, pixel(x, y));
        }
    }
    return bytes;
}

std::unique_ptr<BmpImage> MakeBmpImage(int width, int height, int bitCount,
                                       const std::vector<uint32_t>& palette,
                                       const PixelFunction& pixel) {
    return BmpImage::Adopt(MakeBmpFile(width, height, bitCount, palette, pixel));
}

void PatchLe16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value) {
    WriteLe16(bytes.data() + offset, value);
}

void PatchLe32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    WriteLe32(bytes.data() + offset, value);
}

std::vector<uint8_t> MakeSeededBmpFile(int width, int height, int bitCount, int seed) {
    std::vector<uint32_t> palette;
    // Only depths below 16 get a colour table, 2^bitCount entries spread by multiplying index plus
    // seed.
    for (int i = 0; bitCount < 16 && i < (1 << bitCount); ++i) {
        palette.push_back(0x3D1F07u * static_cast<uint32_t>(i + seed) & 0xFFFFFFu);
    }
    return MakeBmpFile(width, height, bitCount, palette, [seed](int x, int y) {
        // Unsigned: the product passes INT_MAX on the tall pictures.
        return static_cast<uint32_t>(x * 7 + y * 13 + seed) * 0x010305u & 0xFFFFFF;
    });
}

}  // namespace pixmill::test
