// MZ-2200 eight colours (format 25): plane file names, MZT headers, the plane bytes of the
// BIN and MZT kinds, and the assembler kind with and without a mask.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "BmpFixture.h"
#include "ConvertFixture.h"
#include "DocFixture.h"
#include "TestFiles.h"
#include "base/FormatTable.h"
#include "formats/mz/Mz2200Color8.h"

namespace pixmill {
namespace {

using Bytes = std::vector<uint8_t>;

using test::kBin;
constexpr int kMzt = 1;
constexpr int kAsm = 2;

struct PlanePathCase {
    const char* outPath;
    const char* extension;
    char letter;
    const char* expected;
};

class PlaneFilePathTest : public testing::TestWithParam<PlanePathCase> {};

TEST_P(PlaneFilePathTest, PutsTheLetterIntoTheFileName) {
    const PlanePathCase& c = GetParam();
    EXPECT_EQ(PlaneFilePath(c.outPath, c.extension, c.letter), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, PlaneFilePathTest,
    testing::Values(PlanePathCase{"pic.bin", ".bin", 'B', "picB.bin"},
                    PlanePathCase{"/data/pic.mzt", ".mzt", 'R', "/data/picR.mzt"},
                    // Every occurrence in the name, as the MZ tools name them.
                    PlanePathCase{"a.bin.bin", ".bin", 'G', "aG.binG.bin"},
                    // Folders keep their names.
                    PlanePathCase{"x.bin/out.bin", ".bin", 'B', "x.bin/outB.bin"},
                    PlanePathCase{"x.bin/out", ".bin", 'R', "x.bin/outR"},
                    // Without the extension text: before the last extension, or at the end.
                    PlanePathCase{"pic.BIN", ".bin", 'B', "picB.BIN"},
                    PlanePathCase{"pic.tar.gz", ".mzt", 'G', "pic.tarG.gz"},
                    PlanePathCase{"pic", ".mzt", 'B', "picB"},
                    PlanePathCase{"dir/.hidden", ".bin", 'R', "dir/.hiddenR"}));

struct MztNameCase {
    const char* fileName;
    char letter;
    const char* field;  // the 16 name bytes before the 0Dh fill
};

class MztHeaderTest : public testing::TestWithParam<MztNameCase> {};

TEST_P(MztHeaderTest, NameFieldThenFixedFields) {
    const MztNameCase& c = GetParam();
    const auto header = MakeMztHeader(c.fileName, c.letter, 0x3E80);
    Bytes expected(128, 0);
    expected[0] = 0x01;
    const std::string field = c.field;
    for (size_t i = 0; i < 16; ++i) {
        expected[1 + i] = i < field.size() ? static_cast<uint8_t>(field[i]) : 0x0D;
    }
    expected[17] = 0x0D;
    expected[18] = 0x80;  // size 3E80h, low byte first
    expected[19] = 0x3E;
    expected[20] = 0x00;  // load address C000h
    expected[21] = 0xC0;
    expected[22] = 0xB1;  // execution address 00B1h
    expected[23] = 0x00;
    EXPECT_EQ(Bytes(header.begin(), header.end()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, MztHeaderTest,
    testing::Values(MztNameCase{"pic.mzt", 'B', "picB"}, MztNameCase{"title.mzt", 'R', "titleR"},
                    MztNameCase{"a.b.mzt", 'G', "aG"},
                    MztNameCase{"noextension", 'B', "noextensionB"},
                    MztNameCase{"fifteen_chars_x.mzt", 'B', "fifteen_chars_xB"},
                    // 16 or more before the dot: no room for the letter.
                    MztNameCase{"sixteen_chars_xy.mzt", 'B', "sixteen_chars_xy"},
                    // The bytes of the name as they are.
                    MztNameCase{"\xE7\x94\xBB.mzt", 'G', "\xE7\x94\xBBG"}));

// 12 x 2: yellow at (0, 0) gives red and green, (1, 200, 1) at (11, 0) green alone; row 1
// is white. A row is two bytes, the leftmost dot in bit 0; dots 12 to 15 are 0.
Bytes SmallPicture() {
    return test::MakeBmpFile(12, 2, 24, {}, [](int x, int y) -> uint32_t {
        if (y == 1) return 0xFFFFFF;
        if (x == 0) return 0xFFFF00;
        if (x == 11) return 0x01C801;
        return 0;
    });
}

const Bytes kBluePlane = {0x00, 0x00, 0xFF, 0x0F};
const Bytes kRedPlane = {0x01, 0x00, 0xFF, 0x0F};
const Bytes kGreenPlane = {0x01, 0x08, 0xFF, 0x0F};

TEST(Mz2200Color8Test, BinWritesThreePlaneFilesAndNotTheOutput) {
    const auto converted = test::ConvertPicture(SmallPicture(), FMT_MZ2200_8, kBin, "pic.bin");
    ASSERT_EQ(converted.result.outcome, ConversionOutcome::Succeeded) << converted.result.message;
    EXPECT_EQ(converted.files.size(), 3u);
    EXPECT_EQ(converted.Bytes("picB.bin"), kBluePlane);
    EXPECT_EQ(converted.Bytes("picR.bin"), kRedPlane);
    EXPECT_EQ(converted.Bytes("picG.bin"), kGreenPlane);
}

TEST(Mz2200Color8Test, MztPutsTheHeaderBeforeEachPlane) {
    const auto converted = test::ConvertPicture(SmallPicture(), FMT_MZ2200_8, kMzt, "pic.mzt");
    ASSERT_EQ(converted.result.outcome, ConversionOutcome::Succeeded) << converted.result.message;
    EXPECT_EQ(converted.files.size(), 3u);
    const std::array<std::pair<char, Bytes>, 3> planes = {
        {{'B', kBluePlane}, {'R', kRedPlane}, {'G', kGreenPlane}}};
    for (const auto& [letter, plane] : planes) {
        const auto header = MakeMztHeader("pic.mzt", letter, 4);
        Bytes expected(header.begin(), header.end());
        expected.insert(expected.end(), plane.begin(), plane.end());
        EXPECT_EQ(converted.Bytes(std::string("pic") + letter + ".mzt"), expected) << letter;
    }
}

// 640 x 200, the whole screen: 16000 bytes a plane, size field 3E80h.
TEST(Mz2200Color8Test, FullScreenPlaneSizes) {
    const auto converted = test::ConvertPicture(
        test::MakeBmpFile(640, 200, 1, {0, 0xFFFFFF}, [](int x, int) { return x & 1u; }),
        FMT_MZ2200_8, kMzt, "screen.mzt");
    ASSERT_EQ(converted.result.outcome, ConversionOutcome::Succeeded) << converted.result.message;
    for (const char* name : {"screenB.mzt", "screenR.mzt", "screenG.mzt"}) {
        const Bytes& file = converted.Bytes(name);
        ASSERT_EQ(file.size(), 16128u) << name;
        EXPECT_EQ(file[18], 0x80);
        EXPECT_EQ(file[19], 0x3E);
        EXPECT_EQ(file[128], 0xAA);  // odd dots white: bits 1, 3, 5, 7
    }
}

// A plane of more than 65535 bytes cannot be stated in the header's 16-bit size field:
// refused, with nothing written, rather than given a wrapped size.
TEST(Mz2200Color8Test, MztRefusesPlanesBeyondTheSizeField) {
    const auto fits = test::ConvertPicture(
        test::MakeBmpFile(4096, 127, 1, {0, 0xFFFFFF}, [](int, int) { return 1u; }), FMT_MZ2200_8,
        kMzt, "big.mzt");
    ASSERT_EQ(fits.result.outcome, ConversionOutcome::Succeeded) << fits.result.message;
    EXPECT_EQ(fits.Bytes("bigB.mzt").size(), 128u + 65024u);
    EXPECT_EQ(fits.Bytes("bigB.mzt")[18], 0x00);
    EXPECT_EQ(fits.Bytes("bigB.mzt")[19], 0xFE);

    const auto refused = test::ConvertPicture(
        test::MakeBmpFile(4096, 128, 1, {0, 0xFFFFFF}, [](int, int) { return 1u; }), FMT_MZ2200_8,
        kMzt, "big.mzt");
    EXPECT_EQ(refused.result.outcome, ConversionOutcome::Failed);
    EXPECT_NE(refused.result.message.find(
                  "each plane holds 65536 bytes, more than the 65535 an MZT header can state"),
              std::string::npos)
        << refused.result.message;
    EXPECT_TRUE(refused.files.empty());
    // The BIN kind has no size field.
    const auto bin = test::ConvertPicture(
        test::MakeBmpFile(4096, 128, 1, {0, 0xFFFFFF}, [](int, int) { return 1u; }), FMT_MZ2200_8,
        kBin, "big.bin");
    EXPECT_EQ(bin.result.outcome, ConversionOutcome::Succeeded) << bin.result.message;
    EXPECT_EQ(bin.Bytes("bigG.bin").size(), 65536u);
}

// A cancelled run leaves none of the plane files it had begun.
TEST(Mz2200Color8Test, CancelLeavesNoPlaneFile) {
    for (const int kind : {kBin, kMzt}) {
        CPIXMILLDoc doc;
        ASSERT_TRUE(test::LoadBytes(doc, SmallPicture(), "pic.bmp"));
        doc.SetUnitCallback([&doc](uint64_t done, uint64_t) {
            if (done == 1) doc.RequestCancel();
        });
        test::TempDir dir;
        const auto result = test::RunConversion(doc, dir.File(kind == kBin ? "pic.bin" : "pic.mzt"),
                                                FMT_MZ2200_8, kind);
        EXPECT_EQ(result.outcome, ConversionOutcome::Cancelled);
        EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
    }
}

// 16 x 1: white at 0, red at 1, blue at 15; the mask file is white at 2 only.
Bytes OneRowPicture() {
    return test::MakeBmpFile(16, 1, 24, {}, [](int x, int) -> uint32_t {
        const uint32_t dots[16] = {0xFFFFFF, 0xFF0000, 0, 0, 0, 0, 0, 0,
                                   0,        0,        0, 0, 0, 0, 0, 0x0000FF};
        return dots[x];
    });
}

TEST(Mz2200Color8Test, AsmBlocksWithoutAndWithAMask) {
    const std::string colorBlocks =
        "\t; Blue data\r\n\tDW 08001h\r\n"
        "\t; Red data\r\n\tDW 00003h\r\n"
        "\t; Green data\r\n\tDW 00001h\r\n";
    const auto plain = test::ConvertPicture(OneRowPicture(), FMT_MZ2200_8, kAsm, "pic.asm");
    ASSERT_EQ(plain.result.outcome, ConversionOutcome::Succeeded) << plain.result.message;
    EXPECT_EQ(plain.Text("pic.asm"),
              "\t; MZ-2200 8 Color picture data\r\n\t; pic\r\n\t; 16 x 1 dot\r\n" + colorBlocks);

    const Bytes mask =
        test::MakeBmpFile(16, 1, 24, {}, [](int x, int) { return x == 2 ? 0xFFFFFFu : 0u; });
    const auto masked = test::ConvertPicture(OneRowPicture(), FMT_MZ2200_8, kAsm, "pic.asm", mask);
    ASSERT_EQ(masked.result.outcome, ConversionOutcome::Succeeded) << masked.result.message;
    EXPECT_EQ(masked.Text("pic.asm"),
              "\t; MZ-2200 8 Color and Mask picture data\r\n\t; pic\r\n\t; 16 x 1 dot\r\n"
              "\t; Mask data\r\n\tDW 00004h\r\n" +
                  colorBlocks);
    // The binary kinds never write the mask.
    const auto bin = test::ConvertPicture(OneRowPicture(), FMT_MZ2200_8, kBin, "pic.bin", mask);
    EXPECT_EQ(bin.files.size(), 3u);
    EXPECT_EQ(bin.Bytes("picR.bin"), (Bytes{0x03, 0x00}));
}

}  // namespace
}  // namespace pixmill
