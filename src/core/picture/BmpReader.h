// Turns the bytes of a BMP file into the program's block form.
//
// Files come in many variants: OS/2 headers with 3-byte palette entries, longer info
// headers (52 to 124 bytes), top-down rows, bit-field masks, RLE compression. The reader
// converts each into the one form BmpImage holds (40-byte info header, bottom-up rows,
// uncompressed, same bit depth and palette for indexed pictures, 32-bit bit fields as the
// standard word), and refuses anything it cannot represent. 16-bit pictures become 24-bit
// blocks, since nothing else in the program reads 16-bit pixels. It never reads outside the
// given bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/Status.h"
#include "picture/BmpImage.h"

namespace pixmill {

// On success `image` holds the picture. On failure it is left alone and the message
// names the cause, without the file name (the caller adds it).
Status ReadBmpImage(std::span<const uint8_t> file, std::unique_ptr<BmpImage>& image);
// The same, taking over the file's bytes as the block when they are laid out as one
// already (an uncompressed bottom-up file with a 40-byte header), which saves a copy of a
// large picture. `file` is left empty or as it was.
Status ReadBmpImage(std::vector<uint8_t>&& file, std::unique_ptr<BmpImage>& image);

}  // namespace pixmill
