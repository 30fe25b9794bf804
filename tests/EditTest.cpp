// The picture edits on their own: each takes a block and builds a new one. The expected
// values come from the edits' rules, worked out by hand in the tables below.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "BmpFixture.h"
#include "edit/Color8.h"
#include "edit/Mask.h"
#include "edit/Remap1Dto2D.h"
#include "edit/Resize.h"
#include "picture/ByteOrder.h"
#include "picture/DibAccess.h"

namespace pixmill {
namespace {

using test::MakeBmpImage;

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kMagenta = 0xFF00FF;
constexpr uint32_t kCyan = 0x00FFFF;
constexpr uint32_t kWhite = 0xFFFFFF;

uint32_t Rgb(uint32_t red, uint32_t green, uint32_t blue) {
    return red << 16 | green << 8 | blue;
}

// A picture given as rows of colours, top row first.
using Rows = std::vector<std::vector<uint32_t>>;

std::unique_ptr<BmpImage> Picture24(const Rows& rows) {
    return MakeBmpImage(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), 24, {},
                        [&rows](int x, int y) { return rows[y][x]; });
}

Rows ColoursOf(const BmpImage& image) {
    CDibAccess dib;
    dib.Attach(&image);
    Rows rows(static_cast<size_t>(dib.Height()), std::vector<uint32_t>(dib.Width()));
    for (int y = 0; y < dib.Height(); ++y) {
        for (int x = 0; x < dib.Width(); ++x) {
            rows[y][x] = dib.GetPixel(x, y, false);
        }
    }
    return rows;
}

// A picture with many different colours, for the properties.
uint32_t Varied(int x, int y) {
    return (static_cast<uint32_t>(x) * 0x1F3D5Bu + static_cast<uint32_t>(y) * 0x2B4D6Fu) & 0xFFFFFF;
}

// Checks the header of the standard 24-bit layout and that every row ends in zero padding.
void ExpectStandard24(const BmpImage& image, int width, int height) {
    const size_t stride = (3 * static_cast<size_t>(width) + 3) & ~size_t{3};
    const uint8_t* p = image.Data();
    ASSERT_EQ(image.Size(), 54 + stride * height);
    EXPECT_EQ(p[0], 'B');
    EXPECT_EQ(p[1], 'M');
    EXPECT_EQ(ReadLe32(p + BmpImage::bfSize), image.Size());
    EXPECT_EQ(ReadLe32(p + BmpImage::bfOffBits), 54u);
    EXPECT_EQ(ReadLe32(p + BmpImage::biSize), 40u);
    EXPECT_EQ(ReadLeS32(p + BmpImage::biWidth), width);
    EXPECT_EQ(ReadLeS32(p + BmpImage::biHeight), height);
    EXPECT_EQ(ReadLe16(p + BmpImage::biPlanes), 1);
    EXPECT_EQ(ReadLe16(p + BmpImage::biBitCount), 24);
    EXPECT_EQ(ReadLe32(p + BmpImage::biCompression), 0u);
    EXPECT_EQ(ReadLe32(p + BmpImage::biSizeImage), stride * height);
    EXPECT_EQ(ReadLe32(p + BmpImage::biXPelsPerMeter), 2834u);
    EXPECT_EQ(ReadLe32(p + BmpImage::biYPelsPerMeter), 2834u);
    EXPECT_EQ(ReadLe32(p + BmpImage::biClrUsed), 0u);
    EXPECT_EQ(ReadLe32(p + BmpImage::biClrImportant), 0u);
    for (int row = 0; row < height; ++row) {
        for (size_t at = 3 * static_cast<size_t>(width); at < stride; ++at) {
            EXPECT_EQ(p[54 + row * stride + at], 0) << "padding of stored row " << row;
        }
    }
}

// ---- PickColor8 ----

struct PickCase {
    uint32_t colour;
    std::array<uint32_t, 4> expected;  // at (0, 0), (1, 0), (0, 2), (1, 2)
};

void PrintTo(const PickCase& c, std::ostream* os) {
    *os << "colour 0x" << std::hex << c.colour;
}

class PickColor8Test : public testing::TestWithParam<PickCase> {};

// The pattern repeats every 2 columns and 4 rows, each pattern row covering two picture
// rows, so (x, y), (x, y + 1), (x + 2, y) and (x, y + 4) all give the same colour.
TEST_P(PickColor8Test, FollowsThePattern) {
    const PickCase& c = GetParam();
    const int xs[4] = {0, 1, 0, 1};
    const int ys[4] = {0, 0, 2, 2};
    for (size_t i = 0; i < 4; ++i) {
        for (const auto& [dx, dy] : {std::pair{0, 0}, {0, 1}, {2, 0}, {0, 4}, {6, 9}}) {
            EXPECT_EQ(PickColor8(c.colour, xs[i] + dx, ys[i] + dy), c.expected[i])
                << std::hex << c.colour << std::dec << " at " << xs[i] + dx << "," << ys[i] + dy;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, PickColor8Test,
    testing::Values(PickCase{Rgb(0, 0, 0), {kBlack, kBlack, kBlack, kBlack}},
                    PickCase{Rgb(1, 1, 1), {kBlack, kBlack, kBlack, kBlack}},
                    PickCase{Rgb(2, 2, 2), {kBlue, kBlue, kBlue, kBlue}},
                    PickCase{Rgb(32, 32, 32), {kBlue, kCyan, kBlue, kBlue}},
                    PickCase{Rgb(128, 128, 128), {kCyan, kCyan, kCyan, kCyan}},
                    PickCase{Rgb(192, 192, 192), {kWhite, kCyan, kCyan, kWhite}},
                    PickCase{Rgb(255, 255, 255), {kWhite, kWhite, kWhite, kWhite}},
                    PickCase{Rgb(255, 0, 0), {kRed, kRed, kRed, kRed}},
                    PickCase{Rgb(128, 0, 0), {kBlue, kRed, kRed, kBlue}},
                    PickCase{Rgb(51, 0, 0), {kBlue, kBlue, kBlue, kBlue}},
                    PickCase{Rgb(128, 64, 255), {kMagenta, kMagenta, kMagenta, kMagenta}},
                    PickCase{Rgb(18, 52, 86), {kBlue, kCyan, kBlue, kBlue}}));

// The level of every brightness, from the thresholds rather than the divisions: greys step
// up at 32, 64, ... 224 through eight patterns, other hues at 52, 103, 154 and 205 through
// five. Every value up to 255 must land inside its table.
TEST(PickColor8LevelsTest, StepAtTheThresholdsForEveryBrightness) {
    const int greyPatterns[8][4] = {{1, 1, 1, 1}, {1, 5, 1, 1}, {1, 5, 5, 1}, {1, 5, 5, 5},
                                    {5, 5, 5, 5}, {7, 5, 5, 5}, {7, 5, 5, 7}, {7, 7, 7, 7}};
    const int huePatterns[5][4] = {
        {1, 1, 1, 1}, {1, 8, 1, 1}, {1, 8, 8, 1}, {1, 8, 8, 8}, {8, 8, 8, 8}};
    const uint32_t indexColours[9] = {kBlack, kBlue,    kRed,   kMagenta, 0x00FF00,
                                      kCyan,  0xFFFF00, kWhite, kRed};  // 8: the hue, red here
    const auto level = [](int value, std::initializer_list<int> thresholds) {
        int steps = 0;
        for (const int threshold : thresholds)
            steps += value >= threshold ? 1 : 0;
        return steps;
    };
    for (int m = 0; m <= 255; ++m) {
        const int grey = level(m, {32, 64, 96, 128, 160, 192, 224});
        const int hue = level(m, {52, 103, 154, 205});
        for (int p = 0; p < 4; ++p) {
            const int x = p % 2;
            const int y = 2 * (p / 2);
            const uint32_t greyExpected = m < 2 ? kBlack : indexColours[greyPatterns[grey][p]];
            const uint32_t redExpected = m < 2 ? kBlack : indexColours[huePatterns[hue][p]];
            EXPECT_EQ(PickColor8(Rgb(m, m, m), x, y), greyExpected) << "grey " << m << " p" << p;
            EXPECT_EQ(PickColor8(Rgb(m, 0, 0), x, y), redExpected) << "red " << m << " p" << p;
        }
    }
}

// ---- Color8 ----

// Each of the eight colours maps to itself, so reducing twice is reducing once; and each
// pixel of the result is PickColor8 of the source's colour at its place.
TEST(Color8Test, IsPickColor8OfEveryPixelAndOnceIsEnough) {
    const auto source = MakeBmpImage(13, 7, 24, {}, Varied);
    std::unique_ptr<BmpImage> once;
    ASSERT_TRUE(Color8(*source, once));
    ExpectStandard24(*once, 13, 7);
    EXPECT_EQ(std::memcmp(once->Data(), source->Data(), 54), 0) << "the header stays";
    const Rows colours = ColoursOf(*once);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 13; ++x) {
            EXPECT_EQ(colours[y][x], PickColor8(Varied(x, y), x, y)) << x << "," << y;
        }
    }
    std::unique_ptr<BmpImage> twice;
    ASSERT_TRUE(Color8(*once, twice));
    EXPECT_EQ(twice->Size(), once->Size());
    EXPECT_EQ(std::memcmp(twice->Data(), once->Data(), once->Size()), 0);
}

// A picture of another depth is first rebuilt as a 24-bit picture of its colours: the
// edit never writes 24-bit rows into a block laid out for 4 or 32 bits.
TEST(Color8Test, OtherDepthsBecomeStandard24BitPictures) {
    const std::vector<uint32_t> palette = {Rgb(128, 0, 0), Rgb(192, 192, 192), Rgb(1, 1, 1)};
    const auto fourBit =
        MakeBmpImage(5, 3, 4, palette, [](int x, int y) { return uint32_t(x + y) % 3; });
    const auto thirtyTwo = MakeBmpImage(5, 3, 32, {}, [](int x, int y) {
        return 0xAB000000u | Varied(x, y);  // the top byte is no colour
    });
    for (const BmpImage* source : {fourBit.get(), thirtyTwo.get()}) {
        std::unique_ptr<BmpImage> result;
        ASSERT_TRUE(Color8(*source, result));
        ExpectStandard24(*result, 5, 3);
        const Rows before = ColoursOf(*source);
        const Rows after = ColoursOf(*result);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 5; ++x) {
                EXPECT_EQ(after[y][x], PickColor8(before[y][x] & 0xFFFFFF, x, y));
            }
        }
    }
}

