// Tests of the BMP reader: the BMP Suite files (good ones must load and show the known
// picture, odd and bad ones must load cleanly or be refused), hand-made refusals, RLE
// edge cases, bit-field scaling and truncated files. Pixels are read through CDibAccess,
// y counted from the top.
#include "picture/BmpReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "BmpFixture.h"
#include "DocFixture.h"
#include "TestFiles.h"
#include "doc/PIXMILLDoc.h"
#include "picture/ByteOrder.h"
#include "picture/DibAccess.h"

namespace pixmill {
namespace {

using test::MakeBmpFile;
using test::MakeBmpImage;
using test::PatchLe16;
using test::PatchLe32;

// The offset where WithMasks inserts mask words, just past the file header and the 40-byte info
// header, where the colour table would otherwise begin.
constexpr size_t kInfoEnd = BmpImage::kHeaderSize;  // end of a 40-byte info header

// Suite files sit under the third-party data folder in g/, q/, b/ and x/, the subfolders the
// sections below read.
std::filesystem::path SuitePath(const std::string& name) {
    return test::ThirdPartyDataDir() / "bmpsuite" / name;
}

// "g/pal8.bmp" style names of every file in one suite folder, sorted.
std::vector<std::string> SuiteFiles(const std::string& folder) {
    // directory_iterator yields names in no set order; sorting makes the list stable across file
    // systems.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(SuitePath(folder))) {
        names.push_back(folder + "/" + entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// BmpImage::Adopt takes only well-formed blocks, so it doubles as the check.
bool IsWellFormed(const BmpImage& image) {
    // Copies the block's bytes into a new vector and offers them to Adopt. A null result means
    // Adopt refused them, which counts as malformed.
    return BmpImage::Adopt({image.Data(), image.Data() + image.Size()}) != nullptr;
}

// Always eight hex digits, so 255 prints as 0x000000FF and colours in failure messages line up.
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
    // A 1x1 24-bit placeholder whose address is compared after the call.
    std::unique_ptr<BmpImage> image = BmpImage::Create(1, 1, 24);
    const BmpImage* placeholder = image.get();
    Status status = ReadBmpImage(bytes, image);
    // A Status tests true on success. Every refusal must carry a message and leave the caller's
    // pointer unchanged.
    if (!status) {
        EXPECT_EQ(image.get(), placeholder) << "a refusal replaced the caller's block";
        EXPECT_FALSE(status.message.empty());
        return {status, nullptr};
    }
    // On success the reader must hand over a new block rather than reuse the placeholder.
    EXPECT_NE(image.get(), placeholder);
    EXPECT_TRUE(image != nullptr && IsWellFormed(*image));
    return {status, std::move(image)};
}

// A suite file that must load, with a pixel reader bound to it. When loading fails the
// reader stays unbound (every pixel 0, size 0), so later comparisons fail rather than crash.
class SuitePicture {
  public:
    // A failed load is recorded with EXPECT rather than ASSERT, so the test goes on and the
    // comparisons report the empty reader.
    explicit SuitePicture(const std::string& name) {
        const std::vector<uint8_t> bytes = test::ReadFileBytes(SuitePath(name));
        Outcome outcome = Read(bytes);
        EXPECT_TRUE(outcome.status.ok) << name << ": " << outcome.status.message;
        m_image = std::move(outcome.image);
        m_dib.Attach(static_cast<const BmpImage*>(m_image.get()));
    }
    // Not copyable, because m_dib was attached to the block that m_image owns.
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
    // Compares the four bytes separately and keeps the largest gap. For example, 0x00102030
    // against 0x00112F30 differs by 0, 15, 1 and 0, which gives 15.
    int largest = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int difference =
            std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
        largest = std::max(largest, difference);
    }
    return largest;
}

// Compares `actual` with `expected`, or with its top-left part of the same size for a crop:
// colour-table indexes when raw, else colours (32-bit pictures: the whole stored word).
testing::AssertionResult MatchesReference(const CDibAccess& expected, const CDibAccess& actual,
                                          bool raw, int tolerance, bool crop = false) {
    // A crop passes when the variant is no larger in either direction, and only the variant's own
    // area is compared, against the reference's top-left corner.
    const bool sizeFits =
        crop ? actual.Width() <= expected.Width() && actual.Height() <= expected.Height()
             : actual.Width() == expected.Width() && actual.Height() == expected.Height();
    // A width of 0 comes from the unbound reader of a failed load. It is reported as a size
    // mismatch, so an empty loop cannot pass a crop.
    if (actual.Width() == 0 || !sizeFits) {
        return testing::AssertionFailure()
               << "size " << actual.Width() << " x " << actual.Height()
               << " does not fit the reference " << expected.Width() << " x " << expected.Height();
    }
    for (int y = 0; y < actual.Height(); ++y) {
        for (int x = 0; x < actual.Width(); ++x) {
            // raw true reads colour-table indexes and raw false reads colours; `tolerance` is the
            // largest per-byte difference allowed by ChannelDistance.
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
    // The colour-table entries the reader keeps, or 0 for the truecolour pictures.
    int colors;
};

TEST(BmpSuiteGood, EveryFileLoadsWithItsSizeDepthAndColourCount) {
    const std::vector<GoodFile> files = {
        {"g/pal1.bmp", 127, 64, 1, 2},
        {"g/pal1bg.bmp", 127, 64, 1, 2},
        {"g/pal1wb.bmp", 127, 64, 1, 2},
        {"g/pal4.bmp", 127, 64, 4, 12},
        {"g/pal4gs.bmp", 127, 64, 4, 12},
        {"g/pal4rle.bmp", 127, 64, 4, 12},
        {"g/pal8-0.bmp", 127, 64, 8, 256},
        {"g/pal8.bmp", 127, 64, 8, 252},
        {"g/pal8gs.bmp", 127, 64, 8, 252},
        {"g/pal8nonsquare.bmp", 127, 32, 8, 252},
        {"g/pal8os2.bmp", 127, 64, 8, 256},
        {"g/pal8rle.bmp", 127, 64, 8, 252},
        {"g/pal8topdown.bmp", 127, 64, 8, 252},
        {"g/pal8v4.bmp", 127, 64, 8, 252},
        {"g/pal8v5.bmp", 127, 64, 8, 252},
        {"g/pal8w124.bmp", 124, 61, 8, 252},
        {"g/pal8w125.bmp", 125, 62, 8, 252},
        {"g/pal8w126.bmp", 126, 63, 8, 252},
        // 16-bit pictures are widened to 24 bits on load.
        {"g/rgb16-565.bmp", 127, 64, 24, 0},
        {"g/rgb16-565pal.bmp", 127, 64, 24, 0},
        {"g/rgb16.bmp", 127, 64, 24, 0},
        {"g/rgb16bfdef.bmp", 127, 64, 24, 0},
        {"g/rgb24.bmp", 127, 64, 24, 0},
        {"g/rgb24pal.bmp", 127, 64, 24, 0},
        {"g/rgb32.bmp", 127, 64, 32, 0},
        {"g/rgb32bf.bmp", 127, 64, 32, 0},
        {"g/rgb32bfdef.bmp", 127, 64, 32, 0},
    };
    // Compares the number of files in g/ with the rows, so a new suite file without a row fails
    // rather than going unchecked.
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
    // Checks the top-left corners of the red, green and blue bands at x 0, 32 and 64, the dark
    // bottom row at y 63, a white letter pixel at (31, 32) and a black outline pixel at (25, 20).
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
            // A grey has equal red, green and blue bytes: the top and middle bytes are each
            // compared with the low byte.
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
    // pal1bg uses two colours other than black and white, so it is compared with pal1 by index
    // only.
    for (int i = 0; i < 2; ++i) {
        const uint32_t rgb = coloured.Dib().GetPaletteColor(i);
        EXPECT_TRUE(rgb != 0x000000 && rgb != 0xFFFFFF) << "entry " << i << " is " << Hex(rgb);
    }
    // Same picture: equal colours, and the white-first file stores the opposite indexes.
    EXPECT_TRUE(MatchesReference(blackFirst.Dib(), whiteFirst.Dib(), false, 0));
    EXPECT_TRUE(MatchesReference(blackFirst.Dib(), coloured.Dib(), true, 0));
    // With two entries, each index of the white-first file must be the other one, 1 minus the
    // black-first index.
    for (int y = 0; y < blackFirst.Dib().Height(); ++y) {
        for (int x = 0; x < blackFirst.Dib().Width(); ++x) {
            ASSERT_EQ(whiteFirst.Dib().GetPixel(x, y, true),
                      1 - blackFirst.Dib().GetPixel(x, y, true))
                << "at (" << x << ", " << y << ")";
        }
    }
}

// Files that store the same picture as a reference file in another way. Colour
// comparisons (raw false) allow for different palettes; crops compare the top-left part.
struct Twin {
    const char* reference;
    const char* variant;
    // true compares colour-table indexes, so the variant must keep the reference's palette order;
    // false compares colours.
    bool raw;
    // The largest per-byte difference allowed, as checked by ChannelDistance.
    int tolerance;
    bool crop = false;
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
        {"g/pal8.bmp", "g/pal8w124.bmp", true, 0, true},
        {"g/pal8.bmp", "g/pal8w125.bmp", true, 0, true},
        {"g/pal8.bmp", "g/pal8w126.bmp", true, 0, true},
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
        // 4-bit alpha and 5- or 6-bit colours: within half a step of the 8-bit values.
        {"q/rgba32.bmp", "q/rgba32-81284.bmp", false, 8},
        {"q/rgba32.bmp", "q/rgba32-61754.bmp", false, 8},
        // 16 bits widened to 24: 5-bit channels are within half a step (255 / 31 / 2) of the
        // 8-bit values. The 1-bit alpha of 5-5-5-1 is dropped; set top bits are ignored.
        {"g/rgb24.bmp", "g/rgb16.bmp", false, 4},
        {"g/rgb24.bmp", "g/rgb16bfdef.bmp", false, 4},
        {"g/rgb24.bmp", "g/rgb16-565.bmp", false, 4},
        {"g/rgb24.bmp", "g/rgb16-565pal.bmp", false, 4},
        {"g/rgb24.bmp", "q/rgba16-5551.bmp", false, 4},
        {"g/rgb16.bmp", "q/rgb16faketrns.bmp", false, 0},
    };
    // Each pair loads both files afresh. A failed load fails inside SuitePicture and again as a
    // size mismatch in MatchesReference.
    for (const Twin& twin : twins) {
        SCOPED_TRACE(std::string(twin.variant) + " against " + twin.reference);
        const SuitePicture reference(twin.reference);
        const SuitePicture variant(twin.variant);
        EXPECT_TRUE(
            MatchesReference(reference.Dib(), variant.Dib(), twin.raw, twin.tolerance, twin.crop));
    }
}

// A 16-bit suite file and the masks it was written with.
struct SixteenBitFile {
    const char* name;
    uint32_t red, green, blue;
};

// One channel of a stored word widened to 8 bits, worked out here in floating point:
// round(v * 255 / (2^n - 1)) for the n-bit value v under a contiguous mask.
uint32_t WidenedChannel(uint32_t word, uint32_t mask) {
    // A zero mask means the channel is absent, and it widens to 0.
    if (mask == 0) return 0;
    // Finds the mask's lowest set bit, then counts the run of set bits above it. For example, mask
    // 0x07E0 gives shift 5 and 6 bits.
    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    int bits = 0;
    while (((mask >> (shift + bits)) & 1) != 0)
        ++bits;
    // For example, word 0x543E under mask 0x07E0 gives 0x0420 >> 5 = 33, and 33 * 255 / 63 =
    // 133.57 rounds to 134.
    const double value = static_cast<double>((word & mask) >> shift);
    return static_cast<uint32_t>(std::lround(value * 255.0 / ((1u << bits) - 1)));
}

// Every pixel of each file must be the 24-bit colour worked out from the 16-bit word the
// file stores for it, read straight from the file's bottom-up rows.
TEST(BmpSuite, SixteenBitPixelsAreWidenedToTwentyFourBits) {
    // rgb16-880 has a zero blue mask, so its blue byte must come out 0, and rgb16-3103 has a
    // 10-bit green channel.
    const std::vector<SixteenBitFile> files = {
        {"g/rgb16.bmp", 0x7C00, 0x03E0, 0x001F},
        {"g/rgb16bfdef.bmp", 0x7C00, 0x03E0, 0x001F},
        {"g/rgb16-565.bmp", 0xF800, 0x07E0, 0x001F},
        {"g/rgb16-565pal.bmp", 0xF800, 0x07E0, 0x001F},
        {"q/rgb16faketrns.bmp", 0x7C00, 0x03E0, 0x001F},
        {"q/rgb16-231.bmp", 0x0030, 0x000E, 0x0001},
        {"q/rgb16-3103.bmp", 0x0038, 0xFFC0, 0x0007},
        {"q/rgba16-4444.bmp", 0x0F00, 0x00F0, 0x000F},
        {"q/rgba16-5551.bmp", 0x7C00, 0x03E0, 0x001F},
        {"q/rgba16-1924.bmp", 0x0800, 0x01FF, 0x0600},
        {"b/rgb16-880.bmp", 0xFF00, 0x00FF, 0},
    };
    for (const SixteenBitFile& file : files) {
        SCOPED_TRACE(file.name);
        const std::vector<uint8_t> bytes = test::ReadFileBytes(SuitePath(file.name));
        ASSERT_GE(bytes.size(), BmpImage::kHeaderSize);
        // Confirms the file stores 16-bit words, since its rows are decoded that way below.
        ASSERT_EQ(ReadLe16(bytes.data() + BmpImage::biBitCount), 16u);
        const SuitePicture picture(file.name);
        const CDibAccess& dib = picture.Dib();
        ASSERT_EQ(dib.BitCount(), 24);
        // The stored height must equal the loaded one. A top-down file's negative height would
        // fail here, and the row arithmetic below relies on bottom-up rows.
        ASSERT_EQ(dib.Width(), ReadLeS32(bytes.data() + BmpImage::biWidth));
        ASSERT_EQ(dib.Height(), ReadLeS32(bytes.data() + BmpImage::biHeight));
        const size_t offBits = ReadLe32(bytes.data() + BmpImage::bfOffBits);
        // Rows are 2 bytes per pixel, padded to a multiple of 4 as BMP rows are; for example, 127
        // pixels take 254 bytes and a 256-byte stride.
        const size_t stride = BmpImage::RowStride(dib.Width(), 16);
        // All rows must lie inside the file before any of them is read.
        ASSERT_LE(offBits + stride * static_cast<size_t>(dib.Height()), bytes.size());
        int mismatches = 0;
        for (int y = 0; y < dib.Height(); ++y) {
            // Row y counted from the top is stored Height - 1 - y rows after the pixel offset,
            // because a bottom-up file stores its bottom row first.
            const uint8_t* row =
                bytes.data() + offBits + stride * static_cast<size_t>(dib.Height() - 1 - y);
            for (int x = 0; x < dib.Width(); ++x) {
                const uint32_t word = ReadLe16(row + 2 * static_cast<size_t>(x));
                const uint32_t expected = WidenedChannel(word, file.red) << 16 |
                                          WidenedChannel(word, file.green) << 8 |
                                          WidenedChannel(word, file.blue);
                const uint32_t got = dib.GetPixel(x, y, false);
                // Only the first mismatch is described; the count reports how many there were.
                if (got != expected && mismatches++ == 0) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") of word " << Hex(word)
                                  << " is " << Hex(got) << ", expected " << Hex(expected);
                }
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(BmpSuiteQuestionable, AlphaMasksFillTheTopByte) {
    const SuitePicture opaque("g/rgb24.bmp");
    const SuitePicture eightBitAlpha("q/rgba32.bmp");
    const SuitePicture twoBitAlpha("q/rgba32-1010102.bmp");
    int opaquePixels = 0;
    int clearPixels = 0;
    for (int y = 0; y < eightBitAlpha.Dib().Height(); ++y) {
        for (int x = 0; x < eightBitAlpha.Dib().Width(); ++x) {
            const uint32_t word = eightBitAlpha.Dib().GetPixel(x, y, false);
            // Alpha 0 counts as clear and 0xFF as opaque. Only opaque pixels are compared with the
            // 24-bit picture; both kinds must occur so that neither check passes on nothing.
            if (word >> 24 == 0) ++clearPixels;
            if (word >> 24 != 0xFF) continue;
            ++opaquePixels;
            ASSERT_EQ(Hex(word & 0xFFFFFF), Hex(opaque.Dib().GetPixel(x, y, false)))
                << "at (" << x << ", " << y << ")";
        }
    }
    EXPECT_GT(opaquePixels, 0);
    EXPECT_GT(clearPixels, 0);
    // Two alpha bits scale to the four levels 0, 85, 170 and 255, and the picture uses all.
    std::vector<int> levels(256, 0);
    for (int y = 0; y < twoBitAlpha.Dib().Height(); ++y) {
        for (int x = 0; x < twoBitAlpha.Dib().Width(); ++x) {
            // Tallies the top byte of every pixel; for example, the 2-bit value 1 widens to
            // round(1 * 255 / 3) = 85.
            ++levels[twoBitAlpha.Dib().GetPixel(x, y, false) >> 24];
        }
    }
    for (int level = 0; level < 256; ++level) {
        const bool expected = level == 0 || level == 85 || level == 170 || level == 255;
        EXPECT_EQ(levels[level] > 0, expected) << "alpha level " << level;
    }
}

TEST(BmpSuiteQuestionable, RleDeltasLeaveSkippedPixelsAtIndexZero) {
    const std::vector<Twin> twins = {
        {"g/pal8.bmp", "q/pal8rletrns.bmp", false, 0},
        {"g/pal4.bmp", "q/pal4rletrns.bmp", false, 0},
    };
    for (const Twin& twin : twins) {
        SCOPED_TRACE(twin.variant);
        const SuitePicture reference(twin.reference);
        const SuitePicture variant(twin.variant);
        ASSERT_EQ(variant.Dib().Width(), reference.Dib().Width());
        ASSERT_EQ(variant.Dib().Height(), reference.Dib().Height());
        int skipped = 0;
        for (int y = 0; y < variant.Dib().Height(); ++y) {
            for (int x = 0; x < variant.Dib().Width(); ++x) {
                // A pixel that a delta skipped shows up as a colour different from the reference,
                // and each such pixel must hold index 0.
                if (variant.Dib().GetPixel(x, y, false) == reference.Dib().GetPixel(x, y, false)) {
                    continue;
                }
                ++skipped;
                ASSERT_EQ(variant.Dib().GetPixel(x, y, true), 0u)
                    << "at (" << x << ", " << y << ")";
            }
        }
        // Requires at least one skipped pixel, so the check cannot pass on a file without deltas.
        EXPECT_GT(skipped, 0);
    }
}

// ---------------------------------------------------------------------------------------
// BMP Suite "questionable", "bad" and related-format files: each loads a well-formed
// block or is refused with a cause (an empty string here means it loads).

struct OddFile {
    const char* name;
    // Text the refusal message must contain, or empty when the file must load.
    const char* refusal;
};

TEST(BmpSuiteOddFiles, EachLoadsOrIsRefusedWithItsCause) {
    const std::vector<OddFile> files = {
        {"q/pal1huff.bmp", "Huffman-compressed OS/2 BMP files are not supported"},
        {"q/pal1p1.bmp", ""},
        {"q/pal2.bmp", "unsupported bit count 2 (1, 4, 8, 16, 24 and 32 bits per pixel"},
        {"q/pal2color.bmp", "unsupported bit count 2 (1, 4, 8, 16, 24 and 32 bits per pixel"},
        {"q/pal4rlecut.bmp", ""},
        {"q/pal4rletrns.bmp", ""},
        {"q/pal8offs.bmp", ""},
        {"q/pal8os2-hs.bmp", ""},
        {"q/pal8os2-sz.bmp", ""},
        {"q/pal8os2sp.bmp", ""},
        {"q/pal8os2v2-16.bmp", ""},
        {"q/pal8os2v2-40sz.bmp", ""},
        {"q/pal8os2v2-sz.bmp", ""},
        {"q/pal8os2v2.bmp", ""},
        {"q/pal8oversizepal.bmp", ""},
        {"q/pal8rlecut.bmp", ""},
        {"q/pal8rletrns.bmp", ""},
        {"q/rgb16-231.bmp", ""},
        {"q/rgb16-3103.bmp", ""},
        {"q/rgb16faketrns.bmp", ""},
        {"q/rgb24jpeg.bmp", "JPEG-compressed BMP files are not supported"},
        {"q/rgb24largepal.bmp", ""},
        {"q/rgb24lprof.bmp", ""},
        {"q/rgb24png.bmp", "PNG-compressed BMP files are not supported"},
        {"q/rgb24prof.bmp", ""},
        {"q/rgb24prof2.bmp", ""},
        {"q/rgb32-111110.bmp", ""},
        {"q/rgb32-7187.bmp", ""},
        {"q/rgb32-xbgr.bmp", ""},
        {"q/rgb32fakealpha.bmp", ""},
        {"q/rgb32h52.bmp", ""},
        {"q/rgba16-1924.bmp", ""},
        {"q/rgba16-4444.bmp", ""},
        {"q/rgba16-5551.bmp", ""},
        {"q/rgba32-1010102.bmp", ""},
        {"q/rgba32-61754.bmp", ""},
        {"q/rgba32-81284.bmp", ""},
        {"q/rgba32.bmp", ""},
        {"q/rgba32abf.bmp", ""},
        {"q/rgba32h56.bmp", ""},
        {"b/badbitcount.bmp", "unsupported bit count 30000"},
        {"b/badbitssize.bmp", ""},
        {"b/baddens1.bmp", ""},
        {"b/baddens2.bmp", ""},
        {"b/badfilesize.bmp", ""},
        {"b/badheadersize.bmp", "unsupported info header size 66"},
        {"b/badpalettesize.bmp", ""},
        {"b/badplanes.bmp", ""},
        {"b/badrle.bmp", ""},
        {"b/badrle4.bmp", ""},
        {"b/badrle4bis.bmp", ""},
        {"b/badrle4ter.bmp", ""},
        {"b/badrlebis.bmp", ""},
        {"b/badrleter.bmp", ""},
        {"b/badwidth.bmp", "invalid picture size -127 x 64"},
        {"b/pal8badindex.bmp", ""},
        {"b/reallybig.bmp", "picture too large (3000000 x 2000000"},
        {"b/rgb16-880.bmp", ""},
        {"b/rletopdown.bmp", "RLE-compressed BMP files cannot be stored top-down"},
        {"b/shortfile.bmp", "pixel data runs past the end of the file"},
        {"x/ba-bm.bmp", "OS/2 bitmap arrays are not supported"},
    };
    // Counts q/, b/ and x/ together, so a suite file without a row fails the test.
    const size_t suiteFiles =
        SuiteFiles("q").size() + SuiteFiles("b").size() + SuiteFiles("x").size();
    EXPECT_EQ(suiteFiles, files.size()) << "a file of q/, b/ or x/ has no row here";
    for (const OddFile& file : files) {
        SCOPED_TRACE(file.name);
        const std::vector<uint8_t> bytes = test::ReadFileBytes(SuitePath(file.name));
        const Outcome outcome = Read(bytes);
        const std::string refusal = file.refusal;
        EXPECT_EQ(outcome.status.ok, refusal.empty()) << outcome.status.message;
        // Finding an empty string always succeeds, so for a file that must load only the ok flag
        // counts.
        EXPECT_NE(outcome.status.message.find(refusal), std::string::npos)
            << outcome.status.message;
    }
}

// ---------------------------------------------------------------------------------------
// Hand-made files

std::vector<uint32_t> FourColours() {
    return {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
}

// Index (x + y) % 4, so the diagonals cycle black, red, green and blue.
uint32_t Diagonal(int x, int y) {
    return static_cast<uint32_t>((x + y) % 4);
}

// 8 bits, 5 x 3 (rows padded from 5 to 8 bytes), four colours: 54 + 16 + 24 bytes.
std::vector<uint8_t> SmallIndexedFile() {
    return MakeBmpFile(5, 3, 8, FourColours(), Diagonal);
}

using Spoiler = std::function<void(std::vector<uint8_t>&)>;

// Each spoiler patches the little-endian word at `offset` in a fresh SmallIndexedFile.
Spoiler Patch32(size_t offset, uint32_t value) {
    return [=](std::vector<uint8_t>& bytes) { PatchLe32(bytes, offset, value); };
}

Spoiler Patch16(size_t offset, uint16_t value) {
    return [=](std::vector<uint8_t>& bytes) { PatchLe16(bytes, offset, value); };
}

// Cuts the file to `size` bytes, or pads it with zero bytes if `size` is larger.
Spoiler Resize(size_t size) {
    return [=](std::vector<uint8_t>& bytes) { bytes.resize(size); };
}

// Stores both sizes as raw 32-bit words, so a value such as -100000 cast to uint32_t lands as a
// negative (top-down) height.
Spoiler Size(uint32_t width, uint32_t height) {
    return [=](std::vector<uint8_t>& bytes) {
        PatchLe32(bytes, BmpImage::biWidth, width);
        PatchLe32(bytes, BmpImage::biHeight, height);
    };
}

struct Refusal {
    const char* what;
    Spoiler spoil;
    const char* message;
};

TEST(BmpReaderRefusal, BrokenFilesAreRefusedWithTheirCause) {
    // Each case spoils the 94-byte 5x3 file, which has 54 header bytes, a 16-byte table ending at
    // 70 and three 8-byte rows. Resize(60) cuts the table, a biSize of 124 needs 14 + 124 = 138
    // bytes, and a height of 0x80000000 is the most negative int32, reported as 2147483648 since
    // no positive int32 holds it.
    const std::vector<Refusal> cases = {
        {"empty file", Resize(0), "file too short for the BMP headers"},
        {"cut inside the info header", Resize(40), "file too short for the BMP headers"},
        {"info header longer than the file", Patch32(BmpImage::biSize, 124),
         "file too short for the BMP headers"},
        {"no signature", [](auto& bytes) { bytes[0] = 'X'; }, "not a BMP file (no BM signature)"},
        {"OS/2 bitmap array", [](auto& bytes) { bytes[1] = 'A'; },
         "OS/2 bitmap arrays are not supported"},
        {"unknown info header size", Patch32(BmpImage::biSize, 66),
         "unsupported info header size 66"},
        {"width 0", Patch32(BmpImage::biWidth, 0), "invalid picture size 0 x 3"},
        {"negative width", Patch32(BmpImage::biWidth, static_cast<uint32_t>(-5)),
         "invalid picture size -5 x 3"},
        {"height 0", Patch32(BmpImage::biHeight, 0), "invalid picture size 5 x 0"},
        {"100000 x 100000", Size(100000, 100000), "picture too large (100000 x 100000;"},
        {"30000 x 30000", Size(30000, 30000), "picture too large (30000 x 30000;"},
        // One row or one column beyond the side limit: the size is refused before the
        // missing pixel data is noticed.
        {"100000 x 1", Size(100000, 1), "picture too large (100000 x 1;"},
        {"1 x 100000", Size(1, 100000), "picture too large (1 x 100000;"},
        {"1 x 100000 top-down", Size(1, static_cast<uint32_t>(-100000)),
         "picture too large (1 x 100000;"},
        {"lowest top-down height", Patch32(BmpImage::biHeight, 0x80000000u),
         "picture too large (5 x 2147483648;"},
        {"2 bits per pixel", Patch16(BmpImage::biBitCount, 2),
         "unsupported bit count 2 (1, 4, 8, 16, 24 and 32 bits per pixel are supported)"},
        {"0 bits per pixel", Patch16(BmpImage::biBitCount, 0), "unsupported bit count 0 ("},
        {"colour table cut short", Resize(60), "colour table runs past the end of the file"},
        {"colour table longer than the file",
         [](auto& bytes) {
             // bfOffBits 0 is accepted on its own (see the tolerated cases), so the refusal comes
             // from the 256-entry table, whose 1024 bytes from offset 54 run far past the 94-byte
             // file.
             PatchLe32(bytes, BmpImage::biClrUsed, 256);
             PatchLe32(bytes, BmpImage::bfOffBits, 0);
         },
         "colour table runs past the end of the file"},
        {"pixel data cut short", [](auto& bytes) { bytes.pop_back(); },
         "pixel data runs past the end of the file"},
        {"pixel data beyond the end", Patch32(BmpImage::bfOffBits, 0xFFFFFFF0u),
         "pixel data runs past the end of the file"},
        {"JPEG compression", Patch32(BmpImage::biCompression, 4),
         "JPEG-compressed BMP files are not supported"},
        {"PNG compression", Patch32(BmpImage::biCompression, 5),
         "PNG-compressed BMP files are not supported"},
        {"unknown compression", Patch32(BmpImage::biCompression, 9),
         "unsupported compression type 9"},
        {"RLE4 at 8 bits", Patch32(BmpImage::biCompression, 2),
         "RLE4 compression needs 4 bits per pixel, not 8"},
        {"bit fields at 8 bits", Patch32(BmpImage::biCompression, 3),
         "bit-field compression needs 16 or 32 bits per pixel, not 8"},
        {"top-down RLE",
         [](auto& bytes) {
             // Compression 1 is RLE8, valid at 8 bits, so only the negative height of -3 is wrong.
             PatchLe32(bytes, BmpImage::biCompression, 1);
             PatchLe32(bytes, BmpImage::biHeight, static_cast<uint32_t>(-3));
         },
         "RLE-compressed BMP files cannot be stored top-down"},
        {"Huffman compression in an OS/2 2.x header",
         [](auto& bytes) {
             // A 64-byte info header makes compression 3 mean Huffman rather than bit fields.
             PatchLe32(bytes, BmpImage::biSize, 64);
             PatchLe32(bytes, BmpImage::biCompression, 3);
         },
         "Huffman-compressed OS/2 BMP files are not supported"},
        {"bit-field masks cut off",
         [](auto& bytes) {
             // Replaces the file with a fresh 1x1 32-bit file without a colour table. Bit fields
             // then need 12 mask bytes from offset 54, past the end of its 58 bytes.
             bytes = MakeBmpFile(1, 1, 32, {}, Diagonal);
             PatchLe32(bytes, BmpImage::biCompression, 3);
         },
         "bit-field masks run past the end of the file"},
    };
    for (const Refusal& refusal : cases) {
        SCOPED_TRACE(refusal.what);
        std::vector<uint8_t> bytes = SmallIndexedFile();
        refusal.spoil(bytes);
        const Outcome outcome = Read(bytes);
        EXPECT_FALSE(outcome.status.ok);
        EXPECT_NE(outcome.status.message.find(refusal.message), std::string::npos)
            << outcome.status.message;
    }
}

// Files written in an unusual but valid way; each must give the same block as the plain
// file does.
struct Tolerated {
    const char* what;
    // Builds the unusual file; `expected` builds the block in memory with MakeBmpImage,
    // independently of the reader.
    std::function<std::vector<uint8_t>()> file;
    std::function<std::unique_ptr<BmpImage>()> expected;
};

// Stores the rows top row first and marks the file top-down with a negative height.
std::vector<uint8_t> TopDown(std::vector<uint8_t> bytes) {
    // Swaps row i with row height - 1 - i for the first height / 2 rows; an odd height leaves the
    // middle row in place. For example, height 3 swaps rows 0 and 2 only.
    const int32_t width = ReadLeS32(bytes.data() + BmpImage::biWidth);
    const int32_t height = ReadLeS32(bytes.data() + BmpImage::biHeight);
    const size_t stride = BmpImage::RowStride(width, ReadLe16(bytes.data() + BmpImage::biBitCount));
    const size_t offBits = ReadLe32(bytes.data() + BmpImage::bfOffBits);
    for (int32_t row = 0; row < height / 2; ++row) {
        auto first = bytes.begin() + static_cast<ptrdiff_t>(offBits + stride * row);
        auto last = bytes.begin() + static_cast<ptrdiff_t>(offBits + stride * (height - 1 - row));
        std::swap_ranges(first, first + static_cast<ptrdiff_t>(stride), last);
    }
    // The negated height is what tells the reader the rows now run from the top.
    PatchLe32(bytes, BmpImage::biHeight, static_cast<uint32_t>(-height));
    return bytes;
}

std::vector<uint8_t> Patched(std::vector<uint8_t> bytes, size_t offset, uint32_t value) {
    PatchLe32(bytes, offset, value);
    return bytes;
}

TEST(BmpReader, UnusualButValidFilesGiveThePlainBlock) {
    const auto plain = [] { return MakeBmpImage(5, 3, 8, FourColours(), Diagonal); };
    const auto threeColours = [] {
        return MakeBmpImage(3, 2, 4, {0x102030, 0x405060, 0x708090},
                            [](int x, int y) { return static_cast<uint32_t>((x + 2 * y) % 3); });
    };
    const auto truecolour = [] {
        // 0x10305 * (x + 7y) raises red by 1, green by 3 and blue by 5 per step. At (2, 4) the
        // step is 30, giving 0x1E5A96; 30 is the largest, so no byte carries into the next.
        return MakeBmpImage(3, 5, 24, {}, [](int x, int y) { return 0x10305u * (x + 7 * y); });
    };
    // 5-5-5 words with all three channels v = x + 7y (0..30), and the grey they widen to.
    const auto highColourWord = [](int x, int y) { return 0x0421u * (x + 7 * y); };
    const auto highColour = [] {
        return MakeBmpImage(3, 5, 24, {}, [](int x, int y) {
            // For example, v = 16 gives round(16 * 255 / 31) = round(131.6) = 132, the grey
            // 0x848484.
            return 0x010101u * static_cast<uint32_t>(std::lround((x + 7 * y) * 255.0 / 31));
        });
    };
    // An uncompressed file's rows have a known size, so biSizeImage can be 0 or absurd without
    // changing the block.
    const std::vector<Tolerated> cases = {
        {"biSizeImage 0", [] { return Patched(SmallIndexedFile(), BmpImage::biSizeImage, 0); },
         plain},
        {"biSizeImage far too large",
         [] { return Patched(SmallIndexedFile(), BmpImage::biSizeImage, 0xFFFFFFFF); }, plain},
        {"bfOffBits 0", [] { return Patched(SmallIndexedFile(), BmpImage::bfOffBits, 0); }, plain},
        {"gap between colour table and pixels",
         [] {
             std::vector<uint8_t> bytes = SmallIndexedFile();
             // Six filler bytes go at offset 70, between the table and the rows, and bfOffBits
             // moves from 70 to 76 so the reader must skip them.
             bytes.insert(bytes.begin() + 70, 6, 0xEE);
             PatchLe32(bytes, BmpImage::bfOffBits, 76);
             return bytes;
         },
         plain},
        {"top-down rows", [] { return TopDown(SmallIndexedFile()); }, plain},
        {"top-down truecolour",
         [] {
             return TopDown(
                 MakeBmpFile(3, 5, 24, {}, [](int x, int y) { return 0x10305u * (x + 7 * y); }));
         },
         truecolour},
        {"16 bits, widened to 24", [=] { return MakeBmpFile(3, 5, 16, {}, highColourWord); },
         highColour},
        {"top-down 16 bits, widened to 24",
         [=] { return TopDown(MakeBmpFile(3, 5, 16, {}, highColourWord)); }, highColour},
        {"biClrUsed 3 at 4 bits",
         [] {
             // MakeBmpFile writes three table entries here, not the sixteen a 4-bit table can
             // hold.
             return MakeBmpFile(3, 2, 4, {0x102030, 0x405060, 0x708090}, [](int x, int y) {
                 return static_cast<uint32_t>((x + 2 * y) % 3);
             });
         },
         threeColours},
    };
    for (const Tolerated& tolerated : cases) {
        SCOPED_TRACE(tolerated.what);
        const std::vector<uint8_t> bytes = tolerated.file();
        const Outcome outcome = Read(bytes);
        const std::unique_ptr<BmpImage> expected = tolerated.expected();
        ASSERT_TRUE(outcome.status.ok) << outcome.status.message;
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(outcome.image->ColorCount(), expected->ColorCount());
        // Compares the whole blocks, headers included, so none of the file's quirks may reach the
        // block's header or layout.
        EXPECT_TRUE(std::equal(outcome.image->Data(), outcome.image->Data() + outcome.image->Size(),
                               expected->Data(), expected->Data() + expected->Size()));
    }
}

// Reading a file whose bytes may be taken over as the block gives the block the copying
// reader builds, whatever the header's unused fields, the colour entries' reserved bytes or
// the rows' padding hold, and files laid out otherwise fall back to copying.
TEST(BmpReader, TakingTheFileOverGivesTheCopiedBlock) {
    const auto junk = [](std::vector<uint8_t> bytes) {
        // Unused fields the block must not depend on: the reserved words, both resolutions, the
        // important-colour count and the image size.
        PatchLe32(bytes, 6, 0xDEADBEEF);  // bfReserved1 and 2
        PatchLe32(bytes, BmpImage::biXPelsPerMeter, 1);
        PatchLe32(bytes, BmpImage::biYPelsPerMeter, 2);
        PatchLe32(bytes, BmpImage::biClrImportant, 3);
        PatchLe32(bytes, BmpImage::biSizeImage, 0);
        // Colour entries take 4 bytes (blue, green, red, reserved) from the table start, so adding
        // 3 reaches each of the four reserved bytes.
        for (size_t entry = BmpImage::kHeaderSize + 3; entry < BmpImage::kHeaderSize + 16;
             entry += 4) {
            bytes[entry] = 0x5A;  // the reserved byte of each of the four colours
        }
        // The last byte falls in the last stored row, which is the top row of a bottom-up file; 5
        // pixels in an 8-byte row leave 3 padding bytes.
        bytes.back() = 0xA5;  // padding at the end of the top row
        return bytes;
    };
    const auto withTail = [](std::vector<uint8_t> bytes) {
        bytes.push_back(0x77);
        return bytes;
    };
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> files = {
        {"8 bits", SmallIndexedFile()},
        {"8 bits with junk in unused fields", junk(SmallIndexedFile())},
        {"4 bits, three colours",
         MakeBmpFile(3, 2, 4, {0x102030, 0x405060, 0x708090},
                     [](int x, int y) { return static_cast<uint32_t>((x + 2 * y) % 3); })},
        {"1 bit", MakeBmpFile(9, 2, 1, {0x000000, 0xFFFFFF},
                              [](int x, int y) { return static_cast<uint32_t>((x + y) % 2); })},
        {"24 bits", MakeBmpFile(3, 5, 24, {}, [](int x, int y) { return 0x10305u * (x + 7 * y); })},
        {"a byte after the rows", withTail(SmallIndexedFile())},
        {"top-down rows", TopDown(SmallIndexedFile())},
        {"16 bits", MakeBmpFile(3, 5, 16, {}, [](int x, int y) { return 0x0421u * (x + 7 * y); })},
        {"cut short",
         [] {
             std::vector<uint8_t> bytes = SmallIndexedFile();
             bytes.pop_back();
             return bytes;
         }()},
    };
    for (const auto& [what, bytes] : files) {
        SCOPED_TRACE(what);
        const Outcome copied = Read(bytes);
        std::unique_ptr<BmpImage> taken;
        // Moves a copy into the reader, so the list's bytes stay intact.
        std::vector<uint8_t> file = bytes;
        const Status status = ReadBmpImage(std::move(file), taken);
        ASSERT_EQ(status.ok, copied.status.ok) << status.message;
        if (!status) {
            EXPECT_EQ(status.message, copied.status.message);
            // A refusal must leave `taken` null, as it was before the call.
            EXPECT_EQ(taken, nullptr);
            continue;
        }
        ASSERT_NE(taken, nullptr);
        EXPECT_TRUE(IsWellFormed(*taken));
        EXPECT_TRUE(std::equal(taken->Data(), taken->Data() + taken->Size(), copied.image->Data(),
                               copied.image->Data() + copied.image->Size()));
    }
}

// 32-bit bit fields: a one-pixel file whose masks follow the 40-byte header (with an alpha
// mask, as alpha bit fields) must hold the expected standard word.
struct BitFieldCase {
    const char* what;
    uint32_t red, green, blue, alpha;
    uint32_t stored;
    uint32_t expected;
};

// Puts masks after the 40 bytes of a MakeBmpFile file's info header and sets the header
// size and compression.
std::vector<uint8_t> WithMasks(std::vector<uint8_t> bytes, uint32_t infoSize, uint32_t compression,
                               const std::vector<uint32_t>& masks) {
    std::vector<uint8_t> maskBytes(4 * masks.size());
    for (size_t i = 0; i < masks.size(); ++i) {
        WriteLe32(maskBytes.data() + 4 * i, masks[i]);
    }
    const size_t offBits = ReadLe32(bytes.data() + BmpImage::bfOffBits);
    bytes.insert(bytes.begin() + kInfoEnd, maskBytes.begin(), maskBytes.end());
    PatchLe32(bytes, BmpImage::bfSize, static_cast<uint32_t>(bytes.size()));
    PatchLe32(bytes, BmpImage::bfOffBits, static_cast<uint32_t>(offBits + maskBytes.size()));
    PatchLe32(bytes, BmpImage::biSize, infoSize);
    PatchLe32(bytes, BmpImage::biCompression, compression);
    return bytes;
}

std::vector<uint8_t> BitFieldFile(const BitFieldCase& c) {
    std::vector<uint32_t> masks = {c.red, c.green, c.blue};
    // An alpha mask makes four masks and compression 6 (alpha bit fields); without one there are
    // three masks and compression 3.
    if (c.alpha != 0) masks.push_back(c.alpha);
    return WithMasks(MakeBmpFile(1, 1, 32, {}, [&](int, int) { return c.stored; }), 40,
                     c.alpha != 0 ? 6 : 3, masks);
}

TEST(BmpReader, BitFieldChannelsScaleToEightBitsWithRounding) {
    // Expected words are 0xAARRGGBB. In the 10-10-10-2 case, stored 0x7FF80000 gives red 1023,
    // which becomes 0xFF, green 512, which becomes 0x80, blue 0 and alpha 1, which becomes 0x55.
    // In the 16-bit case, 0x8000 of 65535 rounds to 0x80 and 0xFF of 65535 rounds to 1.
    const std::vector<BitFieldCase> cases = {
        {"8-8-8 without alpha drops the top byte", 0xFF0000, 0xFF00, 0xFF, 0, 0xAB123456,
         0x00123456},
        {"10-10-10-2: 512 of 1023 rounds up to 128, alpha 1 of 3 to 85", 0x3FF00000, 0x000FFC00,
         0x000003FF, 0xC0000000, 0x7FF80000, 0x55FF8000},
        {"7-1-8-7: 64 of 127 rounds to 129", 0xFE000000, 0x01000000, 0x00FF0000, 0x0000FE00,
         0x8112FE00, 0xFF81FF12},
        {"16-bit channels keep their top bits", 0xFFFF0000, 0x0000FFFF, 0, 0, 0x800000FF,
         0x00800100},
        {"one-bit channels are all or nothing", 0x1, 0x2, 0x4, 0x8, 0xB, 0xFFFFFF00},
        {"zero masks give 0", 0, 0, 0, 0, 0xFFFFFFFF, 0},
    };
    for (const BitFieldCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = Read(BitFieldFile(c));
        ASSERT_TRUE(outcome.status.ok) << outcome.status.message;
        // A local reader is attached to the returned block, which `outcome` owns for the rest of
        // the iteration.
        CDibAccess dib;
        dib.Attach(static_cast<const BmpImage*>(outcome.image.get()));
        EXPECT_EQ(Hex(dib.GetPixel(0, 0, false)), Hex(c.expected));
    }
}

// 16 bits: a one-pixel file whose masks follow the 40-byte header or, with a 56-byte header,
// sit inside it. The block must be 24 bits and hold the expected colour.
struct SixteenBitCase {
    const char* what;
    // 56 puts the masks inside the info header; 40 puts them after it.
    uint32_t infoSize;  // 40 or 56
    uint32_t compression;
    std::vector<uint32_t> masks;
    uint16_t stored;
    uint32_t expected;  // 0x00RRGGBB
};

std::vector<uint8_t> SixteenBitFile(const SixteenBitCase& c) {
    return WithMasks(MakeBmpFile(1, 1, 16, {}, [&](int, int) { return c.stored; }), c.infoSize,
                     c.compression, c.masks);
}

TEST(BmpReader, SixteenBitPixelsBecomeTwentyFourBitColours) {
    // Red sits in the low nibble and alpha in the top one, the reverse of the 4-4-4-4 case: 0x7A53
    // gives red 3, green 5 and blue 10, so 0x33, 0x55 and 0xAA.
    const std::vector<uint32_t> reversed4444 = {0x000F, 0x00F0, 0x0F00, 0xF000};
    const std::vector<SixteenBitCase> cases = {
        // 5-5-5: red 30 -> 247, green 16 -> 132 (131.6), blue 1 -> 8 (8.2).
        {"5-5-5 default", 40, 0, {}, 0x7E01, 0xFF8408},
        {"5-5-5 default ignores the unused top bit", 40, 0, {}, 0xFE01, 0xFF8408},
        // 5-6-5: red 10 -> 82 (82.3), green 33 of 63 -> 134 (133.6), blue 30 -> 247 (246.8).
        {"5-6-5 bit fields", 40, 3, {0xF800, 0x07E0, 0x001F}, 0x543E, 0x5286F7},
        // 4-bit channels step by 17; the alpha nibble 7 is dropped.
        {"4-4-4-4 alpha bit fields drop the alpha",
         40,
         6,
         {0x0F00, 0x00F0, 0x000F, 0xF000},
         0x7A53,
         0xAA5533},
        {"bit fields inside a 56-byte header", 56, 3, reversed4444, 0x7A53, 0x3355AA},
        // Without bit-field compression the masks a longer header holds do not count:
        // 0x7A53 is red 30, green 18, blue 19 in 5-5-5.
        {"masks in a 56-byte header without bit fields", 56, 0, reversed4444, 0x7A53, 0xF7949C},
    };
    for (const SixteenBitCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = Read(SixteenBitFile(c));
        ASSERT_TRUE(outcome.status.ok) << outcome.status.message;
        EXPECT_EQ(outcome.image->BitCount(), 24);
        CDibAccess dib;
        dib.Attach(static_cast<const BmpImage*>(outcome.image.get()));
        EXPECT_EQ(Hex(dib.GetPixel(0, 0, false)), Hex(c.expected));
    }
}

// An RLE file (8 bits: RLE8, 4 bits: RLE4) with a 16-entry colour table and the given
// compressed data as its pixels.
std::vector<uint8_t> RleFile(int width, int height, int bitCount,
                             const std::vector<uint8_t>& data) {
    // A grey table whose entry i is 0x111111 * i, up to 0xFFFFFF for index 15; the tests read
    // indexes, not colours.
    std::vector<uint32_t> palette(16);
    for (uint32_t i = 0; i < palette.size(); ++i) {
        palette[i] = 0x111111 * i;
    }
    std::vector<uint8_t> bytes = MakeBmpFile(width, height, bitCount, palette, Diagonal);
    // MakeBmpFile's uncompressed rows are cut off at the pixel offset and replaced by `data`, with
    // the size fields patched to match.
    bytes.resize(ReadLe32(bytes.data() + BmpImage::bfOffBits));
    bytes.insert(bytes.end(), data.begin(), data.end());
    PatchLe32(bytes, BmpImage::bfSize, static_cast<uint32_t>(bytes.size()));
    // Compression 1 is RLE8 and 2 is RLE4.
    PatchLe32(bytes, BmpImage::biCompression, bitCount == 8 ? 1 : 2);
    PatchLe32(bytes, BmpImage::biSizeImage, static_cast<uint32_t>(data.size()));
    return bytes;
}

struct RleCase {
    const char* what;
    int bitCount;
    std::vector<uint8_t> data;
    std::vector<std::vector<uint32_t>> rows;  // indexes of the 4 x 2 picture, top row first
};

TEST(BmpReader, RleDecodesRunsAndEscapesAndClipsAtTheEdges) {
    // Decoding starts at the bottom row. In the delta case, 0,2,1,1 moves one right and one up to
    // (1, top row), then 1,9 draws one 9 there, and 0,1 ends the bitmap.
    const std::vector<RleCase> cases = {
        {"RLE8 run clipped at the right edge", 8, {6, 5, 0, 1}, {{0, 0, 0, 0}, {5, 5, 5, 5}}},
        {"RLE8 padded absolute run, then end of line",
         8,
         {0, 3, 1, 2, 3, 0, 0, 0, 2, 7, 0, 1},
         {{7, 7, 0, 0}, {1, 2, 3, 0}}},
        {"RLE8 delta moves right and up",
         8,
         {0, 2, 1, 1, 1, 9, 0, 1},
         {{0, 9, 0, 0}, {0, 0, 0, 0}}},
        {"RLE8 delta past the top ends drawing",
         8,
         {1, 4, 0, 2, 0, 5, 1, 9, 0, 1},
         {{0, 0, 0, 0}, {4, 0, 0, 0}}},
        {"RLE8 delta past the right edge draws nothing on that row",
         8,
         {0, 2, 9, 0, 2, 3, 0, 0, 1, 5, 0, 1},
         {{5, 0, 0, 0}, {0, 0, 0, 0}}},
        {"RLE8 rows above the top are dropped",
         8,
         {4, 1, 0, 0, 4, 2, 0, 0, 4, 3, 0, 1},
         {{2, 2, 2, 2}, {1, 1, 1, 1}}},
        {"RLE8 data without end of bitmap keeps what was decoded",
         8,
         {2, 4},
         {{0, 0, 0, 0}, {4, 4, 0, 0}}},
        {"RLE8 absolute run cut short ends decoding",
         8,
         {1, 6, 0, 4, 1, 2},
         {{0, 0, 0, 0}, {6, 0, 0, 0}}},
        {"RLE4 run alternates nibbles and is clipped",
         4,
         {5, 0x12, 0, 1},
         {{0, 0, 0, 0}, {1, 2, 1, 2}}},
        {"RLE4 absolute nibbles padded to even bytes",
         4,
         {0, 5, 0x12, 0x34, 0x50, 0, 0, 0, 1, 0x70, 0, 1},
         {{7, 0, 0, 0}, {1, 2, 3, 4}}},
    };
    for (const RleCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = Read(RleFile(4, 2, c.bitCount, c.data));
        ASSERT_TRUE(outcome.status.ok) << outcome.status.message;
        CDibAccess dib;
        dib.Attach(static_cast<const BmpImage*>(outcome.image.get()));
        for (int y = 0; y < 2; ++y) {
            // Reads colour-table indexes, with y 0 as the top row.
            const std::vector<uint32_t> row = {dib.GetPixel(0, y, true), dib.GetPixel(1, y, true),
                                               dib.GetPixel(2, y, true), dib.GetPixel(3, y, true)};
            EXPECT_EQ(row, c.rows[static_cast<size_t>(y)]) << "row " << y;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Truncated files

// Reads every proper prefix of `bytes`, each from its own buffer of exactly that length so
// AddressSanitizer reports any read past its end, and returns the lengths that loaded.
std::vector<size_t> LoadablePrefixLengths(const std::vector<uint8_t>& bytes) {
    std::vector<size_t> loaded;
    // Tries lengths 0 to size - 1, never the whole file.
    for (size_t length = 0; length < bytes.size(); ++length) {
        const std::vector<uint8_t> prefix(bytes.begin(),
                                          bytes.begin() + static_cast<ptrdiff_t>(length));
        if (Read(prefix).status.ok) loaded.push_back(length);
    }
    return loaded;
}

TEST(BmpReaderTruncation, UncompressedFilesCutAnywhereAreRefused) {
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> files = {
        {"hand-made 8-bit", SmallIndexedFile()},
        {"g/pal8os2.bmp", test::ReadFileBytes(SuitePath("g/pal8os2.bmp"))},
        {"g/pal8v5.bmp", test::ReadFileBytes(SuitePath("g/pal8v5.bmp"))},
        {"g/rgb32bf.bmp", test::ReadFileBytes(SuitePath("g/rgb32bf.bmp"))},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        // The whole file must load, so an empty result is down to the truncation alone.
        ASSERT_TRUE(Read(bytes).status.ok);
        EXPECT_EQ(LoadablePrefixLengths(bytes), std::vector<size_t>{});
    }
}

// RLE data that ends early keeps what was decoded, so every prefix that reaches past the
// colour table loads.
TEST(BmpReaderTruncation, RleFilesCutShortKeepWhatWasDecoded) {
    for (const char* name : {"g/pal4rle.bmp", "g/pal8rle.bmp"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> bytes = test::ReadFileBytes(SuitePath(name));
        ASSERT_GT(bytes.size(), BmpImage::kHeaderSize);
        const size_t pixelOffset = ReadLe32(bytes.data() + BmpImage::bfOffBits);
        const std::vector<size_t> loaded = LoadablePrefixLengths(bytes);
        ASSERT_FALSE(loaded.empty());
        // A prefix ending at the pixel offset holds no RLE data and is refused. From one data byte
        // on, every length up to one short of the file loads, which makes size - offset - 1
        // lengths.
        EXPECT_EQ(loaded.front(), pixelOffset + 1);
        EXPECT_EQ(loaded.size(), bytes.size() - pixelOffset - 1);
    }
}

// ---------------------------------------------------------------------------------------
// 16-bit files in the document

// As the picture the file is a 24-bit picture of its colours; as the mask each pixel is the
// grey of its blue component, like a mask from a file of any other depth.
TEST(BmpReaderInDocument, SixteenBitFileLoadsAsPictureAndAsMask) {
    // 5-6-5 words: pixel 0 red 31, green 0, blue 16; pixel 1 red 0, green 63, blue 31.
    const std::vector<uint8_t> bytes =
        WithMasks(MakeBmpFile(2, 1, 16, {}, [](int x, int) { return x == 0 ? 0xF810u : 0x07FFu; }),
                  40, 3, {0xF800, 0x07E0, 0x001F});
    // Pixel 0 is 0xF810: red 31 becomes 0xFF, green 0 and blue 16 becomes 0x84. Pixel 1 is 0x07FF:
    // red 0, with green 63 and blue 31 both becoming 0xFF.
    const std::vector<std::pair<int, uint32_t>> expected = {{0, 0xFF0084}, {1, 0x00FFFF}};

    CPIXMILLDoc doc;
    ASSERT_TRUE(test::LoadBytes(doc, bytes, "high.bmp"));
    ASSERT_NE(doc.GetBitmap(), nullptr);
    EXPECT_EQ(doc.GetBitCount(), 24);
    CDibAccess picture;
    picture.Attach(doc.GetBitmap());
    // The second load of the same bytes follows SetShow(1) and is checked through GetMask, while
    // the first was checked through GetBitmap.
    doc.SetShow(1);
    ASSERT_TRUE(test::LoadBytes(doc, bytes, "high.bmp"));
    ASSERT_NE(doc.GetMask(), nullptr);
    CDibAccess mask;
    mask.Attach(doc.GetMask());
    for (const auto& [x, rgb] : expected) {
        EXPECT_EQ(Hex(picture.GetPixel(x, 0, false)), Hex(rgb)) << "picture pixel " << x;
        // The blue byte is repeated in all three channels; for example, 0x84 gives 0x848484.
        EXPECT_EQ(Hex(mask.GetPixel(x, 0, false)), Hex(0x010101 * (rgb & 0xFF)))
            << "mask pixel " << x;
    }
}

}  // namespace
}  // namespace pixmill
