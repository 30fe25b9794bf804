// MZ and Picross decoding: hand-made files whose pictures are worked out from the layouts
// (bit orders, plane bits, codes, palettes), the files a decoder must refuse with what is
// wrong and where, and the exact loss sentences of each check.
#include <gtest/gtest.h>

#include <optional>

#include "BmpFixture.h"
#include "TestFiles.h"
#include "base/FormatTable.h"
#include "convert/LossCheck.h"
#include "decode/DecodeJob.h"
#include "picture/DibAccess.h"

namespace pixmill {
namespace {

using test::TempDir;

// Copies each character as one byte, with no terminator added, so the "\r\n" line ends and
// multi-byte text reach the file exactly as written.
std::vector<uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// Builds a GSAVE file: a 256-byte header with the signature at its start, the width little-endian
// in bytes 20 and 21, the height in one byte at 22 and the mode at 24, then the data, zero-padded
// up to the next 4096 boundary; 8 data bytes give 264, padded to 4096.
std::vector<uint8_t> GsaveFile(int width, int height, uint8_t mode, std::vector<uint8_t> data) {
    std::vector<uint8_t> file(256, 0);
    const std::string_view signature = "graphic data 000";
    std::copy(signature.begin(), signature.end(), file.begin());
    file[20] = static_cast<uint8_t>(width);
    file[21] = static_cast<uint8_t>(width >> 8);
    file[22] = static_cast<uint8_t>(height);
    file[24] = mode;
    const size_t total = 256 + data.size();
    file.resize(total + 4096 - total % 4096, 0);
    for (size_t i = 0; i < data.size(); ++i) {
        file[256 + i] = data[i];
    }
    return file;
}

// Cuts a built file down to its first count bytes, so a decoder sees a file shorter than its
// header calls for.
std::vector<uint8_t> FirstBytes(std::vector<uint8_t> bytes, size_t count) {
    bytes.resize(count);
    return bytes;
}

// Entry 1 is green 15, entry 2 (G 1, R 2, B 3), entry 3 white, the others black.
const std::string kPaletteProgram =
    "10 ' Palet data\n20 for I=0 to 15\n30 read G,R,B\n40 color=(I,G,R,B)\n50 next\n"
    "60 data  0, 0, 0, 15, 0, 0,  1, 2, 3, 15,15,15\n"
    "70 data  0, 0, 0,  0, 0, 0,  0, 0, 0,  0, 0, 0\n"
    "80 data  0, 0, 0,  0, 0, 0,  0, 0, 0,  0, 0, 0\n"
    "90 data  0, 0, 0,  0, 0, 0,  0, 0, 0,  0, 0, 0\n";

// Keeps the status beside the result so a test can print the decoder's message when the status is
// a failure.
struct Decoded {
    Status status;
    CDecodedPicture result;
};

// Resolves the format to its table entry and decodes the named file inside dir; width is left
// empty unless a test stands in for --width.
Decoded Decode(const TempDir& dir, ConvertFormat format, int kind, const std::string& name,
               std::optional<int> width = std::nullopt) {
    Decoded decoded;
    decoded.status = RunDecode({FindFormat(format), kind, dir.File(name), width}, decoded.result);
    return decoded;
}

// The pixels of a decoded picture as indexes, row by row.
std::vector<std::vector<uint32_t>> Indexes(const BmpImage& image) {
    CDibAccess dib;
    dib.Attach(&image);
    // One vector per row, each filled to the picture's width, so comparing with a literal also
    // checks both dimensions.
    std::vector<std::vector<uint32_t>> rows(static_cast<size_t>(image.Height()));
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            rows[static_cast<size_t>(y)].push_back(dib.GetPixel(x, y, true));
        }
    }
    return rows;
}

