/*
 * Maps the tile mode names to and from their enum values through one table, packs and unpacks map
 * entries by the bit positions in TileMapFacts, and formats the summary text and the file list of
 * a map.
 */
#include "base/TileMap.h"

#include "base/Names.h"

#include <array>

namespace pixmill {

namespace {

struct ModeName {
    TileMode mode;
    std::string_view name;
};

constexpr std::array<ModeName, 3> kModeNames{{
    {TileMode::All, "all"},
    {TileMode::Unique, "unique"},
    {TileMode::Flips, "flips"},
}};

// A negative position stands for a bit the target lacks, so the flag then adds nothing.
uint32_t Bit(bool set, int at) {
    return set && at >= 0 ? 1u << at : 0u;
}

}  // namespace

std::optional<TileMode> TileModeFromName(std::string_view name) {
    for (const ModeName& entry : kModeNames) {
        if (entry.name == name) return entry.mode;
    }
    return std::nullopt;
}

std::string_view TileModeName(TileMode mode) {
    for (const ModeName& entry : kModeNames) {
        if (entry.mode == mode) return entry.name;
    }
    return {};
}

uint32_t PackMapEntry(const TileMapFacts& facts, const MapCell& cell, int tileBase,
                      int paletteBank) {
    const uint32_t number = cell.character + static_cast<uint32_t>(tileBase);
    // With numberBits 8, character 300 and base 0 give low bits 44 and, since 300 >> 8 is 1, the
    // bank bit; any set bit above the number bits only turns on the bank bit, where the target has
    // one.
    const uint32_t low = number & ((1u << facts.numberBits) - 1);
    const bool secondBank = (number >> facts.numberBits) != 0;
    // The bank is masked to the field's width: with paletteBits 4, bank 17 becomes 1, and with
    // paletteBits 0 no palette is written.
    const uint32_t palette =
        static_cast<uint32_t>(paletteBank) & static_cast<uint32_t>(facts.LargestPaletteBank());
    return low | Bit(secondBank, facts.bankBit) | Bit(cell.flipX, facts.flipXBit) |
           Bit(cell.flipY, facts.flipYBit) | palette << facts.paletteShift;
}

std::optional<MapCell> UnpackMapEntry(const TileMapFacts& facts, uint32_t entry, int tileBase) {
    uint32_t number = entry & ((1u << facts.numberBits) - 1);
    // The bank bit comes back as the number's next bit, and the base is then taken off: base 16
    // and number 20 give character 4.
    if (facts.bankBit >= 0 && (entry >> facts.bankBit & 1) != 0) number |= 1u << facts.numberBits;
    if (number < static_cast<uint32_t>(tileBase)) return std::nullopt;
    MapCell cell;
    cell.character = number - static_cast<uint32_t>(tileBase);
    cell.flipX = facts.flipXBit >= 0 && (entry >> facts.flipXBit & 1) != 0;
    cell.flipY = facts.flipYBit >= 0 && (entry >> facts.flipYBit & 1) != 0;
    return cell;
}

std::string TileSummaryText(const TileSummary& summary) {
    return std::to_string(summary.cells) + " cells, " + std::to_string(summary.characters) +
           " characters (" + std::to_string(summary.repeated) + " repeated, " +
           std::to_string(summary.mirrored) + " mirrored)";
}

std::vector<std::string> TileMapFacts::Files(bool binary, std::string_view mapPath) const {
    std::vector<std::string> files{std::string(mapPath)};
    if (binary && attributeFile) files.push_back(SidePath(mapPath, kAttributeExtension));
    return files;
}

}  // namespace pixmill
