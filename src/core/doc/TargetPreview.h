// What a conversion's data shows, seen before anyone loads it on the target: the preview is
// the picture decoded from the very files the conversion wrote, by the code `decode` runs,
// so it can show nothing the data does not hold; the diagnostic picture marks on the input
// every pixel whose colour the data changes and hatches what it leaves out.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/FormatTable.h"
#include "base/OutputFiles.h"
#include "base/Status.h"
#include "decode/DecodeJob.h"
#include "decode/DiagnosticPicture.h"
#include "picture/BmpImage.h"

namespace pixmill {

// A conversion of `picture` (and `mask`) in `format` and kind, whose files are at `outPath`.
struct CWrittenConversion {
    const FormatInfo* format = nullptr;
    int kindIndex = 0;
    std::string outPath;
    const BmpImage* picture = nullptr;
    const BmpImage* mask = nullptr;  // null when there is none
    TileOptions tiles;               // the map the characters were written with, if any
    // The cells the diagnostic picture frames: where the run found each character first
    // (TileSummary::firstAppearance); empty to frame none.
    std::vector<CellPosition> framedCells = {};
};

struct CTargetPreview {
    CDecodedPicture decoded;  // the preview, as decode gives it
    CDiagnostic diagnostic;
};

// The width a decode of the conversion's files is given where the data does not state it:
// the picture's, less the columns at the right that the format leaves out.
int ConvertedWidth(const CWrittenConversion& conversion);

// Decodes the conversion's files: with the width the data states, or, where it states
// none, with ConvertedWidth, as `decode --width` would be given it.
Status DecodeWrittenConversion(const CWrittenConversion& conversion, CDecodedPicture& decoded);

// The preview and, from it, the diagnostic picture.
Status BuildTargetPreview(const CWrittenConversion& conversion, CTargetPreview& preview);

// What the preview is computed from away from any file the user named: the picture and
// mask are shared snapshots, which stay as they are whatever happens to the document.
struct CPreviewRequest {
    const FormatInfo* format = nullptr;
    int kindIndex = 0;
    std::shared_ptr<const BmpImage> picture;
    std::shared_ptr<const BmpImage> mask;  // null when there is none
    // For a character format: the characters are written as this mode leaves out repeats,
    // with the map beside them, and the diagnostic picture frames where each first appears.
    std::optional<TileMode> framedTiles = std::nullopt;
};

// Converts into a private temporary folder, decodes what was written there and removes
// the folder. `cancel` (set from any thread) stops the conversion; the run then fails with
// "cancelled".
Status RunTargetPreview(const CPreviewRequest& request, const std::atomic<int>& cancel,
                        CTargetPreview& preview);

// Writes the preview (as decode writes it to a ".png" name) to `previewPath` and the
// diagnostic picture (8-bit RGBA) to `diagnosePath`, an empty path skipping either, as one
// run: both files or neither, none of `inputs` ever replaced.
Status WriteTargetPreview(const CTargetPreview& preview, const std::string& previewPath,
                          const std::string& diagnosePath, std::vector<FileIdentity> inputs);

// "magenta: 1234 of 2121 pixels change colour; amber stripes: 5 columns and 5 rows are
// not converted", the legend of a diagnostic picture, with the frames when there are any.
std::string DiagnosticLegend(const CDiagnostic& diagnostic);

}  // namespace pixmill
