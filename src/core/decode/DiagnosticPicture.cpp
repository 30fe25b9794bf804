#include "decode/DiagnosticPicture.h"

#include <algorithm>
#include <vector>

#include "decode/PictureBuilder.h"
#include "picture/PixelRows.h"

namespace pixmill {
namespace {

constexpr uint32_t kRgbMask = 0xFFFFFF;
// The stripes run diagonally, kStripeWidth pixels on and as many off.
constexpr int kStripeWidth = 2;

uint32_t Component(uint32_t color, int shift) {
    return (color >> shift) & 0xFF;
}

uint32_t Compose(uint32_t red, uint32_t green, uint32_t blue) {
    return (red << 16) | (green << 8) | blue;
}

// The colour of input pixel (x, y): `inside` says whether the decoded picture holds it.
uint32_t DiagnosticColor(uint32_t color, bool inside, bool changed, int x, int y) {
    if (!inside && OnDiagnosticStripe(x, y)) return kDiagnosticHatch;
    return changed ? DiagnosticMarked(color) : DiagnosticDimmed(color);
}

}  // namespace

uint32_t DiagnosticDimmed(uint32_t color) {
    return (color >> 1) & 0x7F7F7F;
}

// Magenta over the dimmed input, half and half, with the ranges kept clear of dimming.
uint32_t DiagnosticMarked(uint32_t color) {
    const uint32_t quarter = (color >> 2) & 0x3F3F3F;
    return Compose(0x80 + Component(quarter, 16), Component(quarter, 8),
                   0x80 + Component(quarter, 0));
}

bool OnDiagnosticStripe(int x, int y) {
    return ((x + y) / kStripeWidth) % 2 == 0;
}

Status BuildDiagnostic(const BmpImage& input, const BmpImage& decoded, CDiagnostic& diagnostic) {
    const int width = input.Width();
    const int height = input.Height();
    Status status;
    diagnostic = {};
    diagnostic.picture = MakeColorPicture(width, height, false, status);
    if (!diagnostic.picture) return status;
    const CPixelRows inputRows(input);
    const CPixelRows decodedRows(decoded);
    const int keptWidth = std::min(width, decoded.Width());
    const int keptHeight = std::min(height, decoded.Height());
    diagnostic.cutColumns = width - keptWidth;
    diagnostic.cutRows = height - keptHeight;
    std::vector<uint32_t> original(static_cast<size_t>(width));
    std::vector<uint32_t> result(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        inputRows.ReadColors(y, original);
        decodedRows.ReadColors(y, result);
        for (int x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(x);
            const bool inside = x < keptWidth && y < keptHeight;
            const uint32_t color = original[i] & kRgbMask;
            const bool changed = inside && color != (result[i] & kRgbMask);
            if (changed) ++diagnostic.changedPixels;
            SetColor(*diagnostic.picture, x, y, DiagnosticColor(color, inside, changed, x, y));
        }
    }
    return Status::Ok();
}

}  // namespace pixmill
