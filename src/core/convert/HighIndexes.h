// Counting the pixels whose colour index a target cannot store, in whole bytes of packed
// pixels (the loss checks of the indexed formats).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pixmill {

// What the count looks up, made once per picture: for pixels of `bits` bits (2, 4 or 8),
// those whose index is 2^indexBits or more (indexBits below `bits`).
struct HighIndexLookup {
    int bits = 0;
    // Per value of a 4-bit half, how many of its pixels have a high index (2- and 4-bit
    // pixels); twice, for both 128-bit halves of a register.
    std::array<int8_t, 32> highPixelsOfHalf{};
    // The index bits from indexBits up (8-bit pixels).
    uint8_t highBits = 0;
};

HighIndexLookup MakeHighIndexLookup(int bits, int indexBits);

// The pixels with a high index in `count` bytes, 32 bytes at a time with AVX2; the bytes
// past the last whole 32 are not looked at. Only for processors that run AVX2.
uint64_t CountHighIndexesAvx2(const uint8_t* bytes, size_t count, const HighIndexLookup& lookup);

}  // namespace pixmill
