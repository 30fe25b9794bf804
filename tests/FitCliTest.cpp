// pixmill-cli --fit on whole runs: every format and kind converts a fitted picture with no
// warning, and decode gives back the picture export-png --fit shows; bad fit options are
// usage errors naming the option.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "BmpFixture.h"
#include "FormatCases.h"
#include "PngFixture.h"
#include "Process.h"
#include "TestFiles.h"

namespace pixmill {
namespace {

using test::ProcessResult;
using test::RawPng;
using test::RunCliIn;
using test::TempDir;

// The source photo is 37 by 21, so neither side is a multiple of 8. Later comparisons use the
// width and height of the PNG that export-png --fit writes, not these constants.
constexpr int kWidth = 37;
constexpr int kHeight = 21;

// A 24-bit picture of smooth colour changes, as a PNG.
void WritePhotoPng(const TempDir& dir) {
    // The picture is drawn as a 24-bit BMP first. export-png then turns it into any.png, and
    // any.bmp stays in the directory.
    test::WriteFileBytes(
        dir.File("any.bmp"), test::MakeBmpFile(kWidth, kHeight, 24, {}, [](int x, int y) {
            const auto r =
                static_cast<uint32_t>(127 + 127 * std::sin(x * 6.3 / kWidth + y * 2.0 / kHeight));
            const auto g = static_cast<uint32_t>(127 + 127 * std::sin(y * 0.25 + 1));
            // Integer division gives 0 along the top row and left column. It rises to
            // 255*36*20/777 = 236 at (36, 20).
            const auto b = static_cast<uint32_t>(255 * x * y / (kWidth * kHeight));
            return r << 16 | g << 8 | b;
        }));
    // Running in the directory's path lets the relative names any.bmp and any.png land inside the
    // temporary directory.
    const ProcessResult png = RunCliIn(dir.Path(), {"export-png", "any.bmp", "-o", "any.png"});
    ASSERT_EQ(png.exitCode, 0) << png.err;
}

RawPng ReadPng(const TempDir& dir, const std::string& name) {
    RawPng raw;
    std::string error;
    // EXPECT rather than ASSERT: on a parse failure the error is recorded and a default RawPng is
    // returned, so later size checks fail instead.
    EXPECT_TRUE(test::ReadRawPng(test::ReadFileBytes(dir.File(name)), raw, error)) << error;
    return raw;
}

// 0x00RRGGBB of a pixel of an 8-bit RGB(A) PNG or a palette PNG.
uint32_t RgbAt(const RawPng& png, int x, int y) {
    const std::vector<uint8_t>& row = png.rows[static_cast<size_t>(y)];
    if (png.colorType == PNG_COLOR_TYPE_PALETTE) {
        // Pixels are packed from the high bits down. At bit depth 4 and x = 3, perByte is 2, so it
        // reads byte 1 with shift 8 - 4*2 = 0, the low nibble. At depth 2 and x = 5, it reads byte
        // 1 with shift 4.
        const int perByte = 8 / png.bitDepth;
        const int shift = 8 - png.bitDepth * (x % perByte + 1);
        const int index =
            (row[static_cast<size_t>(x / perByte)] >> shift) & ((1 << png.bitDepth) - 1);
        const png_color& c = png.palette[static_cast<size_t>(index)];
        return static_cast<uint32_t>(c.red << 16 | c.green << 8 | c.blue);
    }
    // For colour types other than palette, the first three bytes of each channels-wide pixel are
    // read as R, G and B. Any alpha byte is skipped.
    const size_t at = static_cast<size_t>(x * png.channels);
    return static_cast<uint32_t>(row[at] << 16 | row[at + 1] << 8 | row[at + 2]);
}

// The rows of every band of 8 a layout stores; all rows for the others.
std::vector<int> KeptRows(const FormatInfo& format) {
    const std::string name(format.shortName);
    // The layout is chosen by the end of the short name only: 16x2 keeps rows 0 and 4 of each band
    // of 8, and 16x4 or nx4 keeps every second row.
    if (name.ends_with("16x2")) return {0, 4};
    if (name.ends_with("16x4") || name.ends_with("nx4")) return {0, 2, 4, 6};
    return {0, 1, 2, 3, 4, 5, 6, 7};
}

class FitCliTest : public testing::TestWithParam<test::FormatKindCase> {};

TEST_P(FitCliTest, ConvertsWithNoWarningAndDecodesToTheFittedPicture) {
    const FormatInfo& format = *GetParam().format;
    const std::string f(format.shortName);
    const std::string kind(KindText(format.kinds[GetParam().kind]));
    const std::string out = "out" + std::string(ExtensionFor(format, GetParam().kind));
    TempDir dir;
    WritePhotoPng(dir);
    const ProcessResult convert =
        RunCliIn(dir.Path(), {"convert", "any.png", "-f", f, "-k", kind, "--fit", "-o", out});
    ASSERT_EQ(convert.exitCode, 0) << convert.err;
    // Layouts that store some rows of every band say so, whatever the colours.
    const bool skipsRows = KeptRows(format).size() < 8;
    if (skipsRows) {
        EXPECT_NE(convert.err.find("rows are not converted"), std::string::npos) << convert.err;
        EXPECT_EQ(convert.err.find('\n'), convert.err.size() - 1) << convert.err;
    } else {
        EXPECT_EQ(convert.err, "");
    }
    // The reference is what export-png produces for the same source and format, so conversion and
    // preview must agree pixel for pixel.
    const ProcessResult fitted =
        RunCliIn(dir.Path(), {"export-png", "any.png", "--fit", f, "-o", "fitted.png"});
    ASSERT_EQ(fitted.exitCode, 0) << fitted.err;
    const RawPng expected = ReadPng(dir, "fitted.png");
    const ProcessResult decode =
        RunCliIn(dir.Path(), {"decode", out, "-f", f, "-k", kind, "--width",
                              std::to_string(expected.width), "-o", "back.png"});
    ASSERT_EQ(decode.exitCode, 0) << decode.err;
    const RawPng back = ReadPng(dir, "back.png");
    ASSERT_GE(back.width, expected.width);
    ASSERT_GE(back.height, expected.height);
    const std::vector<int> kept = KeptRows(format);
    int compared = 0;
    for (int y = 0; y < static_cast<int>(expected.height); ++y) {
        // Rows whose position in their band of 8 the layout does not store are left out of the
        // comparison.
        if (std::find(kept.begin(), kept.end(), y % 8) == kept.end()) continue;
        for (int x = 0; x < static_cast<int>(expected.width); ++x) {
            ASSERT_EQ(RgbAt(back, x, y), RgbAt(expected, x, y)) << x << "," << y;
            ++compared;
        }
    }
    // A nonzero count shows that the loops compared at least one pixel.
    EXPECT_GT(compared, 0);
}

INSTANTIATE_TEST_SUITE_P(AllFormats, FitCliTest, testing::ValuesIn(test::AllFormatKinds()),
                         test::FormatKindCaseName);

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    const char* message;
};

class FitCliUsageTest : public testing::TestWithParam<UsageCase> {};

TEST_P(FitCliUsageTest, IsAUsageErrorNamingTheOption) {
    TempDir dir;
    WritePhotoPng(dir);
    const ProcessResult run = RunCliIn(dir.Path(), GetParam().args);
    // Exit code 2 marks a usage error. The message only has to contain the expected text, not
    // equal it.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Options, FitCliUsageTest,
    testing::Values(UsageCase{"dither",
                              {"convert", "any.png", "-f", "gba16", "-k", "bin", "--fit",
                               "--dither", "ripple", "-o", "o.bin"},
                              "--dither"},
                    UsageCase{"strength",
                              {"convert", "any.png", "-f", "gba16", "-k", "bin", "--fit",
                               "--dither-strength", "101", "-o", "o.bin"},
                              "--dither-strength"},
                    UsageCase{"colors_for_format",
                              {"convert", "any.png", "-f", "gba16", "-k", "bin", "--fit",
                               "--colors", "17", "-o", "o.bin"},
                              "--colors 17: gba16 takes 2 to 16 colours"},
                    UsageCase{"colors_range",
                              {"export-png", "any.png", "--fit", "gba256", "--colors", "1", "-o",
                               "o.png"},
                              "--colors"},
                    UsageCase{"edit_format",
                              {"export-png", "any.png", "--edit", "fit:nes", "-o", "o.png"},
                              "unknown format 'nes'"}),
    [](const testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

// --colors uses fewer colours than the format allows.
TEST(FitCliColorsTest, FewerColoursGiveASmallerTable) {
    TempDir dir;
    WritePhotoPng(dir);
    // gba256 would allow far more colours. --colors 5 caps the distinct colours in the output.
    const ProcessResult run = RunCliIn(dir.Path(), {"export-png", "any.png", "--edit", "fit:gba256",
                                                    "--colors", "5", "-o", "f.png"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const RawPng png = ReadPng(dir, "f.png");
    // Distinct colours are gathered by linear search, which is enough for a 37 by 21 picture.
    std::vector<uint32_t> colors;
    for (int y = 0; y < static_cast<int>(png.height); ++y) {
        for (int x = 0; x < static_cast<int>(png.width); ++x) {
            const uint32_t c = RgbAt(png, x, y);
            if (std::find(colors.begin(), colors.end(), c) == colors.end()) colors.push_back(c);
        }
    }
    EXPECT_LE(colors.size(), 5u);
    // At least two colours are expected, because the smooth photo cannot fit to a single colour.
    EXPECT_GE(colors.size(), 2u);
}

}  // namespace
}  // namespace pixmill
