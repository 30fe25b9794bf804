// Room for large byte blocks (files read whole, pictures). Fresh memory is handed over a
// page at a time on first touch, and a picture of tens of megabytes takes thousands of
// such page faults; reserving the room with a hint to back it by huge pages where the
// system offers them makes that a few hundred. The contents are the same either way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pixmill {

// Reserves at least `size` bytes in `bytes` (which may hold data already) and, for large
// sizes, asks for huge pages for the room not yet touched.
void ReserveLargeBlock(std::vector<uint8_t>& bytes, size_t size);

}  // namespace pixmill