// ---- Dither8 ----

struct DitherCase {
    const char* what;
    Rows picture;
    Rows expected;
};

void PrintTo(const DitherCase& c, std::ostream* os) {
    *os << c.what;
}

class Dither8Test : public testing::TestWithParam<DitherCase> {};

TEST_P(Dither8Test, BlocksFromTheBottomThenOutlines) {
    const DitherCase& c = GetParam();
    const auto source = Picture24(c.picture);
    std::unique_ptr<BmpImage> result;
    ASSERT_TRUE(Dither8(*source, result));
    ExpectStandard24(*result, static_cast<int>(c.picture[0].size()),
                     static_cast<int>(c.picture.size()));
    EXPECT_EQ(ColoursOf(*result), c.expected);
}

const uint32_t kMixed = Rgb(128, 64, 200);
const uint32_t kGrey32 = Rgb(32, 32, 32);
const uint32_t kW = kWhite;
const uint32_t kK = kBlack;

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, Dither8Test,
    testing::Values(
        // Sums: red 512 (level 2), green 256 (1), blue 800 (3). Too small for outlines.
        DitherCase{"2x2", {{kMixed, kMixed}, {kMixed, kMixed}}, {{kK, kMagenta}, {kW, kBlue}}},
        // The dark centre is an outline. The blocks: rows 2 and 1 hold the left block
        // (sums 797, level 3: cells 0, 1, 3 lit) and the right column's block (510, level
        // 2: cells 0 and 3, of which only cell 0 is inside); the top row forms blocks of its
        // own (510 and 255: levels 2 and 1, cell 0 lit in both).
        DitherCase{"3x3 white with a dark centre",
                   {{kW, kW, kW}, {kW, kGrey32, kW}, {kW, kW, kW}},
                   {{kW, kK, kW}, {kK, kK, kK}, {kW, kW, kW}}},
        // An outline is a pixel more than 64 darker than its brightest neighbour; white
        // counts as exactly 255. (40, 255, 255) has brightness 190, so 65 below: outline.
        // (45, 254, 255) has 191, only 64 below: kept, the block lights its cell 3 red,
        // green and blue (sums 810, 1019, 1020: levels 3, 4, 4).
        DitherCase{"outline at 190",
                   {{kW, kW, kW}, {kW, Rgb(40, 255, 255), kW}, {kW, kW, kW}},
                   {{kW, kK, kW}, {kCyan, kK, kK}, {kW, kW, kW}}},
        DitherCase{"no outline at 191",
                   {{kW, kW, kW}, {kW, Rgb(45, 254, 255), kW}, {kW, kW, kW}},
                   {{kW, kK, kW}, {kCyan, kW, kK}, {kW, kW, kW}}}),
    [](const testing::TestParamInfo<DitherCase>& info) { return std::to_string(info.index); });

