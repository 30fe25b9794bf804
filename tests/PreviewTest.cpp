// The preview and the diagnostic picture: for every format and kind, the preview convert
// writes is byte for byte the PNG decode gives for the written files, and the diagnostic
// picture marks exactly the pixels where that picture and the input differ, hatches what
// the data leaves out and dims the rest; the refusals of the extra outputs.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "BmpFixture.h"
#include "DocFixture.h"
#include "FormatCases.h"
#include "PngFixture.h"
#include "Process.h"
#include "TestFiles.h"
#include "decode/DiagnosticPicture.h"
#include "doc/PIXMILLDoc.h"
#include "picture/PixelRows.h"

namespace pixmill {
namespace {

using test::ProcessResult;
using test::ReadFileBytes;
using test::RunCliIn;
using test::TempDir;

// Not a multiple of any cell size, so that every format with cells cuts something off.
constexpr int kWidth = 37;
constexpr int kHeight = 19;

// Black and white, which most targets hold exactly, among random colours, so that a
// picture has both kept and changed pixels.
std::vector<uint8_t> MixedPicture(int bits, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint32_t> colors = {0x000000, 0xFFFFFF};
    while (colors.size() < 16)
        colors.push_back(random() & 0xFFFFFF);
    std::vector<uint32_t> palette;
    if (bits < 16) palette.assign(colors.begin(), colors.begin() + (bits == 1 ? 2 : 16));
    const uint32_t choices = bits < 16 ? static_cast<uint32_t>(palette.size()) : 16u;
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth * kHeight));
    for (uint32_t& pixel : pixels)
        pixel = random() % choices;
    return test::MakeBmpFile(kWidth, kHeight, bits, palette, [&](int x, int y) {
        const uint32_t value = pixels[static_cast<size_t>(y * kWidth + x)];
        return bits < 16 ? value : colors[value];
    });
}

