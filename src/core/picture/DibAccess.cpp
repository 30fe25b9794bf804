/*
 * Reads one BmpImage through pointers and header values cached by Attach, which the other methods
 * rely on. Rows are stored bottom-up, each m_nRowLength bytes apart, so every read maps a
 * top-based y through StoredRowOffset. Indexed depths unpack a colour-table index from packed
 * bytes and look it up, while 24- and 32-bit depths take the colour from the row itself.
 * CopyBitsOut and CopyBitsIn move whole rows between the block and an unpadded buffer; only the
 * latter writes, through the pointer the non-const Attach keeps.
 */
#include "picture/DibAccess.h"

#include <algorithm>
#include <cstring>

#include "picture/ByteOrder.h"

namespace pixmill {

namespace {

// Entries and 24-bit pixels hold blue, green, red in that order, so bytes {0x10, 0x20, 0x30}
// become 0x302010.
uint32_t ColorOfEntry(const uint8_t* entry) {
    return entry[0] | (static_cast<uint32_t>(entry[1]) << 8) |
           (static_cast<uint32_t>(entry[2]) << 16);
}

}  // namespace

void CDibAccess::Attach(const BmpImage* image) {
    *this = CDibAccess();
    if (image == nullptr) return;
    m_pImage = image;
    m_pInfoHeader = image->Data() + BmpImage::kFileHeaderSize;
    m_nWidth = image->Width();
    m_nHeight = image->Height();
    m_nBitCount = image->BitCount();
    m_nColorCount = image->ColorCount();
    m_pColorTable = m_nColorCount > 0 ? image->ColorTable() : nullptr;
    m_pBits = image->Bits();
    // The header's image size split evenly over the rows gives the distance between stored rows,
    // padding included.
    m_nRowLength =
        ReadLe32(image->Data() + BmpImage::biSizeImage) / static_cast<uint32_t>(m_nHeight);
}

void CDibAccess::Attach(BmpImage* image) {
    // This must follow the const Attach, whose reset would otherwise clear m_pWritableImage.
    Attach(static_cast<const BmpImage*>(image));
    m_pWritableImage = image;
}

uint32_t CDibAccess::GetPaletteColor(int index) const {
    if (index < 0 || index >= m_nColorCount) return 0xFFFFFFFF;
    return ColorOfEntry(m_pColorTable + 4 * static_cast<size_t>(index));
}

uint32_t CDibAccess::GetPixel(int x, int y, bool raw) const {
    if (x < 0 || x >= m_nWidth || y < 0 || y >= m_nHeight) return 0;
    const uint8_t* row = m_pBits + StoredRowOffset(y);
    const size_t ux = static_cast<size_t>(x);
    uint32_t index;
    switch (m_nBitCount) {
        case 1:
            // The highest bit is the leftmost pixel: x = 10 reads bit 5 of byte 1.
            index = (row[ux / 8] >> (7 - ux % 8)) & 1;
            break;
        case 4:
            // Even x is the high nibble, odd x the low one.
            index = (ux % 2 == 0) ? row[ux / 2] >> 4 : row[ux / 2] & 0x0F;
            break;
        case 8:
            index = row[ux];
            break;
        case 24:
            return ColorOfEntry(row + 3 * ux);
        case 32:
            return ReadLe32(row + 4 * ux);
        default:
            return 0;
    }
    // With raw the colour-table lookup is skipped and the index itself is returned.
    if (raw) return index;
    // A file may hold indexes beyond its colour table; those read as black.
    if (index >= static_cast<uint32_t>(m_nColorCount)) return 0;
    return ColorOfEntry(m_pColorTable + 4 * index);
}

int CDibAccess::GetImageSize() const {
    const int n = m_nWidth * m_nHeight;
    switch (m_nBitCount) {
        case 1:
            return n / 8;
        case 4:
            return n / 2;
        case 16:
            return 2 * n;
        case 24:
            return 3 * n;
        case 32:
            return 4 * n;
        default:
            return n;
    }
}

// The buffer rows are GetImageSize() / height bytes long. Each is taken from the start of
// its own stored row, so pictures whose rows carry padding come out unscrambled.
void CDibAccess::CopyBitsOut(std::span<uint8_t> dst) const {
    if (m_pImage == nullptr) return;
    // Only the unpadded part of each row is copied: 3 pixels at 24 bits over 2 rows gives 18 / 2 =
    // 9 bytes of a 12-byte stored row. Copying stops at the first row that would not fit in dst.
    const size_t rowBytes = std::min<size_t>(GetImageSize() / m_nHeight, m_nRowLength);
    for (int y = 0; y < m_nHeight; ++y) {
        const size_t at = rowBytes * static_cast<size_t>(y);
        if (at + rowBytes > dst.size()) break;
        std::memcpy(dst.data() + at, m_pBits + StoredRowOffset(y), rowBytes);
    }
}

void CDibAccess::CopyBitsIn(std::span<const uint8_t> src) {
    if (m_pWritableImage == nullptr) return;
    uint8_t* bits = m_pWritableImage->Bits();
    // This copies rows of the same size as CopyBitsOut. Rows past the end of a short src keep
    // their old bytes.
    const size_t rowBytes = std::min<size_t>(GetImageSize() / m_nHeight, m_nRowLength);
    for (int y = 0; y < m_nHeight; ++y) {
        const size_t at = rowBytes * static_cast<size_t>(y);
        if (at + rowBytes > src.size()) break;
        std::memcpy(bits + StoredRowOffset(y), src.data() + at, rowBytes);
    }
}

}  // namespace pixmill
