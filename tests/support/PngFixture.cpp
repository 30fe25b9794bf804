#include "PngFixture.h"

#include <gtest/gtest.h>

#include "picture/PngBuffer.h"

namespace pixmill::test {

std::vector<uint8_t> MakeNoisyPng(uint32_t width, uint32_t height) {
    CPngBuffer png;
    EXPECT_TRUE(png.Allocate(width, height));
    uint32_t state = 12345;
    for (uint32_t y = 0; y < png.GetHeight(); ++y) {
        uint8_t* row = png.Row(y);
        for (size_t i = 0; i < size_t{width} * 4; ++i) {
            state = state * 1103515245u + 12345u;
            row[i] = static_cast<uint8_t>(state >> 23);
        }
    }
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(png.Encode(bytes));
    return bytes;
}

}  // namespace pixmill::test
