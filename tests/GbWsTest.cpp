// GB and WS character formats: 4 colours (two planes per row), WS 16 colours as four
// planes per row or as packed pixel pairs; colour words of the palette; C layouts.
#include <gtest/gtest.h>

#include "BmpFixture.h"
#include "ConvertFixture.h"
#include "base/FormatTable.h"

namespace pixmill {
namespace {

using test::ConvertPicture;
using test::MakeBmpFile;

using test::kBin;
using test::kC;

struct WordCase {
    ConvertFormat format;
    uint32_t rgb;
    uint16_t word;
};

class GbWsPaletteTest : public testing::TestWithParam<WordCase> {};

// Entry 1 of a three-entry colour table: the side file holds three words, low byte first.
TEST_P(GbWsPaletteTest, ColourWordInTheSideFile) {
    const WordCase& c = GetParam();
    const auto converted = ConvertPicture(
        MakeBmpFile(8, 8, 4, {0x000000, c.rgb, 0xFFFFFF}, [](int, int) { return 0u; }), c.format,
        kBin);
    ASSERT_EQ(converted.result.outcome, ConversionOutcome::Succeeded) << converted.result.message;
    const std::vector<uint8_t>& pal = converted.Bytes("out.pal");
    ASSERT_EQ(pal.size(), 6u);
    EXPECT_EQ(pal[2] | pal[3] << 8, c.word);
}

INSTANTIATE_TEST_SUITE_P(
    Words, GbWsPaletteTest,
    testing::Values(WordCase{FMT_GB_4, 0xFF8000, 0x021F}, WordCase{FMT_GB_4, 0xFFFFFF, 0x7FFF},
                    WordCase{FMT_GB_4, 0x0000FF, 0x7C00},
                    WordCase{FMT_GB_4, 0x070707, 0x0000},  // low 3 bits dropped, not rounded
                    WordCase{FMT_GB_4, 0x080808, 0x0421}, WordCase{FMT_WS_4, 0xFF8000, 0x0F80},
                    WordCase{FMT_WS_4, 0xFFFFFF, 0x0FFF},
                    WordCase{FMT_WS_4, 0x0F0F0F, 0x0000},  // low 4 bits dropped
                    WordCase{FMT_WS_4, 0x102030, 0x0123},
                    WordCase{FMT_WS_16_PLANE, 0xFF8000, 0x0F80},
                    WordCase{FMT_WS_16_PACKED, 0x102030, 0x0123}));

// 16 x 8, two characters; a colour table of 5 entries, so the palette runs onto a second
// line. Character 0: every pixel of row y has index y % 4. Character 1: row 0 is
// 3, 0, 0, 0, 0, 0, 0, 1; the other rows have index 6 in their first pixel.
uint32_t TwoCharacters(int x, int y) {
    if (x < 8) return static_cast<uint32_t>(y % 4);
    if (y == 0) return x == 8 ? 3u : (x == 15 ? 1u : 0u);
    return x == 8 ? 6u : 0u;
}

TEST(GbWsLayoutTest, Gb4CSource) {
    const auto converted = ConvertPicture(
        MakeBmpFile(16, 8, 4, {0x000000, 0xFFFFFF, 0xFF8000, 0x0000FF, 0x080000}, TwoCharacters),
        FMT_GB_4, kC);
    ASSERT_EQ(converted.result.outcome, ConversionOutcome::Succeeded) << converted.result.message;
    EXPECT_EQ(converted.files.size(), 1u);  // no side file in C
    EXPECT_EQ(converted.Text("out.c"),
              "// GB 4 Color picture data\n"
              "// pic\n"
              "// 16 x 8 dot\n"
              "\n"
              "const unsigned short Palet[ 5 ] =\n"
              "{\n"
              "\t0x0000, 0x7FFF, 0x021F, 0x7C00,\n"
              "\t0x0001\n"
              "};\n"
              "\n"
              "unsigned char pic[32] =\n"
              "{\n"
              "\t// Character no.0\n"
              "\t0x00, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF,\n"
              "\t0x00, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF,\n"
              "\n"
              "\t// Character no.1\n"
              "\t0x81, 0x80, 0x00, 0x80, 0x00, 0x80, 0x00, 0x80,\n"
              "\t0x00, 0x80, 0x00, 0x80, 0x00, 0x80, 0x00, 0x80\n"
              "};\n");
}

// 8 x 16, two characters one above the other; 9 colour-table entries (8 words to a line).
// Character 0: row 0 is 15, 0, 0, 0, 0, 0, 0, 8 and row y (1 to 7) has index y throughout;
// character 1 has index 8 throughout.
uint32_t TwoCharactersDown(int x, int y) {
    if (y >= 8) return 8;
    if (y > 0) return static_cast<uint32_t>(y);
    return x == 0 ? 15u : (x == 7 ? 8u : 0u);
}

std::vector<uint8_t> GreyTable9() {
    std::vector<uint32_t> palette;
    for (uint32_t i = 0; i < 9; ++i) {
        palette.push_back(0x111111 * i);
    }
    return MakeBmpFile(8, 16, 4, palette, TwoCharactersDown);
}

TEST(GbWsLayoutTest, Ws16PlaneCSource) {
    const auto converted = ConvertPicture(GreyTable9(), FMT_WS_16_PLANE, kC);
    ASSERT_EQ(converted.result.outcome, ConversionOutcome::Succeeded) << converted.result.message;
    EXPECT_EQ(converted.Text("out.c"),
              "// WS Plain 16 Color picture data\n"
              "// pic\n"
              "// 8 x 16 dot\n"
              "\n"
              "const unsigned short Palet[ 9 ] =\n"
              "{\n"
              "\t0x0000, 0x0111, 0x0222, 0x0333, 0x0444, 0x0555, 0x0666, 0x0777,\n"
              "\t0x0888\n"
              "};\n"
              "\n"
              "const unsigned char pic[64] =\n"
              "{\n"
              "\t// Character no.0\n"
              "\t0x80, 0x80, 0x80, 0x81, 0xFF, 0x00, 0x00, 0x00,\n"
              "\t0x00, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00,\n"
              "\t0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00,\n"
              "\t0x00, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0x00,\n"
              "\n"
              "\t// Character no.1\n"
              "\t0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF,\n"
              "\t0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF,\n"
              "\t0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF,\n"
              "\t0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF\n"
              "};\n");
}

TEST(GbWsLayoutTest, Ws16PackedCSource) {
    const auto converted = ConvertPicture(GreyTable9(), FMT_WS_16_PACKED, kC);
    ASSERT_EQ(converted.result.outcome, ConversionOutcome::Succeeded) << converted.result.message;
    EXPECT_EQ(converted.Text("out.c"),
              "// WS Packed Pixel 16 Color picture data\n"
              "// pic\n"
              "// 8 x 16 dot\n"
              "\n"
              "const unsigned short Palet[ 9 ] = {\n"
              "\t0x0000, 0x0111, 0x0222, 0x0333, 0x0444, 0x0555, 0x0666, 0x0777,\n"
              "\t0x0888\n"
              "};\n"
              "\n"
              "const unsigned char pic[64] = {\n"
              "\t// Character no.0\n"
              "\t0xF0, 0x00, 0x00, 0x08, 0x11, 0x11, 0x11, 0x11,\n"
              "\t0x22, 0x22, 0x22, 0x22, 0x33, 0x33, 0x33, 0x33,\n"
              "\t0x44, 0x44, 0x44, 0x44, 0x55, 0x55, 0x55, 0x55,\n"
              "\t0x66, 0x66, 0x66, 0x66, 0x77, 0x77, 0x77, 0x77,\n"
              "\n"
              "\t// Character no.1\n"
              "\t0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88,\n"
              "\t0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88,\n"
              "\t0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88,\n"
              "\t0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88\n"
              "};\n");
}

// The WS 4-colour text differs from the GB one in its title and colour words only.
TEST(GbWsLayoutTest, Ws4CSourceIsTheGbLayoutWithItsOwnTitleAndWords) {
    const auto picture =
        MakeBmpFile(16, 8, 4, {0x000000, 0xFFFFFF, 0xFF8000, 0x0000FF, 0x080000}, TwoCharacters);
    const std::string gb = ConvertPicture(picture, FMT_GB_4, kC).Text("out.c");
    std::string ws = ConvertPicture(picture, FMT_WS_4, kC).Text("out.c");
    const std::string gbPalette = "0x0000, 0x7FFF, 0x021F, 0x7C00,\n\t0x0001";
    const std::string wsPalette = "0x0000, 0x0FFF, 0x0F80, 0x000F,\n\t0x0000";
    ASSERT_EQ(ws.find("// WS 4 Color picture data\n"), 0u) << ws;
    ASSERT_NE(ws.find(wsPalette), std::string::npos) << ws;
    ws.replace(0, 5, "// GB");
    ws.replace(ws.find(wsPalette), wsPalette.size(), gbPalette);
    EXPECT_EQ(ws, gb);
}

struct SizeCase {
    ConvertFormat format;
    int width;
    int height;
    size_t bytes;  // of the binary main file
};

class GbWsSizeTest : public testing::TestWithParam<SizeCase> {};

// Pixels beyond the last whole character are left out: they are index 15 here, which would
// show in every format, while the whole characters are index 0.
TEST_P(GbWsSizeTest, OnlyWholeCharacters) {
    const SizeCase& c = GetParam();
    const auto converted = ConvertPicture(
        MakeBmpFile(
            c.width, c.height, 4, {0xFFFFFF},
            [&](int x, int y) { return x < c.width / 8 * 8 && y < c.height / 8 * 8 ? 0u : 15u; }),
        c.format, kBin);
    ASSERT_EQ(converted.result.outcome, ConversionOutcome::Succeeded) << converted.result.message;
    EXPECT_EQ(converted.Bytes("out.bin"), std::vector<uint8_t>(c.bytes, 0));
}

INSTANTIATE_TEST_SUITE_P(Sizes, GbWsSizeTest,
                         testing::Values(SizeCase{FMT_GB_4, 12, 12, 16},
                                         SizeCase{FMT_WS_4, 20, 20, 64},
                                         SizeCase{FMT_WS_16_PLANE, 20, 20, 128},
                                         SizeCase{FMT_WS_16_PACKED, 8, 17, 64},
                                         SizeCase{FMT_WS_16_PACKED, 31, 8, 96}));

}  // namespace
}  // namespace pixmill
