#include "picture/BmpReader.h"

#include <bit>
#include <cstring>

#include "picture/BmpHeader.h"
#include "picture/BmpRle.h"
#include "picture/ByteOrder.h"

namespace pixmill {

namespace {

using bmp::BmpLayout;
using bmp::PixelEncoding;

// Palette entries are B, G, R (then a reserved byte, except in OS/2 1.x files).
void CopyColorTable(std::span<const uint8_t> file, const BmpLayout& layout, BmpImage& image) {
    const uint8_t* entry = file.data() + layout.colorTableOffset;
    for (int i = 0; i < layout.colorCount; ++i, entry += layout.paletteEntrySize) {
        image.SetPaletteColor(i, entry[0] | (uint32_t{entry[1]} << 8) | (uint32_t{entry[2]} << 16));
    }
}

// Picture row (0 = top) that the n-th row stored in the file holds.
int32_t PictureRow(const BmpLayout& layout, int32_t storedRow) {
    return layout.topDown ? storedRow : layout.height - 1 - storedRow;
}

// Rows already in the block's format: copied as they are, turned bottom-up if needed.
void CopyRows(std::span<const uint8_t> file, const BmpLayout& layout, BmpImage& image) {
    const size_t stride = image.Stride();
    const uint8_t* source = file.data() + layout.pixelOffset;
    for (int32_t n = 0; n < layout.height; ++n, source += stride) {
        std::memcpy(image.Row(PictureRow(layout, n)), source, stride);
    }
}

// One bit-field channel scaled to 8 bits: an n-bit value v becomes round(v * 255 /
// (2^n - 1)); a missing channel (zero mask) reads 0.
class ChannelScaler {
  public:
    explicit ChannelScaler(uint32_t mask)
        : m_mask(mask),
          m_shift(mask != 0 ? std::countr_zero(mask) : 0),
          m_max(mask != 0 ? (uint64_t{1} << std::bit_width(mask >> m_shift)) - 1 : 0) {}

    uint32_t Scale(uint32_t word) const {
        if (m_max == 0) return 0;
        const uint64_t value = (word & m_mask) >> m_shift;
        return static_cast<uint32_t>((value * 510 + m_max) / (2 * m_max));
    }