TEST(MzDecodeTest, EightColourAssemblerGivesPlaneCodesAndTheMask) {
    TempDir dir;
    // Blue 0003h: dots 0 and 1; red 0001h: dot 0; green 8000h: dot 15. Mask 0001h: dot 0.
    test::WriteFileBytes(dir.File("pic.asm"),
                         Bytes("\t; MZ-2200 8 Color and Mask picture data\r\n\t; pic\r\n"
                               "\t; 16 x 1 dot\r\n\t; Mask data\r\n\tDW 00001h\r\n"
                               "\t; Blue data\r\n\tDW 00003h\r\n\t; Red data\r\n\tDW 00001h\r\n"
                               "\t; Green data\r\n\tDW 08000h\r\n"));
    // The dots map to index bits blue 1, red 2 and green 4, so dot 0 with blue and red gives 3.
    Decoded decoded = Decode(dir, FMT_MZ2200_8, 2, "pic.asm");
    ASSERT_TRUE(decoded.status) << decoded.status.message;
    const BmpImage& picture = *decoded.result.picture;
    // Eight colours are stored as a 4-bit picture, not a 3-bit one.
    EXPECT_EQ(picture.BitCount(), 4);
    std::vector<uint32_t> expected(16, 0);
    expected[0] = 3;   // blue and red: magenta
    expected[1] = 1;   // blue
    expected[15] = 4;  // green
    EXPECT_EQ(Indexes(picture), std::vector<std::vector<uint32_t>>{expected});
    CDibAccess dib;
    dib.Attach(&picture);
    // The palette uses the same bits and reads as 0xRRGGBB: entry 3 (blue and red) is magenta, 4
    // is green and 6 (red and green) is yellow.
    EXPECT_EQ(dib.GetPaletteColor(3), 0xFF00FFu);
    EXPECT_EQ(dib.GetPaletteColor(4), 0x00FF00u);
    EXPECT_EQ(dib.GetPaletteColor(6), 0xFFFF00u);
    ASSERT_TRUE(decoded.result.mask);
    CDibAccess mask;
    mask.Attach(decoded.result.mask.get());
    // A set mask bit comes back as white and a clear one as black.
    EXPECT_EQ(mask.GetPixel(0, 0, false), 0xFFFFFFu);
    EXPECT_EQ(mask.GetPixel(1, 0, false), 0u);
}

TEST(MzDecodeTest, CharactersPutTheirLinesOnTheLayoutsRows) {
    TempDir dir;
    // 16x2: the two words of a character are rows 0 and 4 of its cell; the other rows stay
    // dark. 0001h lights dot 0 (the leftmost), 8000h dot 15.
    test::WriteFileBytes(dir.File("pic.asm"),
                         Bytes("\t; MZ-2200 1 Color 16x2 picture data\r\n\t; pic\r\n"
                               "\t; 16 x 6 dot\r\n\t; Character 1\r\n\tDW 00001h, 08000h\r\n"));
    Decoded decoded = Decode(dir, FMT_MZ2200_1_16X2, 0, "pic.asm");
    ASSERT_TRUE(decoded.status) << decoded.status.message;
    const auto rows = Indexes(*decoded.result.picture);
    // The size line says 6 rows, and the single character fills 16 dots by 6 rows.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(decoded.result.picture->BitCount(), 1);
    // All 96 dots are checked, so any dot other than the two set ones must stay 0.
    for (size_t y = 0; y < rows.size(); ++y) {
        for (size_t x = 0; x < 16; ++x) {
            EXPECT_EQ(rows[y][x], (y == 0 && x == 0) || (y == 4 && x == 15) ? 1u : 0u)
                << x << "," << y;
        }
    }
}

TEST(MzDecodeTest, BasicBytesHaveTheLeftmostDotInTheTopBitColumnByColumn) {
    TempDir dir;
    // 16 x 2: column 0 rows 0 and 1, then column 1 rows 0 and 1.
    test::WriteFileBytes(dir.File("pic.bas"),
                         Bytes("10 REM MZ-2200 1 Color picture data for BASIC\r\n20 REM pic\r\n"
                               "30 REM 16 x 2 dot\r\n100 DATA 128,0,0,1\r\n"));
    Decoded decoded = Decode(dir, FMT_MZ2200_1_BASIC, 0, "pic.bas");
    ASSERT_TRUE(decoded.status) << decoded.status.message;
    const auto rows = Indexes(*decoded.result.picture);
    // The bytes 128, 0, 0, 1 are column 0 row 0 (top bit: dot 0), column 0 row 1, column 1 row 0,
    // then column 1 row 1, whose low bit is the rightmost dot of that byte column, dot 15.
    std::vector<uint32_t> top(16, 0);
    std::vector<uint32_t> bottom(16, 0);
    top[0] = 1;
    bottom[15] = 1;
    EXPECT_EQ(rows, (std::vector<std::vector<uint32_t>>{top, bottom}));
}

