#include "edit/Standard24.h"

#include <vector>

#include "doc/PixelRows.h"

namespace pixmill {

Status BuildStandard24(const BmpImage& source, int64_t width, int64_t height, SourceMap map,
                       ColourRule rule, std::unique_ptr<BmpImage>& result) {
    if (Status size = CheckDimensions(width, height); !size) return size;
    std::unique_ptr<BmpImage> built =
        BmpImage::CreateStandard24(static_cast<int32_t>(width), static_cast<int32_t>(height));
    if (!built) return Status::Error("cannot build a 24-bit picture");
    const CPixelRows rows(source);
    std::vector<uint32_t> colours(static_cast<size_t>(rows.Width()));
    const int builtWidth = built->Width();
    for (int y = 0; y < built->Height(); ++y) {
        rows.ReadColors(map.yStep * y + map.yOffset, colours);
        uint8_t* row = built->Row(y);
        for (int x = 0; x < builtWidth; ++x) {
            PutColor24(row, x, rule(colours[static_cast<size_t>(x >> map.xShift)], x, y));
        }
    }
    result = std::move(built);
    return Status::Ok();
}

}  // namespace pixmill
