// MZ-2500 GSAVE files (formats 13 and 14): header, colour code, plane byte order, groups
// per row, padding to 4096 and the palette program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BmpFixture.h"
#include "ConvertFixture.h"
#include "DocFixture.h"
#include "TestFiles.h"
#include "base/FormatTable.h"
#include "formats/mz/Mz2500Gsave.h"
#include "picture/DibAccess.h"

namespace pixmill {
namespace {

using Bytes = std::vector<uint8_t>;

using test::kBin;

Bytes DataOf(const Bytes& file, size_t count) {
    if (file.size() < kGsaveHeaderSize + count) return {};
    return Bytes(file.begin() + kGsaveHeaderSize, file.begin() + kGsaveHeaderSize + count);
}

TEST(GsaveHeaderTest, SignatureSizesAndMode) {
    const auto header = MakeGsaveHeader(640, 400, 0x20);
    Bytes expected(256, 0);
    const std::string signature = "graphic data 000";
    std::copy(signature.begin(), signature.end(), expected.begin());
    expected[20] = 0x80;
    expected[21] = 0x02;
    expected[22] = 0x90;
    expected[23] = 0x01;
    expected[24] = 0x20;
    EXPECT_EQ(Bytes(header.begin(), header.end()), expected);
}

struct CodeCase {
    uint32_t rgb;
    uint8_t code;
    uint8_t bytesSet;  // bit k: byte k of the group holds the dot
};

class Gsave256CodeTest : public testing::TestWithParam<CodeCase> {};

// The dot at the left end of a group sets bit 0 of the bytes that carry its code bits.
TEST_P(Gsave256CodeTest, CodeAndTheBytesItSets) {
    const CodeCase& c = GetParam();
    EXPECT_EQ(Gsave256Code(c.rgb), c.code);
    const auto converted = test::ConvertPicture(
        test::MakeBmpFile(8, 1, 24, {}, [&c](int x, int) { return x == 0 ? c.rgb : 0u; }),
        FMT_MZ2500_256, kBin, "out.bin");
    ASSERT_EQ(converted.result.outcome, ConversionOutcome::Succeeded) << converted.result.message;
    Bytes expected(8);
    for (int k = 0; k < 8; ++k) {
        expected[k] = (c.bytesSet >> k) & 1;
    }
    EXPECT_EQ(DataOf(converted.Bytes("out.bin"), 8), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Colours, Gsave256CodeTest,
    testing::Values(CodeCase{0xFFFFFF, 0xFF, 0b11111111},
                    CodeCase{0xFF0000, 0x1C, 0b10100010},  // bytes 1, 5, 7
                    CodeCase{0x0000FF, 0x03, 0b00010001},  // bytes 0, 4
                    CodeCase{0x00FF00, 0xE0, 0b01001100},  // bytes 2, 3, 6
                    CodeCase{0x1F1F3F, 0x00, 0},  // every component below its first kept bit
                    CodeCase{0x204080, 0x46, 0b11000001},  // green 010, red 001, blue 10
                    CodeCase{0x000000, 0x00, 0}));

// 20 dots wide: the 16-colour file takes whole groups only (columns 16 to 19 are left out),
// the 256-colour file completes the third group with dots of code 0.
TEST(Mz2500GsaveTest, GroupsPerRow) {
    const Bytes picture16 = test::MakeBmpFile(20, 1, 4, {0, 0xFFFFFF}, [](int x, int) {
        return x == 0 ? 9u : x >= 16 ? 15u : 0u;
    });
    const auto sixteen = test::ConvertPicture(picture16, FMT_MZ2500_16, kBin, "out.bin");
    ASSERT_EQ(sixteen.result.outcome, ConversionOutcome::Succeeded) << sixteen.result.message;
    const Bytes& file16 = sixteen.Bytes("out.bin");
    ASSERT_EQ(file16.size(), 4096u);
    EXPECT_EQ(file16[24], 0x10);
    EXPECT_EQ(file16[20], 20);
    // Index 9 = 1001b: planes 0 and 3. Nothing of columns 16 to 19 follows.
    EXPECT_EQ(DataOf(file16, 12), (Bytes{0x01, 0x00, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 0}));

    const Bytes picture24 =
        test::MakeBmpFile(20, 1, 24, {}, [](int x, int) { return x >= 16 ? 0xFFFFFFu : 0u; });
    const auto full = test::ConvertPicture(picture24, FMT_MZ2500_256, kBin, "out.bin");
    ASSERT_EQ(full.result.outcome, ConversionOutcome::Succeeded) << full.result.message;
    const Bytes& file256 = full.Bytes("out.bin");
    EXPECT_EQ(file256[24], 0x20);
    Bytes expected(16, 0x00);
    expected.insert(expected.end(), 8, 0x0F);  // dots 16 to 19 in bits 0 to 3
    expected.insert(expected.end(), 8, 0x00);  // then padding
    EXPECT_EQ(DataOf(file256, 32), expected);
}

struct SizeCase {
    ConvertFormat format;
    int width;
    int height;
    int bits;
    size_t fileSize;
};

class GsaveSizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(GsaveSizeTest, PaddedToTheNextMultipleOf4096) {
    const SizeCase& c = GetParam();
    const auto converted =
        test::ConvertPicture(test::MakeBmpFile(c.width, c.height, c.bits, {0, 0xFFFFFF},
                                               [](int x, int y) { return (x ^ y) & 1u; }),
                             c.format, kBin, "out.bin");
    ASSERT_EQ(converted.result.outcome, ConversionOutcome::Succeeded) << converted.result.message;
    const Bytes& file = converted.Bytes("out.bin");
    ASSERT_EQ(file.size(), c.fileSize);
    const size_t groups = c.format == FMT_MZ2500_16 ? c.width / 8 : (c.width + 7) / 8;
    const size_t data =
        256 + static_cast<size_t>(c.height) * groups * (c.format == FMT_MZ2500_16 ? 4 : 8);
    for (size_t i = data; i < file.size(); ++i) {
        ASSERT_EQ(file[i], 0) << "padding byte " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, GsaveSizeTest,
                         testing::Values(SizeCase{FMT_MZ2500_16, 320, 200, 4, 32768},
                                         SizeCase{FMT_MZ2500_16, 8, 1, 4, 4096},
                                         SizeCase{FMT_MZ2500_256, 640, 200, 1, 131072},
                                         // 126976 bytes end on a multiple of 4096: 4096 more.
                                         SizeCase{FMT_MZ2500_256, 640, 198, 1, 131072}));

TEST(Mz2500GsaveTest, PaletteProgramBesideTheFile) {
    const std::vector<uint32_t> palette = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00,
                                           0x0000FF, 0x123456, 0xF0E0D0, 0x808080};
    const auto converted = test::ConvertPicture(
        test::MakeBmpFile(8, 1, 4, palette, [](int x, int) { return static_cast<uint32_t>(x); }),
        FMT_MZ2500_16, kBin, "out.bin");
    ASSERT_EQ(converted.result.outcome, ConversionOutcome::Succeeded) << converted.result.message;
    EXPECT_EQ(converted.files.size(), 2u);
    // Green, red, blue; entries past the 8 of the table read as white.
    EXPECT_EQ(converted.Text("out.bas"),
              "10 ' Palet data\n20 for I=0 to 15\n30 read G,R,B\n40 color=(I,G,R,B)\n50 next\n"
              "60 data  0, 0, 0, 15,15,15,  0,15, 0, 15, 0, 0\n"
              "70 data  0, 0,15,  3, 1, 5, 14,15,13,  8, 8, 8\n"
              "80 data 15,15,15, 15,15,15, 15,15,15, 15,15,15\n"
              "90 data 15,15,15, 15,15,15, 15,15,15, 15,15,15\n");
}

// Entries at or past the picture's colour count are black.
TEST(Mz2500GsaveTest, PaletteEntriesPastTheColourCountAreBlack) {
    const auto image =
        test::MakeBmpImage(8, 1, 1, {0xFFFFFF, 0x00FF00}, [](int, int) { return 0u; });
    CDibAccess dib;
    dib.Attach(image.get());
    EXPECT_EQ(MakeGsavePaletteProgram(dib, 2),
              "10 ' Palet data\n20 for I=0 to 15\n30 read G,R,B\n40 color=(I,G,R,B)\n50 next\n"
              "60 data 15,15,15, 15, 0, 0,  0, 0, 0,  0, 0, 0\n"
              "70 data  0, 0, 0,  0, 0, 0,  0, 0, 0,  0, 0, 0\n"
              "80 data  0, 0, 0,  0, 0, 0,  0, 0, 0,  0, 0, 0\n"
              "90 data  0, 0, 0,  0, 0, 0,  0, 0, 0,  0, 0, 0\n");
}

// Narrower than one group of 8 dots, the 16-colour file would hold no picture at all.
TEST(Mz2500GsaveTest, SixteenColoursRefusesPicturesNarrowerThanAGroup) {
    const auto converted =
        test::ConvertPicture(test::MakeBmpFile(7, 3, 4, {0}, [](int, int) { return 0u; }),
                             FMT_MZ2500_16, kBin, "out.bin");
    EXPECT_EQ(converted.result.outcome, ConversionOutcome::Failed);
    EXPECT_EQ(converted.result.message,
              "pic.bmp: the picture is 7 x 3 dots, smaller than one 8 x 1 dot group; MZ-2500 "
              "GSAVE 16 色 would hold no data");
    EXPECT_TRUE(converted.files.empty());
}

// A cancelled 16-colour run leaves neither the data file nor the palette program.
TEST(Mz2500GsaveTest, CancelLeavesNeitherFile) {
    CPIXMILLDoc doc;
    ASSERT_TRUE(test::LoadBytes(doc, test::MakeBmpFile(16, 4, 4, {0}, [](int, int) { return 1u; }),
                                "pic.bmp"));
    doc.SetUnitCallback([&doc](uint64_t done, uint64_t) {
        if (done == 1) doc.RequestCancel();
    });
    test::TempDir dir;
    EXPECT_EQ(test::RunConversion(doc, dir.File("pic.bin"), FMT_MZ2500_16, kBin).outcome,
              ConversionOutcome::Cancelled);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

}  // namespace
}  // namespace pixmill
