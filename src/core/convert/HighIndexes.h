// Counting the pixels whose colour index a target cannot store, in whole bytes of packed
// pixels (the loss checks of the indexed formats).
#pragma once

#include <cstddef>
#include <cstdint>

namespace pixmill {

// Of the pixels of `bits` bits (2, 4 or 8) in `bytes` bytes, those whose index is
// 2^indexBits or more (indexBits below `bits`), 32 bytes at a time with AVX2; the bytes
// past the last whole 32 are not looked at. Only for processors that run AVX2.
uint64_t CountHighIndexesAvx2(const uint8_t* bytes, size_t count, int bits, int indexBits);

}  // namespace pixmill
