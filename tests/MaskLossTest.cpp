// What the loss check says of a mask given with the picture: dropped by a kind that stores
// none, or not covering the picture pixel for pixel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BmpFixture.h"
#include "base/FormatTable.h"
#include "convert/LossCheck.h"

namespace pixmill {
namespace {

struct MaskCase {
    ConvertFormat format;
    FileKind kind;
    int maskWidth;
    int maskHeight;
    std::vector<std::string> warnings;
};

class MaskLossTest : public testing::TestWithParam<MaskCase> {};

// A 32 x 16 picture of pure black and white that every format stores exactly.
TEST_P(MaskLossTest, SaysWhatBecomesOfTheMask) {
    const MaskCase& c = GetParam();
    const auto picture =
        test::MakeBmpImage(32, 16, 4, {0x000000, 0xFFFFFF}, [](int x, int) { return x % 2u; });
    const auto mask = test::MakeBmpImage(c.maskWidth, c.maskHeight, 1, {0x000000, 0xFFFFFF},
                                         [](int, int y) { return y % 2u; });
    const FormatInfo& format = *FindFormat(c.format);
    EXPECT_EQ(CheckLoss({format, c.kind, *picture, mask.get()}).Warnings(), c.warnings);
    EXPECT_TRUE(CheckLoss({format, c.kind, *picture, nullptr}).Empty());
}

INSTANTIATE_TEST_SUITE_P(
    Formats, MaskLossTest,
    testing::Values(
        MaskCase{FMT_GBA_32768, FileKind::BIN, 32, 16, {"the mask is not used by gba32768"}},
        MaskCase{FMT_GB_4, FileKind::C, 32, 16, {"the mask is not used by gb4"}},
        MaskCase{FMT_PICROSS, FileKind::BIN, 37, 19, {"the mask is not used by picross"}},
        MaskCase{FMT_MZ2200_1, FileKind::ASM, 32, 16, {"the mask is not used by mz2200-1"}},
        MaskCase{FMT_PS2_FULL, FileKind::C, 32, 16, {}},
        MaskCase{
            FMT_PS2_32768, FileKind::BIN, 37, 19, {"the mask is 37 x 19, the picture 32 x 16"}},
        MaskCase{FMT_MZ2200_8, FileKind::ASM, 32, 15, {"the mask is 32 x 15, the picture 32 x 16"}},
        MaskCase{FMT_MZ2200_8, FileKind::ASM, 32, 16, {}},
        MaskCase{FMT_MZ2200_8,
                 FileKind::MZT,
                 32,
                 16,
                 {"the mask is not converted: MZ-2200 8 色 stores a mask in the ASM kind only"}}));

// Every kind of every format either stores the mask or says that it drops it.
TEST(MaskLossTest, EveryKindTellsOfADroppedMask) {
    const auto picture =
        test::MakeBmpImage(32, 16, 4, {0x000000, 0xFFFFFF}, [](int x, int) { return x % 2u; });
    for (const FormatInfo& format : AllFormats()) {
        for (const FileKind kind : format.Kinds()) {
            const CLossReport report = CheckLoss({format, kind, *picture, picture.get()});
            EXPECT_EQ(report.Empty(), format.StoresMask(kind))
                << format.shortName << " " << KindText(kind);
        }
    }
}

}  // namespace
}  // namespace pixmill
