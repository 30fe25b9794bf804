// MZ conversions of a 24-bit picture through the whole job: the MZ-2500 256-colour GSAVE
// file, the MZ-2200 eight-colour BASIC program, and the MZ-2200 eight-colour planes as
// plane files, MZT files and assembler text.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "convert/FormatTable.h"
#include "doc/PIXMILLDoc.h"

namespace pixmill {
namespace {

// Colour steps of every size, so that each plane and code bit changes often.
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

// Arguments: format, kind, width, height.
void ConvertMz(benchmark::State& state) {
    const int format = static_cast<int>(state.range(0));
    const int kind = static_cast<int>(state.range(1));
    const int width = static_cast<int>(state.range(2));
    const int height = static_cast<int>(state.range(3));
    CPIXMILLDoc doc;
    if (!doc.SetPicture(ColourfulPicture(width, height), "bench.bmp")) {
        state.SkipWithError("no picture");
    }
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("pixmill-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string extension(ExtensionFor(*FindFormat(format), kind));
    const std::string out = (dir / ("bench" + extension)).string();
    for (auto _ : state) {
        if (!doc.StartConversion(out.c_str(), format, kind)) state.SkipWithError("start failed");
        doc.WaitForConversion();
        if (doc.GetConversionResult().outcome != ConversionOutcome::Succeeded) {
            state.SkipWithError(doc.GetConversionResult().message.c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * width * height);
    std::filesystem::remove_all(dir);
}

constexpr int kBin = 0;
constexpr int kMzt = 1;
constexpr int kAsm = 2;
constexpr int kOnly = 0;

BENCHMARK(ConvertMz)
    ->ArgNames({"format", "kind", "w", "h"})
    // The MZ-2500 screen and a large picture.
    ->Args({FMT_MZ2500_256, kOnly, 640, 400})
    ->Args({FMT_MZ2500_256, kOnly, 4096, 4096})
    // 640 x 400 needs 2000 DATA lines a plane, more than line numbers up to 65535 hold in
    // three blocks: the eight-colour program is measured on the MZ-2200 screen, and the
    // one-colour program, which holds them, on 640 x 400.
    ->Args({FMT_MZ2200_8_BASIC, kOnly, 640, 200})
    ->Args({FMT_MZ2200_1_BASIC, kOnly, 640, 400})
    ->Args({FMT_MZ2200_8, kBin, 640, 400})
    ->Args({FMT_MZ2200_8, kMzt, 640, 400})
    ->Args({FMT_MZ2200_8, kAsm, 640, 400})
    // An MZT plane of 4096 x 4096 is beyond its header's size field.
    ->Args({FMT_MZ2200_8, kBin, 4096, 4096})
    ->Args({FMT_MZ2200_8, kAsm, 4096, 4096})
    // Set beside their loss checks in LossCheckBench.cpp.
    ->Args({FMT_MZ2200_1_NX4, kOnly, 4096, 4096})
    ->Args({FMT_PICROSS, kBin, 4096, 4096})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace pixmill
