// Building the pictures decoders give: indexed pictures with a colour table of the smallest
// BMP depth that holds the format's indexes, and direct-colour pictures of 24 bits (32 with
// alpha). The pixel setters take y from the top, as every pixel interface does.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "base/Status.h"
#include "picture/BmpImage.h"

namespace pixmill {

// 1, 4 or 8: the smallest depth whose indexes reach `colors` colours (at most 256).
int IndexBitsFor(int colors);

// Null (and `status` set) when the size is beyond the limits.
std::unique_ptr<BmpImage> MakeIndexedPicture(int width, int height, int bits,
                                             std::span<const uint32_t> palette, Status& status);
std::unique_ptr<BmpImage> MakeColorPicture(int width, int height, bool alpha, Status& status);

// Index of pixel (x, y) of a 1-, 4- or 8-bit picture.
void SetIndex(BmpImage& image, int x, int y, uint32_t index);
// Colour 0x00RRGGBB of pixel (x, y) of a 24-bit picture; of a 32-bit one, with the alpha
// in bits 24-31.
void SetColor(BmpImage& image, int x, int y, uint32_t color);

}  // namespace pixmill
