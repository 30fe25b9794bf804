// MZ and Picross conversions of a 24-bit picture through the whole job: the MZ-2500 GSAVE
// files, the MZ-2200 BASIC programs, the MZ-2200 one-colour assembler text, the MZ-2200
// eight-colour planes as plane files, MZT files and assembler text, and the Picross grid.
#include <benchmark/benchmark.h>

#include "BenchPictures.h"
#include "base/FormatTable.h"

namespace pixmill {
namespace {

// Arguments: format, kind, width, height.
void ConvertMz(benchmark::State& state) {
    const int width = static_cast<int>(state.range(2));
    const int height = static_cast<int>(state.range(3));
    RunConversion(state, MakeBenchPicture(width, height, 24), static_cast<int>(state.range(0)),
                  static_cast<int>(state.range(1)));
}

constexpr int kBin = 0;
constexpr int kC = 1;
constexpr int kMzt = 1;
constexpr int kAsm = 2;
constexpr int kOnly = 0;

BENCHMARK(ConvertMz)
    ->ArgNames({"format", "kind", "w", "h"})
    // The MZ-2500 screen and a large picture.
    ->Args({FMT_MZ2500_256, kOnly, 640, 400})
    ->Args({FMT_MZ2500_256, kOnly, kBenchSide, kBenchSide})
    ->Args({FMT_MZ2500_16, kOnly, kBenchSide, kBenchSide})
    // 640 x 400 needs 2000 DATA lines a plane, more than line numbers up to 65535 hold in
    // three blocks: the eight-colour program is measured on the MZ-2200 screen, and the
    // one-colour program, which holds them, on 640 x 400.
    ->Args({FMT_MZ2200_8_BASIC, kOnly, 640, 200})
    ->Args({FMT_MZ2200_1_BASIC, kOnly, 640, 400})
    // One-colour assembler text: the whole picture, characters and strips.
    ->Args({FMT_MZ2200_1, kOnly, kBenchSide, kBenchSide})
    ->Args({FMT_MZ2200_1_16X8, kOnly, kBenchSide, kBenchSide})
    ->Args({FMT_MZ2200_1_NX4, kOnly, kBenchSide, kBenchSide})
    ->Args({FMT_MZ2200_8, kBin, 640, 400})
    ->Args({FMT_MZ2200_8, kMzt, 640, 400})
    ->Args({FMT_MZ2200_8, kAsm, 640, 400})
    // An MZT plane of 4096 x 4096 is beyond its header's size field.
    ->Args({FMT_MZ2200_8, kBin, kBenchSide, kBenchSide})
    ->Args({FMT_MZ2200_8, kAsm, kBenchSide, kBenchSide})
    ->Args({FMT_MZ2200_1_NX4, kOnly, kBenchSide, kBenchSide})
    ->Args({FMT_MZ2200_8_16X8, kOnly, kBenchSide, kBenchSide})
    ->Args({FMT_MZ2200_8_NX4, kOnly, kBenchSide, kBenchSide})
    ->Args({FMT_PICROSS, kBin, kBenchSide, kBenchSide})
    ->Args({FMT_PICROSS, kC, kBenchSide, kBenchSide})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace pixmill
