// Picture rows as one 8-bit code per pixel, and those codes packed into bit planes: the
// reading and packing that every MZ and Picross converter shares. A converter turns each
// pixel into its code once per row (MZ-2200 plane bits, an MZ-2500 colour code, or the
// colour-table index itself) and then packs 8 or 16 neighbouring codes into one plane byte
// or word per plane.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "picture/BmpImage.h"
#include "picture/PixelRows.h"

namespace pixmill {

// MZ-2200 plane bits of a pixel. Each colour component sets its plane's bit when it is
// greater than 1 (0 and 1 count as dark); a pixel is lit when any of them is set.
enum PlaneBit : uint8_t {
    kBluePlane = 1,
    kRedPlane = 2,
    kGreenPlane = 4,
    kLitPlane = kBluePlane | kRedPlane | kGreenPlane,
};

// The plane bits of a colour 0x00RRGGBB (bits above 23 are not looked at).
constexpr uint8_t PlaneCode(uint32_t color) {
    return static_cast<uint8_t>(((color & 0x0000FE) != 0 ? kBluePlane : 0) |
                                ((color & 0xFE0000) != 0 ? kRedPlane : 0) |
                                ((color & 0x00FE00) != 0 ? kGreenPlane : 0));
}

// Where the leftmost pixel of a packed group goes: bit 0 (assembler and binary planes) or
// the top bit (BASIC DATA bytes).
enum class BitOrder { LeftmostLow, LeftmostHigh };

// Packs up to 16 codes into one value: the bit of code i is set when the code has any of
// the bits in `mask`. LeftmostLow puts code i at bit i; LeftmostHigh puts it at bit
// codes.size() - 1 - i.
uint16_t PackBits(std::span<const uint8_t> codes, uint8_t mask, BitOrder order);

// The inverse of PackBits: for every set bit of `value`, ORs `planeBit` into the code of
// the dot it stands for (codes.size() dots, at most 16, in the same order).
void UnpackBits(uint16_t value, uint8_t planeBit, BitOrder order, std::span<uint8_t> codes);

// Reads picture rows as codes, a whole row at a time, with the rules of CPixelRows: every
// place outside the picture reads as colour (or index) 0. Rows are `rowLength` codes long,
// cut or padded to that.
class CCodeRows {
  public:
    using ColorCode = uint8_t (*)(uint32_t color);

    // Colour-table indexes as the codes.
    CCodeRows(const CPixelRows& rows, size_t rowLength);
    // Colours 0x00RRGGBB, each turned into its code by `code`; code(0) must be 0.
    CCodeRows(const CPixelRows& rows, size_t rowLength, ColorCode code);

    // The codes of row y (0 = top). Valid until the next Read.
    std::span<const uint8_t> Read(int y);

  private:
    CPixelRows m_rows;
    ColorCode m_code;
    std::vector<uint32_t> m_colors;
    std::vector<uint8_t> m_codes;
};

}  // namespace pixmill
