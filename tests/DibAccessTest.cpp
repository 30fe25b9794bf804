/*
 * Tests for CDibAccess reading BMP images built in memory, and for BmpImage's header layout,
 * validation and size limits. Each depth case builds a picture with MakeBmpImage, attaches a
 * CDibAccess and checks every read against the pattern that produced it, both as stored values and
 * as colours looked up in the table. Other tests patch single header fields of a file made by
 * MakeBmpFile and hand it to BmpImage::Adopt to check defaults and refusals. CopyBitsOut and
 * CopyBitsIn move rows top first and without padding, and CopyBitsIn has no effect through a const
 * attach.
 */
#include <gtest/gtest.h>

#include <vector>

#include "BmpFixture.h"
#include "picture/ByteOrder.h"
#include "picture/DibAccess.h"

namespace pixmill {
namespace {

using test::MakeBmpFile;
using test::MakeBmpImage;
using test::PatchLe32;

// Entry i is 0x010203 times i, so entries differ from one another and index 1 reads back as
// 0x010203.
std::vector<uint32_t> GreyPalette(int count) {
    std::vector<uint32_t> palette;
    for (int i = 0; i < count; ++i) {
        palette.push_back(0x010203u * static_cast<uint32_t>(i));
    }
    return palette;
}

struct DepthCase {
    int bits;
    int colors;          // colour-table entries the picture is made with
    uint32_t valueMask;  // what a stored pixel value can hold
    bool readsZero;      // 16-bit pictures read as 0 everywhere
};

class DibAccessDepthTest : public testing::TestWithParam<DepthCase> {};

// Odd sizes so that every row carries padding and the last byte of a row is partly used.
constexpr int kWidth = 13;
constexpr int kHeight = 5;

// Mixes both coordinates through a multiply by a fixed constant and keeps the bits under mask, so
// neighbouring pixels get unrelated values and every bit of a stored value is exercised; the
// picture and the expectations call it with the same arguments.
uint32_t Pattern(int x, int y, uint32_t mask) {
    return (static_cast<uint32_t>(x * 7 + y * 31) * 0x9E3779B1u >> 3) & mask;
}

// y = 0 is the top row even though BMP stores rows bottom up. With true GetPixel returns the
// stored value; with false it returns the table colour below 16 bits and the stored value itself
// at 24 and 32 bits.
TEST_P(DibAccessDepthTest, ReadsEveryPixelFromTheTop) {
    const DepthCase c = GetParam();
    auto image = MakeBmpImage(kWidth, kHeight, c.bits, GreyPalette(c.colors),
                              [&](int x, int y) { return Pattern(x, y, c.valueMask); });
    ASSERT_NE(image, nullptr);
    CDibAccess dib;
    dib.Attach(image.get());
    EXPECT_EQ(dib.GetColorCount(), c.colors);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t stored = c.readsZero ? 0 : Pattern(x, y, c.valueMask);
            const uint32_t colour = c.bits < 16 ? 0x010203u * stored : stored;
            EXPECT_EQ(dib.GetPixel(x, y, true), stored) << x << "," << y;
            EXPECT_EQ(dib.GetPixel(x, y, false), colour) << x << "," << y;
        }
    }
}

// Every pixel holds the largest value its depth can store, so a zero read just past each edge and
// at the far corner can only come from the bounds check.
TEST_P(DibAccessDepthTest, ReadsZeroOutsideThePicture) {
    const DepthCase c = GetParam();
    auto image = MakeBmpImage(kWidth, kHeight, c.bits, GreyPalette(c.colors),
                              [&](int, int) { return c.valueMask; });
    CDibAccess dib;
    dib.Attach(image.get());
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {kWidth, 0}, {0, kHeight}, {kWidth, kHeight}}) {
        EXPECT_EQ(dib.GetPixel(x, y, true), 0u) << x << "," << y;
        EXPECT_EQ(dib.GetPixel(x, y, false), 0u) << x << "," << y;
    }
}

// At 16 pixels wide a 1-bit row is 2 bytes but is stored in 4, since BMP rows are padded to a
// multiple of four bytes; the expected size, 16 * 3 * 1 / 8 = 6, counts only pixel bytes.
TEST_P(DibAccessDepthTest, ImageSizeLeavesPaddingOut) {
    const DepthCase c = GetParam();
    auto image = MakeBmpImage(16, 3, c.bits, GreyPalette(c.colors), [](int, int) { return 0u; });
    CDibAccess dib;
    dib.Attach(image.get());
    EXPECT_EQ(dib.GetImageSize(), 16 * 3 * c.bits / 8);
}

