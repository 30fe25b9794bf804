// TinyScreen and PyBadge bitmaps: one value per pixel, a C line per picture row, 16-bit
// words shown byte-swapped in C and stored high byte first; only pure black gives 0.
#include <gtest/gtest.h>

#include "BmpFixture.h"
#include "ConvertFixture.h"
#include "base/FormatTable.h"
#include "formats/console/TinyScreen.h"

namespace pixmill {
namespace {

using test::ConvertPicture;
using test::MakeBmpFile;

using test::kBin;
using test::kC;

struct ValueCase {
    uint32_t color;  // as a 24-bit pixel (or a 32-bit word)
    uint8_t tiny256;
    uint16_t tiny65536;  // as the text shows it
    uint16_t pyBadge;    // as the text shows it
};

class BoardValueTest : public testing::TestWithParam<ValueCase> {};

TEST_P(BoardValueTest, ValuesAndStoredBytes) {
    const ValueCase& c = GetParam();
    EXPECT_EQ(TinyScreen256Value(c.color), c.tiny256);
    EXPECT_EQ(TinyScreen65536Value(c.color), c.tiny65536);
    EXPECT_EQ(PyBadge65536Value(c.color), c.pyBadge);

    // The files: one byte, or the shown value low byte first (the word high byte first).
    const int bits = c.color > 0xFFFFFF ? 32 : 24;
    const auto picture = MakeBmpFile(1, 1, bits, {}, [&](int, int) { return c.color; });
    EXPECT_EQ(ConvertPicture(picture, FMT_TINYSCREEN_256, kBin).Bytes("out.bin"),
              std::vector<uint8_t>{c.tiny256});
    EXPECT_EQ(ConvertPicture(picture, FMT_TINYSCREEN_65536, kBin).Bytes("out.bin"),
              (std::vector<uint8_t>{static_cast<uint8_t>(c.tiny65536),
                                    static_cast<uint8_t>(c.tiny65536 >> 8)}));
    EXPECT_EQ(ConvertPicture(picture, FMT_PYBADGE_65536, kBin).Bytes("out.bin"),
              (std::vector<uint8_t>{static_cast<uint8_t>(c.pyBadge),
                                    static_cast<uint8_t>(c.pyBadge >> 8)}));
}

INSTANTIATE_TEST_SUITE_P(
    Colours, BoardValueTest,
    testing::Values(ValueCase{0xFF0000, 0x03, 0x1F00, 0x00F8},  // words 0x001F and 0xF800
                    ValueCase{0x00FF00, 0x1C, 0xE007, 0xE007},  // green is 6 bits in both
                    ValueCase{0x0000FF, 0xE0, 0x00F8, 0x1F00},
                    ValueCase{0xFFFFFF, 0xFF, 0xFFFF, 0xFFFF},
                    ValueCase{0x000000, 0x00, 0x0000, 0x0000},
                    // Too dark to show: the darkest blue instead of black.
                    ValueCase{0x000004, 0x20, 0x0008, 0x0008},
                    ValueCase{0x030303, 0x20, 0x0008, 0x0008},
                    ValueCase{0x402000, 0x05, 0x0801, 0x0041},  // words 0x0108 and 0x4100
                    // A 32-bit pixel is black only when its whole word is 0.
                    ValueCase{0xFF000000, 0x20, 0x0008, 0x0008}));

struct LayoutCase {
    ConvertFormat format;
    std::string expected;
};

class BoardLayoutTest : public testing::TestWithParam<LayoutCase> {};

// 3 x 2: red, green, blue over white, black, red 128. Two lines of three values, the second
// without a comma after its last value.
TEST_P(BoardLayoutTest, ThreeByTwo) {
    const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x800000};
    const auto converted =
        ConvertPicture(MakeBmpFile(3, 2, 24, {}, [&](int x, int y) { return colours[3 * y + x]; }),
                       GetParam().format, kC);
    ASSERT_EQ(converted.result.outcome, ConversionOutcome::Succeeded) << converted.result.message;
    EXPECT_EQ(converted.Text("out.c"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Formats, BoardLayoutTest,
                         testing::Values(LayoutCase{FMT_TINYSCREEN_256,
                                                    "//\tTinyScreen 256 Color picture data\n"
                                                    "//\tpic\n"
                                                    "//\t3 x 2 dot\n"
                                                    "const unsigned char pic[3 * 2] =\n"
                                                    "{\n"
                                                    "\t0x03, 0x1C, 0xE0,\n"
                                                    "\t0xFF, 0x00, 0x02\n"
                                                    "};\n"},
                                         LayoutCase{
                                             FMT_TINYSCREEN_65536,
                                             "//\tTinyScreen 65536 Color(RGB565) picture data\n"
                                             "//\tpic\n"
                                             "//\t3 x 2 dot\n"
                                             "const unsigned short pic[3 * 2] =\n"
                                             "{\n"
                                             "\t0x1F00, 0xE007, 0x00F8,\n"
                                             "\t0xFFFF, 0x0000, 0x1000\n"
                                             "};\n"},
                                         LayoutCase{FMT_PYBADGE_65536,
                                                    "//\tPyBadge 65536 Color(RGB565) picture data\n"
                                                    "//\tpic\n"
                                                    "//\t3 x 2 dot\n"
                                                    "const unsigned short pic[3 * 2] =\n"
                                                    "{\n"
                                                    "\t0x00F8, 0xE007, 0x1F00,\n"
                                                    "\t0xFFFF, 0x0000, 0x0080\n"
                                                    "};\n"}));

TEST(BoardLayoutTest, OnePixelWideGivesALinePerValue) {
    const auto converted = ConvertPicture(
        MakeBmpFile(1, 3, 24, {}, [](int, int y) { return 0x000040u * static_cast<uint32_t>(y); }),
        FMT_TINYSCREEN_256, kC);
    ASSERT_EQ(converted.result.outcome, ConversionOutcome::Succeeded) << converted.result.message;
    EXPECT_EQ(converted.Text("out.c"),
              "//\tTinyScreen 256 Color picture data\n"
              "//\tpic\n"
              "//\t1 x 3 dot\n"
              "const unsigned char pic[1 * 3] =\n"
              "{\n"
              "\t0x00,\n"
              "\t0x40,\n"
              "\t0x80\n"
              "};\n");
}

// Colours are read, not indexes: a 4-bit picture and a 24-bit picture of the same colours
// give the same files.
TEST(BoardDepthTest, IndexedAndTrueColourPicturesAgree) {
    const std::vector<uint32_t> palette = {0x000000, 0x123456, 0xFEDCBA, 0x0000FF};
    const auto index = [](int x, int y) { return static_cast<uint32_t>((x * 3 + y) % 4); };
    const auto indexed = MakeBmpFile(7, 5, 4, palette, index);
    const auto trueColour =
        MakeBmpFile(7, 5, 24, {}, [&](int x, int y) { return palette[index(x, y)]; });
    for (const ConvertFormat format :
         {FMT_TINYSCREEN_256, FMT_TINYSCREEN_65536, FMT_PYBADGE_65536}) {
        for (const int kind : {kBin, kC}) {
            const auto a = ConvertPicture(indexed, format, kind);
            const auto b = ConvertPicture(trueColour, format, kind);
            ASSERT_EQ(a.result.outcome, ConversionOutcome::Succeeded) << a.result.message;
            EXPECT_EQ(a.files, b.files) << format << " " << kind;
        }
    }
}

}  // namespace
}  // namespace pixmill
