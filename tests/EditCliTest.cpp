// --edit in pixmill-cli: chains applied in the order given, on convert and export-png;
// refused edits exit 1 and write nothing; malformed ones are usage errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "BmpFixture.h"
#include "Process.h"
#include "TestFiles.h"
#include "doc/PIXMILLDoc.h"
#include "picture/PngBuffer.h"

namespace pixmill {
namespace {

using test::ProcessResult;
using test::ReadFileBytes;
using test::RunCliIn;
using test::TempDir;

// Pixel index x / 2 + 3y, over black, white and 14 colours.
std::vector<uint8_t> FourBitSheet(int width, int height) {
    std::vector<uint32_t> palette = {0x000000, 0xFFFFFF};
    for (uint32_t i = 2; i < 16; ++i)
        palette.push_back(i * 0x0F1E2D);
    return test::MakeBmpFile(width, height, 4, palette,
                             [](int x, int y) { return uint32_t(x / 2 + 3 * y) % 16; });
}

std::vector<std::string> FilesIn(const TempDir& dir) {
    std::vector<std::string> names;
    // directory_iterator gives no fixed order, so the names are sorted before being compared with
    // sorted literal lists.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool IsOneOfTheEightColours(const float rgba[4]) {
    // Only the first three channels are tested, so alpha may hold anything; the comparisons are
    // exact because the eight colours have every channel at 0.0 or 1.0.
    return std::all_of(rgba, rgba + 3, [](float c) { return c == 0.0f || c == 1.0f; });
}

// The CLI's chain gives what the same edits give through the document, in that order.
TEST(EditCliTest, ExportPngAppliesTheEditsInOrder) {
    TempDir dir;
    // A 16 x 16 sheet at 4 bits: index (x / 2 + 3y) % 16 over a 16-entry palette, e.g. pixel (5,
    // 2) gets 2 + 6 = 8.
    test::WriteFileBytes(dir.File("pic.bmp"), FourBitSheet(16, 16));
    // The chain on 16 x 16: remap keeps the size, width x2 gives 32 x 16 at 24 bits, height 1/2
    // gives 32 x 8, and 8 colours reduces the colours. Hence the 32 x 8 checked below.
    const ProcessResult run = RunCliIn(
        dir.Path(), {"export-png", "pic.bmp", "--edit", "remap:8x16", "--edit", "width-double",
                     "--edit", "height-half", "--edit", "color8", "-o", "out.png"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");

    // The same four edits run on a document in the same order give the reference file.
    CPIXMILLDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(dir.File("pic.bmp")));
    ASSERT_TRUE(doc.On1Dto2D(8, 16));
    ASSERT_TRUE(doc.OnWidthDouble());
    ASSERT_TRUE(doc.OnHeightHalf());
    ASSERT_TRUE(doc.OnColor8());
    ASSERT_TRUE(doc.SaveAsPng(dir.File("expected.png")));
    const std::vector<uint8_t> png = ReadFileBytes(dir.File("out.png"));
    // Compared byte for byte, so the CLI must produce exactly the pixels and encoding that
    // SaveAsPng does.
    EXPECT_EQ(png, ReadFileBytes(dir.File("expected.png")));

    CPngBuffer decoded;
    ASSERT_TRUE(decoded.Decode(png.data(), png.size()));
    EXPECT_EQ(decoded.GetWidth(), 32u);
    EXPECT_EQ(decoded.GetHeight(), 8u);
    // After the last edit, color8, every pixel's red, green and blue must each be exactly 0 or 1.
    for (uint32_t y = 0; y < 8; ++y) {
        for (uint32_t x = 0; x < 32; ++x) {
            float rgba[4];
            decoded.GetRgba(rgba, x, y);
            EXPECT_TRUE(IsOneOfTheEightColours(rgba)) << x << "," << y;
        }
    }
}

// 1D to 2D needs the 4-bit picture it is given first; after width x2 the picture has 24
// bits and the same edit is refused.
TEST(EditCliTest, TheOrderGivenIsTheOrderApplied) {
    TempDir dir;
    test::WriteFileBytes(dir.File("pic.bmp"), FourBitSheet(16, 16));
    const ProcessResult first = RunCliIn(
        dir.Path(),
        {"export-png", "pic.bmp", "--edit", "remap:8x16", "--edit", "width-double", "-o", "a.png"});
    EXPECT_EQ(first.exitCode, 0) << first.err;
    // The same two edits swapped: width x2 turns the picture 24-bit before remap sees it.
    const ProcessResult second = RunCliIn(
        dir.Path(),
        {"export-png", "pic.bmp", "--edit", "width-double", "--edit", "remap:8x16", "-o", "b.png"});
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_EQ(second.err,
              "pixmill-cli: pic.bmp: --edit remap:8x16: 1D to 2D: only 4- and 8-bit pictures are "
              "regrouped by tiles; this one is 24-bit\n");
    // a.png from the first run is still there and b.png never appears, so the refused run wrote
    // nothing.
    EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"a.png", "pic.bmp"}));
}

