// The PNG writer: deflate streams joined into one, pictures cut into strips at every row
// count that matters and saved at every level, read back alike by libpng and by our loader;
// progress and stopping; and every picture of PngSuite and of the BMP suite saved by
// export-png holding the picture's pixels.
#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "DocFixture.h"
#include "PngFixture.h"
#include "Process.h"
#include "TestFiles.h"
#include "doc/PIXMILLDoc.h"
#include "picture/DeflateJoin.h"
#include "picture/PixelRows.h"
#include "picture/PngBuffer.h"
#include "picture/PngEncode.h"
#include "picture/StripDeflate.h"

namespace pixmill::test {

namespace {

// ---------------------------------------------------------------------------------------
// Joining deflate streams.

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& data, int level) {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
    std::vector<uint8_t> out(libdeflate_deflate_compress_bound(compressor, data.size()) +
                             kDeflateContinueSlack);
    const size_t length =
        libdeflate_deflate_compress(compressor, data.data(), data.size(), out.data(), out.size());
    libdeflate_free_compressor(compressor);
    EXPECT_GT(length, 0u);
    out.resize(length);
    return out;
}

// Inflates a raw deflate stream with zlib; nothing unless the stream ends exactly at the
// end of `stream`.
std::optional<std::vector<uint8_t>> Inflate(const std::vector<uint8_t>& stream,
                                            size_t expectedLength) {
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return std::nullopt;
    std::vector<uint8_t> out(expectedLength + 1);
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&z, Z_FINISH);
    const bool ended = result == Z_STREAM_END && z.avail_in == 0;
    out.resize(z.total_out);
    inflateEnd(&z);
    if (!ended) return std::nullopt;
    return out;
}

// Bytes that deflate in a known way: noise (literals), noise with every fourth byte the
// same (the rows of an opaque picture of noise), noise repeated every 1 KiB (matches that
// no single byte shows), text-like repeats (matches) or a single value (long runs).
enum class Content { Noise, OpaqueNoise, TiledNoise, Repeats, Run };

// A well-mixed byte of a number.
uint8_t Scramble(uint32_t value) {
    value *= 2654435761u;
    value ^= value >> 15;
    value *= 2246822519u;
    value ^= value >> 13;
    return static_cast<uint8_t>(value >> 24);
}

std::vector<uint8_t> MakeContent(Content content, size_t length, uint32_t seed) {
    std::vector<uint8_t> bytes(length);
    const uint32_t tile = seed;
    for (size_t i = 0; i < length; ++i) {
        seed = seed * 1103515245u + 12345u;
        switch (content) {
            case Content::Noise:
                bytes[i] = static_cast<uint8_t>(seed >> 23);
                break;
            case Content::OpaqueNoise:
                bytes[i] = i % 4 == 3 ? 255 : static_cast<uint8_t>(seed >> 23);
                break;
            case Content::TiledNoise:
                bytes[i] = Scramble(static_cast<uint32_t>(i % 1024) + 4096 * tile);
                break;
            case Content::Repeats:
                bytes[i] = static_cast<uint8_t>("the quick brown fox "[i % 20] + (seed >> 30));
                break;
            case Content::Run:
                bytes[i] = 7;
                break;
        }
    }
    return bytes;
}

struct JoinCase {
    const char* name;
    int level;  // 0: stored blocks only; 1 and up use fixed and dynamic codes
    Content content;
    size_t pieceBytes;
};

class DeflateJoin : public testing::TestWithParam<JoinCase> {};

