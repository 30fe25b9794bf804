// The loss checks of the MZ and Picross formats on a 4096 x 4096 picture, to set beside the
// conversions they come before (ConvertMz in MzBench.cpp, the same picture through the
// whole job): a check reads the picture once and must cost a small part of converting it.
#include <benchmark/benchmark.h>

#include "BenchPictures.h"
#include "convert/FormatTable.h"
#include "convert/LossCheck.h"

namespace pixmill {
namespace {

// Arguments: format, kind index, size.
void CheckMzLoss(benchmark::State& state) {
    const FormatInfo& format = *FindFormat(static_cast<int>(state.range(0)));
    const FileKind kind = format.kinds[static_cast<size_t>(state.range(1))];
    const int size = static_cast<int>(state.range(2));
    const std::unique_ptr<BmpImage> picture = MakeBenchPicture(size, size, 24);
    for (auto _ : state) {
        CLossReport report = CheckLoss({format, kind, *picture, nullptr});
        benchmark::DoNotOptimize(report);
    }
    state.SetItemsProcessed(state.iterations() * size * size);
}

BENCHMARK(CheckMzLoss)
    ->ArgNames({"format", "kind", "size"})
    ->Args({FMT_MZ2500_256, 0, kBenchSide})
    ->Args({FMT_MZ2200_8, 0, kBenchSide})
    ->Args({FMT_MZ2200_8, 2, kBenchSide})
    ->Args({FMT_MZ2200_1_NX4, 0, kBenchSide})
    ->Args({FMT_PICROSS, 0, kBenchSide})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace pixmill
