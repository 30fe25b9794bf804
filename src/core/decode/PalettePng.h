// Decoded pictures of indexed formats as palette PNGs (colour type 3): the indexes as the
// data stored them and the target's colours as PLTE, so that nothing of what was decoded
// is lost on the way to PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture/BmpImage.h"

namespace pixmill {

// The smallest PNG bit depth (1, 2, 4 or 8) for `entries` palette entries.
int PalettePngDepth(int entries);

// Encodes a picture with a colour table. PLTE holds the table's colours, and black for
// indexes the pixels use beyond it (they read as black everywhere in this program); the
// bit depth is the smallest that holds every entry. False with `error` set on failure.
bool EncodePalettePng(const BmpImage& image, std::vector<uint8_t>& out, std::string& error);

}  // namespace pixmill
