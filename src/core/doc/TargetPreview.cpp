/*
 * Builds a preview of what a conversion's data holds, and a diagnostic picture comparing it with
 * the input. RunTargetPreview converts into a CPrivateFolder and runs the conversion job. Then,
 * while the folder still exists, BuildTargetPreview decodes the written files
 * (DecodeWrittenConversion) and derives the diagnostic (BuildDiagnostic). The folder and its files
 * go when RunTargetPreview returns. WriteTargetPreview encodes both pictures in memory before
 * opening any output, and DiagnosticLegend turns the diagnostic's counts into text.
 */
#include "doc/TargetPreview.h"

#include <filesystem>
#include <span>

#include "convert/ConversionJob.h"
#include "convert/LossCheck.h"
#include "convert/TileSet.h"
#include "picture/PngConvert.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace pixmill {
namespace {

// The decode reads from where the conversion wrote (outPath) with the same format, kind and tile
// map. An empty width means the width is left to the data.
CDecodeRequest MakeDecodeRequest(const CWrittenConversion& conversion, std::optional<int> width) {
    CDecodeRequest request;
    request.format = conversion.format;
    request.kindIndex = conversion.kindIndex;
    request.inPath = conversion.outPath;
    request.width = width;
    request.tiles = conversion.tiles;
    return request;
}

// A folder of our own under the system's temporary folder, removed with everything in it
// when this goes.
class CPrivateFolder {
  public:
    // On failure m_path stays empty and m_status keeps the error together with the location that
    // was tried; callers must check Made before using File.
    CPrivateFolder() {
        std::error_code error;
        std::string tried;
        m_path = MakePrivateFolder("pixmill-preview-", tried, error);
        if (m_path.empty()) {
            m_status = Status::Error("cannot create a folder for the preview in " + tried + ": " +
                                     error.message());
        }
    }
    // The error_code overload is used so that a failed removal is ignored and the destructor does
    // not throw. An empty path (folder never made) removes nothing.
    ~CPrivateFolder() {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(PathFromUtf8(m_path), ignored);
    }
    // Copying is deleted so that only one object removes the folder.
    CPrivateFolder(const CPrivateFolder&) = delete;
    CPrivateFolder& operator=(const CPrivateFolder&) = delete;

    const Status& Made() const { return m_status; }
    // Joins with "/" and does not check that the folder was made.
    std::string File(std::string_view name) const { return m_path + "/" + std::string(name); }

