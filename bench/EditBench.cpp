// The picture edits on a 4096 x 4096 picture, each building its result from a block that
// stays as it is, as the document runs them. Throughput: pixels read, and bytes of the
// result block built.
#include <benchmark/benchmark.h>

#include <memory>

#include "BenchPictures.h"
#include "edit/Color8.h"
#include "edit/Mask.h"
#include "edit/Remap1Dto2D.h"
#include "edit/Resize.h"

namespace pixmill {
namespace {

using EditFunction = Status (*)(const BmpImage&, std::unique_ptr<BmpImage>&);

void RunEdit(benchmark::State& state, const BmpImage& picture, EditFunction edit) {
    size_t resultBytes = 0;
    for (auto _ : state) {
        std::unique_ptr<BmpImage> result;
        if (!edit(picture, result)) {
            state.SkipWithError("the edit was refused");
            break;
        }
        resultBytes = result->Size();
        benchmark::DoNotOptimize(result->Data());
    }
    state.SetItemsProcessed(state.iterations() * picture.Width() * picture.Height());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(resultBytes));
}

const BmpImage& Colours() {
    static const std::unique_ptr<BmpImage> picture = MakeBenchPicture(kBenchSide, kBenchSide, 24);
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
// On the 4- and 8-bit pictures it works on (argument: bits); 32 x 32 characters.
void EditRemap1Dto2D(benchmark::State& state) {
    const std::unique_ptr<BmpImage> picture =
        MakeBenchPicture(kBenchSide, kBenchSide, static_cast<int>(state.range(0)));
    RunEdit(state, *picture, [](const BmpImage& source, std::unique_ptr<BmpImage>& result) {
        return Remap1Dto2D(source, 32, 32, result);
    });
}

BENCHMARK(EditWidthDouble)->Unit(benchmark::kMillisecond);
BENCHMARK(EditHeightHalf)->Unit(benchmark::kMillisecond);
BENCHMARK(EditColor8)->Unit(benchmark::kMillisecond);
BENCHMARK(EditDither8)->Unit(benchmark::kMillisecond);
BENCHMARK(EditMakeMask)->Unit(benchmark::kMillisecond);
BENCHMARK(EditRemap1Dto2D)->ArgName("bits")->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pixmill
