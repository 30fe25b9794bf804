#include "picture/PixelRows.h"

#include <algorithm>

#include "picture/ByteOrder.h"

namespace pixmill {

namespace {

uint32_t ColorOfEntry(const uint8_t* entry) {
    return entry[0] | (uint32_t{entry[1]} << 8) | (uint32_t{entry[2]} << 16);
}

// Unpacks `count` pixels of a stored row into `out`, as raw values (index or colour)
// narrowed to T.
template <typename T>
void UnpackRow(const uint8_t* row, int bitCount, size_t count, T* out) {
    switch (bitCount) {
        case 1:
            for (size_t x = 0; x < count; ++x) {
                out[x] = static_cast<T>((row[x / 8] >> (7 - x % 8)) & 1);
            }
            return;
        case 4: {
            // Two pixels a byte, the left one in the high half.
            size_t x = 0;
            for (; x + 1 < count; x += 2) {
                out[x] = static_cast<T>(row[x / 2] >> 4);
                out[x + 1] = static_cast<T>(row[x / 2] & 0x0F);
            }
            if (x < count) out[x] = static_cast<T>(row[x / 2] >> 4);
            return;
        }
        case 8:
            std::copy(row, row + count, out);
            return;
        case 24: {
            // Four bytes read at once for all but the last pixel, which may end the block.
            size_t x = 0;
            for (; x + 1 < count; ++x) {
                out[x] = static_cast<T>(ReadLe32(row + 3 * x) & 0xFFFFFF);
            }
            if (x < count) out[x] = static_cast<T>(ColorOfEntry(row + 3 * x));
            return;
        }
        case 32:
            for (size_t x = 0; x < count; ++x) {
                out[x] = static_cast<T>(ReadLe32(row + 4 * x));
            }
            return;
        default:
            std::fill(out, out + count, T{0});
    }
}

}  // namespace

CPixelRows::CPixelRows(const BmpImage& image, const CRowsReady* ready)
    : m_image(image),
      m_pReady(ready),
      m_nWidth(image.Width()),
      m_nHeight(image.Height()),
      m_nBitCount(image.BitCount()),
      m_nColorCount(image.ColorCount()) {}

size_t CPixelRows::ReadableWidth(int y, size_t wanted) const {
    if (y < 0 || y >= m_nHeight) return 0;
    if (m_pReady != nullptr && !m_pReady->WaitForRow(y)) return 0;
    return std::min(wanted, static_cast<size_t>(m_nWidth));
}

void CPixelRows::ReadIndexes(int y, std::span<uint8_t> out) const {
    const size_t inside = ReadableWidth(y, out.size());
    if (inside > 0) UnpackRow(m_image.Row(y), m_nBitCount, inside, out.data());
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(inside), out.end(), uint8_t{0});
}

void CPixelRows::ReadColors(int y, std::span<uint32_t> out) const {
    const size_t inside = ReadableWidth(y, out.size());
    if (inside > 0) {
        UnpackRow(m_image.Row(y), m_nBitCount, inside, out.data());
        if (m_nBitCount < 16) {
            // Indexes to colours; an index beyond the colour table reads as black.
            const uint8_t* table = m_image.ColorTable();
            for (size_t x = 0; x < inside; ++x) {
                const uint32_t index = out[x];
                out[x] = index < static_cast<uint32_t>(m_nColorCount)
                             ? ColorOfEntry(table + 4 * size_t{index})
                             : 0;
            }
        }
    }
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(inside), out.end(), uint32_t{0});
}

}  // namespace pixmill
