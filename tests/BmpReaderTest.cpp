// Tests of the BMP reader: the BMP Suite files (good ones must load and show the known
// picture, odd and bad ones must load cleanly or be refused), hand-made refusals, RLE
// edge cases, bit-field scaling and truncated files. Pixels are read through CDibAccess,
// y counted from the top.
#include "doc/BmpReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "BmpFixture.h"
#include "TestFiles.h"
#include "doc/ByteOrder.h"
#include "doc/DibAccess.h"

namespace pixmill {
namespace {

using test::MakeBmpFile;
using test::MakeBmpImage;
using test::PatchLe16;
using test::PatchLe32;

constexpr size_t kInfoEnd = BmpImage::kHeaderSize;  // end of a 40-byte info header

std::filesystem::path SuitePath(const std::string& name) {
    return test::ThirdPartyDataDir() / "bmpsuite" / name;
}

// "g/pal8.bmp" style names of every file in one suite folder, sorted.
std::vector<std::string> SuiteFiles(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(SuitePath(folder))) {
        names.push_back(folder + "/" + entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// BmpImage::Adopt takes only well-formed blocks, so it doubles as the check.
bool IsWellFormed(const BmpImage& image) {
    return BmpImage::Adopt({image.Data(), image.Data() + image.Size()}) != nullptr;
}

std::string Hex(uint32_t value) {
    std::ostringstream text;
    text << "0x" << std::hex << std::uppercase << std::setw(8) << std::setfill('0') << value;
    return text.str();
}

struct Outcome {
    Status status;
    std::unique_ptr<BmpImage> image;  // null when refused
};

// Reads into a pointer that already holds a placeholder block, so a refusal can be seen to
// leave the caller's block alone; a success must hand back a well-formed block.
Outcome Read(std::span<const uint8_t> bytes) {
    std::unique_ptr<BmpImage> image = BmpImage::Create(1, 1, 24);
    const BmpImage* placeholder = image.get();
    Status status = ReadBmpImage(bytes, image);
    if (!status) {
        EXPECT_EQ(image.get(), placeholder) << "a refusal replaced the caller's block";
        EXPECT_FALSE(status.message.empty());
        return {status, nullptr};
    }
    EXPECT_NE(image.get(), placeholder);
    EXPECT_TRUE(image != nullptr && IsWellFormed(*image));
    return {status, std::move(image)};
}

// A suite file that must load, with a pixel reader bound to it. When loading fails the
// reader stays unbound (every pixel 0, size 0), so later comparisons fail rather than crash.
class SuitePicture {
public:
    explicit SuitePicture(const std::string& name) {
        const std::vector<uint8_t> bytes = test::ReadFileBytes(SuitePath(name));
        Outcome outcome = Read(bytes);
        EXPECT_TRUE(outcome.status.ok) << name << ": " << outcome.status.message;
        m_image = std::move(outcome.image);
        m_dib.Attach(static_cast<const BmpImage*>(m_image.get()));
    }
    SuitePicture(const SuitePicture&) = delete;
    SuitePicture& operator=(const SuitePicture&) = delete;

    const CDibAccess& Dib() const { return m_dib; }
    const BmpImage* Image() const { return m_image.get(); }

private:
    std::unique_ptr<BmpImage> m_image;
    CDibAccess m_dib;
};

// Largest difference between corresponding bytes of two colours or stored words.
int ChannelDistance(uint32_t a, uint32_t b) {
    int largest = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int difference = std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                        static_cast<int>((b >> shift) & 0xFF));
        largest = std::max(largest, difference);
    }
    return largest;
}

// Compares `actual` with the same-sized top-left part of `expected`: colour-table indexes
// when raw, else colours (32-bit pictures: the whole stored word).
testing::AssertionResult MatchesReference(const CDibAccess& expected, const CDibAccess& actual,
                                          bool raw, int tolerance) {
    if (actual.Width() == 0 || actual.Width() > expected.Width() ||
        actual.Height() > expected.Height()) {
        return testing::AssertionFailure() << "size " << actual.Width() << " x " << actual.Height()
                                           << " does not fit the reference " << expected.Width()
                                           << " x " << expected.Height();
    }
    for (int y = 0; y < actual.Height(); ++y) {
        for (int x = 0; x < actual.Width(); ++x) {
            const uint32_t want = expected.GetPixel(x, y, raw);
            const uint32_t got = actual.GetPixel(x, y, raw);
            if (ChannelDistance(want, got) > tolerance) {
                return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is "
                                                   << Hex(got) << ", reference " << Hex(want);
            }
        }
    }
    return testing::AssertionSuccess();
}

// ---------------------------------------------------------------------------------------
// BMP Suite "good" files

struct GoodFile {
    const char* name;
    int width;
    int height;
    int bitCount;
    int colors;
};

TEST(BmpSuiteGood, EveryFileLoadsWithItsSizeDepthAndColourCount) {
    const std::vector<GoodFile> files = {
        {"g/pal1.bmp", 127, 64, 1, 2},          {"g/pal1bg.bmp", 127, 64, 1, 2},
        {"g/pal1wb.bmp", 127, 64, 1, 2},        {"g/pal4.bmp", 127, 64, 4, 12},
        {"g/pal4gs.bmp", 127, 64, 4, 12},       {"g/pal4rle.bmp", 127, 64, 4, 12},
        {"g/pal8-0.bmp", 127, 64, 8, 256},      {"g/pal8.bmp", 127, 64, 8, 252},
        {"g/pal8gs.bmp", 127, 64, 8, 252},      {"g/pal8nonsquare.bmp", 127, 32, 8, 252},
        {"g/pal8os2.bmp", 127, 64, 8, 256},     {"g/pal8rle.bmp", 127, 64, 8, 252},
        {"g/pal8topdown.bmp", 127, 64, 8, 252}, {"g/pal8v4.bmp", 127, 64, 8, 252},
        {"g/pal8v5.bmp", 127, 64, 8, 252},      {"g/pal8w124.bmp", 124, 61, 8, 252},
        {"g/pal8w125.bmp", 125, 62, 8, 252},    {"g/pal8w126.bmp", 126, 63, 8, 252},
        {"g/rgb16-565.bmp", 127, 64, 16, 0},    {"g/rgb16-565pal.bmp", 127, 64, 16, 0},
        {"g/rgb16.bmp", 127, 64, 16, 0},        {"g/rgb16bfdef.bmp", 127, 64, 16, 0},
        {"g/rgb24.bmp", 127, 64, 24, 0},        {"g/rgb24pal.bmp", 127, 64, 24, 0},
        {"g/rgb32.bmp", 127, 64, 32, 0},        {"g/rgb32bf.bmp", 127, 64, 32, 0},
        {"g/rgb32bfdef.bmp", 127, 64, 32, 0},
    };
    EXPECT_EQ(SuiteFiles("g").size(), files.size()) << "a file of g/ has no row here";
    for (const GoodFile& file : files) {
        SCOPED_TRACE(file.name);
        const SuitePicture picture(file.name);
        EXPECT_EQ(picture.Dib().Width(), file.width);
        EXPECT_EQ(picture.Dib().Height(), file.height);
        EXPECT_EQ(picture.Dib().BitCount(), file.bitCount);
        EXPECT_EQ(picture.Dib().GetColorCount(), file.colors);
    }
}

// The suite's picture: red, green, blue and grey bands from left to right, each fading to
// dark at the bottom, with the white letters "BMP" outlined in black across the middle.
struct KnownColour {
    const char* name;
    int x;
    int y;
    uint32_t rgb;
};

TEST(BmpSuiteGood, PicturesShowTheirKnownColours) {
    const std::vector<KnownColour> points = {
        {"g/rgb24.bmp", 0, 0, 0xFF0000},    {"g/rgb24.bmp", 32, 0, 0x00FF00},
        {"g/rgb24.bmp", 64, 0, 0x0000FF},   {"g/rgb24.bmp", 0, 63, 0x000000},
        {"g/rgb24.bmp", 31, 32, 0xFFFFFF},  {"g/rgb24.bmp", 25, 20, 0x000000},
        {"g/pal8.bmp", 0, 0, 0xFF0000},     {"g/pal8.bmp", 32, 0, 0x00FF00},
        {"g/pal8.bmp", 64, 0, 0x0000FF},    {"g/pal8.bmp", 0, 63, 0x000000},
        {"g/pal8.bmp", 31, 32, 0xFFFFFF},   {"g/pal4.bmp", 0, 0, 0xFF0000},
        {"g/pal4.bmp", 32, 0, 0x00FF00},    {"g/pal4.bmp", 64, 0, 0x0000FF},
        {"g/pal4.bmp", 31, 32, 0xFFFFFF},   {"g/pal4.bmp", 0, 63, 0x000000},
        {"g/pal8gs.bmp", 31, 32, 0xFFFFFF}, {"g/pal8gs.bmp", 0, 63, 0x000000},
        {"g/pal4gs.bmp", 31, 32, 0xFFFFFF}, {"g/pal4gs.bmp", 0, 63, 0x000000},
    };
    for (const KnownColour& point : points) {
        SCOPED_TRACE(point.name);
        const SuitePicture picture(point.name);
        EXPECT_EQ(Hex(picture.Dib().GetPixel(point.x, point.y, false)), Hex(point.rgb))
            << "at (" << point.x << ", " << point.y << ")";
    }
}

TEST(BmpSuiteGood, GreyscalePalettesHoldOnlyGreys) {
    for (const char* name : {"g/pal4gs.bmp", "g/pal8gs.bmp"}) {
        SCOPED_TRACE(name);
        const SuitePicture picture(name);
        ASSERT_GT(picture.Dib().GetColorCount(), 0);
        for (int i = 0; i < picture.Dib().GetColorCount(); ++i) {
            const uint32_t rgb = picture.Dib().GetPaletteColor(i);
            EXPECT_TRUE((rgb >> 16) == (rgb & 0xFF) && ((rgb >> 8) & 0xFF) == (rgb & 0xFF))
                << "entry " << i << " is " << Hex(rgb);
        }
    }
}

TEST(BmpSuiteGood, OneBitPalettesKeepTheirOrder) {
    const SuitePicture blackFirst("g/pal1.bmp");
    const SuitePicture whiteFirst("g/pal1wb.bmp");
    const SuitePicture coloured("g/pal1bg.bmp");
    EXPECT_EQ(blackFirst.Dib().GetPaletteColor(0), 0x000000u);
    EXPECT_EQ(blackFirst.Dib().GetPaletteColor(1), 0xFFFFFFu);
    EXPECT_EQ(whiteFirst.Dib().GetPaletteColor(0), 0xFFFFFFu);
    EXPECT_EQ(whiteFirst.Dib().GetPaletteColor(1), 0x000000u);
    for (int i = 0; i < 2; ++i) {
        const uint32_t rgb = coloured.Dib().GetPaletteColor(i);
        EXPECT_TRUE(rgb != 0x000000 && rgb != 0xFFFFFF) << "entry " << i << " is " << Hex(rgb);
    }
    // Same picture: equal colours, and the white-first file stores the opposite indexes.
    EXPECT_TRUE(MatchesReference(blackFirst.Dib(), whiteFirst.Dib(), false, 0));
    EXPECT_TRUE(MatchesReference(blackFirst.Dib(), coloured.Dib(), true, 0));
    for (int y = 0; y < blackFirst.Dib().Height(); ++y) {
        for (int x = 0; x < blackFirst.Dib().Width(); ++x) {
            ASSERT_EQ(whiteFirst.Dib().GetPixel(x, y, true), 1 - blackFirst.Dib().GetPixel(x, y, true))
                << "at (" << x << ", " << y << ")";
        }
    }
}

// Files that store the same picture as a reference file in another way. Colour
// comparisons (raw false) allow for different palettes; crops compare the top-left part.
struct Twin {
    const char* reference;
    const char* variant;
    bool raw;
    int tolerance;
};

TEST(BmpSuite, VariantsShowTheSamePictureAsTheirReference) {
    const std::vector<Twin> twins = {
        // Orientation, compression and header variants of the 8-bit picture.
        {"g/pal8.bmp", "g/pal8topdown.bmp", true, 0},
        {"g/pal8.bmp", "g/pal8rle.bmp", true, 0},
        {"g/pal8.bmp", "g/pal8v4.bmp", true, 0},
        {"g/pal8.bmp", "g/pal8v5.bmp", true, 0},
        {"g/pal8.bmp", "g/pal8-0.bmp", false, 0},
        {"g/pal8.bmp", "g/pal8os2.bmp", false, 0},
        {"g/pal8.bmp", "g/pal8w124.bmp", true, 0},
        {"g/pal8.bmp", "g/pal8w125.bmp", true, 0},
        {"g/pal8.bmp", "g/pal8w126.bmp", true, 0},
        {"g/pal8.bmp", "q/pal8offs.bmp", true, 0},
        {"g/pal8.bmp", "q/pal8oversizepal.bmp", false, 0},
        {"g/pal8.bmp", "q/pal8os2sp.bmp", false, 0},
        {"g/pal8.bmp", "q/pal8os2-sz.bmp", false, 0},
        {"g/pal8.bmp", "q/pal8os2-hs.bmp", false, 0},
        {"g/pal8.bmp", "q/pal8os2v2.bmp", false, 0},
        {"g/pal8.bmp", "q/pal8os2v2-16.bmp", false, 0},
        {"g/pal8.bmp", "q/pal8os2v2-sz.bmp", false, 0},
        {"g/pal8.bmp", "q/pal8os2v2-40sz.bmp", false, 0},
        {"g/pal8.bmp", "b/badpalettesize.bmp", false, 0},
        {"g/pal4.bmp", "g/pal4rle.bmp", true, 0},
        // Truecolour: 32-bit words must equal 0x00RRGGBB of the 24-bit picture.
        {"g/rgb24.bmp", "g/rgb24pal.bmp", false, 0},
        {"g/rgb24.bmp", "g/rgb32.bmp", false, 0},
        {"g/rgb24.bmp", "g/rgb32bf.bmp", false, 0},
        {"g/rgb24.bmp", "g/rgb32bfdef.bmp", false, 0},
        {"g/rgb24.bmp", "q/rgb32h52.bmp", false, 0},
        {"g/rgb24.bmp", "q/rgb32-xbgr.bmp", false, 0},
        {"g/rgb24.bmp", "q/rgb24largepal.bmp", false, 0},
        {"g/rgb24.bmp", "q/rgb24lprof.bmp", false, 0},
        // Channels wider or narrower than 8 bits, scaled with rounding.
        {"g/rgb24.bmp", "q/rgb32-111110.bmp", false, 1},
        {"g/rgb24.bmp", "q/rgb32-7187.bmp", false, 1},
        // Alpha masks in a V5 header, after a 40-byte header, and in a 56-byte header.
        {"q/rgba32.bmp", "q/rgba32abf.bmp", false, 0},
        {"q/rgba32.bmp", "q/rgba32h56.bmp", false, 0},
        {"q/rgba32.bmp", "q/rgba32-81284.bmp", false, 0},
    };
    for (const Twin& twin : twins) {
        SCOPED_TRACE(std::string(twin.variant) + " against " + twin.reference);
        const SuitePicture reference(twin.reference);
        const SuitePicture variant(twin.variant);
        EXPECT_TRUE(MatchesReference(reference.Dib(), variant.Dib(), twin.raw, twin.tolerance));
    }
}
