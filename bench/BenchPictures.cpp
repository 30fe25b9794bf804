/*
 * Builds the deterministic test pictures the benchmarks share and runs one conversion loop through
 * the document. MakeBenchPicture chooses an indexed fill or a three-byte colour fill by bit depth.
 * RunConversion hands the picture to a CPIXMILLDoc, converts it into a folder named after the
 * process on each iteration, then reports pixel and byte rates and removes the folder.
 */
#include "BenchPictures.h"

#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/FormatTable.h"
#include "doc/PIXMILLDoc.h"

namespace pixmill {

namespace {

namespace fs = std::filesystem;

void FillIndexed(BmpImage& image) {
    for (int i = 0; i < image.ColorCount(); ++i) {
        // Each colour is the index times a constant, kept to the low 24 bits, so index 0 is black.
        image.SetPaletteColor(i, static_cast<uint32_t>(i) * 0x0F1E2Du & 0xFFFFFF);
    }
    for (int y = 0; y < image.Height(); ++y) {
        uint8_t* row = image.Row(y);
        // Fills whole stored bytes, padding included, so at 4 bits both indexes in a byte vary:
        // byte 1 of row 0 is 17, two indexes of 1.
        for (size_t i = 0; i < image.Stride(); ++i) {
            row[i] = static_cast<uint8_t>(i * 17 + static_cast<size_t>(y));
        }
    }
}

void FillColors(BmpImage& image) {
    for (int y = 0; y < image.Height(); ++y) {
        uint8_t* row = image.Row(y);
        for (int x = 0; x < image.Width(); ++x) {
            row[3 * x] = static_cast<uint8_t>(x * 3 + y);
            row[3 * x + 1] = static_cast<uint8_t>((x ^ y) * 5);
            // The casts wrap every value modulo 256; y * 7 - x goes negative where x exceeds y * 7
            // and wraps as well.
            row[3 * x + 2] = static_cast<uint8_t>(y * 7 - x);
        }
    }
}

uintmax_t BytesIn(const fs::path& dir) {
    uintmax_t bytes = 0;
    for (const fs::directory_entry& file : fs::directory_iterator(dir)) {
        // Each iteration overwrites the same names, so this counts one conversion's files.
        bytes += file.file_size();
    }
    return bytes;
}

}  // namespace

std::unique_ptr<BmpImage> MakeBenchPicture(int width, int height, int bits) {
    std::unique_ptr<BmpImage> image = BmpImage::Create(width, height, bits);
    if (bits <= 8) {
        FillIndexed(*image);
    } else {
        FillColors(*image);
    }
    return image;
}

void RunConversion(benchmark::State& state, std::unique_ptr<BmpImage> picture, int format,
                   int kind) {
    const FormatInfo& info = *FindFormat(format);
    // Taken before the picture is moved into the document.
    const int64_t pixels = int64_t{picture->Width()} * picture->Height();
    CPIXMILLDoc doc;
    if (!doc.SetPicture(std::move(picture), "bench.bmp")) {
        state.SkipWithError("no picture");
        return;
    }
    // The process id keeps concurrent runs out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("pixmill-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string out = (dir / ("bench" + std::string(ExtensionFor(info, kind)))).string();
    for (auto _ : state) {
        if (!doc.StartConversion(out.c_str(), format, kind)) {
            state.SkipWithError("start failed");
            break;
        }
        doc.WaitForConversion();
        if (doc.GetConversionResult().outcome != ConversionOutcome::Succeeded) {
            state.SkipWithError(doc.GetConversionResult().message.c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * pixels);
    // Bytes per iteration times iteration count.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(BytesIn(dir)));
    state.SetLabel(std::string(info.shortName) + " " +
                   std::string(KindText(info.kinds[static_cast<size_t>(kind)])));
    fs::remove_all(dir);
}

}  // namespace pixmill
