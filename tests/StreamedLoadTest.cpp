// Converting a PNG while it is decoded: the rows a conversion reads before the loader has
// published them, the outputs against a conversion of the whole loaded picture, and files
// that fail part of the way through their image data.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include "DocFixture.h"
#include "PngFixture.h"
#include "TestFiles.h"
#include "base/FormatTable.h"
#include "picture/PixelRows.h"
#include "picture/PngBuffer.h"
#include "picture/RowsReady.h"

namespace pixmill {
namespace {

using test::MakeNoisyPng;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// Large enough for the rows to be built on a second thread and the block to be made while
// the file is read.
constexpr uint32_t kLargeSide = 1184;

// Every file in the folder by name, with its bytes.
std::map<std::string, std::vector<uint8_t>> FolderContents(const std::filesystem::path& folder) {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        files[entry.path().filename().string()] = ReadFileBytes(entry.path());
    }
    return files;
}

// Starts the conversion from inside the load, as soon as the header is read.
Status OpenAndConvert(CPIXMILLDoc& doc, const std::string& path, const std::string& out, int format,
                      int kind) {
    return doc.OpenPictureAndStart(
        path, [&] { return doc.StartConversion(out.c_str(), format, kind, "pic"); });
}

TEST(RowsReadyTest, ReaderGetsEachRowOnlyOnceItIsPublished) {
    constexpr int kRows = 64;
    auto block = BmpImage::CreateStandard24(4, kRows);
    CRowsReady ready(kRows);
    std::vector<uint32_t> seen(kRows);
    std::thread reader([&] {
        const CPixelRows rows(*block, &ready);
        std::vector<uint32_t> colors(4);
        for (int y = 0; y < kRows; ++y) {
            rows.ReadColors(y, colors);
            seen[static_cast<size_t>(y)] = colors[3];
        }
    });
    for (int y = 0; y < kRows; ++y) {
        uint8_t* pixel = block->Row(y) + 9;  // the last pixel of the row
        pixel[0] = static_cast<uint8_t>(y + 1);
        pixel[2] = 0xA0;
        ready.Publish(y + 1);
        if (y % 8 == 0) std::this_thread::yield();
    }
    reader.join();
    ready.End(true);
    for (int y = 0; y < kRows; ++y) {
        EXPECT_EQ(seen[static_cast<size_t>(y)], 0xA00000u + static_cast<uint32_t>(y + 1)) << y;
    }
    EXPECT_TRUE(ready.WaitForEnd());
}

TEST(RowsReadyTest, FailureWakesAWaitingReaderAndKeepsThePublishedRows) {
    CRowsReady ready(10);
    ready.Publish(4);
    std::atomic<int> result{-1};
    std::thread reader([&] { result = ready.WaitForRow(7) ? 1 : 0; });
    ready.End(false);
    reader.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_TRUE(ready.WaitForRow(3));
    EXPECT_FALSE(ready.WaitForEnd());
    EXPECT_TRUE(ready.Failed());
    ready.End(true);  // only the first end counts
    EXPECT_FALSE(ready.WaitForEnd());
}

// The size comes from the IHDR chunk alone, and only when it is there and within limits.
TEST(StatedPngSizeTest, ReadsTheHeaderOfTheFirstBytes) {
    const std::vector<uint8_t> png = MakeNoisyPng(37, 29);
    const std::optional<PngStatedSize> size = StatedPngSize(png.data(), 24);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 37u);
    EXPECT_EQ(size->height, 29u);
    EXPECT_FALSE(StatedPngSize(png.data(), 23));
    std::vector<uint8_t> notIhdr(png.begin(), png.begin() + 24);
    notIhdr[12] = 'X';
    EXPECT_FALSE(StatedPngSize(notIhdr.data(), notIhdr.size()));
    std::vector<uint8_t> tooWide(png.begin(), png.begin() + 24);
    tooWide[16] = 0x7F;  // width 0x7F000025
    EXPECT_FALSE(StatedPngSize(tooWide.data(), tooWide.size()));
    std::vector<uint8_t> noSignature(png.begin(), png.begin() + 24);
    noSignature[1] = 'Q';
    EXPECT_FALSE(StatedPngSize(noSignature.data(), noSignature.size()));
}

