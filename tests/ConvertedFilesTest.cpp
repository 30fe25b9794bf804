// The files a format says a conversion writes are the files it does write: what the batch
// command compares between entries and what dependency files name.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "BmpFixture.h"
#include "ConvertFixture.h"
#include "FormatCases.h"
#include "base/FormatTable.h"

namespace pixmill {
namespace {

// A 16 x 8 picture at the first depth the format offers; depths under 16 bits get one palette
// entry per index, higher depths none, and each pixel value is masked to 24 bits.
std::vector<uint8_t> PictureFile(const FormatInfo& format) {
    const int bits = test::FirstOfferedDepth(format);
    std::vector<uint32_t> palette;
    for (int i = 0; bits < 16 && i < (1 << bits); ++i) {
        palette.push_back(0x3D1F07u * static_cast<uint32_t>(i + 1) & 0xFFFFFFu);
    }
    return test::MakeBmpFile(16, 8, bits, palette, [](int x, int y) {
        return static_cast<uint32_t>(x * 7 + y * 13) * 0x010305u & 0xFFFFFF;
    });
}

class ConvertedFilesTest : public testing::TestWithParam<test::FormatKindCase> {};

TEST_P(ConvertedFilesTest, NamesEveryFileTheConversionWrites) {
    const FormatInfo& format = *GetParam().format;
    const int kind = GetParam().kind;
    // The output name takes the extension of the kind under test.
    const std::string outName = "out" + std::string(KindExtension(format.kinds[kind]));
    const test::ConvertedFiles converted =
        test::ConvertPicture(PictureFile(format), format.index, kind, outName);
    ASSERT_EQ(converted.result.outcome, ConversionOutcome::Succeeded) << converted.result.message;
    std::set<std::string> written;
    for (const auto& [name, bytes] : converted.files) {
        written.insert(name);
    }
    std::set<std::string> named;
    // The names are asked for under a dotted folder: every path must stay in that folder, and only
    // the file names are compared.
    for (const std::string& path : ConvertedFiles(format, kind, "folder.d/" + outName)) {
        EXPECT_TRUE(path.starts_with("folder.d/")) << path;
        named.insert(std::filesystem::path(path).filename().string());
    }
    // Comparing sets fails both on a file written but not named and on a file named but not
    // written.
    EXPECT_EQ(named, written);
}

INSTANTIATE_TEST_SUITE_P(AllFormats, ConvertedFilesTest, testing::ValuesIn(test::AllFormatKinds()),
                         test::FormatKindCaseName);

}  // namespace
}  // namespace pixmill
