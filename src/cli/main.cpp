// pixmill-cli: the conversions of the desktop program for scripts and build pipelines.
//
//   pixmill-cli convert INPUT -f FORMAT -k KIND -o OUTPUT [--name NAME] [--mask FILE]
//                       [--edit OP]... [--force] [--quiet | --strict] [--keep-indexes]
//                       [--fit [--dither MODE] [--dither-strength P] [--colors N]]
//                       [--preview PREVIEW.png] [--diagnose DIAG.png] [--verbose]
//                       [--tiles all|unique|flips] [--map MAPFILE] [--tile-base N]
//                       [--palette-bank P] [--max-tiles N]
//   pixmill-cli export-png INPUT -o OUT.png [--mask FILE] [--edit OP]... [--which picture|mask]
//                          [--png-level fast|default|best] [--keep-indexes]
//                          [--fit FORMAT [--dither MODE] [--dither-strength P] [--colors N]
//                           [--preview PREVIEW.png] [--diagnose DIAG.png] [--verbose]]
//   pixmill-cli decode INPUT -f FORMAT -k KIND -o OUT.bmp|OUT.png [--width W] [--mask-out FILE]
//                      [--map MAPFILE [--tile-base N]]
//   pixmill-cli batch MANIFEST.toml [-j N] [--keep-going]
//   pixmill-cli formats [--tsv]
//
// convert, export-png, decode and batch take --depfile FILE: a Make/Ninja dependency file
// naming the files the run wrote and read, written when it succeeds.
//
// --edit applies the desktop program's picture edits after loading, in the order given:
// width-double, height-half, color8, dither8, make-mask, remap:WxH (1D to 2D with
// characters of W x H pixels), fit:FORMAT (the format's colours; see FitOptions.h).
//
// Exit status 0 on success; 1 with a one-line message on stderr when a file or the
// conversion fails; 2 when the command line is wrong; 3 when --strict refuses a lossy
// conversion; 128 + the signal number when SIGINT or SIGTERM stopped a run (which then
// cleans up as a cancel does). What a conversion drops is told as warnings on stderr.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Batch.h"
#include "ConvertCommand.h"
#include "Depfile.h"
#include "FitOptions.h"
#include "PreviewOutputs.h"
#include "RunWatch.h"
#include "TileOptions.h"
#include "base/FormatTable.h"
#include "base/OutputFiles.h"
#include "convert/LossCheck.h"
#include "decode/DecodeJob.h"
#include "doc/PIXMILLDoc.h"
#include "picture/FileType.h"
#include "platform/Console.h"
#include "platform/Memory.h"
#include "platform/Paths.h"
#include "platform/StopSignals.h"
#include "platform/Waiting.h"