// Three streams, the first two continued, joined: one stream that zlib inflates to the
// three pieces in order and that ends exactly where the last piece's stream ends.
TEST_P(DeflateJoin, JoinedStreamsInflateToThePiecesInOrder) {
    const JoinCase& c = GetParam();
    std::vector<uint8_t> joined;
    std::vector<uint8_t> whole;
    for (uint32_t piece = 0; piece < 3; ++piece) {
        const std::vector<uint8_t> data = MakeContent(c.content, c.pieceBytes, 99 + piece);
        std::vector<uint8_t> stream = Deflate(data, c.level);
        if (piece < 2) {
            const size_t length = stream.size();
            stream.resize(length + kDeflateContinueSlack);
            const std::optional<size_t> continued = ContinueDeflateStream(stream.data(), length);
            ASSERT_TRUE(continued) << "piece " << piece;
            ASSERT_LE(*continued, length + kDeflateContinueSlack);
            stream.resize(*continued);
            // A continued stream alone does not end: no final block any more.
            EXPECT_FALSE(Inflate(stream, data.size())) << "piece " << piece;
        }
        joined.insert(joined.end(), stream.begin(), stream.end());
        whole.insert(whole.end(), data.begin(), data.end());
    }
    const std::optional<std::vector<uint8_t>> inflated = Inflate(joined, whole.size());
    ASSERT_TRUE(inflated);
    EXPECT_TRUE(*inflated == whole);
}

INSTANTIATE_TEST_SUITE_P(Streams, DeflateJoin,
                         testing::Values(JoinCase{"Stored", 0, Content::Noise, 70000},
                                         JoinCase{"EmptyPieces", 6, Content::Noise, 0},
                                         JoinCase{"OneByte", 1, Content::Run, 1},
                                         JoinCase{"ShortFixedCodes", 1, Content::Repeats, 40},
                                         JoinCase{"NoiseFast", 4, Content::Noise, 300000},
                                         JoinCase{"RepeatsDefault", 7, Content::Repeats, 500000},
                                         JoinCase{"RunsBest", 12, Content::Run, 200000},
                                         JoinCase{"NoiseBest", 12, Content::Noise, 100000}),
                         [](const testing::TestParamInfo<JoinCase>& info) {
                             return std::string(info.param.name);
                         });

// A stored block is laid out to the bit: 3 header bits, then the length words from the
// next byte, then the bytes.
TEST(DeflateFinalBlock, StoredBlockIsFoundToTheBit) {
    const std::vector<uint8_t> data = MakeContent(Content::Noise, 10, 5);
    const std::vector<uint8_t> stream = Deflate(data, 0);
    ASSERT_EQ(stream.size(), 15u);
    const std::optional<FinalDeflateBlock> block =
        FindFinalDeflateBlock(stream.data(), stream.size());
    ASSERT_TRUE(block);
    EXPECT_EQ(block->headerBit, 0u);
    EXPECT_EQ(block->endBit, 15u * 8);
}

// Every stream cut short, and a block of the reserved type, are refused.
TEST(DeflateFinalBlock, CutOrInvalidStreamsAreRefused) {
    for (const int level : {0, 1, 7, 12}) {
        const std::vector<uint8_t> stream = Deflate(MakeContent(Content::Repeats, 3000, 11), level);
        ASSERT_TRUE(FindFinalDeflateBlock(stream.data(), stream.size())) << level;
        for (size_t length = 0; length < stream.size(); ++length) {
            EXPECT_FALSE(FindFinalDeflateBlock(stream.data(), length)) << level << " " << length;
        }
    }
    const uint8_t reserved[] = {0x07, 0, 0, 0};  // final, type 3
    EXPECT_FALSE(FindFinalDeflateBlock(reserved, sizeof reserved));
    EXPECT_FALSE(ContinueDeflateStream(const_cast<uint8_t*>(reserved), sizeof reserved));
}

// ---------------------------------------------------------------------------------------
// Deflating strips.

struct KindCase {
    const char* name;
    Content content;
    StripContent kind;
};

class StripKinds : public testing::TestWithParam<KindCase> {};

// Only bytes that neither one Huffman code nor the repeats in the window make much smaller
// count as noise; bytes that one Huffman code alone makes small are long repeats.
TEST_P(StripKinds, EachContentGoesToItsCoder) {
    const KindCase& c = GetParam();
    libdeflate_compressor* probe = libdeflate_alloc_compressor(1);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(ClassifyStrip(MakeContent(c.content, 1 << 20, 5), probe), c.kind);
    libdeflate_free_compressor(probe);
}

