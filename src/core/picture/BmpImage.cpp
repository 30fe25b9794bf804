/*
 * Builds, checks and reads the single-block BMP images. ShapeOf turns a requested width, height,
 * depth and colour count into checked sizes. Create zero-fills a block of that size and
 * WriteHeaders fills its 54 header bytes, while AdoptFile keeps bytes already laid out that way
 * and only rewrites their headers. Adopt accepts a block only after IsWellFormed recomputes the
 * expected size from the block's own header. The accessors read width, height, depth and colour
 * count back from the header on every call, since the class keeps no other copy of them.
 */
#include "picture/BmpImage.h"

#include <algorithm>
#include <string>

#include "picture/ByteOrder.h"
#include "picture/LargeBuffer.h"

namespace pixmill {

namespace {

bool IsSupportedBitCount(int bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Full colour-table size for a depth: 2^bits below 16 bits (8 bits gives 256), and 0 for
// direct-colour depths, which have no table.
int DefaultColorCount(int bits) {
    return bits < 16 ? 1 << bits : 0;
}

}  // namespace

Status CheckDimensions(int64_t width, int64_t height) {
    if (width <= 0 || height <= 0) {
        return Status::Error("invalid picture size " + std::to_string(width) + " x " +
                             std::to_string(height));
    }
    // Each side is checked against 32768 before the product is taken, so the product stays at most
    // 2^30 and cannot overflow; for example, 16384 x 8192 passes the side checks but its 2^27
    // pixels exceed kMaxPixels (2^26).
    if (width > kMaxDimension || height > kMaxDimension || width * height > kMaxPixels) {
        return Status::Error("picture too large (" + std::to_string(width) + " x " +
                             std::to_string(height) + "; the limit is " +
                             std::to_string(kMaxDimension) + " per side and " +
                             std::to_string(kMaxPixels) + " pixels)");
    }
    return Status::Ok();
}

size_t BmpImage::RowStride(int32_t width, int bitCount) {
    const uint64_t bitsPerRow = static_cast<uint64_t>(width) * static_cast<uint64_t>(bitCount);
    // Rounds the bits per row up to whole 32-bit words, then counts bytes: width 3 at 24 bits is
    // 72 bits, (72 + 31) / 32 = 3 words, so 12 bytes. The 64-bit product keeps a large width times
    // 32 bits from wrapping.
    return static_cast<size_t>((bitsPerRow + 31) / 32 * 4);
}

std::optional<BmpImage::BlockShape> BmpImage::ShapeOf(int32_t width, int32_t height, int bitCount,
                                                      int colors) {
    // A failed Status converts to false here, giving nullopt.
    if (!CheckDimensions(width, height) || !IsSupportedBitCount(bitCount)) return std::nullopt;
    // Depths of 16 and above carry no table, whatever the caller passed. Below 16, 0 means the
    // full table: at 4 bits that is 16 entries, so offBits = 54 + 64 = 118.
    if (bitCount >= 16) colors = 0;
    if (bitCount < 16 && colors == 0) colors = DefaultColorCount(bitCount);
    if (colors < 0 || colors > DefaultColorCount(bitCount)) return std::nullopt;
    const size_t imageSize = RowStride(width, bitCount) * static_cast<size_t>(height);
    return BlockShape{width,  height,    bitCount,
                      colors, imageSize, kHeaderSize + 4 * static_cast<size_t>(colors)};
}

void BmpImage::WriteHeaders(const BlockShape& shape, std::vector<uint8_t>& bytes) {
    uint8_t* p = bytes.data();
    // Clearing the header first leaves every field not written below at zero, including
    // compression (uncompressed) and biClrImportant. This matters for AdoptFile, whose bytes come
    // from a file.
    std::fill(p, p + kHeaderSize, uint8_t{0});
    p[bfType] = 'B';
    p[bfType + 1] = 'M';
    WriteLe32(p + bfSize, static_cast<uint32_t>(bytes.size()));
    WriteLe32(p + bfOffBits, static_cast<uint32_t>(shape.offBits));
    WriteLe32(p + biSize, kInfoHeaderSize);
    WriteLe32(p + biWidth, static_cast<uint32_t>(shape.width));
    // The height is stored positive, so the block is always bottom-up; Row depends on this.
    WriteLe32(p + biHeight, static_cast<uint32_t>(shape.height));
    WriteLe16(p + biPlanes, 1);
    WriteLe16(p + biBitCount, static_cast<uint16_t>(shape.bitCount));
    WriteLe32(p + biSizeImage, static_cast<uint32_t>(shape.imageSize));
    WriteLe32(p + biXPelsPerMeter, kPixelsPerMeter);
    WriteLe32(p + biYPelsPerMeter, kPixelsPerMeter);
    WriteLe32(p + biClrUsed, static_cast<uint32_t>(shape.colors));
}

std::unique_ptr<BmpImage> BmpImage::Create(int32_t width, int32_t height, int bitCount,
                                           int colors) {
    const std::optional<BlockShape> shape = ShapeOf(width, height, bitCount, colors);
    if (!shape) return nullptr;
    std::vector<uint8_t> bytes;
    ReserveLarge(bytes, shape->offBits + shape->imageSize);
    bytes.resize(shape->offBits + shape->imageSize, 0);
    WriteHeaders(*shape, bytes);
    return std::unique_ptr<BmpImage>(new BmpImage(std::move(bytes)));
}

std::unique_ptr<BmpImage> BmpImage::AdoptFile(std::vector<uint8_t> bytes, int32_t width,
                                              int32_t height, int bitCount, int colors) {
    const std::optional<BlockShape> shape = ShapeOf(width, height, bitCount, colors);
    // The size must match exactly. On a mismatch the moved-in vector is destroyed together with
    // the argument.
    if (!shape || bytes.size() != shape->offBits + shape->imageSize) return nullptr;
    WriteHeaders(*shape, bytes);
    auto image = std::unique_ptr<BmpImage>(new BmpImage(std::move(bytes)));
    // The reserved byte of each entry, as SetPaletteColor leaves it.
    for (int i = 0; i < shape->colors; ++i) {
        // Only the reserved bytes are reset; the blue, green and red bytes from the file stay as
        // they are.
        image->ColorTable()[4 * static_cast<size_t>(i) + 3] = 0;
    }
    return image;
}

bool BmpImage::IsWellFormed(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < kHeaderSize) return false;
    const uint8_t* p = bytes.data();
    const int32_t width = ReadLeS32(p + biWidth);
    const int32_t height = ReadLeS32(p + biHeight);
    const int bits = ReadLe16(p + biBitCount);
    // Width and height are read as signed values, so a negative (top-down) height fails
    // CheckDimensions.
    if (!CheckDimensions(width, height) || !IsSupportedBitCount(bits)) return false;
    uint32_t colors = 0;
    if (bits < 16) {
        colors = ReadLe32(p + biClrUsed);
        if (colors == 0) colors = static_cast<uint32_t>(DefaultColorCount(bits));
        if (colors > static_cast<uint32_t>(DefaultColorCount(bits))) return false;
    }
    const size_t imageSize = RowStride(width, bits) * static_cast<size_t>(height);
    // Both the stored biSizeImage and the total length must equal the values recomputed from the
    // header, so the block ends exactly after its last row.
    return ReadLe32(p + biSizeImage) == imageSize &&
           bytes.size() == kHeaderSize + 4 * size_t{colors} + imageSize;
}

std::unique_ptr<BmpImage> BmpImage::Adopt(std::vector<uint8_t> bytes) {
    if (!IsWellFormed(bytes)) return nullptr;
    return std::unique_ptr<BmpImage>(new BmpImage(std::move(bytes)));
}

int32_t BmpImage::Width() const {
    return ReadLeS32(Data() + biWidth);
}
int32_t BmpImage::Height() const {
    return ReadLeS32(Data() + biHeight);
}
int BmpImage::BitCount() const {
    return ReadLe16(Data() + biBitCount);
}

int BmpImage::ColorCount() const {
    const int bits = BitCount();
    if (bits >= 16) return 0;
    const uint32_t used = ReadLe32(Data() + biClrUsed);
    // A stored 0 means the full 2^bits table, matching what ShapeOf and IsWellFormed accept.
    return used != 0 ? static_cast<int>(used) : DefaultColorCount(bits);
}

uint8_t* BmpImage::Row(int32_t y) {
    // Rows are stored bottom row first, so picture row 0 sits at Stride * (Height - 1) and the
    // last picture row sits at Bits(). y must lie in [0, Height).
    return Bits() + Stride() * static_cast<size_t>(Height() - 1 - y);
}

const uint8_t* BmpImage::Row(int32_t y) const {
    return Bits() + Stride() * static_cast<size_t>(Height() - 1 - y);
}

void BmpImage::SetPaletteColor(int index, uint32_t rgb) {
    uint8_t* entry = ColorTable() + 4 * static_cast<size_t>(index);
    entry[0] = static_cast<uint8_t>(rgb);
    entry[1] = static_cast<uint8_t>(rgb >> 8);
    entry[2] = static_cast<uint8_t>(rgb >> 16);
    entry[3] = 0;
}

}  // namespace pixmill
