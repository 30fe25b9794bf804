/*
 * Builds the mask through the shared 24-bit builder with its own colour rule, each built pixel
 * taken from the source pixel at the same place.
 */
#include "edit/Mask.h"

#include "edit/Standard24.h"

namespace pixmill {

namespace {

uint32_t MaskColour(uint32_t colour, int /*x*/, int /*y*/) {
    // Each channel is tested on its own, so 0x010101 counts as nearly black but 0x020000 does not.
    const bool nearlyBlack =
        ((colour >> 16) & 0xFF) <= 1 && ((colour >> 8) & 0xFF) <= 1 && (colour & 0xFF) <= 1;
    return nearlyBlack ? 0xFFFFFFu : 0u;
}

}  // namespace

Status MakeMask(const BmpImage& picture, std::unique_ptr<BmpImage>& result) {
    return BuildStandard24(picture, picture.Width(), picture.Height(), SourceMap{}, MaskColour,
                           result);
}

}  // namespace pixmill
