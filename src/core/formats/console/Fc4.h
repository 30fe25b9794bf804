// FC 4-colour character data: 8x8 characters of two bit planes, and the picture's first
// four palette colours mapped to the FC's fixed 64-colour palette.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/FormatTable.h"
#include "convert/NearestColor.h"

namespace pixmill {

class CCell;
class CConversionJob;
class CDecodeJob;
class CDibAccess;
class CLossReport;
struct CLossInput;

inline constexpr int kFcPaletteCount = 64;
extern const ArgbEntry FcPaletteTable[kFcPaletteCount];

// The FC colour number a picture colour (0x00RRGGBB) converts to: pure black is the FC's
// black 0x0F, any other colour the table's nearest.
uint8_t FcNumberOf(uint32_t color);

// The colour decode gives an FC colour number (its low 6 bits): one that converts back to
// the same number wherever one exists (pure black for 0x0F, pure white for 0x30). The
// numbers whose entry repeats another entry's colour have none and get that colour.
uint32_t FcDecodeColor(int number);

// FC colour numbers for the picture's colour indexes 0 to 3.
std::array<uint8_t, 4> MakeFcPalette(const CDibAccess& picture);

// The 16 bytes of one 8 x 8 character: plane 0 rows, then plane 1.
std::array<uint8_t, 16> MakeFcCharacter(const CCell& cell);

inline constexpr int kFcCharacterBytes = 16;
inline constexpr int kFcPaletteBytes = 4;  // the ".dat" file: four FC colour numbers
inline constexpr std::string_view kFcPaletteExtension = ".dat";

class FcFormat final : public FormatDescription {
  public:
    constexpr FcFormat() = default;
    // Binary (character file + ".dat" palette) or C source (two arrays).
    void Convert(CConversionJob& job) const override;
    // Either kind read back: a 4-bit picture of the characters' 2-bit indexes whose colour
    // table holds the FC colours of the stored palette. Binary needs --width.
    Status Decode(CDecodeJob& job) const override;
    // Columns and rows beyond whole characters, indexes above 3, colours the FC palette
    // does not hold exactly.
    void CheckLoss(const CLossInput& input, CLossReport& report) const override;
    // Binary: the ".dat" palette, then the character file.
    std::vector<std::string> Files(FileKind kind, std::string_view outPath) const override;
    // A byte per cell, the character number: at most 256 characters, no mirrors.
    const TileMapFacts* TileMap() const override;
};

extern const FcFormat kFc4Format;

}  // namespace pixmill
