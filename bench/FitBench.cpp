// Fitting pictures to a format's colours: 256 x 240 (a screen), 640 x 400 and 4096 x 4096
// pictures to 4, 16 and 256 colours, with ordered dithering and with error diffusion.
// Throughput: pixels fitted.
#include <benchmark/benchmark.h>

#include <memory>

#include "BenchPictures.h"
#include "edit/Fit.h"
#include "formats/ColorModels.h"

namespace pixmill {
namespace {

const BmpImage& Picture(int side) {
    static const std::unique_ptr<BmpImage> screen = MakeBenchPicture(256, 240, 24);
    static const std::unique_ptr<BmpImage> medium = MakeBenchPicture(640, 400, 24);
    static const std::unique_ptr<BmpImage> large = MakeBenchPicture(kBenchSide, kBenchSide, 24);
    return side == 256 ? *screen : side == 640 ? *medium : *large;
}

// Arguments: picture width (256, 640 or 4096), colours (4, 16 or 256), diffusion (0 or 1).
void Fit(benchmark::State& state) {
    const BmpImage& picture = Picture(static_cast<int>(state.range(0)));
    const int colors = static_cast<int>(state.range(1));
    const ColorModel& model = colors == 4    ? kBgr555Characters4
                              : colors == 16 ? kBgr555Characters16
                                             : kBgr555Characters256;
    const FitSettings settings{state.range(2) != 0 ? DitherMode::Floyd : DitherMode::Bayer4, 100,
                               0};
    for (auto _ : state) {
        std::unique_ptr<BmpImage> result;
        if (!FitPicture(picture, nullptr, model, settings, result)) {
            state.SkipWithError("the fit was refused");
            break;
        }
        benchmark::DoNotOptimize(result->Data());
    }
    state.SetItemsProcessed(state.iterations() * picture.Width() * picture.Height());
}

BENCHMARK(Fit)
    ->ArgsProduct({{256, 640, 4096}, {4, 16, 256}, {0, 1}})
    ->ArgNames({"width", "colors", "diffusion"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pixmill
