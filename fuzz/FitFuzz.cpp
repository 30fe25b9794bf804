// The fitting target: a loaded picture (and mask) fitted to a format the input chooses, with
// the dithering, strength and colour count it chooses; the fitted picture must convert with
// no loss of colours or cells.
#include <string>

#include "FuzzSupport.h"
#include "FuzzTargets.h"
#include "convert/LossCheck.h"
#include "edit/Fit.h"

namespace pixmill::fuzz {

namespace {

constexpr int64_t kFitCap = 4096;

// A warning a fitted picture must never draw: colours, indexes, columns or rows of cells.
// (Layouts that keep some rows of each band, and the assembler's 64 KiB, are the format's
// own, whatever the colours.)
bool IsColorOrCellLoss(const std::string& warning) {
    for (const char* said : {"colour", "exact", "columns are", "column is", "height "}) {
        if (warning.find(said) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

// Input: flags (bit 0 PNG, bit 1 also the mask, bits 2-3 kind), format, dither mode and
// strength, colour count, then the file.
int FuzzFit(std::span<const uint8_t> input) {
    constexpr size_t kHeader = 4;
    if (input.size() < kHeader) return 0;
    const bool png = (input[0] & 1) != 0;
    const bool withMask = (input[0] & 2) != 0;
    const FormatInfo& format = *FindFormat(input[1] % FMT_COUNT);
    const int kind = (input[0] >> 2 & 3) % format.kindCount;
    FitSettings settings;
    settings.mode = DitherModeNames()[input[2] % DitherModeNames().size()].mode;
    settings.strengthPercent = (input[2] >> 3) * 4;  // 0 to 124: past 100 is refused
    settings.colors = input[3] % 2 == 0 ? 0 : input[3] >> 1;
    const std::span<const uint8_t> file = input.subspan(kHeader);
    if (!StatedSizeFits(file, png, kFitCap)) return 0;
    CPIXMILLDoc doc;
    if (withMask) [[maybe_unused]]
        const Status mask = LoadInto(doc, file, png, /*show=*/1);
    if (!LoadInto(doc, file, png, /*show=*/0)) return 0;
    const BmpImage* before = doc.GetBitmap();
    const Status fitted = doc.OnFit(format.index, settings);
    if (!fitted) {
        Require(!fitted.message.empty(), "a refused fit says why");
        Require(doc.GetBitmap() == before, "a refused fit changes nothing");
        return 0;
    }
    Require(format.IsOfferedFor(doc.GetBitCount()),
            "a fitted picture is of a depth the format takes");
    const CLossReport report = CheckLoss(
        {format, format.kinds[static_cast<size_t>(kind)], *doc.GetBitmap(), doc.GetMask()});
    for (const std::string& warning : report.Warnings()) {
        Require(!IsColorOrCellLoss(warning), "a fitted picture converts with no loss");
    }
    ConvertOnThisThread(doc);
    ConvertAndCheck(doc, format, kind);
    RequireNoTemporaries();
    return 0;
}

}  // namespace pixmill::fuzz
