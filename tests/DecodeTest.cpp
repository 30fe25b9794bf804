/*
 * Tests the reading side of the formats. CTextScanner and ReadCArray must parse the C arrays that
 * conversions write and give an exact error for each malformed shape. The picture builder must
 * hold the indexes decoders write into it. The FC 4 decoder must refuse, with a reason, data it
 * cannot read back. The loss check must warn of what a conversion to FC 4 would drop.
 */
#include <gtest/gtest.h>

#include "BmpFixture.h"
#include "ConvertFixture.h"
#include "TestFiles.h"
#include "base/FormatTable.h"
#include "base/TextScanner.h"
#include "convert/LossCheck.h"
#include "decode/DecodeJob.h"
#include "decode/PictureBuilder.h"
#include "picture/DibAccess.h"

namespace pixmill {
namespace {

using test::TempDir;

// Two arrays are read one after the other from one scanner; the last argument is the largest value
// allowed, 0xFF for the palette and 0xFFFF for the shorts.
TEST(TextScannerTest, ReadsTheCArraysConvertWrites) {
    const std::string text =
        "// title\n// name\n\nunsigned char Palet[ 4 ] =\n{\n\t0x0F, 0x30, 0x16, 0x02,\n};\n\n"
        "const unsigned short pic[2 * 3] = {\n\t// row\n\t0x7FFF,1, 2,\n\t3, 4, 5\n};\n";
    CTextScanner scanner(text, "x.c");
    CArrayText palette;
    ASSERT_TRUE(ReadCArray(scanner, palette, 0xFF));
    EXPECT_EQ(palette.type, "unsigned char");
    EXPECT_EQ(palette.name, "Palet");
    EXPECT_EQ(palette.declaredSize, 4);
    EXPECT_EQ(palette.values, (std::vector<int64_t>{0x0F, 0x30, 0x16, 0x02}));
    // The line is the one the declaration starts on, the fourth of the text.
    EXPECT_EQ(palette.line, 4);
    CArrayText data;
    ASSERT_TRUE(ReadCArray(scanner, data, 0xFFFF));
    EXPECT_EQ(data.type, "const unsigned short");
    // A size written as 2 * 3 is multiplied out, and the comment inside the braces and the missing
    // space after "0x7FFF," are both passed over.
    EXPECT_EQ(data.declaredSize, 6);
    EXPECT_EQ(data.values, (std::vector<int64_t>{0x7FFF, 1, 2, 3, 4, 5}));
}

struct BadTextCase {
    const char* text;
    const char* message;
};

class BadCArrayTest : public testing::TestWithParam<BadTextCase> {};

TEST_P(BadCArrayTest, SaysWhereAndWhat) {
    CTextScanner scanner(GetParam().text, "x.c");
    CArrayText array;
    // With 0xFF as the limit, the range messages read "outside 0 to 255".
    const Status status = ReadCArray(scanner, array, 0xFF);
    EXPECT_FALSE(status);
    EXPECT_EQ(status.message, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, BadCArrayTest,
    testing::Values(
        BadTextCase{"", "x.c: line 1: expected an array declaration"},
        BadTextCase{"unsigned char a[2] =\n{\n\t1, x\n};", "x.c: line 3: expected a number or '}'"},
        BadTextCase{"unsigned char a[2] = {1, 2, 3};",
                    "x.c: line 1: more values than the declared 2"},
        BadTextCase{"unsigned char a[2] = {1 2};", "x.c: line 1: expected ',' or '}'"},
        BadTextCase{"unsigned char a[2] = {1,\n\t256};",
                    "x.c: line 2: value 256 is outside 0 to 255"},
        BadTextCase{"unsigned char a[2] = {-1};", "x.c: line 1: value -1 is outside 0 to 255"},
        BadTextCase{"unsigned char a[2] = {1, 2}", "x.c: line 1: expected ';'"},
        BadTextCase{"unsigned char a[2 + 1] =", "x.c: line 1: expected '*' or ']'"},
        BadTextCase{"a[2] = {1};", "x.c: line 1: expected a type and a name before '['"},
        BadTextCase{"unsigned char a[2] = {0x1FFFFFFFFFFF};", "x.c: line 1: number too large"},
        BadTextCase{"unsigned char a[65536 * 65536] = {};", "x.c: line 1: array too large"}));

TEST(PictureBuilderTest, IndexedPicturesHoldTheirIndexesAndColours) {
    // 2 colours take 1 bit, 4 and 16 take 4 and 17 takes 8, so four colours get 4 bits rather than
    // 2.
    EXPECT_EQ(IndexBitsFor(2), 1);
    EXPECT_EQ(IndexBitsFor(4), 4);
    EXPECT_EQ(IndexBitsFor(16), 4);
    EXPECT_EQ(IndexBitsFor(17), 8);
    for (const int bits : {1, 4, 8}) {
        const std::vector<uint32_t> palette = {0x112233, 0x445566};
        Status status;
        // 11 pixels at 1 or 4 bits do not fill whole bytes, so the last pixels of a row share a
        // byte with padding.
        auto image = MakeIndexedPicture(11, 3, bits, palette, status);
        ASSERT_TRUE(image) << status.message;
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 11; ++x) {
                SetIndex(*image, x, y, (x + y) % 2);
            }
        }
        SetIndex(*image, 10, 2, 0);  // clears a bit set before
        CDibAccess dib;
        dib.Attach(image.get());
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 11; ++x) {
                // Reading back through CDibAccess checks that each index lands at its own pixel
                // and that neighbours in the same byte are left alone.
                const uint32_t expected = (x == 10 && y == 2) ? 0u : uint32_t((x + y) % 2);
                EXPECT_EQ(dib.GetPixel(x, y, true), expected) << bits << ": " << x << "," << y;
            }
        }
        EXPECT_EQ(dib.GetPaletteColor(1), 0x445566u);
    }
    Status status;
    // A colour picture 40000 pixels wide is refused with a reason instead of being made.
    EXPECT_FALSE(MakeColorPicture(40000, 1, false, status));
    EXPECT_NE(status.message.find("too large"), std::string::npos);
}