INSTANTIATE_TEST_SUITE_P(
    Contents, StripKinds,
    testing::Values(KindCase{"Noise", Content::Noise, StripContent::Noise},
                    KindCase{"OpaqueNoise", Content::OpaqueNoise, StripContent::Noise},
                    KindCase{"TiledNoise", Content::TiledNoise, StripContent::Mixed},
                    KindCase{"Repeats", Content::Repeats, StripContent::Mixed},
                    KindCase{"Run", Content::Run, StripContent::LongRepeats}),
    [](const testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

struct StripEffortCase {
    const char* name;
    StripEffort effort;
};

constexpr StripEffortCase kStripEfforts[] = {
    {"Fast", {6, false, 256}}, {"Default", {7, false, 256}}, {"Best", {12, true, 4096}}};

class StripDeflate : public testing::TestWithParam<std::tuple<Content, StripEffortCase>> {};

// The first half deflated as a strip that another follows, the second with the first as
// dictionary and as the last: one stream that zlib inflates to the whole.
TEST_P(StripDeflate, TwoStripsJoinIntoTheWhole) {
    const auto& [content, effort] = GetParam();
    const std::vector<uint8_t> whole = MakeContent(content, 400000, 17);
    const std::span<const uint8_t> first(whole.data(), whole.size() / 2);
    const std::span<const uint8_t> second(whole.data() + first.size(), whole.size() - first.size());
    StripDeflater deflater(effort.effort, whole.size());
    const std::optional<std::span<const uint8_t>> head = deflater.Deflate({}, first, false);
    ASSERT_TRUE(head);
    std::vector<uint8_t> joined(head->begin(), head->end());
    EXPECT_FALSE(Inflate(joined, first.size())) << "the first strip alone does not end";
    const std::optional<std::span<const uint8_t>> tail = deflater.Deflate(first, second, true);
    ASSERT_TRUE(tail);
    joined.insert(joined.end(), tail->begin(), tail->end());
    EXPECT_LE(joined.size(), 2 * StripDeflater::Bound(first.size()));
    const std::optional<std::vector<uint8_t>> inflated = Inflate(joined, whole.size());
    ASSERT_TRUE(inflated);
    EXPECT_TRUE(*inflated == whole);
}

std::string ContentName(Content content) {
    static constexpr std::array<const char*, 5> kNames = {"Noise", "OpaqueNoise", "TiledNoise",
                                                          "Repeats", "Run"};
    return kNames[static_cast<size_t>(content)];
}

INSTANTIATE_TEST_SUITE_P(Contents, StripDeflate,
                         testing::Combine(testing::Values(Content::Noise, Content::OpaqueNoise,
                                                          Content::TiledNoise, Content::Repeats,
                                                          Content::Run),
                                          testing::ValuesIn(kStripEfforts)),
                         [](const testing::TestParamInfo<StripDeflate::ParamType>& info) {
                             return ContentName(std::get<0>(info.param)) + "_" +
                                    std::get<1>(info.param).name;
                         });

// `stream` inflates, after the last 32 KiB of `before` as dictionary, to `expected`.
void ExpectInflatesAfter(std::span<const uint8_t> stream, const std::vector<uint8_t>& before,
                         const std::vector<uint8_t>& expected) {
    z_stream z{};
    ASSERT_EQ(inflateInit2(&z, -15), Z_OK);
    ASSERT_EQ(inflateSetDictionary(&z, before.data() + before.size() - 32768, 32768), Z_OK);
    std::vector<uint8_t> out(expected.size() + 1);
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    inflateEnd(&z);
    EXPECT_TRUE(out == expected);
}

// A strip of long repeats that repeats the end of the strip before it is deflated with
// that as its dictionary, at every effort: the repeat costs a few matches, not its bytes.
TEST(StripDeflateRepeats, RepeatOfTheStripBeforeCostsFewBytes) {
    const std::vector<uint8_t> before = MakeContent(Content::Noise, 100000, 3);
    constexpr size_t kRepeated = 16 * 1024;
    std::vector<uint8_t> strip(before.end() - kRepeated, before.end());
    const std::vector<uint8_t> run = MakeContent(Content::Run, 16 * kRepeated, 0);
    strip.insert(strip.end(), run.begin(), run.end());
    for (const StripEffortCase& effort : kStripEfforts) {
        SCOPED_TRACE(effort.name);
        StripDeflater deflater(effort.effort, strip.size());
        const std::optional<std::span<const uint8_t>> deflated =
            deflater.Deflate(before, strip, true);
        ASSERT_TRUE(deflated);
        EXPECT_LT(deflated->size(), kRepeated / 8);
        ExpectInflatesAfter(*deflated, before, strip);
    }
}

// ---------------------------------------------------------------------------------------
// Encoding pictures.

// Rows that make each filter win in turn, over noise of a few levels so that deflate has
// both literals and matches to code, and alpha that changes.
std::vector<uint8_t> MixedPixels(uint32_t width, uint32_t height) {
    std::vector<uint8_t> pixels(size_t{width} * height * 4);
    uint32_t seed = 321;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            const uint32_t noise = (seed >> 27) & 3;
            const uint32_t pattern = y % 3 == 0 ? x : y % 3 == 1 ? x * 7 + y : (x ^ y) >> 3;
            uint8_t* p = pixels.data() + 4 * (size_t{y} * width + x);
            for (uint32_t channel = 0; channel < 4; ++channel)
                p[channel] = static_cast<uint8_t>(pattern * (channel + 1) + noise);
        }
    }
    return pixels;
}

