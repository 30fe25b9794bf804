// MZ-2200 assembler layouts: the whole picture (format 20), characters (21-23, 26-28) and
// strips (24, 29), each on a small picture whose words can be worked out by hand. The
// words of many more pictures are checked by a real assembler in Z80AssemblerTest.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BmpFixture.h"
#include "ConvertFixture.h"
#include "base/AsmDataLines.h"
#include "base/FormatTable.h"

namespace pixmill {
namespace {

using test::PixelFunction;

constexpr int kAsm = 0;

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;

// "\tDW w, w, ...\r\n".
std::string Dw(const std::vector<std::string>& words) {
    std::string line = "\tDW ";
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0) line += ", ";
        line += words[i];
    }
    return line + "\r\n";
}

std::vector<std::string> Repeat(const std::vector<std::string>& words, int times) {
    std::vector<std::string> all;
    for (int i = 0; i < times; ++i) {
        all.insert(all.end(), words.begin(), words.end());
    }
    return all;
}

std::string Comment(const std::string& text) {
    return "\t; " + text + "\r\n";
}

struct AsmCase {
    const char* name;
    ConvertFormat format;
    int width;
    int height;
    PixelFunction pixel;  // 0x00RRGGBB at (x, y)
    std::string expected;
};

class Mz2200AsmTest : public testing::TestWithParam<AsmCase> {};

TEST_P(Mz2200AsmTest, WritesTheLayout) {
    const AsmCase& c = GetParam();
    const auto converted = test::ConvertPicture(
        test::MakeBmpFile(c.width, c.height, 24, {}, c.pixel), c.format, kAsm, "out.asm");
    ASSERT_EQ(converted.result.outcome, ConversionOutcome::Succeeded) << converted.result.message;
    EXPECT_EQ(converted.Text("out.asm"), c.expected);
    EXPECT_EQ(converted.files.size(), 1u);
}

std::string Header(const std::string& title, const std::string& size) {
    return Comment(title) + Comment("pic") + Comment(size);
}

const std::string kOneColor = "MZ-2200 1 Color picture data";