TEST(MzDecodeTest, GsaveGivesTheCodesWithTheirColours) {
    TempDir dir;
    // 256 colours, 8 x 1: one group of eight bytes. Dot 0 white (code FFh, every byte),
    // dot 1 pure red (1Ch: bytes 1, 5 and 7), the rest code 0.
    test::WriteFileBytes(dir.File("pic.bin"),
                         GsaveFile(8, 1, 0x20, {0x01, 0x03, 0x01, 0x01, 0x01, 0x03, 0x01, 0x03}));
    Decoded decoded = Decode(dir, FMT_MZ2500_256, 0, "pic.bin");
    ASSERT_TRUE(decoded.status) << decoded.status.message;
    EXPECT_EQ(decoded.result.picture->BitCount(), 8);
    // Bit n of each data byte belongs to dot n, so bit 0 of all eight bytes builds dot 0's code
    // FFh.
    EXPECT_EQ(Indexes(*decoded.result.picture),
              (std::vector<std::vector<uint32_t>>{{0xFF, 0x1C, 0, 0, 0, 0, 0, 0}}));
    CDibAccess dib;
    dib.Attach(decoded.result.picture.get());
    // A code indexes a fixed palette: FFh is white, 1Ch pure red and 03h pure blue.
    EXPECT_EQ(dib.GetPaletteColor(0xFF), 0xFFFFFFu);
    EXPECT_EQ(dib.GetPaletteColor(0x1C), 0xFF0000u);
    EXPECT_EQ(dib.GetPaletteColor(0x03), 0x0000FFu);

    // 16 colours, 12 x 1: one whole group (index 9 at dot 0: planes 0 and 3); dots 8 to 11
    // were not stored and come back as index 0. The palette program gives the colours.
    test::WriteFileBytes(dir.File("p16.bin"), GsaveFile(12, 1, 0x10, {0x01, 0x00, 0x00, 0x01}));
    // The palette comes from the file with the picture's name and a .bas extension; without it the
    // decoder fails to open that file.
    test::WriteFileBytes(dir.File("p16.bas"), Bytes(kPaletteProgram));
    decoded = Decode(dir, FMT_MZ2500_16, 0, "p16.bin");
    ASSERT_TRUE(decoded.status) << decoded.status.message;
    EXPECT_EQ(Indexes(*decoded.result.picture),
              (std::vector<std::vector<uint32_t>>{{9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}));
    dib.Attach(decoded.result.picture.get());
    // Each 0 to 15 level is widened by 17, so G 15 becomes FFh, and G 1, R 2, B 3 become 11h, 22h
    // and 33h in 0xRRGGBB order.
    EXPECT_EQ(dib.GetPaletteColor(1), 0x00FF00u);  // G 15, R 0, B 0
    EXPECT_EQ(dib.GetPaletteColor(2), 0x221133u);  // G 1, R 2, B 3
    EXPECT_EQ(dib.GetPaletteColor(3), 0xFFFFFFu);
}

TEST(MzDecodeTest, PicrossRowsStateTheWidth) {
    TempDir dir;
    test::WriteFileBytes(dir.File("pic.c"), Bytes("0,1,1,\n1,0,0,\n"));
    // Kind 1 reads the text form, with one "0," or "1," per cell and a line per row; the first row
    // sets the width.
    Decoded decoded = Decode(dir, FMT_PICROSS, 1, "pic.c");
    ASSERT_TRUE(decoded.status) << decoded.status.message;
    EXPECT_EQ(Indexes(*decoded.result.picture),
              (std::vector<std::vector<uint32_t>>{{0, 1, 1}, {1, 0, 0}}));
    // In the binary form each cell takes four bytes with its value in the first, and a newline
    // byte ends each row, so the 9-byte rows hold (9 - 1) / 4 = 2 cells.
    const std::vector<uint8_t> bin = {1, 0, 0, 0, 0, 0, 0, 0, '\n', 0, 0, 0, 0, 1, 0, 0, 0, '\n'};
    test::WriteFileBytes(dir.File("pic.bin"), bin);
    decoded = Decode(dir, FMT_PICROSS, 0, "pic.bin");
    ASSERT_TRUE(decoded.status) << decoded.status.message;
    EXPECT_EQ(Indexes(*decoded.result.picture),
              (std::vector<std::vector<uint32_t>>{{1, 0}, {0, 1}}));
}

// A file (or files) a decoder must refuse, and the exact message; "DIR/" stands for the
// folder the files are in.
struct RefusalCase {
    // Used as the test's name suffix, so it must be a valid and unique gtest name.
    const char* label;
    ConvertFormat format;
    int kind;
    // Each pair is written into the temporary folder before decoding; an empty list leaves the
    // folder empty.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    // Given to the decoder as the --width value; empty when the case has no width option.
    std::optional<int> width;
    // The whole expected status message; its one "DIR/" is replaced by the real folder path before
    // comparing.
    std::string message;
};

// Lets gtest print a failing case by its label instead of dumping its byte vectors.
std::ostream& operator<<(std::ostream& out, const RefusalCase& c) {
    return out << c.label;
}

// 32 x 2 at one bit per dot needs 2 words per row and 4 words in all, so the cases below give 3 or
// 4 words.
const std::string kAsm1Header = "\t; MZ-2200 1 Color picture data\r\n\t; pic\r\n\t; 32 x 2 dot\r\n";
const std::string kBasic8Header =
    "10 REM MZ-2200 8 Color picture data for BASIC\r\n20 REM pic\r\n30 REM 8 x 1 dot\r\n";

// An MZT file: a 128-byte header with 1 in byte 0 and the stated code size little-endian in bytes
// 18 and 19, followed by bytes zero bytes of body.
std::vector<uint8_t> Mzt(uint16_t size, size_t bytes) {
    std::vector<uint8_t> file(128 + bytes, 0);
    file[0] = 1;
    file[18] = static_cast<uint8_t>(size);
    file[19] = static_cast<uint8_t>(size >> 8);
    return file;
}

// The decoded name is always "a" plus the kind's extension; the plane formats then read aB, aR and
// aG from it. A width of 16 makes each plane row 2 bytes, so 5 bytes is not whole. The size line
// "32768 x 2048" calls for 32768 / 16 = 2048 words per row times 2048 rows, 4194304 values. The
// truncated GSAVE picture needs its 256-byte header plus padding, 4096 bytes, but holds 300.
const RefusalCase kRefusals[] = {
    {"AsmTruncated",
     FMT_MZ2200_1,
     0,
     {{"a.asm", Bytes(kAsm1Header + "\tDW 00001h, 00002h, 00003h\r\n")}},
     std::nullopt,
     "DIR/a.asm: line 4: expected ', ' and 1 more on this data line"},
    {"AsmBadWord",
     FMT_MZ2200_1,
     0,
     {{"a.asm", Bytes(kAsm1Header + "\tDW 00001h, 0XYZWh, 00000h, 00000h\r\n")}},
     std::nullopt,
     "DIR/a.asm: line 4: expected a word written 0XXXXh"},
    {"AsmExtraText",
     FMT_MZ2200_1,
     0,
     {{"a.asm", Bytes(kAsm1Header + "\tDW 00001h, 00002h, 00000h, 00000h\r\n\tDW 00001h\r\n")}},
     std::nullopt,
     "DIR/a.asm: line 5: expected the end of the file"},
    {"AsmWidthMismatch",
     FMT_MZ2200_1,
     0,
     {{"a.asm", Bytes(kAsm1Header + "\tDW 00001h, 00002h, 00000h, 00000h\r\n")}},
     16,
     "DIR/a.asm: the data states a width of 32 pixels, but --width is 16"},
    {"AsmSizeBeyondText",
     FMT_MZ2200_1,
     0,
     {{"a.asm", Bytes("\t; MZ-2200 1 Color picture data\r\n\t; pic\r\n\t; 32768 x 2048 dot\r\n")}},
     std::nullopt,
     "DIR/a.asm: line 4: the file is too short for the 4194304 values its size "
     "line calls for"},
    {"CharacterNumber",
     FMT_MZ2200_8_16X2,
     0,
     {{"a.asm", Bytes("\t; MZ-2200 8 Color 16x2 picture data\r\n\t; pic\r\n\t; 16 x 8 dot\r\n"
                      "\t; Character 2\r\n\tDW 00000h, 00000h\r\n\tDW 00000h, 00000h\r\n"
                      "\tDW 00000h, 00000h\r\n")}},
     std::nullopt,
     "DIR/a.asm: line 4: expected the comment line '; Character 1'"},
    {"StripLabel",
     FMT_MZ2200_8_NX4,
     0,
     {{"a.asm", Bytes("\t; MZ-2200 8 Color picture data\r\n\t; pic\r\n"
                      "\t; Num: 1, 16 x 4 dot\r\n\tDW 00000h, 00000h, 00000h, 00000h\r\n"
                      "\tDW 00000h, 00000h, 00000h, 00000h\r\n"
                      "\tDW 00000h, 00000h, 00000h, 00000h\r\n\t; Num: 1, 16 x 4 dot\r\n")}},
     std::nullopt,
     "DIR/a.asm: line 7: expected the comment line '; Num: 2, 16 x 4 dot'"},
    {"PlaneFileMissing",
     FMT_MZ2200_8,
     0,
     {{"aB.bin", std::vector<uint8_t>(4)}, {"aG.bin", std::vector<uint8_t>(4)}},
     16,
     "cannot open DIR/aR.bin: No such file or directory"},
    {"PlaneWidthNeeded",
     FMT_MZ2200_8,
     0,
     {},
     std::nullopt,
     "DIR/a.bin: the data does not state the picture's width; give it with --width"},
    {"PlaneSizesDiffer",
     FMT_MZ2200_8,
     0,
     {{"aB.bin", std::vector<uint8_t>(4)},
      {"aR.bin", std::vector<uint8_t>(4)},
      {"aG.bin", std::vector<uint8_t>(2)}},
     16,
     "DIR/a.bin: the plane files hold 4 and 2 bytes; all three must be the same size"},
    {"PlaneRowsNotWhole",
     FMT_MZ2200_8,
     0,
     {{"aB.bin", std::vector<uint8_t>(5)},
      {"aR.bin", std::vector<uint8_t>(5)},
      {"aG.bin", std::vector<uint8_t>(5)}},
     16,
     "DIR/a.bin: each plane holds 5 bytes, not a whole number of rows of 2 bytes (16 dots)"},
    {"MztSizeField",
     FMT_MZ2200_8,
     1,
     {{"aB.mzt", Mzt(4, 2)}},
     16,
     "DIR/aB.mzt: the MZT header states 4 bytes of machine code, but 2 follow it"},
    {"BasicLineNumber",
     FMT_MZ2200_8_BASIC,
     0,
     {{"a.bas", Bytes(kBasic8Header + "10000 REM Blue plain data\r\n10020 DATA 1\r\n")}},
     std::nullopt,
     "DIR/a.bas: line 5: expected line '10010 DATA ...'"},
    {"BasicValue",
     FMT_MZ2200_8_BASIC,
     0,
     {{"a.bas", Bytes(kBasic8Header + "10000 REM Blue plain data\r\n10010 DATA 256\r\n")}},
     std::nullopt,
     "DIR/a.bas: line 5: value 256 is outside 0 to 255"},
    {"BasicMissingBlock",
     FMT_MZ2200_8_BASIC,
     0,
     {{"a.bas", Bytes(kBasic8Header + "10000 REM Blue plain data\r\n10010 DATA 1\r\n")}},
     std::nullopt,
     "DIR/a.bas: line 6: expected line '20000 REM ...'"},
    {"GsaveTruncated",
     FMT_MZ2500_256,
     0,
     {{"a.bin", FirstBytes(GsaveFile(8, 2, 0x20, {}), 300)}},
     std::nullopt,
     "DIR/a.bin: the file holds 300 bytes; a 8 x 2 picture gives 4096"},
    {"GsaveMode",
     FMT_MZ2500_256,
     0,
     {{"a.bin", GsaveFile(8, 1, 0x10, {0, 0, 0, 0})}},
     std::nullopt,
     "DIR/a.bin: the header's mode byte is 16, not 32 as this format writes"},
    {"GsaveSignature",
     FMT_MZ2500_256,
     0,
     {{"a.bin", std::vector<uint8_t>(4096, 0)}},
     std::nullopt,
     "DIR/a.bin: the file does not start with \"graphic data 000\""},
    {"GsavePaletteMissing",
     FMT_MZ2500_16,
     0,
     {{"a.bin", GsaveFile(8, 1, 0x10, {0, 0, 0, 0})}},
     std::nullopt,
     "cannot open DIR/a.bas: No such file or directory"},
    {"GsavePaletteValue",
     FMT_MZ2500_16,
     0,
     {{"a.bin", GsaveFile(8, 1, 0x10, {0, 0, 0, 0})},
      {"a.bas",
       Bytes(kPaletteProgram.substr(0, kPaletteProgram.find("70 data")) + "70 data 16, 0, 0\n")}},
     std::nullopt,
     "DIR/a.bas: line 7: value 16 is above 15"},
    {"PicrossRagged",
     FMT_PICROSS,
     1,
     {{"a.c", Bytes("0,1,\n1,\n")}},
     std::nullopt,
     "DIR/a.c: line 2: the row holds 1 cells; the first row holds 2"},
    {"PicrossText",
     FMT_PICROSS,
     1,
     {{"a.c", Bytes("0,1,\n1,2,\n")}},
     std::nullopt,
     "DIR/a.c: line 2: expected a cell '0,' or '1,' or the end of the row"},
    {"PicrossCell",
     FMT_PICROSS,
     0,
     {{"a.bin", {0, 0, 0, 0, 2, 0, 0, 0, '\n'}}},
     std::nullopt,
     "DIR/a.bin: the cell at byte 4 is not 0 or 1"},
    {"PicrossRows",
     FMT_PICROSS,
     0,
     {{"a.bin", {1, 0, 0, 0, '\n', 1, 0}}},
     std::nullopt,
     "DIR/a.bin: 7 bytes are not whole rows of 5 (1 cells)"},
};

class MzRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(MzRefusalTest, SaysWhatIsWrongAndWhere) {
    TempDir dir;
    for (const auto& [name, bytes] : GetParam().files) {
        test::WriteFileBytes(dir.File(name), bytes);
    }
    // The format table entry is needed here only for the extension of the case's kind.
    const FormatInfo& format = *FindFormat(GetParam().format);
    const std::string in = "a" + std::string(ExtensionFor(format, GetParam().kind));
    const Decoded decoded = Decode(dir, GetParam().format, GetParam().kind, in, GetParam().width);
    // Every case must fail; the expected text is only built once the failure is confirmed.
    ASSERT_FALSE(decoded.status);
    std::string expected = GetParam().message;
    // dir.File("") gives the folder path with its separator, and that replaces "DIR/".
    expected.replace(expected.find("DIR/"), 4, dir.File(""));
    EXPECT_EQ(decoded.status.message, expected);
}

// The generator names each instance after its label, so a failure reads as, for example,
// Files/MzRefusalTest.SaysWhatIsWrongAndWhere/AsmTruncated.
INSTANTIATE_TEST_SUITE_P(Files, MzRefusalTest, testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.label); });

