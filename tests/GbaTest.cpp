// GBA/NDS formats: 16-colour characters (left pixel in the low nibble), 256-colour
// characters (one index per byte), both with a BGR555 palette, and the 32768-colour bitmap
// of one colour word per pixel.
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

// Every entry is white. Only pixel indices matter in the size test, so the table just has to hold
// index 15.
std::vector<uint32_t> Table(size_t entries) {
    return std::vector<uint32_t>(entries, 0xFFFFFF);
}

// Each channel keeps its top 5 bits, and the word is red | green << 5 | blue << 10. For 0xFF8000
// that is 31 | 16 << 5 = 0x021F, stored as 1F 02. White gives 0x7FFF and 0x0000FF gives 0x7C00.
// The file holds all three table entries even though the pixels use only index 0.
TEST(GbaPaletteTest, SideFileHasOneWordPerTableEntry) {
    const auto converted = ConvertPicture(
        MakeBmpFile(8, 8, 8, {0xFF8000, 0xFFFFFF, 0x0000FF}, [](int, int) { return 0u; }),
        FMT_GBA_256, kBin);
    ASSERT_EQ(converted.result.outcome, ConversionOutcome::Succeeded) << converted.result.message;
    EXPECT_EQ(converted.Bytes("out.pal"),
              (std::vector<uint8_t>{0x1F, 0x02, 0xFF, 0x7F, 0x00, 0x7C}));
}

// 8 x 8, 16 colours: character 0 alone; its 32nd value has no comma. Row y holds index y
// on its left half and index 15 - y on its right half.
TEST(GbaLayoutTest, Gba16CSource) {
    std::vector<uint32_t> palette;
    for (uint32_t i = 0; i < 10; ++i) {
        palette.push_back(i << 19);  // red 8 x i: words 0x0000 to 0x0009
    }
    // Each row takes 4 bytes, with the left pixel of a pair in the low nibble. Row 1 has index 1
    // on the left and 14 on the right, so its bytes are 0x11, 0x11, 0xEE, 0xEE. Eight rows give
    // the 32 bytes of pic[32].
    const auto converted = ConvertPicture(
        MakeBmpFile(8, 8, 4, palette,
                    [](int x, int y) { return static_cast<uint32_t>(x < 4 ? y : 15 - y); }),
        FMT_GBA_16, kC);
    ASSERT_EQ(converted.result.outcome, ConversionOutcome::Succeeded) << converted.result.message;
    EXPECT_EQ(converted.Text("out.c"),
              "// GBA 16 Color picture data\n"
              "// pic\n"
              "// 8 x 8 dot\n"
              "\n"
              "const unsigned short Palet[ 10 ] = {\n"
              "\t0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007,\n"
              "\t0x0008, 0x0009\n"
              "};\n"
              "\n"
              "unsigned char pic[32] = {\n"
              "\t// Character no.0\n"
              "\t0x00, 0x00, 0xFF, 0xFF, 0x11, 0x11, 0xEE, 0xEE,\n"
              "\t0x22, 0x22, 0xDD, 0xDD, 0x33, 0x33, 0xCC, 0xCC,\n"
              "\t0x44, 0x44, 0xBB, 0xBB, 0x55, 0x55, 0xAA, 0xAA,\n"
              "\t0x66, 0x66, 0x99, 0x99, 0x77, 0x77, 0x88, 0x88\n"
              "};\n");
}

// 16 x 8, 256 colours from a 4-bit picture: character 0 is index 1, character 1 index 2;
// each takes 8 lines and one empty line stands between them.
TEST(GbaLayoutTest, Gba256CSource) {
    // A 4-bit source still gives one byte per pixel, 64 bytes per character and 128 in all. Palet
    // has only the two table entries, and index 2 is written as-is even though it lies past the
    // table's end.
    const auto converted = ConvertPicture(
        MakeBmpFile(16, 8, 4, {0x000000, 0x0000FF}, [](int x, int) { return x < 8 ? 1u : 2u; }),
        FMT_GBA_256, kC);
    ASSERT_EQ(converted.result.outcome, ConversionOutcome::Succeeded) << converted.result.message;
    const std::string ones = "\t0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,\n";
    const std::string twos = "\t0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02,\n";
    std::string expected =
        "// GBA 256 Color picture data\n"
        "// pic\n"
        "// 16 x 8 dot\n"
        "\n"
        "const unsigned short Palet[ 2 ] = {\n"
        "\t0x0000, 0x7C00\n"
        "};\n"
        "\n"
        "unsigned char pic[128] = {\n"
        "\t// Character no.0\n";
    for (int i = 0; i < 8; ++i) {
        expected += ones;
    }
    expected += "\n\t// Character no.1\n";
    // Only 7 lines of twos end in a comma; the eighth and final value line has none and closes the
    // array.
    for (int i = 0; i < 7; ++i) {
        expected += twos;
    }
    expected += "\t0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02\n};\n";
    EXPECT_EQ(converted.Text("out.c"), expected);
}

