// Every format's loss check set beside the conversion it comes before, for each kind, on
// the same bench picture (24 bits where the format takes them, else 8, else 4):
// 4096 x 4096, or the MZ screen for the programs and tape files that cannot hold that
// much. A check reads the picture once and must cost a small part of converting it.
//
// Each iteration converts through the whole job (worker, buffered writes, side files) and
// then runs the check: with the fastest pass this processor runs, and for 24-bit pictures
// also with the 256-bit pass (what a processor without AVX-512 takes). Counters, in CPU time so
// that a busy machine does not skew them: convert_ms (the process, as the conversion runs on the
// worker while this thread waits), check_ms (this thread) and check_share, the check's time in per
// cent of the conversion's.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "BenchPictures.h"
#include "base/FormatTable.h"
#include "convert/LossCheck.h"
#include "doc/PIXMILLDoc.h"

namespace pixmill {
namespace {

namespace fs = std::filesystem;

double CpuSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

int BitsFor(const FormatInfo& format) {
    if (format.IsOfferedFor(24)) return 24;
    return format.IsOfferedFor(8) ? 8 : 4;
}

struct PictureSize {
    int width;
    int height;
};

// The BASIC programs' line numbers and an MZT plane's size field hold less than 4096 x
// 4096: those get the MZ screens.
PictureSize SizeFor(const FormatInfo& format, FileKind kind) {
    if (format.index == FMT_MZ2200_8_BASIC) return {640, 200};
    if (format.index == FMT_MZ2200_1_BASIC || kind == FileKind::MZT) return {640, 400};
    return {kBenchSide, kBenchSide};
}

// Arguments: format, kind index.
void CheckBesideConversion(benchmark::State& state) {
    const FormatInfo& format = *FindFormat(static_cast<int>(state.range(0)));
    const int kindIndex = static_cast<int>(state.range(1));
    const FileKind kind = format.kinds[static_cast<size_t>(kindIndex)];
    const PictureSize size = SizeFor(format, kind);
    CPIXMILLDoc doc;
    if (!doc.SetPicture(MakeBenchPicture(size.width, size.height, BitsFor(format)), "bench.bmp")) {
        state.SkipWithError("no picture");
        return;
    }
    const fs::path dir =
        fs::temp_directory_path() / ("pixmill-lossbench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string out =
        (dir / ("bench" + std::string(ExtensionFor(format, kindIndex)))).string();
    double convertSeconds = 0;
    double checkSeconds = 0;
    size_t warnings = 0;
    for (auto _ : state) {
        const double convertStart = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        if (!doc.StartConversion(out.c_str(), format.index, kindIndex)) {
            state.SkipWithError("start failed");
            break;
        }
        doc.WaitForConversion();
        convertSeconds += CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - convertStart;
        if (doc.GetConversionResult().outcome != ConversionOutcome::Succeeded) {
            state.SkipWithError(doc.GetConversionResult().message.c_str());
            break;
        }
        const double checkStart = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const CLossReport report = CheckLoss({format, kind, *doc.GetBitmap(), nullptr});
        checkSeconds += CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - checkStart;
        warnings = report.Warnings().size();
        benchmark::DoNotOptimize(warnings);
    }
    fs::remove_all(dir);
    if (state.iterations() == 0 || convertSeconds <= 0) return;
    const double iterations = static_cast<double>(state.iterations());
    state.counters["convert_ms"] = 1e3 * convertSeconds / iterations;
    state.counters["check_ms"] = 1e3 * checkSeconds / iterations;
    state.counters["check_share"] = 100 * checkSeconds / convertSeconds;
    state.SetLabel(std::string(format.shortName) + " " + std::string(KindText(kind)) + " " +
                   std::to_string(size.width) + "x" + std::to_string(size.height) + ", " +
                   std::to_string(warnings) + " warnings");
}

void EveryFormatAndKind(benchmark::internal::Benchmark* bench) {
    for (const FormatInfo& format : AllFormats()) {
        for (int kind = 0; kind < format.kindCount; ++kind) {
            bench->Args({format.index, kind});
        }
    }
    bench->ArgNames({"format", "kind"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(CheckBesideConversion)->Apply(EveryFormatAndKind);

}  // namespace
}  // namespace pixmill
