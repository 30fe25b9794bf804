// Every format that can be read back, in every kind: a random picture of a size that loses
// nothing is converted, the output decoded, and the decoded picture (with its mask, where
// the format stores one) converted again: the main file must come back byte for byte, and
// the side files too, except where the target's own palette holds two entries of one
// colour (the table below names those).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>

#include "BmpFixture.h"
#include "DocFixture.h"
#include "FormatCases.h"
#include "TestFiles.h"
#include "base/FormatTable.h"
#include "decode/DecodeJob.h"

namespace pixmill {
namespace {

using test::ReadFileBytes;
using test::TempDir;

// Side files that may change on the way back, and why.
struct SideFileException {
    ConvertFormat format;
    const char* extension;
    const char* reason;
};
constexpr SideFileException kSideFileExceptions[] = {
    {FMT_FC_4, ".dat",
     "the FC palette holds one colour twice (0x00 and 0x2D) and its blacks many times; "
     "a colour comes back as its first entry"},
};

bool MaySideFileDiffer(ConvertFormat format, const std::string& extension) {
    for (const SideFileException& exception : kSideFileExceptions) {
        if (exception.format == format && extension == exception.extension) return true;
    }
    return false;
}

using RoundTripCase = test::FormatKindCase;

// Random pixels (every index of the table, any colour) and a random colour table.
std::vector<uint8_t> RandomPicture(int width, int height, int bits, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint32_t> palette;
    if (bits < 16) {
        for (int i = 0; i < (1 << bits); ++i) {
            palette.push_back(random() & 0xFFFFFF);
        }
    }
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (uint32_t& pixel : pixels) {
        pixel = random() & (bits < 16 ? (1u << bits) - 1 : 0xFFFFFFu);
    }
    return test::MakeBmpFile(width, height, bits, palette, [&](int x, int y) {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    });
}

// A random grey mask: white, black and greys in between.
std::vector<uint8_t> RandomMask(int width, int height, uint32_t seed) {
    std::mt19937 random(seed);
    return test::MakeBmpFile(width, height, 24, {}, [&](int, int) {
        const uint32_t grey = (random() % 3 == 0) ? 0 : 0xFF;
        return grey * 0x010101u;
    });
}

class RoundTripTest : public testing::TestWithParam<RoundTripCase> {
  protected:
    const FormatInfo& Format() const { return *GetParam().format; }
    int Kind() const { return GetParam().kind; }
    std::string OutName() const { return "out" + std::string(ExtensionFor(Format(), Kind())); }

    // Converts the document into `dir` and returns every file written there.
    std::map<std::string, std::vector<uint8_t>> Convert(CPIXMILLDoc& doc, const TempDir& dir) {
        const ConversionResult result =
            test::RunConversion(doc, dir.File(OutName()), Format().index, Kind());
        EXPECT_EQ(result.outcome, ConversionOutcome::Succeeded) << result.message;
        std::map<std::string, std::vector<uint8_t>> files;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            files[entry.path().filename().string()] = ReadFileBytes(entry.path());
        }
        return files;
    }
};

TEST_P(RoundTripTest, ConvertingTheDecodedPictureGivesTheSameData) {
    for (const auto& [width, height, seed] : {std::tuple{32, 16, 1u}, {64, 24, 2u}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        const std::vector<uint8_t> mask = RandomMask(width, height, seed);
        CPIXMILLDoc first;
        first.SetShow(1);
        ASSERT_TRUE(test::LoadBytes(first, mask, "mask.bmp"));
        first.SetShow(0);
        ASSERT_TRUE(test::LoadBytes(
            first, RandomPicture(width, height, test::FirstOfferedDepth(Format()), seed),
            "pic.bmp"));
        TempDir firstDir;
        const auto original = Convert(first, firstDir);

        CDecodeRequest request{&Format(), Kind(), firstDir.File(OutName()), width};
        CDecodedPicture decoded;
        const Status status = RunDecode(request, decoded);
        ASSERT_TRUE(status) << status.message;
        EXPECT_EQ(decoded.picture->Width(), width);
        EXPECT_EQ(decoded.picture->Height(), height);

        CPIXMILLDoc second;
        if (decoded.mask) {
            second.SetShow(1);
            ASSERT_TRUE(test::LoadBytes(
                second, {decoded.mask->Data(), decoded.mask->Data() + decoded.mask->Size()},
                "mask.bmp"));
            second.SetShow(0);
        }
        const BmpImage& picture = *decoded.picture;
        ASSERT_TRUE(
            test::LoadBytes(second, {picture.Data(), picture.Data() + picture.Size()}, "pic.bmp"));
        TempDir secondDir;
        const auto again = Convert(second, secondDir);

        ASSERT_EQ(again.size(), original.size());
        for (const auto& [name, bytes] : original) {
            ASSERT_TRUE(again.contains(name)) << name;
            const std::string extension = std::filesystem::path(name).extension().string();
            if (name != OutName() && MaySideFileDiffer(Format().index, extension)) continue;
            EXPECT_EQ(again.at(name), bytes) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllFormats, RoundTripTest, testing::ValuesIn(test::AllFormatKinds()),
                         test::FormatKindCaseName);

}  // namespace
}  // namespace pixmill
