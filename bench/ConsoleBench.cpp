// Console and board conversions of a 4096 x 4096 picture through the whole job (worker
// start, row or character walk, value lists, buffered writes, side files), one entry per
// family of colour counts, each format in every kind it has.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchPictures.h"
#include "base/FormatTable.h"
#include "convert/LossCheck.h"

namespace pixmill {
namespace {

// Indexed formats get a 4-bit picture (8 bits where the format is for 8-bit pictures too,
// so that every index occurs), the direct-colour formats a 24-bit one.
int BitsFor(const FormatInfo& format) {
    if (format.IsOfferedFor(8)) return format.IsOfferedFor(24) ? 24 : 8;
    return 4;
}

void RunFormat(benchmark::State& state) {
    const FormatInfo& format = *FindFormat(static_cast<int>(state.range(0)));
    RunConversion(state, MakeBenchPicture(kBenchSide, kBenchSide, BitsFor(format)), format.index,
                  static_cast<int>(state.range(1)));
}

// Each format of the family in each of its kinds: {format, kind}.
template <ConvertFormat... formats>
void Formats(benchmark::internal::Benchmark* bench) {
    for (const ConvertFormat format : {formats...}) {
        for (int kind = 0; kind < FindFormat(format)->kindCount; ++kind) {
            bench->Args({format, kind});
        }
    }
    bench->ArgNames({"format", "kind"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

void Convert4Colour(benchmark::State& state) {
    RunFormat(state);
}
void Convert16Colour(benchmark::State& state) {
    RunFormat(state);
}
void Convert256Colour(benchmark::State& state) {
    RunFormat(state);
}
void ConvertDirectColour(benchmark::State& state) {
    RunFormat(state);
}

BENCHMARK(Convert4Colour)->Apply(Formats<FMT_FC_4, FMT_GB_4, FMT_WS_4>);
BENCHMARK(Convert16Colour)
    ->Apply(Formats<FMT_WS_16_PLANE, FMT_WS_16_PACKED, FMT_GBA_16, FMT_PS2_16>);
BENCHMARK(Convert256Colour)->Apply(Formats<FMT_GBA_256, FMT_PS2_256, FMT_TINYSCREEN_256>);
BENCHMARK(ConvertDirectColour)
    ->Apply(Formats<FMT_GBA_32768, FMT_PS2_32768, FMT_PS2_FULL, FMT_TINYSCREEN_65536,
                    FMT_PYBADGE_65536>);

// The loss check a conversion runs first, on the same picture: to compare with the binary
// conversion of the format above.
void CheckLossOf(benchmark::State& state) {
    const FormatInfo& format = *FindFormat(static_cast<int>(state.range(0)));
    const std::unique_ptr<BmpImage> picture =
        MakeBenchPicture(kBenchSide, kBenchSide, BitsFor(format));
    size_t warnings = 0;
    for (auto _ : state) {
        const CLossReport report = CheckLoss({format, FileKind::BIN, *picture, nullptr});
        warnings = report.Warnings().size();
        benchmark::DoNotOptimize(warnings);
    }
    state.SetItemsProcessed(state.iterations() * kBenchSide * kBenchSide);
    state.SetLabel(std::string(format.shortName) + ", " + std::to_string(warnings) + " warnings");
}

BENCHMARK(CheckLossOf)
    ->ArgName("format")
    ->DenseRange(FMT_GB_4, FMT_PS2_FULL)
    ->DenseRange(FMT_TINYSCREEN_256, FMT_PYBADGE_65536)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace pixmill