// A loss check on a picture, and the sentences it must give.
struct LossCase {
    const char* label;
    ConvertFormat format;
    // The output kind being checked; the mask warning, for one, depends on which kind stores a
    // mask.
    FileKind kind;
    // A factory, so each instance builds its own picture rather than sharing one.
    std::function<std::unique_ptr<BmpImage>()> picture;
    // When true, the test hands CheckLoss a striped mask of the picture's size; otherwise no mask.
    bool withMask;
    // The expected sentences in order; an empty list means the conversion must be exact.
    std::vector<std::string> warnings;
};

std::ostream& operator<<(std::ostream& out, const LossCase& c) {
    return out << c.label;
}

// 16 x 8, 24 bits: column 0 (1, 1, 1) (dark: black, 1.7 away), column 1 (2, 0, 0) (lit:
// red or white), column 2 (255, 128, 0), the rest pure black or white by row parity.
std::unique_ptr<BmpImage> MixedPicture() {
    // 16 x 8 at 24 bits with no palette; 3 odd columns times 8 rows gives the 24 inexact pixels
    // the cases count.
    return test::MakeBmpImage(16, 8, 24, {}, [](int x, int y) -> uint32_t {
        if (x == 0) return 0x010101;
        if (x == 1) return 0x020000;
        if (x == 2) return 0xFF8000;
        return y % 2 ? 0xFFFFFF : 0;
    });
}

