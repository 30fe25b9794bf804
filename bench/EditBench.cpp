// The picture edits on a 4096 x 4096 picture, each building its result from a block that
// stays as it is, as the document runs them.
#include <benchmark/benchmark.h>

#include <memory>

#include "doc/BmpImage.h"
#include "edit/Color8.h"
#include "edit/Mask.h"
#include "edit/Remap1Dto2D.h"
#include "edit/Resize.h"

namespace pixmill {
namespace {

constexpr int kSide = 4096;

// Gradients crossed by an xor texture: every hue and brightness, with edges for outlines.
std::unique_ptr<BmpImage> ColourPicture() {
    auto image = BmpImage::CreateStandard24(kSide, kSide);
    for (int y = 0; y < kSide; ++y) {
        uint8_t* row = image->Row(y);
        for (int x = 0; x < kSide; ++x) {
            row[3 * x] = static_cast<uint8_t>(x ^ y);
            row[3 * x + 1] = static_cast<uint8_t>(y);
            row[3 * x + 2] = static_cast<uint8_t>(x);
        }
    }
    return image;
}

std::unique_ptr<BmpImage> IndexedPicture() {
    auto image = BmpImage::Create(kSide, kSide, 8, 256);
    for (int i = 0; i < 256; ++i)
        image->SetPaletteColor(i, static_cast<uint32_t>(i) * 0x010101u);
    for (int y = 0; y < kSide; ++y) {
        uint8_t* row = image->Row(y);
        for (int x = 0; x < kSide; ++x)
            row[x] = static_cast<uint8_t>(x * 7 + y);
    }
    return image;
}

using EditFunction = Status (*)(const BmpImage&, std::unique_ptr<BmpImage>&);

void RunEdit(benchmark::State& state, const BmpImage& picture, EditFunction edit) {
    for (auto _ : state) {
        std::unique_ptr<BmpImage> result;
        if (!edit(picture, result)) state.SkipWithError("the edit was refused");
        benchmark::DoNotOptimize(result->Data());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

const BmpImage& Colours() {
    static const std::unique_ptr<BmpImage> picture = ColourPicture();
    return *picture;
}

void EditWidthDouble(benchmark::State& state) {
    RunEdit(state, Colours(), WidthDouble);
}
void EditHeightHalf(benchmark::State& state) {
    RunEdit(state, Colours(), HeightHalf);
}
void EditColor8(benchmark::State& state) {
    RunEdit(state, Colours(), Color8);
}
void EditDither8(benchmark::State& state) {
    RunEdit(state, Colours(), Dither8);
}
void EditMakeMask(benchmark::State& state) {
    RunEdit(state, Colours(), MakeMask);
}
// 8 bits per pixel, the depth 1D to 2D works on; 32 x 32 characters.
void EditRemap1Dto2D(benchmark::State& state) {
    static const std::unique_ptr<BmpImage> picture = IndexedPicture();
    RunEdit(state, *picture, [](const BmpImage& source, std::unique_ptr<BmpImage>& result) {
        return Remap1Dto2D(source, 32, 32, result);
    });
}

BENCHMARK(EditWidthDouble)->Unit(benchmark::kMillisecond);
BENCHMARK(EditHeightHalf)->Unit(benchmark::kMillisecond);
BENCHMARK(EditColor8)->Unit(benchmark::kMillisecond);
BENCHMARK(EditDither8)->Unit(benchmark::kMillisecond);
BENCHMARK(EditMakeMask)->Unit(benchmark::kMillisecond);
BENCHMARK(EditRemap1Dto2D)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pixmill
