// FC conversion of a large 4-bit picture, through the whole job: worker start, character
// walk, buffered writes, side file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "convert/FormatTable.h"
#include "doc/PIXMILLDoc.h"

namespace pixmill {
namespace {

// Packed bytes follow the shared indexed fill, i * 17 plus the row; no palette colours are set
// here.
std::unique_ptr<BmpImage> StripedPicture(int size) {
    auto image = BmpImage::Create(size, size, 4, 16);
    for (int y = 0; y < size; ++y) {
        uint8_t* row = image->Row(y);
        for (size_t i = 0; i < image->Stride(); ++i) {
            row[i] = static_cast<uint8_t>(i * 17 + y);
        }
    }
    return image;
}

// Arguments: side and kind; kind 0 writes a .bin file, any other kind a .c file, in the temporary
// folder under the process id.
void ConvertFc(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const int kind = static_cast<int>(state.range(1));
    CPIXMILLDoc doc;
    if (!doc.SetPicture(StripedPicture(size), "bench.bmp")) state.SkipWithError("no picture");
    const std::string out = (std::filesystem::temp_directory_path() /
                             ("pixmill-bench-" + std::to_string(getpid()) + (kind ? ".c" : ".bin")))
                                .string();
    for (auto _ : state) {
        if (!doc.StartConversion(out.c_str(), FMT_FC_4, kind)) state.SkipWithError("start failed");
        doc.WaitForConversion();
        if (doc.GetConversionResult().outcome != ConversionOutcome::Succeeded) {
            state.SkipWithError(doc.GetConversionResult().message.c_str());
        }
    }
    state.SetItemsProcessed(state.iterations() * size * size);
    std::filesystem::remove(out);
    // The side file shares the output's stem: pixmill-bench-123.c gives pixmill-bench-123.dat.
    std::filesystem::remove(std::filesystem::path(out).replace_extension(".dat"));
}

// Real time, since the conversion runs on the document's worker while this thread waits.
BENCHMARK(ConvertFc)
    ->Args({4096, 0})
    ->Args({4096, 1})
    ->ArgNames({"size", "c"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace pixmill
