/*
 * Builds each output row from the source's colours, which are read a row at a time into one reused
 * buffer and then written through the colour rule. A 24-bit source with no widening and the plain
 * rule takes a straight byte copy instead. The size check comes before the block is made, so a
 * refused size returns early and `result` is never touched.
 */
#include "edit/Standard24.h"

#include <cstring>
#include <vector>

#include "picture/PixelRows.h"

namespace pixmill {

namespace {

// Pixel x of the built row gets colour x >> xShift as it is.
void CopyColours(const std::vector<uint32_t>& colours, int xShift, int width, uint8_t* row) {
    for (int x = 0; x < width; ++x) {
        PutColor24(row, x, colours[static_cast<size_t>(x >> xShift)]);
    }
}

}  // namespace

Status BuildStandard24(const BmpImage& source, int64_t width, int64_t height, SourceMap map,
                       ColourRule rule, std::unique_ptr<BmpImage>& result) {
    // The check runs on the 64-bit sizes before they are narrowed to int32_t, so a doubled width
    // that would not fit is refused here.
    if (Status size = CheckDimensions(width, height); !size) return size;
    std::unique_ptr<BmpImage> built =
        BmpImage::CreateStandard24(static_cast<int32_t>(width), static_cast<int32_t>(height));
    if (!built) return Status::Error("cannot build a 24-bit picture");
    const CPixelRows rows(source);
    // The buffer is sized to the source width, and each ReadColors call fills it again.
    std::vector<uint32_t> colours(static_cast<size_t>(rows.Width()));
    const int builtWidth = built->Width();
    for (int y = 0; y < built->Height(); ++y) {
        const int sourceY = map.yStep * y + map.yOffset;
        uint8_t* row = built->Row(y);
        // Only the plain rule with no shift from a 24-bit source can copy bytes, because that row
        // already holds blue, green and red for each pixel.
        if (rule == SameColour && map.xShift == 0 && source.BitCount() == 24) {
            // The source's own pixel bytes are the built row; the padding stays zero.
            std::memcpy(row, source.Row(sourceY), 3 * static_cast<size_t>(builtWidth));
            continue;
        }
        rows.ReadColors(sourceY, colours);
        if (rule == SameColour) {
            CopyColours(colours, map.xShift, builtWidth, row);
            continue;
        }
        // Other rules get the built coordinates x and y, not the source ones.
        for (int x = 0; x < builtWidth; ++x) {
            PutColor24(row, x, rule(colours[static_cast<size_t>(x >> map.xShift)], x, y));
        }
    }
    result = std::move(built);
    return Status::Ok();
}

}  // namespace pixmill
