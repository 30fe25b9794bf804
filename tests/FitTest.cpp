// Fitting pictures to the formats' colour models: worked cases per model (pictures already
// in the target's colours, ordered and diffused greys, transparency), determinism and the
// settings that are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "BmpFixture.h"
#include "base/ColorWords.h"
#include "base/FormatTable.h"
#include "edit/Fit.h"
#include "edit/FitColors.h"
#include "edit/FitDither.h"
#include "edit/Oklab.h"
#include "formats/ColorModels.h"
#include "picture/PixelRows.h"

namespace pixmill {
namespace {

using test::MakeBmpImage;

std::vector<uint32_t> ColorsOf(const BmpImage& image) {
    const CPixelRows rows(image);
    std::vector<uint32_t> all;
    std::vector<uint32_t> row(static_cast<size_t>(image.Width()));
    for (int y = 0; y < image.Height(); ++y) {
        rows.ReadColors(y, row);
        all.insert(all.end(), row.begin(), row.end());
    }
    return all;
}

std::unique_ptr<BmpImage> Fit(const BmpImage& source, const ColorModel& model,
                              FitSettings settings = {}, const BmpImage* mask = nullptr) {
    std::unique_ptr<BmpImage> fitted;
    const Status status = FitPicture(source, mask, model, settings, fitted);
    EXPECT_TRUE(status) << status.message;
    return fitted;
}

std::unique_ptr<BmpImage> Flat(int width, int height, uint32_t rgb) {
    return MakeBmpImage(width, height, 24, {}, [rgb](int, int) { return rgb; });
}

double MeanLinear(const std::vector<uint32_t>& colors, int shift) {
    double sum = 0;
    for (const uint32_t c : colors) {
        sum += SrgbToLinearTable()[(c >> shift) & 0xFF];
    }
    return sum / static_cast<double>(colors.size());
}

constexpr DitherMode kAllModes[] = {DitherMode::None,   DitherMode::Bayer2, DitherMode::Bayer4,
                                    DitherMode::Bayer8, DitherMode::Floyd,  DitherMode::Atkinson};

// A picture drawn in colours a model stores comes out with every pixel unchanged, in every
// dither mode.
struct ExactCase {
    const char* name;
    const ColorModel* model;
    std::vector<uint32_t> colors;  // colours the target stores
};

class FitExactTest : public testing::TestWithParam<ExactCase> {};

TEST_P(FitExactTest, PictureInTheTargetsColoursComesOutUnchanged) {
    const ExactCase& c = GetParam();
    const auto source = MakeBmpImage(16, 16, 24, {}, [&](int x, int y) {
        return c.colors[static_cast<size_t>((x / 4 + y / 4 * 3) % c.colors.size())];
    });
    for (const DitherMode mode : kAllModes) {
        const auto fitted = Fit(*source, *c.model, {mode, 100, 0});
        ASSERT_TRUE(fitted);
        EXPECT_EQ(ColorsOf(*fitted), ColorsOf(*source)) << "mode " << static_cast<int>(mode);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Models, FitExactTest,
    testing::Values(
        ExactCase{"fc", &kFcColors, {0x000000, 0xFFFFFF, 0xE05000, 0x4060F8}},
        ExactCase{"bgr555_4", &kBgr555Characters4, {0x000000, 0xFFFFFF, 0x8C3100, 0x0029FF}},
        ExactCase{"rgb444_16",
                  &kRgb444Characters16,
                  {0x000000, 0xFFFFFF, 0x883300, 0x0022FF, 0x44EE66, 0xCC00CC, 0x777777}},
        ExactCase{"ps2_16", &kPs2Indexed16, {0x080808, 0xFFFFFF, 0x8C3100, 0x0029FF}},
        ExactCase{"bgr555_direct", &kBgr555Direct, {0x000000, 0xFFFFFF, 0x8C3100, 0x0029FF}},
        ExactCase{"bgr233_direct", &kBgr233Direct, {0x000000, 0xFFFFFF, 0x55B649, 0xAA2400}},
        ExactCase{"black_white", &kBlackAndWhite, {0x000000, 0xFFFFFF}},
        ExactCase{"mz2200_8", &kMz2200DigitalColors, {0x000000, 0xFF0000, 0x00FFFF, 0xFFFF00}}),
    [](const testing::TestParamInfo<ExactCase>& info) { return std::string(info.param.name); });

// The level of an n-bit component nearest to a byte (the lower one on a tie), found by
// trying every level.
uint32_t NearestLevel(uint32_t byte, int bits) {
    uint32_t best = 0;
    for (uint32_t v = 0; v < (1u << bits); ++v) {
        const uint32_t level = WidenComponent(v, bits);
        const auto gap = [byte](uint32_t l) { return l > byte ? l - byte : byte - l; };
        if (gap(level) < gap(best)) best = level;
    }
    return best;
}

uint32_t GridRounding(uint32_t rgb, const ComponentBits& grid) {
    return NearestLevel(RedOf(rgb), grid.red) << 16 | NearestLevel(GreenOf(rgb), grid.green) << 8 |
           NearestLevel(BlueOf(rgb), grid.blue);
}

// `count` colours, black first, whose grid roundings all differ; most lie off the grid.
std::vector<uint32_t> DistinctOnGrid(int count, const ComponentBits& grid) {
    std::vector<uint32_t> colors{0x000000, 0xCF9839};  // (207, 152, 57): green on a tie
    std::set<uint32_t> rounded{GridRounding(colors[0], grid), GridRounding(colors[1], grid)};
    uint32_t state = 12345;
    while (static_cast<int>(colors.size()) < count) {
        state = state * 1103515245u + 12345u;
        const uint32_t rgb = state >> 8 & 0xFFFFFF;
        if (rounded.insert(GridRounding(rgb, grid)).second) colors.push_back(rgb);
    }
    colors.resize(static_cast<size_t>(count));
    return colors;
}

// A picture whose colours, put on the grid, number no more than the target allows comes
// out as the grid alone: every pixel at its nearest grid colour, black (two pixels in three
// here) included.
struct GridAloneCase {
    const char* name;
    const ColorModel* model;
    int colors;
};

class FitGridAloneTest : public testing::TestWithParam<GridAloneCase> {};

TEST_P(FitGridAloneTest, FewColoursComeOutAtTheirGridRounding) {
    const GridAloneCase& c = GetParam();
    const std::vector<uint32_t> colors = DistinctOnGrid(c.colors, c.model->grid);
    const auto source = MakeBmpImage(32, 32, 24, {}, [&](int x, int y) {
        const int p = y * 32 + x;
        if (p % 3 != 0 || colors.size() == 1) return colors[0];
        return colors[1 + static_cast<size_t>(p / 3) % (colors.size() - 1)];
    });
    const auto fitted = Fit(*source, *c.model, {DitherMode::None, 100, 0});
    ASSERT_TRUE(fitted);
    const std::vector<uint32_t> in = ColorsOf(*source);
    const std::vector<uint32_t> out = ColorsOf(*fitted);
    ASSERT_EQ(out.size(), in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        ASSERT_EQ(out[i], GridRounding(in[i], c.model->grid))
            << "pixel " << i << " source " << std::hex << in[i];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Models, FitGridAloneTest,
    testing::Values(GridAloneCase{"gb4_at_limit", &kBgr555Characters4, 4},
                    GridAloneCase{"gb4_below", &kBgr555Characters4, 3},
                    GridAloneCase{"gba16_at_limit", &kBgr555Characters16, 16},
                    GridAloneCase{"gba16_below", &kBgr555Characters16, 9},
                    GridAloneCase{"gba256_at_limit", &kBgr555Characters256, 256},
                    GridAloneCase{"gba256_below", &kBgr555Characters256, 15},
                    GridAloneCase{"ws16_at_limit", &kRgb444Characters16, 16},
                    GridAloneCase{"ws16_below", &kRgb444Characters16, 5}),
    [](const testing::TestParamInfo<GridAloneCase>& info) { return std::string(info.param.name); });

// A photograph-like picture with far more colours than the target allows, black over most
// of it (with the faint noise of a photograph's black): all of that comes out pure black.
TEST(FitTest, LargeBlackAreaStaysBlackAmongManyColours) {
    constexpr uint32_t kBlacks[] = {0x000000, 0x010101, 0x020100, 0x000203};
    const auto isBlack = [](int x, int y) { return (x + 2 * y) % 10 < 7; };
    const auto source = MakeBmpImage(64, 64, 24, {}, [&](int x, int y) {
        const auto u = static_cast<uint32_t>(x);
        const auto v = static_cast<uint32_t>(y);
        if (isBlack(x, y)) return kBlacks[(u * 7 + v * 3) % 4];
        return (u * 4 + 1) << 16 | (v * 2 + 2) << 8 | (u * v) % 64;
    });
    for (const ColorModel* model : {&kBgr555Characters16, &kBgr555Characters256}) {
        const auto fitted = Fit(*source, *model, {DitherMode::None, 100, 0});
        ASSERT_TRUE(fitted);
        const std::vector<uint32_t> out = ColorsOf(*fitted);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                if (!isBlack(x, y)) continue;
                ASSERT_EQ(out[static_cast<size_t>(y * 64 + x)], 0u)
                    << model->colors << " colours, " << x << "," << y;
            }
        }
    }
}

// Near black, the Oklab distance puts a dark red nearer to (1, 1, 1) than black: a colour
// whose grid rounding is in the palette takes that entry and is not dithered, in every
// ordered mode.
TEST(FitTest, OrderedDitherKeepsAColourWhoseRoundingIsInThePalette) {
    const auto isRed = [](int x, int y) { return x < 8 && y < 8; };
    const auto source = MakeBmpImage(
        32, 32, 24, {}, [&](int x, int y) { return isRed(x, y) ? 0x080000u : 0x010101u; });
    for (const DitherMode mode : {DitherMode::Bayer2, DitherMode::Bayer4, DitherMode::Bayer8}) {
        const auto fitted = Fit(*source, kBgr555Characters256, {mode, 100, 0});
        ASSERT_TRUE(fitted);
        const std::vector<uint32_t> out = ColorsOf(*fitted);
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                ASSERT_EQ(out[static_cast<size_t>(y * 32 + x)], isRed(x, y) ? 0x080000u : 0u)
                    << static_cast<int>(mode) << " at " << x << "," << y;
            }
        }
    }
}