// Test names become "1bit" through "32bit"; colours is the full table for indexed depths and 0 for
// direct colour.
INSTANTIATE_TEST_SUITE_P(Depths, DibAccessDepthTest,
                         testing::Values(DepthCase{1, 2, 0x1, false}, DepthCase{4, 16, 0xF, false},
                                         DepthCase{8, 256, 0xFF, false},
                                         DepthCase{16, 0, 0xFFFF, true},
                                         DepthCase{24, 0, 0xFFFFFF, false},
                                         DepthCase{32, 0, 0xFFFFFFFF, false}),
                         [](const auto& info) { return std::to_string(info.param.bits) + "bit"; });

// With biClrUsed set to 0 the table length comes from the depth, 2 entries of 4 bytes at 1 bit, so
// the pixel data starts 8 bytes after the table and the checkerboard still reads correctly.
TEST(DibAccessTest, OneBitPictureWithDefaultColourCountHasPixelsAfterTwoEntries) {
    std::vector<uint8_t> file =
        MakeBmpFile(8, 2, 1, {0x000000, 0xFFFFFF}, [](int x, int y) { return (x + y) % 2u; });
    PatchLe32(file, BmpImage::biClrUsed, 0);
    auto image = BmpImage::Adopt(file);
    ASSERT_NE(image, nullptr);
    CDibAccess dib;
    dib.Attach(image.get());
    EXPECT_EQ(dib.GetColorCount(), 2);
    EXPECT_EQ(image->Bits() - image->ColorTable(), 8);
    EXPECT_EQ(dib.GetPixel(0, 0, true), 0u);
    EXPECT_EQ(dib.GetPixel(1, 0, true), 1u);
    // (0, 1) holds (0 + 1) % 2 = 1, which the table maps to white.
    EXPECT_EQ(dib.GetPixel(0, 1, false), 0xFFFFFFu);
}

TEST(DibAccessTest, PaletteColorOutsideTheTableIsAllOnes) {
    auto image = MakeBmpImage(4, 1, 4, {0x112233, 0x445566, 0x778899},
                              [](int x, int) { return static_cast<uint32_t>(x); });
    CDibAccess dib;
    dib.Attach(image.get());
    EXPECT_EQ(dib.GetColorCount(), 3);
    EXPECT_EQ(dib.GetPaletteColor(2), 0x778899u);
    // Indices past the three-entry table, and negative ones, give 0xFFFFFFFF rather than a colour.
    EXPECT_EQ(dib.GetPaletteColor(3), 0xFFFFFFFFu);
    EXPECT_EQ(dib.GetPaletteColor(-1), 0xFFFFFFFFu);
    // A pixel whose index is past the table reads as black, not as bytes after the table.
    EXPECT_EQ(dib.GetPixel(3, 0, true), 3u);
    EXPECT_EQ(dib.GetPixel(3, 0, false), 0u);
}

TEST(DibAccessTest, PaletteColorDropsTheReservedByte) {
    std::vector<uint8_t> file = MakeBmpFile(1, 1, 8, {0x123456}, [](int, int) { return 0u; });
    // Sets the fourth, reserved byte of entry 0, which sits right after the headers;
    // GetPaletteColor must return only the three colour bytes.
    file[BmpImage::kHeaderSize + 3] = 0xAB;
    auto image = BmpImage::Adopt(file);
    CDibAccess dib;
    dib.Attach(image.get());
    EXPECT_EQ(dib.GetPaletteColor(0), 0x123456u);
}

// Attaching null leaves an accessor that answers every query with its empty value instead of
// failing.
TEST(DibAccessTest, UnattachedReadsNothing) {
    CDibAccess dib;
    dib.Attach(static_cast<const BmpImage*>(nullptr));
    EXPECT_EQ(dib.GetPixel(0, 0, false), 0u);
    EXPECT_EQ(dib.GetColorCount(), 0);
    EXPECT_EQ(dib.GetPaletteColor(0), 0xFFFFFFFFu);
}

TEST(DibAccessTest, CopyBitsOutGivesRowsTopFirstAndCopyBitsInRestoresThem) {
    auto image = MakeBmpImage(8, 3, 8, GreyPalette(256),
                              [](int x, int y) { return static_cast<uint32_t>(10 * y + x); });
    CDibAccess dib;
    dib.Attach(image.get());
    // The buffer is GetImageSize bytes, the unpadded size, and CopyBitsOut fills it top row first.
    std::vector<uint8_t> rows(static_cast<size_t>(dib.GetImageSize()));
    dib.CopyBitsOut(rows);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(rows[8 * y + x], 10 * y + x);
        }
    }
    // Reversing all 24 bytes puts the bottom row's last value, 10 * 2 + 7 = 27, first, so the
    // top-left pixel must read 27 and the bottom-right 0, which shows CopyBitsIn also takes rows
    // top first.
    std::reverse(rows.begin(), rows.end());
    dib.CopyBitsIn(rows);
    EXPECT_EQ(dib.GetPixel(0, 0, true), 27u);  // was the last byte of the bottom row
    EXPECT_EQ(dib.GetPixel(7, 2, true), 0u);
}

