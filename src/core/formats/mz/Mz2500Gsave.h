// MZ-2500 GSAVE graphics files (formats 13 and 14): a 256-byte header ("graphic data 000",
// width, height, mode), then every row of the picture from the top in groups of 8 dots, one
// byte per bit plane with the leftmost dot in bit 0, then zero bytes up to the next multiple
// of 4096 (a whole 4096 more when the data already ends on one).
// - 16 colours: the colour-table indexes as 4 planes, whole groups only (the last 1 to 7
//   columns of a width that is no multiple of 8 are left out); beside the file a BASIC
//   program (".bas") that sets the palette to the picture's first 16 colours.
// - 256 colours: the colour code GGGRRRBB as 8 planes in the order of kGsave256CodeBits,
//   the last group completed with dots of code 0.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/ColorWords.h"
#include "formats/mz/PixelCodes.h"

namespace pixmill {

class CConversionJob;
class CDibAccess;

inline constexpr size_t kGsaveHeaderSize = 256;
inline constexpr std::string_view kGsaveSignature = "graphic data 000";  // header bytes 0-15
inline constexpr int kGsavePaletteEntries = 16;  // the palette program's colours

std::array<uint8_t, kGsaveHeaderSize> MakeGsaveHeader(uint16_t width, uint16_t height,
                                                      uint8_t mode);

// The 8-bit colour code of a colour 0x00RRGGBB: the top three bits of green, the top
// three of red, the top two of blue, from bit 7 down; the lower bits are cut off.
constexpr uint8_t Gsave256Code(uint32_t color) {
    return static_cast<uint8_t>(PackGrb332(color));
}

// The code bit each of a group's eight bytes holds, in the order they are written.
inline constexpr std::array<int, 8> kGsave256CodeBits = {1, 4, 7, 5, 0, 3, 6, 2};

inline constexpr int kGroupDots = 8;

// What tells the two files apart: the header's mode byte, how a row is cut into groups,
// which code bit each byte of a group holds, and how a pixel becomes its code.
struct GsaveFormat {
    uint8_t mode;                    // header byte 24
    bool wholeGroupsOnly;            // width / 8 groups rather than (width + 7) / 8
    std::span<const int> codeBits;   // the code bit of each byte of a group
    CCodeRows::ColorCode colorCode;  // null: the colour-table index is the code
};

inline constexpr int kGsave16CodeBits[] = {0, 1, 2, 3};
inline constexpr GsaveFormat kGsave16{0x10, true, kGsave16CodeBits, nullptr};
inline constexpr GsaveFormat kGsave256{0x20, false, kGsave256CodeBits, Gsave256Code};

// Groups of 8 dots per row for a picture `width` dots wide.
size_t GsaveGroups(const GsaveFormat& format, int width);
// The size of a file holding `dataBytes` of plane bytes: header, data and padding.
uint64_t GsaveFileSize(uint64_t dataBytes);

// The palette program: lines 10 to 50 read 16 green, red, blue triples (0 to 15 each)
// from the DATA lines 60 to 90 and set them. Entry i is palette colour i when i is below
// `colors` (a colour missing from the table counts as white), else black.
std::string MakeGsavePaletteProgram(const CDibAccess& picture, int colors);

}  // namespace pixmill
