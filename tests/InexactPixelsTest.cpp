// The vector passes of the inexact-pixel count give exactly what the plain pass gives: for
// every format's check on random and edge pictures, and for the count itself on targets of
// each shape. A pass the processor does not run is skipped.
#include <gtest/gtest.h>

#include <random>

#include "BmpFixture.h"
#include "base/ColorWords.h"
#include "base/FormatTable.h"
#include "convert/InexactPixels.h"
#include "convert/LossCheck.h"
#include "convert/PixelDistance.h"
#include "formats/console/TinyScreen.h"
#include "formats/mz/Mz2200Asm.h"
#include "formats/mz/PixelCodes.h"

namespace pixmill {
namespace {

// Colours of every kind a pass treats apart: random ones, dark ones (components 0 to 3,
// which many targets show as 0), 0 itself, white, and colours with one component only; at
// 32 bits a fourth byte that is often nonzero.
uint32_t EdgeColor(std::mt19937& random, int bits) {
    uint32_t color = random() & 0xFFFFFF;
    switch (random() % 6) {
        case 0:
            color &= 0x030303;
            break;
        case 1:
            color = random() % 4 == 0 ? 0 : 0xFFFFFF;
            break;
        case 2:
            color &= 0xFFu << (8 * (random() % 3));
            break;
        default:
            break;
    }
    if (bits == 32 && random() % 2 == 0) color |= (random() & 0xFF) << 24;
    return color;
}

// Pictures whose rows end at every place in a 16-pixel step and in the bytes a 24-bit step
// reads past it. Pictures with a colour table (4 and 8 bits) have random colours and
// indexes, low ones more often (a run of them fits every target).
std::unique_ptr<BmpImage> EdgePicture(int width, int height, int bits, uint32_t seed) {
    std::mt19937 random(seed);
    if (bits > 8) {
        return test::MakeBmpImage(width, height, bits, {},
                                  [&](int, int) { return EdgeColor(random, bits); });
    }
    std::vector<uint32_t> palette(size_t{1} << bits);
    for (uint32_t& color : palette) {
        color = EdgeColor(random, 24);
    }
    return test::MakeBmpImage(width, height, bits, palette, [&](int x, int) {
        const uint32_t index = random() % palette.size();
        return x % 64 < 32 ? index % 2 : index;
    });
}

constexpr int kWidths[] = {1, 2, 15, 16, 17, 18, 21, 22, 31, 32, 33, 37, 38, 47, 48, 49, 100, 200};
constexpr int kHeight = 11;

constexpr PixelPass kVectorPasses[] = {PixelPass::Avx2, PixelPass::Avx512};

std::string PassName(PixelPass pass) {
    return pass == PixelPass::Avx2 ? "256-bit pass" : "512-bit pass";
}

// A picture the pass counts itself, as the plain pass would have to otherwise.
bool Takes(PixelPass pass, const BmpImage& picture, const PixelTarget& target) {
    return PassTaken(picture, target, pass) == pass;
}

TEST(VectorPassTest, EveryFormatsCheckGivesThePlainPassesWarnings) {
    int passes = 0;
    for (const PixelPass pass : kVectorPasses) {
        if (!CpuRuns(pass)) continue;
        ++passes;
        for (const FormatInfo& format : AllFormats()) {
            for (const int bits : {4, 8, 24, 32}) {
                for (const int width : kWidths) {
                    const auto picture = EdgePicture(width, kHeight, bits, 7u * width + bits);
                    SCOPED_TRACE(PassName(pass) + ", " + std::string(format.shortName) + ", " +
                                 std::to_string(bits) + " bits, width " + std::to_string(width));
                    const FileKind kind = format.kinds[0];
                    const CLossReport plain =
                        CheckLoss({format, kind, *picture, nullptr, PixelPass::Plain});
                    const CLossReport vector = CheckLoss({format, kind, *picture, nullptr, pass});
                    EXPECT_EQ(vector.Warnings(), plain.Warnings());
                }
            }
        }
    }
    if (passes == 0) GTEST_SKIP() << "this processor runs no vector pass";
}

uint32_t Bgr233Shown(uint32_t value) {
    return UnpackWord<kBgr233>(value);
}

uint32_t FirstColor(uint32_t value) {
    return value != 0 ? 0xFFFFFFu : 0u;
}

uint32_t PlaneColor(uint32_t code) {
    return ((code & kRedPlane) ? 0xFF0000u : 0u) | ((code & kGreenPlane) ? 0x00FF00u : 0u) |
           ((code & kBluePlane) ? 0x0000FFu : 0u);
}

uint32_t PlaneValue(uint32_t color) {
    return PlaneCode(color);
}

// Lit by red from 0x40 or by green from 0x01 only; lit shows grey, unlit dark blue.
uint32_t RedOrGreenLights(uint32_t color) {
    return (color & 0xC00000) != 0 || (color & 0x00FF00) != 0 ? 1 : 0;
}

uint32_t GreyOrBlue(uint32_t value) {
    return value != 0 ? 0x808080u : 0x000020u;
}

// The darkest blue for dark colours with some blue only; other dark colours stay black,
// so they do not all show alike.
uint32_t DarkBluesAsDarkestBlue(uint32_t color) {
    const uint32_t value = PackBgr233(color);
    return value == 0 && (color & 0xFF) != 0 ? 0x20 : value;
}

// The eight colours, with every dark colour but 0 shown as blue.
uint32_t DarkAsBlue(uint32_t color) {
    const uint32_t code = PlaneCode(color);
    return code == 0 && color != 0 ? uint32_t{kBluePlane} : uint32_t{code};
}

struct TargetCase {
    const char* name;
    PixelTarget target;
};

// Widened targets whose dark colours all show as the darkest blue or not all alike,
// threshold ones whose dark colours show black or blue, and lit ones whose colours are
// not black and white.
const TargetCase kTargets[] = {
    {"bgr233 with darkest blue",
     {TinyScreen256Value, Bgr233Shown, PixelTarget::Rule::EachComponent, {}}},
    {"bgr233 with darkest blue for dark blues",
     {DarkBluesAsDarkestBlue, Bgr233Shown, PixelTarget::Rule::EachComponent, {}}},
    {"eight colours", {PlaneValue, PlaneColor, PixelTarget::Rule::EachComponent, {}}},
    {"eight colours, dark as blue", {DarkAsBlue, PlaneColor, PixelTarget::Rule::EachComponent, {}}},
    {"lit by any plane", {PlaneValue, FirstColor, PixelTarget::Rule::LitByAnyComponent, {}}},
    {"lit by red or green",
     {RedOrGreenLights, GreyOrBlue, PixelTarget::Rule::LitByAnyComponent, {}}},
};

TEST(VectorPassTest, CountsEqualThePlainPassesForEachShape) {
    int counted = 0;
    for (const PixelPass pass : kVectorPasses) {
        for (const TargetCase& target : kTargets) {
            for (const int bits : {24, 32}) {
                for (const int width : kWidths) {
                    for (const ConvertedRows rows :
                         {ConvertedRows{}, ConvertedRows{kRows16x2, 8}}) {
                        const auto picture = EdgePicture(width, kHeight, bits, 3u * width + bits);
                        if (!Takes(pass, *picture, target.target)) continue;
                        ++counted;
                        SCOPED_TRACE(PassName(pass) + ", " + target.name + ", " +
                                     std::to_string(bits) + " bits, width " +
                                     std::to_string(width));
                        const InexactPixels plain =
                            CountInexactPixels(*picture, target.target, rows, PixelPass::Plain);
                        const InexactPixels vector =
                            CountInexactPixels(*picture, target.target, rows, pass);
                        EXPECT_EQ(vector.pixels, plain.pixels);
                        EXPECT_EQ(vector.largestSquared, plain.largestSquared);
                    }
                }
            }
        }
    }
    if (counted == 0) GTEST_SKIP() << "this processor runs no vector pass";
}

// How the vector pass treats colours other than 0 whose components all show 0: told from
// every such colour, so a target that shows one of them otherwise has them asked.
TEST(VectorPassTest, DarkColoursShowAsTheTargetShowsThem) {
    struct DarkCase {
        size_t target;
        VectorShape::Dark dark;
        uint32_t darkColor;
    };
    const DarkCase cases[] = {{0, VectorShape::Dark::Alike, 0x000024},
                              {1, VectorShape::Dark::Ask, 0},
                              {2, VectorShape::Dark::Black, 0},
                              {3, VectorShape::Dark::Alike, 0x0000FF}};
    for (const DarkCase& expected : cases) {
        const TargetCase& target = kTargets[expected.target];
        const std::optional<VectorShape> shape = FindVectorShape(target.target);
        ASSERT_TRUE(shape.has_value()) << target.name;
        EXPECT_EQ(shape->dark, expected.dark) << target.name;
        if (expected.dark == VectorShape::Dark::Alike) {
            EXPECT_EQ(shape->darkColor, expected.darkColor) << target.name;
        }
    }
}

// The darkest-blue rule in a whole step of colours that all show 0 but one: the vector
// pass must apply the rule to that step. The row is two steps wide: a 24-bit step (which
// reads past its 16 pixels) takes the first, the second is the row's end.
TEST(VectorPassTest, AColourThatShowsAsTheDarkestBlueCounts) {
    const PixelTarget target = kTargets[0].target;
    int counted = 0;
    for (const PixelPass pass : kVectorPasses) {
        for (const int bits : {24, 32}) {
            for (const int at : {0, 7, 8, 15, 16, 31}) {
                const auto picture = test::MakeBmpImage(32, 1, bits, {}, [&](int x, int) {
                    return x == at ? (bits == 32 ? 0x01000000u : 0x000001u) : 0u;
                });
                if (!Takes(pass, *picture, target)) continue;
                ++counted;
                const InexactPixels found = CountInexactPixels(*picture, target, {}, pass);
                // Blue 1 (or black with a fourth byte) is stored as the darkest blue, 0x24.
                const uint32_t expected = bits == 32 ? 0x24 * 0x24 : (0x24 - 1) * (0x24 - 1);
                EXPECT_EQ(found, (InexactPixels{1, expected}))
                    << PassName(pass) << ", " << bits << " bits, pixel " << at;
            }
        }
    }
    if (counted == 0) GTEST_SKIP() << "this processor runs no vector pass";
}

}  // namespace
}  // namespace pixmill
