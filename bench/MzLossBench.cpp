// The loss checks of the MZ and Picross formats on a 4096 x 4096 picture, to set beside the
// conversions they come before (ConvertMz in MzBench.cpp, the same picture through the
// whole job): a check reads the picture once and must cost a small part of converting it.
#include <benchmark/benchmark.h>

#include "convert/FormatTable.h"
#include "convert/LossCheck.h"
#include "doc/BmpImage.h"

namespace pixmill {
namespace {

// The colour steps ConvertMz converts, so that runs of one colour are as short there.
std::unique_ptr<BmpImage> ColourfulPicture(int width, int height) {
    auto image = BmpImage::CreateStandard24(width, height);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = image->Row(y);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = static_cast<uint8_t>(x * 3 + y);
            row[3 * x + 1] = static_cast<uint8_t>((x ^ y) * 5);
            row[3 * x + 2] = static_cast<uint8_t>(y * 7 - x);
        }
    }
    return image;
}

// Arguments: format, kind index, size.
void CheckMzLoss(benchmark::State& state) {
    const FormatInfo& format = *FindFormat(static_cast<int>(state.range(0)));
    const FileKind kind = format.kinds[static_cast<size_t>(state.range(1))];
    const int size = static_cast<int>(state.range(2));
    const std::unique_ptr<BmpImage> picture = ColourfulPicture(size, size);
    for (auto _ : state) {
        CLossReport report = CheckLoss({format, kind, *picture, nullptr});
        benchmark::DoNotOptimize(report);
    }
    state.SetItemsProcessed(state.iterations() * size * size);
}

BENCHMARK(CheckMzLoss)
    ->ArgNames({"format", "kind", "size"})
    ->Args({FMT_MZ2500_256, 0, 4096})
    ->Args({FMT_MZ2200_8, 0, 4096})
    ->Args({FMT_MZ2200_8, 2, 4096})
    ->Args({FMT_MZ2200_1_NX4, 0, 4096})
    ->Args({FMT_PICROSS, 0, 4096})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace pixmill