// The pixel callback returns an RGB value for 24- and 32-bit pictures, which have an empty
// palette, and a table index for 4-bit ones.
struct BitmapCase {
    const char* what;
    int width;
    int height;
    int bits;
    std::vector<uint32_t> palette;
    uint32_t (*pixel)(int x, int y);
    std::string values;  // the C array's body
};

class Gba32768Test : public testing::TestWithParam<BitmapCase> {};

// Every pixel, no characters: C text and the binary words, low byte first.
TEST_P(Gba32768Test, EveryPixelAsAColourWord) {
    const BitmapCase& c = GetParam();
    const auto picture = MakeBmpFile(c.width, c.height, c.bits, c.palette,
                                     [&](int x, int y) { return c.pixel(x, y); });
    const auto text = ConvertPicture(picture, FMT_GBA_32768, kC);
    ASSERT_EQ(text.result.outcome, ConversionOutcome::Succeeded) << text.result.message;
    // One word per pixel, so the array length is width times height; for example 5 x 3 gives
    // pic[15].
    const std::string size = std::to_string(c.width * c.height);
    EXPECT_EQ(text.Text("out.c"), "// GBA 32768 Color picture data\n// pic\n// " +
                                      std::to_string(c.width) + " x " + std::to_string(c.height) +
                                      " dot\n\nconst unsigned short pic[" + size + "] =\n{\n" +
                                      c.values + "};\n")
        << c.what;
    const auto binary = ConvertPicture(picture, FMT_GBA_32768, kBin);
    // A bitmap of colour words has no palette, so binary output writes only the main file.
    ASSERT_EQ(binary.files.size(), 1u);  // no palette
    EXPECT_EQ(binary.Bytes("out.bin").size(), 2u * static_cast<size_t>(c.width * c.height));
}

// In the 5 x 3 case the table entries 0x080000 and 0x000800 become 0x0001 and 0x0020. The first
// text line holds row 0 and the first three pixels of row 1, since lines break every 8 words.
INSTANTIATE_TEST_SUITE_P(
    Pictures, Gba32768Test,
    testing::Values(BitmapCase{"3 x 1: red, green, blue",
                               3,
                               1,
                               24,
                               {},
                               [](int x, int) { return 0xFF0000u >> (8 * x); },
                               "\t0x001F, 0x03E0, 0x7C00\n"},
                    // The top byte of a 32-bit pixel does not count.
                    BitmapCase{"32 bits",
                               2,
                               1,
                               32,
                               {},
                               [](int x, int) { return x == 0 ? 0xFF0000FFu : 0x80FFFFFFu; },
                               "\t0x7C00, 0x7FFF\n"},
                    // Line breaks follow the running count, not the picture rows.
                    BitmapCase{"5 x 3 through the colour table",
                               5,
                               3,
                               4,
                               {0x000000, 0x080000, 0x000800},
                               [](int x, int y) { return static_cast<uint32_t>((x + y) % 3); },
                               "\t0x0000, 0x0001, 0x0020, 0x0000, 0x0001, 0x0001, 0x0020, 0x0000,\n"
                               "\t0x0001, 0x0020, 0x0020, 0x0000, 0x0001, 0x0020, 0x0000\n"}));

// A 20 x 20 picture holds 2 x 2 whole characters: 4 x 32 bytes at 16 colours and 4 x 64 at 256.
// Every pixel outside 16 x 16 is index 15, so all-zero output shows the partial edge was dropped.
TEST(GbaSizeTest, CharactersLeaveOutPartialOnesAndNeedOne) {
    const auto picture =
        MakeBmpFile(20, 20, 4, Table(16), [](int x, int y) { return x < 16 && y < 16 ? 0u : 15u; });
    EXPECT_EQ(ConvertPicture(picture, FMT_GBA_16, kBin).Bytes("out.bin"),
              std::vector<uint8_t>(4 * 32, 0));
    EXPECT_EQ(ConvertPicture(picture, FMT_GBA_256, kBin).Bytes("out.bin"),
              std::vector<uint8_t>(4 * 64, 0));

    // Seven dots across leave no whole character. The conversion must fail with this message and
    // write no file at all.
    const auto narrow = ConvertPicture(
        MakeBmpFile(7, 64, 4, Table(16), [](int, int) { return 1u; }), FMT_GBA_16, kC);
    EXPECT_EQ(narrow.result.outcome, ConversionOutcome::Failed);
    EXPECT_EQ(narrow.result.message,
              "pic.bmp: the picture is 7 x 64 dots, smaller than one 8 x 8 character; GBA/NDS 16 "
              "色 would hold no data");
    EXPECT_TRUE(narrow.files.empty());
}

}  // namespace
}  // namespace pixmill
