// The console and board decoders on small hand-made files whose pixels follow from the
// formats' layouts (not from the converters), the data they refuse, and the exact loss
// sentences of their checks.
#include <gtest/gtest.h>

#include "BmpFixture.h"
#include "TestFiles.h"
#include "base/FormatTable.h"
#include "convert/LossCheck.h"
#include "decode/DecodeJob.h"
#include "picture/DibAccess.h"

namespace pixmill {
namespace {

using test::TempDir;

// A file the test writes into the temporary folder before decoding: its bare name there and its
// exact contents.
struct StoredFile {
    const char* name;
    std::vector<uint8_t> bytes;
};

// Gives only the characters of the text, with no terminating zero, so a decoder reads exactly what
// the case spells out.
std::vector<uint8_t> Text(std::string_view text) {
    return {text.begin(), text.end()};
}

// Writes every file of a case, side files included, so the decoder finds them beside the main file
// when it runs.
void WriteFiles(const TempDir& dir, const std::vector<StoredFile>& files) {
    for (const StoredFile& file : files) {
        test::WriteFileBytes(dir.File(file.name), file.bytes);
    }
}

// Only the main file's path is passed, and the side files are not. The refusal cases show the
// decoder opening a.pal, a.p16 or a.p32 beside a.bin by itself.
Status Decode(const TempDir& dir, ConvertFormat format, int kind, const StoredFile& main,
              std::optional<int> width, CDecodedPicture& decoded) {
    // FindFormat's result goes straight into the job, alongside the kind, the main file's full
    // path and the optional width.
    return RunDecode({FindFormat(format), kind, dir.File(main.name), width}, decoded);
}

// A pixel the decoded picture must hold: its index (indexed pictures) or its whole stored
// value (0xAARRGGBB for 32-bit, 0x00RRGGBB for 24-bit pictures).
struct ExpectedPixel {
    int x;
    int y;
    uint32_t value;
};

// One picture to decode, and what the decoded picture must look like.
struct DecodeCase {
    const char* name;
    ConvertFormat format;
    // 0 for the binary kind and 1 for C source, as the cases' file names (a.bin, a.c) show.
    int kind;
    std::vector<StoredFile> files;  // the main file first
    // Given for binary data, which does not state the width (see the width_needed refusal). Absent
    // for C source, whose "W x H dot" line states it.
    std::optional<int> width;
    // Can differ from the given width and the data's length. ws4_c's header says 12 x 9 though the
    // array holds one 8 x 8 character, so pixels (8, 0) and (11, 8) must read 0. gba256 given
    // width 8 with two characters comes out 16 high.
    int decodedWidth;
    int decodedHeight;
    // Also decides how pixels are compared: 8 bits or fewer means the expected values are colour
    // indexes.
    int bits;
    std::vector<uint32_t> palette;  // the colour table's first entries
    std::vector<ExpectedPixel> pixels;
    std::vector<ExpectedPixel> maskPixels;  // grey of the mask; none: no mask
};

// The 16 bytes of a 2-plane character whose top row is 3, 0, 0, 0, 0, 0, 0, 1.
std::vector<uint8_t> TwoPlaneCharacter() {
    // Byte 0 is plane 0 of row 0 and byte 1 is plane 1. 0x81 sets pixels 0 and 7 in plane 0, and
    // 0x80 sets pixel 0 in plane 1. Pixel 0 is 1 + 2 = 3, pixel 7 is 1, and the rest are 0.
    std::vector<uint8_t> bytes(16, 0);
    bytes[0] = 0x81;
    bytes[1] = 0x80;
    return bytes;
}

// A zeroed block of the given size with only its first byte set. With 0x12, WS packed data reads
// pixels 1, 2 (high nibble first) and GBA 16 reads 2, 1 (low nibble first).
std::vector<uint8_t> FirstByte(size_t size, uint8_t first) {
    std::vector<uint8_t> bytes(size, 0);
    bytes[0] = first;
    return bytes;
}

// Built once and kept for the whole run, because ValuesIn reads the cases from this reference.
const std::vector<DecodeCase>& DecodeCases() {
    // Each case names its main file first, since Decode takes c.files[0]. Colour tables list only
    // the entries worth checking, and 24- and 32-bit cases list none.
    static const std::vector<DecodeCase> cases = {
        {"gb4_bin",
         FMT_GB_4,
         0,
         {{"a.bin", TwoPlaneCharacter()}, {"a.pal", {0x1F, 0x02, 0xFF, 0x7F}}},
         8,
         8,
         8,
         4,
         {0xFF8400, 0xFFFFFF},
         {{0, 0, 3}, {1, 0, 0}, {7, 0, 1}, {0, 1, 0}},
         {}},
        {"ws4_c",
         FMT_WS_4,
         1,
         {{"a.c", Text("// WS 4 Color picture data\n// a\n// 12 x 9 dot\n\n"
                       "const unsigned short Palet[ 2 ] =\n{\n\t0x0F80, 0x0FFF\n};\n\n"
                       "unsigned char a[16] =\n{\n\t// Character no.0\n\t0x81, 0x80, 0, 0, 0, "
                       "0, 0, 0,\n\t0, 0, 0, 0, 0, 0, 0, 0\n};\n")}},
         std::nullopt,
         12,
         9,
         4,
         {0xFF8800, 0xFFFFFF},
         {{0, 0, 3}, {7, 0, 1}, {8, 0, 0}, {11, 8, 0}},
         {}},
        {"ws16_plane_bin",
         FMT_WS_16_PLANE,
         0,
         // Row 0: plane 0 byte 0x80, plane 3 byte 0x80 give index 9 at x = 0.
         {{"a.bin",
           [] {
               // 32 bytes are one 8 x 8 character of four planes, and width 8 makes the picture 8
               // x 8.
               std::vector<uint8_t> bytes(32, 0);
               bytes[0] = 0x80;
               // 0xC0 also sets bit 6 of plane 3, so x = 1 holds plane 3 alone, index 8, while x =
               // 2 stays 0.
               bytes[3] = 0xC0;
               return bytes;
           }()},
          {"a.pal", {0x00, 0x00}}},
         8,
         8,
         8,
         4,
         {0},
         {{0, 0, 9}, {1, 0, 8}, {2, 0, 0}},
         {}},
        {"ws16_packed_bin",
         FMT_WS_16_PACKED,
         0,
         {{"a.bin", FirstByte(32, 0x12)}, {"a.pal", {0x00, 0x00}}},
         8,
         8,
         8,
         4,
         {0},
         {{0, 0, 1}, {1, 0, 2}},
         {}},
        {"gba16_bin",
         FMT_GBA_16,
         0,
         {{"a.bin", FirstByte(32, 0x12)}, {"a.pal", {0x00, 0x00}}},
         8,
         8,
         8,
         4,
         {0},
         {{0, 0, 2}, {1, 0, 1}},
         {}},
        {"gba256_bin_two_characters_down",
         FMT_GBA_256,
         0,
         {{"a.bin",
           [] {
               // 128 bytes at one byte per pixel are two 64-byte characters. Width 8 stacks the
               // second below the first, giving 8 x 16.
               std::vector<uint8_t> bytes(128, 0);
               // Offset 9 in the second character is its row 1, column 1, so the value appears at
               // x = 1, y = 8 + 1 = 9.
               bytes[64 + 9] = 200;
               return bytes;
           }()},
          {"a.pal", {0x00, 0x00, 0xFF, 0x7F}}},
         8,
         8,
         16,
         8,
         {0, 0xFFFFFF},
         {{1, 9, 200}, {0, 0, 0}},
         {}},
        {"gba32768_bin",
         FMT_GBA_32768,
         0,
         {{"a.bin", {0x1F, 0x00, 0x00, 0xFC}}},
         1,
         1,
         2,
         24,
         {},
         {{0, 0, 0xFF0000}, {0, 1, 0x0000FF}},
         {}},
        {"ps2_16_bin",
         FMT_PS2_16,
         0,
         {{"a.bin", {0x12, 0x34}},
          {"a.p16", {0x00, 0x00, 0x1F, 0x80}},
          {"a.p32", {0, 0, 0, 0, 0xFF, 0, 0, 0xFF}}},
         4,
         4,
         1,
         4,
         {0x000000, 0xFF0000},
         {{0, 0, 1}, {1, 0, 2}, {2, 0, 3}, {3, 0, 4}},
         {}},
        {"ps2_32768_c_with_transparency",
         FMT_PS2_32768,
         1,
         {{"a.c", Text("// PS2 32768 Color picture data\n// a\n// 2 x 1 dot\n\n"
                       "const unsigned short a[2] =\n{\n\t0x7C00, 0x8000\n};\n")}},
         std::nullopt,
         2,
         1,
         32,
         {},
         {{0, 0, 0x000000FF}, {1, 0, 0xFF000000}},
         {{0, 0, 0x000000}, {1, 0, 0xFFFFFF}}},
        {"ps2_full_bin",
         FMT_PS2_FULL,
         0,
         {{"a.bin", {0x12, 0x34, 0x56, 0x80}}},
         1,
         1,
         1,
         32,
         {},
         {{0, 0, 0x80123456}},
         {{0, 0, 0x808080}}},
        {"tinyscreen256_c",
         FMT_TINYSCREEN_256,
         1,
         {{"a.c", Text("//\tTinyScreen 256 Color picture data\n//\ta\n//\t2 x 1 dot\n"
                       "const unsigned char a[2 * 1] =\n{\n\t0x03, 0x20\n};\n")}},
         std::nullopt,
         2,
         1,
         24,
         {},
         {{0, 0, 0xFF0000}, {1, 0, 0x000024}},
         {}},
        {"tinyscreen65536_bin",
         FMT_TINYSCREEN_65536,
         0,
         {{"a.bin", {0x00, 0x1F}}},
         1,
         1,
         1,
         24,
         {},
         {{0, 0, 0xFF0000}},
         {}},
        {"pybadge65536_bin",
         FMT_PYBADGE_65536,
         0,
         {{"a.bin", {0xF8, 0x00, 0x00, 0x1F}}},
         2,
         2,
         1,
         24,
         {},
         {{0, 0, 0xFF0000}, {1, 0, 0x0000FF}},
         {}},
    };
    return cases;
}

// Each DecodeCase runs as its own test, in a fresh temporary folder.
class ConsoleDecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(ConsoleDecodeTest, GivesThePixelsTheLayoutDescribes) {
    const DecodeCase& c = GetParam();
    TempDir dir;
    // Every file is written before decoding, so a missing side file can only be one the case
    // leaves out.
    WriteFiles(dir, c.files);
    CDecodedPicture decoded;
    const Status status = Decode(dir, c.format, c.kind, c.files[0], c.width, decoded);
    // Stops here on failure, so the picture pointer below is only read after a successful decode;
    // the message says why it failed.
    ASSERT_TRUE(status) << status.message;
    const BmpImage& picture = *decoded.picture;
    EXPECT_EQ(picture.Width(), c.decodedWidth);
    EXPECT_EQ(picture.Height(), c.decodedHeight);
    EXPECT_EQ(picture.BitCount(), c.bits);
    // The same accessor reads both the colour table and the pixels of the decoded picture.
    CDibAccess dib;
    dib.Attach(decoded.picture.get());
    // Only as many entries as the case lists are checked. An empty list checks none, as for the
    // 24- and 32-bit cases.
    for (size_t i = 0; i < c.palette.size(); ++i) {
        EXPECT_EQ(dib.GetPaletteColor(static_cast<int>(i)), c.palette[i]) << "entry " << i;
    }
    for (const ExpectedPixel& pixel : c.pixels) {
        // Passes true for pictures of 8 bits or fewer, whose expected values are indexes; deeper
        // pictures are compared by their whole stored value.
        EXPECT_EQ(dib.GetPixel(pixel.x, pixel.y, c.bits <= 8), pixel.value)
            << pixel.x << "," << pixel.y;
    }
    // A mask must come out exactly when the case lists mask pixels. Asserting this stops the mask
    // from being attached when it is absent.
    ASSERT_EQ(decoded.mask != nullptr, !c.maskPixels.empty());
    if (!decoded.mask) return;
    CDibAccess mask;
    mask.Attach(decoded.mask.get());
    // The mask is a 24-bit grey picture. ps2_full's stored 0x80 top byte, for example, must read
    // back as 0x808080.
    EXPECT_EQ(decoded.mask->BitCount(), 24);
    for (const ExpectedPixel& pixel : c.maskPixels) {
        EXPECT_EQ(mask.GetPixel(pixel.x, pixel.y, false), pixel.value) << pixel.x << "," << pixel.y;
    }
}

// Test names come from the case names, which gtest needs to be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Layouts, ConsoleDecodeTest, testing::ValuesIn(DecodeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Data a decoder must refuse, and the exact message it must give.
struct RefusalCase {
    const char* name;
    ConvertFormat format;
    int kind;
    std::vector<StoredFile> files;  // the main file first
    std::optional<int> width;
    const char* message;  // after "DIR/": the file named and what is wrong
};

const std::string kGbText =
    "// GB 4 Color picture data\n// a\n// 8 x 8 dot\n\n"
    "const unsigned short Palet[ 1 ] =\n{\n\t0x0000\n};\n\n";

// Each refusal lists only the files the decoder gets to see. A missing side file is simply not
// written, and short or odd data is a zero-filled block of the size under test.
const std::vector<RefusalCase>& RefusalCases() {
    static const std::vector<RefusalCase> cases = {
        {"missing_side_file",
         FMT_GBA_16,
         0,
         {{"a.bin", std::vector<uint8_t>(32)}},
         8,
         "cannot open DIR/a.pal: No such file or directory"},
        {"second_palette_missing",
         FMT_PS2_256,
         0,
         {{"a.bin", std::vector<uint8_t>(4)}, {"a.p16", {0, 0}}},
         4,
         "cannot open DIR/a.p32: No such file or directory"},
        {"width_needed",
         FMT_TINYSCREEN_256,
         0,
         {{"a.bin", std::vector<uint8_t>(4)}},
         std::nullopt,
         "DIR/a.bin: the data does not state the picture's width; give it with --width"},
        {"width_mismatched",
         FMT_GB_4,
         1,
         {{"a.c", Text(kGbText + "unsigned char a[16] =\n{\n\t0\n};\n")}},
         16,
         "DIR/a.c: the data states a width of 8 pixels, but --width is 16"},
        {"truncated_character",
         FMT_GB_4,
         0,
         {{"a.bin", std::vector<uint8_t>(31)}, {"a.pal", {0, 0}}},
         8,
         "DIR/a.bin: the data is not a whole number of 16-byte characters"},
        {"characters_short_of_a_row",
         FMT_WS_16_PLANE,
         0,
         {{"a.bin", std::vector<uint8_t>(96)}, {"a.pal", {0, 0}}},
         16,
         "DIR/a.bin: 3 characters do not fill whole rows of 2"},
        {"truncated_word",
         FMT_PYBADGE_65536,
         0,
         {{"a.bin", std::vector<uint8_t>(5)}},
         1,
         "DIR/a.bin: the data is not a whole number of 2-byte values"},
        {"values_short_of_a_row",
         FMT_PS2_FULL,
         0,
         {{"a.bin", std::vector<uint8_t>(20)}},
         2,
         "DIR/a.bin: 5 values do not fill whole rows of 2"},
        {"empty_data", FMT_GBA_32768, 0, {{"a.bin", {}}}, 2, "DIR/a.bin: the data holds no value"},
        {"odd_palette",
         FMT_WS_4,
         0,
         {{"a.bin", std::vector<uint8_t>(16)}, {"a.pal", {0, 0, 0}}},
         8,
         "DIR/a.bin: the .pal palette is not a whole number of 2-byte colour words"},
        {"palette_too_large",
         FMT_GBA_256,
         0,
         {{"a.bin", std::vector<uint8_t>(64)}, {"a.pal", std::vector<uint8_t>(2 * 257)}},
         8,
         "DIR/a.bin: the .pal palette holds 257 colours; a picture holds at most 256"},
        {"palettes_of_different_sizes",
         FMT_PS2_16,
         0,
         {{"a.bin", std::vector<uint8_t>(2)}, {"a.p16", {0, 0, 0, 0}}, {"a.p32", {0, 0, 0, 0}}},
         4,
         "DIR/a.bin: the palettes hold different numbers of colours (2 and 1)"},
        {"wrong_title",
         FMT_WS_4,
         1,
         {{"a.c", Text(kGbText)}},
         std::nullopt,
         "DIR/a.c: line 1: expected '// WS 4 Color picture data'"},
        {"bad_value_with_its_line",
         FMT_GB_4,
         1,
         {{"a.c", Text(kGbText + "unsigned char a[16] =\n{\n\t0x00, x\n};\n")}},
         std::nullopt,
         "DIR/a.c: line 12: expected a number or '}'"},
        {"palette_array_misnamed",
         FMT_GB_4,
         1,
         {{"a.c", Text("// GB 4 Color picture data\n// a\n// 8 x 8 dot\n\n"
                       "const unsigned short Colors[ 1 ] =\n{\n\t0x0000\n};\n")}},
         std::nullopt,
         "DIR/a.c: line 5: expected the array Palet, not Colors"},
        {"fewer_values_than_declared",
         FMT_GB_4,
         1,
         {{"a.c", Text(kGbText + "unsigned char a[16] =\n{\n\t0, 0\n};\n")}},
         std::nullopt,
         "DIR/a.c: line 10: the data array declares 16 values but holds 2"},
        {"characters_short_of_the_stated_size",
         FMT_GB_4,
         1,
         {{"a.c", Text("// GB 4 Color picture data\n// a\n// 8 x 16 dot\n\n"
                       "const unsigned short Palet[ 1 ] =\n{\n\t0x0000\n};\n\n"
                       "unsigned char a[16] =\n{\n\t0, 0, 0, 0, 0, 0, 0, 0,\n\t0, 0, 0, 0, 0, "
                       "0, 0, 0\n};\n")}},
         std::nullopt,
         "DIR/a.c: line 10: the data holds 1 character; a 8 x 16 dot picture holds 2"},
        {"bitmap_declared_size",
         FMT_PS2_32768,
         1,
         {{"a.c", Text("// PS2 32768 Color picture data\n// a\n// 2 x 1 dot\n\n"
                       "const unsigned short a[1] =\n{\n\t0x7C00\n};\n")}},
         std::nullopt,
         "DIR/a.c: line 5: the data array declares 1 values, not 2 x 1"},
        {"text_after_the_data",
         FMT_TINYSCREEN_256,
         1,
         {{"a.c", Text("//\tTinyScreen 256 Color picture data\n//\ta\n//\t1 x 1 dot\n"
                       "const unsigned char a[1 * 1] =\n{\n\t0x03\n};\nint x;\n")}},
         std::nullopt,
         "DIR/a.c: line 8: expected the end of the file"},
        {"value_too_wide",
         FMT_TINYSCREEN_256,
         1,
         {{"a.c", Text("//\tTinyScreen 256 Color picture data\n//\ta\n//\t1 x 1 dot\n"
                       "const unsigned char a[1 * 1] =\n{\n\t0x103\n};\n")}},
         std::nullopt,
         "DIR/a.c: line 6: value 259 is outside 0 to 255"},
    };
    return cases;
}

// Each RefusalCase runs as its own test, in a fresh temporary folder.
class ConsoleDecodeRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(ConsoleDecodeRefusalTest, SaysWhichFileAndWhatIsWrong) {
    const RefusalCase& c = GetParam();
    TempDir dir;
    WriteFiles(dir, c.files);
    CDecodedPicture decoded;
    const Status status = Decode(dir, c.format, c.kind, c.files[0], c.width, decoded);
    // The decode must fail; a successful one stops the test before the message is compared.
    ASSERT_FALSE(status);
    std::string expected = c.message;
    // Every "DIR/" becomes the folder prefix dir.File gives, so the expected text names the same
    // full paths the decoder reports. The search restarts from the start after each replacement.
    for (size_t at = expected.find("DIR/"); at != std::string::npos; at = expected.find("DIR/")) {
        expected.replace(at, 4, dir.File(""));
    }
    EXPECT_EQ(status.message, expected);
}

INSTANTIATE_TEST_SUITE_P(Refusals, ConsoleDecodeRefusalTest, testing::ValuesIn(RefusalCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A picture built in memory and the exact warnings the loss check must give for it in the given
// format.
struct LossCase {
    const char* name;
    ConvertFormat format;
    int width;
    int height;
    int bits;
    std::vector<uint32_t> palette;
    // Gives the index (indexed pictures) or colour at x, y. As a plain function pointer it takes
    // only lambdas without captures.
    uint32_t (*pixel)(int x, int y);
    std::vector<std::string> warnings;
};

// The figures in each sentence count only what is converted. In the gb4 case the 5 cut columns,
// which also hold indexes 4 and 5, add nothing to the 32 pixels. An empty list means the check
// must report nothing at all.
const std::vector<LossCase>& LossCases() {
    static const std::vector<LossCase> cases = {
        // 21 x 10: 5 columns and 2 rows cut; indexes 0..5 in every row, 4 and 5 above 3 on
        // 2 of every 6 columns: x = 4, 5, 10, 11 of the 16 x 8 converted, 32 pixels.
        {"gb4_cut_high_indexes_rounded_colour",
         FMT_GB_4,
         21,
         10,
         4,
         {0x000000, 0xFFFFFF, 0xFF8400, 0x123456},
         [](int x, int) { return uint32_t(x % 6); },
         {"the last 5 columns are not converted: width 21 is not a multiple of 8",
          "the last 2 rows are not converted: height 10 is not a multiple of 8",
          "32 pixels use colour indexes above 3, which GB 4 色 stores in 2 bits",
          // 0x123456 becomes 0x10 0x31 0x52: differences 2, 3, 4.
          "1 of the picture's colours has no exact match in the GB 4 色 palette (largest "
          "difference: 5)"}},
        {"ws16_exact",
         FMT_WS_16_PACKED,
         16,
         8,
         4,
         {0x000000, 0xFFFFFF, 0x118822},
         [](int x, int) { return uint32_t(x % 3); },
         {}},
        {"gba256_keeps_every_index",
         FMT_GBA_256,
         8,
         8,
         8,
         {0x000000, 0x0B0000},
         [](int x, int y) { return uint32_t(x * 8 + y) & 0xFF; },
         {"1 of the picture's colours has no exact match in the GBA/NDS 256 色 palette "
          "(largest difference: 3)"}},
        {"ps2_16_odd_width_and_its_16_bit_palette",
         FMT_PS2_16,
         5,
         2,
         8,
         {0x000000, 0x0F0F0F},
         // Index 20 in column 3; column 4 is cut.
         [](int x, int) { return uint32_t(x == 3 ? 20 : 1); },
         {"the last 1 column is not converted: width 5 is not a multiple of 2",
          "2 pixels use colour indexes above 15, which PS2 16 色 stores in 4 bits",
          "1 of the picture's colours has no exact match in the PS2 16 色 palette Palet16 "
          "(largest difference: 12)"}},
        {"gba32768_pixels",
         FMT_GBA_32768,
         4,
         1,
         24,
         {},
         [](int x, int) { return x == 0 ? 0x0A0000u : 0xFF0000u; },
         // 0x0A becomes 0x08 | 0x08 >> 5 = 0x08: a difference of 2.
         {"1 pixel has a colour that GBA/NDS 32768 色 does not store exactly (largest "
          "difference: 2)"}},
        {"tinyscreen256_darkest_blue",
         FMT_TINYSCREEN_256,
         3,
         1,
         24,
         {},
         [](int x, int) { return x == 0 ? 0x000001u : 0xFF0000u; },
         // Not black, stored as the darkest blue 0x24: a difference of 35.
         {"1 pixel has a colour that TinyScreen 256 色 does not store exactly (largest "
          "difference: 35)"}},
        {"ps2_full_exact",
         FMT_PS2_FULL,
         3,
         1,
         24,
         {},
         [](int x, int) { return uint32_t(x) * 0x123457u; },
         {}},
    };
    return cases;
}

// Each LossCase runs as its own test; no files are written.
class ConsoleLossTest : public testing::TestWithParam<LossCase> {};

TEST_P(ConsoleLossTest, ReportsEachKindOfLossWithItsFigures) {
    const LossCase& c = GetParam();
    // No decoder takes part: the picture is made directly from the case's size, depth, palette and
    // pixel function.
    auto picture = test::MakeBmpImage(c.width, c.height, c.bits, c.palette, c.pixel);
    // The check gets the format entry, the binary kind, the picture, and nullptr where a mask
    // would go.
    const CLossReport report = CheckLoss({*FindFormat(c.format), FileKind::BIN, *picture, nullptr});
    // The whole warning list is compared, so the order of the sentences and their exact wording
    // both matter.
    EXPECT_EQ(report.Warnings(), c.warnings);
}

INSTANTIATE_TEST_SUITE_P(Checks, ConsoleLossTest, testing::ValuesIn(LossCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pixmill
