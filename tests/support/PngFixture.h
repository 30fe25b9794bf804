// Hand-made PNG files for tests.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pixmill::test {

// A PNG as libpng reads it without any transformation: the samples exactly as the file
// stores them, plus the palette.
struct RawPng {
    uint32_t width = 0;
    uint32_t height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int channels = 0;
    std::vector<std::vector<uint8_t>> rows;
    std::vector<png_color> palette;
};

// True and `raw` filled when libpng reads the file without error; otherwise `error` holds
// libpng's message.
bool ReadRawPng(const std::vector<uint8_t>& bytes, RawPng& raw, std::string& error);

// The PNG libpng writes of 8-bit RGBA pixels (width x height, top row first) at zlib
// `level` with its own filter choice and zlib settings: what the usual tools save. Empty
// when libpng fails.
std::vector<uint8_t> WriteRgbaWithLibpng(const std::vector<uint8_t>& pixels, uint32_t width,
                                         uint32_t height, int level);

// An 8-bit RGBA PNG of noise (every byte, alpha included, from a fixed pseudo-random
// sequence), so that no filter makes its image data small: cutting or damaging the file
// in the middle hits the image data.
std::vector<uint8_t> MakeNoisyPng(uint32_t width, uint32_t height);

}  // namespace pixmill::test
