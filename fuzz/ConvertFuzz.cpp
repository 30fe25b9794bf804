// The conversion targets: a loaded picture through every format (and its loss check), and
// a chain of edits followed by a PNG save and one conversion.
#include <array>

#include "FuzzSupport.h"
#include "FuzzTargets.h"
#include "convert/LossCheck.h"
#include "decode/DecodeJob.h"

namespace pixmill::fuzz {

namespace {

// Every format on pictures up to 256 pixels (16 x 16, 256 x 1 ...): every cell size of every
// format fits, and one input (some 50 conversions) stays fast.
constexpr int64_t kConvertCap = 256;
// Edits start from at most 256 pixels; four edits at most (width x2 four times gives 4096).
constexpr int64_t kEditCap = 256;
constexpr int kMaxEdits = 4;

// The first byte of a convert or edit input.
struct Flags {
    bool png;       // bit 0: the file is loaded as PNG, else as BMP
    bool withMask;  // bit 1: the file is loaded as the mask too
    int kind;       // bits 2-3: the kind index for the edit target's conversion
};

Flags ReadFlags(uint8_t byte) {
    return {(byte & 1) != 0, (byte & 2) != 0, (byte >> 2) & 3};
}

// Loads the mask (when asked) and the picture; false when the picture does not load.
bool LoadDocument(CPIXMILLDoc& doc, std::span<const uint8_t> file, const Flags& flags) {
    if (flags.withMask) {
        // Bytes refused as a mask leave the document without one; whether the input is
        // converted is the picture's load alone.
        [[maybe_unused]] const Status mask = LoadInto(doc, file, flags.png, /*show=*/1);
    }
    return static_cast<bool>(LoadInto(doc, file, flags.png, /*show=*/0));
}

// Character sizes for 1D to 2D, valid ones and refused ones (below 8, not whole tiles).
constexpr std::array<int, 8> kCharWidths = {0, 7, 8, 16, 24, 32, 20, 64};
constexpr std::array<int, 4> kCharHeights = {8, 16, 7, 32};

// One edit, chosen by the low three bits of `op`; 1D to 2D takes its size from the rest.
Status ApplyEdit(CPIXMILLDoc& doc, uint8_t op) {
    switch (op & 7) {
        case 0:
            return doc.OnWidthDouble();
        case 1:
            return doc.OnHeightHalf();
        case 2:
            return doc.OnColor8();
        case 3:
            return doc.OnDither8();
        case 4:
            return doc.OnMakeMask();
        case 5:
            return doc.On1Dto2D(kCharWidths[(op >> 3) & 7], kCharHeights[op >> 6]);
        case 6:
            doc.SetShow(1);
            doc.DeleteContents();
            doc.SetShow(0);
            return Status::Ok();
        default:
            return doc.On1Dto2D(doc.GetPictureWidth(), kCharHeights[op >> 6]);
    }
}

// A refused edit changes nothing; an applied one leaves the document's fields describing
// its picture.
void RequireEditRules(const CPIXMILLDoc& doc, const Status& status, const BmpImage* picture,
                      const BmpImage* mask, int bitCount) {
    RequireIdle(doc);
    if (!status) {
        Require(!status.message.empty(), "a refused edit says why");
        Require(
            doc.GetBitmap() == picture && doc.GetMask() == mask && doc.GetBitCount() == bitCount,
            "a refused edit changes nothing");
        return;
    }
    if (const BmpImage* edited = doc.GetBitmap()) {
        Require(doc.GetBitCount() == edited->BitCount(), "the document's depth is the block's");
        Require(doc.GetPictureWidth() == edited->Width(), "the document's width is the block's");
    }
}

// Saves the picture or the mask as PNG and loads the file again: same size.
void RequireSavedPng(const CPIXMILLDoc& doc, bool mask) {
    const BmpImage* image = mask ? doc.GetMask() : doc.GetBitmap();
    if (image == nullptr) return;
    const std::string path = (ScratchFolder() / (mask ? "mask.png" : "picture.png")).string();
    Require(static_cast<bool>(doc.SaveAsPng(path, mask)), "an edited picture can be saved as PNG");
    CPIXMILLDoc reloaded;
    Require(static_cast<bool>(reloaded.OnOpenDocument(path)), "a saved PNG loads again");
    Require(reloaded.GetBitmap()->Width() == image->Width() &&
                reloaded.GetBitmap()->Height() == image->Height(),
            "a saved PNG has the picture's size");
}

// The format's loss check reads any picture the loaders give without going outside it
// (the sanitizers watch); its warnings are what the golden files check.
void RunLossCheck(const CPIXMILLDoc& doc, const FormatInfo& format, int kind) {
    const CLossReport report = CheckLoss(
        {format, format.kinds[static_cast<size_t>(kind)], *doc.GetBitmap(), doc.GetMask()});
    for (const std::string& warning : report.Warnings()) {
        Require(!warning.empty(), "a loss warning says something");
    }
}

// The character formats once more with repeats left out and a map, as `choice` says; what
// converts must decode with its map into a picture of the converted size.
void ConvertWithMap(CPIXMILLDoc& doc, const FormatInfo& format, int kind, uint8_t choice) {
    const TileMapFacts* map = format.description->TileMap();
    if (map == nullptr) return;
    TileOptions options;
    options.mode = (choice & 1) != 0 && map->CanMirror() ? TileMode::Flips : TileMode::Unique;
    options.mapPath = (ScratchFolder() / "map.bin").string();
    options.tileBase = choice >> 4;
    options.paletteBank = (choice >> 1) & map->LargestPaletteBank();
    doc.SetTileOptions(options);
    ConvertAndCheck(doc, format, kind);
    doc.SetTileOptions({});
    if (doc.GetConversionResult().outcome != ConversionOutcome::Succeeded) return;
    const std::string out =
        (ScratchFolder() / ("out" + std::string(ExtensionFor(format, kind)))).string();
    CDecodeRequest request(&format, kind, out, doc.GetBitmap()->Width(), options);
    CDecodedPicture decoded;
    const Status status = RunDecode(request, decoded);
    Require(static_cast<bool>(status), "characters and their map decode");
    Require(decoded.picture->Width() == doc.GetBitmap()->Width() &&
                decoded.picture->Height() / 8 == doc.GetBitmap()->Height() / 8,
            "characters and their map give the picture's size");
}

}  // namespace

int FuzzConvert(std::span<const uint8_t> input) {
    if (input.empty()) return 0;
    const Flags flags = ReadFlags(input[0]);
    const std::span<const uint8_t> file = input.subspan(1);
    if (!StatedSizeFits(file, flags.png, kConvertCap)) return 0;
    CPIXMILLDoc doc;
    if (!LoadDocument(doc, file, flags)) return 0;
    ConvertOnThisThread(doc);
    for (const FormatInfo& format : AllFormats()) {
        if (!format.IsOfferedFor(doc.GetBitCount())) continue;
        for (int kind = 0; kind < format.kindCount; ++kind) {
            RunLossCheck(doc, format, kind);
            ConvertAndCheck(doc, format, kind);
            ConvertWithMap(doc, format, kind, input.back());
        }
    }
    RequireNoTemporaries();
    return 0;
}

// Input: flags, format index, number of edits, the edits, then the file.
int FuzzEdit(std::span<const uint8_t> input) {
    constexpr size_t kHeader = 3;
    if (input.size() < kHeader) return 0;
    const Flags flags = ReadFlags(input[0]);
    const FormatInfo& format = *FindFormat(input[1] % FMT_COUNT);
    const size_t editCount = std::min<size_t>(input[2] % (kMaxEdits + 1), input.size() - kHeader);
    const std::span<const uint8_t> edits = input.subspan(kHeader, editCount);
    const std::span<const uint8_t> file = input.subspan(kHeader + editCount);
    if (!StatedSizeFits(file, flags.png, kEditCap)) return 0;
    CPIXMILLDoc doc;
    if (!LoadDocument(doc, file, flags)) return 0;
    for (const uint8_t op : edits) {
        const BmpImage* picture = doc.GetBitmap();
        const BmpImage* mask = doc.GetMask();
        const int bitCount = doc.GetBitCount();
        RequireEditRules(doc, ApplyEdit(doc, op), picture, mask, bitCount);
    }
    RequireSavedPng(doc, /*mask=*/false);
    RequireSavedPng(doc, /*mask=*/true);
    if (doc.GetBitmap() != nullptr) {
        ConvertAndCheck(doc, format, flags.kind % format.kindCount);
        RequireNoTemporaries();
    }
    return 0;
}

}  // namespace pixmill::fuzz
