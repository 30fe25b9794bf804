// The characters of a picture written once each: cells are added in reading order, and a
// cell whose stored pixel codes equal an earlier character's (or, with flips, that
// character mirrored left-right, top-bottom or both) becomes a map cell pointing to it
// instead of a character of its own. The codes are hashed for speed and compared exactly.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/TileMap.h"
#include "convert/CellWalker.h"

namespace pixmill {

inline constexpr int kTileSize = 8;
inline constexpr int kTilePixels = kTileSize * kTileSize;

class CTileSet {
  public:
    // `codeBits`: the bits of each pixel's colour index that the target stores; only those
    // are compared.
    CTileSet(TileMode mode, int codeBits);

    // Takes the next cell in reading order and says where its character is.
    MapCell Add(const CCell& cell);

    size_t Count() const { return m_hashes.size(); }
    // The 64 pixel codes of character n, row by row (each masked to the stored bits).
    std::span<const uint8_t> Codes(size_t n) const;
    // Character n as a cell that a format's encoder takes.
    CCell Character(size_t n) const {
        return CCell::OfIndexes(Codes(n).data(), kTileSize, kTileSize);
    }
    // The map cell of every cell added, in reading order.
    const std::vector<MapCell>& Map() const { return m_map; }
    // Counts and the first appearance of each character; `cells`, `characters` and the
    // split of the other cells into repeated and mirrored.
    const TileSummary& Summary() const { return m_summary; }

  private:
    using Rows = std::array<uint64_t, kTileSize>;  // pixel k of a row in byte k

    // The character whose rows equal `rows`, or -1.
    int64_t Find(const Rows& rows, uint64_t hash) const;
    void Insert(const Rows& rows, uint64_t hash);
    void Grow();

    TileMode m_mode;
    uint64_t m_nCodeMask;            // the stored bits of each of a row's 8 codes
    std::vector<uint64_t> m_rows;    // 8 row words per character
    std::vector<uint64_t> m_hashes;  // per character
    std::vector<uint32_t> m_slots;   // open addressing: character + 1, or 0 when free
    std::vector<MapCell> m_map;
    TileSummary m_summary;
};

}  // namespace pixmill