// A small flat patch of a colour far from the rest of the picture keeps an entry of its
// own, in the middle of four grainy areas with one entry more than the areas (splitting an
// area would lower the squared error of more pixels, but grain hides an error that a flat
// patch shows), and in a smooth gradient (where each further shade would lower it too).
struct DistinctPatchCase {
    const char* name;
    uint32_t (*background)(int x, int y);
    int colors;
};

constexpr uint32_t kPatchColor = 0xFF00FF;

uint32_t Grain(uint32_t level, int x, int y) {
    const uint32_t hash = (static_cast<uint32_t>(x) * 73856093u ^
                           static_cast<uint32_t>(y) * 19349663u ^ level * 83492791u) *
                          2654435761u;
    return static_cast<uint32_t>(
        std::clamp(static_cast<int>(level) + static_cast<int>(hash >> 24 & 63) - 32, 0, 255));
}

uint32_t Grainy(uint32_t rgb, int x, int y) {
    return Grain(rgb >> 16 & 0xFF, x, y) << 16 | Grain(rgb >> 8 & 0xFF, x, y + 64) << 8 |
           Grain(rgb & 0xFF, x, y + 128);
}

uint32_t GrainyAreas(int x, int y) {
    constexpr uint32_t kAreas[] = {0x804040, 0x406080, 0xA0A060, 0x605050};
    return Grainy(kAreas[(x / 32) + 2 * (y / 32)], x, y);
}