// ---- Mask ----

TEST(MakeMaskTest, WhiteWhereThePictureIsNearlyBlack) {
    const auto picture = Picture24({{Rgb(0, 0, 0), Rgb(1, 1, 1), Rgb(2, 0, 0)},
                                    {Rgb(0, 1, 0), Rgb(255, 255, 255), Rgb(1, 0, 2)}});
    std::unique_ptr<BmpImage> mask;
    ASSERT_TRUE(MakeMask(*picture, mask));
    ExpectStandard24(*mask, 3, 2);
    EXPECT_EQ(mask->Size(), 78u);
    EXPECT_EQ(ColoursOf(*mask), (Rows{{kW, kW, kK}, {kW, kK, kK}}));
}

// The test is on the colour: an index whose palette entry is (nearly) black is white in the
// mask, whatever the index; 16-bit pictures read as black everywhere.
TEST(MakeMaskTest, DecidesByColourAtEveryDepth) {
    const std::vector<uint32_t> palette = {kWhite, Rgb(1, 0, 1), kBlack, Rgb(0, 2, 0)};
    const auto indexed =
        MakeBmpImage(4, 2, 8, palette, [](int x, int y) { return uint32_t(x + y) % 4; });
    std::unique_ptr<BmpImage> mask;
    ASSERT_TRUE(MakeMask(*indexed, mask));
    EXPECT_EQ(ColoursOf(*mask), (Rows{{kK, kW, kW, kK}, {kW, kW, kK, kK}}));

    const auto sixteen = MakeBmpImage(3, 2, 16, {}, [](int x, int) { return 0x7FFFu >> x; });
    ASSERT_TRUE(MakeMask(*sixteen, mask));
    EXPECT_EQ(ColoursOf(*mask), (Rows{{kW, kW, kW}, {kW, kW, kW}}));
}