  private:
    uint32_t m_mask;
    int m_shift;
    uint64_t m_max;
};

// 32-bit pixels with arbitrary masks become the standard word: blue in bits 0-7, green
// 8-15, red 16-23, alpha 24-31.
void ConvertBitFieldRows(std::span<const uint8_t> file, const BmpLayout& layout, BmpImage& image) {
    const ChannelScaler red(layout.masks.red);
    const ChannelScaler green(layout.masks.green);
    const ChannelScaler blue(layout.masks.blue);
    const ChannelScaler alpha(layout.masks.alpha);
    const size_t stride = image.Stride();
    const uint8_t* source = file.data() + layout.pixelOffset;
    for (int32_t n = 0; n < layout.height; ++n, source += stride) {
        uint8_t* row = image.Row(PictureRow(layout, n));
        for (size_t x = 0; x < static_cast<size_t>(layout.width); ++x) {
            const uint32_t word = ReadLe32(source + 4 * x);
            WriteLe32(row + 4 * x, blue.Scale(word) | green.Scale(word) << 8 |
                                       red.Scale(word) << 16 | alpha.Scale(word) << 24);
        }
    }
}

// 16-bit pixels, with bit fields or in the 5-5-5 default, become the standard 24-bit layout:
// blue, green, red bytes. Any alpha mask is dropped; bits outside the masks are ignored.
void ConvertSixteenBitRows(std::span<const uint8_t> file, const BmpLayout& layout,
                           BmpImage& image) {
    const ChannelScaler red(layout.masks.red);
    const ChannelScaler green(layout.masks.green);
    const ChannelScaler blue(layout.masks.blue);
    const size_t sourceStride = BmpImage::RowStride(layout.width, 16);
    const uint8_t* source = file.data() + layout.pixelOffset;
    for (int32_t n = 0; n < layout.height; ++n, source += sourceStride) {
        uint8_t* pixel = image.Row(PictureRow(layout, n));
        for (size_t x = 0; x < static_cast<size_t>(layout.width); ++x, pixel += 3) {
            const uint32_t word = ReadLe16(source + 2 * x);
            pixel[0] = static_cast<uint8_t>(blue.Scale(word));
            pixel[1] = static_cast<uint8_t>(green.Scale(word));
            pixel[2] = static_cast<uint8_t>(red.Scale(word));
        }
    }
}

// Bits per pixel of the block that holds the file's picture: the file's own depth, except
// that 16-bit pictures are widened to 24 bits (the rest of the program reads no 16-bit
// pixels).
int BlockBitCount(const BmpLayout& layout) {
    return layout.bitCount == 16 ? 24 : layout.bitCount;
}

void FillPixels(std::span<const uint8_t> file, const BmpLayout& layout, BmpImage& image) {
    if (layout.bitCount == 16) {
        ConvertSixteenBitRows(file, layout, image);
        return;
    }
    switch (layout.encoding) {
        case PixelEncoding::Rle8:
        case PixelEncoding::Rle4:
            bmp::DecodeBmpRle(file.subspan(layout.pixelOffset, layout.pixelBytes), layout.bitCount,
                              image);
            return;
        case PixelEncoding::BitFields:
            ConvertBitFieldRows(file, layout, image);
            return;
        case PixelEncoding::Raw:
            break;
    }
    CopyRows(file, layout, image);
}

// Whether the file holds the colour table and rows as the block does: uncompressed,
// bottom-up, a 40-byte info header, 4-byte colour entries (a table exactly for indexed
// pictures) and the rows right after it, ending the file.
bool IsInBlockForm(const BmpLayout& layout, size_t fileSize) {
    if (layout.encoding != PixelEncoding::Raw || layout.topDown || layout.bitCount == 16) {
        return false;
    }
    const bool indexed = layout.bitCount < 16;
    if (indexed != (layout.colorCount > 0) || layout.paletteEntrySize != 4 ||
        layout.colorTableOffset != BmpImage::kHeaderSize) {
        return false;
    }
    const size_t rows =
        BmpImage::RowStride(layout.width, layout.bitCount) * static_cast<size_t>(layout.height);
    return layout.pixelOffset ==
               BmpImage::kHeaderSize + 4 * static_cast<size_t>(layout.colorCount) &&
           fileSize == layout.pixelOffset + rows;
}

}  // namespace

Status ReadBmpImage(std::vector<uint8_t>&& file, std::unique_ptr<BmpImage>& image) {
    BmpLayout layout;
    if (Status status = bmp::ParseBmpLayout(file, layout); !status) return status;
    if (!IsInBlockForm(layout, file.size()) || !CheckDimensions(layout.width, layout.height)) {
        return ReadBmpImage(std::span<const uint8_t>(file), image);
    }
    std::unique_ptr<BmpImage> result = BmpImage::AdoptFile(
        std::move(file), layout.width, layout.height, layout.bitCount, layout.colorCount);
    if (!result) return Status::Error("picture could not be created");
    image = std::move(result);
    return Status::Ok();
}

Status ReadBmpImage(std::span<const uint8_t> file, std::unique_ptr<BmpImage>& image) {
    BmpLayout layout;
    if (Status status = bmp::ParseBmpLayout(file, layout); !status) return status;
    std::unique_ptr<BmpImage> result =
        BmpImage::Create(layout.width, layout.height, BlockBitCount(layout), layout.colorCount);
    if (!result) return Status::Error("picture could not be created");
    CopyColorTable(file, layout, *result);
    FillPixels(file, layout, *result);
    image = std::move(result);
    return Status::Ok();
}

}  // namespace pixmill