const LossCase kLossCases[] = {
    {"OneColour",
     FMT_MZ2200_1,
     FileKind::ASM,
     MixedPicture,
     false,
     // (1,1,1) to black: 1.7; (2,0,0) to white: |(253,255,255)| = 441; (255,128,0) to white:
     // |(0,127,255)| = 285.
     {"24 pixels have no exact match in the black and white of MZ-2200 1 色 (largest "
      "difference: 441)"}},
    {"BluePlane",
     FMT_MZ2200_1_BASIC,
     FileKind::BAS,
     MixedPicture,
     false,
     // (2,0,0) and (255,128,0) have no blue: black, |(255,128,0)| = 285.
     {"24 pixels have no exact match in the black and white of MZ-2200 1 色 BASIC用 "
      "(largest difference: 285)"}},
    {"EightColours",
     FMT_MZ2200_8_BASIC,
     FileKind::BAS,
     MixedPicture,
     false,
     // (2,0,0) to red: 253; (255,128,0) to yellow: 127.
     {"24 pixels have no exact match in the 8 colours of MZ-2200 8 色 BASIC用 (largest "
      "difference: 253)"}},
    {"RowsLeftOut",
     FMT_MZ2200_8_16X2,
     FileKind::ASM,
     [] {
         // Palette index 1 is 0x0000FF, pure blue, which the 8 colours hold, so the dropped rows
         // give the only warning.
         return test::MakeBmpImage(16, 11, 4, {0, 0xFF}, [](int, int) { return 1u; });
     },
     false,
     // Rows 1-3, 5-7 and 9-10 of the 11.
     {"8 rows are not converted: MZ-2200 8 色 16x2 keeps rows 0 and 4 of every 8"}},
    {"StripRows",
     FMT_MZ2200_1_NX4,
     FileKind::ASM,
     [] {
         // Alternating black and white columns are exact in one colour, so only the 4 dropped rows
         // are reported.
         return test::MakeBmpImage(16, 8, 1, {0, 0xFFFFFF}, [](int x, int) { return x % 2u; });
     },
     false,
     {"4 rows are not converted: MZ-2200 1 色 Nx4 keeps rows 0, 2, 4 and 6 of every 8"}},
    {"ExactWholePicture",
     FMT_MZ2200_8,
     FileKind::ASM,
     [] {
         // Black, red and cyan are all among the 8 colours, 16 x 8 fits the layout whole, and the
         // ASM kind keeps the mask, so nothing is lost.
         return test::MakeBmpImage(16, 8, 8, {0, 0xFF0000, 0x00FFFF},
                                   [](int x, int) { return x % 3u; });
     },
     true,
     {}},
    {"MaskLeftOut",
     FMT_MZ2200_8,
     FileKind::BIN,
     [] { return test::MakeBmpImage(16, 8, 24, {}, [](int, int) { return 0xFFFFFFu; }); },
     true,
     {"the mask is not converted: MZ-2200 8 色 stores a mask in the ASM kind only"}},
    {"Picross",
     FMT_PICROSS,
     FileKind::C,
     // Cells 0, 1, 2, 0: (7,7,7) is a 0 cell: black, 12 away; (8,0,0) a 1 cell: white,
     // |(247,255,255)| = 437.
     [] {
         // Indexes run 0, 1, 2, 0 across the 4 dots, so the two dark entries give 3 inexact pixels
         // and white is exact.
         return test::MakeBmpImage(4, 1, 4, {0x070707, 0x080000, 0xFFFFFF},
                                   [](int x, int) { return x % 3u; });
     },
     false,
     {"3 pixels have no exact match in the black and white of ピクロス用データ (largest "
      "difference: 437)"}},
    {"Gsave256",
     FMT_MZ2500_256,
     FileKind::BIN,
     // (31,31,63) is code 0: black, |(31,31,63)| = 77; 0xFF8000: code F8h+... green 80h
     // keeps 100b (widened 92h), red FFh, blue 0: |(0, 14, 0)| = 14.
     [] {
         // Dot 1 is the orange 0xFF8000 and dot 0 the dark blue 0x1F1F3F; the larger difference,
         // 77, comes from dot 0.
         return test::MakeBmpImage(2, 1, 24, {},
                                   [](int x, int) { return x ? 0xFF8000u : 0x1F1F3Fu; });
     },
     false,
     {"2 pixels have no exact match in the 256 colour codes of MZ-2500 GSAVE 256 色 (largest "
      "difference: 77)"}},
    {"Gsave16",
     FMT_MZ2500_16,
     FileKind::BIN,
     // 20 wide: 4 columns cut. Index 17 on row 0, x 10-19, 6 of them converted. Entry 1
     // (0x123456) keeps 0x113355: |(1,1,1)| = 2; entry 0 black is exact.
     [] {
         // A 32-entry palette, so index 17 is valid in the 8-bit source but outside the 4 bits
         // GSAVE keeps.
         std::vector<uint32_t> palette(32, 0);
         palette[1] = 0x123456;
         // Indexes 17 fall on row 0 from x 10 to 19; only x 10 to 15 lie in the 16 converted
         // columns, giving 6.
         return test::MakeBmpImage(20, 2, 8, palette,
                                   [](int x, int y) { return y == 0 && x >= 10 ? 17u : x % 2u; });
     },
     false,
     {"the last 4 columns are not converted: width 20 is not a multiple of 8",
      "6 pixels use colour indexes above 15, which MZ-2500 GSAVE 16 色 stores in 4 bits",
      "1 of the picture's colours has no exact match in the MZ-2500 palette (largest "
      "difference: 2)"}},
};

class MzLossTest : public testing::TestWithParam<LossCase> {};

TEST_P(MzLossTest, SaysWhatTheConversionDrops) {
    const std::unique_ptr<BmpImage> picture = GetParam().picture();
    // A column-striped 24-bit mask of the picture's size, built for every case but only passed
    // when withMask is set.
    const std::unique_ptr<BmpImage> mask =
        test::MakeBmpImage(picture->Width(), picture->Height(), 24, {},
                           [](int x, int) { return x % 2 ? 0xFFFFFFu : 0u; });
    // The check takes the format entry, the kind, the picture and an optional mask pointer, and
    // gathers its sentences in the report.
    const CLossReport report = CheckLoss({*FindFormat(GetParam().format), GetParam().kind, *picture,
                                          GetParam().withMask ? mask.get() : nullptr});
    EXPECT_EQ(report.Warnings(), GetParam().warnings);
}

INSTANTIATE_TEST_SUITE_P(Pictures, MzLossTest, testing::ValuesIn(kLossCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace pixmill
