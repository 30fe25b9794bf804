// Files that declare pictures beyond the size limits: a small PNG whose header states a huge
// picture, with image data that inflates to gigabytes (a decompression bomb), and BMP files
// with huge headers. Each is refused by the limits before anything of the picture's size is
// allocated: pixmill-cli, run in a child process, stays under 64 MiB at its peak (as GNU
// time measures it) and names the cause.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "BmpFixture.h"
#include "Process.h"
#include "TestFiles.h"
#include "picture/BmpImage.h"

namespace pixmill {
namespace {

using test::TempDir;

void PutBe32(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
}

void AppendChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    PutBe32(png, static_cast<uint32_t>(data.size()));
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    PutBe32(png, static_cast<uint32_t>(
                     crc32(0, png.data() + start, static_cast<uInt>(png.size() - start))));
}

// A grey PNG stating width x height, whose image data inflates to `inflated` zero bytes.
std::vector<uint8_t> PngBomb(uint32_t width, uint32_t height, size_t inflated) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBe32(header, width);
    PutBe32(header, height);
    header.insert(header.end(), {8, 0, 0, 0, 0});  // 8-bit grey, no interlace
    AppendChunk(png, "IHDR", header);
    z_stream stream{};
    deflateInit(&stream, Z_BEST_SPEED);
    std::vector<uint8_t> zeros(1 << 20, 0);
    std::vector<uint8_t> compressed(1 << 16);
    std::vector<uint8_t> idat;
    for (size_t left = inflated; left > 0 || stream.avail_in > 0;) {
        if (stream.avail_in == 0 && left > 0) {
            const size_t take = std::min(left, zeros.size());
            stream.next_in = zeros.data();
            stream.avail_in = static_cast<uInt>(take);
            left -= take;
        }
        stream.next_out = compressed.data();
        stream.avail_out = static_cast<uInt>(compressed.size());
        deflate(&stream, left == 0 ? Z_FINISH : Z_NO_FLUSH);
        idat.insert(idat.end(), compressed.data(), stream.next_out);
        if (left == 0 && stream.avail_in == 0 && stream.avail_out != 0) break;
    }
    deflateEnd(&stream);
    AppendChunk(png, "IDAT", idat);
    AppendChunk(png, "IEND", {});
    return png;
}

// A valid 8 x 8 grey PNG whose text chunk's length field claims 1.6 GB, with the file
// ending a few bytes into it.
std::vector<uint8_t> PngWithHugeTextChunk() {
    std::vector<uint8_t> png = PngBomb(8, 8, 8 * 9);
    png.resize(png.size() - 12);  // drop IEND
    PutBe32(png, 1634140217u);
    png.insert(png.end(), {'t', 'E', 'X', 't', 'T', 'i', 't', 'l', 'e', 0});
    return png;
}

// A BMP whose header states width x height at `bits` (RLE8 for 8 bits, so a small file may
// state any size), with only `dataBytes` of pixel data.
std::vector<uint8_t> HugeBmp(int32_t width, int32_t height, int bits, size_t dataBytes) {
    std::vector<uint8_t> bmp = test::MakeBmpFile(
        1, 1, bits, bits == 8 ? std::vector<uint32_t>(256) : std::vector<uint32_t>{},
        [](int, int) { return 0u; });
    test::PatchLe32(bmp, BmpImage::biWidth, static_cast<uint32_t>(width));
    test::PatchLe32(bmp, BmpImage::biHeight, static_cast<uint32_t>(height));
    if (bits == 8) test::PatchLe32(bmp, BmpImage::biCompression, 1);
    bmp.resize(bmp.size() + dataBytes, 0);
    return bmp;
}

struct ChildRun {
    int exitCode = -1;
    long peakKiB = 0;
    std::string err;
};

// Runs pixmill-cli with `args` under GNU time, which reports the peak resident size of the
// tool's own process (time itself is small, and the tool starts from a fresh exec).
ChildRun RunMeasured(const std::vector<std::string>& args, const TempDir& dir) {
    const std::string peakFile = dir.File("peak.txt");
    std::vector<std::string> argv = {"/usr/bin/time", "-o", peakFile, "-f", "%M", PIXMILL_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    const test::ProcessResult result = test::RunProcess(argv, dir.Path());
    ChildRun run;
    run.exitCode = result.exitCode;
    run.err = result.err;
    // The figure is the last line; a failed command gets a line about its status first.
    std::string text = test::ReadFileText(peakFile);
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    run.peakKiB = std::stol(text.substr(text.rfind('\n') + 1));
    return run;
}

struct LimitCase {
    const char* name;
    std::vector<uint8_t> (*make)();
    const char* cause;
};

class OversizedFile : public testing::TestWithParam<LimitCase> {};

// What the program itself takes to start, which the limit comes on top of: a few MiB in
// a release build, some 70 MiB under AddressSanitizer.
long StartupPeakKiB(const TempDir& dir) {
    const ChildRun run = RunMeasured({"--version"}, dir);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run.peakKiB;
}

TEST_P(OversizedFile, IsRefusedWithinSixtyFourMebibytes) {
    TempDir dir;
    const long startup = StartupPeakKiB(dir);
    const std::vector<uint8_t> bytes = GetParam().make();
    EXPECT_LT(bytes.size(), size_t{8} << 20) << "the file itself is small";
    const std::string input = dir.File(GetParam().name);
    test::WriteFileBytes(input, bytes);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"export-png", input, "-o", dir.File("out.png")},
          std::vector<std::string>{"convert", input, "--mask", input, "-f", "ps2-full", "-k", "bin",
                                   "-o", dir.File("out.bin"), "--force"}}) {
        const ChildRun run = RunMeasured(args, dir);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find(GetParam().cause), std::string::npos) << run.err;
        EXPECT_LT(run.peakKiB - startup, 64 * 1024) << args[0] << ", start-up " << startup;
        std::printf("%s %s: peak %ld KiB\n", GetParam().name, args[0].c_str(), run.peakKiB);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.png")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.bin")));
}

const char* const kTooLarge = "picture too large";

INSTANTIATE_TEST_SUITE_P(
    Limits, OversizedFile,
    testing::Values(
        // 65535 x 65535 grey with 256 MiB of zeros behind it, in about 1.1 MiB of file.
        LimitCase{"bomb.png", [] { return PngBomb(65535, 65535, size_t{256} << 20); }, kTooLarge},
        // Within the side limit, beyond the pixel limit: 30000 x 30000.
        LimitCase{"wide.png", [] { return PngBomb(30000, 30000, size_t{64} << 20); }, kTooLarge},
        LimitCase{"huge-rle.bmp", [] { return HugeBmp(32768, 32768, 8, 64); }, kTooLarge},
        LimitCase{"beyond-side.bmp", [] { return HugeBmp(40000, 2, 8, 64); }, kTooLarge},
        LimitCase{"negative-height.bmp", [] { return HugeBmp(8192, INT32_MIN, 24, 64); },
                  kTooLarge},
        // Within the limits but far more pixel data than the file holds: refused on the file
        // size before the block is made.
        // A chunk other than the image data is not taken at a length the file cannot hold.
        LimitCase{"huge-text-chunk.png", PngWithHugeTextChunk, "corrupt PNG data"},
        LimitCase{"short-data.bmp", [] { return HugeBmp(8192, 8192, 32, 4096); },
                  "pixel data runs past the end of the file"}),
    [](const testing::TestParamInfo<LimitCase>& info) {
        std::string name = info.param.name;
        for (char& c : name) {
            if (c == '-' || c == '.') c = '_';
        }
        return name;
    });

}  // namespace
}  // namespace pixmill