namespace {

using namespace pixmill;
using namespace pixmill::cli;

struct DecodeOptions {
    std::string input;
    std::string output;
    std::string format;
    std::string kind;
    std::string maskOut;
    int width = 0;
    std::string depfile;
    TileArguments tiles;
};

struct ExportOptions {
    std::string input;
    std::string output;
    std::string mask;
    std::vector<std::string> edits;
    std::string which = "picture";
    std::string level = "default";
    bool keepIndexes = false;
    std::string fitFormat;
    FitCliOptions fitOptions;
    PreviewOutputOptions extras;  // with --fit: the preview of its data
    std::string depfile;
};

// One line a loss: "pixmill-cli: warning: the last 5 columns are not converted ...".
void PrintLosses(const CLossReport& losses, std::string_view level, CRunWatch& watch) {
    for (const std::string& loss : losses.Warnings()) {
        watch.Warn("pixmill-cli: " + std::string(level) + ": " + EscapeControls(loss) + '\n');
    }
}

bool ParseIndex(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

const FormatInfo& ResolveFormat(const std::string& text) {
    int index = -1;
    const FormatInfo* format = ParseIndex(text, index) ? FindFormat(index) : FindFormat(text);
    if (format == nullptr) {
        throw CommandError{"unknown format '" + text +
                               "' (give 0 to 29 or a short name; 'pixmill-cli formats' lists them)",
                           kExitUsage};
    }
    return *format;
}

std::string KindList(const FormatInfo& format) {
    std::string list;
    for (size_t i = 0; i < format.Kinds().size(); ++i) {
        if (i > 0) list += ", ";
        list += std::to_string(i) + " (" + std::string(KindText(format.kinds[i])) + ")";
    }
    return list;
}

// KIND is the index in the format's kind list or the kind's name (bin, c, mzt, asm, bas).
int ResolveKind(const FormatInfo& format, const std::string& text) {
    int index = -1;
    if (!ParseIndex(text, index)) index = FindKindIndex(format, text);
    if (index < 0 || index >= format.kindCount) {
        throw CommandError{"format " + std::string(format.shortName) + " has no file kind '" +
                               text + "'; its kinds are " + KindList(format),
                           kExitUsage};
    }
    return index;
}

// "-" is standard output, descriptor 1 itself; the core takes it as it is.
std::string OutputPath(const std::string& option) {
    if (option.empty()) throw CommandError{"the output path (-o) must not be empty", kExitUsage};
    return option;
}

// An output whose name has an extension of a type the command does not write ("-o e.bmp"
// for export-png, "-o x.gif" for decode) is a usage error: the file would hold one type
// under the name of another. A name without an extension (standard output, a device) is
// written as the command's first type.
void CheckOutputExtension(const std::string& output, std::string_view command,
                          std::initializer_list<PictureFileType> written,
                          std::string_view extensions) {
    const std::string_view name =
        std::string_view(output).substr(output.find_last_of(kPathSeparators) + 1);
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return;
    const PictureFileType type = PictureTypeByName(name);
    if (std::find(written.begin(), written.end(), type) != written.end()) return;
    throw CommandError{"cannot write " + output + ": " + std::string(command) + " writes " +
                           std::string(extensions) +
                           " files; give the output one of those "
                           "extensions",
                       kExitUsage};
}

void Check(const Status& status) {
    if (!status) throw CommandError{status.message};
}

// One --edit: the text as given and the document operation it stands for.
struct EditStep {
    std::string text;
    std::function<Status(CPIXMILLDoc&)> apply;
};

struct NamedEdit {
    std::string_view name;
    Status (CPIXMILLDoc::*apply)();
};

constexpr NamedEdit kNamedEdits[] = {
    {"width-double", &CPIXMILLDoc::OnWidthDouble},
    {"height-half", &CPIXMILLDoc::OnHeightHalf},
    {"color8", &CPIXMILLDoc::OnColor8},
    {"dither8", &CPIXMILLDoc::OnDither8},
    {"make-mask", &CPIXMILLDoc::OnMakeMask},
};
constexpr std::string_view kRemapPrefix = "remap:";

CommandError UnknownEdit(const std::string& text) {
    return {"unknown edit '" + text +
                "' (edits: width-double, height-half, color8, dither8, make-mask, remap:WxH, "
                "fit:FORMAT)",
            kExitUsage};
}

CommandError BadCharSize(const std::string& text) {
    return {"bad character size in '" + text +
                "' (remap:WxH takes the width and height in pixels, e.g. remap:16x16)",
            kExitUsage};
}

// A character size in decimal digits only: no sign, no blanks, within int.
int ParseCharSize(std::string_view digits, const std::string& text) {
    int value = 0;
    const char* end = digits.data() + digits.size();
    const auto result = std::from_chars(digits.data(), end, value);
    if (digits.empty() || digits.front() == '-' || result.ec != std::errc() || result.ptr != end) {
        throw BadCharSize(text);
    }
    return value;
}

// Fitting to a format's colours, with the --dither, --dither-strength and --colors given.
EditStep FitStep(const std::string& text, const std::string& formatText,
                 const FitCliOptions& options) {
    const FormatInfo& format = ResolveFormat(formatText);
    std::string error;
    const std::optional<FitSettings> settings = FitSettingsFor(options, format, error);
    if (!settings) throw CommandError{error, kExitUsage};
    const int index = format.index;
    return {text, [index, fit = *settings](CPIXMILLDoc& doc) { return doc.OnFit(index, fit); }};
}

// Checked before anything is loaded, so a mistyped edit is a usage error. Names match in
// any case, as format and kind names do.
EditStep ParseEdit(const std::string& text, const FitCliOptions& fit) {
    std::string name = text;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const NamedEdit& edit : kNamedEdits) {
        if (name == edit.name) return {text, std::mem_fn(edit.apply)};
    }
    if (name.starts_with(kFitEditPrefix)) {
        return FitStep(text, text.substr(kFitEditPrefix.size()), fit);
    }
    if (!name.starts_with(kRemapPrefix)) throw UnknownEdit(text);
    const std::string_view size = std::string_view(name).substr(kRemapPrefix.size());
    const size_t by = size.find('x');
    if (by == std::string_view::npos) throw BadCharSize(text);
    const int width = ParseCharSize(size.substr(0, by), text);
    const int height = ParseCharSize(size.substr(by + 1), text);
    return {text, [width, height](CPIXMILLDoc& doc) { return doc.On1Dto2D(width, height); }};
}

std::vector<EditStep> ParseEdits(const std::vector<std::string>& texts, const FitCliOptions& fit) {
    std::vector<EditStep> steps;
    for (const std::string& text : texts) {
        steps.push_back(ParseEdit(text, fit));
    }
    return steps;
}

// Loads the mask, then the picture, then applies the edits in order. The mask comes first:
// the document takes its title, which is the default data name, from the file it loaded
// last, and that must be INPUT.
void LoadDocument(CPIXMILLDoc& doc, const std::string& input, const std::string& mask,
                  const std::vector<EditStep>& edits, CRunWatch& signals) {
    if (!mask.empty()) {
        doc.OnShowMask();
        Check(doc.OnOpenDocument(mask));
        doc.OnShowBitmap();
    }
    Check(doc.OnOpenDocument(input));
    for (const EditStep& edit : edits) {
        signals.ExitIfReceived();
        const Status status = edit.apply(doc);
        if (!status) throw CommandError{input + ": --edit " + edit.text + ": " + status.message};
    }
}

void CheckDepth(const FormatInfo& format, const CPIXMILLDoc& doc, const std::string& input) {
    if (format.IsOfferedFor(doc.GetBitCount())) return;
    throw CommandError{"format " + std::string(format.shortName) + " is for pictures of " +
                       OfferedDepthsText(format) + " bits per pixel, but " + input + " has " +
                       std::to_string(doc.GetBitCount()) + " (--force converts it anyway)"};
}

// Waits for the worker's end and for signals together, a signal turning into a cancel.
// Nothing else wakes the wait but the progress line, and only while one is shown.
void WaitForWorker(CPIXMILLDoc& doc, CRunWatch& signals) {
    CProgressLine line("converting", signals.ShowsProgress());
    while (doc.IsBusy()) {
        const std::error_code failed =
            WaitForEither(doc.GetEndHandle(), signals.Handle(), line.NextLookMilliseconds());
        if (failed) throw CommandError{"cannot wait for the conversion: " + failed.message()};
        if (signals.Take() != 0) doc.RequestCancel();
        line.Show(doc.GetUnitsDone(), doc.GetUnitsTotal());
    }
    doc.WaitForConversion();
}

// What a conversion is started with once the picture is there.
struct ConversionStart {
    const FormatInfo& format;
    int kind;
    std::string output;
    const char* dataName;  // null: from the input's name
};

Status StartConversion(CPIXMILLDoc& doc, const ConversionStart& start) {
    return doc.StartConversion(start.output.c_str(), start.format.index, start.kind,
                               start.dataName);
}

// After the picture is loaded and checked: a signal that came meanwhile, then the start.
void StartAfterLoad(CPIXMILLDoc& doc, const ConversionStart& start, CRunWatch& signals) {
    signals.ExitIfReceived();
    Check(StartConversion(doc, start));
}

// Without --strict, a mask or edits, nothing needs the whole picture before the conversion
// starts: a PNG's rows are converted as they are decoded, the decoding on this thread and
// the conversion on the worker.
bool CanStartWhileLoading(const ConvertOptions& options) {
    return !options.strict && options.mask.empty() && options.edits.empty() && !options.fit;
}

// Starts the conversion from inside the load when nothing stands in its way. Whatever does
// (a depth the format is not for, a signal, a refused start) is told only after the load,
// as when the load comes first: a file that fails to load is reported as such, with the
// same message and status, and leaves no output.
void LoadAndStart(CPIXMILLDoc& doc, const ConvertOptions& options, const ConversionStart& start,
                  CRunWatch& signals) {
    bool startedEarly = false;
    Status early;
    Check(doc.OpenPictureAndStart(options.input, [&] {
        const bool depthOk = options.force || start.format.IsOfferedFor(doc.GetBitCount());
        if (depthOk && !signals.Pending()) {
            startedEarly = true;
            early = StartConversion(doc, start);
        }
        return Status::Ok();
    }));
    if (startedEarly) {
        Check(early);
        return;
    }
    if (!options.force) CheckDepth(start.format, doc, options.input);
    StartAfterLoad(doc, start, signals);
}

// The preview and diagnostic pictures are PNG files; `readsOutput`: they are read back from
// the run's output, which must then be a file.
void CheckExtras(const PreviewOutputOptions& extras, const std::string& output,
                 const std::vector<std::string>& inputs, bool readsOutput) {
    for (const auto& [path, option] :
         {std::pair{&extras.preview, "--preview"}, std::pair{&extras.diagnose, "--diagnose"}}) {
        CheckOutputExtension(*path, option, {PictureFileType::Png}, ".png");
    }
    const PreviewRefusal refusal = CheckPreviewOutputs(extras, output, inputs, readsOutput);
    if (!refusal.message.empty()) {
        throw CommandError{refusal.message, refusal.usage ? kExitUsage : kExitFailure};
    }
}

// After the pictures were written (or not): a signal that came meanwhile, then the legend.
void FinishExtras(const PreviewOutputOptions& extras, const Status& written,
                  const std::string& legend, CRunWatch& signals) {
    signals.ExitIfReceived();
    Check(written);
    if (extras.verbose && !extras.diagnose.empty()) {
        signals.Warn("pixmill-cli: diagnose: " + legend + '\n');
    }
}

// After the conversion: the pictures its written data gives.
void WriteExtras(const ConvertOptions& options, const CWrittenConversion& conversion,
                 CRunWatch& signals) {
    if (!options.extras.Wanted()) return;
    std::string legend;
    const Status written =
        WritePreviewOutputs(options.extras, conversion, {options.input, options.mask}, legend);
    FinishExtras(options.extras, written, legend, signals);
}

}  // namespace

