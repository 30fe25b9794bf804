// PNG loading speed: decoding a large RGBA file and building the document block from it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "doc/PngBuffer.h"
#include "doc/PngConvert.h"

namespace {

constexpr uint32_t kSide = 4096;

// Smooth gradients crossed by an xor texture and a varying alpha: not flat, yet regular
// enough that the one-off level-9 encode takes about a second (per-pixel noise makes it
// take close to a minute).
std::vector<uint8_t> MakePatternPng() {
    pixmill::CPngBuffer png;
    std::vector<uint8_t> bytes;
    if (!png.Allocate(kSide, kSide)) return bytes;
    for (uint32_t y = 0; y < kSide; ++y) {
        for (uint32_t x = 0; x < kSide; ++x) {
            const float red = static_cast<float>(x % 256) / 255.0f;
            const float green = static_cast<float>(y % 256) / 255.0f;
            const float blue = static_cast<float>((x ^ y) & 0xFF) / 255.0f;
            const float alpha = static_cast<float>(((x + y) / 16) % 256) / 255.0f;
            png.SetRgba(x, y, red, green, blue, alpha);
        }
    }
    if (!png.Encode(bytes)) bytes.clear();
    return bytes;
}

void BM_PngDecode(benchmark::State& state) {
    const std::vector<uint8_t> file = MakePatternPng();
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
    const int64_t pixels = int64_t{kSide} * kSide;
    state.SetItemsProcessed(state.iterations() * pixels);
    state.SetBytesProcessed(state.iterations() * pixels * 4);
    state.counters["file_bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_PngDecode)->Unit(benchmark::kMillisecond);

}  // namespace