// FC data is the picture's tiles in reading order, 16 bytes each. After 1D to 2D with 16 x
// 16 characters on a 4 x 2-tile sheet, the tiles of the left character come first: source
// tiles 0, 1, 4, 5, then 2, 3, 6, 7.
TEST(EditCliTest, ConvertAfterOneDtoTwoDWritesEachCharactersTilesTogether) {
    TempDir dir;
    // 32 x 16 is 4 x 2 tiles of 8 x 8, so 8 tiles of 16 bytes: the 128 bytes asserted below.
    test::WriteFileBytes(dir.File("sheet.bmp"), FourBitSheet(32, 16));
    ASSERT_EQ(
        RunCliIn(dir.Path(), {"convert", "sheet.bmp", "-f", "fc4", "-k", "bin", "-o", "plain.bin"})
            .exitCode,
        0);
    // Upper-case REMAP and X are accepted as well as lower case.
    const ProcessResult run = RunCliIn(dir.Path(), {"convert", "sheet.bmp", "--edit", "REMAP:16X16",
                                                    "-f", "fc4", "-k", "bin", "-o", "chars.bin"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<uint8_t> plain = ReadFileBytes(dir.File("plain.bin"));
    const std::vector<uint8_t> chars = ReadFileBytes(dir.File("chars.bin"));
    ASSERT_EQ(plain.size(), 8u * 16);
    ASSERT_EQ(chars.size(), plain.size());
    // Source tile index is row * 4 + column: the left character spans columns 0-1 of rows 0-1, the
    // right one columns 2-3.
    const size_t order[8] = {0, 1, 4, 5, 2, 3, 6, 7};
    for (size_t place = 0; place < 8; ++place) {
        EXPECT_TRUE(std::equal(chars.begin() + 16 * place, chars.begin() + 16 * (place + 1),
                               plain.begin() + 16 * order[place]))
            << "tile place " << place;
    }
    // The .dat file written beside each .bin must be identical with and without the remap.
    EXPECT_EQ(ReadFileBytes(dir.File("chars.dat")), ReadFileBytes(dir.File("plain.dat")));
}

// The depth check sees the picture after the edits: width x2 makes it 24-bit. Forced past
// the depth check, the 24-bit picture has no colour table, which fc4 needs all the same.
TEST(EditCliTest, ConvertChecksTheDepthAfterTheEdits) {
    TempDir dir;
    test::WriteFileBytes(dir.File("pic.bmp"), FourBitSheet(16, 8));
    // Mixed-case edit names are accepted too.
    const std::vector<std::string> args = {
        "convert",   "pic.bmp", "--edit", "Width-Double", "--edit", "color8", "--edit",
        "make-mask", "-f",      "fc4",    "-k",           "bin",    "-o",     "pic.bin"};
    const ProcessResult refused = RunCliIn(dir.Path(), args);
    EXPECT_EQ(refused.exitCode, 1);
    // Without --force, fc4 is refused because the picture is 24-bit after width x2, and nothing is
    // written.
    EXPECT_NE(refused.err.find("but pic.bmp has 24"), std::string::npos) << refused.err;
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"pic.bmp"});

    // --force gets past the depth check, yet the run still fails with status 1 and writes no file.
    std::vector<std::string> forced = args;
    forced.push_back("--force");
    const ProcessResult run = RunCliIn(dir.Path(), forced);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("pic.bmp: the picture has 24 bits per pixel and no colour table"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"pic.bmp"});
}

