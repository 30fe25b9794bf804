// MZ-2200 BASIC programs (formats 18 and 19): bit order, thresholds, column-major byte
// order, 16 values to a DATA line, and line numbers that never collide or pass 65535.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "BmpFixture.h"
#include "ConvertFixture.h"
#include "base/FormatTable.h"
#include "formats/mz/Mz2200Basic.h"

namespace pixmill {
namespace {

using test::PixelFunction;

// Output kind passed to every conversion in this file; both BASIC formats are written with kind 0.
constexpr int kBas = 0;
// Every component is 255, above the threshold of 1, so a white dot sets its bit in each plane.
constexpr uint32_t kWhite = 0xFFFFFF;

std::string Rem(const char* colors, int width, int height) {
    return "10 REM MZ-2200 " + std::string(colors) + " Color picture data for BASIC\r\n" +
           "20 REM pic\r\n30 REM " + std::to_string(width) + " x " + std::to_string(height) +
           " dot\r\n";
}

// Joins `times` copies of `values` with commas; Repeat("255,0", 8) yields 16 values, and zero
// times yields an empty string.
std::string Repeat(const std::string& values, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) {
        all += (i > 0 ? "," : "") + values;
    }
    return all;
}

// One picture and the text it must produce in both formats; the expected strings exclude the REM
// header that Rem supplies.
struct BasicCase {
    const char* name;
    int width;
    int height;
    PixelFunction pixel;
    std::string oneColor;    // format 18 from line 100 on
    std::string eightColor;  // format 19 after its REM lines
};

// Value-parameterised fixture; each BasicCase below runs WritesTheProgram once, named after its
// name field.
class Mz2200BasicTest : public testing::TestWithParam<BasicCase> {};

TEST_P(Mz2200BasicTest, WritesTheProgram) {
    const BasicCase& c = GetParam();
    // The same 24-bit picture, with no palette, feeds both conversions, so the two expected texts
    // describe identical dots.
    const auto picture = test::MakeBmpFile(c.width, c.height, 24, {}, c.pixel);
    const auto one = test::ConvertPicture(picture, FMT_MZ2200_1_BASIC, kBas, "out.bas");
    // ASSERT rather than EXPECT: on failure there is no out.bas to read, so the test stops here.
    ASSERT_EQ(one.result.outcome, ConversionOutcome::Succeeded) << one.result.message;
    EXPECT_EQ(one.Text("out.bas"), Rem("1", c.width, c.height) + c.oneColor);
    const auto eight = test::ConvertPicture(picture, FMT_MZ2200_8_BASIC, kBas, "out.bas");
    ASSERT_EQ(eight.result.outcome, ConversionOutcome::Succeeded) << eight.result.message;
    EXPECT_EQ(eight.Text("out.bas"), Rem("8", c.width, c.height) + c.eightColor);
}

// The eight-colour program's planes follow in the order blue, red, green, each under its own REM
// line at 10000, 20000 and 30000.
std::string Blocks(const std::string& blue, const std::string& red, const std::string& green) {
    return "10000 REM Blue plain data\r\n" + blue + "20000 REM Red plain data\r\n" + red +
           "30000 REM Green plain data\r\n" + green;
}

INSTANTIATE_TEST_SUITE_P(
    Programs, Mz2200BasicTest,
    testing::Values(
        // The leftmost dot is bit 7; byte column 0 top to bottom, then column 1.
        BasicCase{"LeftmostWhite", 16, 2, [](int x, int) { return x == 0 ? kWhite : 0u; },
                  "100 DATA 128,128,0,0\r\n",
                  Blocks("10010 DATA 128,128,0,0\r\n", "20010 DATA 128,128,0,0\r\n",
                         "30010 DATA 128,128,0,0\r\n")},
        BasicCase{
            "ColumnMajor", 16, 2,
            [](int x, int y) { return (y == 0 && x == 15) || (y == 1 && x == 0) ? kWhite : 0u; },
            "100 DATA 0,128,1,0\r\n",
            Blocks("10010 DATA 0,128,1,0\r\n", "20010 DATA 0,128,1,0\r\n",
                   "30010 DATA 0,128,1,0\r\n")},
        BasicCase{"DownTheColumn", 8, 3, [](int x, int y) { return x == 7 - y ? kWhite : 0u; },
                  "100 DATA 1,2,4\r\n",
                  Blocks("10010 DATA 1,2,4\r\n", "20010 DATA 1,2,4\r\n", "30010 DATA 1,2,4\r\n")},
        // 10 dots: two byte columns, the second with bits 5 to 0 clear.
        BasicCase{
            "TenWide", 10, 1, [](int, int) { return kWhite; }, "100 DATA 255,192\r\n",
            Blocks("10010 DATA 255,192\r\n", "20010 DATA 255,192\r\n", "30010 DATA 255,192\r\n")},
        // Each component counts when above 1; the one-colour program is the blue plane:
        // (0,0,2) sets its bit, (255,255,1), pure red and pure green do not.
        BasicCase{"Thresholds", 8, 1,
                  [](int x, int) {
                      // The three entries past the fifth are zero, that is black. Blue plane: bit
                      // 7 from (0,0,2) plus bit 3 from white gives 128+8=136. Red: dots 1, 2 and 4
                      // give 64+32+8=104. Green: dots 1, 3 and 4 give 64+16+8=88.
                      const uint32_t dots[8] = {0x000002, 0xFFFF01, 0xFF0000, 0x00FF00, kWhite};
                      return dots[x];
                  },
                  "100 DATA 136\r\n",
                  Blocks("10010 DATA 136\r\n", "20010 DATA 104\r\n", "30010 DATA 88\r\n")},
        // 16 values fill line 100 and no more.
        BasicCase{"SixteenValues", 8, 16, [](int, int y) { return y % 2 == 0 ? kWhite : 0u; },
                  "100 DATA " + Repeat("255,0", 8) + "\r\n",
                  Blocks("10010 DATA " + Repeat("255,0", 8) + "\r\n",
                         "20010 DATA " + Repeat("255,0", 8) + "\r\n",
                         "30010 DATA " + Repeat("255,0", 8) + "\r\n")},
        // The 17th value stands alone on the next line; the counter runs across columns.
        BasicCase{"SeventeenValues", 8, 17, [](int, int y) { return y == 16 ? kWhite : 0u; },
                  "100 DATA " + Repeat("0", 16) + "\r\n110 DATA 255\r\n",
                  Blocks("10010 DATA " + Repeat("0", 16) + "\r\n10020 DATA 255\r\n",
                         "20010 DATA " + Repeat("0", 16) + "\r\n20020 DATA 255\r\n",
                         "30010 DATA " + Repeat("0", 16) + "\r\n30020 DATA 255\r\n")},
        // 33 values a plane: lines x010 and x020 of 16, x030 of one, in step.
        BasicCase{"ThirtyThreeValues", 24, 11, [](int, int) { return 0x0000FFu; },
                  "100 DATA " + Repeat("255", 16) + "\r\n110 DATA " + Repeat("255", 16) +
                      "\r\n120 DATA 255\r\n",
                  Blocks("10010 DATA " + Repeat("255", 16) + "\r\n10020 DATA " + Repeat("255", 16) +
                             "\r\n10030 DATA 255\r\n",
                         "20010 DATA " + Repeat("0", 16) + "\r\n20020 DATA " + Repeat("0", 16) +
                             "\r\n20030 DATA 0\r\n",
                         "30010 DATA " + Repeat("0", 16) + "\r\n30020 DATA " + Repeat("0", 16) +
                             "\r\n30030 DATA 0\r\n")}),
    [](const testing::TestParamInfo<BasicCase>& info) { return std::string(info.param.name); });

// Input to NumberColorBlocks and the REM line numbers it must choose for the three planes.
struct BlockCase {
    // DATA lines in each plane, at 16 values a line.
    int64_t dataLines;
    std::optional<std::vector<int>> remLines;  // none: refused
};

class NumberColorBlocksTest : public testing::TestWithParam<BlockCase> {};

// Each block's first DATA line must sit 10 above its REM line, and the block count must be three.
TEST_P(NumberColorBlocksTest, KeepsBlocksApartAndBelow65536) {
    const BlockCase& c = GetParam();
    const auto blocks = NumberColorBlocks(c.dataLines);
    // Checks refusal before the vector is read: a null result must match a null expectation.
    ASSERT_EQ(blocks.has_value(), c.remLines.has_value());
    if (!blocks) return;
    ASSERT_EQ(blocks->size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ((*blocks)[i].remLine, (*c.remLines)[i]);
        EXPECT_EQ((*blocks)[i].firstDataLine, (*c.remLines)[i] + 10);
    }
}

// With 10-line steps, blue's last DATA line is 10010 + (n-1)*10. For 999 lines that is 19990,
// below red's REM at 20000. For 1000 lines it is 20000, so the blocks spread to 20000 apart.
// Green's last line is then 50010 + 1552*10 = 65530 for 1553 lines and 65540 for 1554.
INSTANTIATE_TEST_SUITE_P(Lines, NumberColorBlocksTest,
                         testing::Values(BlockCase{1, std::vector{10000, 20000, 30000}},
                                         // The last line that keeps the numbering in step.
                                         BlockCase{999, std::vector{10000, 20000, 30000}},
                                         // Line 20000 would be both blue DATA and red REM.
                                         BlockCase{1000, std::vector{10000, 30000, 50000}},
                                         // Green's last line is 65530.
                                         BlockCase{1553, std::vector{10000, 30000, 50000}},
                                         BlockCase{1554, std::nullopt},
                                         BlockCase{2000, std::nullopt}));

// Line numbers of a program, with a check that every line is "N REM ..." or
// "N DATA v,...,v" of at most 16 values, ending in CR LF.
struct ProgramLines {
    // Every line number in file order, REM and DATA alike.
    std::vector<int> numbers;
    // REM line numbers only, to check where each block begins.
    std::vector<int> remNumbers;
    // Total DATA values across all lines, to match against the byte count of the planes.
    int64_t values = 0;
};

// Splits on CR LF and reads a number and a keyword from each line. REM lines are only recorded;
// DATA lines have their values counted as commas plus one.
ProgramLines ReadProgram(const std::string& text) {
    ProgramLines program;
    // The loop relies on each line ending in CR LF for find to locate its end.
    EXPECT_TRUE(text.ends_with("\r\n"));
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find("\r\n", start);
        const std::string line = text.substr(start, end - start);
        start = end + 2;
        std::istringstream in(line);
        int number = 0;
        std::string keyword;
        in >> number >> keyword;
        program.numbers.push_back(number);
        if (keyword == "REM") {
            program.remNumbers.push_back(number);
            continue;
        }
        EXPECT_EQ(keyword, "DATA") << line;
        // Values begin right after "DATA "; the +5 skips the keyword and its space.
        const std::string values = line.substr(line.find("DATA ") + 5);
        const int64_t count = std::count(values.begin(), values.end(), ',') + 1;
        EXPECT_LE(count, 16) << line;
        program.values += count;
    }
    return program;
}