  private:
    std::string m_path;
    Status m_status;
};

CConversionRequest MakeConversionRequest(const CPreviewRequest& request, std::string outPath) {
    CConversionRequest conversion;
    conversion.format = request.format;
    conversion.kindIndex = request.kindIndex;
    conversion.outPath = std::move(outPath);
    conversion.name = "preview";
    conversion.pictureName = "the picture";
    conversion.width = request.picture->Width();
    conversion.height = request.picture->Height();
    // The colour count is 2 to the picture's bit count. For example, 4 bits gives 16 and 24 bits
    // gives 16777216.
    conversion.colors = static_cast<int>(1u << (request.picture->BitCount() % 32));
    conversion.picture = request.picture;
    conversion.mask = request.mask;
    return conversion;
}

// The characters as the request's `framedTiles` takes them; when repeats are left out, the
// map that then places the characters goes into `folder` beside the data.
TileOptions PreviewTiles(const CPreviewRequest& request, const CPrivateFolder& folder) {
    TileOptions tiles;
    // Without framedTiles, the default TileOptions are used unchanged.
    if (!request.framedTiles) return tiles;
    tiles.mode = *request.framedTiles;
    // Only a mode other than All leaves repeats out, and so needs a map file. Its name takes the
    // format's extension, like the data file.
    if (tiles.mode != TileMode::All) {
        tiles.mapPath = folder.File("preview-map" +
                                    std::string(ExtensionFor(*request.format, request.kindIndex)));
    }
    return tiles;
}

// Plural(1, "row", "rows") gives "1 row"; Plural(5, ...) gives "5 rows".
std::string Plural(uint64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

int ConvertedWidth(const CWrittenConversion& conversion) {
    const CLossReport report =
        CheckLoss({*conversion.format, KindAt(*conversion.format, conversion.kindIndex),
                   *conversion.picture, conversion.mask});
    // For example, a picture 100 pixels wide from which the format cuts 4 columns gives 96.
    return conversion.picture->Width() - report.CutColumns();
}

// Formats that state the width are decoded with it alone (a --width would have to match
// the picture's full width, which they state); the others need the converted width.
Status DecodeWrittenConversion(const CWrittenConversion& conversion, CDecodedPicture& decoded) {
    // Reset before each attempt, so the second decode starts from nothing left behind by a failed
    // first one.
    decoded = {};
    // A failure of this first attempt is dropped; only the status of the retry with the converted
    // width is returned.
    if (RunDecode(MakeDecodeRequest(conversion, std::nullopt), decoded)) return Status::Ok();
    decoded = {};
    return RunDecode(MakeDecodeRequest(conversion, ConvertedWidth(conversion)), decoded);
}

Status BuildTargetPreview(const CWrittenConversion& conversion, CTargetPreview& preview) {
    if (Status status = DecodeWrittenConversion(conversion, preview.decoded); !status) {
        return status;
    }
    // kTileSize and the framed cells tell BuildDiagnostic which character cells to frame; with an
    // empty list none are framed.
    return BuildDiagnostic(*conversion.picture, *preview.decoded.picture, preview.diagnostic,
                           {kTileSize, conversion.framedCells});
}

Status RunTargetPreview(const CPreviewRequest& request, const std::atomic<int>& cancel,
                        CTargetPreview& preview) {
    // Checked before any folder is made.
    if (!request.picture) return Status::Error("no picture is loaded");
    const CPrivateFolder folder;
    // Returns the folder's own error status, which names the location that was tried.
    if (!folder.Made()) return folder.Made();
    CConversionRequest conversion = MakeConversionRequest(
        request,
        folder.File("preview" + std::string(ExtensionFor(*request.format, request.kindIndex))));
    conversion.tiles = PreviewTiles(request, folder);
    CConversionProgress progress;
    // `cancel` is passed to the job; the progress object is only filled and is not read
    // afterwards.
    const ConversionResult result = RunConversionJob(conversion, cancel, progress);
    // Cancel is also checked after the job returns, so a cancel set late still reports "cancelled"
    // even if the conversion completed.
    if (result.outcome == ConversionOutcome::Cancelled || cancel.load() != 0) {
        return Status::Error("cancelled");
    }
    if (result.outcome != ConversionOutcome::Succeeded) return Status::Error(result.message);
    // The raw pointers come from the request's shared snapshots, which the const reference keeps
    // alive through this call. Frames are given only when framedTiles was asked for.
    return BuildTargetPreview(
        {request.format, request.kindIndex, conversion.outPath, request.picture.get(),
         request.mask.get(), conversion.tiles,
         request.framedTiles ? result.tiles.firstAppearance : std::vector<CellPosition>{}},
        preview);
}

Status WriteTargetPreview(const CTargetPreview& preview, const std::string& previewPath,
                          const std::string& diagnosePath, std::vector<FileIdentity> inputs) {
    // Both files naming one output would overwrite each other, so this is refused before any work
    // is done.
    if (!previewPath.empty() && !diagnosePath.empty() && SameOutput(previewPath, diagnosePath)) {
        return Status::Error("cannot write the diagnostic picture to " + OutputName(diagnosePath) +
                             ": the preview is written there; choose another name");
    }
    std::vector<uint8_t> previewPng;
    std::span<const uint8_t> previewBytes;
    if (!previewPath.empty()) {
        // previewBytes is read at the write below, so previewPng, which is declared at this level,
        // stays alive until then.
        if (Status status =
                DecodedFileBytes(*preview.decoded.picture, previewPath, previewPng, previewBytes);
            !status) {
            return status;
        }
    }
    std::vector<uint8_t> diagnosePng;
    if (!diagnosePath.empty()) {
        std::string error;
        // Both pictures are encoded before any output is opened, so an encoding failure leaves
        // every file as it was.
        if (!EncodeBlockAsPng(*preview.diagnostic.picture, diagnosePng, error)) {
            return Status::Error(OutputName(diagnosePath) + ": " + error);
        }
    }
    // The outputs are collected in one COutputFiles and completed together by Finish.
    COutputFiles outputs(std::move(inputs));
    if (!previewPath.empty())
        outputs.Open(previewPath).Write(previewBytes.data(), previewBytes.size());
    if (!diagnosePath.empty())
        outputs.Open(diagnosePath).Write(diagnosePng.data(), diagnosePng.size());
    return outputs.Finish(false);
}

std::string DiagnosticLegend(const CDiagnostic& diagnostic) {
    const BmpImage& picture = *diagnostic.picture;
    // The pixels that were converted, in 64 bits. For example, a 100 x 50 picture with 4 cut
    // columns and 2 cut rows gives 96 x 48 = 4608.
    const uint64_t kept = static_cast<uint64_t>(picture.Width() - diagnostic.cutColumns) *
                          static_cast<uint64_t>(picture.Height() - diagnostic.cutRows);
    std::string legend = "magenta: " + std::to_string(diagnostic.changedPixels) + " of " +
                         std::to_string(kept) + " converted pixels change colour";
    if (diagnostic.cutColumns == 0 && diagnostic.cutRows == 0) {
        legend += "; nothing is cut off";
    } else {
        legend += "; amber stripes: " +
                  Plural(static_cast<uint64_t>(diagnostic.cutColumns), "column", "columns") +
                  " and " + Plural(static_cast<uint64_t>(diagnostic.cutRows), "row", "rows") +
                  " are not converted";
    }
    // With no framed cells the legend ends without the cyan part.
    if (diagnostic.framedCells == 0) return legend;
    return legend + "; cyan frames: " + Plural(diagnostic.framedCells, "character", "characters") +
           " where each first appears (a changed pixel on a frame stays magenta)";
}

}  // namespace pixmill