// The mask made from the picture, and a loaded mask through width x2, saved with --which.
TEST(EditCliTest, MaskEditsAreSavedWithWhichMask) {
    TempDir dir;
    test::WriteFileBytes(dir.File("pic.bmp"), FourBitSheet(6, 4));
    // --which mask exports the mask that make-mask built instead of the picture.
    const ProcessResult made = RunCliIn(dir.Path(), {"export-png", "pic.bmp", "--edit", "make-mask",
                                                     "--which", "mask", "-o", "m.png"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    CPngBuffer mask;
    std::vector<uint8_t> png = ReadFileBytes(dir.File("m.png"));
    ASSERT_TRUE(mask.Decode(png.data(), png.size()));
    for (uint32_t y = 0; y < 4; ++y) {
        for (uint32_t x = 0; x < 6; ++x) {
            float rgba[4];
            mask.GetRgba(rgba, x, y);
            // On this 6 x 4 sheet (x / 2 + 3y) reaches at most 11, so index 0 occurs only at (0,
            // 0) and (1, 0); just those two are white.
            const bool black = (x / 2 + 3 * y) % 16 == 0;  // palette entry 0
            EXPECT_EQ(rgba[0], black ? 1.0f : 0.0f) << x << "," << y;
        }
    }

    // --mask loads the previous output as the mask, and width x2 doubles it too: 6 x 4 becomes 12
    // x 4.
    const ProcessResult doubled =
        RunCliIn(dir.Path(), {"export-png", "pic.bmp", "--mask", "m.png", "--edit", "width-double",
                              "--which", "mask", "-o", "m2.png"});
    ASSERT_EQ(doubled.exitCode, 0) << doubled.err;
    png = ReadFileBytes(dir.File("m2.png"));
    ASSERT_TRUE(mask.Decode(png.data(), png.size()));
    EXPECT_EQ(mask.GetWidth(), 12u);
    EXPECT_EQ(mask.GetHeight(), 4u);
}

// One refusal case: the source picture, the --edit argument, and the document's message that must
// follow the CLI prefix.
struct RefusedEdit {
    std::vector<uint8_t> picture;
    std::string edit;
    std::string message;  // the document's, after "pixmill-cli: pic.bmp: --edit OP: "
};

// A refused edit ends the run with status 1 before anything is written, on both commands.
TEST(EditCliTest, RefusedEditsExitOneAndWriteNothing) {
    const std::vector<uint8_t> truecolour =
        test::MakeBmpFile(16, 8, 24, {}, [](int x, int) { return x * 0x010203u; });
    // A 1-bit picture of the largest allowed width with alternating pixels; doubling it gives
    // 65536 x 1, past the per-side limit.
    const std::vector<uint8_t> widest = test::MakeBmpFile(
        kMaxDimension, 1, 1, {0, 0xFFFFFF}, [](int x, int) { return uint32_t(x & 1); });
    // One case per refusal: depth, character size below a tile, width not whole tiles, too wide to
    // double, one row to halve.
    const std::vector<RefusedEdit> cases = {
        {truecolour, "remap:16x16",
         "1D to 2D: only 4- and 8-bit pictures are regrouped by tiles; this one is 24-bit"},
        {FourBitSheet(16, 8), "remap:4x8",
         "1D to 2D: the character size 4 x 8 is below one tile; width and height must be at "
         "least 8 pixels"},
        {FourBitSheet(12, 8), "remap:8x8",
         "1D to 2D: the picture is 12 pixels wide; its width must be a whole number of 8-pixel "
         "tiles"},
        {widest, "width-double",
         "width x2 of the picture: picture too large (65536 x 1; the limit is 32768 per side "
         "and 67108864 pixels)"},
        {FourBitSheet(8, 1), "height-half",
         "height 1/2 of the picture: the picture is only 1 pixel high; halving it would leave "
         "no row"},
    };
    for (const RefusedEdit& c : cases) {
        // Each case is run through both convert and export-png, each time in a fresh directory
        // holding only pic.bmp.
        for (const bool convert : {true, false}) {
            TempDir dir;
            test::WriteFileBytes(dir.File("pic.bmp"), c.picture);
            // With --force on convert, the fc4 depth check cannot refuse first, so the status and
            // message must come from the edit.
            const std::vector<std::string> args =
                convert ? std::vector<std::string>{"convert", "pic.bmp", "--edit", c.edit,
                                                   "-f",      "fc4",     "-k",     "c",
                                                   "--force", "-o",      "out.c"}
                        : std::vector<std::string>{"export-png", "pic.bmp", "--edit",
                                                   c.edit,       "-o",      "out.png"};
            const ProcessResult run = RunCliIn(dir.Path(), args);
            EXPECT_EQ(run.exitCode, 1) << c.edit;
            // The whole message is matched: prefix, the edit as typed, the document's text and a
            // newline.
            EXPECT_EQ(run.err, "pixmill-cli: pic.bmp: --edit " + c.edit + ": " + c.message + "\n");
            // Only pic.bmp remains: no out.c or out.png was started.
            EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"pic.bmp"}) << c.edit;
        }
    }
}