TEST(MakeMaskTest, HasThePicturesSize) {
    for (const auto& [width, height, bits] :
         {std::tuple{1, 1, 1}, {7, 3, 4}, {13, 5, 8}, {5, 9, 24}, {3, 2, 32}, {33, 1, 24}}) {
        const std::vector<uint32_t> palette(bits < 16 ? 2 : 0, kBlack);
        const auto picture = MakeBmpImage(width, height, bits, palette,
                                          [](int x, int y) { return uint32_t(x * y) & 1; });
        std::unique_ptr<BmpImage> mask;
        ASSERT_TRUE(MakeMask(*picture, mask));
        ExpectStandard24(*mask, width, height);
    }
}

// ---- Width x2, height 1/2 ----

TEST(ResizeTest, WidthDoubleRepeatsEachPixelIntoPaddedRows) {
    const uint32_t p0 = Rgb(1, 2, 3), p1 = Rgb(4, 5, 6), p2 = Rgb(7, 8, 9);
    const uint32_t q0 = Rgb(10, 11, 12), q1 = Rgb(13, 14, 15), q2 = Rgb(16, 17, 18);
    const auto source = Picture24({{p0, p1, p2}, {q0, q1, q2}});
    std::unique_ptr<BmpImage> doubled;
    ASSERT_TRUE(WidthDouble(*source, doubled));
    ExpectStandard24(*doubled, 6, 2);
    EXPECT_EQ(doubled->Size(), 94u);
    // The stored rows, bottom first: 20 bytes each, blue green red, two bytes of padding.
    const std::vector<uint8_t> rows = {12, 11, 10, 12, 11, 10, 15, 14, 13, 15, 14, 13, 18, 17,
                                       16, 18, 17, 16, 0,  0,  3,  2,  1,  3,  2,  1,  6,  5,
                                       4,  6,  5,  4,  9,  8,  7,  9,  8,  7,  0,  0};
    EXPECT_EQ(std::vector<uint8_t>(doubled->Data() + 54, doubled->Data() + 94), rows);
}

