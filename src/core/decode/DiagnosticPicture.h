// The picture of what a conversion loses: the input picture with every pixel whose colour
// the written data changes marked, drawn from the input and the picture decoded from the
// written data. Unchanged pixels are the input dimmed (each component halved); changed
// pixels carry the overlay colour blended over the dimmed input, so the original still
// shows beneath; columns and rows of the input that the data does not hold at all (cut
// off at the right or the bottom) are hatched with diagonal stripes over the dimmed input.
// Given the cells where a character run found each character first, the picture frames
// each such cell: its border pixels are cyan, except the changed ones among them, which stay
// marked, so a frame never hides a change.
// The colour rules keep the four apart: a dimmed component is at most 127, a marked pixel
// has red and blue of at least 128 and green below 64, a stripe is pure amber, a frame pure
// cyan.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "base/Status.h"
#include "base/TileMap.h"
#include "picture/BmpImage.h"

namespace pixmill {

// The colour of a pixel the conversion keeps, for an input colour 0x00RRGGBB.
uint32_t DiagnosticDimmed(uint32_t color);
// The colour of a pixel whose colour the conversion changes.
uint32_t DiagnosticMarked(uint32_t color);
// The stripe colour of the hatching, and whether (x, y) of a cut-off part lies on a stripe.
inline constexpr uint32_t kDiagnosticHatch = 0xFFC000;
bool OnDiagnosticStripe(int x, int y);
// The colour of a frame pixel that the conversion keeps.
inline constexpr uint32_t kDiagnosticFrame = 0x00FFFF;

// The square cells to frame, `size` pixels a side, placed by column and row.
struct DiagnosticFrames {
    int size = 8;
    std::span<const CellPosition> cells;
};

struct CDiagnostic {
    std::unique_ptr<BmpImage> picture;  // 24 bits, the input's size
    uint64_t changedPixels = 0;         // pixels both pictures hold whose colours differ
    int cutColumns = 0;                 // input columns beyond the decoded picture's width
    int cutRows = 0;                    // input rows beyond its height
    uint64_t framedCells = 0;           // cells framed, each wholly inside the decoded picture
};

// Compares `input` (the picture as it was converted) with `decoded` (the picture the
// written data describes) by colour, 0x00RRGGBB; alpha plays no part. The cells of `frames`
// that lie wholly inside the decoded picture are framed. Fails only when the picture cannot
// be made.
Status BuildDiagnostic(const BmpImage& input, const BmpImage& decoded, CDiagnostic& diagnostic,
                       const DiagnosticFrames& frames = {});

}  // namespace pixmill