// Mistyped edits are found before the picture is read: usage errors, status 2.
TEST(EditCliTest, MalformedEditsAreUsageErrors) {
    // The directory stays empty and missing.bmp never exists, so a status of 2 with these messages
    // shows the edit was parsed before any file was opened.
    TempDir dir;
    // Covers empty and near-miss names, and remap sizes with missing, negative, extra, spaced or
    // overflowing numbers.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"frob", "unknown edit 'frob'"},
        {"", "unknown edit ''"},
        {"width-doubled", "unknown edit 'width-doubled'"},
        {"remap:abc", "bad character size in 'remap:abc'"},
        {"remap:16", "bad character size in 'remap:16'"},
        {"remap:16x", "bad character size in 'remap:16x'"},
        {"remap:x16", "bad character size in 'remap:x16'"},
        {"remap:-8x8", "bad character size in 'remap:-8x8'"},
        {"remap:8x8x8", "bad character size in 'remap:8x8x8'"},
        {"remap: 8x8", "bad character size in 'remap: 8x8'"},
        {"remap:99999999999x8", "bad character size in 'remap:99999999999x8'"},
    };
    for (const auto& [edit, mention] : cases) {
        const std::vector<std::string> convert = {"convert", "missing.bmp", "-f", "fc4", "-k",
                                                  "c",       "--edit",      edit, "-o",  "out.c"};
        const std::vector<std::string> exportPng = {"export-png", "missing.bmp", "--edit",
                                                    edit,         "-o",          "out.png"};
        // Both commands must reject the same malformed edit the same way.
        for (const auto& args : {convert, exportPng}) {
            const ProcessResult run = RunCliIn(dir.Path(), args);
            EXPECT_EQ(run.exitCode, 2) << args[0] << " " << edit;
            // Only the start is checked, so text after the mention, such as usage help, may vary.
            EXPECT_TRUE(run.err.starts_with("pixmill-cli: " + mention)) << run.err;
        }
    }
    // One OP per --edit: a second word is not taken as another edit.
    const ProcessResult two = RunCliIn(
        dir.Path(), {"export-png", "missing.bmp", "--edit", "color8", "dither8", "-o", "out.png"});
    EXPECT_EQ(two.exitCode, 2);
    EXPECT_NE(two.err.find("dither8"), std::string::npos) << two.err;
    // No command in this test may leave any file behind.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

}  // namespace
}  // namespace pixmill