struct SameOutputCase {
    const char* picture;  // "noisy" (built on the second thread), "odd" or a PngSuite stem
    int format;
    int kind;
};

std::vector<uint8_t> PictureBytes(const std::string& picture) {
    if (picture == "noisy") return MakeNoisyPng(kLargeSide, kLargeSide);
    if (picture == "odd") return MakeNoisyPng(37, 29);
    return ReadFileBytes(test::ThirdPartyDataDir() / "pngsuite" / (picture + ".png"));
}

void PrintTo(const SameOutputCase& c, std::ostream* out) {
    *out << c.picture << " f" << c.format << " k" << c.kind;
}

class StreamedConversion : public testing::TestWithParam<SameOutputCase> {};

TEST_P(StreamedConversion, WritesWhatTheWholePictureGives) {
    const SameOutputCase& c = GetParam();
    TempDir whole;
    TempDir streamed;
    const std::vector<uint8_t> png = PictureBytes(c.picture);
    for (const TempDir* dir : {&whole, &streamed}) {
        WriteFileBytes(dir->File("pic.png"), png);
    }

    CPIXMILLDoc loaded;
    ASSERT_TRUE(loaded.OnOpenDocument(whole.File("pic.png")));
    ASSERT_TRUE(loaded.StartConversion(whole.File("out").c_str(), c.format, c.kind, "pic"));
    loaded.WaitForConversion();
    ASSERT_EQ(loaded.GetConversionResult().outcome, ConversionOutcome::Succeeded)
        << loaded.GetConversionResult().message;

    CPIXMILLDoc doc;
    ASSERT_TRUE(
        OpenAndConvert(doc, streamed.File("pic.png"), streamed.File("out"), c.format, c.kind));
    doc.WaitForConversion();
    ASSERT_EQ(doc.GetConversionResult().outcome, ConversionOutcome::Succeeded)
        << doc.GetConversionResult().message;

    EXPECT_EQ(doc.GetBitmap()->Size(), loaded.GetBitmap()->Size());
    EXPECT_TRUE(std::equal(doc.GetBitmap()->Data(),
                           doc.GetBitmap()->Data() + doc.GetBitmap()->Size(),
                           loaded.GetBitmap()->Data()));
    const auto written = FolderContents(streamed.Path());
    EXPECT_GT(written.size(), 1u);
    EXPECT_TRUE(written == FolderContents(whole.Path()));
}

// Direct-colour bitmaps, a C kind, whole-picture assembler words, plane files, 16x2
// characters, GSAVE and Picross text: every way a converter reads rows.
INSTANTIATE_TEST_SUITE_P(Kinds, StreamedConversion,
                         testing::Values(SameOutputCase{"noisy", FMT_GBA_32768, 0},
                                         SameOutputCase{"noisy", FMT_PS2_FULL, 1},
                                         SameOutputCase{"odd", FMT_TINYSCREEN_256, 0},
                                         SameOutputCase{"odd", FMT_PYBADGE_65536, 1},
                                         SameOutputCase{"odd", FMT_PICROSS, 1},
                                         SameOutputCase{"odd", FMT_MZ2500_256, 0},
                                         SameOutputCase{"odd", FMT_MZ2200_8, 0},
                                         SameOutputCase{"odd", FMT_MZ2200_8, 2},
                                         SameOutputCase{"odd", FMT_MZ2200_1_16X2, 0},
                                         SameOutputCase{"basi6a08", FMT_PS2_32768, 0},
                                         SameOutputCase{"basi2c08", FMT_MZ2200_8_16X4, 0}));

struct BrokenCase {
    const char* name;
    std::vector<uint8_t> (*damage)(std::vector<uint8_t> png);
};

std::vector<uint8_t> CutInTheMiddle(std::vector<uint8_t> png) {
    png.resize(png.size() / 2);
    return png;
}

