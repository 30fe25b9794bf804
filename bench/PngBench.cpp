// PNG speed on 4096 x 4096 pictures: loading (decoding and building the document block) and
// saving (the document block as an 8-bit RGBA PNG at level 9). Each reports pixels/s, the
// picture's RGBA bytes/s, and the PNG file's bytes/s.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "picture/PngBuffer.h"
#include "picture/PngConvert.h"

namespace {

constexpr uint32_t kSide = 4096;
constexpr int64_t kPixels = int64_t{kSide} * kSide;

enum Picture : int64_t { kPattern, kNoise };

// Pattern: smooth gradients crossed by an xor texture and a varying alpha, not flat yet
// regular. Noise: every byte random but alpha, which rises from top to bottom; it deflates
// poorly and slowly, the hard case for both directions.
void FillPicture(pixmill::CPngBuffer& png, Picture picture) {
    std::mt19937 random(1);
    for (uint32_t y = 0; y < kSide; ++y) {
        uint8_t* p = png.Row(y);
        for (uint32_t x = 0; x < kSide; ++x, p += 4) {
            if (picture == kPattern) {
                p[0] = static_cast<uint8_t>(x);
                p[1] = static_cast<uint8_t>(y);
                p[2] = static_cast<uint8_t>(x ^ y);
                p[3] = static_cast<uint8_t>((x + y) / 16);
            } else {
                const uint32_t bits = random();
                p[0] = static_cast<uint8_t>(bits);
                p[1] = static_cast<uint8_t>(bits >> 8);
                p[2] = static_cast<uint8_t>(bits >> 16);
                p[3] = static_cast<uint8_t>(y / 16);
            }
        }
    }
}

std::vector<uint8_t> MakePng(Picture picture) {
    pixmill::CPngBuffer png;
    std::vector<uint8_t> bytes;
    if (!png.Allocate(kSide, kSide)) return bytes;
    FillPicture(png, picture);
    if (!png.Encode(bytes)) bytes.clear();
    return bytes;
}

void ReportRates(benchmark::State& state, size_t fileBytes) {
    state.SetItemsProcessed(state.iterations() * kPixels);
    state.SetBytesProcessed(state.iterations() * kPixels * 4);
    state.counters["png_bytes_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(fileBytes),
                           benchmark::Counter::kIsRate);
    state.counters["png_bytes"] = static_cast<double>(fileBytes);
}

// The document's loading path: the file decoded straight into the 24-bit block.
void BM_PngLoad(benchmark::State& state) {
    const std::vector<uint8_t> file = MakePng(static_cast<Picture>(state.range(0)));
    if (file.empty()) {
        state.SkipWithError("could not encode the test picture");
        return;
    }
    for (auto _ : state) {
        std::string error;
        auto block = pixmill::DecodePngAsBlock(file.data(), file.size(), true, error);
        if (block == nullptr) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(block);
    }
    ReportRates(state, file.size());
}
BENCHMARK(BM_PngLoad)
    ->Arg(kPattern)
    ->Arg(kNoise)
    ->ArgName("noise")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The RGBA buffer's decode and the block built from it in a second pass.
void BM_PngDecode(benchmark::State& state) {
    const std::vector<uint8_t> file = MakePng(kPattern);
    if (file.empty()) {
        state.SkipWithError("could not encode the test picture");
        return;
    }
    for (auto _ : state) {
        pixmill::CPngBuffer png;
        if (!png.Decode(file.data(), file.size())) {
            state.SkipWithError(png.GetError().c_str());
            break;
        }
        auto block = pixmill::BuildBlockFromPng(png, true);
        benchmark::DoNotOptimize(block);
    }
    ReportRates(state, file.size());
}
BENCHMARK(BM_PngDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

// Saving the document's 24-bit block, as "export-png" and the desktop program do.
void BM_PngSave(benchmark::State& state) {
    pixmill::CPngBuffer png;
    if (!png.Allocate(kSide, kSide)) {
        state.SkipWithError("out of memory");
        return;
    }
    FillPicture(png, static_cast<Picture>(state.range(0)));
    const std::unique_ptr<pixmill::BmpImage> block = pixmill::BuildBlockFromPng(png, true);
    size_t fileBytes = 0;
    for (auto _ : state) {
        std::vector<uint8_t> out;
        std::string error;
        if (!pixmill::EncodeBlockAsPng(*block, out, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        fileBytes = out.size();
        benchmark::DoNotOptimize(out);
    }
    ReportRates(state, fileBytes);
}
BENCHMARK(BM_PngSave)
    ->Arg(kPattern)
    ->Arg(kNoise)
    ->ArgName("noise")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