TEST(ResizeTest, WidthDoubleOfAPalettePictureTakesItsColours) {
    const std::vector<uint32_t> palette = {Rgb(9, 8, 7), Rgb(200, 100, 50)};
    const auto source =
        MakeBmpImage(3, 1, 4, palette, [](int x, int) { return uint32_t(x == 1 ? 1 : 0); });
    std::unique_ptr<BmpImage> doubled;
    ASSERT_TRUE(WidthDouble(*source, doubled));
    ExpectStandard24(*doubled, 6, 1);
    const uint32_t a = palette[0], b = palette[1];
    EXPECT_EQ(ColoursOf(*doubled), (Rows{{a, a, b, b, a, a}}));
}

struct HalfCase {
    int height;
    std::vector<int> keptRows;  // source rows from the top
};

void PrintTo(const HalfCase& c, std::ostream* os) {
    *os << "height " << c.height;
}

class HeightHalfTest : public testing::TestWithParam<HalfCase> {};

TEST_P(HeightHalfTest, KeepsTheSecondRowOfEachPair) {
    const HalfCase& c = GetParam();
    const auto rowColour = [](int, int y) { return Rgb(10 * y, 0, 0); };
    const auto source = MakeBmpImage(2, c.height, 24, {}, rowColour);
    std::unique_ptr<BmpImage> halved;
    ASSERT_TRUE(HeightHalf(*source, halved));
    const int height = static_cast<int>(c.keptRows.size());
    ExpectStandard24(*halved, 2, height);
    Rows expected;
    for (const int row : c.keptRows)
        expected.push_back({rowColour(0, row), rowColour(1, row)});
    EXPECT_EQ(ColoursOf(*halved), expected);
}

INSTANTIATE_TEST_SUITE_P(Heights, HeightHalfTest,
                         testing::Values(HalfCase{5, {1, 3}}, HalfCase{4, {1, 3}}, HalfCase{2, {1}},
                                         HalfCase{3, {1}}));

// Height 1/2 after width x2: pixel (X, Y) is the source's (X / 2, 2Y + 1), at any depth.
TEST(ResizeTest, HeightHalfOfWidthDoubleKeepsTheOddRows) {
    for (const int bits : {1, 4, 8, 24, 32}) {
        std::vector<uint32_t> palette;
        for (uint32_t i = 0; bits < 16 && i < (1u << bits); ++i)
            palette.push_back(Varied(i, 1));
        const auto source = MakeBmpImage(7, 9, bits, palette, [bits](int x, int y) {
            return bits < 16 ? static_cast<uint32_t>(x * 5 + y) % (1u << bits) : Varied(x, y);
        });
        std::unique_ptr<BmpImage> doubled;
        std::unique_ptr<BmpImage> halved;
        ASSERT_TRUE(WidthDouble(*source, doubled));
        ASSERT_TRUE(HeightHalf(*doubled, halved));
        ExpectStandard24(*halved, 14, 4);
        const Rows before = ColoursOf(*source);
        const Rows after = ColoursOf(*halved);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 14; ++x) {
                EXPECT_EQ(after[y][x], before[2 * y + 1][x / 2] & 0xFFFFFF) << bits << " bits";
            }
        }
    }
}

