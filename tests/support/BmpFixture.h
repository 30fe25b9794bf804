// Hand-made BMP files for tests: the standard 40-byte header, bottom-up rows, biSizeImage
// set. Tests patch header fields afterwards to build the odd cases they need.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "picture/BmpImage.h"

namespace pixmill::test {

// Pixel value at (x, y), y from the top: a colour-table index below 16 bits, 0x00RRGGBB
// at 24 bits, the stored 32-bit word at 32 bits, the stored 16-bit word at 16 bits.
using PixelFunction = std::function<uint32_t(int x, int y)>;

std::vector<uint8_t> MakeBmpFile(int width, int height, int bitCount,
                                 const std::vector<uint32_t>& palette, const PixelFunction& pixel);

// A busy picture that `seed` varies: every colour-table entry and every pixel differ from
// those of another seed (a colour table of 2^bitCount entries below 16 bits).
std::vector<uint8_t> MakeSeededBmpFile(int width, int height, int bitCount, int seed);

// The same picture as a block, as the loader would hold it.
std::unique_ptr<BmpImage> MakeBmpImage(int width, int height, int bitCount,
                                       const std::vector<uint32_t>& palette,
                                       const PixelFunction& pixel);

void PatchLe16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value);
void PatchLe32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value);

}  // namespace pixmill::test
