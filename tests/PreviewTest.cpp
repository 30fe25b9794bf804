// The preview and the diagnostic picture: for every format and kind, the preview convert
// writes is byte for byte the PNG decode gives for the written files, and the diagnostic
// picture marks exactly the pixels where that picture and the input differ, hatches what
// the data leaves out, frames with --tiles each character's first cell and dims the rest;
// the refusals of the extra outputs.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "TilePicture.h"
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

// Layouts that keep only some rows of each band: the rows they skip decode black, and the
// diagnostic picture of a fitted picture marks those rows' other pixels.
constexpr ConvertFormat kRowSkippingLayouts[] = {
    FMT_MZ2200_1_16X2, FMT_MZ2200_1_16X4, FMT_MZ2200_1_NX4,
    FMT_MZ2200_8_16X2, FMT_MZ2200_8_16X4, FMT_MZ2200_8_NX4,
};

bool SkipsRows(const FormatInfo& format) {
    return std::find(std::begin(kRowSkippingLayouts), std::end(kRowSkippingLayouts),
                     format.index) != std::end(kRowSkippingLayouts);
}

// export-png --fit FORMAT --preview shows the data the fitted picture converts to: the very
// preview convert --fit writes for the format's first kind. A fitted picture loses nothing
// but the rows a layout skips, so its diagnostic picture marks no pixel elsewhere.
class FittedPreviewTest : public testing::TestWithParam<const FormatInfo*> {};

