// Console and board conversions of a 4096 x 4096 picture through the whole job (worker
// start, row or character walk, value lists, buffered writes, side files), one entry per
// family, binary and C. Throughput counts the bytes of all files written.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "convert/FormatTable.h"
#include "convert/LossCheck.h"
#include "doc/PIXMILLDoc.h"

namespace pixmill {
namespace {

namespace fs = std::filesystem;

// Indexed formats get a 4-bit picture (8 bits where the format is for 8-bit pictures too,
// so that every index occurs), the direct-colour formats a 24-bit one.
int BitsFor(const FormatInfo& format) {
    if (format.IsOfferedFor(8)) return format.IsOfferedFor(24) ? 24 : 8;
    return 4;
}

std::unique_ptr<BmpImage> PatternPicture(int size, int bits) {
    auto image = BmpImage::Create(size, size, bits);
    for (int i = 0; i < image->ColorCount(); ++i) {
        image->SetPaletteColor(i, static_cast<uint32_t>(i) * 0x0F1E2Du & 0xFFFFFF);
    }
    for (int y = 0; y < size; ++y) {
        uint8_t* row = image->Row(y);
        for (size_t i = 0; i < image->Stride(); ++i) {
            row[i] = static_cast<uint8_t>(i * 17 + y);
        }
    }
    return image;
}

void RunFormat(benchmark::State& state) {
    const FormatInfo& format = *FindFormat(static_cast<int>(state.range(0)));
    const int kind = static_cast<int>(state.range(1));
    constexpr int kSize = 4096;
    CPIXMILLDoc doc;
    if (!doc.SetPicture(PatternPicture(kSize, BitsFor(format)), "bench.bmp")) {
        state.SkipWithError("no picture");
        return;
    }
    const fs::path dir = fs::temp_directory_path() / ("pixmill-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string out = (dir / ("bench" + std::string(ExtensionFor(format, kind)))).string();
    for (auto _ : state) {
        if (!doc.StartConversion(out.c_str(), format.index, kind)) {
            state.SkipWithError("start failed");
            break;
        }
        doc.WaitForConversion();
        if (doc.GetConversionResult().outcome != ConversionOutcome::Succeeded) {
            state.SkipWithError(doc.GetConversionResult().message.c_str());
            break;
        }
    }
    uintmax_t written = 0;
    for (const fs::directory_entry& file : fs::directory_iterator(dir)) {
        written += file.file_size();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(written));
    state.SetLabel(std::string(format.shortName) + (kind == 1 ? " C" : " bin"));
    fs::remove_all(dir);
}

// Each format of the family in both kinds: {format, kind}.
template <ConvertFormat... formats>
void Formats(benchmark::internal::Benchmark* bench) {
    for (const ConvertFormat format : {formats...}) {
        bench->Args({format, 0})->Args({format, 1});
    }
    bench->ArgNames({"format", "c"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

void ConvertGbWs4(benchmark::State& state) {
    RunFormat(state);
}
void ConvertWs16(benchmark::State& state) {
    RunFormat(state);
}
void ConvertGba(benchmark::State& state) {
    RunFormat(state);
}
void ConvertPs2(benchmark::State& state) {
    RunFormat(state);
}
void ConvertBoards(benchmark::State& state) {
    RunFormat(state);
}

BENCHMARK(ConvertGbWs4)->Apply(Formats<FMT_GB_4>);
BENCHMARK(ConvertWs16)->Apply(Formats<FMT_WS_16_PLANE, FMT_WS_16_PACKED>);
BENCHMARK(ConvertGba)->Apply(Formats<FMT_GBA_16, FMT_GBA_256, FMT_GBA_32768>);
BENCHMARK(ConvertPs2)->Apply(Formats<FMT_PS2_16, FMT_PS2_FULL>);
BENCHMARK(ConvertBoards)->Apply(Formats<FMT_TINYSCREEN_256, FMT_PYBADGE_65536>);

// The loss check a conversion runs first, on the same picture: to compare with the binary
// conversion of the format above.
void CheckLossOf(benchmark::State& state) {
    const FormatInfo& format = *FindFormat(static_cast<int>(state.range(0)));
    const std::unique_ptr<BmpImage> picture = PatternPicture(4096, BitsFor(format));
    size_t warnings = 0;
    for (auto _ : state) {
        const CLossReport report = CheckLoss({format, FileKind::BIN, *picture, nullptr});
        warnings = report.Warnings().size();
        benchmark::DoNotOptimize(warnings);
    }
    state.SetLabel(std::string(format.shortName) + ", " + std::to_string(warnings) + " warnings");
}

BENCHMARK(CheckLossOf)
    ->ArgName("format")
    ->DenseRange(FMT_GB_4, FMT_PS2_FULL)
    ->DenseRange(FMT_TINYSCREEN_256, FMT_PYBADGE_65536)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace pixmill
