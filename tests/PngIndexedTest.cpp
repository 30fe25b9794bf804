// Palette PNG pictures loaded with their indexes: the depth each file becomes, the indexes
// and colour table as written, and the files it leaves to the usual load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BmpFixture.h"
#include "decode/PalettePng.h"
#include "picture/PngConvert.h"
#include "picture/PngIndexed.h"

namespace pixmill {
namespace {

// The index of pixel (x, y), y from the top, of an indexed picture.
uint32_t IndexAt(const BmpImage& picture, int x, int y) {
    const int bits = picture.BitCount();
    const int perByte = 8 / bits;
    const int shift = 8 - bits * (x % perByte + 1);
    return (picture.Row(y)[x / perByte] >> shift) & ((1u << bits) - 1);
}

struct KeepCase {
    int bits;        // the picture written as a palette PNG
    int colors;      // entries of its colour table: the PNG's depth follows from them
    int loadedBits;  // the depth it comes back with
};

class PngIndexedTest : public testing::TestWithParam<KeepCase> {};

TEST_P(PngIndexedTest, KeepsIndexesAndColourTable) {
    const KeepCase& c = GetParam();
    std::vector<uint32_t> palette;
    for (int i = 0; i < c.colors; ++i) {
        palette.push_back(static_cast<uint32_t>(i) * 0x0A1B2Cu & 0xFFFFFFu);
    }
    palette[0] = 0x000000;
    const auto pixel = [&c](int x, int y) { return static_cast<uint32_t>(x * 3 + y) % c.colors; };
    const auto picture = test::MakeBmpImage(13, 5, c.bits, palette, pixel);
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(EncodePalettePng(*picture, png, error)) << error;
    const std::unique_ptr<BmpImage> loaded = DecodePngKeepingIndexes(png.data(), png.size(), error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(loaded->BitCount(), c.loadedBits);
    ASSERT_EQ(loaded->Width(), 13);
    ASSERT_EQ(loaded->Height(), 5);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 13; ++x) {
            EXPECT_EQ(IndexAt(*loaded, x, y), pixel(x, y)) << x << "," << y;
        }
    }
    ASSERT_GE(loaded->ColorCount(), c.colors);
    for (int i = 0; i < c.colors; ++i) {
        const uint8_t* entry = loaded->ColorTable() + 4 * i;
        const uint32_t rgb = static_cast<uint32_t>(entry[2] << 16 | entry[1] << 8 | entry[0]);
        EXPECT_EQ(rgb, palette[static_cast<size_t>(i)]) << "entry " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, PngIndexedTest,
                         testing::Values(KeepCase{1, 2, 1},      // 1-bit PNG
                                         KeepCase{4, 3, 4},      // 2-bit PNG: 4 bits
                                         KeepCase{4, 16, 4},     // 4-bit PNG
                                         KeepCase{8, 200, 8}));  // 8-bit PNG

TEST(PngIndexedTest, LeavesOtherPngsToTheUsualLoadAndRefusesBrokenOnes) {
    const auto colours =
        test::MakeBmpImage(4, 4, 24, {}, [](int x, int y) { return uint32_t(x * 0x102030 + y); });
    std::vector<uint8_t> rgba;
    std::string error;
    ASSERT_TRUE(EncodeBlockAsPng(*colours, rgba, error, {}, false)) << error;
    EXPECT_FALSE(DecodePngKeepingIndexes(rgba.data(), rgba.size(), error));
    EXPECT_EQ(error, "");

    const auto indexed =
        test::MakeBmpImage(16, 16, 4, {0, 0xFFFFFF, 0xFF0000}, [](int x, int) { return x % 3u; });
    std::vector<uint8_t> png;
    ASSERT_TRUE(EncodePalettePng(*indexed, png, error)) << error;
    png.resize(png.size() - 20);  // the image data cut short
    EXPECT_FALSE(DecodePngKeepingIndexes(png.data(), png.size(), error));
    EXPECT_NE(error, "");
}

}  // namespace
}  // namespace pixmill
