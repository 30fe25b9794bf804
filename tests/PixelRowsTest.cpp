#include <gtest/gtest.h>

#include "BmpFixture.h"
#include "convert/CellWalker.h"
#include "picture/DibAccess.h"
#include "picture/PixelRows.h"

namespace pixmill {
namespace {

struct DepthCase {
    int bits;
    int colors;  // entries of the colour table
};

// Pixel values that use every bit of the depth, including indexes beyond a short table.
uint32_t Pattern(int x, int y) {
    return static_cast<uint32_t>(x * 0x1F3D5B + y * 0x2B4D6F) ^ 0xA5C3E1F7u;
}

class PixelRowsTest : public testing::TestWithParam<DepthCase> {};

// Whole rows read exactly what GetPixel gives pixel by pixel, both as indexes (low byte
// of the raw value) and as colours, and 0 beyond the picture on every side.
TEST_P(PixelRowsTest, MatchesGetPixelEverywhere) {
    const auto [bits, colors] = GetParam();
    std::vector<uint32_t> palette;
    for (int i = 0; i < colors; ++i) {
        palette.push_back(0x010203u * static_cast<uint32_t>(i + 1));
    }
    const int width = 13;
    const int height = 5;
    auto image = test::MakeBmpImage(width, height, bits, palette, Pattern);
    CDibAccess dib;
    dib.Attach(image.get());
    const CPixelRows rows(*image);
    std::vector<uint8_t> indexes(width + 3, 0xEE);
    std::vector<uint32_t> colours(width + 3, 0xEEEEEEEE);
    for (int y = -1; y <= height; ++y) {
        rows.ReadIndexes(y, indexes);
        rows.ReadColors(y, colours);
        for (int x = 0; x < width + 3; ++x) {
            EXPECT_EQ(indexes[x], dib.GetPixel(x, y, true) & 0xFF) << x << "," << y;
            EXPECT_EQ(colours[x], dib.GetPixel(x, y, false)) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, PixelRowsTest,
                         testing::Values(DepthCase{1, 2}, DepthCase{4, 16}, DepthCase{4, 3},
                                         DepthCase{8, 256}, DepthCase{8, 5}, DepthCase{16, 0},
                                         DepthCase{24, 0}, DepthCase{32, 0}));

// A job over a 4-bit picture whose pixel (x, y) holds index (x + 3y) & 15; the walker
// is given no output and a grid that reaches past the picture's right and bottom edges.
class CellWalkerTest : public testing::Test {
  protected:
    CellWalkerTest() {
        request.format = FindFormat(FMT_FC_4);
        request.picture = test::MakeBmpImage(10, 6, 4, std::vector<uint32_t>(16, 0),
                                             [](int x, int y) { return uint32_t(x + 3 * y) & 15; });
        request.width = 10;
        request.height = 6;
    }
    CConversionRequest request;
    std::atomic<int> cancel{0};
    CConversionProgress progress;
};

TEST_F(CellWalkerTest, VisitsCellsInTheAskedOrderAndReadsZeroOutside) {
    CConversionJob job(request, cancel, progress);
    const CellGrid grid{4, 4, 3, 2};  // 12 x 8: two columns and two rows beyond the picture
    for (const CellOrder order : {CellOrder::RowMajor, CellOrder::ColumnMajor}) {
        std::vector<std::pair<int, int>> visited;
        CCellWalker walker(job, grid, PixelForm::Indexes);
        EXPECT_TRUE(walker.Walk(order, [&](const CCell& cell) {
            visited.emplace_back(cell.Column(), cell.Row());
            for (int y = 0; y < 4; ++y) {
                for (int x = 0; x < 4; ++x) {
                    const int px = 4 * cell.Column() + x;
                    const int py = 4 * cell.Row() + y;
                    const uint8_t expected = (px < 10 && py < 6) ? (px + 3 * py) & 15 : 0;
                    ASSERT_EQ(cell.Index(x, y), expected) << px << "," << py;
                    ASSERT_EQ(cell.IndexRow(y)[static_cast<size_t>(x)], expected);
                }
            }
        }));
        const std::vector<std::pair<int, int>> rowMajor = {{0, 0}, {1, 0}, {2, 0},
                                                           {0, 1}, {1, 1}, {2, 1}};
        const std::vector<std::pair<int, int>> columnMajor = {{0, 0}, {0, 1}, {1, 0},
                                                              {1, 1}, {2, 0}, {2, 1}};
        EXPECT_EQ(visited, order == CellOrder::RowMajor ? rowMajor : columnMajor);
        EXPECT_EQ(progress.total.load(), order == CellOrder::RowMajor ? 2u : 3u);
    }
    job.Finish();
}

TEST_F(CellWalkerTest, StopsAfterTheUnitInWhichACancelArrives) {
    progress.onUnit = [this](uint64_t done, uint64_t) {
        if (done == 1) cancel.store(1);
    };
    CConversionJob job(request, cancel, progress);
    int cells = 0;
    CCellWalker walker(job, CellGrid{2, 2, 5, 3}, PixelForm::Colors);
    EXPECT_FALSE(walker.Walk(CellOrder::RowMajor, [&](const CCell&) { ++cells; }));
    EXPECT_EQ(cells, 5);  // the first row of cells only
    EXPECT_EQ(job.Finish().outcome, ConversionOutcome::Cancelled);
}

}  // namespace
}  // namespace pixmill
