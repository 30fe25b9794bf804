// CPngBuffer and the PNG document rules, checked against PngSuite and against a reference
// decode written here on libpng's low-level API without any transformation.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "BmpFixture.h"
#include "PngFixture.h"
#include "TestFiles.h"
#include "picture/DibAccess.h"
#include "picture/PngBuffer.h"
#include "picture/PngConvert.h"

namespace pixmill::test {

namespace {

// ---------------------------------------------------------------------------------------
// Reference decode (ReadRawPng) helpers.

// Sample `index` of a row at the file's bit depth; 16-bit samples give their high byte.
unsigned RawSample(const std::vector<uint8_t>& row, size_t index, int bitDepth) {
    if (bitDepth == 16) return row[2 * index];
    if (bitDepth == 8) return row[index];
    const size_t bit = index * static_cast<size_t>(bitDepth);
    const int shift = 8 - bitDepth - static_cast<int>(bit % 8);
    return (row[bit / 8] >> shift) & ((1u << bitDepth) - 1);
}

struct Rgba8 {
    unsigned r, g, b, a;
};

// The pixel as the program shows it: palette looked up, low-depth grey scaled to 8 bits,
// grey copied to all three colours, and alpha only for kinds of 32 bits a pixel.
Rgba8 ReferencePixel(const RawPng& raw, uint32_t x, uint32_t y) {
    const std::vector<uint8_t>& row = raw.rows[y];
    const size_t base = size_t{x} * static_cast<size_t>(raw.channels);
    auto sample = [&](int channel) { return RawSample(row, base + channel, raw.bitDepth); };
    Rgba8 p{0, 0, 0, 255};
    switch (raw.colorType) {
        case PNG_COLOR_TYPE_PALETTE: {
            const png_color& c = raw.palette.at(sample(0));
            p = {c.red, c.green, c.blue, 255};
            break;
        }
        case PNG_COLOR_TYPE_GRAY: {
            const unsigned maxValue = (1u << std::min(raw.bitDepth, 8)) - 1;
            const unsigned v = raw.bitDepth < 8 ? sample(0) * 255 / maxValue : sample(0);
            p = {v, v, v, 255};
            break;
        }
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            p = {sample(0), sample(0), sample(0), sample(1)};
            break;
        case PNG_COLOR_TYPE_RGB:
            p = {sample(0), sample(1), sample(2), 255};
            break;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            p = {sample(0), sample(1), sample(2), sample(3)};
            break;
    }
    if (raw.channels * raw.bitDepth != 32) p.a = 255;
    return p;
}

unsigned Weighted(float alpha, float component) {
    return static_cast<unsigned>(static_cast<int>((alpha * component) * 255.0f));
}

// The block colour (0x00RRGGBB) the document rules give for an 8-bit pixel.
uint32_t ExpectedBlockColor(const Rgba8& p, bool isPicture) {
    const float r = p.r / 255.0f, g = p.g / 255.0f, b = p.b / 255.0f, a = p.a / 255.0f;
    if (isPicture && r == 0.0f && g == 0.0f && b == 0.0f && a > 0.0f) return 0x010101;
    return Weighted(a, r) << 16 | Weighted(a, g) << 8 | Weighted(a, b);
}

// ---------------------------------------------------------------------------------------
// PngSuite files and byte-level helpers.

std::filesystem::path SuiteDir() {
    return ThirdPartyDataDir() / "pngsuite";
}

// Stems of the suite's PNG files, the corrupt ones (x*.png) or the valid ones.
std::vector<std::string> SuiteFiles(bool corrupt) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(SuiteDir())) {
        if (entry.path().extension() != ".png") continue;
        const std::string stem = entry.path().stem().string();
        if ((stem.front() == 'x') == corrupt) names.push_back(stem);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<uint8_t> SuiteBytes(const std::string& stem) {
    return ReadFileBytes(SuiteDir() / (stem + ".png"));
}

uint32_t ReadBe32(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at]) << 24 | static_cast<uint32_t>(bytes[at + 1]) << 16 |
           static_cast<uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

void WriteBe32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
    }
}

// Offset of the length field of the first chunk of `type`; 0 when there is none.
size_t FindChunk(const std::vector<uint8_t>& bytes, const char* type) {
    for (size_t at = 8; at + 12 <= bytes.size(); at += 12 + ReadBe32(bytes, at)) {
        if (std::memcmp(bytes.data() + at + 4, type, 4) == 0) return at;
    }
    return 0;
}

