/*
 * Tests CPIXMILLDoc: how a file becomes the picture or the mask, which flags, title and observer
 * calls follow, and how SaveAsPng writes, reports progress and fails. LoadBytes feeds bytes under
 * a name; a name ending in .png in any case picks the PNG loader, and GetShow picks whether the
 * result replaces the picture (0) or the mask (1). A refused file leaves both images, the flags
 * and the title as they were. A held worker keeps a conversion running so the busy checks can be
 * seen, and is released and waited for before the test ends.
 */
#include <gtest/gtest.h>

#include <vector>

#include "BmpFixture.h"
#include "DocFixture.h"
#include "TestFiles.h"
#include "base/FormatTable.h"
#include "picture/DibAccess.h"
#include "picture/PngBuffer.h"

namespace pixmill {
namespace {

using test::LoadBytes;
using test::MakeBmpFile;
using test::TempDir;

// A 16 x 8 picture by default with three table entries, indices cycling (x + y) % 3; the mask
// tests rely on entry 2 being 0x102030.
std::vector<uint8_t> FourBitBmp(int width = 16, int height = 8) {
    return MakeBmpFile(width, height, 4, {0x000000, 0xFFFFFF, 0x102030},
                       [](int x, int y) { return uint32_t(x + y) % 3; });
}

// Column 0 holds rgb and every other pixel pure blue, which the mask tests read back as white.
std::vector<uint8_t> ColourBmp24(uint32_t rgb) {
    return MakeBmpFile(4, 2, 24, {}, [rgb](int x, int) { return x == 0 ? rgb : 0x0000FFu; });
}

// An 8-bit RGBA PNG of 2 x 1: pixel 0 opaque black, pixel 1 the given colour and alpha.
std::vector<uint8_t> TwoPixelPng(float r, float g, float b, float a) {
    CPngBuffer png;
    EXPECT_TRUE(png.Allocate(2, 1));
    png.SetRgba(0, 0, 0, 0, 0, 1);
    png.SetRgba(1, 0, r, g, b, a);
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(png.Encode(bytes));
    return bytes;
}

// Counts redraw requests and keeps the last title, so tests can see that one load notified the
// observer exactly once.
class RecordingObserver : public CDocumentObserver {
  public:
    void OnUpdateAllViews() override { ++updates; }
    void OnTitleChanged(const std::string& title) override { lastTitle = title; }
    int updates = 0;
    std::string lastTitle;
};

// Before any load every enable flag and busy state is 0 except the one for showing the mask, zoom
// is 100 and the character cell 32 x 32.
TEST(DocumentTest, StartsEmpty) {
    CPIXMILLDoc doc;
    EXPECT_EQ(doc.GetBitmap(), nullptr);
    EXPECT_EQ(doc.GetMask(), nullptr);
    EXPECT_EQ(doc.GetShow(), 0);
    EXPECT_EQ(doc.GetBitCount(), 0);
    EXPECT_EQ(doc.GetZoom(), 100);
    EXPECT_EQ(doc.GetCharWidth(), 32);
    EXPECT_EQ(doc.GetCharHeight(), 32);
    EXPECT_EQ(doc.GetEnableConvert() + doc.GetEnableShowBitmap() + doc.GetEnableFit() +
                  doc.GetEnable1Dto2D() + doc.GetEnableBmpExport() + doc.GetEnableEdit() +
                  doc.IsBusy() + doc.IsCancelRequested(),
              0);
    EXPECT_EQ(doc.GetEnableShowMask(), 1);
}

TEST(DocumentTest, LoadingABmpPictureSetsFlagsTitleAndViews) {
    CPIXMILLDoc doc;
    RecordingObserver observer;
    doc.SetObserver(&observer);
    const std::vector<uint8_t> file = FourBitBmp();
    ASSERT_TRUE(LoadBytes(doc, file, "title.bmp"));
    ASSERT_NE(doc.GetBitmap(), nullptr);
    EXPECT_EQ(doc.GetBitCount(), 4);
    EXPECT_EQ(doc.GetPictureWidth(), 16);
    // The image size is the whole BMP file, headers and table included, not only the pixel bytes.
    EXPECT_EQ(doc.GetImageSize(), static_cast<int>(file.size()));
    EXPECT_EQ(doc.GetEnableConvert(), 1);
    EXPECT_EQ(doc.GetEnableFit(), 1);
    EXPECT_EQ(doc.GetEnableEdit(), 1);
    EXPECT_EQ(doc.GetEnable1Dto2D(), 1);
    EXPECT_EQ(doc.GetFilePath(), "/pictures/title.bmp");
    EXPECT_EQ(doc.GetTitle(), "title.bmp");
    EXPECT_EQ(observer.lastTitle, "title.bmp");
    EXPECT_EQ(observer.updates, 1);

    // A second picture replaces the first; at 24 bits 1Dto2D is no longer offered.
    ASSERT_TRUE(LoadBytes(doc, ColourBmp24(0x123456), "deep.bmp"));
    EXPECT_EQ(doc.GetBitCount(), 24);
    EXPECT_EQ(doc.GetEnable1Dto2D(), 0);
}

// Only "a.png", "A.PNG" and "b.PnG" go to the PNG loader; "a.png.bak", "png" with no dot, "noext"
// and "x.bmp" go to the BMP loader, which accepts the bytes.
TEST(DocumentTest, LoaderIsChosenByExtension) {
    struct Case {
        const char* name;
        bool png;
    };
    const std::vector<uint8_t> bmp = FourBitBmp();
    for (Case c :
         {Case{"a.png", true}, Case{"A.PNG", true}, Case{"b.PnG", true}, Case{"a.png.bak", false},
          Case{"noext", false}, Case{"png", false}, Case{"x.bmp", false}}) {
        CPIXMILLDoc doc;
        const Status status = LoadBytes(doc, bmp, c.name);
        // BMP bytes load under every name the BMP loader takes; under a PNG name the
        // message says what the file really is.
        EXPECT_EQ(status.ok, !c.png) << c.name;
        // The PNG loader recognises BMP bytes and its message names both the real type and the
        // misleading suffix.
        if (c.png) {
            EXPECT_EQ(
                status.message,
                std::string(c.name) + ": is a BMP file, not a PNG file (its name ends in .png)");
        }
    }
}

// With show set to 1 the load targets the mask: picture pointer, depth and width stay, and the
// 24-bit mask holds a grey made from each pixel's blue byte, so 0xA0B0C0 gives 0xC0C0C0 and pure
// blue gives white.
TEST(DocumentTest, BmpAsMaskBecomesGreyFromBlueAndKeepsThePicture) {
    CPIXMILLDoc doc;
    ASSERT_TRUE(LoadBytes(doc, FourBitBmp(4, 2), "pic.bmp"));
    const BmpImage* picture = doc.GetBitmap();
    doc.SetShow(1);
    ASSERT_TRUE(LoadBytes(doc, ColourBmp24(0xA0B0C0), "mask.bmp"));
    EXPECT_EQ(doc.GetBitmap(), picture);
    EXPECT_EQ(doc.GetBitCount(), 4);
    EXPECT_EQ(doc.GetPictureWidth(), 4);
    ASSERT_NE(doc.GetMask(), nullptr);
    EXPECT_EQ(doc.GetMask()->BitCount(), 24);
    CDibAccess mask;
    mask.Attach(doc.GetMask());
    EXPECT_EQ(mask.GetPixel(0, 0, false), 0xC0C0C0u);
    EXPECT_EQ(mask.GetPixel(1, 1, false), 0xFFFFFFu);
}

// A mask can be loaded with no picture present; convert stays off because there is still no
// picture.
TEST(DocumentTest, IndexedMaskUsesPaletteColours) {
    CPIXMILLDoc doc;
    doc.SetShow(1);
    ASSERT_TRUE(LoadBytes(doc, FourBitBmp(4, 1), "mask.bmp"));
    CDibAccess mask;
    mask.Attach(doc.GetMask());
    EXPECT_EQ(mask.GetPixel(0, 0, false), 0x000000u);  // index 0: black
    EXPECT_EQ(mask.GetPixel(1, 0, false), 0xFFFFFFu);  // index 1: white
    EXPECT_EQ(mask.GetPixel(2, 0, false), 0x303030u);  // index 2: 0x102030, blue is 0x30
    EXPECT_EQ(doc.GetBitmap(), nullptr);
    EXPECT_EQ(doc.GetEnableConvert(), 0);
}

// The PNG replaces the BMP with a 24-bit picture whose 2 pixels, 6 bytes, are padded to an 8-byte
// row after the 54 header bytes. Colour is multiplied by alpha and truncated, and opaque pure
// black reads back as 0x010101.
TEST(DocumentTest, PngPictureFoldsAlphaAndKeepsBlackVisible) {
    CPIXMILLDoc doc;
    ASSERT_TRUE(LoadBytes(doc, FourBitBmp(), "before.bmp"));
    ASSERT_TRUE(LoadBytes(doc, TwoPixelPng(200 / 255.0f, 100 / 255.0f, 50 / 255.0f, 128 / 255.0f),
                          "pic.png"));
    EXPECT_EQ(doc.GetBitCount(), 24);
    EXPECT_EQ(doc.GetPictureWidth(), 2);
    EXPECT_EQ(doc.GetEnable1Dto2D(), 0);
    EXPECT_EQ(doc.GetImageSize(), 54 + 8);
    CDibAccess dib;
    dib.Attach(doc.GetBitmap());
    EXPECT_EQ(dib.GetPixel(0, 0, false), 0x010101u);
    // For 200 at alpha 128/255 the product is about 100.4, so the expected red is 100; green and
    // blue are truncated the same way.
    const auto premultiplied = [](int c) {
        return static_cast<uint32_t>(static_cast<int>((128 / 255.0f) * (c / 255.0f) * 255.0f));
    };
    EXPECT_EQ(dib.GetPixel(1, 0, false),
              (premultiplied(200) << 16) | (premultiplied(100) << 8) | premultiplied(50));
}

// As a mask, the PNG leaves the picture untouched, and black stays 0 both where it is opaque and
// where alpha is 0, with no lift to 0x010101.
TEST(DocumentTest, PngAsMaskHasNoBlackRule) {
    CPIXMILLDoc doc;
    ASSERT_TRUE(LoadBytes(doc, FourBitBmp(), "pic.bmp"));
    doc.SetShow(1);
    ASSERT_TRUE(LoadBytes(doc, TwoPixelPng(0, 0, 0, 0), "mask.png"));
    EXPECT_EQ(doc.GetBitCount(), 4);
    EXPECT_EQ(doc.GetEnable1Dto2D(), 1);
    CDibAccess mask;
    mask.Attach(doc.GetMask());
    EXPECT_EQ(mask.GetPixel(0, 0, false), 0u);
    EXPECT_EQ(mask.GetPixel(1, 0, false), 0u);
}

// The file is cut 10 bytes short and offered to both loaders for both targets; each refusal starts
// with the name and a colon, and afterwards the same picture and mask pointers, depth and title
// remain.
TEST(DocumentTest, RefusedFileLeavesTheDocumentAsItWas) {
    CPIXMILLDoc doc;
    ASSERT_TRUE(LoadBytes(doc, FourBitBmp(), "good.bmp"));
    doc.SetShow(1);
    ASSERT_TRUE(LoadBytes(doc, FourBitBmp(), "mask.bmp"));
    const BmpImage* picture = doc.GetBitmap();
    const BmpImage* mask = doc.GetMask();
    std::vector<uint8_t> truncated = FourBitBmp();
    truncated.resize(truncated.size() - 10);
    for (int show : {0, 1}) {
        doc.SetShow(show);
        for (const char* name : {"bad.bmp", "bad.png"}) {
            const Status status = LoadBytes(doc, truncated, name);
            EXPECT_FALSE(status);
            EXPECT_EQ(status.message.rfind(std::string(name) + ": ", 0), 0u) << status.message;
        }
    }
    EXPECT_EQ(doc.GetBitmap(), picture);
    EXPECT_EQ(doc.GetMask(), mask);
    EXPECT_EQ(doc.GetBitCount(), 4);
    EXPECT_EQ(doc.GetTitle(), "mask.bmp");
}

// The message gives the full path and the system's error text; opening a directory fails too and
// names the path.
TEST(DocumentTest, OpeningAMissingFileNamesIt) {
    CPIXMILLDoc doc;
    const Status status = doc.OnOpenDocument("/nonexistent-dir/pic.bmp");
    EXPECT_EQ(status.message, "cannot open /nonexistent-dir/pic.bmp: No such file or directory");
    const Status folder = doc.OnOpenDocument("/tmp");
    EXPECT_FALSE(folder);
    EXPECT_NE(folder.message.find("/tmp"), std::string::npos);
}

// Reads the sample files from disk; the stored path must be absolute, and the PNG sample gives a
// 24-bit picture 64 wide.
TEST(DocumentTest, OpeningTheSamplesFromDisk) {
    CPIXMILLDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument((test::SampleDir() / "sample.bmp").string()));
    EXPECT_EQ(doc.GetBitCount(), 4);
    EXPECT_EQ(doc.GetTitle(), "sample.bmp");
    EXPECT_TRUE(doc.GetFilePath().starts_with("/"));
    ASSERT_TRUE(doc.OnOpenDocument((test::SampleDir() / "sample.png").string()));
    EXPECT_EQ(doc.GetBitCount(), 24);
    EXPECT_EQ(doc.GetBitmap()->Width(), 64);
}

// DeleteContents frees the image GetShow selects: with 1 only the mask goes, the picture and its
// convert flag stay; with 0 the picture goes.
TEST(DocumentTest, DeleteContentsReleasesOnlyTheShownImage) {
    CPIXMILLDoc doc;
    ASSERT_TRUE(LoadBytes(doc, FourBitBmp(), "pic.bmp"));
    doc.SetShow(1);
    ASSERT_TRUE(LoadBytes(doc, FourBitBmp(), "mask.bmp"));
    doc.DeleteContents();
    EXPECT_EQ(doc.GetMask(), nullptr);
    EXPECT_NE(doc.GetBitmap(), nullptr);
    EXPECT_EQ(doc.GetEnableConvert(), 1);
    doc.SetShow(0);
    doc.DeleteContents();
    EXPECT_EQ(doc.GetBitmap(), nullptr);
}

// HeldWorker's launcher keeps the conversion thread from finishing until Release, so IsBusy stays
// true while both ways of replacing the picture are refused and the picture pointer is unchanged.
TEST(DocumentTest, LoadingIsRefusedWhileAConversionRuns) {
    CPIXMILLDoc doc;
    ASSERT_TRUE(LoadBytes(doc, FourBitBmp(), "pic.bmp"));
    TempDir dir;
    test::HeldWorker held;
    doc.SetThreadLauncher(held.Launcher());
    ASSERT_TRUE(doc.StartConversion(dir.File("pic.bin").c_str(), FMT_FC_4, 0));
    ASSERT_TRUE(doc.IsBusy());
    const BmpImage* picture = doc.GetBitmap();
    EXPECT_FALSE(LoadBytes(doc, FourBitBmp(), "other.bmp"));
    EXPECT_FALSE(doc.SetPicture(BmpImage::CreateStandard24(4, 4), "new.bmp"));
    EXPECT_EQ(doc.GetBitmap(), picture);
    // The worker is let go and joined so the conversion finishes and reports success.
    held.Release();
    doc.WaitForConversion();
    EXPECT_EQ(doc.GetConversionResult().outcome, ConversionOutcome::Succeeded);
}

// Each pixel's red and blue, rounded back to 8 bits, must equal the picture's colour, and alpha
// must be exactly opaque.
TEST(DocumentTest, SaveAsPngWritesThePictureColours) {
    TempDir dir;
    CPIXMILLDoc doc;
    ASSERT_TRUE(LoadBytes(doc, FourBitBmp(), "pic.bmp"));
    ASSERT_TRUE(doc.SaveAsPng(dir.File("pic.png")));
    CPngBuffer png;
    const std::vector<uint8_t> bytes = test::ReadFileBytes(dir.File("pic.png"));
    ASSERT_TRUE(png.Decode(bytes.data(), bytes.size()));
    CDibAccess dib;
    dib.Attach(doc.GetBitmap());
    for (uint32_t y = 0; y < 8; ++y) {
        for (uint32_t x = 0; x < 16; ++x) {
            float rgba[4];
            png.GetRgba(rgba, x, y);
            const uint32_t colour = dib.GetPixel(static_cast<int>(x), static_cast<int>(y), false);
            EXPECT_EQ(static_cast<uint32_t>(rgba[0] * 255.0f + 0.5f), colour >> 16);
            EXPECT_EQ(static_cast<uint32_t>(rgba[2] * 255.0f + 0.5f), colour & 0xFF);
            EXPECT_EQ(rgba[3], 1.0f);
        }
    }
}

// A BMP source gets ".png" appended to its whole name; a PNG source keeps its own path.
TEST(DocumentTest, ProposedPngPathKeepsPngNames) {
    CPIXMILLDoc doc;
    ASSERT_TRUE(LoadBytes(doc, FourBitBmp(), "a.bmp"));
    EXPECT_EQ(doc.GetProposedPngPath(), "/pictures/a.bmp.png");
    ASSERT_TRUE(LoadBytes(doc, TwoPixelPng(1, 1, 1, 1), "a.png"));
    EXPECT_EQ(doc.GetProposedPngPath(), "/pictures/a.png");
}

// Saving with no picture, saving a mask never loaded, a missing folder and a full device all fail,
// and the temporary folder must end empty, so no partial file is left behind.
TEST(DocumentTest, SaveAsPngFailuresLeaveNothing) {
    TempDir dir;
    CPIXMILLDoc doc;
    EXPECT_FALSE(doc.SaveAsPng(dir.File("none.png")));
    ASSERT_TRUE(LoadBytes(doc, FourBitBmp(), "pic.bmp"));
    EXPECT_FALSE(doc.SaveAsPng(dir.File("mask.png"), /*mask=*/true));
    EXPECT_FALSE(doc.SaveAsPng("/nonexistent-dir/pic.png"));
    EXPECT_FALSE(doc.SaveAsPng("/dev/full"));
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// Progress counts each row twice (filled, then encoded); stopping at any point leaves the
// older file as it was.
TEST(DocumentTest, SaveAsPngReportsProgressAndCanBeStopped) {
    // The total is 16 for 8 rows, each counted once when filled and once when encoded; the
    // callback runs once per step and its last report equals the total.
    TempDir dir;
    CPIXMILLDoc doc;
    ASSERT_TRUE(LoadBytes(doc, FourBitBmp(16, 8), "pic.bmp"));
    std::vector<uint64_t> seen;
    ASSERT_TRUE(doc.SaveAsPng(dir.File("pic.png"), false, [&](uint64_t done, uint64_t total) {
        EXPECT_EQ(total, 16u);
        seen.push_back(done);
        return true;
    }));
    ASSERT_EQ(seen.size(), 16u);
    EXPECT_EQ(seen.back(), 16u);
    const std::vector<uint8_t> saved = test::ReadFileBytes(dir.File("pic.png"));
    // A 32-wide picture still has 8 rows, so the total stays 16; stopping at 3 falls in the
    // filling half and 12 in the encoding half, and in both the file from the first save must come
    // back unchanged.
    ASSERT_TRUE(LoadBytes(doc, FourBitBmp(32, 8), "other.bmp"));
    for (const uint64_t stopAt : {uint64_t{3}, uint64_t{12}}) {
        const Status status =
            doc.SaveAsPng(dir.File("pic.png"), false,
                          [stopAt](uint64_t done, uint64_t) { return done < stopAt; });
        EXPECT_FALSE(status) << stopAt;
        EXPECT_EQ(test::ReadFileBytes(dir.File("pic.png")), saved) << stopAt;
    }
    // A single entry left in the folder shows the stopped saves left no stray file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

}  // namespace
}  // namespace pixmill
