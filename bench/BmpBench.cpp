// Loading a 4096 x 4096 BMP file held in memory into the document's block, at each depth
// the converters take: 4-bit, 8-bit and 24-bit. Throughput: pixels, and bytes of the file.
#include <benchmark/benchmark.h>

#include <memory>
#include <span>

#include "BenchPictures.h"
#include "picture/BmpReader.h"

namespace pixmill {
namespace {

// A block is itself a complete BMP file, so the test picture's block is the file read.
void LoadBmp(benchmark::State& state) {
    const std::unique_ptr<BmpImage> file =
        MakeBenchPicture(kBenchSide, kBenchSide, static_cast<int>(state.range(0)));
    const std::span<const uint8_t> bytes(file->Data(), file->Size());
    for (auto _ : state) {
        std::unique_ptr<BmpImage> image;
        if (!ReadBmpImage(bytes, image)) {
            state.SkipWithError("the file was refused");
            break;
        }
        benchmark::DoNotOptimize(image->Data());
    }
    state.SetItemsProcessed(state.iterations() * kBenchSide * kBenchSide);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

BENCHMARK(LoadBmp)->ArgName("bits")->Arg(4)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pixmill
