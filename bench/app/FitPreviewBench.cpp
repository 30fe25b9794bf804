// What the colour-fitting dialog's preview costs from a change of the settings to the fitted
// picture back on the interface thread (the request, the fit on the worker, the hand-back),
// for a 640 x 400 picture of smooth colours with fine detail, as photographs have. The
// dialog's target is 100 ms for each format.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

#include "FitPreview.h"
#include "base/FormatTable.h"
#include "edit/Fit.h"

namespace {

using namespace pixmill;

std::unique_ptr<BmpImage> PhotoLike(int width, int height) {
    auto image = BmpImage::Create(width, height, 24);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = image->Row(y);
        for (int x = 0; x < width; ++x) {
            const double wave = std::sin(x * 0.031) * std::cos(y * 0.047);
            const auto level = [&](double phase, int grain) {
                const double v = 128 + 90 * std::sin(wave * 3 + phase) + ((x * grain + y * 7) % 23);
                return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
            };
            row[3 * x] = level(0.0, 3);       // blue
            row[3 * x + 1] = level(2.1, 5);   // green
            row[3 * x + 2] = level(4.2, 11);  // red
        }
    }
    return image;
}

// The preview's worker hands its outcome to the thread of an event loop.
void EnsureApplication() {
    static int argc = 1;
    static char name[] = "pixmill_view_bench";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
}

// Argument: the format index.
void BM_FitPreviewRoundTrip(benchmark::State& state) {
    EnsureApplication();
    const auto picture = PhotoLike(640, 400);
    const ColorModel& model = *FindFormat(static_cast<int>(state.range(0)))->colorModel;
    CFitPreview preview;
    bool done = false;
    QObject::connect(&preview, &CFitPreview::Finished, [&done] { done = true; });
    for (auto _ : state) {
        done = false;
        preview.Request([&](const ProgressCallback& keepGoing, std::unique_ptr<BmpImage>& result) {
            return FitPicture(*picture, nullptr, model, FitSettings{}, result, keepGoing);
        });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (preview.Result() == nullptr) state.SkipWithError("the fit was refused");
    }
}
BENCHMARK(BM_FitPreviewRoundTrip)
    ->ArgName("format")
    ->Arg(FMT_FC_4)
    ->Arg(FMT_GB_4)
    ->Arg(FMT_GBA_16)
    ->Arg(FMT_GBA_256)
    ->Arg(FMT_GBA_32768)
    ->Arg(FMT_MZ2200_8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