std::vector<uint8_t> OneBitPicture(int width, int height) {
    // A 1-bit picture with a black-and-white palette, filled in a checkerboard by (x+y)&1. The
    // sizes, not the dots, matter to the tests that use it.
    return test::MakeBmpFile(width, height, 1, {0, kWhite},
                             [](int x, int y) { return static_cast<uint32_t>((x + y) & 1); });
}

// Strictly increasing numbers also rule out duplicate lines. Expects a non-empty list, since
// back() is read.
void ExpectIncreasingBelow65536(const std::vector<int>& numbers) {
    for (size_t i = 1; i < numbers.size(); ++i) {
        EXPECT_LT(numbers[i - 1], numbers[i]) << "line " << i;
    }
    EXPECT_LE(numbers.back(), 65535);
}

// The machine's whole screen needs 1000 DATA lines a plane: the blocks move apart.
TEST(Mz2200BasicLinesTest, FullScreenBlocksMoveApart) {
    // 640 dots is 80 bytes a row; 80*200 = 16000 bytes a plane, or 1000 DATA lines, the first
    // count that forces the blocks apart.
    const auto converted =
        test::ConvertPicture(OneBitPicture(640, 200), FMT_MZ2200_8_BASIC, kBas, "screen.bas");
    ASSERT_EQ(converted.result.outcome, ConversionOutcome::Succeeded) << converted.result.message;
    const ProgramLines program = ReadProgram(converted.Text("screen.bas"));
    // The header REMs at 10, 20 and 30, then the spread plane REMs.
    EXPECT_EQ(program.remNumbers, (std::vector<int>{10, 20, 30, 10000, 30000, 50000}));
    EXPECT_EQ(program.values, 3 * 16000);
    ExpectIncreasingBelow65536(program.numbers);
    // Blue's 1000th line, 10010 + 999*10, lands on 20000, which is free once red's REM has moved
    // to 30000.
    EXPECT_NE(converted.Text("screen.bas").find("\r\n20000 DATA "), std::string::npos);
    // Green's last line: 50010 + 999*10 = 60000.
    EXPECT_EQ(program.numbers.back(), 60000);
}