namespace pixmill::cli {

namespace {

// The tile options as the conversion takes them; a usage error when they do not fit the
// format or each other.
TileOptions ConvertTiles(const ConvertOptions& options) {
    TileOptions tiles;
    if (Status fits = ResolveTileOptions(ResolveFormat(options.format), options.tiles, tiles);
        !fits) {
        throw CommandError{fits.message, kExitUsage};
    }
    return tiles;
}

// The map files a run with `tiles` writes or reads beside the format's own files.
std::vector<std::string> MapFiles(const FormatInfo& format, FileKind kind,
                                  const TileOptions& tiles) {
    const TileMapFacts* map = format.description->TileMap();
    if (map == nullptr || tiles.mapPath.empty()) return {};
    return map->Files(kind != FileKind::C, tiles.mapPath);
}

}  // namespace

void CheckConvertOptions(const ConvertOptions& options) {
    ResolveKind(ResolveFormat(options.format), options.kind);
    OutputPath(options.output);
    if (options.nameGiven && options.name.empty()) {
        throw CommandError{"the data name (--name) must not be empty", kExitUsage};
    }
    ConvertTiles(options);
    CheckExtras(options.extras, options.output, {options.input, options.mask}, true);
    ParseEdits(options.edits, options.fitOptions);
    if (options.fit) FitStep("fit", options.format, options.fitOptions);
}

std::vector<std::string> ConvertWrites(const ConvertOptions& options) {
    const FormatInfo& format = ResolveFormat(options.format);
    const int kind = ResolveKind(format, options.kind);
    std::vector<std::string> files = ConvertedFiles(format, kind, options.output);
    const auto main = std::find(files.begin(), files.end(), options.output);
    if (main != files.end()) std::rotate(files.begin(), main, main + 1);
    for (std::string& map : MapFiles(format, KindAt(format, kind), ConvertTiles(options))) {
        files.push_back(std::move(map));
    }
    for (const std::string* extra : {&options.extras.preview, &options.extras.diagnose}) {
        if (!extra->empty()) files.push_back(*extra);
    }
    return files;
}

std::vector<std::string> ConvertReads(const ConvertOptions& options) {
    std::vector<std::string> reads{options.input};
    if (!options.mask.empty()) reads.push_back(options.mask);
    return reads;
}

void RunConvert(const ConvertOptions& options, CRunWatch& signals) {
    CheckConvertOptions(options);
    const FormatInfo& format = ResolveFormat(options.format);
    const int kind = ResolveKind(format, options.kind);
    const ConversionStart start{format, kind, options.output,
                                options.nameGiven ? options.name.c_str() : nullptr};
    std::vector<EditStep> edits = ParseEdits(options.edits, options.fitOptions);
    if (options.fit) edits.push_back(FitStep("fit", options.format, options.fitOptions));
    CPIXMILLDoc doc;
    doc.SetTileOptions(ConvertTiles(options));
    if (doc.GetEndHandle() == kNoWaitHandle) {
        throw CommandError{"cannot wait for the conversion: " + doc.GetEndError().message()};
    }
    doc.SetKeepPngIndexes(options.keepIndexes);
    // The picture as it stands once loaded and edited.
    const auto lossInput = [&] {
        return CLossInput{format, format.kinds[kind], *doc.GetBitmap(), doc.GetMask()};
    };
    CLossReport losses;
    if (CanStartWhileLoading(options)) {
        LoadAndStart(doc, options, start, signals);
    } else {
        LoadDocument(doc, options.input, options.mask, edits, signals);
        if (!options.force) CheckDepth(format, doc, options.input);
        if (options.strict) {
            losses = CheckLoss(lossInput());
            if (!losses.Empty()) {
                PrintLosses(losses, "error", signals);
                throw CommandError{options.input + ": the conversion would lose data (--strict)",
                                   kExitLoss};
            }
        }
        StartAfterLoad(doc, start, signals);
    }
    // Without --strict nothing waits on the check, so it reads the picture here while the
    // worker converts it (the picture cannot change during a run): on a second core it
    // costs the run no time. With --quiet nobody reads it.
    if (!options.strict && !options.quiet) losses = CheckLoss(lossInput());
    WaitForWorker(doc, signals);
    const ConversionResult& result = doc.GetConversionResult();
    if (signals.Received() != 0) {
        const bool finished = result.outcome == ConversionOutcome::Succeeded;
        throw CommandError{finished ? "interrupted after the conversion had ended"
                                    : "interrupted; the conversion was cancelled",
                           kExitSignalBase + signals.Received()};
    }
    if (result.outcome != ConversionOutcome::Succeeded) {
        throw CommandError{result.message.empty() ? "conversion did not complete" : result.message};
    }
    if (!options.quiet) PrintLosses(losses, "warning", signals);
    if (options.extras.verbose && result.tiles.characterFormat) {
        signals.Warn("pixmill-cli: " + TileSummaryText(result.tiles) + '\n');
    }
    // With --tiles the diagnostic picture frames where each character first appears.
    WriteExtras(options,
                {&format, kind, start.output, doc.GetBitmap(), doc.GetMask(), doc.GetTileOptions(),
                 options.tiles.tiles ? result.tiles.firstAppearance : std::vector<CellPosition>{}},
                signals);
}

}  // namespace pixmill::cli

