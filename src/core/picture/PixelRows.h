// Whole picture rows unpacked at once, for the converters and edits that walk a picture
// row by row: one call per row instead of one per pixel. The values follow the rules of
// CDibAccess::GetPixel exactly, so a converter reads the same numbers either way:
// - indexes: the colour-table index of pictures below 16 bits (even one beyond the
//   table); for 24- and 32-bit pictures the low byte (blue) of the pixel; 0 for 16 bits;
// - colours: 0x00RRGGBB through the colour table (0 for an index beyond it), the pixel
//   of a 24-bit picture, the whole stored word of a 32-bit one, 0 for 16 bits;
// - 0 for every place outside the picture (x beyond the width, y outside the rows).
//
// For a picture that is still being loaded (`ready` given), a row is read only once the
// loader has published it: reading waits for it. A row the load failed to deliver reads
// as 0, like a place outside the picture; whoever reads learns of the failure from
// `ready` itself.
#pragma once

#include <cstdint>
#include <span>

#include "picture/BmpImage.h"
#include "picture/RowsReady.h"

namespace pixmill {

class CPixelRows {
  public:
    explicit CPixelRows(const BmpImage& image, const CRowsReady* ready = nullptr);

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }

    // Fills `out` with the pixels of row y (0 = top) from x = 0 onwards; `out` may be
    // shorter or longer than the picture is wide.
    void ReadIndexes(int y, std::span<uint8_t> out) const;
    void ReadColors(int y, std::span<uint32_t> out) const;

  private:
    // Pixels of row y that lie inside the picture, once the row can be read: 0 when y is
    // outside the rows or the load failed to deliver it, else `wanted` cut to the width.
    size_t ReadableWidth(int y, size_t wanted) const;

    const BmpImage& m_image;
    const CRowsReady* m_pReady;  // null: every row is there
    int m_nWidth;
    int m_nHeight;
    int m_nBitCount;
    int m_nColorCount;
};

}  // namespace pixmill
