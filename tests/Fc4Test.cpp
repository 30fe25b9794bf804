#include <gtest/gtest.h>

#include "BmpFixture.h"
#include "CHarness.h"
#include "ConvertFixture.h"
#include "DocFixture.h"
#include "TestFiles.h"
#include "base/FormatTable.h"
#include "formats/console/Fc4.h"
#include "picture/DibAccess.h"

namespace pixmill {
namespace {

using test::LoadBytes;
using test::MakeBmpFile;
using test::ReadFileBytes;
using test::ReadFileText;
using test::RunConversion;
using test::TempDir;

using test::kBin;
using test::kC;

struct PaletteCase {
    uint32_t rgb;
    uint8_t fc;
};

class FcPaletteTest : public testing::TestWithParam<PaletteCase> {};

TEST_P(FcPaletteTest, MapsTheFirstPaletteEntry) {
    auto image = test::MakeBmpImage(8, 8, 4, {GetParam().rgb}, [](int, int) { return 0u; });
    CDibAccess dib;
    dib.Attach(image.get());
    EXPECT_EQ(MakeFcPalette(dib)[0], GetParam().fc);
}

INSTANTIATE_TEST_SUITE_P(Colours, FcPaletteTest,
                         testing::Values(PaletteCase{0x000000, 0x0F},  // not 0x0D, the first black
                                         PaletteCase{0xFFFFFF, 0x30}, PaletteCase{0xFF0000, 0x16},
                                         PaletteCase{0x0000FF, 0x02}, PaletteCase{0x00FF00, 0x1A},
                                         PaletteCase{0x808080, 0x00},  // not its twin 0x2D
                                         PaletteCase{0x000001, 0x0D}));

TEST(FcPaletteTest, MissingTableEntriesMapToWhite) {
    auto image = test::MakeBmpImage(8, 8, 4, {0xFF0000, 0x0000FF}, [](int, int) { return 0u; });
    CDibAccess dib;
    dib.Attach(image.get());
    EXPECT_EQ(MakeFcPalette(dib), (std::array<uint8_t, 4>{0x16, 0x02, 0x30, 0x30}));
}

// Every FC colour number decodes to a colour that converts back to it, except the
// entries that repeat an earlier entry's colour: the table's other blacks and the second
// grey.
TEST(FcDecodeColorTest, ConvertsBackToTheSameNumber) {
    const std::vector<int> repeats = {0x0E, 0x1D, 0x1E, 0x1F, 0x2D, 0x2E, 0x2F, 0x3E, 0x3F};
    std::vector<int> without;
    for (int number = 0; number < kFcPaletteCount; ++number) {
        if (FcNumberOf(FcDecodeColor(number)) != number) without.push_back(number);
    }
    EXPECT_EQ(without, repeats);
    EXPECT_EQ(FcDecodeColor(0x0F), 0x000000u);
    EXPECT_EQ(FcDecodeColor(0x30), 0xFFFFFFu);
    EXPECT_EQ(FcDecodeColor(0x0D), 0x000001u);
    EXPECT_EQ(FcDecodeColor(0x1D), 0x000000u);
}

TEST(FindNearestColorTest, EmptyTableAndTies) {
    const ArgbEntry table[] = {{255, 10, 10, 10}, {255, 30, 30, 30}, {255, 30, 30, 30}};
    EXPECT_EQ(FindNearestColor(255, 0, 0, 0, table, 0), -1);
    EXPECT_EQ(FindNearestColor(255, 20, 20, 20, table, 3), 0);  // equal distance: lower index
    EXPECT_EQ(FindNearestColor(255, 29, 29, 29, table, 3), 1);
    EXPECT_EQ(FindNearestColor(0, 29, 29, 29, table, 3), 1);  // alpha counts the same for all
}

// 16 x 8: character 0 is a column pattern of indexes 0..3, character 1 uses indexes above 3
// (5 -> 1, 6 -> 2, 7 -> 3) on its left half, index 0 on its right half.
uint32_t TwoCharacters(int x, int y) {
    if (x < 8) return static_cast<uint32_t>(x % 4);
    if (x < 12) return static_cast<uint32_t>(5 + (y % 3));
    return 0;
}

std::vector<uint8_t> TwoCharacterBmp() {
    return MakeBmpFile(16, 8, 4, {0x000000, 0xFFFFFF, 0xFF0000, 0x0000FF}, TwoCharacters);
}

TEST(ConvertFc4Test, BinaryWritesPlanesAndPalette) {
    TempDir dir;
    CPIXMILLDoc doc;
    ASSERT_TRUE(LoadBytes(doc, TwoCharacterBmp(), "two.bmp"));
    const auto result = RunConversion(doc, dir.File("two.bin"), FMT_FC_4, kBin);
    ASSERT_EQ(result.outcome, ConversionOutcome::Succeeded) << result.message;

    std::vector<uint8_t> expected;
    // Character 0: columns 0,1,2,3,0,1,2,3 -> plane 0 = 01010101, plane 1 = 00110011.
    expected.insert(expected.end(), 8, 0x55);
    expected.insert(expected.end(), 8, 0x33);
    // Character 1: rows cycle 5, 6, 7 on the left half -> low bits 1, 2, 3.
    for (int plane = 0; plane < 2; ++plane) {
        for (int y = 0; y < 8; ++y) {
            const int index = 1 + y % 3;
            expected.push_back(((index >> plane) & 1) ? 0xF0 : 0x00);
        }
    }
    EXPECT_EQ(ReadFileBytes(dir.File("two.bin")), expected);

    std::vector<uint8_t> dat;
    for (int i = 0; i < 8; ++i) {
        dat.insert(dat.end(), {0x0F, 0x30, 0x16, 0x02});
    }
    EXPECT_EQ(ReadFileBytes(dir.File("two.dat")), dat);
}

TEST(ConvertFc4Test, CSourceLayout) {
    TempDir dir;
    CPIXMILLDoc doc;
    ASSERT_TRUE(LoadBytes(doc, TwoCharacterBmp(), "two.bmp"));
    const auto result = RunConversion(doc, dir.File("two.c"), FMT_FC_4, kC);
    ASSERT_EQ(result.outcome, ConversionOutcome::Succeeded) << result.message;
    EXPECT_EQ(ReadFileText(dir.File("two.c")),
              "// FC 4 Color picture data\n"
              "// two\n"
              "// 16 x 8 dot\n"
              "\n"
              "unsigned char Palet[ 4 ] =\n{\n"
              "\t0x0F, 0x30, 0x16, 0x02,\n"
              "};\n\n"
              "unsigned char two[32] =\n{\n"
              "\t// Character no.0\n"
              "\t0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55,\n"
              "\t0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33,\n"
              "\t// Character no.1\n"
              "\t0xF0, 0x00, 0xF0, 0xF0, 0x00, 0xF0, 0xF0, 0x00,\n"
              "\t0x00, 0xF0, 0xF0, 0x00, 0xF0, 0xF0, 0x00, 0xF0,\n"
              "};\n");
    EXPECT_FALSE(std::filesystem::exists(dir.File("two.dat")));
}

// A picture narrower or lower than one character would give an empty data file and an
// empty C array, which no C compiler accepts: it is refused, and nothing is written.
TEST(ConvertFc4Test, PicturesSmallerThanACharacterAreRefused) {
    TempDir dir;
    CPIXMILLDoc doc;
    ASSERT_TRUE(
        LoadBytes(doc, MakeBmpFile(7, 20, 4, {0xFFFFFF}, [](int, int) { return 1u; }), "thin.bmp"));
    for (const int kind : {kBin, kC}) {
        const auto result = RunConversion(doc, dir.File("thin.out"), FMT_FC_4, kind);
        EXPECT_EQ(result.outcome, ConversionOutcome::Failed);
        EXPECT_EQ(result.message,
                  "thin.bmp: the picture is 7 x 20 dots, smaller than one 8 x 8 character; FC 4 "
                  "色 would hold no data");
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(ConvertFc4Test, PixelsBeyondWholeCharactersAreLeftOut) {
    TempDir dir;
    CPIXMILLDoc doc;
    // 12 x 10: one whole character; the rest is index 3 and must not show up.
    ASSERT_TRUE(LoadBytes(doc,
                          MakeBmpFile(12, 10, 4, {0, 0xFFFFFF},
                                      [](int x, int y) { return (x < 8 && y < 8) ? 1u : 3u; }),
                          "part.bmp"));
    ASSERT_EQ(RunConversion(doc, dir.File("part.bin"), FMT_FC_4, kBin).outcome,
              ConversionOutcome::Succeeded);
    std::vector<uint8_t> expected(8, 0xFF);
    expected.insert(expected.end(), 8, 0x00);
    EXPECT_EQ(ReadFileBytes(dir.File("part.bin")), expected);
}

TEST(ConvertFc4Test, CompiledCArraysEqualTheBinaryFiles) {
    TempDir dir;
    CPIXMILLDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument((test::SampleDir() / "sample.bmp").string()));
    ASSERT_EQ(RunConversion(doc, dir.File("sample.c"), FMT_FC_4, kC).outcome,
              ConversionOutcome::Succeeded);
    ASSERT_EQ(RunConversion(doc, dir.File("sample.bin"), FMT_FC_4, kBin).outcome,
              ConversionOutcome::Succeeded);

    const test::ArrayBytes arrays =
        test::CompileAndDumpArrays(dir.File("sample.c"), {"Palet", "sample"});
    ASSERT_EQ(arrays.size(), 2u);
    const std::vector<uint8_t> main = ReadFileBytes(dir.File("sample.bin"));
    const std::vector<uint8_t> dat = ReadFileBytes(dir.File("sample.dat"));
    EXPECT_EQ(main.size(), 128u);
    EXPECT_EQ(arrays.at("sample"), main);
    ASSERT_EQ(dat.size(), 32u);
    EXPECT_EQ(arrays.at("Palet"), std::vector<uint8_t>(dat.begin(), dat.begin() + 4));
    for (size_t i = 4; i < dat.size(); ++i) {
        EXPECT_EQ(dat[i], dat[i % 4]);
    }
}

TEST(ConvertFc4Test, CancelRemovesTheMainFileAndKeepsThePalette) {
    TempDir dir;
    CPIXMILLDoc doc;
    ASSERT_TRUE(
        LoadBytes(doc, MakeBmpFile(64, 64, 4, {0xFFFFFF}, [](int, int) { return 1u; }), "big.bmp"));
    // Asked for once the run has started and before the worker's first poll, which then
    // stops it. (A cancel asked for while no conversion runs is dropped.)
    doc.SetThreadLauncher([&doc](std::function<void()> work) {
        doc.RequestCancel();
        return std::thread(std::move(work));
    });
    const auto result = RunConversion(doc, dir.File("big.bin"), FMT_FC_4, kBin);
    EXPECT_EQ(result.outcome, ConversionOutcome::Cancelled);
    EXPECT_FALSE(std::filesystem::exists(dir.File("big.bin")));
    EXPECT_EQ(ReadFileBytes(dir.File("big.dat")).size(), 32u);
    EXPECT_FALSE(doc.IsCancelRequested());
    EXPECT_FALSE(doc.IsBusy());
}

}  // namespace
}  // namespace pixmill