// The rows of `pixels`, given by filling the encoder's scratch row.
RgbaRowSource CopyingSource(const std::vector<uint8_t>& pixels, uint32_t width) {
    return [&pixels, width](uint32_t y, std::span<uint32_t> scratch) {
        const size_t rowBytes = size_t{width} * 4;
        std::memcpy(scratch.data(), pixels.data() + y * rowBytes, rowBytes);
        return reinterpret_cast<const uint8_t*>(scratch.data());
    };
}

size_t CountChunks(const std::vector<uint8_t>& png, const char* type) {
    size_t count = 0;
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = static_cast<uint32_t>(png[at] << 24 | png[at + 1] << 16 |
                                                      png[at + 2] << 8 | png[at + 3]);
        if (std::memcmp(png.data() + at + 4, type, 4) == 0) ++count;
        at += 12 + size_t{length};
    }
    return count;
}

// libpng and our loader both read `png` as an 8-bit RGBA picture holding `pixels`.
void ExpectPngHolds(const std::vector<uint8_t>& png, const std::vector<uint8_t>& pixels,
                    uint32_t width, uint32_t height) {
    RawPng raw;
    std::string error;
    ASSERT_TRUE(ReadRawPng(png, raw, error)) << error;
    EXPECT_EQ(raw.colorType, PNG_COLOR_TYPE_RGB_ALPHA);
    EXPECT_EQ(raw.bitDepth, 8);
    ASSERT_EQ(raw.width, width);
    ASSERT_EQ(raw.height, height);
    CPngBuffer ours;
    ASSERT_TRUE(ours.Decode(png.data(), png.size())) << ours.GetError();
    const size_t rowBytes = size_t{width} * 4;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* expected = pixels.data() + y * rowBytes;
        ASSERT_TRUE(std::equal(raw.rows[y].begin(), raw.rows[y].end(), expected)) << "row " << y;
        ASSERT_EQ(std::memcmp(ours.Row(y), expected, rowBytes), 0) << "row " << y;
    }
}

constexpr uint32_t kStripTestWidth = 2048;

// Heights around the strip boundaries, in strips and rows beyond them.
struct StripCase {
    const char* name;
    uint32_t strips;
    int extraRows;
};

class PngStrips : public testing::TestWithParam<std::tuple<StripCase, PngLevelName>> {};

TEST_P(PngStrips, EveryRowReadsBackAtEveryLevel) {
    const auto& [strip, level] = GetParam();
    const uint32_t stripRows = PngStripRows(kStripTestWidth);
    ASSERT_GT(stripRows, 2u);
    const auto height =
        static_cast<uint32_t>(static_cast<int>(strip.strips * stripRows) + strip.extraRows);
    const std::vector<uint8_t> pixels = MixedPixels(kStripTestWidth, height);
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(EncodeRgbaPng(CopyingSource(pixels, kStripTestWidth), kStripTestWidth, height,
                              level.level, png, error))
        << error;
    // One IDAT chunk a strip: the strips really are deflated apart and joined.
    EXPECT_EQ(CountChunks(png, "IDAT"), (height + stripRows - 1) / stripRows);
    ExpectPngHolds(png, pixels, kStripTestWidth, height);
}

