// A whole BMP file image held in one block: 14-byte file header, 40-byte info header,
// colour table (below 16 bits per pixel), then the pixel rows bottom row first, each
// padded to 4 bytes.
//
// Every BmpImage in the program is well formed: the loaders convert whatever a file holds
// into this form, and the builders below write it. So the row length is always
// biSizeImage / biHeight, the colour table holds biClrUsed entries (or 2^bits when 0),
// and the block ends exactly after the last row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/Status.h"

namespace pixmill {

// Limits on pictures the program accepts from files. Anything larger is refused before
// any allocation, so a hostile header cannot make us allocate gigabytes.
inline constexpr int32_t kMaxDimension = 32768;
inline constexpr int64_t kMaxPixels = int64_t{1} << 26;  // 8192 x 8192

// Checks width and height against the limits; the message names the cause.
Status CheckDimensions(int64_t width, int64_t height);

class BmpImage {
  public:
    static constexpr size_t kFileHeaderSize = 14;
    static constexpr size_t kInfoHeaderSize = 40;
    static constexpr size_t kHeaderSize = kFileHeaderSize + kInfoHeaderSize;
    static constexpr int32_t kPixelsPerMeter = 2834;

    // Field offsets from the start of the block.
    enum Offset : size_t {
        bfType = 0,
        bfSize = 2,
        bfOffBits = 10,
        biSize = 14,
        biWidth = 18,
        biHeight = 22,
        biPlanes = 26,
        biBitCount = 28,
        biCompression = 30,
        biSizeImage = 34,
        biXPelsPerMeter = 38,
        biYPelsPerMeter = 42,
        biClrUsed = 46,
        biClrImportant = 50,
    };

    // Stored row length in bytes for a width and bit count: rows pad to 4 bytes.
    static size_t RowStride(int32_t width, int bitCount);

    // A zero-filled block with a complete header for width x height at bitCount bits,
    // a colour table of `colors` entries (indexed pictures only; 0 means the full 2^bits)
    // and zeroed rows.
    // Width and height must have passed CheckDimensions.
    static std::unique_ptr<BmpImage> Create(int32_t width, int32_t height, int bitCount,
                                            int colors = 0);

    // The standard 24-bit layout that the program builds for PNG pictures, masks and edits.
    static std::unique_ptr<BmpImage> CreateStandard24(int32_t width, int32_t height) {
        return Create(width, height, 24);
    }

    // Takes over the bytes of a BMP file that holds its colour table (4-byte entries) and
    // rows exactly where Create(width, height, bitCount, colors) puts them, with nothing
    // after the last row: rewrites the headers and the entries' reserved bytes as Create and
    // SetPaletteColor write them, so the block equals one built and filled from the file.
    // Null when the sizes do not match (the bytes are then lost).
    static std::unique_ptr<BmpImage> AdoptFile(std::vector<uint8_t> bytes, int32_t width,
                                               int32_t height, int bitCount, int colors);

    // Takes over a block built elsewhere when it is well formed (see above); null otherwise.
    static std::unique_ptr<BmpImage> Adopt(std::vector<uint8_t> bytes);

    const uint8_t* Data() const { return m_bytes.data(); }
    uint8_t* Data() { return m_bytes.data(); }
    size_t Size() const { return m_bytes.size(); }

    int32_t Width() const;
    int32_t Height() const;
    int BitCount() const;
    int ColorCount() const;  // entries of the colour table, 0 at 16 bits and more
    size_t Stride() const { return RowStride(Width(), BitCount()); }

    // Address of the first byte of the stored row that holds picture row y (0 = top).
    uint8_t* Row(int32_t y);
    const uint8_t* Row(int32_t y) const;
    uint8_t* ColorTable() { return m_bytes.data() + kHeaderSize; }
    const uint8_t* ColorTable() const { return m_bytes.data() + kHeaderSize; }
    uint8_t* Bits() { return ColorTable() + 4 * static_cast<size_t>(ColorCount()); }
    const uint8_t* Bits() const { return ColorTable() + 4 * static_cast<size_t>(ColorCount()); }

    // Sets colour-table entry index to 0x00RRGGBB.
    void SetPaletteColor(int index, uint32_t rgb);

  private:
    // What Create builds for its arguments: the checked sizes and the colour count used.
    struct BlockShape {
        int32_t width;
        int32_t height;
        int bitCount;
        int colors;
        size_t imageSize;  // the rows
        size_t offBits;    // headers and colour table
    };
    static std::optional<BlockShape> ShapeOf(int32_t width, int32_t height, int bitCount,
                                             int colors);
    // Writes the file and info headers of `shape` over the first kHeaderSize bytes.
    static void WriteHeaders(const BlockShape& shape, std::vector<uint8_t>& bytes);

    explicit BmpImage(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    static bool IsWellFormed(const std::vector<uint8_t>& bytes);

    std::vector<uint8_t> m_bytes;
};

}  // namespace pixmill
