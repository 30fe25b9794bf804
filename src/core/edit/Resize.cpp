/*
 * Both edits are source maps handed to the shared 24-bit builder with colours kept as they are;
 * only the map and the built size differ.
 */
#include "edit/Resize.h"

#include "edit/Standard24.h"

namespace pixmill {

Status WidthDouble(const BmpImage& source, std::unique_ptr<BmpImage>& result) {
    // An xShift of 1 halves the built x, so built pixels 4 and 5 both read source pixel 2.
    const SourceMap repeatEachPixel{.xShift = 1, .yStep = 1, .yOffset = 0};
    return BuildStandard24(source, 2 * int64_t{source.Width()}, source.Height(), repeatEachPixel,
                           SameColour, result);
}

Status HeightHalf(const BmpImage& source, std::unique_ptr<BmpImage>& result) {
    if (source.Height() < 2) {
        return Status::Error("the picture is only 1 pixel high; halving it would leave no row");
    }
    // A yStep of 2 with an offset of 1 makes built row y read source row 2y+1, so a height of 5
    // gives 2 rows, taken from rows 1 and 3.
    const SourceMap keepOddRows{.xShift = 0, .yStep = 2, .yOffset = 1};
    return BuildStandard24(source, source.Width(), source.Height() / 2, keepOddRows, SameColour,
                           result);
}

}  // namespace pixmill
