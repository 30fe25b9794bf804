// PS2 formats: indexed bitmaps of 4 bits (left pixel in the high nibble) or 8 bits per
// pixel with the palette as 16-bit and 32-bit colours, and direct-colour bitmaps of 16 or
// 32 bits whose transparency comes from the mask when there is one.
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
using test::Le;

struct PaletteCase {
    uint32_t rgb;
    uint16_t word16;
    uint32_t word32;
};

class Ps2PaletteTest : public testing::TestWithParam<PaletteCase> {};

// Entry 1 of a two-entry table (entry 0 black) in both side files, for both indexed formats.
TEST_P(Ps2PaletteTest, SixteenAndThirtyTwoBitColours) {
    const PaletteCase& c = GetParam();
    for (const ConvertFormat format : {FMT_PS2_16, FMT_PS2_256}) {
        const auto converted = ConvertPicture(
            MakeBmpFile(2, 1, 4, {0x000000, c.rgb}, [](int x, int) { return uint32_t(x); }), format,
            kBin);
        ASSERT_EQ(converted.result.outcome, ConversionOutcome::Succeeded)
            << converted.result.message;
        EXPECT_EQ(converted.Bytes("out.p16"), Le({0x0000, c.word16}, 2));
        EXPECT_EQ(converted.Bytes("out.p32"), Le({0x00000000, c.word32}, 4));
    }
}

INSTANTIATE_TEST_SUITE_P(Colours, Ps2PaletteTest,
                         testing::Values(PaletteCase{0x000000, 0x0000, 0x00000000},
                                         PaletteCase{0xFF0000, 0x801F, 0xFF0000FF},
                                         PaletteCase{0xFFFFFF, 0xFFFF, 0xFFFFFFFF},
                                         // Red 4: the red field is 0 but the colour is opaque.
                                         PaletteCase{0x040000, 0x8000, 0xFF000004},
                                         PaletteCase{0x123456, 0xA8C2, 0xFF563412}));

TEST(Ps2IndexedTest, SixteenColoursPackPairsLeftHigh) {
    // Row 0: 1, 2, 3, 4; row 1: 15, 0, 9, 10. Both of 4 pixels: 2 bytes a row.
    const auto converted = ConvertPicture(MakeBmpFile(4, 2, 4, std::vector<uint32_t>(16, 0),
                                                      [](int x, int y) {
                                                          const uint32_t row1[] = {15, 0, 9, 10};
                                                          return y == 0 ? uint32_t(x + 1) : row1[x];
                                                      }),
                                          FMT_PS2_16, kBin);
    EXPECT_EQ(converted.Bytes("out.bin"), (std::vector<uint8_t>{0x12, 0x34, 0xF0, 0x9A}));
}

// 5 x 2: the rightmost pixel of each row is dropped, 4 bytes in all; the array is still
// declared with width x height unsigned shorts.
TEST(Ps2IndexedTest, SixteenColoursOddWidthCSource) {
    const std::vector<uint8_t> picture =
        MakeBmpFile(5, 2, 4, {0x000000, 0xFF0000, 0x00FF00},
                    [](int x, int y) { return static_cast<uint32_t>((x + y) % 3); });
    const auto converted = ConvertPicture(picture, FMT_PS2_16, kC);
    ASSERT_EQ(converted.result.outcome, ConversionOutcome::Succeeded) << converted.result.message;
    EXPECT_EQ(converted.Text("out.c"),
              "// PS2 16 Color picture data\n"
              "// pic\n"
              "// 5 x 2 dot\n"
              "\n"
              "const unsigned short Palet16[ 3 ] =\n"
              "{\n"
              "\t0x0000, 0x801F, 0x83E0\n"
              "};\n"
              "\n"
              "const unsigned int Palet32[ 3 ] =\n"
              "{\n"
              "\t0x00000000, 0xFF0000FF, 0xFF00FF00\n"
              "};\n"
              "\n"
              "unsigned short pic[10] =\n"
              "{\n"
              "\t0x01, 0x20, 0x12, 0x01\n"
              "};\n");
    EXPECT_EQ(ConvertPicture(picture, FMT_PS2_16, kBin).Bytes("out.bin"),
              (std::vector<uint8_t>{0x01, 0x20, 0x12, 0x01}));
}

