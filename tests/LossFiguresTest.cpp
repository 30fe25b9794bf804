// The figures of the loss warnings against what really happens to the pixels. Indexes above
// the target's bits: counted from the pixels the test made. Colours a target does not store
// exactly: the picture is converted and decoded, and the pixels whose colour came back
// changed (and the largest change) in the rows the format converts must be the warning's
// figures, for every depth the check reads in its own way (a colour table, 24 bits, 32-bit
// words whose top byte the converters see too).
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <regex>

#include "BmpFixture.h"
#include "DocFixture.h"
#include "TestFiles.h"
#include "base/FormatTable.h"
#include "convert/LossCheck.h"
#include "decode/DecodeJob.h"
#include "doc/PIXMILLDoc.h"
#include "formats/mz/Mz2200Asm.h"
#include "picture/PixelRows.h"

namespace pixmill {
namespace {

// Random colours, a third of them dark (components 0 to 3) so that colours dropping to
// black occur, a third with one dark component beside others; at 32 bits a random top
// byte.
uint32_t RandomColor(std::mt19937& random, int bits) {
    uint32_t color = random() & 0xFFFFFF;
    const uint32_t kind = random() % 3;
    if (kind == 0) color &= 0x030303;
    if (kind == 1) color &= ~(0xFCu << (8 * (random() % 3)));
    if (bits == 32) color |= (random() & 0xFF) << 24;
    return color;
}

std::vector<uint8_t> RandomPicture(int width, int height, int bits, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint32_t> palette;
    for (int i = 0; bits <= 8 && i < (1 << bits); ++i) {
        palette.push_back(RandomColor(random, 24));
    }
    return test::MakeBmpFile(width, height, bits, palette, [&](int, int) {
        return bits <= 8 ? random() & ((1u << bits) - 1) : RandomColor(random, bits);
    });
}

// "N pixels ... (largest difference: D)" as {N, D}; {0, 0} when no warning is about pixels.
std::pair<uint64_t, long> PixelFigures(const CLossReport& report) {
    static const std::regex kPixels(R"(^(\d+) pixels? ha(s|ve) .*\(largest difference: (\d+)\)$)");
    for (const std::string& warning : report.Warnings()) {
        std::smatch match;
        if (std::regex_match(warning, match, kPixels)) {
            return {std::stoull(match[1]), std::stol(match[3])};
        }
    }
    return {0, 0};
}

struct FiguresCase {
    ConvertFormat format;
    int kind;
    ConvertedRows rows = {};  // the rows the format converts
};

std::ostream& operator<<(std::ostream& out, const FiguresCase& c) {
    return out << FindFormat(c.format)->shortName;
}

// Formats whose converter keeps every pixel of a 32 x 16 picture, and the MZ-2200 layouts
// that keep some rows of every 8: the figures count the pixels of those rows only (the rows
// left out have a warning of their own).
const FiguresCase kFiguresCases[] = {
    {FMT_GBA_32768, 0},
    {FMT_PS2_32768, 0},
    {FMT_PS2_FULL, 0},
    {FMT_TINYSCREEN_256, 0},
    {FMT_TINYSCREEN_65536, 0},
    {FMT_PYBADGE_65536, 0},
    {FMT_MZ2500_256, 0},
    {FMT_PICROSS, 0},
    {FMT_MZ2200_1_BASIC, 0},
    {FMT_MZ2200_8_BASIC, 0},
    {FMT_MZ2200_1, 0},
    {FMT_MZ2200_8, 2},
    {FMT_MZ2200_1_16X2, 0, {kRows16x2, kCellRows}},
    {FMT_MZ2200_1_16X4, 0, {kRows16x4, kCellRows}},
    {FMT_MZ2200_1_16X8, 0, {kRows16x8, kCellRows}},
    {FMT_MZ2200_1_NX4, 0, {kStripRows, kCellRows}},
    {FMT_MZ2200_8_16X2, 0, {kRows16x2, kCellRows}},
    {FMT_MZ2200_8_16X4, 0, {kRows16x4, kCellRows}},
    {FMT_MZ2200_8_NX4, 0, {kStripRows, kCellRows}},
};

class PixelFiguresTest : public testing::TestWithParam<FiguresCase> {};

TEST_P(PixelFiguresTest, AreThePixelsTheRoundTripChanges) {
    const FormatInfo& format = *FindFormat(GetParam().format);
    constexpr int kWidth = 32;
    constexpr int kHeight = 16;
    for (const int bits : {1, 4, 8, 24, 32}) {
        SCOPED_TRACE(std::to_string(bits) + " bits");
        CPIXMILLDoc doc;
        ASSERT_TRUE(
            test::LoadBytes(doc, RandomPicture(kWidth, kHeight, bits, 11u + bits), "p.bmp"));
        const BmpImage& picture = *doc.GetBitmap();
        const FileKind kind = format.kinds[static_cast<size_t>(GetParam().kind)];
        const auto [pixels, largest] = PixelFigures(CheckLoss({format, kind, picture, nullptr}));

        test::TempDir dir;
        const std::string out =
            dir.File("out" + std::string(ExtensionFor(format, GetParam().kind)));
        ASSERT_EQ(test::RunConversion(doc, out, format.index, GetParam().kind).outcome,
                  ConversionOutcome::Succeeded);
        CDecodedPicture decoded;
        const Status status = RunDecode({&format, GetParam().kind, out, kWidth}, decoded);
        ASSERT_TRUE(status) << status.message;
        const CPixelRows before(picture);
        const CPixelRows after(*decoded.picture);
        std::vector<uint32_t> original(kWidth);
        std::vector<uint32_t> back(kWidth);
        uint64_t changed = 0;
        double largestChange = 0;
        for (int y = 0; y < kHeight; ++y) {
            if (!GetParam().rows.Keeps(y)) continue;
            before.ReadColors(y, original);
            after.ReadColors(y, back);
            for (int x = 0; x < kWidth; ++x) {
                double sum = 0;
                for (const int shift : {0, 8, 16}) {
                    const double d = static_cast<double>((original[x] >> shift) & 0xFF) -
                                     static_cast<double>((back[x] >> shift) & 0xFF);
                    sum += d * d;
                }
                changed += sum != 0 ? 1 : 0;
                largestChange = std::max(largestChange, std::sqrt(sum));
            }
        }
        EXPECT_EQ(pixels, changed);
        EXPECT_EQ(largest, std::lround(largestChange));
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, PixelFiguresTest, testing::ValuesIn(kFiguresCases));

// Pictures of 4 and 8 bits, widths that end inside a byte, an 8-byte word and a cell,
// against targets of 2 and 4 bits: the warning counts exactly the pixels whose index does
// not fit, in the whole cells the format converts (the columns and rows beyond them have a
// warning of their own; a picture smaller than a cell, which the conversion refuses, is
// counted whole).
TEST(IndexFiguresTest, CountEveryConvertedPixelAboveTheTargetsBits) {
    struct IndexCase {
        int format;
        int targetBits;
        int cellWidth;
        int cellHeight;
    };
    const IndexCase cases[] = {{FMT_FC_4, 2, 8, 8},
                               {FMT_GBA_16, 4, 8, 8},
                               {FMT_PS2_16, 4, 2, 1},
                               {FMT_MZ2500_16, 4, 8, 1}};
    constexpr int kPictureHeight = 11;
    for (const IndexCase& tested : cases) {
        for (const int bits : {4, 8}) {
            for (const int width : {1, 3, 15, 16, 17, 40, 333}) {
                if (bits <= tested.targetBits) continue;
                SCOPED_TRACE(std::to_string(tested.format) + ", " + std::to_string(bits) +
                             " bits, width " + std::to_string(width));
                const auto whole = [](int pixels, int cell) {
                    return pixels >= cell ? pixels - pixels % cell : pixels;
                };
                const int columns = whole(width, tested.cellWidth);
                const int rows = whole(kPictureHeight, tested.cellHeight);
                std::mt19937 random(static_cast<uint32_t>(width * bits));
                std::vector<uint32_t> palette(static_cast<size_t>(1) << bits, 0x123456);
                uint64_t above = 0;
                const auto picture =
                    test::MakeBmpImage(width, kPictureHeight, bits, palette, [&](int x, int y) {
                        const uint32_t index = random() & ((1u << bits) - 1);
                        const bool converted = x < columns && y < rows;
                        above += converted && index >= (1u << tested.targetBits) ? 1 : 0;
                        return index;
                    });
                const CLossReport report =
                    CheckLoss({*FindFormat(tested.format), FileKind::BIN, *picture, nullptr});
                const std::string expected =
                    std::to_string(above) + (above == 1 ? " pixel uses a colour index above "
                                                        : " pixels use colour indexes above ");
                bool found = false;
                for (const std::string& warning : report.Warnings()) {
                    found = found || warning.starts_with(expected);
                }
                EXPECT_TRUE(found) << expected;
            }
        }
    }
}

}  // namespace
}  // namespace pixmill