namespace {

// The decode reads and decodes on this thread, with the signals waiting; a signal that
// came meanwhile stops the run before anything is put in place.
void RunDecode(const DecodeOptions& options, bool widthGiven, CSignalWatch& signals) {
    const FormatInfo& format = ResolveFormat(options.format);
    CDecodeRequest request;
    request.format = &format;
    request.kindIndex = ResolveKind(format, options.kind);
    request.inPath = options.input;
    if (Status fits = ResolveDecodeTileOptions(format, options.tiles, request.tiles); !fits) {
        throw CommandError{fits.message, kExitUsage};
    }
    if (options.output.empty())
        throw CommandError{"the output path (-o) must not be empty", kExitUsage};
    for (const std::string& output : {options.output, options.maskOut}) {
        CheckOutputExtension(output, "decode", {PictureFileType::Bmp, PictureFileType::Png},
                             ".bmp and .png");
    }
    if (widthGiven) {
        if (options.width <= 0)
            throw CommandError{"--width must be a positive number of pixels", kExitUsage};
        request.width = options.width;
    }
    CDecodedPicture decoded;
    Check(pixmill::RunDecode(request, decoded));
    if (!options.maskOut.empty() && !decoded.mask) {
        throw CommandError{"format " + std::string(format.shortName) + " " +
                           std::string(KindText(format.kinds[request.kindIndex])) +
                           " stores no transparency, so there is no mask to write"};
    }
    bool stopped = false;
    const Status written =
        WriteDecodedPictures(decoded, OutputPath(options.output), options.maskOut, [&] {
            stopped = signals.Pending();
            return stopped;
        });
    if (!stopped) Check(written);
    if (signals.Received() != 0) {
        throw CommandError{stopped ? "interrupted; the picture was not written"
                                   : "interrupted after the picture was written",
                           kExitSignalBase + signals.Received()};
    }
}

void RunExportPng(const ExportOptions& options, CSignalWatch& signals) {
    const std::string output = OutputPath(options.output);
    CheckOutputExtension(options.output, "export-png", {PictureFileType::Png}, ".png");
    if (options.extras.Wanted() && options.fitFormat.empty()) {
        throw CommandError{
            "export-png writes --preview and --diagnose of the data of a format: "
            "give it with --fit FORMAT",
            kExitUsage};
    }
    CheckExtras(options.extras, output, {options.input, options.mask}, false);
    std::vector<EditStep> edits = ParseEdits(options.edits, options.fitOptions);
    if (!options.fitFormat.empty()) {
        edits.push_back(FitStep("fit:" + options.fitFormat, options.fitFormat, options.fitOptions));
    }
    CPIXMILLDoc doc;
    doc.SetKeepPngIndexes(options.keepIndexes);
    LoadDocument(doc, options.input, options.mask, edits, signals);
    signals.ExitIfReceived();
    const PngLevel level = PngLevelFromName(options.level).value_or(PngLevel::Standard);
    CProgressLine line("saving PNG");
    const Status saved = doc.SaveAsPng(
        output, options.which == "mask",
        [&](uint64_t done, uint64_t total) {
            line.Show(done, total);
            return signals.Take() == 0;
        },
        level);
    if (signals.Received() != 0) {
        throw CommandError{
            saved ? "interrupted after the PNG was saved" : "interrupted; the PNG was not saved",
            kExitSignalBase + signals.Received()};
    }
    Check(saved);
    if (!options.extras.Wanted()) return;
    std::string legend;
    const CPreviewRequest fitted{&ResolveFormat(options.fitFormat), 0, doc.SharePicture(),
                                 doc.ShareMask()};
    const Status written =
        WriteFittedPreview(options.extras, fitted, {options.input, options.mask}, legend);
    FinishExtras(options.extras, written, legend, signals);
}

std::string DepthColumn(const FormatInfo& format) {
    return format.offeredFor == DEPTH_ALL ? "all" : OfferedDepthsText(format);
}

// One line a format: a table for people, or tab-separated fields for scripts (index,
// short name, kinds, extensions, depths, list text, "available" or "not available").
void RunFormats(bool tabSeparated) {
    if (!tabSeparated) {
        std::printf("%-3s %-16s %-12s %-16s %-16s %s\n", "#", "name", "kinds", "extensions", "bits",
                    "list text");
    }
    for (const FormatInfo& format : AllFormats()) {
        std::string kinds;
        std::string extensions;
        for (FileKind kind : format.Kinds()) {
            kinds += (kinds.empty() ? "" : ",") + std::string(KindText(kind));
            extensions += (extensions.empty() ? "" : ",") + std::string(KindExtension(kind));
        }
        const std::string name(format.shortName);
        const std::string listText(format.listText);
        if (tabSeparated) {
            // The last field is always "available": every format converts and decodes; it
            // stays for the scripts that read seven fields.
            std::printf("%d\t%s\t%s\t%s\t%s\t%s\tavailable\n", static_cast<int>(format.index),
                        name.c_str(), kinds.c_str(), extensions.c_str(),
                        DepthColumn(format).c_str(), listText.c_str());
            continue;
        }
        std::printf("%-3d %-16s %-12s %-16s %-16s %s\n", static_cast<int>(format.index),
                    name.c_str(), kinds.c_str(), extensions.c_str(), DepthColumn(format).c_str(),
                    listText.c_str());
    }
}

// Which format and which of its file kinds; convert and decode take the same two.
void AddFormatAndKindOptions(CLI::App& command, std::string& format, std::string& kind) {
    command.add_option("-f,--format", format, "Format index 0..29 or short name")->required();
    command.add_option("-k,--kind", kind, "File kind index or bin/c/mzt/asm/bas")->required();
}

// Palette PNG pictures are loaded as 24 bits unless this is given.
void AddKeepIndexesOption(CLI::App& command, bool& keep) {
    command.add_flag("--keep-indexes", keep,
                     "Load a palette PNG as an indexed picture with its PLTE as colour table");
}

// One OP per --edit; the option may be repeated.
void AddEditOption(CLI::App& command, std::vector<std::string>& edits) {
    command
        .add_option("--edit", edits,
                    "Edit after loading, repeatable, in order: width-double, height-half, "
                    "color8, dither8, make-mask, remap:WxH, fit:FORMAT")
        ->expected(1)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

// How convert and export-png load the picture: the mask file, the edits and the indexes.
void AddLoadOptions(CLI::App& command, std::string& mask, std::vector<std::string>& edits,
                    bool& keepIndexes) {
    command.add_option("--mask", mask, "Picture file to load as the mask");
    AddEditOption(command, edits);
    AddKeepIndexesOption(command, keepIndexes);
}

// --depfile: a Make/Ninja rule naming the files the run wrote and read, written once it
// has succeeded.
void AddDepfileOption(CLI::App& command, std::string& depfile) {
    command.add_option("--depfile", depfile,
                       "Write a Make/Ninja dependency file naming the files written and read");
}

// Refused before the run: a dependency file that would replace one of the run's outputs.
void CheckDepfile(const std::string& depfile, const std::vector<std::string>& targets) {
    if (depfile.empty()) return;
    for (const std::string& target : targets) {
        if (!target.empty() && SameOutput(depfile, target)) {
            throw CommandError{"the dependency file " + depfile + " is also an output of the run",
                               kExitUsage};
        }
    }
}

void WriteRunDepfile(const std::string& depfile, const std::vector<std::string>& targets,
                     const std::vector<std::string>& prerequisites) {
    if (!depfile.empty()) Check(WriteDepfile(depfile, targets, prerequisites));
}

void RunConvertCommand(const ConvertOptions& options, const std::string& depfile,
                       CSignalWatch& signals) {
    if (!depfile.empty()) {
        CheckConvertOptions(options);
        CheckDepfile(depfile, ConvertWrites(options));
    }
    RunConvert(options, signals);
    WriteRunDepfile(depfile, ConvertWrites(options), ConvertReads(options));
}

void RunExportCommand(const ExportOptions& options, CSignalWatch& signals) {
    const std::vector<std::string> reads = options.mask.empty()
                                               ? std::vector{options.input}
                                               : std::vector{options.input, options.mask};
    std::vector<std::string> writes{options.output};
    for (const std::string* extra : {&options.extras.preview, &options.extras.diagnose}) {
        if (!extra->empty()) writes.push_back(*extra);
    }
    CheckDepfile(options.depfile, writes);
    RunExportPng(options, signals);
    WriteRunDepfile(options.depfile, writes, reads);
}

// decode reads the files convert wrote for its input path: side files and plane files.
void RunDecodeCommand(const DecodeOptions& options, bool widthGiven, CSignalWatch& signals) {
    const std::vector<std::string> writes{options.output, options.maskOut};
    CheckDepfile(options.depfile, writes);
    RunDecode(options, widthGiven, signals);
    if (options.depfile.empty()) return;
    const FormatInfo& format = ResolveFormat(options.format);
    const int kind = ResolveKind(format, options.kind);
    std::vector<std::string> reads = ConvertedFiles(format, kind, options.input);
    TileOptions tiles;
    if (ResolveDecodeTileOptions(format, options.tiles, tiles)) {
        for (std::string& map : MapFiles(format, KindAt(format, kind), tiles)) {
            reads.push_back(std::move(map));
        }
    }
    WriteRunDepfile(options.depfile, writes, reads);
}

// A reader of a FIFO named as an output gets the end of the file also when the run failed
// before it was opened, instead of waiting for ever.
void ReleaseReaders(std::initializer_list<const std::string*> outputs) {
    for (const std::string* output : outputs) {
        if (!output->empty()) ReleaseFifoReader(*output);
    }
}

constexpr std::string_view kUsageHint = "Run 'pixmill-cli --help' for usage.";

int Fail(const std::string& message, int exitCode, std::string_view hint = {}) {
    std::cerr << "pixmill-cli: " << EscapeControls(message) << '\n';
    if (!hint.empty()) std::cerr << hint << '\n';
    return exitCode;
}

// Catches what CLI11 would report less clearly: an unknown command or an unknown option
// given before any command ("A subcommand is required" otherwise).
std::optional<int> CheckFirstArgument(int argc, char** argv) {
    if (argc < 2) return std::nullopt;
    const std::string first = argv[1];
    static constexpr std::string_view kCommands[] = {"convert", "export-png", "decode", "batch",
                                                     "formats"};
    static constexpr std::string_view kOptions[] = {"-h", "--help", "--version"};
    const auto isOneOf = [&first](const auto& list) {
        return std::find(std::begin(list), std::end(list), first) != std::end(list);
    };
    if (isOneOf(kCommands) || isOneOf(kOptions)) return std::nullopt;
    if (first.starts_with('-')) {
        return Fail("unknown option '" + first + "'", kExitUsage, kUsageHint);
    }
    return Fail(
        "unknown command '" + first + "' (commands: convert, export-png, decode, batch, formats)",
        kExitUsage);
}

}  // namespace

int main(int argc, char** argv) {
    KeepFreedMemoryForReuse();
    PrepareStandardStreams();
    CSignalWatch signals;
    // UTF-8 on every system, so file names in any script reach the core as they are.
    std::vector<std::string> arguments = Utf8Arguments(argc, argv);
    std::vector<char*> pointers;
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    argc = static_cast<int>(pointers.size());
    pointers.push_back(nullptr);
    argv = pointers.data();
    CLI::App app{
        "Converts BMP and PNG pictures into graphics data for retro and small-board targets."};
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string("pixmill-cli ") + PIXMILL_VERSION);

