// Writes 8-bit RGBA pixels as a PNG (colour type 6, no interlace) on all cores: rows are
// filtered in parallel, and the filtered data is deflated at level 9 in strips that run on
// several threads yet form one zlib stream, each strip primed with the 32 KiB before it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pixmill {

// Appends the PNG of width x height pixels (4 bytes each, rows top first and `width` x 4
// bytes apart) to `out`. `rowWritten` is told once for each row encoded, always on the
// caller's thread; when it returns false the encoding stops. False with `error` set on
// failure or stop; `out` is then as it was. Width and height must have passed
// CheckDimensions.
bool EncodeRgbaPng(const uint8_t* pixels, uint32_t width, uint32_t height,
                   std::vector<uint8_t>& out, std::string& error,
                   const std::function<bool()>& rowWritten = {});

}  // namespace pixmill
