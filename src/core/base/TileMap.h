// Characters written once and the map that places them: what a character format's map
// entry holds (its target's bits), how a run asks for repeats to be dropped, and what it
// found. Both directions read these: the converter packs the entries, decode unpacks them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pixmill {

// Which cells become characters of their own.
enum class TileMode {
    All,     // every cell, repeated or not
    Unique,  // a cell equal to an earlier character is not written again
    Flips,   // nor one equal to an earlier character mirrored left-right, top-bottom or both
};

// "all", "unique", "flips"; nullopt for any other name.
std::optional<TileMode> TileModeFromName(std::string_view name);
std::string_view TileModeName(TileMode mode);

// What a conversion is asked for besides the characters. The map is written only when
// `mapPath` is not empty.
struct TileOptions {
    TileMode mode = TileMode::All;
    std::string mapPath;
    int tileBase = 0;       // added to each character number in the map
    int paletteBank = 0;    // the palette bank field of every entry
    int64_t maxTiles = -1;  // characters allowed at most; -1 for no limit of the user's
};

// A map entry as the hardware reads it, packed into one value: the character number's low
// `numberBits` bits, its next bit at `bankBit` (a second bank of characters), the mirror
// bits and the palette bank. A target whose map splits each entry into two files (GB: the
// number's low byte in the map, the rest in the attribute file) stores the value's low
// byte in the first and its high byte in the second.
struct TileMapFacts {
    std::string_view title;  // "GBA 16 Color map data", the C file's first line
    int characterLimit;      // characters the map can address
    int numberBits;          // 8, 9 or 10
    int bankBit;             // -1 when the number bits reach every character
    int flipXBit;            // left-right mirror; -1 when the target cannot mirror
    int flipYBit;            // top-bottom mirror
    int paletteShift;        // lowest bit of the palette bank field
    int paletteBits;         // 0 when the entry has no palette bank
    int entryBytes;          // bytes of one entry in the map file: 1 or 2
    bool attributeFile;      // the high byte goes to a second file, ".atr"
    std::string_view cType;  // "const unsigned short"
    bool braceOnSameLine;

    bool CanMirror() const { return flipXBit >= 0; }
    int LargestPaletteBank() const { return (1 << paletteBits) - 1; }
    // The files a map at `mapPath` takes: the map itself, then, in binary, the attribute
    // file beside it where the target has one (a C map holds both arrays).
    std::vector<std::string> Files(bool binary, std::string_view mapPath) const;
};

// One cell of the map: which character (counted from 0, before the base is added) and
// how it is mirrored.
struct MapCell {
    uint32_t character = 0;
    bool flipX = false;
    bool flipY = false;
};

// The entry of `cell` with the base and palette bank added; the number must be below the
// limit once the base is added.
uint32_t PackMapEntry(const TileMapFacts& facts, const MapCell& cell, int tileBase,
                      int paletteBank);
// The cell an entry stands for, the base taken off again; nullopt when the entry names a
// number below the base.
std::optional<MapCell> UnpackMapEntry(const TileMapFacts& facts, uint32_t entry, int tileBase);

// The extension of the attribute file beside the map.
inline constexpr std::string_view kAttributeExtension = ".atr";

// A cell of the picture's grid of characters: its column and row, counted from the top left.
struct CellPosition {
    int column = 0;
    int row = 0;
    bool operator==(const CellPosition&) const = default;
};

// What a run of a character format found: "960 cells, 150 characters (612 repeated, 198
// mirrored)", and where each character first appears.
struct TileSummary {
    bool characterFormat = false;  // false for every other format: nothing to tell
    uint64_t cells = 0;
    uint64_t characters = 0;
    uint64_t repeated = 0;  // cells equal to an earlier character as it is
    uint64_t mirrored = 0;  // cells equal to an earlier character mirrored
    // The cell where character n first appears, at [n]: the cell it was taken from.
    std::vector<CellPosition> firstAppearance;
};

// "960 cells, 150 characters (612 repeated, 198 mirrored)".
std::string TileSummaryText(const TileSummary& summary);

}  // namespace pixmill