    ConvertOptions convert;
    CLI::App* convertCommand = app.add_subcommand("convert", "Convert a picture into target data");
    convertCommand->add_option("INPUT", convert.input, "BMP or PNG picture")->required();
    AddFormatAndKindOptions(*convertCommand, convert.format, convert.kind);
    convertCommand->add_option("-o,--output", convert.output, "Output path ('-': standard output)")
        ->required();
    CLI::Option* nameOption = convertCommand->add_option(
        "--name", convert.name, "Data name in the output (default: INPUT's name)");
    AddLoadOptions(*convertCommand, convert.mask, convert.edits, convert.keepIndexes);
    convertCommand->add_flag("--force", convert.force,
                             "Convert even if the format is not meant for the picture's depth");
    convertCommand->add_flag("--quiet", convert.quiet,
                             "Do not warn about what the conversion drops of the picture");
    convertCommand->add_flag("--strict", convert.strict,
                             "Refuse (exit 3) when the conversion would drop anything");
    convertCommand->add_flag("--fit", convert.fit,
                             "First fit the picture to the format's colours (and whole cells)");
    AddFitSettingOptions(*convertCommand, convert.fitOptions);
    AddPreviewOptions(*convertCommand, convert.extras);
    std::string convertDepfile;
    AddDepfileOption(*convertCommand, convertDepfile);
    AddConvertTileOptions(*convertCommand, convert.tiles);

