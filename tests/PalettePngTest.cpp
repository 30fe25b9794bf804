// Decoded pictures written as PNG: indexed formats give a palette PNG at the smallest bit
// depth that holds their colours, with the decoded indexes and the target's colours, and
// direct-colour formats RGBA. libpng reads the palette file back (indexes and PLTE), and
// our own loader, which turns every PNG into 24 bits, gives the decoded colours.
#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <random>

#include "BmpFixture.h"
#include "DocFixture.h"
#include "TestFiles.h"
#include "base/FormatTable.h"
#include "decode/DecodeJob.h"
#include "decode/PalettePng.h"
#include "doc/PIXMILLDoc.h"
#include "picture/DibAccess.h"
#include "picture/PixelRows.h"

namespace pixmill {
namespace {

using test::TempDir;

// A PNG starts with the 8-byte signature, then the 4-byte IHDR length, the 4-byte type, the 4-byte
// width and the 4-byte height. The bit depth is therefore byte 24 and the colour type byte 25.
constexpr int kColorTypeOffset = 25;  // signature, IHDR length and type, width, height, depth
constexpr int kDepthOffset = 24;

// One target format and kind, the bit depth of the BMP fed in, and the PNG colour type and depth
// expected when the decoded output is written back.
struct PngCase {
    ConvertFormat format;
    int kind;
    int pictureBits;
    int colorType;  // of the PNG written
    int depth;
};

// Prints the format's short name and kind, so a failing case names itself in the gtest output.
std::ostream& operator<<(std::ostream& out, const PngCase& c) {
    return out << FindFormat(c.format)->shortName << " kind " << c.kind;
}

const PngCase kCases[] = {
    {FMT_FC_4, 0, 4, PNG_COLOR_TYPE_PALETTE, 2},          // the FC's 4 colours
    {FMT_GBA_16, 1, 4, PNG_COLOR_TYPE_PALETTE, 4},        // 16 colours from the C text
    {FMT_GBA_256, 0, 8, PNG_COLOR_TYPE_PALETTE, 8},       // 256 colours
    {FMT_MZ2200_1, 0, 24, PNG_COLOR_TYPE_PALETTE, 1},     // black and white
    {FMT_MZ2200_8, 2, 24, PNG_COLOR_TYPE_PALETTE, 4},     // 8 colours need 3 bits
    {FMT_PICROSS, 0, 24, PNG_COLOR_TYPE_PALETTE, 1},      // cells
    {FMT_GBA_32768, 0, 24, PNG_COLOR_TYPE_RGB_ALPHA, 8},  // direct colour
};

// Below 16 bits the picture gets a palette of 2^bits random colours, and its pixel values are
// masked to the depth. From 16 bits on there is no palette and pixels are random 24-bit values.
// The fixed seed 7 makes every run produce the same picture.
std::vector<uint8_t> RandomPicture(int width, int height, int bits) {
    std::mt19937 random(7);
    std::vector<uint32_t> palette;
    for (int i = 0; bits < 16 && i < (1 << bits); ++i) {
        palette.push_back(random() & 0xFFFFFF);
    }
    const uint32_t mask = bits < 16 ? (1u << bits) - 1 : 0xFFFFFFu;
    return test::MakeBmpFile(width, height, bits, palette,
                             [&](int, int) { return random() & mask; });
}

// A palette PNG's indexes (one byte a pixel) and PLTE, read by libpng without transforms
// but the unpacking of small depths.
struct PaletteFile {
    std::vector<std::vector<uint8_t>> rows;
    std::vector<uint32_t> palette;
};

// Returns false when the file cannot be opened or libpng reports an error. A libpng error jumps
// back to the setjmp point with read still false. PNG_TRANSFORM_PACKING spreads depths below 8 to
// one byte a pixel, so each row copies width bytes. PLTE entries are packed as 0xRRGGBB.
bool ReadPaletteFile(const std::string& path, PaletteFile& file) {
    FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    bool read = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, in);
        png_read_png(png, info, PNG_TRANSFORM_PACKING, nullptr);
        png_bytepp rows = png_get_rows(png, info);
        for (png_uint_32 y = 0; y < png_get_image_height(png, info); ++y) {
            file.rows.emplace_back(rows[y], rows[y] + png_get_image_width(png, info));
        }
        png_colorp colors = nullptr;
        int count = 0;
        png_get_PLTE(png, info, &colors, &count);
        for (int i = 0; i < count; ++i) {
            file.palette.push_back(uint32_t{colors[i].red} << 16 | uint32_t{colors[i].green} << 8 |
                                   colors[i].blue);
        }
        read = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(in);
    return read;
}

class DecodedPngTest : public testing::TestWithParam<PngCase> {};

// The picture is converted to the format, the output is decoded back with RunDecode, and the
// decode is written as back.png. Its header must hold the expected colour type and depth. Loading
// it again must give the decoded colours on their low 24 bits, pixel by pixel.
TEST_P(DecodedPngTest, KeepsIndexesAndColours) {
    const PngCase& c = GetParam();
    const FormatInfo& format = *FindFormat(c.format);
    constexpr int kWidth = 48;
    constexpr int kHeight = 16;
    CPIXMILLDoc doc;
    ASSERT_TRUE(test::LoadBytes(doc, RandomPicture(kWidth, kHeight, c.pictureBits), "pic.bmp"));
    TempDir dir;
    const std::string out = dir.File("out" + std::string(ExtensionFor(format, c.kind)));
    ASSERT_EQ(test::RunConversion(doc, out, c.format, c.kind).outcome,
              ConversionOutcome::Succeeded);
    CDecodedPicture decoded;
    ASSERT_TRUE(RunDecode({&format, c.kind, out, kWidth}, decoded));
    const std::string png = dir.File("back.png");
    ASSERT_TRUE(WriteDecodedPicture(*decoded.picture, png, {}));

    const std::vector<uint8_t> bytes = test::ReadFileBytes(png);
    ASSERT_GT(bytes.size(), static_cast<size_t>(kColorTypeOffset));
    EXPECT_EQ(bytes[kColorTypeOffset], c.colorType);
    EXPECT_EQ(bytes[kDepthOffset], c.depth);

    const BmpImage& picture = *decoded.picture;
    const CPixelRows decodedRows(picture);
    CPIXMILLDoc loaded;
    ASSERT_TRUE(test::LoadBytes(loaded, bytes, "back.png"));
    const CPixelRows loadedRows(*loaded.GetBitmap());
    std::vector<uint32_t> want(kWidth);
    std::vector<uint32_t> got(kWidth);
    for (int y = 0; y < kHeight; ++y) {
        decodedRows.ReadColors(y, want);
        loadedRows.ReadColors(y, got);
        for (int x = 0; x < kWidth; ++x) {
            ASSERT_EQ(got[x] & 0xFFFFFF, want[x] & 0xFFFFFF) << "at " << x << ", " << y;
        }
    }
    // Direct-colour PNGs have no PLTE and no indexes to compare.
    if (c.colorType != PNG_COLOR_TYPE_PALETTE) return;

    PaletteFile file;
    ASSERT_TRUE(ReadPaletteFile(png, file));
    CDibAccess dib;
    dib.Attach(&picture);
    // The PLTE may hold more entries than the picture's colour table but not fewer, and its first
    // entries must equal that table.
    ASSERT_GE(static_cast<int>(file.palette.size()), dib.GetColorCount());
    for (int i = 0; i < dib.GetColorCount(); ++i) {
        EXPECT_EQ(file.palette[static_cast<size_t>(i)], dib.GetPaletteColor(i) & 0xFFFFFF) << i;
    }
    std::vector<uint8_t> indexes(kWidth);
    ASSERT_EQ(file.rows.size(), static_cast<size_t>(kHeight));
    for (int y = 0; y < kHeight; ++y) {
        decodedRows.ReadIndexes(y, indexes);
        EXPECT_EQ(file.rows[static_cast<size_t>(y)], indexes) << "row " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, DecodedPngTest, testing::ValuesIn(kCases));

// The expected depth is the least of 1, 2, 4 and 8 whose 2^depth holds the entry count: 3 entries
// need 2 bits, 5 need 4, and 17 need 8.
TEST(PalettePngTest, DepthIsTheSmallestThatHoldsTheEntries) {
    const std::pair<int, int> cases[] = {{1, 1}, {2, 1},  {3, 2},  {4, 2},
                                         {5, 4}, {16, 4}, {17, 8}, {256, 8}};
    for (const auto& [entries, depth] : cases) {
        EXPECT_EQ(PalettePngDepth(entries), depth) << entries;
    }
}

}  // namespace
}  // namespace pixmill
