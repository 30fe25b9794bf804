// Reads pixels and palette colours of one BmpImage without owning it. y counts from the
// top of the picture; the bottom-up storage of BMP stays inside this class.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "picture/BmpImage.h"

namespace pixmill {

class CDibAccess {
  public:
    CDibAccess() = default;

    // Binds to a block (null unbinds; every pixel then reads as 0). Only a block attached
    // without const can be written by CopyBitsIn.
    void Attach(const BmpImage* image);
    void Attach(BmpImage* image);

    // Colour-table entry as 0x00RRGGBB; 0xFFFFFFFF when index is not in the table.
    uint32_t GetPaletteColor(int index) const;
    int GetColorCount() const { return m_nColorCount; }

    // Pixel (x, y) as a colour-table index (raw, below 16 bits) or as 0x00RRGGBB.
    // 0 outside the picture, for 16-bit pictures, and for an index that is not in the
    // colour table when a colour is asked for.
    uint32_t GetPixel(int x, int y, bool raw) const;

    // Byte size of the pixel array without row padding.
    int GetImageSize() const;

    // Copies the pixel rows to or from a buffer of GetImageSize() bytes, top row first and
    // without padding.
    void CopyBitsOut(std::span<uint8_t> dst) const;
    void CopyBitsIn(std::span<const uint8_t> src);

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    int BitCount() const { return m_nBitCount; }

  private:
    size_t StoredRowOffset(int y) const {
        return m_nRowLength * static_cast<size_t>(m_nHeight - 1 - y);
    }

    const BmpImage* m_pImage = nullptr;
    BmpImage* m_pWritableImage = nullptr;
    const uint8_t* m_pInfoHeader = nullptr;
    const uint8_t* m_pColorTable = nullptr;
    const uint8_t* m_pBits = nullptr;
    int m_nColorCount = 0;
    // Header values read once on Attach, for fast pixel reads.
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nBitCount = 0;
    size_t m_nRowLength = 0;
};

}  // namespace pixmill
