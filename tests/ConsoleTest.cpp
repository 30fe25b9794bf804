// What all the console and board formats share: the C source compiles and holds exactly
// the binary kind's bytes, a cancelled run leaves no file of its own, and pictures the
// formats cannot take are refused with the reason.
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <map>

#include "BmpFixture.h"
#include "CHarness.h"
#include "ConvertFixture.h"
#include "DocFixture.h"
#include "TestFiles.h"
#include "base/FormatTable.h"

namespace pixmill {
namespace {

using test::ConvertPicture;
using test::MakeBmpFile;
using test::ReadFileBytes;
using test::TempDir;

using test::kBin;
using test::kC;

// One pixel row of an 8 x 8 character whose other rows are index 0: its bytes stand at
// that row's place and every other byte is 0. Every index has a colour-table entry.
struct RowCase {
    ConvertFormat format;
    int bits;                       // of the picture
    int row;                        // which pixel row of the character
    std::vector<uint32_t> indexes;  // its pixels
    std::vector<uint8_t> bytes;     // what that row becomes
};

class CharacterRowTest : public testing::TestWithParam<RowCase> {};

TEST_P(CharacterRowTest, RowBytes) {
    const RowCase& c = GetParam();
    const auto converted = ConvertPicture(
        MakeBmpFile(
            8, 8, c.bits, std::vector<uint32_t>(size_t{1} << c.bits, 0xFFFFFF),
            [&](int x, int y) { return y == c.row ? c.indexes[static_cast<size_t>(x)] : 0u; }),
        c.format, kBin);
    ASSERT_EQ(converted.result.outcome, ConversionOutcome::Succeeded) << converted.result.message;
    std::vector<uint8_t> expected(8 * c.bytes.size(), 0);
    std::copy(c.bytes.begin(), c.bytes.end(),
              expected.begin() + static_cast<std::ptrdiff_t>(c.row) * std::ssize(c.bytes));
    EXPECT_EQ(converted.Bytes("out.bin"), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CharacterRowTest,
    testing::Values(
        // Plane 0 then plane 1, leftmost pixel in bit 7.
        RowCase{FMT_GB_4, 4, 2, {3, 0, 0, 0, 0, 0, 0, 1}, {0x81, 0x80}},
        RowCase{FMT_GB_4, 4, 2, {6, 6, 6, 6, 6, 6, 6, 6}, {0x00, 0xFF}},   // 0110: plane 1 only
        RowCase{FMT_GB_4, 4, 2, {1, 5, 9, 13, 0, 0, 0, 0}, {0xF0, 0x00}},  // bits above 1 ignored
        RowCase{FMT_WS_4, 4, 2, {3, 0, 0, 0, 0, 0, 0, 1}, {0x81, 0x80}},
        RowCase{FMT_WS_16_PLANE, 4, 2, {15, 0, 0, 0, 0, 0, 0, 8}, {0x80, 0x80, 0x80, 0x81}},
        RowCase{FMT_WS_16_PLANE, 4, 2, {1, 2, 4, 8, 0, 0, 0, 0}, {0x80, 0x40, 0x20, 0x10}},
        // Left pixel in the high nibble.
        RowCase{FMT_WS_16_PACKED, 4, 2, {1, 2, 3, 4, 5, 6, 7, 8}, {0x12, 0x34, 0x56, 0x78}},
        RowCase{FMT_WS_16_PACKED, 4, 2, {15, 0, 0, 9, 10, 11, 12, 13}, {0xF0, 0x09, 0xAB, 0xCD}},
        // Left pixel in the low nibble: the opposite of the WS packed pixels.
        RowCase{FMT_GBA_16, 4, 5, {1, 2, 3, 4, 5, 6, 7, 8}, {0x21, 0x43, 0x65, 0x87}},
        RowCase{FMT_GBA_16, 4, 5, {15, 0, 0, 15, 9, 10, 11, 12}, {0x0F, 0xF0, 0xA9, 0xCB}},
        RowCase{FMT_GBA_256,
                8,
                5,
                {0, 1, 127, 128, 200, 255, 16, 17},
                {0, 1, 127, 128, 200, 255, 16, 17}},
        RowCase{FMT_GBA_256, 4, 5, {15, 14, 0, 1, 2, 3, 4, 5}, {15, 14, 0, 1, 2, 3, 4, 5}}));

// The arrays are dumped in the host's byte order, and the binary files are little-endian.
static_assert(std::endian::native == std::endian::little);

// How a C array's bytes relate to a file of the binary kind.
enum class Relation {
    Same,           // the array's bytes are the file's bytes
    BytesAsShorts,  // element i (unsigned short) is byte i of the file; the rest are 0
};

struct ArrayFile {
    const char* array;
    const char* file;
    Relation relation;
};

struct CBinaryCase {
    ConvertFormat format;
    int bits;   // of the picture
    bool mask;  // converted with a mask
    std::vector<ArrayFile> arrays;
};

void PrintTo(const CBinaryCase& c, std::ostream* os) {
    *os << FindFormat(c.format)->shortName;
}

// 21 x 13: two characters across and one down with pixels left over, an odd width for the
// pixel pairs of PS2 16 colours, and a line per row for the boards.
constexpr int kWidth = 21;
constexpr int kHeight = 13;

uint32_t Scramble(uint32_t n) {
    n = (n ^ 0x5A5A5A5Au) * 0x9E3779B1u;
    return n ^ (n >> 15);
}

std::vector<uint8_t> Picture(int bits) {
    std::vector<uint32_t> palette;
    if (bits < 16) {
        for (uint32_t i = 0; i < (1u << bits); ++i) {
            palette.push_back(i % 7 == 0 ? 0 : Scramble(i) & 0xFFFFFF);  // some black
        }
    }
    return MakeBmpFile(kWidth, kHeight, bits, palette, [bits](int x, int y) {
        const uint32_t n = Scramble(static_cast<uint32_t>(y * kWidth + x));
        if (bits < 16) return n % (1u << bits);
        if (n % 5 == 0) return 0u;
        return bits == 32 ? n : n & 0xFFFFFF;
    });
}

std::vector<uint8_t> Mask() {
    // Smaller than the picture, with grey levels including 0.
    return MakeBmpFile(15, 9, 24, {}, [](int x, int y) {
        return 0x010101u * ((Scramble(static_cast<uint32_t>(x + 31 * y)) % 3) * 0x7F);
    });
}

class CAgainstBinaryTest : public testing::TestWithParam<CBinaryCase> {};

TEST_P(CAgainstBinaryTest, CompiledArraysHoldTheBinaryFiles) {
    const CBinaryCase& c = GetParam();
    const std::vector<uint8_t> picture = Picture(c.bits);
    const std::vector<uint8_t> mask = c.mask ? Mask() : std::vector<uint8_t>{};
    const auto text = ConvertPicture(picture, c.format, kC, mask);
    const auto binary = ConvertPicture(picture, c.format, kBin, mask);
    ASSERT_EQ(text.result.outcome, ConversionOutcome::Succeeded) << text.result.message;
    ASSERT_EQ(binary.result.outcome, ConversionOutcome::Succeeded) << binary.result.message;
    EXPECT_EQ(binary.files.size(), c.arrays.size());  // a file for each array, no other

    TempDir dir;
    test::WriteFileBytes(dir.Path() / "out.c", text.Bytes("out.c"));
    std::vector<std::string> names;
    for (const ArrayFile& array : c.arrays) {
        names.push_back(array.array);
    }
    const test::ArrayBytes arrays = test::CompileAndDumpArrays(dir.Path() / "out.c", names);
    for (const ArrayFile& array : c.arrays) {
        ASSERT_TRUE(arrays.contains(array.array)) << array.array;
        const std::vector<uint8_t>& dumped = arrays.at(array.array);
        const std::vector<uint8_t>& file = binary.Bytes(array.file);
        if (array.relation == Relation::Same) {
            EXPECT_EQ(dumped, file) << array.array;
            continue;
        }
        // Declared as width x height unsigned shorts, whatever number of bytes it holds.
        ASSERT_EQ(dumped.size(), 2u * kWidth * kHeight) << array.array;
        for (size_t i = 0; i < kWidth * kHeight; ++i) {
            const unsigned element = dumped[2 * i] | dumped[2 * i + 1] << 8;
            ASSERT_EQ(element, i < file.size() ? file[i] : 0u) << array.array << "[" << i << "]";
        }
    }
}

constexpr Relation kSame = Relation::Same;

INSTANTIATE_TEST_SUITE_P(
    Formats, CAgainstBinaryTest,
    testing::Values(
        // Character formats: the palette words and the character bytes, as they are.
        CBinaryCase{FMT_GB_4, 4, false, {{"Palet", "out.pal", kSame}, {"pic", "out.bin", kSame}}},
        CBinaryCase{FMT_WS_4, 4, false, {{"Palet", "out.pal", kSame}, {"pic", "out.bin", kSame}}},
        CBinaryCase{
            FMT_WS_16_PLANE, 4, false, {{"Palet", "out.pal", kSame}, {"pic", "out.bin", kSame}}},
        CBinaryCase{
            FMT_WS_16_PACKED, 4, false, {{"Palet", "out.pal", kSame}, {"pic", "out.bin", kSame}}},
        CBinaryCase{FMT_GBA_16, 4, false, {{"Palet", "out.pal", kSame}, {"pic", "out.bin", kSame}}},
        CBinaryCase{
            FMT_GBA_256, 8, false, {{"Palet", "out.pal", kSame}, {"pic", "out.bin", kSame}}},
        // Colour words, low byte first in both.
        CBinaryCase{FMT_GBA_32768, 24, false, {{"pic", "out.bin", kSame}}},
        // The pixel bytes stand in an unsigned short array of width x height elements.
        CBinaryCase{FMT_PS2_16,
                    4,
                    false,
                    {{"Palet16", "out.p16", kSame},
                     {"Palet32", "out.p32", kSame},
                     {"pic", "out.bin", Relation::BytesAsShorts}}},
        CBinaryCase{FMT_PS2_256,
                    8,
                    false,
                    {{"Palet16", "out.p16", kSame},
                     {"Palet32", "out.p32", kSame},
                     {"pic", "out.bin", Relation::BytesAsShorts}}},
        CBinaryCase{FMT_PS2_32768, 24, true, {{"pic", "out.bin", kSame}}},
        CBinaryCase{FMT_PS2_FULL, 32, true, {{"pic", "out.bin", kSame}}},
        CBinaryCase{FMT_TINYSCREEN_256, 8, false, {{"pic", "out.bin", kSame}}},
        // The text shows the byte-swapped word and the file holds the word high byte first:
        // the same bytes on a little-endian host.
        CBinaryCase{FMT_TINYSCREEN_65536, 24, false, {{"pic", "out.bin", kSame}}},
        CBinaryCase{FMT_PYBADGE_65536, 4, false, {{"pic", "out.bin", kSame}}}),
    [](const testing::TestParamInfo<CBinaryCase>& info) {
        std::string name(FindFormat(info.param.format)->shortName);
        std::erase(name, '-');
        return name;
    });

const ConvertFormat kOurFormats[] = {
    FMT_GB_4,     FMT_WS_4,           FMT_WS_16_PLANE,      FMT_WS_16_PACKED,  FMT_GBA_16,
    FMT_GBA_256,  FMT_GBA_32768,      FMT_PS2_16,           FMT_PS2_256,       FMT_PS2_32768,
    FMT_PS2_FULL, FMT_TINYSCREEN_256, FMT_TINYSCREEN_65536, FMT_PYBADGE_65536,
};

// A cancel after the first row leaves the folder as it was: older outputs (the main file
// and every side file a format writes) are neither replaced nor removed, and none of the
// run's own files appear, whichever the kind.
TEST(ConsoleCancelTest, LeavesEveryOlderFileAsItWas) {
    for (const ConvertFormat format : kOurFormats) {
        for (const int kind : {kBin, kC}) {
            TempDir dir;
            const std::string main = "out" + std::string(ExtensionFor(*FindFormat(format), kind));
            std::map<std::string, std::vector<uint8_t>> before;
            for (const std::string& name :
                 {main, std::string("out.pal"), std::string("out.p16"), std::string("out.p32")}) {
                before[name] = {'o', 'l', 'd'};
                test::WriteFileBytes(dir.Path() / name, before[name]);
            }
            CPIXMILLDoc doc;
            const int bits = FindFormat(format)->IsOfferedFor(4) ? 4 : 8;
            ASSERT_TRUE(test::LoadBytes(doc,
                                        MakeBmpFile(64, 64, bits, std::vector<uint32_t>(16, 0xFF),
                                                    [](int x, int) { return uint32_t(x % 16); }),
                                        "pic.bmp"));
            doc.SetUnitCallback([&doc](uint64_t done, uint64_t) {
                if (done == 1) doc.RequestCancel();
            });
            EXPECT_EQ(test::RunConversion(doc, dir.File(main), format, kind).outcome,
                      ConversionOutcome::Cancelled);
            std::map<std::string, std::vector<uint8_t>> after;
            for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
                after[entry.path().filename().string()] = ReadFileBytes(entry.path());
            }
            EXPECT_EQ(after, before) << FindFormat(format)->shortName << " kind " << kind;
        }
    }
}

struct RefusalCase {
    ConvertFormat format;
    int width;
    int height;
    int bits;
    std::string message;
};

class ConsoleRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(ConsoleRefusalTest, RefusedInBothKindsWithoutAFile) {
    const RefusalCase& c = GetParam();
    const std::vector<uint32_t> palette =
        c.bits < 16 ? std::vector<uint32_t>{0, 0xFFFFFF} : std::vector<uint32_t>{};
    const auto picture =
        MakeBmpFile(c.width, c.height, c.bits, palette, [](int x, int) { return uint32_t(x % 2); });
    for (const int kind : {kBin, kC}) {
        const auto converted = ConvertPicture(picture, c.format, kind);
        EXPECT_EQ(converted.result.outcome, ConversionOutcome::Failed);
        EXPECT_EQ(converted.result.message, c.message);
        EXPECT_TRUE(converted.files.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, ConsoleRefusalTest,
    testing::Values(
        // Formats of colour indexes and palettes need a colour table.
        RefusalCase{FMT_GB_4, 16, 16, 24,
                    "pic.bmp: the picture has 24 bits per pixel and no colour table; GB 4 色 "
                    "writes colour indexes and a palette, so it needs a picture of 1, 4 or 8 bits"},
        RefusalCase{FMT_FC_4, 16, 16, 24,
                    "pic.bmp: the picture has 24 bits per pixel and no colour table; FC 4 色 "
                    "writes colour indexes and a palette, so it needs a picture of 1, 4 or 8 bits"},
        RefusalCase{FMT_PS2_256, 16, 16, 32,
                    "pic.bmp: the picture has 32 bits per pixel and no colour table; PS2 256 色 "
                    "writes colour indexes and a palette, so it needs a picture of 1, 4 or 8 bits"},
        // No whole character, or no pixel pair: the data would be empty.
        RefusalCase{FMT_WS_16_PLANE, 16, 7, 4,
                    "pic.bmp: the picture is 16 x 7 dots, smaller than one 8 x 8 character; WS 16 "
                    "色プレーン would hold no data"},
        RefusalCase{FMT_GBA_256, 1, 1, 8,
                    "pic.bmp: the picture is 1 x 1 dots, smaller than one 8 x 8 character; "
                    "GBA/NDS 256 色 would hold no data"},
        RefusalCase{FMT_PS2_16, 1, 9, 4,
                    "pic.bmp: the picture is 1 x 9 dots, smaller than one 2 x 1 pixel pair; PS2 "
                    "16 色 would hold no data"}));

// Pictures of other depths than a format is meant for still convert when they have a
// colour table: a 1-bit picture in 4 colours, an 8-bit one (its low bits) in 16.
TEST(ConsoleDepthTest, OtherIndexedDepthsConvert) {
    const auto oneBit =
        MakeBmpFile(8, 8, 1, {0, 0xFFFFFF}, [](int x, int) { return uint32_t(x % 2); });
    EXPECT_EQ(ConvertPicture(oneBit, FMT_GB_4, kBin).Bytes("out.bin"),
              (std::vector<uint8_t>{0x55, 0, 0x55, 0, 0x55, 0, 0x55, 0, 0x55, 0, 0x55, 0, 0x55, 0,
                                    0x55, 0}));
    const auto eightBit =
        MakeBmpFile(8, 8, 8, {0, 0xFFFFFF}, [](int x, int) { return x == 0 ? 0x35u : 0u; });
    const auto packed = ConvertPicture(eightBit, FMT_WS_16_PACKED, kBin);
    ASSERT_EQ(packed.Bytes("out.bin").size(), 32u);
    EXPECT_EQ(packed.Bytes("out.bin")[0], 0x50);  // the low 4 bits of 0x35
}

}  // namespace
}  // namespace pixmill