    ExportOptions exportPng;
    CLI::App* exportCommand = app.add_subcommand("export-png", "Save the picture as an RGBA PNG");
    exportCommand->add_option("INPUT", exportPng.input, "BMP or PNG picture")->required();
    exportCommand
        ->add_option("-o,--output", exportPng.output, "PNG file to write ('-': standard output)")
        ->required();
    AddLoadOptions(*exportCommand, exportPng.mask, exportPng.edits, exportPng.keepIndexes);
    exportCommand->add_option("--which", exportPng.which, "Save the picture or the mask")
        ->check(CLI::IsMember({"picture", "mask"}));
    std::vector<std::string> levelNames;
    for (const PngLevelName& entry : kPngLevelNames)
        levelNames.emplace_back(entry.name);
    exportCommand
        ->add_option("--png-level", exportPng.level,
                     "How hard to compress: fast, default (small files, quickly) or best "
                     "(smallest files, slowly)")
        ->check(CLI::IsMember(levelNames));
    exportCommand->add_option("--fit", exportPng.fitFormat,
                              "Fit the picture to this format's colours (index or short name)");
    AddFitSettingOptions(*exportCommand, exportPng.fitOptions);
    AddPreviewOptions(*exportCommand, exportPng.extras);
    for (auto [command, extras] : {std::pair{convertCommand, &convert.extras},
                                   std::pair{exportCommand, &exportPng.extras}}) {
        command->add_flag(
            "--verbose", extras->verbose,
            "Tell more on stderr: the legend of the --diagnose picture, the characters "
            "written");
    }
    AddDepfileOption(*exportCommand, exportPng.depfile);