// The chunk's CRC no longer matches: libpng refuses the file when it reaches that chunk.
std::vector<uint8_t> FlipAByteInTheMiddle(std::vector<uint8_t> png) {
    png[png.size() / 2] ^= 0x5A;
    return png;
}

// Every row decodes; the file is refused after them.
std::vector<uint8_t> DropTheEnd(std::vector<uint8_t> png) {
    png.resize(png.size() - 12);
    return png;
}

void PrintTo(const BrokenCase& c, std::ostream* out) {
    *out << c.name;
}

class BrokenStreamedPng : public testing::TestWithParam<BrokenCase> {};

// The load's message, word for word; the older output stays, and nothing else is left,
// with a picture still to be converted (GBA) or plane files beside the output (MZ-2200).
TEST_P(BrokenStreamedPng, FailsAsTheLoadDoesAndLeavesTheOlderOutput) {
    const std::vector<uint8_t> png = GetParam().damage(MakeNoisyPng(kLargeSide, kLargeSide));
    for (const int format : {int{FMT_GBA_32768}, int{FMT_MZ2200_8}}) {
        TempDir dir;
        WriteFileBytes(dir.File("pic.png"), png);
        WriteFileBytes(dir.File("out.bin"), {'o', 'l', 'd'});
        const auto before = FolderContents(dir.Path());

        CPIXMILLDoc reference;
        const Status refused = reference.OnOpenDocument(dir.File("pic.png"));
        ASSERT_FALSE(refused);

        CPIXMILLDoc doc;
        const Status status =
            OpenAndConvert(doc, dir.File("pic.png"), dir.File("out.bin"), format, 0);
        EXPECT_FALSE(status);
        EXPECT_EQ(status.message, refused.message);
        EXPECT_FALSE(doc.IsBusy());
        EXPECT_EQ(doc.GetConversionResult().outcome, ConversionOutcome::Failed);
        EXPECT_EQ(doc.GetBitmap(), nullptr);
        EXPECT_EQ(doc.GetEnableConvert(), 0);
        EXPECT_TRUE(FolderContents(dir.Path()) == before) << "format " << format;
    }
}

INSTANTIATE_TEST_SUITE_P(Damage, BrokenStreamedPng,
                         testing::Values(BrokenCase{"cut", CutInTheMiddle},
                                         BrokenCase{"flipped", FlipAByteInTheMiddle},
                                         BrokenCase{"noEnd", DropTheEnd}),
                         [](const testing::TestParamInfo<BrokenCase>& info) {
                             return std::string(info.param.name);
                         });

// A failed load puts the picture that was there back, with its title.
TEST(StreamedLoad, FailureKeepsTheEarlierPicture) {
    TempDir dir;
    WriteFileBytes(dir.File("first.png"), MakeNoisyPng(16, 8));
    WriteFileBytes(dir.File("broken.png"), CutInTheMiddle(MakeNoisyPng(256, 256)));
    CPIXMILLDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(dir.File("first.png")));
    const BmpImage* first = doc.GetBitmap();
    const std::string firstPath = doc.GetFilePath();
    bool started = false;
    EXPECT_FALSE(doc.OpenPictureAndStart(dir.File("broken.png"), [&] {
        started = true;
        return Status::Ok();
    }));
    EXPECT_TRUE(started);
    EXPECT_EQ(doc.GetBitmap(), first);
    EXPECT_EQ(doc.GetTitle(), "first.png");
    EXPECT_EQ(doc.GetFilePath(), firstPath);
    EXPECT_EQ(doc.GetEnableConvert(), 1);
}

// A refusal from the caller stops the load with the caller's message.
TEST(StreamedLoad, RefusalStopsTheLoad) {
    TempDir dir;
    WriteFileBytes(dir.File("pic.png"), MakeNoisyPng(16, 8));
    CPIXMILLDoc doc;
    const Status status =
        doc.OpenPictureAndStart(dir.File("pic.png"), [] { return Status::Error("not now"); });
    EXPECT_FALSE(status);
    EXPECT_EQ(status.message, "not now");
    EXPECT_EQ(doc.GetBitmap(), nullptr);
}

}  // namespace
}  // namespace pixmill