INSTANTIATE_TEST_SUITE_P(Heights, PngStrips,
                         testing::Combine(testing::Values(StripCase{"OneRow", 0, 1},
                                                          StripCase{"OneStrip", 1, 0},
                                                          StripCase{"OneStripAndARow", 1, 1},
                                                          StripCase{"TwoStripsLessARow", 2, -1},
                                                          StripCase{"ThreeStrips", 3, 0}),
                                          testing::ValuesIn(kPngLevelNames)),
                         [](const testing::TestParamInfo<PngStrips::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::string(std::get<1>(info.param).name);
                         });

// A sprite sheet: a 48 x 48 sprite of eight flat colours in blobs, enlarged four times
// and tiled; opaque.
std::vector<uint8_t> SpriteSheetPixels(uint32_t side) {
    static constexpr uint32_t kColours[8] = {0x1D2B53, 0x7E2553, 0x008751, 0xAB5236,
                                             0x5F574F, 0xC2C3C7, 0xFFF1E8, 0xFF004D};
    std::vector<uint8_t> pixels(size_t{side} * side * 4);
    for (uint32_t y = 0; y < side; ++y) {
        for (uint32_t x = 0; x < side; ++x) {
            const uint32_t spriteX = x / 4 % 48;
            const uint32_t spriteY = y / 4 % 48;
            const uint32_t colour =
                kColours[(spriteX / 7 + spriteY / 5 * 3 + spriteX * spriteY / 61) % 8];
            uint8_t* p = pixels.data() + 4 * (size_t{y} * side + x);
            p[0] = static_cast<uint8_t>(colour >> 16);
            p[1] = static_cast<uint8_t>(colour >> 8);
            p[2] = static_cast<uint8_t>(colour);
            p[3] = 255;
        }
    }
    return pixels;
}

// An opaque picture of noise.
std::vector<uint8_t> OpaqueNoisePixels(uint32_t side) {
    return MakeContent(Content::OpaqueNoise, size_t{side} * side * 4, 23);
}

struct SizeCase {
    const char* name;
    std::vector<uint8_t> (*pixels)(uint32_t side);
    double bestAtMost;  // of libpng's size
};

class PngSizes : public testing::TestWithParam<SizeCase> {};