uint32_t GreenBrownGradient(int x, int y) {
    return static_cast<uint32_t>(40 + 2 * x) << 16 | static_cast<uint32_t>(60 + 2 * y) << 8 | 0x20u;
}

class FitDistinctPatchTest : public testing::TestWithParam<DistinctPatchCase> {};

TEST_P(FitDistinctPatchTest, SmallDistinctPatchKeepsItsOwnEntry) {
    const DistinctPatchCase& c = GetParam();
    const auto isPatch = [](int x, int y) { return x >= 30 && x < 33 && y >= 30 && y < 33; };
    const auto source = MakeBmpImage(64, 64, 24, {}, [&](int x, int y) {
        return isPatch(x, y) ? kPatchColor : c.background(x, y);
    });
    for (const ColorModel* model : {&kBgr555Characters16, &kBgr555Characters256}) {
        for (const DitherMode mode : {DitherMode::None, DitherMode::Bayer4, DitherMode::Floyd}) {
            const auto fitted = Fit(*source, *model, {mode, 100, c.colors});
            ASSERT_TRUE(fitted);
            const std::vector<uint32_t> out = ColorsOf(*fitted);
            for (int y = 30; y < 33; ++y) {
                for (int x = 30; x < 33; ++x) {
                    ASSERT_EQ(out[static_cast<size_t>(y * 64 + x)], kPatchColor)
                        << model->colors << " colours, mode " << static_cast<int>(mode) << ", " << x
                        << "," << y;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, FitDistinctPatchTest,
                         testing::Values(DistinctPatchCase{"grainy_areas", GrainyAreas, 5},
                                         DistinctPatchCase{"gradient", GreenBrownGradient, 16}),
                         [](const testing::TestParamInfo<DistinctPatchCase>& info) {
                             return std::string(info.param.name);
                         });

// Half of the light of white, flat, fitted to black and white with a Bayer matrix: black
// exactly where the matrix index is in its lower half.
TEST(FitTest, HalfGreyToTwoLevelsGivesTheBayerPattern) {
    // sRGB 188 is 0.503 in linear light.
    const auto grey = Flat(8, 8, 0xBCBCBC);
    const auto fitted = Fit(*grey, kBlackAndWhite, {DitherMode::Bayer4, 100, 0});
    ASSERT_TRUE(fitted);
    constexpr int kBayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    const std::vector<uint32_t> colors = ColorsOf(*fitted);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const uint32_t expected = kBayer4[y % 4][x % 4] < 8 ? 0x000000u : 0xFFFFFFu;
            EXPECT_EQ(colors[static_cast<size_t>(y * 8 + x)], expected) << x << "," << y;
        }
    }
}

// Error diffusion keeps the light of a flat colour between two of the target's colours.
struct AverageCase {
    const char* name;
    const ColorModel* model;
    uint32_t color;
};

class FitAverageTest : public testing::TestWithParam<AverageCase> {};

TEST_P(FitAverageTest, FloydKeepsTheAverageLight) {
    const AverageCase& c = GetParam();
    const auto flat = Flat(64, 64, c.color);
    const auto fitted = Fit(*flat, *c.model, {DitherMode::Floyd, 100, 0});
    ASSERT_TRUE(fitted);
    const std::vector<uint32_t> in = ColorsOf(*flat);
    const std::vector<uint32_t> out = ColorsOf(*fitted);
    EXPECT_GT(std::set<uint32_t>(out.begin(), out.end()).size(), 1u);
    for (const int shift : {0, 8, 16}) {
        EXPECT_NEAR(MeanLinear(out, shift), MeanLinear(in, shift), 0.01) << shift;
    }
}

INSTANTIATE_TEST_SUITE_P(Models, FitAverageTest,
                         testing::Values(AverageCase{"grey_black_white", &kBlackAndWhite, 0xBCBCBC},
                                         AverageCase{"orange_bgr233", &kBgr233Direct, 0xC08040},
                                         AverageCase{"mz2200_8", &kMz2200DigitalColors, 0x806040}),
                         [](const testing::TestParamInfo<AverageCase>& info) {
                             return std::string(info.param.name);
                         });

// A fixed table whose only orange carries blue that nothing in the table can take back: the
// blue error of an orange area must not spill into the red area below it and darken it.
constexpr uint32_t kRedsAndOrange[] = {0x000000, 0x310000, 0x630000, 0x840000, 0xE7A531};
uint32_t RedOrOrange(int position) {
    return kRedsAndOrange[position];
}
constexpr ColorModel kRedsAndOrangeTable{.palette = ColorModel::Palette::Fixed,
                                         .colors = 5,
                                         .grid = {8, 8, 8},
                                         .fixedColor = RedOrOrange,
                                         .fixedCount = 5};

TEST(FitTest, DiffusedErrorTheTableCannotTakeBackStaysOutOfTheNextArea) {
    const auto source =
        MakeBmpImage(32, 32, 24, {}, [](int, int y) { return y < 16 ? 0xEF9B00u : 0x840400u; });
    for (const DitherMode mode : {DitherMode::Floyd, DitherMode::Atkinson}) {
        const auto fitted = Fit(*source, kRedsAndOrangeTable, {mode, 100, 0});
        ASSERT_TRUE(fitted);
        const std::vector<uint32_t> out = ColorsOf(*fitted);
        int darkened = 0;
        for (size_t i = 20 * 32; i < out.size(); ++i)
            darkened += out[i] != 0x840000u ? 1 : 0;
        EXPECT_EQ(darkened, 0) << static_cast<int>(mode);
    }
}

// A flat colour between two entries of a table with a third beyond them: error diffusion
// takes the two around it only, and Floyd-Steinberg keeps its light.
constexpr uint32_t kThreeGreys[] = {0x000000, 0x606060, 0xFFFFFF};
uint32_t ThreeGreys(int position) {
    return kThreeGreys[position];
}
constexpr ColorModel kThreeGreysTable{.palette = ColorModel::Palette::Fixed,
                                      .colors = 3,
                                      .grid = {8, 8, 8},
                                      .fixedColor = ThreeGreys,
                                      .fixedCount = 3};

TEST(FitTest, DiffusionOfAFlatColourStaysBetweenItsTwoEntries) {
    const auto flat = Flat(48, 48, 0x404040);
    for (const DitherMode mode : {DitherMode::Floyd, DitherMode::Atkinson}) {
        const auto fitted = Fit(*flat, kThreeGreysTable, {mode, 100, 0});
        ASSERT_TRUE(fitted);
        const std::vector<uint32_t> out = ColorsOf(*fitted);
        EXPECT_EQ(std::set<uint32_t>(out.begin(), out.end()),
                  (std::set<uint32_t>{0x000000, 0x606060}))
            << static_cast<int>(mode);
        // Atkinson passes on only three quarters of the error, by design.
        if (mode == DitherMode::Floyd) {
            EXPECT_NEAR(MeanLinear(out, 0), MeanLinear(ColorsOf(*flat), 0), 0.005);
        }
    }
}

std::unique_ptr<BmpImage> Photo(int width, int height) {
    return MakeBmpImage(width, height, 24, {}, [=](int x, int y) {
        const auto r =
            static_cast<uint32_t>(127 + 127 * std::sin(x * 6.3 / width + y * 2.0 / height));
        const auto g = static_cast<uint32_t>(127 + 127 * std::sin(y * 5.0 / height + 1));
        const auto b = static_cast<uint32_t>(255 * x * y / (width * height));
        return r << 16 | g << 8 | b;
    });
}

TEST(FitTest, SameBytesEveryRun) {
    const auto photo = Photo(61, 47);
    for (const DitherMode mode : kAllModes) {
        const auto first = Fit(*photo, kBgr555Characters16, {mode, 80, 0});
        const auto second = Fit(*photo, kBgr555Characters16, {mode, 80, 0});
        ASSERT_TRUE(first && second);
        EXPECT_TRUE(std::equal(first->Data(), first->Data() + first->Size(), second->Data(),
                               second->Data() + second->Size()));
    }
}

// Every model's result holds only colours the model has, at most as many as asked, of whole
// cells.
TEST(FitTest, ResultHasWholeCellsAndAtMostTheColoursAsked) {
    const auto photo = Photo(37, 21);
    for (const FormatInfo& format : AllFormats()) {
        const ColorModel& model = *format.colorModel;
        for (const int colors : {0, 2, 3}) {
            if (colors > MaxFitColors(model)) continue;
            const auto fitted = Fit(*photo, model, {DitherMode::Floyd, 100, colors});
            ASSERT_TRUE(fitted) << format.shortName;
            EXPECT_EQ(fitted->Width(), 37 - 37 % model.cellWidth) << format.shortName;
            EXPECT_EQ(fitted->Height(), 21 - 21 % model.cellHeight) << format.shortName;
            const std::vector<uint32_t> out = ColorsOf(*fitted);
            const size_t distinct = std::set<uint32_t>(out.begin(), out.end()).size();
            const int most = colors != 0 ? colors : model.colors;
            if (most != 0) {
                EXPECT_LE(distinct, static_cast<size_t>(most)) << format.shortName;
            }
        }
    }
}

// Pixels the mask hides take no part in the choice: the only two colours shown are the
// palette, however much red is hidden.
TEST(FitTest, HiddenPixelsAreLeftOutOfThePalette) {
    const auto source = MakeBmpImage(16, 16, 24, {}, [](int x, int y) {
        if (x < 12) return 0xFF0000u;
        return y % 2 == 0 ? 0x0000FFu : 0x00FF00u;
    });
    const auto mask =
        MakeBmpImage(16, 16, 24, {}, [](int x, int) { return x < 12 ? 0u : 0xFFFFFFu; });
    const auto fitted = Fit(*source, kBgr555Characters16, {DitherMode::None, 100, 2}, mask.get());
    ASSERT_TRUE(fitted);
    ASSERT_EQ(fitted->ColorCount(), 2);
    const std::vector<uint32_t> out = ColorsOf(*fitted);
    EXPECT_EQ(std::set<uint32_t>(out.begin(), out.end()), (std::set<uint32_t>{0x0000FF, 0x00FF00}));
}

// Where black is transparent, hidden pixels get black and shown ones never do, even black.
TEST(FitTest, BlackIsOnlyForHiddenPixelsWhereItIsTransparent) {
    const auto source =
        MakeBmpImage(8, 8, 24, {}, [](int x, int) { return x < 4 ? 0u : 0xFFFFFFu; });
    const auto mask = MakeBmpImage(8, 8, 24, {}, [](int, int y) { return y < 4 ? 0u : 0xFFFFFFu; });
    for (const ColorModel* model : {&kPs2Indexed16, &kPs2Direct15, &kPs2Direct24}) {
        const auto fitted = Fit(*source, *model, {DitherMode::Floyd, 100, 0}, mask.get());
        ASSERT_TRUE(fitted);
        const std::vector<uint32_t> out = ColorsOf(*fitted);
        for (size_t i = 0; i < out.size(); ++i) {
            const bool hidden = i / 8 < 4;
            EXPECT_EQ(out[i] == 0, hidden) << i;
        }
    }
}

struct RefusedCase {
    const char* name;
    FitSettings settings;
    int width;
    const char* message;
};

class FitRefusedTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(FitRefusedTest, SaysWhy) {
    const RefusedCase& c = GetParam();
    const auto source = Flat(c.width, 8, 0x123456);
    std::unique_ptr<BmpImage> fitted;
    const Status status = FitPicture(*source, nullptr, kBgr555Characters16, c.settings, fitted);
    EXPECT_FALSE(status);
    EXPECT_NE(status.message.find(c.message), std::string::npos) << status.message;
    EXPECT_FALSE(fitted);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, FitRefusedTest,
    testing::Values(
        RefusedCase{"strength", {DitherMode::Floyd, 101, 0}, 8, "strength 101 is outside 0 to 100"},
        RefusedCase{"colors", {DitherMode::Floyd, 100, 17}, 8, "the target takes 2 to 16"},
        RefusedCase{"one_color", {DitherMode::Floyd, 100, 1}, 8, "the target takes 2 to 16"},
        RefusedCase{
            "small", {DitherMode::Floyd, 100, 0}, 7, "smaller than the target's 8 x 8 cell"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// A linear value's sRGB byte is the byte nearest to its sRGB encoding, over the whole range
// and at each byte's own value; outside the range the ends.
TEST(FitTest, SrgbByteOfIsTheNearestByte) {
    const auto encoded = [](double v) {
        return 255.0 * (v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055);
    };
    int last = 0;
    for (int i = 0; i <= 1 << 20; ++i) {
        const float v = static_cast<float>(i) / (1 << 20);
        const int byte = SrgbByteOf(v);
        ASSERT_GE(byte, last) << v;
        ASSERT_LE(std::abs(encoded(v) - byte), 0.5 + 1e-3) << v;
        last = byte;
    }
    for (int byte = 0; byte < 256; ++byte) {
        EXPECT_EQ(SrgbByteOf(SrgbToLinearTable()[static_cast<size_t>(byte)]), byte);
    }
    EXPECT_EQ(SrgbByteOf(-0.5f), 0);
    EXPECT_EQ(SrgbByteOf(1.0f), 255);
    EXPECT_EQ(SrgbByteOf(2.0f), 255);
}

std::array<uint32_t, 3> BitsOf(const Oklab& lab) {
    return {std::bit_cast<uint32_t>(lab.L), std::bit_cast<uint32_t>(lab.a),
            std::bit_cast<uint32_t>(lab.b)};
}

// The Oklab of a colour, alone or four side by side, comes out with the same bits as the
// one-at-a-time reference: for colours across the cube, for colours outside it (a pixel
// plus carried error) and for signed zeros.
TEST(FitTest, OklabIsTheReferenceBitForBit) {
    std::vector<LinearRgb> colors;
    for (uint32_t rgb = 0; rgb < 0x1000000; rgb += 251) {
        colors.push_back(LinearOf(rgb));
    }
    colors.push_back(LinearOf(0xFFFFFFu));
    const float odd[] = {-1.5f, -0.25f, -1e-30f, -0.0f, 0.0f, 1e-30f, 0.5f, 1.0f, 1.75f};
    for (const float r : odd) {
        for (const float g : odd) {
            for (const float b : odd) {
                colors.push_back({r, g, b});
            }
        }
    }
    colors.push_back(LinearOf(0x808080u));  // 67573 colours: the last goes alone
    std::vector<Oklab> together(colors.size());
    OklabOfAll(colors, together);
    for (size_t i = 0; i < colors.size(); ++i) {
        const LinearRgb& color = colors[i];
        ASSERT_EQ(BitsOf(OklabOf(color)), BitsOf(OklabOfPlain(color)))
            << color.r << " " << color.g << " " << color.b;
        ASSERT_EQ(BitsOf(together[i]), BitsOf(OklabOfPlain(color)))
            << color.r << " " << color.g << " " << color.b;
    }
}

// Both nearest-colour searches give the same position, the first of equal colours, for sets
// of every size around the lane width and the switch between the searches, with repeated
// colours, for points between the colours, on them and outside the cube.
TEST(FitTest, NearestSearchesAgree) {
    std::mt19937 random(12345);
    std::uniform_int_distribution<uint32_t> anyRgb(0, 0xFFFFFF);
    std::uniform_real_distribution<float> component(-0.3f, 1.3f);
    for (const size_t size : {1, 2, 3, 4, 5, 7, 8, 15, 16, 17, 31, 32, 33, 64}) {
        std::vector<FitColor> colors;
        for (size_t i = 0; i < size; ++i) {
            // Every third colour repeats an earlier one: ties go to the first.
            colors.push_back(i % 3 == 2 ? colors[i / 2] : MakeFitColor(anyRgb(random)));
        }
        const CNearestColor search(colors);
        std::vector<Oklab> points;
        for (const FitColor& color : colors) {
            points.push_back(color.lab);
        }
        for (int i = 0; i < 2000; ++i) {
            points.push_back(
                OklabOf(LinearRgb{component(random), component(random), component(random)}));
        }
        for (const Oklab& point : points) {
            const int expected = search.NearestByLightness(point);
            ASSERT_EQ(search.NearestOfAll(point), expected) << size;
            ASSERT_EQ(search.Nearest(point), expected) << size;
            ASSERT_LE(SquaredDistance(colors[static_cast<size_t>(expected)].lab, point),
                      SquaredDistance(colors[0].lab, point));
        }
        for (size_t i = 0; i < size; ++i) {
            const int found = search.NearestOfAll(colors[i].lab);
            EXPECT_EQ(colors[static_cast<size_t>(found)].rgb, colors[i].rgb);
            EXPECT_LE(found, static_cast<int>(i));
        }
    }
}

// Ordered dithering to a palette gives the same values whether a row's missing pairs are
// worked out together or one pixel at a time: on noise (every pixel a new colour), with
// runs of one colour, hidden pixels and colours that evict each other from the cache.
TEST(FitTest, OrderedPairsOfARowAreThoseOfOnePixelAtATime) {
    std::mt19937 random(777);
    std::uniform_int_distribution<uint32_t> anyRgb(0, 0xFFFFFF);
    const ComponentBits grid{5, 5, 5};
    const CColorGrid snap(grid);
    std::vector<FitColor> palette;
    for (int i = 0; i < 16; ++i) {
        palette.push_back(MakeFitColor(snap.Snap(anyRgb(random))));
    }
    constexpr int kWidth = 203;  // not a multiple of four
    for (const int strength : {100, 60}) {
        CRowFitter together(DitherMode::Bayer4, strength, palette, 0, grid, kWidth);
        CRowFitter alone(DitherMode::Bayer4, strength, palette, 0, grid, kWidth);
        alone.PairsOneByOne();
        for (int y = 0; y < 48; ++y) {
            std::vector<uint32_t> colors(kWidth);
            std::vector<uint8_t> opaque(kWidth, 1);
            for (size_t x = 0; x < colors.size(); ++x) {
                const bool run = x > 0 && x % 7 < 3;
                colors[x] = run ? colors[x - 1] : anyRgb(random) % (y < 24 ? 0x1000000u : 0x300u);
                opaque[x] = x % 11 != 5;
            }
            std::vector<uint32_t> expected(kWidth);
            std::vector<uint32_t> values(kWidth);
            alone.Fit(y, colors, opaque, expected);
            together.Fit(y, colors, opaque, values);
            ASSERT_EQ(values, expected) << "row " << y << " strength " << strength;
        }
    }
}

TEST(FitTest, DitherModeNamesInAnyCase) {
    EXPECT_EQ(DitherModeFromName("Floyd"), DitherMode::Floyd);
    EXPECT_EQ(DitherModeFromName("BAYER8"), DitherMode::Bayer8);
    EXPECT_EQ(DitherModeFromName("bayer16"), std::nullopt);
    for (const DitherModeName& entry : DitherModeNames()) {
        EXPECT_EQ(DitherModeFromName(entry.name), entry.mode);
    }
}

}  // namespace
}  // namespace pixmill
