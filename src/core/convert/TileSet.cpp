#include "convert/TileSet.h"

#include <algorithm>
#include <cstring>

namespace pixmill {

namespace {

constexpr uint64_t kEachByte = 0x0101010101010101u;
constexpr size_t kFirstSlots = 1024;

// A row's 8 codes as one word, pixel k in byte k.
uint64_t RowWord(std::span<const uint8_t> row) {
    uint64_t word = 0;
    std::memcpy(&word, row.data(), sizeof word);
    return word;
}

uint64_t Hash(const std::array<uint64_t, kTileSize>& rows) {
    uint64_t hash = 0;
    for (const uint64_t row : rows) {
        hash = (hash ^ row) * 0x9E3779B97F4A7C15u;
        hash ^= hash >> 29;
    }
    return hash;
}

// The rows mirrored left-right: each row's bytes reversed.
std::array<uint64_t, kTileSize> MirrorX(const std::array<uint64_t, kTileSize>& rows) {
    std::array<uint64_t, kTileSize> mirrored{};
    std::transform(rows.begin(), rows.end(), mirrored.begin(),
                   [](uint64_t row) { return __builtin_bswap64(row); });
    return mirrored;
}

// The rows mirrored top-bottom: their order reversed.
std::array<uint64_t, kTileSize> MirrorY(const std::array<uint64_t, kTileSize>& rows) {
    std::array<uint64_t, kTileSize> mirrored{};
    std::reverse_copy(rows.begin(), rows.end(), mirrored.begin());
    return mirrored;
}

}  // namespace

CTileSet::CTileSet(TileMode mode, int codeBits)
    : m_mode(mode), m_nCodeMask(((1u << codeBits) - 1) * kEachByte), m_slots(kFirstSlots, 0) {
    m_summary.characterFormat = true;
}

std::span<const uint8_t> CTileSet::Codes(size_t n) const {
    return {reinterpret_cast<const uint8_t*>(m_rows.data() + n * kTileSize), kTilePixels};
}

int64_t CTileSet::Find(const Rows& rows, uint64_t hash) const {
    const size_t mask = m_slots.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const uint32_t slot = m_slots[at];
        if (slot == 0) return -1;
        const size_t n = slot - 1;
        if (m_hashes[n] == hash &&
            std::equal(rows.begin(), rows.end(),
                       m_rows.begin() + static_cast<ptrdiff_t>(n * kTileSize))) {
            return static_cast<int64_t>(n);
        }
    }
}

void CTileSet::Grow() {
    std::vector<uint32_t> slots(m_slots.size() * 2, 0);
    const size_t mask = slots.size() - 1;
    for (size_t n = 0; n < m_hashes.size(); ++n) {
        size_t at = m_hashes[n] & mask;
        while (slots[at] != 0)
            at = (at + 1) & mask;
        slots[at] = static_cast<uint32_t>(n + 1);
    }
    m_slots = std::move(slots);
}

void CTileSet::Insert(const Rows& rows, uint64_t hash) {
    // At most half full, so a probe ends soon at a free slot.
    if (2 * (m_hashes.size() + 1) > m_slots.size()) Grow();
    const size_t mask = m_slots.size() - 1;
    size_t at = hash & mask;
    while (m_slots[at] != 0)
        at = (at + 1) & mask;
    m_slots[at] = static_cast<uint32_t>(m_hashes.size() + 1);
    m_hashes.push_back(hash);
    m_rows.insert(m_rows.end(), rows.begin(), rows.end());
}

MapCell CTileSet::Add(const CCell& cell) {
    Rows rows{};
    for (int y = 0; y < kTileSize; ++y) {
        rows[static_cast<size_t>(y)] = RowWord(cell.IndexRow(y)) & m_nCodeMask;
    }
    ++m_summary.cells;
    const uint64_t hash = Hash(rows);
    MapCell found;
    bool matched = false;
    if (m_mode != TileMode::All) {
        // An earlier character c shown mirrored equals the cell exactly when c equals the
        // cell mirrored the same way. No two characters are mirror images of each other,
        // so at most one character matches: the orientations are tried in the order
        // none, left-right, top-bottom, both, and the first that matches is taken.
        int64_t n = Find(rows, hash);
        if (n >= 0) {
            found = {static_cast<uint32_t>(n), false, false};
            matched = true;
        } else if (m_mode == TileMode::Flips) {
            const Rows x = MirrorX(rows);
            const Rows candidates[] = {x, MirrorY(rows), MirrorY(x)};
            const bool flips[][2] = {{true, false}, {false, true}, {true, true}};
            for (size_t k = 0; k < std::size(candidates) && !matched; ++k) {
                n = Find(candidates[k], Hash(candidates[k]));
                if (n < 0) continue;
                found = {static_cast<uint32_t>(n), flips[k][0], flips[k][1]};
                matched = true;
            }
        }
    }
    if (!matched) {
        found = {static_cast<uint32_t>(m_hashes.size()), false, false};
        Insert(rows, hash);
        ++m_summary.characters;
        m_summary.firstAppearance.push_back({cell.Column(), cell.Row()});
    } else if (found.flipX || found.flipY) {
        ++m_summary.mirrored;
    } else {
        ++m_summary.repeated;
    }
    m_map.push_back(found);
    return found;
}

}  // namespace pixmill