TEST_P(FittedPreviewTest, IsTheConvertedPreviewWithNothingMarked) {
    const FormatInfo& format = *GetParam();
    TempDir dir;
    test::WriteFileBytes(dir.File("pic.bmp"), MixedPicture(24, 11));
    const std::string name(format.shortName);
    const ProcessResult exported =
        RunCliIn(dir.Path(), {"export-png", "pic.bmp", "--fit", name, "-o", "fitted.png",
                              "--preview", "p.png", "--diagnose", "g.png", "--verbose"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_EQ(LegendCount(exported.err) > 0, SkipsRows(format)) << exported.err;
    const std::string out = "out" + std::string(ExtensionFor(format, 0));
    const ProcessResult converted =
        RunCliIn(dir.Path(), {"convert", "pic.bmp", "--fit", "-f", name, "-k", "0", "-o", out,
                              "--quiet", "--force", "--preview", "c.png"});
    ASSERT_EQ(converted.exitCode, 0) << converted.err;
    EXPECT_EQ(ReadFileBytes(dir.File("p.png")), ReadFileBytes(dir.File("c.png")));
}

std::vector<const FormatInfo*> EveryFormat() {
    std::vector<const FormatInfo*> formats;
    for (const FormatInfo& format : AllFormats())
        formats.push_back(&format);
    return formats;
}

INSTANTIATE_TEST_SUITE_P(AllFormats, FittedPreviewTest, testing::ValuesIn(EveryFormat()),
                         [](const testing::TestParamInfo<const FormatInfo*>& info) {
                             std::string name(info.param->shortName);
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// Without --fit export-png has no format to show: a usage error, and nothing written.
TEST(FittedPreviewTest, NeedsTheFormat) {
    TempDir dir;
    test::WriteFileBytes(dir.File("pic.bmp"), MixedPicture(24, 11));
    const ProcessResult run =
        RunCliIn(dir.Path(), {"export-png", "pic.bmp", "-o", "e.png", "--preview", "p.png"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("give it with --fit FORMAT"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir.File("e.png")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("p.png")));
}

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

// Frames given for cells inside and outside the decoded picture, one twice: only the cells
// wholly inside are framed, each once, on their border pixels; a changed border pixel stays
// marked, and so does a changed pixel inside a framed cell.
TEST(DiagnosticPictureTest, FramesTheBorderOfCellsInsideTheDecodedPicture) {
    const auto color = [](int x, int y) { return static_cast<uint32_t>(0x0A1428 * (x + 3 * y)); };
    const auto input = test::MakeBmpImage(13, 9, 24, {}, color);
    const auto isChanged = [](int x, int y) { return (x == 4 && y == 0) || (x == 5 && y == 2); };
    const auto decoded = test::MakeBmpImage(12, 8, 24, {}, [&](int x, int y) {
        return isChanged(x, y) ? color(x, y) ^ 0x010000 : color(x, y);
    });
    const CellPosition cells[] = {{1, 0}, {3, 1}, {1, 0}, {2, 2}, {0, 1}};  // 3 x 2 cells of 4
    CDiagnostic diagnostic;
    ASSERT_TRUE(BuildDiagnostic(*input, *decoded, diagnostic, {4, cells}));
    EXPECT_EQ(diagnostic.framedCells, 2u);
    EXPECT_EQ(diagnostic.changedPixels, 2u);
    const CPixelRows rows(*diagnostic.picture);
    std::vector<uint32_t> row(13);
    for (int y = 0; y < 8; ++y) {
        rows.ReadColors(y, row);
        for (int x = 0; x < 12; ++x) {
            const bool inFramed = (x >= 4 && x < 8 && y < 4) || (x < 4 && y >= 4);
            const bool border = x % 4 == 0 || x % 4 == 3 || y % 4 == 0 || y % 4 == 3;
            uint32_t expected = DiagnosticDimmed(color(x, y));
            if (isChanged(x, y)) {
                expected = DiagnosticMarked(color(x, y));
            } else if (inFramed && border) {
                expected = kDiagnosticFrame;
            }
            EXPECT_EQ(row[static_cast<size_t>(x)], expected) << x << "," << y;
        }
    }
}

struct TileFrameCase {
    const char* format;
    const char* tiles;  // nullptr: no --tiles
};

// The cells the case frames: none without --tiles.
std::vector<CellPosition> FramedCells(const TileFrameCase& c) {
    if (c.tiles == nullptr) return {};
    return test::TilePictureFirstCells(*TileModeFromName(c.tiles));
}

void PrintTo(const TileFrameCase& c, std::ostream* out) {
    *out << c.format << " --tiles " << (c.tiles != nullptr ? c.tiles : "(none)");
}

class TileFrameTest : public testing::TestWithParam<TileFrameCase> {};

// The diagnostic picture is the input dimmed, with the changed pixels marked and the border
// pixels of each first-appearance cell cyan where they are not changed; the legend counts
// the frames.
TEST_P(TileFrameTest, FramesEachCharactersFirstCell) {
    const TileFrameCase& c = GetParam();
    TempDir dir;
    test::WriteFileBytes(dir.File("pic.bmp"), test::MakeTilePicture());
    const std::vector<CellPosition> framed = FramedCells(c);
    std::vector<std::string> args = {"convert", "pic.bmp",    "-f",      c.format,   "-k",
                                     "bin",     "-o",         "out.bin", "--quiet",  "--preview",
                                     "p.png",   "--diagnose", "g.png",   "--verbose"};
    if (c.tiles != nullptr) args.insert(args.end(), {"--tiles", c.tiles, "--map", "out.map"});
    const ProcessResult run = RunCliIn(dir.Path(), args);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const Colors input = LoadColors(dir.File("pic.bmp"));
    const Colors decoded = LoadColors(dir.File("p.png"));
    const Colors diagnosis = LoadColors(dir.File("g.png"));
    ASSERT_EQ(decoded.width, test::kTilePictureWidth);
    ASSERT_EQ(decoded.height, test::kTilePictureHeight);
    int changedOnFrames = 0;
    int cyan = 0;
    for (int y = 0; y < decoded.height; ++y) {
        for (int x = 0; x < decoded.width; ++x) {
            const bool border = x % 8 == 0 || x % 8 == 7 || y % 8 == 0 || y % 8 == 7;
            const bool onFrame = border && std::find(framed.begin(), framed.end(),
                                                     CellPosition{x / 8, y / 8}) != framed.end();
            const bool changed = decoded.At(x, y) != input.At(x, y);
            uint32_t expected = DiagnosticDimmed(input.At(x, y));
            if (changed) {
                expected = DiagnosticMarked(input.At(x, y));
                changedOnFrames += onFrame ? 1 : 0;
            } else if (onFrame) {
                expected = kDiagnosticFrame;
                ++cyan;
            }
            ASSERT_EQ(diagnosis.At(x, y), expected) << "at " << x << ", " << y;
        }
    }
    const std::string frames = "; cyan frames: " + std::to_string(framed.size()) +
                               " characters where each first appears (a changed pixel on a "
                               "frame stays magenta)\n";
    if (framed.empty()) {
        EXPECT_EQ(run.err.find("cyan"), std::string::npos) << run.err;
        return;
    }
    EXPECT_GT(changedOnFrames, 0);
    EXPECT_GT(cyan, 0);
    EXPECT_NE(run.err.find(frames), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, TileFrameTest,
    testing::Values(TileFrameCase{"gba16", "all"}, TileFrameCase{"gba16", "unique"},
                    TileFrameCase{"gba16", "flips"}, TileFrameCase{"gba16", nullptr},
                    TileFrameCase{"gb4", "all"}, TileFrameCase{"gb4", "unique"},
                    TileFrameCase{"gb4", "flips"}, TileFrameCase{"ws4", "unique"},
                    TileFrameCase{"ws4", "flips"}, TileFrameCase{"fc4", "unique"}),
    [](const testing::TestParamInfo<TileFrameCase>& info) {
        return std::string(info.param.format) +
               (info.param.tiles != nullptr ? std::string("_") + info.param.tiles : "_none");
    });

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