// Recomputes the CRC of the chunk whose length field is at `chunk`.
void FixChunkCrc(std::vector<uint8_t>& bytes, size_t chunk) {
    const uint32_t length = ReadBe32(bytes, chunk);
    const uLong crc = crc32(0L, bytes.data() + chunk + 4, static_cast<uInt>(length + 4));
    WriteBe32(bytes, chunk + 8 + length, static_cast<uint32_t>(crc));
}

bool DecodeBytes(CPngBuffer& png, const std::vector<uint8_t>& bytes) {
    return png.Decode(bytes.data(), bytes.size());
}

// Counts block pixels that differ from the reference and reports the first of them.
int CountMismatches(const CPngBuffer& png, const RawPng& raw, bool isPicture) {
    const std::unique_ptr<BmpImage> block = BuildBlockFromPng(png, isPicture);
    if (block == nullptr) return -1;
    CDibAccess dib;
    dib.Attach(block.get());
    int mismatches = 0;
    for (uint32_t y = 0; y < raw.height; ++y) {
        for (uint32_t x = 0; x < raw.width; ++x) {
            const uint32_t want = ExpectedBlockColor(ReferencePixel(raw, x, y), isPicture);
            const uint32_t got = dib.GetPixel(static_cast<int>(x), static_cast<int>(y), false);
            if (got != want && mismatches++ == 0) {
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << got
                              << ", expected " << want << (isPicture ? " (picture)" : " (mask)");
            }
        }
    }
    return mismatches;
}

std::string StemName(const testing::TestParamInfo<std::string>& info) {
    return info.param;
}

// ---------------------------------------------------------------------------------------
// Conformance.

TEST(PngSuiteContents, HoldsAllValidAndCorruptFiles) {
    EXPECT_EQ(SuiteFiles(false).size(), 161u);
    EXPECT_EQ(SuiteFiles(true).size(), 14u);
}

class ValidPngSuiteFile : public testing::TestWithParam<std::string> {};

TEST_P(ValidPngSuiteFile, DecodesLikeTheReference) {
    const std::vector<uint8_t> bytes = SuiteBytes(GetParam());
    RawPng raw;
    std::string rawError;
    ASSERT_TRUE(ReadRawPng(bytes, raw, rawError)) << rawError;

    CPngBuffer png;
    ASSERT_TRUE(DecodeBytes(png, bytes)) << png.GetError();
    EXPECT_TRUE(png.GetError().empty());
    ASSERT_EQ(png.GetWidth(), raw.width);
    ASSERT_EQ(png.GetHeight(), raw.height);
    EXPECT_EQ(CountMismatches(png, raw, true), 0);
    EXPECT_EQ(CountMismatches(png, raw, false), 0);
}

// The document's one-pass load builds the very block the buffer's decode leads to.
// The one-pass load of `bytes` gives the block the buffer's decode leads to, as picture and
// as mask.
void ExpectOnePassLoadMatchesBuffer(const std::vector<uint8_t>& bytes) {
    CPngBuffer png;
    ASSERT_TRUE(DecodeBytes(png, bytes)) << png.GetError();
    for (const bool isPicture : {true, false}) {
        const std::unique_ptr<BmpImage> want = BuildBlockFromPng(png, isPicture);
        std::string error;
        const std::unique_ptr<BmpImage> got =
            DecodePngAsBlock(bytes.data(), bytes.size(), isPicture, error);
        ASSERT_NE(want, nullptr);
        ASSERT_NE(got, nullptr) << error;
        EXPECT_TRUE(std::equal(want->Data(), want->Data() + want->Size(), got->Data(),
                               got->Data() + got->Size()))
            << (isPicture ? "picture" : "mask");
    }
}

