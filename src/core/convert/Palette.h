// Palettes of colour words: read from the picture's colour table, packed by a format's
// colour packer, and written as a side file (binary kind) or as a C array (C kind).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/ColorWords.h"

namespace pixmill {

class CConversionJob;
class CDibAccess;
class CRawFile;

// The picture's colour table as 0x00RRGGBB colours, entry 0 first. An entry at or beyond
// `colors` (the colour count of the picture's depth) reads as black.
std::vector<uint32_t> ReadPaletteColors(const CDibAccess& picture, int colors);

// One palette a format writes: how each colour is packed, and how each kind shows it.
struct PaletteTable {
    ColorPacker pack;
    int wordBytes;                   // 2 or 4; in C, twice as many hexadecimal digits
    std::string_view sideExtension;  // ".pal": the side file of the binary kind
    std::string_view cType;          // "const unsigned short"
    std::string_view cName;          // "Palet"
    bool braceOnSameLine;            // "... = {" rather than "... =" and "{" below
    int perLine;                     // words to a line of the C array
};

std::vector<uint32_t> PackColors(std::span<const uint32_t> colors, ColorPacker pack);

// The side file: every packed colour as wordBytes bytes, low byte first; empty when
// there are no colours. A cancelled run leaves the earlier side file as it was.
void WritePaletteSideFile(CConversionJob& job, const PaletteTable& table,
                          std::span<const uint32_t> colors);

// The C array: its declaration with the entry count, the packed colours, "};" and an
// empty line.
void WritePaletteArray(CRawFile& file, const PaletteTable& table, std::span<const uint32_t> colors);

}  // namespace pixmill
