// FC 4-colour character data: 8x8 characters of two bit planes, and the picture's first
// four palette colours mapped to the FC's fixed 64-colour palette.
#pragma once

#include <array>
#include <cstdint>

#include "convert/NearestColor.h"

namespace pixmill {

class CCell;
class CConversionJob;
class CDibAccess;

inline constexpr int kFcPaletteCount = 64;
extern const ArgbEntry FcPaletteTable[kFcPaletteCount];

// FC colour numbers for the picture's colour indexes 0 to 3.
std::array<uint8_t, 4> MakeFcPalette(const CDibAccess& picture);

// The 16 bytes of one 8 x 8 character: plane 0 rows, then plane 1.
std::array<uint8_t, 16> MakeFcCharacter(const CCell& cell);

// Binary (character file + ".dat" palette) or C source (two arrays).
void ConvertFc4(CConversionJob& job);

}  // namespace pixmill
