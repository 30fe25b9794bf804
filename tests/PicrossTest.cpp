// Picross grids (format 12): the near-black threshold, the C text and binary layouts, and
// the C text read back as the binary file's cells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BmpFixture.h"
#include "ConvertFixture.h"
#include "DocFixture.h"
#include "TestFiles.h"
#include "base/FormatTable.h"
#include "formats/mz/Picross.h"

namespace pixmill {
namespace {

using Bytes = std::vector<uint8_t>;
using Grid = std::vector<std::vector<int>>;

using test::kBin;
using test::kC;

// A dot is black when every component is below 8 (its 5-bit reduction is 0).
TEST(PicrossTest, NearBlackThreshold) {
    // 0x070707 and 0x070007 stay black because every component is below 8. 0x080000, 0x000800 and
    // 0x000008 are not, because one component reaches 8. Black cells are written as 0 and all
    // others as 1, giving "0,1,1,1,1,0,0,".
    const uint32_t dots[] = {0x070707, 0x080000, 0x000800, 0x000008, 0xFFFFFF, 0x000000, 0x070007};
    const auto converted = test::ConvertPicture(
        test::MakeBmpFile(7, 1, 24, {}, [&dots](int x, int) { return dots[x]; }), FMT_PICROSS, kC,
        "out.c");
    ASSERT_EQ(converted.result.outcome, ConversionOutcome::Succeeded) << converted.result.message;
    EXPECT_EQ(converted.Text("out.c"), "0,1,1,1,1,0,0,\n");
    for (const uint32_t dot : dots) {
        // (dot & 0xF8F8F8) != 0 holds when any component is 8 or more, so PicrossCell must follow
        // the same rule one value at a time.
        EXPECT_EQ(PicrossCell(dot), (dot & 0xF8F8F8) != 0 ? 1 : 0);
    }
}

// 3 x 2: every cell with its comma, a LF per row: 2 x (2 x 3 + 1) = 14 bytes. The binary
// file: three 4-byte cells and 0Ah per row, 26 bytes.
TEST(PicrossTest, ThreeByTwoLayouts) {
    // Index 1 (white) goes where x + y is even, which gives the checkerboard rows 1,0,1 and 0,1,0.
    const Bytes picture = test::MakeBmpFile(
        3, 2, 1, {0x000000, 0xFFFFFF}, [](int x, int y) { return (x + y) % 2 == 0 ? 1u : 0u; });
    const auto text = test::ConvertPicture(picture, FMT_PICROSS, kC, "out.c");
    ASSERT_EQ(text.result.outcome, ConversionOutcome::Succeeded) << text.result.message;
    EXPECT_EQ(text.Text("out.c"), "1,0,1,\n0,1,0,\n");
    const auto binary = test::ConvertPicture(picture, FMT_PICROSS, kBin, "out.bin");
    ASSERT_EQ(binary.result.outcome, ConversionOutcome::Succeeded) << binary.result.message;
    // Each cell is a 4-byte little-endian 1 or 0, and each row ends in 0Ah: 3 x 4 + 1 = 13 bytes a
    // row.
    EXPECT_EQ(binary.Bytes("out.bin"), (Bytes{1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0x0A,  //
                                              0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0x0A}));
}

// Reads lines ended by LF, where each cell is one digit followed by a comma, so a row of width
// cells is 2 x width characters. Every row must have width cells, and any text after the final LF
// fails the check at the end.
Grid ParseText(const std::string& text, int width) {
    Grid grid;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = text.substr(start, end - start);
        std::vector<int> row;
        for (size_t at = 0; at < line.size(); at += 2) {
            EXPECT_TRUE(line[at] == '0' || line[at] == '1') << line;
            EXPECT_EQ(line[at + 1], ',') << line;
            row.push_back(line[at] - '0');
        }
        EXPECT_EQ(row.size(), static_cast<size_t>(width));
        grid.push_back(row);
    }
    EXPECT_EQ(start, text.size()) << "text after the last LF";
    return grid;
}

// A row is width 4-byte little-endian cells followed by 0Ah, so with width 3 a row is 13 bytes.
// The file size must be a whole number of rows, and the loop stops before a partial row.
Grid ParseBinary(const Bytes& bytes, int width) {
    Grid grid;
    const size_t rowSize = 4 * static_cast<size_t>(width) + 1;
    EXPECT_EQ(bytes.size() % rowSize, 0u);
    for (size_t row = 0; row + rowSize <= bytes.size(); row += rowSize) {
        std::vector<int> cells;
        for (size_t at = row; at < row + rowSize - 1; at += 4) {
            cells.push_back(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                            bytes[at + 3] << 24);
        }
        EXPECT_EQ(bytes[row + rowSize - 1], 0x0A);
        grid.push_back(cells);
    }
    return grid;
}

// The C text read back gives the binary file's cells, and both give the picture's.
TEST(PicrossTest, TextReadsBackAsTheBinaryCells) {
    // Both layouts of sample.png must give the same grid, with one row per picture row. Each cell
    // must be 0 exactly where the pixel is black under the threshold. Counting the ones shows the
    // sample has both black and non-black cells, so the comparison covers both values.
    CPIXMILLDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument((test::SampleDir() / "sample.png").string()));
    test::TempDir dir;
    ASSERT_EQ(test::RunConversion(doc, dir.File("s.c"), FMT_PICROSS, kC).outcome,
              ConversionOutcome::Succeeded);
    ASSERT_EQ(test::RunConversion(doc, dir.File("s.bin"), FMT_PICROSS, kBin).outcome,
              ConversionOutcome::Succeeded);
    CDibAccess dib;
    dib.Attach(doc.GetBitmap());
    const Grid text = ParseText(test::ReadFileText(dir.File("s.c")), dib.Width());
    const Grid binary = ParseBinary(test::ReadFileBytes(dir.File("s.bin")), dib.Width());
    EXPECT_EQ(text, binary);
    ASSERT_EQ(text.size(), static_cast<size_t>(dib.Height()));
    int ones = 0;
    for (int y = 0; y < dib.Height(); ++y) {
        for (int x = 0; x < dib.Width(); ++x) {
            const uint32_t rgb = dib.GetPixel(x, y, false);
            // This states the threshold one component at a time, as a second form of the 0xF8F8F8
            // mask rule.
            const int black = (rgb & 0xFF) < 8 && ((rgb >> 8) & 0xFF) < 8 && (rgb >> 16) < 8;
            ASSERT_EQ(text[y][x], black ? 0 : 1) << x << ", " << y;
            ones += text[y][x];
        }
    }
    EXPECT_GT(ones, 0);
    EXPECT_LT(ones, dib.Width() * dib.Height());
}

}  // namespace
}  // namespace pixmill