    DecodeOptions decode;
    CLI::App* decodeCommand =
        app.add_subcommand("decode", "Read converted data back into a picture");
    decodeCommand->add_option("INPUT", decode.input, "Main file that convert wrote")->required();
    AddFormatAndKindOptions(*decodeCommand, decode.format, decode.kind);
    decodeCommand->add_option("-o,--output", decode.output, "Picture to write: .bmp or .png")
        ->required();
    CLI::Option* widthOption = decodeCommand->add_option(
        "--width", decode.width, "Width in pixels, where the data does not state it");
    decodeCommand->add_option("--mask-out", decode.maskOut,
                              "Also write the transparency as a mask picture");
    AddDecodeTileOptions(*decodeCommand, decode.tiles);
    AddDepfileOption(*decodeCommand, decode.depfile);

    BatchOptions batch;
    CLI::App* batchCommand =
        app.add_subcommand("batch", "Run the conversions a TOML manifest lists, several at once");
    batchCommand->add_option("MANIFEST", batch.manifest, "TOML file of [[convert]] entries")
        ->required();
    batchCommand
        ->add_option("-j,--jobs", batch.jobs, "Conversions at once (default: one a processor)")
        ->check(CLI::Range(1, 4096));
    AddDepfileOption(*batchCommand, batch.depfile);
    batchCommand->add_flag("--keep-going", batch.keepGoing,
                           "Run every entry even after one has failed");

