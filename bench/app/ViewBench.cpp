// What one paint of the view costs: the part of the zoomed picture a window shows, built
// from the picture block. The cost should follow the area painted, not the picture.
#include <benchmark/benchmark.h>

#include <QRect>

#include "PictureRender.h"
#include "base/FormatTable.h"
#include "doc/TargetPreview.h"
#include "picture/BmpImage.h"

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

// A window onto the middle of a square picture: side, bits, zoom (per cent), window width
// and height.
void BM_PaintWindow(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const auto picture = Picture(side, static_cast<int>(state.range(1)));
    const int zoom = static_cast<int>(state.range(2));
    const int width = static_cast<int>(state.range(3));
    const int height = static_cast<int>(state.range(4));
    const int middle = side * zoom / 200;
    const QRect window(middle - width / 2, middle - height / 2, width, height);
    for (auto _ : state) {
        QImage painted = RenderZoomed(*picture, zoom, window);
        benchmark::DoNotOptimize(painted.constBits());
    }
    state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(BM_PaintWindow)
    ->ArgNames({"side", "bits", "zoom", "w", "h"})
    ->Args({1024, 24, 200, 1280, 800})
    ->Args({4096, 24, 1000, 1280, 800})
    ->Args({4096, 4, 1000, 1280, 800})
    ->Args({8192, 24, 100, 1280, 800})
    ->Args({4096, 8, 150, 1280, 800})
    ->Args({4096, 24, 1000, 1920, 1080})
    ->Unit(benchmark::kMillisecond);

// What a view that scaled the whole picture would pay instead: a nearest-neighbour scale
// of the whole 4096 x 4096 picture (already a QImage, so only the scaling counts) to x10,
// in bands of 64 source rows so that the 6.7 GB result need not be held at once. Set
// beside BM_PaintWindow/4096/24/1000/1920/1080.
void BM_ScaleWholePicture(benchmark::State& state) {
    constexpr int kSide = 4096;
    constexpr int kZoom = 10;
    constexpr int kBand = 64;
    const auto picture = Picture(kSide, 24);
    const QImage whole = RenderZoomed(*picture, 100, QRect(0, 0, kSide, kSide));
    for (auto _ : state) {
        for (int top = 0; top < kSide; top += kBand) {
            const QImage band = whole.copy(0, top, kSide, kBand);
            const QImage scaled = band.scaled(kSide * kZoom, kBand * kZoom, Qt::IgnoreAspectRatio,
                                              Qt::FastTransformation);
            benchmark::DoNotOptimize(scaled.constBits());
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kSide} * kZoom * kSide * kZoom);
}
BENCHMARK(BM_ScaleWholePicture)->Unit(benchmark::kMillisecond)->Iterations(2);

// What a switch to the converted view modes costs before the first paint: the picture
// converted into a private folder, the written files decoded, the diagnostic picture built,
// and the window's part of each painted. A 640 x 400 picture: format index, bits.
void BM_PreviewSwitch(benchmark::State& state) {
    const FormatInfo& format = *FindFormat(static_cast<int>(state.range(0)));
    auto picture = BmpImage::Create(640, 400, static_cast<int>(state.range(1)));
    uint8_t* data = picture->Data();
    for (size_t i = BmpImage::kHeaderSize; i < picture->Size(); ++i) {
        data[i] = static_cast<uint8_t>(i * 31 + 7);
    }
    const CPreviewRequest request{&format, 0, std::move(picture), nullptr};
    const std::atomic<int> cancel{0};
    const QRect window(0, 0, 1280, 800);
    for (auto _ : state) {
        CTargetPreview preview;
        if (!RunTargetPreview(request, cancel, preview)) {
            state.SkipWithError("the preview failed");
            return;
        }
        QImage shown = RenderZoomed(*preview.decoded.picture, 200, window);
        QImage marked = RenderZoomed(*preview.diagnostic.picture, 200, window);
        benchmark::DoNotOptimize(shown.constBits());
        benchmark::DoNotOptimize(marked.constBits());
    }
}
BENCHMARK(BM_PreviewSwitch)
    ->ArgNames({"format", "bits"})
    ->Args({FMT_FC_4, 4})
    ->Args({FMT_GBA_256, 8})
    ->Args({FMT_GBA_32768, 24})
    ->Args({FMT_TINYSCREEN_65536, 24})
    ->Args({FMT_MZ2200_8, 24})
    ->Unit(benchmark::kMillisecond);

}  // namespace