// Every pixel of a picture file as 0x00RRGGBB, rows from the top.
struct Colors {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

// The picture file as it is stored: the doc's PNG loader would turn black into (1, 1, 1).
Colors LoadColors(const std::string& path) {
    Colors colors;
    if (!path.ends_with(".png")) {
        CPIXMILLDoc doc;
        const Status loaded = doc.OnOpenDocument(path);
        EXPECT_TRUE(loaded) << loaded.message;
        if (!loaded) return colors;
        const CPixelRows rows(*doc.GetBitmap());
        colors.width = rows.Width();
        colors.height = rows.Height();
        std::vector<uint32_t> row(static_cast<size_t>(colors.width));
        for (int y = 0; y < colors.height; ++y) {
            rows.ReadColors(y, row);
            for (uint32_t pixel : row)
                colors.pixels.push_back(pixel & 0xFFFFFF);
        }
        return colors;
    }
    test::RawPng raw;
    std::string error;
    EXPECT_TRUE(test::ReadRawPng(ReadFileBytes(path), raw, error)) << error;
    colors.width = static_cast<int>(raw.width);
    colors.height = static_cast<int>(raw.height);
    for (const std::vector<uint8_t>& row : raw.rows) {
        for (uint32_t x = 0; x < raw.width; ++x) {
            if (raw.colorType == 3) {
                const int perByte = 8 / raw.bitDepth;
                const int shift = 8 - raw.bitDepth * (1 + static_cast<int>(x) % perByte);
                const size_t index =
                    (row[x / static_cast<uint32_t>(perByte)] >> shift) & ((1u << raw.bitDepth) - 1);
                const png_color& entry = raw.palette.at(index);
                colors.pixels.push_back(uint32_t{entry.red} << 16 | uint32_t{entry.green} << 8 |
                                        entry.blue);
                continue;
            }
            const uint8_t* pixel = &row[x * static_cast<uint32_t>(raw.channels)];
            colors.pixels.push_back(uint32_t{pixel[0]} << 16 | uint32_t{pixel[1]} << 8 | pixel[2]);
        }
    }
    return colors;
}

// decode as a user runs it: without --width, and with the preview's width where the data
// does not state one.
ProcessResult DecodeAsUser(const TempDir& dir, const test::FormatKindCase& c,
                           const std::string& out, uint32_t previewWidth) {
    const std::string kind = std::to_string(c.kind);
    const std::string format(c.format->shortName);
    ProcessResult run =
        RunCliIn(dir.Path(), {"decode", out, "-f", format, "-k", kind, "-o", "d.png"});
    if (run.exitCode == 0) return run;
    return RunCliIn(dir.Path(), {"decode", out, "-f", format, "-k", kind, "--width",
                                 std::to_string(previewWidth), "-o", "d.png"});
}

// The changed-pixel count of the legend line.
uint64_t LegendCount(const std::string& err) {
    const std::string lead = "pixmill-cli: diagnose: magenta: ";
    const size_t at = err.find(lead);
    EXPECT_NE(at, std::string::npos) << err;
    return at == std::string::npos ? 0 : std::stoull(err.substr(at + lead.size()));
}

class PreviewExactnessTest : public testing::TestWithParam<test::FormatKindCase> {};

TEST_P(PreviewExactnessTest, PreviewIsDecodeAndDiagnosisMarksTheDifferences) {
    const test::FormatKindCase& c = GetParam();
    TempDir dir;
    test::WriteFileBytes(dir.File("pic.bmp"),
                         MixedPicture(test::FirstOfferedDepth(*c.format),
                                      static_cast<uint32_t>(c.format->index) + 1));
    const std::string out = "out" + std::string(ExtensionFor(*c.format, c.kind));
    const ProcessResult convert =
        RunCliIn(dir.Path(), {"convert", "pic.bmp", "-f", std::string(c.format->shortName), "-k",
                              std::to_string(c.kind), "-o", out, "--force", "--quiet", "--preview",
                              "p.png", "--diagnose", "g.png", "--verbose"});
    ASSERT_EQ(convert.exitCode, 0) << convert.err;

    const std::vector<uint8_t> preview = ReadFileBytes(dir.File("p.png"));
    test::RawPng raw;
    std::string error;
    ASSERT_TRUE(test::ReadRawPng(preview, raw, error)) << error;
    const ProcessResult decode = DecodeAsUser(dir, c, out, raw.width);
    ASSERT_EQ(decode.exitCode, 0) << decode.err;
    EXPECT_EQ(preview, ReadFileBytes(dir.File("d.png")));

    const Colors input = LoadColors(dir.File("pic.bmp"));
    const Colors decoded = LoadColors(dir.File("d.png"));
    const Colors diagnosis = LoadColors(dir.File("g.png"));
    ASSERT_EQ(diagnosis.width, input.width);
    ASSERT_EQ(diagnosis.height, input.height);
    uint64_t changed = 0;
    for (int y = 0; y < input.height; ++y) {
        for (int x = 0; x < input.width; ++x) {
            const uint32_t color = input.At(x, y);
            uint32_t expected = DiagnosticDimmed(color);
            if (x >= decoded.width || y >= decoded.height) {
                if (OnDiagnosticStripe(x, y)) expected = kDiagnosticHatch;
            } else if (decoded.At(x, y) != color) {
                expected = DiagnosticMarked(color);
                ++changed;
            }
            ASSERT_EQ(diagnosis.At(x, y), expected) << "at " << x << ", " << y;
        }
    }
    EXPECT_EQ(LegendCount(convert.err), changed);
}

INSTANTIATE_TEST_SUITE_P(AllFormats, PreviewExactnessTest,
                         testing::ValuesIn(test::AllFormatKinds()), test::FormatKindCaseName);

// Marked, dimmed and hatched pixels can never be taken for one another, whatever the input.
TEST(DiagnosticColorTest, MarksDimmingAndHatchingNeverMeet) {
    for (uint32_t r = 0; r < 256; r += 15) {
        for (uint32_t g = 0; g < 256; g += 15) {
            for (uint32_t b = 0; b < 256; b += 15) {
                const uint32_t color = r << 16 | g << 8 | b;
                const uint32_t dimmed = DiagnosticDimmed(color);
                const uint32_t marked = DiagnosticMarked(color);
                EXPECT_EQ(dimmed & 0x808080u, 0u) << std::hex << color;
                EXPECT_EQ(marked & 0x80C080u, 0x800080u) << std::hex << color;
                EXPECT_NE(marked, kDiagnosticHatch);
                EXPECT_NE(dimmed, kDiagnosticHatch);
            }
        }
    }
}

// A 4 x 3 input against a 3 x 2 decoded picture that changed one pixel: one mark, one
// column and one row cut off.
TEST(DiagnosticPictureTest, CountsChangesAndCutsWithinTheDecodedPicture) {
    const auto input = test::MakeBmpImage(4, 3, 24, {}, [](int x, int y) {
        return static_cast<uint32_t>(0x102030 * (x + 1) + 0x010101 * y);
    });
    const auto decoded = test::MakeBmpImage(3, 2, 24, {}, [](int x, int y) {
        const uint32_t same = static_cast<uint32_t>(0x102030 * (x + 1) + 0x010101 * y);
        return x == 1 && y == 1 ? same ^ 0x000100 : same;
    });
    CDiagnostic diagnostic;
    ASSERT_TRUE(BuildDiagnostic(*input, *decoded, diagnostic));
    EXPECT_EQ(diagnostic.changedPixels, 1u);
    EXPECT_EQ(diagnostic.cutColumns, 1);
    EXPECT_EQ(diagnostic.cutRows, 1);
    const CPixelRows rows(*diagnostic.picture);
    std::vector<uint32_t> row(4);
    rows.ReadColors(1, row);
    EXPECT_EQ(row[0], DiagnosticDimmed(0x102031));
    EXPECT_EQ(row[1], DiagnosticMarked(0x204061));
    EXPECT_EQ(row[3], OnDiagnosticStripe(3, 1) ? kDiagnosticHatch : DiagnosticDimmed(0x4080C1));
}

// What the extra outputs refuse, before anything is written: the conversion's own output
// is left alone too.
struct RefusalCase {
    const char* name;
    std::vector<std::string> extra;
    int exitCode;
    const char* message;
};

class PreviewRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(PreviewRefusalTest, RefusesBeforeWriting) {
    TempDir dir;
    test::WriteFileBytes(dir.File("pic.bmp"), MixedPicture(4, 7));
    std::vector<std::string> args = {"convert", "pic.bmp", "-f", "gba16", "-k", "c", "--quiet"};
    args.insert(args.end(), GetParam().extra.begin(), GetParam().extra.end());
    if (std::find(args.begin(), args.end(), "-o") == args.end()) {
        args.insert(args.end(), {"-o", "out.c"});
    }
    const ProcessResult run = RunCliIn(dir.Path(), args);
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.err;
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.c")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("p.png")));
    EXPECT_EQ(ReadFileBytes(dir.File("pic.bmp")), MixedPicture(4, 7));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewRefusalTest,
    testing::Values(
        RefusalCase{
            "StandardOutput", {"-o", "-", "--preview", "p.png"}, 2, "need a file as output"},
        RefusalCase{"NotPng", {"--diagnose", "g.bmp"}, 2, "--diagnose writes .png files"},
        RefusalCase{"OverTheOutput",
                    {"-o", "o.png", "--preview", "o.png"},
                    1,
                    "the conversion writes there"},
        RefusalCase{"OverTheInput",
                    {"--preview", "pic.bmp.png", "--diagnose", "pic.bmp.png"},
                    1,
                    "the preview is written there"},
        RefusalCase{"Strict", {"--strict", "--preview", "p.png"}, 3, "would lose data"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// The preview never replaces a file the run read: here the input picture under a second name.
TEST(PreviewOutputTest, NeverReplacesTheInput) {
    TempDir dir;
    test::WriteFileBytes(dir.File("pic.png.bmp"), MixedPicture(4, 3));
    std::filesystem::create_hard_link(dir.File("pic.png.bmp"), dir.File("same.png"));
    const ProcessResult run =
        RunCliIn(dir.Path(), {"convert", "pic.png.bmp", "-f", "gba16", "-k", "c", "-o", "out.c",
                              "--quiet", "--preview", "same.png"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("it is the input file"), std::string::npos) << run.err;
    EXPECT_EQ(ReadFileBytes(dir.File("same.png")), MixedPicture(4, 3));
}

// Without --verbose no legend; without --diagnose no legend either.
TEST(PreviewOutputTest, LegendOnlyWithVerboseAndDiagnose) {
    TempDir dir;
    test::WriteFileBytes(dir.File("pic.bmp"), MixedPicture(4, 5));
    const std::vector<std::string> base = {"convert", "pic.bmp", "-f",    "gba16",  "-k",
                                           "bin",     "-o",      "o.bin", "--quiet"};
    for (const auto& [extra, shown] :
         {std::pair{std::vector<std::string>{"--diagnose", "g.png"}, false},
          std::pair{std::vector<std::string>{"--preview", "p.png", "--verbose"}, false},
          std::pair{std::vector<std::string>{"--diagnose", "g.png", "--verbose"}, true}}) {
        std::vector<std::string> args = base;
        args.insert(args.end(), extra.begin(), extra.end());
        const ProcessResult run = RunCliIn(dir.Path(), args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err.find("diagnose:") != std::string::npos, shown) << run.err;
    }
}

}  // namespace
}  // namespace pixmill