// 16 entries: Palet16 two lines of 8, Palet32 four lines of 4; the 256-colour palette is
// declared without "const". 16 x 16 pixels: 32 lines of 8 values, no empty line.
TEST(Ps2IndexedTest, TwoHundredFiftySixColoursCSource) {
    std::vector<uint32_t> palette;
    for (uint32_t i = 0; i < 16; ++i) {
        palette.push_back(i << 3);  // blue 8 x i
    }
    const auto converted =
        ConvertPicture(MakeBmpFile(16, 16, 8, palette,
                                   [](int x, int y) { return static_cast<uint32_t>(16 * y + x); }),
                       FMT_PS2_256, kC);
    ASSERT_EQ(converted.result.outcome, ConversionOutcome::Succeeded) << converted.result.message;
    std::string expected =
        "// PS2 256 Color picture data\n"
        "// pic\n"
        "// 16 x 16 dot\n"
        "\n"
        "unsigned short Palet16[ 16 ] =\n"
        "{\n"
        "\t0x0000, 0x8400, 0x8800, 0x8C00, 0x9000, 0x9400, 0x9800, 0x9C00,\n"
        "\t0xA000, 0xA400, 0xA800, 0xAC00, 0xB000, 0xB400, 0xB800, 0xBC00\n"
        "};\n"
        "\n"
        "const unsigned int Palet32[ 16 ] =\n"
        "{\n"
        "\t0x00000000, 0xFF080000, 0xFF100000, 0xFF180000,\n"
        "\t0xFF200000, 0xFF280000, 0xFF300000, 0xFF380000,\n"
        "\t0xFF400000, 0xFF480000, 0xFF500000, 0xFF580000,\n"
        "\t0xFF600000, 0xFF680000, 0xFF700000, 0xFF780000\n"
        "};\n"
        "\n"
        "unsigned short pic[256] =\n"
        "{\n";
    const char* digits = "0123456789ABCDEF";
    for (int line = 0; line < 32; ++line) {
        expected += '\t';
        for (int i = 0; i < 8; ++i) {
            const int value = 8 * line + i;
            expected += std::string("0x") + digits[value / 16] + digits[value % 16];
            expected += value == 255 ? "\n" : (i == 7 ? ",\n" : ", ");
        }
    }
    expected += "};\n";
    EXPECT_EQ(converted.Text("out.c"), expected);
}

struct DirectCase {
    const char* what;
    int bits;            // of the picture
    uint32_t pixel;      // its only pixel (colour, or index 1 of a table {0, pixel})
    int maskBits;        // 0: no mask
    uint32_t maskPixel;  // colour of the mask's only pixel
    uint16_t word16;     // PS2 32768
    uint32_t word32;     // PS2 full colour
};

class Ps2DirectTest : public testing::TestWithParam<DirectCase> {};