// A size at the edge of the line-number limit, for one format.
struct LimitCase {
    ConvertFormat format;
    int width;
    int heightThatFits;  // one row more is refused
    // The number of the program's final DATA line at heightThatFits.
    int lastLine;
    // The DATA line count that the refusal message must report for one row more.
    int64_t refusedLines;
};

class BasicLimitTest : public testing::TestWithParam<LimitCase> {};

TEST_P(BasicLimitTest, LastLineFitsAndOneRowMoreIsRefused) {
    const LimitCase& c = GetParam();
    // Only the byte count reaches the limit; the checkerboard content is immaterial.
    const auto fits =
        test::ConvertPicture(OneBitPicture(c.width, c.heightThatFits), c.format, kBas, "out.bas");
    ASSERT_EQ(fits.result.outcome, ConversionOutcome::Succeeded) << fits.result.message;
    const ProgramLines program = ReadProgram(fits.Text("out.bas"));
    ExpectIncreasingBelow65536(program.numbers);
    EXPECT_EQ(program.numbers.back(), c.lastLine);

    const auto refused = test::ConvertPicture(OneBitPicture(c.width, c.heightThatFits + 1),
                                              c.format, kBas, "out.bas");
    // A refused conversion must fail and write no file at all.
    EXPECT_EQ(refused.result.outcome, ConversionOutcome::Failed);
    EXPECT_NE(refused.result.message.find(std::to_string(c.refusedLines) + " DATA lines"),
              std::string::npos)
        << refused.result.message;
    EXPECT_NE(refused.result.message.find("past 65535"), std::string::npos);
    EXPECT_TRUE(refused.files.empty());
}

// One-colour: 128 bytes a row times 819 rows is 104832 bytes, or 6552 lines. Eight-colour: 8 times
// 3107 is 24856 bytes, 1553.5 lines, rounded up to 1554.
INSTANTIATE_TEST_SUITE_P(Limits, BasicLimitTest,
                         testing::Values(
                             // 128 x 818 = 104704 bytes: 6544 lines from 100, the last 65530.
                             LimitCase{FMT_MZ2200_1_BASIC, 1024, 818, 65530, 6552},
                             // 8 x 3106 = 24848 bytes a plane: 1553 lines, green's last 65530.
                             LimitCase{FMT_MZ2200_8_BASIC, 64, 3106, 65530, 1554}));

}  // namespace
}  // namespace pixmill
