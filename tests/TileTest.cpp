// Characters written once: the map entry of every character format, bit by bit, and the
// tile set's choice of character and orientation.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "base/FormatTable.h"
#include "base/TileMap.h"
#include "convert/TileSet.h"

namespace pixmill {
namespace {

// Takes only names of character formats: FindFormat must find the name, and its description must
// return a map, since both are dereferenced here without a check.
const TileMapFacts& MapOf(std::string_view format) {
    return *FindFormat(format)->description->TileMap();
}

// One pack-and-unpack case. The cell's character is offset by tileBase before packing, so {200}
// from base 55 is character 255, which fc4 packs as 0xFF.
struct EntryCase {
    std::string_view format;
    MapCell cell;
    int tileBase;
    int paletteBank;
    uint32_t entry;  // as the hardware reads it; GB: the attribute byte in bits 8-15
};

// Worked by hand from each target's entry layout.
constexpr EntryCase kEntryCases[] = {
    {"fc4", {5, false, false}, 0, 0, 0x05},
    {"fc4", {200, false, false}, 55, 0, 0xFF},
    {"gb4", {1, false, false}, 0, 0, 0x0001},
    {"gb4", {3, true, false}, 0, 2, 0x2203},
    {"gb4", {3, false, true}, 0, 0, 0x4003},
    {"gb4", {3, true, true}, 0, 7, 0x6703},
    {"gb4", {255, false, false}, 0, 0, 0x00FF},
    {"gb4", {255, false, false}, 1, 7, 0x0F00},  // the base carries into the second bank
    {"gb4", {300, true, false}, 0, 0, 0x282C},
    {"ws4", {511, false, false}, 0, 0, 0x01FF},
    {"ws4", {511, false, false}, 1, 0, 0x2000},
    {"ws4", {5, true, true}, 0, 15, 0xDE05},
    {"ws16-plane", {5, true, false}, 0, 1, 0x4205},
    {"ws16-packed", {1000, false, true}, 23, 0, 0xA1FF},
    {"gba16", {1023, false, false}, 0, 0, 0x03FF},
    {"gba16", {2, true, false}, 0, 3, 0x3402},
    {"gba16", {2, false, true}, 0, 15, 0xF802},
    {"gba256", {7, true, true}, 0, 0, 0x0C07},
    {"gba256", {1000, false, false}, 23, 0, 0x03FF},
};

// Each case packs its cell, then unpacks the entry with the same base and expects the character
// and both mirror bits back; the palette bank is checked only through the packed value. For gb4
// {300, flipX}, the low byte is 0x2C, and the attribute 0x28 holds mirror bit 0x20 and bank bit
// 0x08 for the ninth index bit.
TEST(TileMapTest, EntriesHoldTheTargetsBits) {
    for (const EntryCase& c : kEntryCases) {
        SCOPED_TRACE(std::string(c.format) + " character " + std::to_string(c.cell.character));
        const TileMapFacts& facts = MapOf(c.format);
        const uint32_t entry = PackMapEntry(facts, c.cell, c.tileBase, c.paletteBank);
        EXPECT_EQ(entry, c.entry);
        // Unpacking with the same base subtracts it again: ws4 entry 0x2000 read from base 1 gives
        // character 511.
        const std::optional<MapCell> back = UnpackMapEntry(facts, entry, c.tileBase);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->character, c.cell.character);
        EXPECT_EQ(back->flipX, c.cell.flipX);
        EXPECT_EQ(back->flipY, c.cell.flipY);
    }
}

// The first loop checks each character format's facts. The second checks every format in the
// table, relying on the character formats being the enum values up to FMT_GBA_256, so that exactly
// those return a map.
TEST(TileMapTest, LimitsAndMirrorsPerFormat) {
    struct Limits {
        std::string_view format;
        int characters;
        bool mirrors;
        int largestBank;
    };
    constexpr Limits kLimits[] = {{"fc4", 256, false, 0},          {"gb4", 512, true, 7},
                                  {"ws4", 1024, true, 15},         {"ws16-plane", 1024, true, 15},
                                  {"ws16-packed", 1024, true, 15}, {"gba16", 1024, true, 15},
                                  {"gba256", 1024, true, 0}};
    for (const Limits& limits : kLimits) {
        SCOPED_TRACE(limits.format);
        const TileMapFacts& facts = MapOf(limits.format);
        EXPECT_EQ(facts.characterLimit, limits.characters);
        EXPECT_EQ(facts.CanMirror(), limits.mirrors);
        // The largest bank is 0 where the entry has no palette bits: fc4 and gba256.
        EXPECT_EQ(facts.LargestPaletteBank(), limits.largestBank);
    }
    for (const FormatInfo& format : AllFormats()) {
        const bool characters = format.index <= FMT_GBA_256;
        EXPECT_EQ(format.description->TileMap() != nullptr, characters) << format.shortName;
    }
}

// Entry 2 read with base 3 would be character -1, so UnpackMapEntry gives no value rather than a
// negative index.
TEST(TileMapTest, EntryBelowTheBaseIsNoCharacter) {
    EXPECT_FALSE(UnpackMapEntry(MapOf("gba16"), 0x0002, 3).has_value());
}

using Character = std::array<uint8_t, kTilePixels>;

// Fills the character row by row from pixel(x, y), so element y * kTileSize + x holds the dot at
// column x of row y; each pixel value is cut to uint8_t.
Character Make(const std::function<int(int x, int y)>& pixel) {
    Character c{};
    for (int y = 0; y < kTileSize; ++y) {
        for (int x = 0; x < kTileSize; ++x) {
            c[static_cast<size_t>(y * kTileSize + x)] = static_cast<uint8_t>(pixel(x, y));
        }
    }
    return c;
}

// Each dot is taken from the position mirrored across the chosen axes, so Mirror(c, true, true)
// turns c half a turn.
Character Mirror(const Character& c, bool flipX, bool flipY) {
    return Make([&](int x, int y) {
        return c[static_cast<size_t>((flipY ? 7 - y : y) * kTileSize + (flipX ? 7 - x : x))];
    });
}

// Asymmetric every way; symmetric every way; symmetric left-right only.
const Character kA = Make([](int x, int y) { return x + y < 9 ? (3 * x + y) % 4 : 0; });
const Character kS = Make([](int x, int y) { return x % 7 == 0 || y % 7 == 0 ? 2 : 1; });
// The top two rows of 3 make B's top-bottom mirror equal to its both-ways mirror, which is the
// case the last cell of FlipsTakesTheFirstOrientationThatMatches tests.
const Character kB = Make([](int, int y) { return y < 2 ? 3 : 0; });

// Adds the cells in order and returns one map cell per input. No position is passed to OfIndexes
// here, unlike in FirstAppearanceIsTheCellEachCharacterCameFrom.
std::vector<MapCell> AddAll(CTileSet& set, const std::vector<Character>& cells) {
    std::vector<MapCell> map;
    for (const Character& c : cells) {
        map.push_back(set.Add(CCell::OfIndexes(c.data(), kTileSize, kTileSize)));
    }
    return map;
}

struct Expected {
    uint32_t character;
    bool flipX;
    bool flipY;
};

// The size is an ASSERT so that a short map stops the test before the loop could index past it.
void ExpectMap(const std::vector<MapCell>& map, const std::vector<Expected>& expected) {
    ASSERT_EQ(map.size(), expected.size());
    for (size_t i = 0; i < map.size(); ++i) {
        SCOPED_TRACE("cell " + std::to_string(i));
        EXPECT_EQ(map[i].character, expected[i].character);
        EXPECT_EQ(map[i].flipX, expected[i].flipX);
        EXPECT_EQ(map[i].flipY, expected[i].flipY);
    }
}

// Eight cells: A twice, A mirrored left-right, S, A mirrored top-bottom, A mirrored both ways,
// then B and B mirrored top-bottom.
const std::vector<Character> kCells = {kA,
                                       kA,
                                       Mirror(kA, true, false),
                                       kS,
                                       Mirror(kA, false, true),
                                       Mirror(kA, true, true),
                                       kB,
                                       Mirror(kB, false, true)};

// Only cells 0, 3 and 6 become characters: cell 1 is repeated, and cells 2, 4, 5 and 7 are
// mirrored. The last cell matches B both top-bottom and both ways; the expected {2, false, true}
// shows that top-bottom is tried before both ways.
TEST(TileSetTest, FlipsTakesTheFirstOrientationThatMatches) {
    CTileSet set(TileMode::Flips, 2);
    ExpectMap(AddAll(set, kCells), {{0, false, false},
                                    {0, false, false},
                                    {0, true, false},
                                    {1, false, false},
                                    {0, false, true},
                                    {0, true, true},
                                    {2, false, false},
                                    // B mirrored top-bottom is B mirrored both ways too.
                                    {2, false, true}});
    EXPECT_EQ(TileSummaryText(set.Summary()), "8 cells, 3 characters (1 repeated, 4 mirrored)");
    ASSERT_EQ(set.Count(), 3u);
    // Character 2 is stored as B first appeared, unmirrored.
    EXPECT_TRUE(std::equal(kB.begin(), kB.end(), set.Codes(2).begin()));
}

// Both kS and lr match themselves unmirrored, so no cell carries a mirror bit, even though their
// mirror images match as well.
TEST(TileSetTest, SymmetricCharactersTakeNone) {
    CTileSet set(TileMode::Flips, 2);
    // Symmetric left-right only: found as it is, never as its mirror image.
    const Character lr = Make([](int x, int y) { return y < 4 ? (x < 4 ? x : 7 - x) : 0; });
    ExpectMap(AddAll(set, {kS, kS, lr, lr}),
              {{0, false, false}, {0, false, false}, {1, false, false}, {1, false, false}});
}

// Unique compares cells only as they are, so each of the four mirror images becomes its own
// character, 7 in all, and only the second A counts as repeated.
TEST(TileSetTest, UniqueKeepsMirrorImagesAsCharacters) {
    CTileSet set(TileMode::Unique, 2);
    ExpectMap(AddAll(set, kCells), {{0, false, false},
                                    {0, false, false},
                                    {1, false, false},
                                    {2, false, false},
                                    {3, false, false},
                                    {4, false, false},
                                    {5, false, false},
                                    {6, false, false}});
    EXPECT_EQ(TileSummaryText(set.Summary()), "8 cells, 7 characters (1 repeated, 0 mirrored)");
}

// The set built for 2 bits per dot drops high's added 4, so high and low compare equal; with 4
// bits the 4 is kept and the two differ.
TEST(TileSetTest, OnlyTheStoredBitsAreCompared) {
    CTileSet twoBits(TileMode::Unique, 2);
    const Character high = Make([](int x, int y) { return ((3 * x + y) % 4) | 4; });
    const Character low = Make([](int x, int y) { return (3 * x + y) % 4; });
    ExpectMap(AddAll(twoBits, {high, low}), {{0, false, false}, {0, false, false}});
    CTileSet fourBits(TileMode::Unique, 4);
    ExpectMap(AddAll(fourBits, {high, low}), {{0, false, false}, {1, false, false}});
}

// Positions are column i % 2 and row i / 2. kS at (0, 0) and kA at (1, 0) are new; A mirrored both
// ways at (0, 1) is counted as mirrored and adds no appearance; kB at (1, 1) is the third
// character.
TEST(TileSetTest, FirstAppearanceIsTheCellEachCharacterCameFrom) {
    CTileSet set(TileMode::Flips, 2);
    const std::vector<Character> cells = {kS, kA, Mirror(kA, true, true), kB};
    // Two cells a row: (0, 0), (1, 0), (0, 1), (1, 1).
    for (size_t i = 0; i < cells.size(); ++i) {
        set.Add(CCell::OfIndexes(cells[i].data(), kTileSize, kTileSize, static_cast<int>(i % 2),
                                 static_cast<int>(i / 2)));
    }
    const std::vector<CellPosition> expected = {{0, 0}, {1, 0}, {1, 1}};
    EXPECT_EQ(set.Summary().firstAppearance, expected);
    EXPECT_EQ(set.Summary().mirrored, 1u);
}

}  // namespace
}  // namespace pixmill