    CLI::App* formatsCommand = app.add_subcommand("formats", "List the output formats");
    bool tabSeparated = false;
    formatsCommand->add_flag("--tsv", tabSeparated, "Tab-separated fields, for scripts");

    if (const std::optional<int> refused = CheckFirstArgument(argc, argv)) return *refused;
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        return Fail(e.what(), kExitUsage, kUsageHint);
    }

    try {
        if (!formatsCommand->parsed()) signals.CheckReady();
        convert.nameGiven = nameOption->count() > 0;
        if (convertCommand->parsed()) RunConvertCommand(convert, convertDepfile, signals);
        if (exportCommand->parsed()) RunExportCommand(exportPng, signals);
        if (decodeCommand->parsed()) RunDecodeCommand(decode, widthOption->count() > 0, signals);
        if (batchCommand->parsed()) return RunBatch(batch, signals);
        if (formatsCommand->parsed()) RunFormats(tabSeparated);
    } catch (const CommandError& error) {
        ReleaseReaders({&convert.output, &convert.extras.preview, &convert.extras.diagnose,
                        &exportPng.output, &exportPng.extras.preview, &exportPng.extras.diagnose,
                        &decode.output, &decode.maskOut});
        return Fail(error.message, error.exitCode);
    }
    return 0;
}