INSTANTIATE_TEST_SUITE_P(
    Layouts, Mz2200AsmTest,
    testing::Values(
        // 20 dots: the second word holds dots 16 to 19; the dots past the edge are dark.
        AsmCase{"Whole20Wide", FMT_MZ2200_1, 20, 1, [](int, int) { return kWhite; },
                Header(kOneColor, "20 x 1 dot") + Dw({"0FFFFh", "0000Fh"})},
        // Exactly 16 words: one line, and no "\tDW " after it. Leftmost dot = bit 0.
        AsmCase{"WholeSixteenWords", FMT_MZ2200_1, 32, 8,
                [](int x, int) { return x == 0 ? kWhite : kBlack; },
                Header(kOneColor, "32 x 8 dot") + Dw(Repeat({"00001h", "00000h"}, 8))},
        // 17 words: the 17th stands alone on the second line. The size line states the
        // whole height.
        AsmCase{"WholeSeventeenWords", FMT_MZ2200_1, 16, 17,
                [](int x, int y) { return x == 15 && y == 16 ? kWhite : kBlack; },
                Header(kOneColor, "16 x 17 dot") + Dw(Repeat({"00000h"}, 16)) + Dw({"08000h"})},
        // The words of consecutive rows run on in the same line.
        AsmCase{"WholeRowsRunOn", FMT_MZ2200_1, 32, 2,
                [](int x, int y) {
                    return (y == 0 && x == 1) || (y == 1 && x == 31) ? 0x808080u : kBlack;
                },
                Header(kOneColor, "32 x 2 dot") + Dw({"00002h", "00000h", "00000h", "08000h"})},
        // A dot is lit when any component is above 1: (1,1,1) and (1,0,1) are dark.
        AsmCase{"WholeLitThreshold", FMT_MZ2200_1, 16, 1,
                [](int x, int) {
                    const uint32_t dots[] = {0x010101, 0x020000, 0x000200,
                                             0x000002, 0x010001, 0xFFFFFF};
                    return x < 6 ? dots[x] : kBlack;
                },
                Header(kOneColor, "16 x 1 dot") + Dw({"0002Eh"})},
        // Lines from rows 0 and 4 only; the other rows of the cell are white and unread.
        AsmCase{"Char16x2Rows", FMT_MZ2200_1_16X2, 16, 8,
                [](int x, int y) {
                    if (y == 0) return x == 0 ? kWhite : kBlack;
                    if (y == 4) return x == 15 ? kWhite : kBlack;
                    return kWhite;
                },
                Header("MZ-2200 1 Color 16x2 picture data", "16 x 8 dot") + Comment("Character 1") +
                    Dw({"00001h", "08000h"})},
        // 10 rows: a second row of cells whose rows 10 and beyond read dark.
        AsmCase{"Char16x4PartCellRow", FMT_MZ2200_1_16X4, 16, 10, [](int, int) { return kWhite; },
                Header("MZ-2200 1 Color 16x4 picture data", "16 x 10 dot") +
                    Comment("Character 1") + Dw(Repeat({"0FFFFh"}, 4)) + Comment("Character 2") +
                    Dw({"0FFFFh", "00000h", "00000h", "00000h"})},
        // Characters left to right, numbered from 1; lines are rows 0 to 7 in order.
        AsmCase{"Char16x8Order", FMT_MZ2200_1_16X8, 32, 8,
                [](int x, int y) { return x == y || x == 31 ? kWhite : kBlack; },
                Header("MZ-2200 1 Color 16x8 picture data", "32 x 8 dot") + Comment("Character 1") +
                    Dw({"00001h", "00002h", "00004h", "00008h", "00010h", "00020h", "00040h",
                        "00080h"}) +
                    Comment("Character 2") + Dw(Repeat({"08000h"}, 8))},
        // Strip words column by column, rows 0, 2, 4, 6 in each; the label before strip 1
        // numbers it 1, and none follows the last strip.
        AsmCase{"StripsOneColor", FMT_MZ2200_1_NX4, 32, 16,
                [](int x, int y) { return x == y ? kWhite : kBlack; },
                Header("MZ-2200 1 Color 32x4 picture data", "32 x 4 dot") +
                    Dw({"00001h", "00004h", "00010h", "00040h", "00000h", "00000h", "00000h",
                        "00000h"}) +
                    Comment("Num: 1, 32 x 4 dot") +
                    Dw({"00100h", "00400h", "01000h", "04000h", "00000h", "00000h", "00000h",
                        "00000h"})},
        // 80 words in one strip: five lines of 16.
        AsmCase{"StripLinesOfSixteen", FMT_MZ2200_1_NX4, 320, 8,
                [](int x, int y) { return x % 16 == 0 && y == 0 ? kWhite : kBlack; },
                Header("MZ-2200 1 Color 320x4 picture data", "320 x 4 dot") +
                    Dw(Repeat({"00001h", "00000h", "00000h", "00000h"}, 4)) +
                    Dw(Repeat({"00001h", "00000h", "00000h", "00000h"}, 4)) +
                    Dw(Repeat({"00001h", "00000h", "00000h", "00000h"}, 4)) +
                    Dw(Repeat({"00001h", "00000h", "00000h", "00000h"}, 4)) +
                    Dw(Repeat({"00001h", "00000h", "00000h", "00000h"}, 4))},
        // Cyan sets blue and green; (1, 1, 255) sets blue alone. Lines blue, red, green.
        AsmCase{"Char16x2EightColor", FMT_MZ2200_8_16X2, 16, 8,
                [](int x, int y) {
                    if (y == 0) return x == 0 ? 0x00FFFFu : kBlack;
                    if (y == 4) return x == 15 ? 0x0101FFu : kBlack;
                    return kWhite;
                },
                Header("MZ-2200 8 Color 16x2 picture data", "16 x 8 dot") + Comment("Character 1") +
                    Dw({"00001h", "08000h"}) + Dw({"00000h", "00000h"}) + Dw({"00001h", "00000h"})},
        // 24 dots: the second character's words have bits 8 to 15 clear.
        AsmCase{"Char16x8EightColorEdge", FMT_MZ2200_8_16X8, 24, 8,
                [](int, int) { return 0xFF00FFu; },
                Header("MZ-2200 8 Color 16x8 picture data", "24 x 8 dot") + Comment("Character 1") +
                    Dw(Repeat({"0FFFFh"}, 8)) + Dw(Repeat({"0FFFFh"}, 8)) +
                    Dw(Repeat({"00000h"}, 8)) + Comment("Character 2") + Dw(Repeat({"000FFh"}, 8)) +
                    Dw(Repeat({"000FFh"}, 8)) + Dw(Repeat({"00000h"}, 8))},
        // One group of 16 words per strip; strips numbered 1 and 2; no label after the last.
        AsmCase{"StripsEightColor", FMT_MZ2200_8_NX4, 64, 16,
                [](int, int y) { return y < 8 ? 0xFF0000u : 0x0000FFu; },
                Comment("MZ-2200 8 Color picture data") + Comment("pic") +
                    Comment("Num: 1, 64 x 4 dot") + Dw(Repeat({"00000h"}, 16)) +
                    Dw(Repeat({"0FFFFh"}, 16)) + Dw(Repeat({"00000h"}, 16)) +
                    Comment("Num: 2, 64 x 4 dot") + Dw(Repeat({"0FFFFh"}, 16)) +
                    Dw(Repeat({"00000h"}, 16)) + Dw(Repeat({"00000h"}, 16))},
        AsmCase{"StripEightColorOneGroup", FMT_MZ2200_8_NX4, 32, 8,
                [](int, int) { return 0x00FF00u; },
                Comment("MZ-2200 8 Color picture data") + Comment("pic") +
                    Comment("Num: 1, 32 x 4 dot") + Dw(Repeat({"00000h"}, 8)) +
                    Dw(Repeat({"00000h"}, 8)) + Dw(Repeat({"0FFFFh"}, 8))}),
    [](const testing::TestParamInfo<AsmCase>& info) { return std::string(info.param.name); });

