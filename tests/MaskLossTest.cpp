// What the loss check says of a mask given with the picture (dropped by a kind that stores
// none, or not covering the picture pixel for pixel), and of assembler data that passes
// what a Z80 addresses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BmpFixture.h"
#include "ConvertFixture.h"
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

// The bytes of "\tDW" values in assembler text.
uint64_t DwBytes(const std::string& text) {
    uint64_t words = 0;
    size_t at = 0;
    while ((at = text.find("\tDW ", at)) != std::string::npos) {
        const size_t end = text.find('\n', at);
        words += 1 + static_cast<uint64_t>(std::count(text.begin() + static_cast<long>(at),
                                                      text.begin() + static_cast<long>(end), ','));
        at = end;
    }
    return 2 * words;
}

std::string SizeWarning(uint64_t bytes) {
    return "the assembler data is " + std::to_string(bytes) +
           " bytes, more than the 64 KiB a Z80 addresses: an assembler wraps the address past "
           "FFFFh";
}

// Every assembler layout: a picture whose data stays within 64 KiB draws no warning, and
// one whose data passes it draws one that gives the size of the data written.
TEST(AsmDataSizeTest, WarnsWithTheBytesWrittenPast64KiB) {
    const auto small = test::MakeBmpImage(256, 128, 4, {0, 0xFFFFFF}, [](int, int) { return 0u; });
    // 2048 x 1040: even the layouts that keep 2 rows of every 8 of one plane pass 64 KiB.
    const std::vector<uint8_t> large =
        test::MakeBmpFile(2048, 1040, 4, {0, 0xFFFFFF}, [](int x, int y) { return (x ^ y) & 1u; });
    const auto largeImage =
        test::MakeBmpImage(2048, 1040, 4, {0, 0xFFFFFF}, [](int x, int y) { return (x ^ y) & 1u; });
    for (const FormatInfo& format : AllFormats()) {
        const auto& kinds = format.Kinds();
        const auto asmKind = std::find(kinds.begin(), kinds.end(), FileKind::ASM);
        if (asmKind == kinds.end()) continue;
        const CLossReport smallReport = CheckLoss({format, FileKind::ASM, *small, nullptr});
        for (const std::string& warning : smallReport.Warnings()) {
            EXPECT_EQ(warning.find("assembler data"), std::string::npos) << format.shortName;
        }
        const int kindIndex = static_cast<int>(asmKind - kinds.begin());
        const test::ConvertedFiles converted = test::ConvertPicture(large, format.index, kindIndex);
        const uint64_t written = DwBytes(converted.Text("out.asm"));
        EXPECT_GT(written, uint64_t{65536}) << format.shortName;
        const std::vector<std::string> warnings =
            CheckLoss({format, FileKind::ASM, *largeImage, nullptr}).Warnings();
        EXPECT_NE(std::find(warnings.begin(), warnings.end(), SizeWarning(written)), warnings.end())
            << format.shortName;
    }
}

// The mask block goes into the same text, so it counts too.
TEST(AsmDataSizeTest, CountsTheMaskBlock) {
    const std::vector<uint8_t> picture =
        test::MakeBmpFile(512, 40, 4, {0, 0xFFFFFF}, [](int x, int) { return x & 1u; });
    const std::vector<uint8_t> mask =
        test::MakeBmpFile(512, 40, 1, {0, 0xFFFFFF}, [](int, int y) { return y & 1u; });
    const auto pictureImage =
        test::MakeBmpImage(512, 40, 4, {0, 0xFFFFFF}, [](int x, int) { return x & 1u; });
    const auto maskImage =
        test::MakeBmpImage(512, 40, 1, {0, 0xFFFFFF}, [](int, int y) { return y & 1u; });
    const FormatInfo& format = *FindFormat(FMT_MZ2200_8);
    const int asmKind = FindKindIndex(format, "asm");
    // Three planes of 32 words by 40 rows: 7680 bytes; 10240 with the mask.
    EXPECT_EQ(DwBytes(test::ConvertPicture(picture, FMT_MZ2200_8, asmKind, mask).Text("out.asm")),
              10240u);
    EXPECT_TRUE(CheckLoss({format, FileKind::ASM, *pictureImage, maskImage.get()}).Empty());
}

}  // namespace
}  // namespace pixmill
