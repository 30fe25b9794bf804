// What one paint of the view costs: the part of the zoomed picture a window shows, built
// from the picture block. The cost should follow the area painted, not the picture.
#include <benchmark/benchmark.h>

#include <QRect>

#include "PictureRender.h"
#include "doc/BmpImage.h"

namespace {

using namespace pixmill;

std::unique_ptr<BmpImage> Picture(int side, int bitCount) {
    auto image = BmpImage::Create(side, side, bitCount);
    uint8_t* data = image->Data();
    for (size_t i = BmpImage::kHeaderSize; i < image->Size(); ++i) {
        data[i] = static_cast<uint8_t>(i * 31 + 7);
    }
    return image;
}

// A 1280 x 800 window onto the middle of a square picture: side, bits, zoom.
void BM_PaintWindow(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const auto picture = Picture(side, static_cast<int>(state.range(1)));
    const int zoom = static_cast<int>(state.range(2));
    const int middle = side * zoom / 200;
    const QRect window(middle - 640, middle - 400, 1280, 800);
    for (auto _ : state) {
        QImage painted = RenderZoomed(*picture, zoom, window);
        benchmark::DoNotOptimize(painted.constBits());
    }
    state.SetItemsProcessed(state.iterations() * 1280 * 800);
}
BENCHMARK(BM_PaintWindow)
    ->ArgNames({"side", "bits", "zoom"})
    ->Args({1024, 24, 200})
    ->Args({4096, 24, 1000})
    ->Args({4096, 4, 1000})
    ->Args({8192, 24, 100})
    ->Args({4096, 8, 150})
    ->Unit(benchmark::kMillisecond);

}  // namespace
