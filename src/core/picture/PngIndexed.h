// Palette PNG pictures (colour type 3) loaded as they are stored: the indexes as an indexed
// picture and PLTE as its colour table, where the usual load turns every picture into 24
// bits. 1-, 4- and 8-bit files keep their depth; a 2-bit file becomes 4 bits, the next
// depth a BMP has. Transparency (tRNS) is not kept: the colour table holds colours only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "picture/BmpImage.h"

namespace pixmill {

// The picture with its indexes and colour table. Null with `error` empty when the file is
// a PNG of another colour type (the usual load then applies); null with `error` set when
// the file cannot be decoded.
std::unique_ptr<BmpImage> DecodePngKeepingIndexes(const uint8_t* data, size_t length,
                                                  std::string& error);

}  // namespace pixmill