// The default level saves files no larger than libpng at zlib's level 9, what the usual
// tools save at their highest level; the best level saves smaller ones still where
// deflate has room (on noise it has next to none: one Huffman code is the whole of it).
TEST_P(PngSizes, DefaultNoLargerThanLibpngAtNineAndBestSmaller) {
    constexpr uint32_t kSide = 1024;
    const SizeCase& c = GetParam();
    const std::vector<uint8_t> pixels = c.pixels(kSide);
    const std::vector<uint8_t> theirs = WriteRgbaWithLibpng(pixels, kSide, kSide, 9);
    ASSERT_FALSE(theirs.empty());
    for (const PngLevel level : {PngLevel::Standard, PngLevel::Best}) {
        std::vector<uint8_t> ours;
        std::string error;
        ASSERT_TRUE(EncodeRgbaPng(CopyingSource(pixels, kSide), kSide, kSide, level, ours, error))
            << error;
        const double atMost = level == PngLevel::Best ? c.bestAtMost : 1.0;
        EXPECT_LE(static_cast<double>(ours.size()), atMost * static_cast<double>(theirs.size()))
            << (level == PngLevel::Best ? "best: " : "default: ") << ours.size() << " against "
            << theirs.size();
        ExpectPngHolds(ours, pixels, kSide, kSide);
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, PngSizes,
                         testing::Values(SizeCase{"SpriteSheet", SpriteSheetPixels, 0.95},
                                         SizeCase{"OpaqueNoise", OpaqueNoisePixels, 1.0}),
                         [](const testing::TestParamInfo<SizeCase>& info) {
                             return std::string(info.param.name);
                         });

// Progress counts every row filtered and every row deflated, one at a time in order on the
// caller's thread; stopping anywhere fails with the output as it was.
TEST(PngEncodeProgress, CountsEachRowTwiceAndStopsAnywhere) {
    const uint32_t height = 3 * PngStripRows(kStripTestWidth) + 5;
    const std::vector<uint8_t> pixels = MixedPixels(kStripTestWidth, height);
    const RgbaRowSource source = CopyingSource(pixels, kStripTestWidth);
    const uint64_t total = 2 * uint64_t{height};
    std::vector<uint8_t> out = {1, 2, 3};
    std::string error;
    uint64_t told = 0;
    ASSERT_TRUE(EncodeRgbaPng(source, kStripTestWidth, height, PngLevel::Fast, out, error,
                              [&](uint64_t done, uint64_t all) {
                                  EXPECT_EQ(done, told + 1);
                                  EXPECT_EQ(all, total);
                                  told = done;
                                  return true;
                              }))
        << error;
    EXPECT_EQ(told, total);
    const std::vector<uint8_t> png(out.begin() + 3, out.end());
    ExpectPngHolds(png, pixels, kStripTestWidth, height);

    for (const uint64_t stopAt : {uint64_t{1}, uint64_t{height}, uint64_t{height} + 7, total}) {
        std::vector<uint8_t> kept = {9};
        uint64_t calls = 0;
        EXPECT_FALSE(EncodeRgbaPng(source, kStripTestWidth, height, PngLevel::Fast, kept, error,
                                   [&](uint64_t done, uint64_t) {
                                       ++calls;
                                       return done < stopAt;
                                   }))
            << stopAt;
        EXPECT_EQ(calls, stopAt);
        EXPECT_EQ(error, "cannot write PNG: stopped");
        EXPECT_EQ(kept, std::vector<uint8_t>{9});
    }
}

TEST(PngLevelNames, NameTheLevelsAndNothingElse) {
    for (const PngLevelName& entry : kPngLevelNames)
        EXPECT_EQ(PngLevelFromName(entry.name), entry.level) << entry.name;
    for (const char* other : {"", "Default", "9", "fastest", "best "})
        EXPECT_FALSE(PngLevelFromName(other)) << other;
}

// ---------------------------------------------------------------------------------------
// The conformance suites through export-png.

std::vector<std::string> SuitePictures() {
    std::vector<std::string> names;
    for (const char* folder : {"pngsuite", "bmpsuite/g", "bmpsuite/q", "bmpsuite/b"}) {
        for (const auto& entry :
             std::filesystem::directory_iterator(ThirdPartyDataDir() / folder)) {
            const std::string extension = entry.path().extension().string();
            if (extension == ".png" || extension == ".bmp")
                names.push_back(std::string(folder) + "/" + entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

class SuitePictureExport : public testing::TestWithParam<std::string> {};

// What export-png saves holds the colours of the picture as the program loads it, opaque;
// a picture that does not load is not saved.
TEST_P(SuitePictureExport, SavesThePicturesPixels) {
    const std::filesystem::path input = ThirdPartyDataDir() / GetParam();
    TempDir dir;
    CPIXMILLDoc doc;
    const bool loads = LoadBytes(doc, ReadFileBytes(input), input.filename().string()).ok;
    const std::string output = dir.File("out.png");
    const ProcessResult run =
        RunProcess({PIXMILL_CLI_PATH, "export-png", input.string(), "-o", output}, dir.Path());
    if (!loads) {
        EXPECT_NE(run.exitCode, 0);
        EXPECT_FALSE(std::filesystem::exists(output));
        return;
    }
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const BmpImage& picture = *doc.GetBitmap();
    const auto width = static_cast<uint32_t>(picture.Width());
    const auto height = static_cast<uint32_t>(picture.Height());
    std::vector<uint8_t> pixels;
    const CPixelRows rows(picture);
    std::vector<uint32_t> colors(width);
    for (uint32_t y = 0; y < height; ++y) {
        rows.ReadColors(static_cast<int>(y), colors);
        for (const uint32_t rgb : colors) {
            pixels.insert(pixels.end(),
                          {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                           static_cast<uint8_t>(rgb), 0xFF});
        }
    }
    ExpectPngHolds(ReadFileBytes(output), pixels, width, height);
}

INSTANTIATE_TEST_SUITE_P(Suites, SuitePictureExport, testing::ValuesIn(SuitePictures()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

}  // namespace

}  // namespace pixmill::test