TEST(ResizeTest, RefusesSizesItCannotBuild) {
    const auto wide = MakeBmpImage(kMaxDimension, 1, 1, {kBlack, kWhite},
                                   [](int x, int) { return uint32_t(x & 1); });
    std::unique_ptr<BmpImage> result;
    const Status tooWide = WidthDouble(*wide, result);
    EXPECT_FALSE(tooWide);
    EXPECT_NE(tooWide.message.find("65536 x 1"), std::string::npos) << tooWide.message;

    const auto oneRow = MakeBmpImage(4, 1, 24, {}, Varied);
    const Status noRow = HeightHalf(*oneRow, result);
    EXPECT_EQ(noRow.message, "the picture is only 1 pixel high; halving it would leave no row");
    EXPECT_EQ(result, nullptr);
}

// ---- 1D to 2D ----

// Every pixel tells its tile (column, row) and its place inside the tile, so a tile that
// moves, or a row of it that goes astray, shows.
// Tiles differ in the low four bits too, as long as the sheet is less than 8 tiles across
// and 2 down; inside a tile every column and every row differs from the others.
uint32_t TilePixel(int x, int y) {
    return static_cast<uint32_t>(x / 8 + 8 * (y / 8) + 3 * (x % 8) + 5 * (y % 8));
}

struct RemapCase {
    const char* what;
    int bits;
    int width;
    int height;
    int charWidth;
    int charHeight;
    // For each tile place of the result in reading order, the source tile (column, row)
    // that lands there.
    std::vector<std::pair<int, int>> sourceTiles;
};

void PrintTo(const RemapCase& c, std::ostream* os) {
    *os << c.what;
}

class RemapTest : public testing::TestWithParam<RemapCase> {};

TEST_P(RemapTest, PutsEachCharactersTilesTogether) {
    const RemapCase& c = GetParam();
    const uint32_t mask = c.bits == 4 ? 0x0F : 0xFF;
    std::vector<uint32_t> palette(size_t{1} << c.bits);
    for (size_t i = 0; i < palette.size(); ++i)
        palette[i] = Rgb(i, 255 - i, 7);
    const auto source = MakeBmpImage(c.width, c.height, c.bits, palette,
                                     [mask](int x, int y) { return TilePixel(x, y) & mask; });
    std::unique_ptr<BmpImage> result;
    ASSERT_TRUE(Remap1Dto2D(*source, c.charWidth, c.charHeight, result));
    ASSERT_EQ(result->Size(), source->Size());
    const size_t pixelsAt = source->Bits() - source->Data();
    EXPECT_EQ(std::memcmp(result->Data(), source->Data(), pixelsAt), 0) << "header and palette";

    CDibAccess dib;
    dib.Attach(result.get());
    const int across = c.width / 8;
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            const size_t place = static_cast<size_t>((y / 8) * across + x / 8);
            uint32_t expected = TilePixel(x, y);  // where no tile lands: as it was
            if (place < c.sourceTiles.size() && y < c.height / 8 * 8) {
                const auto [column, row] = c.sourceTiles[place];
                expected = TilePixel(8 * column + x % 8, 8 * row + y % 8);
            }
            ASSERT_EQ(dib.GetPixel(x, y, true), expected & mask) << c.what << " " << x << "," << y;
        }
    }
}

// The tiles of 32 x 32 characters on a 64 x 32 sheet: each character's 16 tiles in
// reading order, the left character first.
std::vector<std::pair<int, int>> TwoCharactersOf4x4Tiles() {
    std::vector<std::pair<int, int>> tiles;
    for (int character = 0; character < 2; ++character) {
        for (int i = 0; i < 16; ++i)
            tiles.emplace_back(4 * character + i % 4, i / 4);
    }
    return tiles;
}

