// MZ-2200 pictures as BASIC programs (formats 18 and 19): three REM lines describing the
// picture, then DATA lines of plane bytes in decimal, 8 dots to a byte with the leftmost
// dot in bit 7, taken column of bytes by column of bytes (all rows of byte column 0 from
// the top, then column 1, ...). The one-colour program writes the blue plane on lines
// 100, 110, ...; the eight-colour one writes a block per plane (blue, red, green), each a
// REM line and its DATA lines.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "formats/mz/PixelCodes.h"

namespace pixmill {

class CConversionJob;

inline constexpr int kBasicByteDots = 8;
inline constexpr int kBasicLineStep = 10;

struct BasicPlane {
    uint8_t plane;
    std::string_view remText;  // the block's REM text; empty in the one-colour program
};

struct BasicFormat {
    std::string_view title;
    std::span<const BasicPlane> planes;
};

inline constexpr BasicPlane kBasicBlueOnly[] = {{kBluePlane, {}}};
inline constexpr BasicPlane kBasicBlueRedGreen[] = {{kBluePlane, "Blue plain data"},
                                                    {kRedPlane, "Red plain data"},
                                                    {kGreenPlane, "Green plain data"}};
inline constexpr BasicFormat kBasicOneColor{"MZ-2200 1 Color picture data for BASIC",
                                            kBasicBlueOnly};
inline constexpr BasicFormat kBasicEightColor{"MZ-2200 8 Color picture data for BASIC",
                                              kBasicBlueRedGreen};

// Where the lines of one plane go: its REM line (none in the one-colour program) and its
// first DATA line; the DATA lines count on in steps of 10.
struct BasicBlockLines {
    std::optional<int> remLine;
    int firstDataLine;
};

// The line numbers of the eight-colour program's blocks when each holds `dataLines` DATA
// lines: the REM lines stand at 10000, 20000 and 30000, so the m-th DATA line of each block
// is 10000 + 10m, 20000 + 10m and 30000 + 10m, as long as a block needs fewer than 1000
// lines; larger blocks move apart to the next multiples of 10000 that keep every number
// apart. None when a number would pass the largest BASIC line number, 65535.
std::optional<std::vector<BasicBlockLines>> NumberColorBlocks(int64_t dataLines);

// The blocks of a program whose planes need `dataLines` DATA lines each; none when a line
// number would pass 65535.
std::optional<std::vector<BasicBlockLines>> NumberBasicBlocks(const BasicFormat& format,
                                                              int64_t dataLines);

}  // namespace pixmill
