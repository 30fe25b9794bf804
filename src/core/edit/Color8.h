// Reduction to the eight digital colours (red, green and blue each 0 or 255): pixel by
// pixel with a fixed brightness pattern, or by 2 x 2 blocks with ordered dithering and dark
// outlines.
#pragma once

#include <cstdint>
#include <memory>

#include "base/Status.h"
#include "picture/BmpImage.h"

namespace pixmill {

// The eight-colour value of `colour` (0x00RRGGBB) at picture position (x, y), y from the
// top: the hue picks the colour and the brightness a 2 x 2 pattern (repeating every 2
// columns and 4 rows) that mixes it with blue, or for greys with blue, cyan and white.
// Each of the eight colours maps to itself.
uint32_t PickColor8(uint32_t colour, int x, int y);

// Both edits leave `source` alone and put their result in `result`, a new block in the
// standard 24-bit layout of the source's size, whatever the source's depth (a 24-bit
// picture's header is that layout's already). May throw std::bad_alloc; `result` is set
// only on success.

// Every pixel through PickColor8.
Status Color8(const BmpImage& source, std::unique_ptr<BmpImage>& result);

// 2 x 2 blocks from the bottom-left corner: each block's red, green and blue sums choose
// how many of its cells get that channel at full intensity; then every pixel much darker
// than its brightest plus-shaped neighbour is painted black as an outline.
Status Dither8(const BmpImage& source, std::unique_ptr<BmpImage>& result);

}  // namespace pixmill