// A white dot of a 1-bit picture is lit like any other.
TEST(Mz2200AsmTest, OneBitWhiteIsLit) {
    const auto converted = test::ConvertPicture(
        test::MakeBmpFile(16, 1, 1, {kBlack, kWhite}, [](int x, int) { return x == 3 ? 1u : 0u; }),
        FMT_MZ2200_1, kAsm, "out.asm");
    EXPECT_EQ(converted.Text("out.asm"), Header(kOneColor, "16 x 1 dot") + Dw({"00008h"}));
}

// The line writer: 16 words to a line, a line ended early starts the next word on a new one,
// and ending no line writes nothing.
TEST(DwLineWriterTest, BreaksLinesAtSixteenAndWhereEnded) {
    std::string text;
    CDwLineWriter writer(text);
    writer.EndLine();
    EXPECT_EQ(text, "");
    for (uint16_t w = 0; w < 17; ++w) {
        writer.Add(static_cast<uint16_t>(0x1000 * (w % 16) + w));
    }
    writer.EndLine();
    writer.Add(0xABCD);
    writer.EndLine();
    writer.EndLine();
    std::vector<std::string> first;
    for (int w = 0; w < 16; ++w) {
        const char digits[] = "0123456789ABCDEF";
        first.push_back(std::string("0") + digits[w] + "00" + digits[w] + "h");
    }
    EXPECT_EQ(text, Dw(first) + Dw({"00010h"}) + Dw({"0ABCDh"}));
}

}  // namespace
}  // namespace pixmill