TEST_P(Ps2DirectTest, TransparencyFromColourOrMask) {
    const DirectCase& c = GetParam();
    const bool indexed = c.bits < 16;
    const auto picture = MakeBmpFile(
        1, 1, c.bits, indexed ? std::vector<uint32_t>{0, c.pixel} : std::vector<uint32_t>{},
        [&](int, int) { return indexed ? 1u : c.pixel; });
    std::vector<uint8_t> mask;
    if (c.maskBits == 4) {
        mask = MakeBmpFile(1, 1, 4, {0, c.maskPixel}, [](int, int) { return 1u; });
    } else if (c.maskBits != 0) {
        mask = MakeBmpFile(1, 1, c.maskBits, {}, [&](int, int) { return c.maskPixel; });
    }
    EXPECT_EQ(ConvertPicture(picture, FMT_PS2_32768, kBin, mask).Bytes("out.bin"),
              Le({c.word16}, 2))
        << c.what;
    EXPECT_EQ(ConvertPicture(picture, FMT_PS2_FULL, kBin, mask).Bytes("out.bin"), Le({c.word32}, 4))
        << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Pixels, Ps2DirectTest,
    testing::Values(
        DirectCase{"black, no mask", 24, 0x000000, 0, 0, 0x0000, 0x00000000},
        DirectCase{"blue, no mask", 24, 0x0000FF, 0, 0, 0xFC00, 0xFFFF0000},
        DirectCase{"dark red, no mask", 24, 0x040000, 0, 0, 0x8000, 0xFF000004},
        DirectCase{"through the colour table", 4, 0xFF0000, 0, 0, 0x801F, 0xFF0000FF},
        // A 32-bit pixel is black only when its whole word is 0.
        DirectCase{"32-bit top byte only", 32, 0xFF000000, 0, 0, 0x8000, 0xFF000000},
        DirectCase{"blue over a black mask", 24, 0x0000FF, 24, 0x000000, 0x7C00, 0x00FF0000},
        DirectCase{"black over a white mask", 24, 0x000000, 24, 0xFFFFFF, 0x8000, 0xFF000000},
        // Alpha is the mask's blue itself; red and green of the mask do not count.
        DirectCase{"mask blue 0x40", 24, 0xFFFFFF, 24, 0xFFFF40, 0xFFFF, 0x40FFFFFF},
        DirectCase{"mask without blue", 24, 0xFFFFFF, 24, 0xFFFF00, 0x7FFF, 0x00FFFFFF},
        DirectCase{"mask through its colour table", 24, 0x00FF00, 4, 0x000080, 0x83E0,
                   0x8000FF00}));

// A mask smaller than the picture reads as black beyond its edges: transparent there.
TEST(Ps2DirectMaskTest, PlacesOutsideTheMaskAreTransparent) {
    const auto picture = MakeBmpFile(3, 2, 24, {}, [](int, int) { return 0xFFFFFFu; });
    const auto mask = MakeBmpFile(2, 1, 24, {}, [](int, int) { return 0xFFFFFFu; });
    EXPECT_EQ(ConvertPicture(picture, FMT_PS2_FULL, kBin, mask).Bytes("out.bin"),
              Le({0xFFFFFFFF, 0xFFFFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF}, 4));
    EXPECT_EQ(ConvertPicture(picture, FMT_PS2_32768, kBin, mask).Bytes("out.bin"),
              Le({0xFFFF, 0xFFFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF}, 2));
}

TEST(Ps2DirectLayoutTest, FullColourFiveByOne) {
    const auto converted = ConvertPicture(
        MakeBmpFile(5, 1, 24, {}, [](int x, int) { return 0x010203u * static_cast<uint32_t>(x); }),
        FMT_PS2_FULL, kC);
    ASSERT_EQ(converted.result.outcome, ConversionOutcome::Succeeded) << converted.result.message;
    EXPECT_EQ(converted.Text("out.c"),
              "// PS2 Full color picture data\n"
              "// pic\n"
              "// 5 x 1 dot\n"
              "\n"
              "const unsigned int pic[5] =\n"
              "{\n"
              "\t0x00000000, 0xFF030201, 0xFF060402, 0xFF090603,\n"
              "\t0xFF0C0804\n"
              "};\n");
}

TEST(Ps2DirectLayoutTest, ThirtyTwoThousandColoursNineByOne) {
    const auto converted = ConvertPicture(
        MakeBmpFile(9, 1, 24, {}, [](int x, int) { return 0x080000u * static_cast<uint32_t>(x); }),
        FMT_PS2_32768, kC);
    ASSERT_EQ(converted.result.outcome, ConversionOutcome::Succeeded) << converted.result.message;
    EXPECT_EQ(converted.Text("out.c"),
              "// PS2 32768 Color picture data\n"
              "// pic\n"
              "// 9 x 1 dot\n"
              "\n"
              "const unsigned short pic[9] =\n"
              "{\n"
              "\t0x0000, 0x8001, 0x8002, 0x8003, 0x8004, 0x8005, 0x8006, 0x8007,\n"
              "\t0x8008\n"
              "};\n");
}

}  // namespace
}  // namespace pixmill
