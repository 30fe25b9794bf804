// The mask made from a picture, for the converters that take transparency from it.
#pragma once

#include <memory>

#include "base/Status.h"
#include "picture/BmpImage.h"

namespace pixmill {

// A standard 24-bit block of the picture's size: white (255, 255, 255) where the picture's
// colour is black or nearly so (red, green and blue each 0 or 1), black everywhere else.
// The test is on the colour, so an indexed picture's palette decides, not its indexes.
// May throw std::bad_alloc; `result` is set only on success.
Status MakeMask(const BmpImage& picture, std::unique_ptr<BmpImage>& result);

}  // namespace pixmill
