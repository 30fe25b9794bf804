// Every MZ-2200 assembler output assembled by a real Z80 assembler (pasmo): the source must
// assemble without an error, and the words it assembles to must be the plane words worked
// out here from the picture itself, dot by dot, in the order of each layout; for the
// eight-colour format 25 the blue, red and green blocks must also equal the binary plane
// files whenever rows are whole words.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "BmpFixture.h"
#include "ConvertFixture.h"
#include "DocFixture.h"
#include "TestFiles.h"
#include "Z80Harness.h"
#include "base/FormatTable.h"
#include "picture/DibAccess.h"

namespace pixmill {
namespace {

using test::TempDir;
using Bytes = std::vector<uint8_t>;

// The planes, from the rules: a component counts when it is greater than 1; a dot is lit
// when any of its components counts.
enum class Plane { Lit, Blue, Red, Green };

// One threshold for every component: 0 and 1 leave a plane dark, while 2 and up light it, so the
// pictures' components 1 and 2 fall on either side of it.
bool Counts(uint32_t component) {
    return component > 1;
}

// Reads rgb as 0xRRGGBB. For 0x010200, green 2 counts and red 1 does not, so the dot is lit and in
// the green plane, but not in red or blue.
bool InPlane(uint32_t rgb, Plane plane) {
    const uint32_t blue = rgb & 0xFF;
    const uint32_t green = (rgb >> 8) & 0xFF;
    const uint32_t red = (rgb >> 16) & 0xFF;
    switch (plane) {
        case Plane::Lit:
            return Counts(red) || Counts(green) || Counts(blue);
        case Plane::Blue:
            return Counts(blue);
        case Plane::Red:
            return Counts(red);
        case Plane::Green:
            return Counts(green);
    }
    return false;
}

// The word of dots x0 .. x0 + 15 of row y, leftmost dot in bit 0; dots outside are dark.
uint16_t Word(const CDibAccess& dib, int x0, int y, Plane plane) {
    unsigned word = 0;
    for (int i = 0; i < 16; ++i) {
        // Bit i takes dot x0 + i, so the word for x0 = 16 covers dots 16 to 31, with dot 16 in bit
        // 0.
        if (InPlane(dib.GetPixel(x0 + i, y, false), plane)) word |= 1u << i;
    }
    return static_cast<uint16_t>(word);
}

// Low byte first, as the Z80 stores a DW word: 0x1234 becomes 0x34, 0x12.
void Put(Bytes& bytes, uint16_t word) {
    bytes.push_back(static_cast<uint8_t>(word));
    bytes.push_back(static_cast<uint8_t>(word >> 8));
}

// Words per row, rounded up: width 33 gives 3, the third holding only dot 32.
int Columns(const CDibAccess& dib) {
    return (dib.Width() + 15) / 16;
}

// Eight-row bands, rounded up: height 13 gives 2, and rows 13 to 15 of the second band lie below
// the picture.
int CellRows(const CDibAccess& dib) {
    return (dib.Height() + 7) / 8;
}

// Every row from the top, every word of it.
Bytes WholeWords(const CDibAccess& dib, Plane plane) {
    Bytes bytes;
    for (int y = 0; y < dib.Height(); ++y) {
        for (int k = 0; k < Columns(dib); ++k) {
            Put(bytes, Word(dib, 16 * k, y, plane));
        }
    }
    return bytes;
}

// Character after character; in each, a line of words per plane.
Bytes CharacterWords(const CDibAccess& dib, const std::vector<int>& rows,
                     const std::vector<Plane>& planes) {
    // Cells are 16 dots wide and 8 rows high, taken band by band from the top. Within a cell, all
    // chosen rows of one plane come before the next plane: the 16X2 rows 0 and 4 give 2 words per
    // plane, 6 per cell with three planes.
    Bytes bytes;
    for (int r = 0; r < CellRows(dib); ++r) {
        for (int c = 0; c < Columns(dib); ++c) {
            for (const Plane plane : planes) {
                for (const int row : rows) {
                    Put(bytes, Word(dib, 16 * c, 8 * r + row, plane));
                }
            }
        }
    }
    return bytes;
}

// Strip after strip; its words column by column (rows 0, 2, 4, 6 of each), cut into
// groups of 16, each group a line per plane.
Bytes StripWords(const CDibAccess& dib, const std::vector<Plane>& planes) {
    // For 64 dots, 4 columns of 4 rows give 16 words per plane in a single group: 16 blue, then 16
    // red, then 16 green. For 33 dots, 3 columns give one shorter group of 12.
    Bytes bytes;
    for (int s = 0; s < CellRows(dib); ++s) {
        std::vector<std::vector<uint16_t>> strip(planes.size());
        for (size_t p = 0; p < planes.size(); ++p) {
            for (int k = 0; k < Columns(dib); ++k) {
                for (const int row : {0, 2, 4, 6}) {
                    strip[p].push_back(Word(dib, 16 * k, 8 * s + row, planes[p]));
                }
            }
        }
        // Every plane holds as many words as the first, so strip[0] sets the group bounds for all
        // of them.
        for (size_t first = 0; first < strip[0].size(); first += 16) {
            for (const std::vector<uint16_t>& words : strip) {
                // std::min trims the last group when the word count is not a multiple of 16.
                for (size_t i = first; i < std::min(first + 16, words.size()); ++i) {
                    Put(bytes, words[i]);
                }
            }
        }
    }
    return bytes;
}

const std::vector<Plane> kLit = {Plane::Lit};
const std::vector<Plane> kColors = {Plane::Blue, Plane::Red, Plane::Green};

// A format without a listed layout records a failure and expects nothing, so such a case cannot
// pass.
Bytes ExpectedWords(ConvertFormat format, const CDibAccess& dib) {
    switch (format) {
        case FMT_MZ2200_1:
            return WholeWords(dib, Plane::Lit);
        case FMT_MZ2200_1_16X2:
            return CharacterWords(dib, {0, 4}, kLit);
        case FMT_MZ2200_1_16X4:
            return CharacterWords(dib, {0, 2, 4, 6}, kLit);
        case FMT_MZ2200_1_16X8:
            return CharacterWords(dib, {0, 1, 2, 3, 4, 5, 6, 7}, kLit);
        case FMT_MZ2200_1_NX4:
            return StripWords(dib, kLit);
        case FMT_MZ2200_8_16X2:
            return CharacterWords(dib, {0, 4}, kColors);
        case FMT_MZ2200_8_16X4:
            return CharacterWords(dib, {0, 2, 4, 6}, kColors);
        case FMT_MZ2200_8_16X8:
            return CharacterWords(dib, {0, 1, 2, 3, 4, 5, 6, 7}, kColors);
        case FMT_MZ2200_8_NX4:
            return StripWords(dib, kColors);
        default:
            ADD_FAILURE() << "no layout for format " << format;
            return {};
    }
}

// Pictures of awkward sizes and depths, with components 0, 1, 2 and 255 so that the
// threshold shows.
struct Picture {
    const char* name;
    int width;
    int height;
    int bits;
};

// Picks one of six values from a mix of position and salt; the salt sets the red, green and blue
// choices apart. At (1, 0) with salt 0, the index is 7 % 6 = 1, giving component 1.
uint32_t Component(int x, int y, int salt) {
    const uint32_t values[] = {0, 1, 2, 255, 0x80, 0};
    return values[static_cast<unsigned>(x * 7 + y * 5 + salt * 3 + (x * y) % 11) % 6];
}

// 24-bit pictures colour each dot directly. The others get a palette of 2^bits entries built the
// same way and index it with a repeating pattern, so the 1-bit picture uses two colours.
std::vector<uint8_t> MakePicture(const Picture& picture) {
    if (picture.bits == 24) {
        return test::MakeBmpFile(picture.width, picture.height, 24, {}, [](int x, int y) {
            return Component(x, y, 0) << 16 | Component(x, y, 1) << 8 | Component(x, y, 2);
        });
    }
    std::vector<uint32_t> palette;
    for (int i = 0; i < (1 << picture.bits); ++i) {
        palette.push_back(Component(i, 1, 0) << 16 | Component(i, 2, 1) << 8 | Component(i, 3, 2));
    }
    return test::MakeBmpFile(
        picture.width, picture.height, picture.bits, palette, [&picture](int x, int y) {
            return static_cast<uint32_t>(x * 3 + y * 7 + x / 5) % (1u << picture.bits);
        });
}

// Widths 1, 17, 20 and 33 leave part of a word, every height but 16 leaves part of a cell, and
// depths 1, 4, 8 and 24 cover both palette and direct colour.
const Picture kPictures[] = {
    {"1x1", 1, 1, 24},    {"20x10", 20, 10, 24}, {"33x13", 33, 13, 4},
    {"64x16", 64, 16, 8}, {"17x9", 17, 9, 1},    {"48x25", 48, 25, 24},
};

struct AssemblerCase {
    ConvertFormat format;
    Picture picture;
};

// Lets gtest print a failing case by format short name and picture rather than as raw bytes.
void PrintTo(const AssemblerCase& c, std::ostream* os) {
    *os << FindFormat(c.format)->shortName << " on " << c.picture.name << " at " << c.picture.bits
        << " bits";
}

// Nine formats over six pictures: 54 cases.
std::vector<AssemblerCase> AllCases() {
    std::vector<AssemblerCase> cases;
    for (const ConvertFormat format :
         {FMT_MZ2200_1, FMT_MZ2200_1_16X2, FMT_MZ2200_1_16X4, FMT_MZ2200_1_16X8, FMT_MZ2200_1_NX4,
          FMT_MZ2200_8_16X2, FMT_MZ2200_8_16X4, FMT_MZ2200_8_16X8, FMT_MZ2200_8_NX4}) {
        for (const Picture& picture : kPictures) {
            cases.push_back({format, picture});
        }
    }
    return cases;
}

// gtest parameter names may hold only letters, digits and underscores, so the hyphens of the short
// names become underscores.
std::string CaseName(const testing::TestParamInfo<AssemblerCase>& info) {
    std::string name =
        std::string(FindFormat(info.param.format)->shortName) + "_" + info.param.picture.name;
    for (char& c : name) {
        if (c == '-') c = '_';
    }
    return name;
}

class Z80AssemblerTest : public testing::TestWithParam<AssemblerCase> {};

// The expected words come from the document's bitmap after loading, the same dots the converter
// read, not from the BMP bytes.
TEST_P(Z80AssemblerTest, AssemblesToThePictureWords) {
    const AssemblerCase& c = GetParam();
    CPIXMILLDoc doc;
    ASSERT_TRUE(test::LoadBytes(doc, MakePicture(c.picture), "pic.bmp"));
    TempDir dir;
    const auto result = test::RunConversion(doc, dir.File("pic.asm"), c.format, 0);
    ASSERT_EQ(result.outcome, ConversionOutcome::Succeeded) << result.message;
    // The result holds the assembled bytes and tests false when the source does not assemble.
    const auto assembled = test::AssembleWithPasmo(dir.File("pic.asm"));
    ASSERT_TRUE(assembled);
    CDibAccess dib;
    dib.Attach(doc.GetBitmap());
    EXPECT_EQ(*assembled, ExpectedWords(c.format, dib));
}

INSTANTIATE_TEST_SUITE_P(Layouts, Z80AssemblerTest, testing::ValuesIn(AllCases()), CaseName);

// Format 25: the optional mask block, then blue, red and green, each over the whole picture.
struct EightColorCase {
    // When set, mask is a second picture loaded as the document's mask; its size may differ from
    // the picture's.
    const char* name;
    Picture picture;
    std::optional<Picture> mask;
};

void PrintTo(const EightColorCase& c, std::ostream* os) {
    *os << c.name;
}

class Z80EightColorTest : public testing::TestWithParam<EightColorCase> {};

using test::kBin;
// Kind 2 selects FMT_MZ2200_8's assembler output, while kBin selects its binary plane files.
constexpr int kAsm = 2;

TEST_P(Z80EightColorTest, BlocksAreThePlanesAndTheBinaryFiles) {
    const EightColorCase& c = GetParam();
    CPIXMILLDoc doc;
    ASSERT_TRUE(test::LoadBytes(doc, MakePicture(c.picture), "pic.bmp"));
    // Loading with SetShow(1) fills the mask that GetMask returns below; SetShow(0) switches back
    // before converting.
    if (c.mask) {
        doc.SetShow(1);
        ASSERT_TRUE(test::LoadBytes(doc, MakePicture(*c.mask), "mask.bmp"));
        doc.SetShow(0);
    }
    TempDir dir;
    ASSERT_EQ(test::RunConversion(doc, dir.File("pic.asm"), FMT_MZ2200_8, kAsm).outcome,
              ConversionOutcome::Succeeded);
    const auto assembled = test::AssembleWithPasmo(dir.File("pic.asm"));
    ASSERT_TRUE(assembled);

    CDibAccess picture;
    picture.Attach(doc.GetBitmap());
    Bytes expected;
    if (c.mask) {
        CDibAccess mask;
        mask.Attach(doc.GetMask());
        // The mask block covers the mask's own size: MaskOfAnotherSize has 20 dots by 7 rows,
        // which gives 2 words by 7 rows, 28 bytes.
        expected = WholeWords(mask, Plane::Lit);
    }
    // Zero without a mask. It skips the mask block when the planes are cut out below.
    const size_t maskSize = expected.size();
    for (const Plane plane : kColors) {
        const Bytes block = WholeWords(picture, plane);
        expected.insert(expected.end(), block.begin(), block.end());
    }
    ASSERT_EQ(*assembled, expected);

    // The binary plane files are compared only when each row is whole words, so widths 20 and 1
    // stop here.
    if (c.picture.width % 16 != 0) return;
    ASSERT_EQ(test::RunConversion(doc, dir.File("pic.bin"), FMT_MZ2200_8, kBin).outcome,
              ConversionOutcome::Succeeded);
    // The rest splits into three equal blocks: for NoMask, 4 words by 16 rows, 128 bytes each.
    const size_t planeSize = (assembled->size() - maskSize) / 3;
    for (size_t p = 0; p < 3; ++p) {
        const auto block =
            assembled->begin() + static_cast<std::ptrdiff_t>(maskSize + p * planeSize);
        // The binary run writes one file per plane, picB.bin, picR.bin and picG.bin, in the same
        // order as the blocks.
        const Bytes file = test::ReadFileBytes(dir.File(std::string("pic") + "BRG"[p] + ".bin"));
        EXPECT_EQ(Bytes(block, block + static_cast<std::ptrdiff_t>(planeSize)), file) << "plane "
                                                                                      << "BRG"[p];
    }
}

// The cases cover no mask, a mask of the same or of another size, a width that is not whole words,
// and a single dot.
INSTANTIATE_TEST_SUITE_P(
    Blocks, Z80EightColorTest,
    testing::Values(EightColorCase{"NoMask", {"", 64, 16, 8}, std::nullopt},
                    EightColorCase{"MaskOfTheSameSize", {"", 32, 5, 24}, Picture{"", 32, 5, 24}},
                    EightColorCase{"MaskOfAnotherSize", {"", 48, 3, 4}, Picture{"", 20, 7, 24}},
                    EightColorCase{"AwkwardWidth", {"", 20, 10, 24}, std::nullopt},
                    EightColorCase{"OneDot", {"", 1, 1, 24}, Picture{"", 1, 1, 24}}),
    [](const testing::TestParamInfo<EightColorCase>& info) {
        return std::string(info.param.name);
    });

// A data name that is no assembler text (Japanese, a semicolon, quotes) stays in its
// comment line.
TEST(Z80AssemblerTest, DataNamesStayInTheirComment) {
    CPIXMILLDoc doc;
    // The file name becomes the data name; its semicolon and quotes would read as a comment and a
    // string if they stood outside the comment line.
    ASSERT_TRUE(test::LoadBytes(doc, MakePicture({"", 20, 10, 24}), "ピクチャ; \"DW 1\".bmp"));
    TempDir dir;
    for (const ConvertFormat format : {FMT_MZ2200_1, FMT_MZ2200_1_16X2, FMT_MZ2200_1_NX4,
                                       FMT_MZ2200_8, FMT_MZ2200_8_16X8, FMT_MZ2200_8_NX4}) {
        // Only FMT_MZ2200_8 needs kind kAsm for assembler output; the others use kind 0.
        const int kind = format == FMT_MZ2200_8 ? kAsm : 0;
        ASSERT_EQ(test::RunConversion(doc, dir.File("pic.asm"), format, kind).outcome,
                  ConversionOutcome::Succeeded);
        // The name is expected whole after a tab and a semicolon, on a line ending in CR LF.
        EXPECT_NE(test::ReadFileText(dir.File("pic.asm")).find("\t; ピクチャ; \"DW 1\"\r\n"),
                  std::string::npos);
        EXPECT_TRUE(test::AssembleWithPasmo(dir.File("pic.asm")));
    }
}

}  // namespace
}  // namespace pixmill
