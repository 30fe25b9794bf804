// Hand-made PNG files for tests.
#pragma once

#include <cstdint>
#include <vector>

namespace pixmill::test {

// An 8-bit RGBA PNG of noise (every byte, alpha included, from a fixed pseudo-random
// sequence), so that no filter makes its image data small: cutting or damaging the file
// in the middle hits the image data.
std::vector<uint8_t> MakeNoisyPng(uint32_t width, uint32_t height);

}  // namespace pixmill::test