std::vector<std::pair<int, int>> ReadingOrder(int across, int down) {
    std::vector<std::pair<int, int>> tiles;
    for (int row = 0; row < down; ++row) {
        for (int column = 0; column < across; ++column)
            tiles.emplace_back(column, row);
    }
    return tiles;
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, RemapTest,
    testing::Values(
        RemapCase{"4-bit 32x16, 16x16 characters",
                  4,
                  32,
                  16,
                  16,
                  16,
                  {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 0}, {3, 0}, {2, 1}, {3, 1}}},
        RemapCase{"8-bit 64x32, 32x32 characters", 8, 64, 32, 32, 32, TwoCharactersOf4x4Tiles()},
        RemapCase{"characters as wide as the picture, one tile high", 8, 32, 24, 32, 8,
                  ReadingOrder(4, 3)},
        RemapCase{"8x8 characters, height not a whole tile", 4, 16, 20, 8, 8, ReadingOrder(2, 2)},
        RemapCase{"20 is used as 16",
                  4,
                  32,
                  16,
                  20,
                  20,
                  {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 0}, {3, 0}, {2, 1}, {3, 1}}},
        RemapCase{"8x16 characters: tiles of a column together",
                  8,
                  16,
                  16,
                  8,
                  16,
                  {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
        // Five tiles across hold two 2-tile-wide characters; the two places after the
        // eight tiles copied keep their own tiles.
        RemapCase{"characters do not fill the width",
                  4,
                  40,
                  16,
                  16,
                  16,
                  {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 0}, {3, 0}, {2, 1}, {3, 1}}},
        // Characters taller than the picture: no band, nothing moves.
        RemapCase{"no whole band", 4, 16, 16, 32, 32, {}}),
    [](const testing::TestParamInfo<RemapCase>& info) { return std::to_string(info.index); });

TEST(RemapTest, RefusesWhatHasNoTilesOrNoCharacters) {
    struct Refusal {
        int bits;
        int width;
        int charWidth;
        int charHeight;
        std::string message;
    };
    const std::vector<Refusal> refusals = {
        {24, 16, 16, 16, "only 4- and 8-bit pictures are regrouped by tiles; this one is 24-bit"},
        {1, 16, 16, 16, "only 4- and 8-bit pictures are regrouped by tiles; this one is 1-bit"},
        {4, 16, 7, 16,
         "the character size 7 x 16 is below one tile; width and height must be at least 8 "
         "pixels"},
        {8, 16, 16, 0,
         "the character size 16 x 0 is below one tile; width and height must be at least 8 "
         "pixels"},
        {4, 4, 8, 8,
         "the picture is 4 pixels wide; its width must be a whole number of 8-pixel tiles"},
        {8, 12, 8, 8,
         "the picture is 12 pixels wide; its width must be a whole number of 8-pixel tiles"},
    };
    for (const Refusal& r : refusals) {
        const auto source =
            MakeBmpImage(r.width, 8, r.bits, std::vector<uint32_t>(r.bits < 16 ? 2 : 0, kWhite),
                         [](int, int) { return 1u; });
        std::unique_ptr<BmpImage> result;
        EXPECT_EQ(Remap1Dto2D(*source, r.charWidth, r.charHeight, result).message, r.message);
        EXPECT_EQ(result, nullptr);
    }
}

// ---- The character size dialog's rules ----

TEST(CharSizeRulesTest, TextIsReadAsAtoiReadsTheFirstLine) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"32", 32},
        {"", 0},
        {"  48", 48},
        {"48px", 48},
        {"abc", 0},
        {"-5", -5},
        {"+7", 7},
        {"12\r\n34", 12},
        {"\n34", 0},
        {"2147483647", INT_MAX},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {std::string(998, '0') + "5", 5},  // the 999th character is still read
        {std::string(999, '0') + "5", 0},  // the 1000th is beyond the line buffer
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(CharSizeFromText(text), value) << text.substr(0, 20);
    }
}

TEST(CharSizeRulesTest, SpinStepsFromTheStoredValueAndStopsAtZero) {
    struct Step {
        int value;
        int delta;
        int expected;
    };
    // The up arrow reports -1, the down arrow +1.
    for (const Step s : {Step{32, -1, 33}, Step{32, 1, 31}, Step{0, 1, 0}, Step{1, 5, 0},
                         Step{INT_MAX, -1, INT_MAX}, Step{5, INT_MIN, INT_MAX}, Step{-3, -1, 0}}) {
        EXPECT_EQ(CharSizeAfterSpin(s.value, s.delta), s.expected) << s.value << " " << s.delta;
    }
    // Typing 48 does not move the stored value: the up arrow after it shows 33, not 49.
    const int stored = 32;
    EXPECT_EQ(CharSizeFromText("48"), 48);
    EXPECT_EQ(CharSizeText(CharSizeAfterSpin(stored, -1)), "33");
    EXPECT_EQ(CharSizeText(-5), "-5");
}

}  // namespace
}  // namespace pixmill