// FC: the shapes of data a decoder must refuse, each with what is wrong.
TEST(DecodeFc4Test, RefusesDataThatIsNotFcData) {
    TempDir dir;
    const std::vector<uint8_t> picture = test::MakeBmpFile(
        16, 8, 4, {0, 0xFFFFFF, 0xFF0000, 0xFF}, [](int x, int y) { return uint32_t(x + y) & 3; });
    test::WriteFileBytes(dir.File("pic.bmp"), picture);
    const FormatInfo& fc = *FindFormat(FMT_FC_4);
    // Each decode names the FC format, the file kind (0 for the .bin files, 1 for the C text), the
    // file and an optional --width.
    const auto decode = [&](const std::string& name, int kind, std::optional<int> width) {
        CDecodedPicture decoded;
        return RunDecode({&fc, kind, dir.File(name), width}, decoded);
    };
    test::WriteFileBytes(dir.File("a.bin"), std::vector<uint8_t>(32, 0));
    // A binary decode also reads the .dat side file, so a missing side file fails it.
    EXPECT_EQ(decode("a.bin", 0, 16).message,
              "cannot open " + dir.File("a.dat") + ": No such file or directory");
    test::WriteFileBytes(dir.File("a.dat"), std::vector<uint8_t>(32, 0x30));
    EXPECT_TRUE(decode("a.bin", 0, 16));
    // Binary data holds no width, so without --width the characters cannot be laid out in rows.
    EXPECT_EQ(
        decode("a.bin", 0, std::nullopt).message,
        dir.File("a.bin") + ": the data does not state the picture's width; give it with --width");
    // 32 bytes are 2 characters of 16 bytes; a width of 24 is 3 characters a row, and 2 is not a
    // multiple of 3.
    EXPECT_EQ(decode("a.bin", 0, 24).message,
              dir.File("a.bin") + ": 2 characters do not fill whole rows of 3");
    test::WriteFileBytes(dir.File("b.bin"), std::vector<uint8_t>(20, 0));
    test::WriteFileBytes(dir.File("b.dat"), std::vector<uint8_t>(32, 0));
    // 20 bytes are one 16-byte character and 4 bytes over.
    EXPECT_EQ(decode("b.bin", 0, 8).message,
              dir.File("b.bin") + ": the data is not a whole number of 16-byte characters");
    const std::string text =
        "// FC 4 Color picture data\n// pic\n// 16 x 8 dot\n\n"
        "unsigned char Palet[ 4 ] =\n{\n\t0x0F, 0x30, 0x16, 0x02,\n};\n\n"
        "unsigned char pic[32] =\n{\n\t0x00, 0x100,\n};\n";
    test::WriteFileBytes(dir.File("c.c"), {text.begin(), text.end()});
    // Counted from the top of the text, the reported line is the one holding 0x100, which is 256.
    EXPECT_EQ(decode("c.c", 1, std::nullopt).message,
              dir.File("c.c") + ": line 12: value 256 is outside 0 to 255");
    // The header states 16 x 8; with --width 24 the width conflict is reported instead of the bad
    // value, so it is found first.
    EXPECT_EQ(decode("c.c", 1, 24).message,
              dir.File("c.c") + ": the data states a width of 16 pixels, but --width is 24");
}

TEST(LossCheckTest, FcReportsCutEdgesHighIndexesAndInexactColours) {
    // 21 x 10, indexes 0..5, a palette of black, white, a colour the FC has and one it lacks.
    // The 16 x 8 converted have indexes 4 and 5 at x = 4, 5, 10, 11: 32 pixels.
    auto picture = test::MakeBmpImage(21, 10, 4, {0x000000, 0xFFFFFF, 0xE05000, 0x123456},
                                      [](int x, int) { return uint32_t(x % 6); });
    const FormatInfo& fc = *FindFormat(FMT_FC_4);
    const CLossReport report = CheckLoss({fc, FileKind::C, *picture, nullptr});
    // 21 - 16 = 5 columns and 10 - 8 = 2 rows fall outside whole 8 x 8 characters; indexes 4 and 5
    // at four columns of eight rows give 4 x 8 = 32 pixels.
    EXPECT_EQ(report.Warnings(),
              (std::vector<std::string>{
                  "the last 5 columns are not converted: width 21 is not a multiple of 8",
                  "the last 2 rows are not converted: height 10 is not a multiple of 8",
                  "32 pixels use colour indexes above 3, which FC 4 色 stores in 2 bits",
                  "1 of the picture's colours has no exact match in the FC palette (largest "
                  "difference: 58)"}));

    // Pure black and pure white read back as themselves: nothing is lost.
    auto exact = test::MakeBmpImage(16, 8, 4, {0x000000, 0xFFFFFF, 0xE05000},
                                    [](int x, int) { return uint32_t(x % 3); });
    // 16 x 8 cuts nothing and indexes 0 to 2 fit in 2 bits, so the empty report also means all
    // three colours match exactly.
    EXPECT_TRUE(CheckLoss({fc, FileKind::BIN, *exact, nullptr}).Empty());
}

}  // namespace
}  // namespace pixmill