TEST_P(ValidPngSuiteFile, LoadsTheSameBlockInOnePass) {
    ExpectOnePassLoadMatchesBuffer(SuiteBytes(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(PngSuite, ValidPngSuiteFile, testing::ValuesIn(SuiteFiles(false)),
                         StemName);

// Both ways of loading refuse the bytes, with the same message.
void ExpectBothRefuse(const std::vector<uint8_t>& bytes, const std::string& what) {
    CPngBuffer png;
    EXPECT_FALSE(DecodeBytes(png, bytes)) << what;
    EXPECT_FALSE(png.GetError().empty()) << what;
    std::string error;
    EXPECT_EQ(DecodePngAsBlock(bytes.data(), bytes.size(), true, error), nullptr) << what;
    EXPECT_EQ(error, png.GetError()) << what;
}

class CorruptPngSuiteFile : public testing::TestWithParam<std::string> {};

TEST_P(CorruptPngSuiteFile, IsRefusedWithAMessage) {
    CPngBuffer png;
    EXPECT_FALSE(DecodeBytes(png, SuiteBytes(GetParam())));
    EXPECT_FALSE(png.GetError().empty());
    EXPECT_EQ(png.GetWidth(), 0u);
    EXPECT_EQ(png.GetHeight(), 0u);
}

TEST_P(CorruptPngSuiteFile, IsRefusedAlikeByTheOnePassLoad) {
    ExpectBothRefuse(SuiteBytes(GetParam()), GetParam());
}

INSTANTIATE_TEST_SUITE_P(PngSuite, CorruptPngSuiteFile, testing::ValuesIn(SuiteFiles(true)),
                         StemName);

// ---------------------------------------------------------------------------------------
// Damaged and hostile input.

class TruncatedPng : public testing::TestWithParam<std::string> {};

TEST_P(TruncatedPng, EveryPrefixIsRefused) {
    const std::vector<uint8_t> bytes = SuiteBytes(GetParam());
    ASSERT_FALSE(bytes.empty());
    CPngBuffer png;
    ASSERT_TRUE(DecodeBytes(png, bytes)) << png.GetError();
    for (size_t length = 0; length < bytes.size(); ++length) {
        // An exact-size copy, so a read past the end is caught by the address sanitizer.
        const std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + length);
        ExpectBothRefuse(prefix, "prefix of " + std::to_string(length) + " bytes");
    }
}

INSTANTIATE_TEST_SUITE_P(SmallFiles, TruncatedPng,
                         testing::Values("basn0g02", "basn4a08", "tm3n3p02", "basi3p02"), StemName);

class FlippedIdatByte : public testing::TestWithParam<std::string> {};

// A flipped byte with the old CRC is always refused. With the CRC made to match, the
// damage reaches the decompressor: the file may load or be refused, but never crash.
TEST_P(FlippedIdatByte, IsRefusedOrLoads) {
    const std::vector<uint8_t> bytes = SuiteBytes(GetParam());
    const size_t idat = FindChunk(bytes, "IDAT");
    ASSERT_NE(idat, 0u);
    const size_t dataStart = idat + 8;
    const size_t dataEnd = dataStart + ReadBe32(bytes, idat);
    CPngBuffer png;
    for (size_t at = dataStart; at < dataEnd; ++at) {
        for (const uint8_t mask : {0x01, 0x80, 0xFF}) {
            std::vector<uint8_t> damaged = bytes;
            damaged[at] ^= mask;
            EXPECT_FALSE(DecodeBytes(png, damaged)) << "byte " << at << " with the old CRC";
            FixChunkCrc(damaged, idat);
            if (DecodeBytes(png, damaged)) {
                EXPECT_NE(BuildBlockFromPng(png, true), nullptr);
            } else {
                EXPECT_FALSE(png.GetError().empty()) << "byte " << at;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SmallFiles, FlippedIdatByte, testing::Values("basn0g08", "basi3p02"),
                         StemName);

// A tiny valid PNG whose IHDR then claims `width` x `height`, CRC included.
std::vector<uint8_t> PngClaimingSize(uint32_t width, uint32_t height) {
    CPngBuffer source;
    EXPECT_TRUE(source.Allocate(2, 2));
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(source.Encode(bytes)) << source.GetError();
    const size_t ihdr = FindChunk(bytes, "IHDR");
    EXPECT_EQ(ihdr, 8u);
    WriteBe32(bytes, ihdr + 8, width);
    WriteBe32(bytes, ihdr + 12, height);
    FixChunkCrc(bytes, ihdr);
    return bytes;
}

TEST(PngHeaderLimits, PatchedHeaderOfTheTrueSizeStillLoads) {
    CPngBuffer png;
    EXPECT_TRUE(DecodeBytes(png, PngClaimingSize(2, 2))) << png.GetError();
}

struct ClaimedSize {
    uint32_t width;
    uint32_t height;
};

// The message CheckDimensions gives for a size beyond the limits.
std::string TooLargeMessage(uint32_t width, uint32_t height) {
    return "picture too large (" + std::to_string(width) + " x " + std::to_string(height) +
           "; the limit is 32768 per side and 67108864 pixels)";
}

// A size a PNG header states and the decoder's message for it (empty: the file loads).
struct SizeCase {
    ClaimedSize size;
    std::string message;
};

void PrintTo(const SizeCase& c, std::ostream* out) {
    *out << c.size.width << " x " << c.size.height;
}

std::string SizeName(const testing::TestParamInfo<SizeCase>& info) {
    return std::to_string(info.param.size.width) + "x" + std::to_string(info.param.size.height);
}

class PngHeaderBeyondLimits : public testing::TestWithParam<SizeCase> {};

// Refused on the header alone, before libpng reads it or anything is allocated, with the
// program's size message: a reader that allocated first would fail later, on the image
// data, and libpng's own limits would only say "invalid IHDR data".
TEST_P(PngHeaderBeyondLimits, IsRefusedWithTheSizeMessage) {
    const SizeCase c = GetParam();
    CPngBuffer png;
    EXPECT_FALSE(DecodeBytes(png, PngClaimingSize(c.size.width, c.size.height)));
    EXPECT_EQ(png.GetError(), c.message);
    EXPECT_EQ(png.GetWidth(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PngHeaderBeyondLimits,
                         testing::Values(SizeCase{{100000, 100000},
                                                  TooLargeMessage(100000, 100000)},
                                         SizeCase{{40000, 1}, TooLargeMessage(40000, 1)},
                                         SizeCase{{1, 40000}, TooLargeMessage(1, 40000)},
                                         SizeCase{{0xFFFFFFFF, 1}, TooLargeMessage(0xFFFFFFFF, 1)},
                                         SizeCase{{20000, 20000}, TooLargeMessage(20000, 20000)},
                                         SizeCase{{8192, 8193}, TooLargeMessage(8192, 8193)},
                                         SizeCase{{0, 2}, "invalid picture size 0 x 2"}),
                         SizeName);

// A complete, valid 8-bit grey PNG written chunk by chunk: pixel (x, y) is (x + 3y) % 251.
void AppendChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    const size_t at = png.size();
    png.resize(at + 8);
    WriteBe32(png, at, static_cast<uint32_t>(data.size()));
    std::memcpy(png.data() + at + 4, type, 4);
    png.insert(png.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, png.data() + at + 4, static_cast<uInt>(data.size() + 4));
    png.resize(png.size() + 4);
    WriteBe32(png, png.size() - 4, static_cast<uint32_t>(crc));
}

std::vector<uint8_t> GreyPng(uint32_t width, uint32_t height) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header(13, 0);
    WriteBe32(header, 0, width);
    WriteBe32(header, 4, height);
    header[8] = 8;  // bit depth; colour type 0 (grey), no interlace
    AppendChunk(png, "IHDR", header);
    std::vector<uint8_t> rows;
    rows.reserve((size_t{width} + 1) * height);
    for (uint32_t y = 0; y < height; ++y) {
        rows.push_back(0);  // filter type None
        for (uint32_t x = 0; x < width; ++x) {
            rows.push_back(static_cast<uint8_t>((x + 3 * y) % 251));
        }
    }
    std::vector<uint8_t> compressed(compressBound(static_cast<uLong>(rows.size())));
    uLongf compressedSize = static_cast<uLongf>(compressed.size());
    EXPECT_EQ(
        compress(compressed.data(), &compressedSize, rows.data(), static_cast<uLong>(rows.size())),
        Z_OK);
    compressed.resize(compressedSize);
    AppendChunk(png, "IDAT", compressed);
    AppendChunk(png, "IEND", {});
    return png;
}

class ValidLongPng : public testing::TestWithParam<SizeCase> {};

// Valid files (the reference decoder reads them) of one row or one column: within the
// limits they load like the reference, beyond them they get the size message.
TEST_P(ValidLongPng, LoadsWithinTheLimitsAndIsRefusedBeyond) {
    const SizeCase c = GetParam();
    const std::vector<uint8_t> bytes = GreyPng(c.size.width, c.size.height);
    RawPng raw;
    std::string rawError;
    ASSERT_TRUE(ReadRawPng(bytes, raw, rawError)) << rawError;
    ASSERT_EQ(raw.width, c.size.width);
    ASSERT_EQ(raw.height, c.size.height);

    CPngBuffer png;
    const bool loaded = DecodeBytes(png, bytes);
    EXPECT_EQ(png.GetError(), c.message);
    ASSERT_EQ(loaded, c.message.empty());
    if (loaded) {
        EXPECT_EQ(CountMismatches(png, raw, true), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ValidLongPng,
                         testing::Values(SizeCase{{100000, 1}, TooLargeMessage(100000, 1)},
                                         SizeCase{{1, 100000}, TooLargeMessage(1, 100000)},
                                         SizeCase{{32769, 1}, TooLargeMessage(32769, 1)},
                                         SizeCase{{32768, 1}, ""}, SizeCase{{1, 32768}, ""}),
                         SizeName);

TEST(PngDecode, FailureReleasesThePreviousPicture) {
    CPngBuffer png;
    ASSERT_TRUE(DecodeBytes(png, SuiteBytes("basn2c08")));
    const std::vector<uint8_t> notPng = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0};
    EXPECT_FALSE(DecodeBytes(png, notPng));
    EXPECT_EQ(png.GetError(), "not a PNG file (bad signature)");
    EXPECT_EQ(png.GetWidth(), 0u);
    EXPECT_EQ(png.GetHeight(), 0u);
}

// ---------------------------------------------------------------------------------------
// The buffer's own pixel access.

struct ByteCase {
    float value;
    unsigned byte;
};

class SetRgbaByte : public testing::TestWithParam<ByteCase> {};

// Scaled by 255, truncated toward zero and cut to 8 bits, on all four channels.
TEST_P(SetRgbaByte, StoresTheTruncatedLowByte) {
    const ByteCase c = GetParam();
    CPngBuffer png;
    ASSERT_TRUE(png.Allocate(1, 1));
    png.SetRgba(0, 0, c.value, c.value, c.value, c.value);
    float rgba[4];
    png.GetRgba(rgba, 0, 0);
    for (const float channel : rgba) {
        EXPECT_EQ(channel, c.byte / 255.0f) << c.value;
    }
}

INSTANTIATE_TEST_SUITE_P(Values, SetRgbaByte,
                         testing::Values(ByteCase{0.0f, 0}, ByteCase{1.0f, 255},
                                         ByteCase{0.5f, 127}, ByteCase{0.999f, 254},
                                         ByteCase{1.5f, 126}, ByteCase{-0.5f, 129}));

// Saving stores a picture's colour bytes as they are; that is what the float path gives.
TEST(PngBufferBytes, EveryByteSurvivesTheFloatPath) {
    CPngBuffer png;
    ASSERT_TRUE(png.Allocate(256, 1));
    for (uint32_t c = 0; c < 256; ++c) {
        const float value = static_cast<float>(c) / 255.0f;
        png.SetRgba(c, 0, value, value, value, value);
    }
    for (uint32_t c = 0; c < 256; ++c) {
        for (int channel = 0; channel < 4; ++channel) {
            ASSERT_EQ(png.Row(0)[4 * c + static_cast<uint32_t>(channel)], c);
        }
    }
}

TEST(PngAllocate, RefusesSizesBeyondTheLimits) {
    const ClaimedSize sizes[] = {{0, 1}, {1, 0}, {40000, 1}, {8193, 8193}};
    for (const ClaimedSize& size : sizes) {
        CPngBuffer png;
        EXPECT_FALSE(png.Allocate(size.width, size.height)) << size.width << "x" << size.height;
        EXPECT_FALSE(png.GetError().empty());
        EXPECT_EQ(png.GetWidth(), 0u);
    }
}

// Allocate gives zeroed pixels whose alpha counts, even after a file without alpha.
TEST(PngAllocate, GivesZeroedPixelsWithRealAlpha) {
    CPngBuffer png;
    ASSERT_TRUE(DecodeBytes(png, SuiteBytes("basn2c08")));
    float rgba[4];
    png.GetRgba(rgba, 0, 0);
    EXPECT_EQ(rgba[3], 1.0f);

    ASSERT_TRUE(png.Allocate(3, 2));
    EXPECT_EQ(png.GetWidth(), 3u);
    EXPECT_EQ(png.GetHeight(), 2u);
    png.GetRgba(rgba, 2, 1);
    for (const float channel : rgba) {
        EXPECT_EQ(channel, 0.0f);
    }
    png.SetRgba(2, 1, 0.2f, 0.4f, 0.6f, 0.5f);
    png.GetRgba(rgba, 2, 1);
    EXPECT_EQ(rgba[3], 127 / 255.0f);
}

TEST(PngEncode, EmptyBufferFailsAndKeepsTheOutput) {
    CPngBuffer png;
    std::vector<uint8_t> out = {1, 2, 3};
    EXPECT_FALSE(png.Encode(out));
    EXPECT_FALSE(png.GetError().empty());
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3}));
}

TEST(PngEncode, AppendsAfterWhatTheOutputHolds) {
    CPngBuffer png;
    ASSERT_TRUE(png.Allocate(2, 1));
    png.SetRgba(1, 0, 0.2f, 0.4f, 0.6f, 0.8f);
    std::vector<uint8_t> out = {7, 7};
    ASSERT_TRUE(png.Encode(out)) << png.GetError();
    ASSERT_GT(out.size(), 2u);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[1], 7);
    const std::vector<uint8_t> file(out.begin() + 2, out.end());
    CPngBuffer decoded;
    ASSERT_TRUE(DecodeBytes(decoded, file)) << decoded.GetError();
    float want[4];
    float got[4];
    png.GetRgba(want, 1, 0);
    decoded.GetRgba(got, 1, 0);
    EXPECT_TRUE(std::equal(want, want + 4, got));
}

// ---------------------------------------------------------------------------------------
// Alpha and black in the document rules, on an 8-bit RGBA PNG made by Encode.

struct AlphaCase {
    Rgba8 pixel;
    bool isPicture;
    uint32_t expected;  // 0x00RRGGBB in the block
};

uint32_t WeightedColor(unsigned r, unsigned g, unsigned b, unsigned a) {
    const float alpha = a / 255.0f;
    return Weighted(alpha, r / 255.0f) << 16 | Weighted(alpha, g / 255.0f) << 8 |
           Weighted(alpha, b / 255.0f);
}

TEST(PngDocumentRules, AlphaAndBlackGiveTheDocumentColours) {
    const AlphaCase cases[] = {
        {{200, 100, 50, 0}, true, 0x000000},      // fully transparent
        {{0, 0, 0, 0}, true, 0x000000},           // transparent black
        {{0, 0, 0, 255}, true, 0x010101},         // opaque black stays apart
        {{0, 0, 0, 1}, true, 0x010101},           // barely visible black too
        {{0, 0, 0, 255}, false, 0x000000},        // a mask keeps black
        {{200, 100, 50, 255}, true, 0xC86432},    // opaque colour unchanged
        {{255, 255, 255, 255}, false, 0xFFFFFF},  // opaque white
        {{200, 100, 50, 128}, true, WeightedColor(200, 100, 50, 128)},
        {{200, 100, 50, 128}, false, WeightedColor(200, 100, 50, 128)},
    };
    const uint32_t count = static_cast<uint32_t>(std::size(cases));
    CPngBuffer source;
    ASSERT_TRUE(source.Allocate(count, 1));
    for (uint32_t x = 0; x < count; ++x) {
        const Rgba8& p = cases[x].pixel;
        source.SetRgba(x, 0, p.r / 255.0f, p.g / 255.0f, p.b / 255.0f, p.a / 255.0f);
    }
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(source.Encode(bytes)) << source.GetError();

    CPngBuffer png;
    ASSERT_TRUE(DecodeBytes(png, bytes)) << png.GetError();
    for (const bool isPicture : {true, false}) {
        const std::unique_ptr<BmpImage> block = BuildBlockFromPng(png, isPicture);
        ASSERT_NE(block, nullptr);
        CDibAccess dib;
        dib.Attach(block.get());
        for (uint32_t x = 0; x < count; ++x) {
            if (cases[x].isPicture != isPicture) continue;
            EXPECT_EQ(dib.GetPixel(static_cast<int>(x), 0, false), cases[x].expected)
                << "case " << x;
        }
    }
}

// The block is built with whole numbers; for every alpha and component byte they give what
// the single-precision rule gives.
TEST(PngDocumentRules, WholeNumberWeightingMatchesTheFloatRuleForEveryPair) {
    int mismatches = 0;
    for (unsigned a = 0; a < 256; ++a) {
        for (unsigned c = 0; c < 256; ++c) {
            const unsigned want = Weighted(a / 255.0f, c / 255.0f);
            if (PremultiplyBytes(a, c) != want && mismatches++ == 0) {
                ADD_FAILURE() << "alpha " << a << ", component " << c << ": "
                              << unsigned{PremultiplyBytes(a, c)} << ", expected " << want;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(PngDocumentRules, BlockKeepsThePictureUpright) {
    CPngBuffer png;
    ASSERT_TRUE(png.Allocate(1, 3));
    png.SetRgba(0, 0, 1.0f, 0.0f, 0.0f, 1.0f);
    png.SetRgba(0, 2, 0.0f, 0.0f, 1.0f, 1.0f);
    const std::unique_ptr<BmpImage> block = BuildBlockFromPng(png, true);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->BitCount(), 24);
    const uint8_t* top = block->Row(0);
    const uint8_t* bottom = block->Row(2);
    EXPECT_EQ((std::vector<uint8_t>{top[0], top[1], top[2]}), (std::vector<uint8_t>{0, 0, 255}));
    EXPECT_EQ((std::vector<uint8_t>{bottom[0], bottom[1], bottom[2]}),
              (std::vector<uint8_t>{255, 0, 0}));
}

TEST(PngDocumentRules, EmptyBufferGivesNoBlock) {
    CPngBuffer png;
    EXPECT_EQ(BuildBlockFromPng(png, true), nullptr);
}

// ---------------------------------------------------------------------------------------
// Saving a block.

// The PNG Paeth predictor: of left, up and up-left, the one nearest left + up - up-left.
uint8_t PaethPredictorOf(int left, int up, int upLeft) {
    const int estimate = left + up - upLeft;
    const int toLeft = std::abs(estimate - left);
    const int toUp = std::abs(estimate - up);
    const int toUpLeft = std::abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft) return static_cast<uint8_t>(left);
    return static_cast<uint8_t>(toUp <= toUpLeft ? up : upLeft);
}

// A picture large enough to be deflated in several strips on several threads, in bands
// of 64 rows that each make another filter type win: small noise (none; only the top band,
// as it deflates slowly), ramps along the row (sub), one row repeated (up), and rows of
// noise each followed by a row that the average or the Paeth predictor gives from it to
// within a constant (average, Paeth).
std::vector<uint8_t> BandedPixels(uint32_t width, uint32_t height) {
    std::vector<uint8_t> pixels(size_t{width} * height * 4);
    uint32_t seed = 12345;
    const auto noise = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 15u;
    };
    std::vector<uint32_t> columnPattern(width);
    for (uint32_t& value : columnPattern)
        value = noise() * 9;
    const size_t rowBytes = size_t{width} * 4;
    for (uint32_t y = 0; y < height; ++y) {
        const uint32_t rowPattern = noise() * 11;
        const int band = y < 64 ? 0 : 1 + static_cast<int>((y / 64) % 4);
        uint8_t* row = pixels.data() + y * rowBytes;
        const uint8_t* above = y > 0 ? row - rowBytes : row;
        for (size_t i = 0; i < rowBytes; ++i) {
            const auto channel = static_cast<uint32_t>(i % 4);
            const uint32_t x = static_cast<uint32_t>(i / 4);
            const int left = i >= 4 ? row[i - 4] : 0;
            const int upLeft = i >= 4 ? above[i - 4] : 0;
            uint32_t value = 0;
            switch (band) {
                case 0:
                    value = noise() & 3;
                    break;
                case 1:
                    value = 3 * x + rowPattern;
                    break;
                case 2:
                    value = columnPattern[x] ^ (x >> 4);
                    break;
                case 3:
                    value = y % 2 == 0 ? noise() * 17 : ((left + above[i]) >> 1) + 7;
                    break;
                default:
                    value = y % 2 == 0 ? noise() * 17
                                       : uint32_t{PaethPredictorOf(left, above[i], upLeft)} + 7;
                    break;
            }
            row[i] = static_cast<uint8_t>(value + (band < 3 ? channel : 0));
        }
    }
    return pixels;
}

// The filter type bytes of a PNG's rows, read with zlib from its IDAT chunks.
std::vector<uint8_t> FilterTypes(const std::vector<uint8_t>& png, const RawPng& raw) {
    std::vector<uint8_t> stream;
    for (size_t at = 8; at + 12 <= png.size(); at += 12 + ReadBe32(png, at)) {
        if (std::memcmp(png.data() + at + 4, "IDAT", 4) == 0) {
            stream.insert(stream.end(), png.begin() + static_cast<long>(at) + 8,
                          png.begin() + static_cast<long>(at + 8 + ReadBe32(png, at)));
        }
    }
    const size_t rowBytes = size_t{raw.width} * 4 + 1;
    std::vector<uint8_t> filtered(rowBytes * raw.height);
    uLongf length = static_cast<uLongf>(filtered.size());
    EXPECT_EQ(
        uncompress(filtered.data(), &length, stream.data(), static_cast<uLong>(stream.size())),
        Z_OK);
    std::vector<uint8_t> types;
    for (uint32_t y = 0; y < raw.height; ++y)
        types.push_back(filtered[rowBytes * y]);
    return types;
}

// A buffer holding `pixels` (width x height, four bytes a pixel, top row first).
void FillBuffer(CPngBuffer& png, const std::vector<uint8_t>& pixels, uint32_t width,
                uint32_t height) {
    ASSERT_TRUE(png.Allocate(width, height));
    for (uint32_t y = 0; y < height; ++y) {
        std::memcpy(png.Row(y), pixels.data() + size_t{y} * width * 4, size_t{width} * 4);
    }
}

TEST(PngEncode, LargePictureRoundTripsThroughLibpng) {
    constexpr uint32_t kWidth = 1024;
    constexpr uint32_t kHeight = 1100;
    CPngBuffer png;
    const std::vector<uint8_t> pixels = BandedPixels(kWidth, kHeight);
    ASSERT_NO_FATAL_FAILURE(FillBuffer(png, pixels, kWidth, kHeight));
    std::vector<uint8_t> bytes;
    uint32_t rowsTold = 0;
    ASSERT_TRUE(png.Encode(bytes, [&] { return ++rowsTold, true; })) << png.GetError();
    EXPECT_EQ(rowsTold, kHeight);

    RawPng raw;
    std::string error;
    ASSERT_TRUE(ReadRawPng(bytes, raw, error)) << error;
    EXPECT_EQ(raw.colorType, PNG_COLOR_TYPE_RGB_ALPHA);
    EXPECT_EQ(raw.bitDepth, 8);
    ASSERT_EQ(raw.width, kWidth);
    ASSERT_EQ(raw.height, kHeight);
    for (uint32_t y = 0; y < kHeight; ++y) {
        ASSERT_TRUE(std::equal(raw.rows[y].begin(), raw.rows[y].end(),
                               pixels.begin() + static_cast<long>(size_t{y} * kWidth * 4)))
            << "row " << y;
    }
    const std::vector<uint8_t> types = FilterTypes(bytes, raw);
    for (uint8_t type = 0; type < 5; ++type) {
        EXPECT_NE(std::find(types.begin(), types.end(), type), types.end()) << "filter " << +type;
    }
}

// A picture large enough that the one-pass load builds the block on a second thread: the
// same block as the buffer's path, and a copy cut short is refused alike part of the way.
TEST(PngLoad, LargePictureLoadsAlikeAndACutCopyIsRefused) {
    constexpr uint32_t kSide = 1024;
    CPngBuffer source;
    const std::vector<uint8_t> pixels = BandedPixels(kSide, kSide);
    ASSERT_NO_FATAL_FAILURE(FillBuffer(source, pixels, kSide, kSide));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(source.Encode(bytes)) << source.GetError();
    ExpectOnePassLoadMatchesBuffer(bytes);
    const std::vector<uint8_t> cut(bytes.begin(),
                                   bytes.begin() + static_cast<long>(bytes.size() / 2));
    ExpectBothRefuse(cut, "first half");
}

TEST(PngEncode, StopsWhenToldAndKeepsTheOutput) {
    CPngBuffer png;
    ASSERT_TRUE(png.Allocate(1024, 1100));
    for (const uint32_t stopAt : {1u, 600u, 1100u}) {
        std::vector<uint8_t> out = {9};
        uint32_t rowsTold = 0;
        EXPECT_FALSE(png.Encode(out, [&] { return ++rowsTold < stopAt; })) << stopAt;
        EXPECT_EQ(rowsTold, stopAt);
        EXPECT_EQ(png.GetError(), "cannot write PNG: stopped");
        EXPECT_EQ(out, std::vector<uint8_t>{9});
    }
}

TEST(PngEncodeBlock, IndexedPictureRoundTripsWithItsPaletteColours) {
    std::vector<uint32_t> palette;
    for (uint32_t i = 0; i < 16; ++i) {
        palette.push_back(i * 0x0F0B07 ^ 0x30A050);
    }
    constexpr int kWidth = 7;
    constexpr int kHeight = 5;
    auto index = [](int x, int y) { return static_cast<uint32_t>((x * 3 + y * 5) % 16); };
    const std::unique_ptr<BmpImage> image = MakeBmpImage(kWidth, kHeight, 4, palette, index);
    ASSERT_NE(image, nullptr);

    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(EncodeBlockAsPng(*image, bytes, error)) << error;

    RawPng raw;
    ASSERT_TRUE(ReadRawPng(bytes, raw, error)) << error;
    EXPECT_EQ(raw.colorType, PNG_COLOR_TYPE_RGB_ALPHA);
    EXPECT_EQ(raw.bitDepth, 8);
    ASSERT_EQ(raw.width, static_cast<uint32_t>(kWidth));
    ASSERT_EQ(raw.height, static_cast<uint32_t>(kHeight));
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t* p = raw.rows[y].data() + 4 * x;
            const uint32_t rgb = static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
            EXPECT_EQ(rgb, palette[index(x, y)] & 0xFFFFFF) << x << "," << y;
            EXPECT_EQ(p[3], 255) << x << "," << y;
        }
    }
}

}  // namespace

}  // namespace pixmill::test