TEST(DibAccessTest, CopyBitsKeepsRowsApartWhenTheyArePadded) {
    // 6 pixels at 8 bits: 6 bytes a row, stored 8 apart.
    auto image = MakeBmpImage(6, 2, 8, GreyPalette(256),
                              [](int x, int y) { return static_cast<uint32_t>(10 * y + x); });
    CDibAccess dib;
    dib.Attach(image.get());
    // 12 bytes: CopyBitsOut drops the two padding bytes of each row, so the second row starts at
    // index 6.
    std::vector<uint8_t> rows(12);
    dib.CopyBitsOut(rows);
    EXPECT_EQ(rows, (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 10, 11, 12, 13, 14, 15}));
}

TEST(DibAccessTest, CopyBitsInDoesNothingOnAReadOnlyAttach) {
    auto image = MakeBmpImage(8, 1, 8, GreyPalette(256), [](int x, int) { return uint32_t(x); });
    CDibAccess dib;
    // Through the const attach CopyBitsIn writes nothing, so the original 0..7 row must remain.
    dib.Attach(static_cast<const BmpImage*>(image.get()));
    std::vector<uint8_t> zeros(8, 0);
    dib.CopyBitsIn(zeros);
    EXPECT_EQ(dib.GetPixel(7, 0, true), 7u);
}

TEST(BmpImageTest, StandardLayoutHeader) {
    auto image = BmpImage::CreateStandard24(5, 3);
    ASSERT_NE(image, nullptr);
    const uint8_t* p = image->Data();
    // 5 pixels at 3 bytes is 15, rounded up to 16; the file is 54 header bytes plus three such
    // rows, 102 in all.
    const size_t stride = (3 * 5 + 3) & ~size_t{3};
    EXPECT_EQ(image->Size(), 54 + 3 * stride);
    EXPECT_EQ(p[0], 'B');
    EXPECT_EQ(p[1], 'M');
    EXPECT_EQ(ReadLe32(p + BmpImage::bfSize), image->Size());
    EXPECT_EQ(ReadLe32(p + BmpImage::bfOffBits), 54u);
    EXPECT_EQ(ReadLe32(p + BmpImage::biSize), 40u);
    EXPECT_EQ(ReadLe16(p + BmpImage::biPlanes), 1u);
    EXPECT_EQ(ReadLe16(p + BmpImage::biBitCount), 24u);
    EXPECT_EQ(ReadLe32(p + BmpImage::biSizeImage), 3 * stride);
    EXPECT_EQ(ReadLe32(p + BmpImage::biXPelsPerMeter), 2834u);
    EXPECT_EQ(ReadLe32(p + BmpImage::biYPelsPerMeter), 2834u);
    // No colour table at 24 bits, so biClrUsed is 0 and pixel data starts at offset 54.
    EXPECT_EQ(ReadLe32(p + BmpImage::biClrUsed), 0u);
}

TEST(BmpImageTest, AdoptRefusesBlocksThatAreNotWellFormed) {
    const std::vector<uint8_t> good =
        MakeBmpFile(4, 4, 8, GreyPalette(4), [](int, int) { return 0u; });
    ASSERT_NE(BmpImage::Adopt(good), nullptr);
    // Four broken blocks: one byte short of what its headers claim, biSizeImage zeroed so it no
    // longer matches, a colour count of 300 beyond what 8 bits can index, and ten bytes, too few
    // to hold the headers.
    std::vector<uint8_t> shortBlock = good;
    shortBlock.resize(good.size() - 1);
    std::vector<uint8_t> wrongSize = good;
    PatchLe32(wrongSize, BmpImage::biSizeImage, 0);
    std::vector<uint8_t> tooManyColours = good;
    PatchLe32(tooManyColours, BmpImage::biClrUsed, 300);
    for (const auto& bad : {shortBlock, wrongSize, tooManyColours, std::vector<uint8_t>(10)}) {
        EXPECT_EQ(BmpImage::Adopt(bad), nullptr);
    }
}

// 8192 x 8192 passes while 8193 x 8192 fails, and 1 x kMaxDimension passes; zero, negative and
// over-limit sides are refused, and every refusal must carry a message.
TEST(BmpImageTest, DimensionLimits) {
    EXPECT_TRUE(CheckDimensions(8192, 8192));
    EXPECT_TRUE(CheckDimensions(1, kMaxDimension));
    for (auto [w, h] : {std::pair<int64_t, int64_t>{0, 1},
                        {1, 0},
                        {-5, 5},
                        {kMaxDimension + 1, 1},
                        {8193, 8192},
                        {100000, 100000}}) {
        const Status status = CheckDimensions(w, h);
        EXPECT_FALSE(status) << w << " x " << h;
        EXPECT_FALSE(status.message.empty());
    }
}

}  // namespace
}  // namespace pixmill
