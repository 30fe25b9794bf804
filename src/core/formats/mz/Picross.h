// Picross puzzle grids (format 12): one cell per dot, row by row from the top, 1 where the
// dot is not (near) black and 0 where it is. A dot counts as black when its colour reduced
// to 5 bits per component is 0, that is when red, green and blue are all below 8.
// - C kind: each cell as "0," or "1,", a LF after each row;
// - BIN kind: each cell as a 4-byte little-endian integer (1 or 0), the byte 0Ah after each
//   row.
#pragma once

#include <cstdint>

namespace pixmill {

constexpr uint8_t PicrossCell(uint32_t color) {
    return (color & 0xF8F8F8) != 0 ? 1 : 0;
}

}  // namespace pixmill
