// Width x2 and height 1/2. Each builds a new block in the standard 24-bit layout, so the
// result has 24 bits per pixel whatever the source had (palette pictures become their
// colours). The source block is only read.
#pragma once

#include <memory>

#include "base/Status.h"
#include "picture/BmpImage.h"

namespace pixmill {

// Every pixel twice side by side: (X, Y) comes from (X / 2, Y). A doubled width beyond the
// loader's limits is refused. May throw std::bad_alloc; `result` is set only on success.
Status WidthDouble(const BmpImage& source, std::unique_ptr<BmpImage>& result);

// Every second row, starting with the second: (X, Y) comes from (X, 2Y + 1), so an odd
// height also loses its bottom row. A picture of one row, which would keep none, is
// refused. May throw std::bad_alloc; `result` is set only on success.
Status HeightHalf(const BmpImage& source, std::unique_ptr<BmpImage>& result);

}  // namespace pixmill
