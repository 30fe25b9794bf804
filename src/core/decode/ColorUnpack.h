// The targets' colour words turned back into colours 0x00RRGGBB: the inverse of the
// packers in convert/ColorWords.h. Each component is widened from its stored bits the
// usual way, so packing the result again gives the same word.
#pragma once

#include <cstdint>

#include "base/ColorWords.h"
#include "decode/PictureBuilder.h"

namespace pixmill {

using ColorUnpacker = uint32_t (*)(uint32_t word);

// A colour from its three components, each `bits` wide, found at the given shifts.
constexpr uint32_t UnpackFields(uint32_t word, int redShift, int redBits, int greenShift,
                                int greenBits, int blueShift, int blueBits) {
    const auto field = [word](int shift, int bits) {
        return WidenComponent((word >> shift) & ((1u << bits) - 1), bits);
    };
    return field(redShift, redBits) << 16 | field(greenShift, greenBits) << 8 |
           field(blueShift, blueBits);
}

// 0bbbbbgggggrrrrr (bit 15, a flag in some formats, is not part of the colour).
constexpr uint32_t UnpackBgr555(uint32_t word) {
    return UnpackFields(word, 0, 5, 5, 5, 10, 5);
}

// 0000rrrrggggbbbb.
constexpr uint32_t UnpackRgb444(uint32_t word) {
    return UnpackFields(word, 8, 4, 4, 4, 0, 4);
}

// bbbbbggggggrrrrr.
constexpr uint32_t UnpackBgr565(uint32_t word) {
    return UnpackFields(word, 0, 5, 5, 6, 11, 5);
}

// rrrrrggggggbbbbb.
constexpr uint32_t UnpackRgb565(uint32_t word) {
    return UnpackFields(word, 11, 5, 5, 6, 0, 5);
}

// bbbgggrr.
constexpr uint32_t UnpackBgr233(uint32_t word) {
    return UnpackFields(word, 0, 2, 2, 3, 5, 3);
}

// aaaaaaaabbbbbbbbggggggggrrrrrrrr: the colour, alpha left out.
constexpr uint32_t UnpackAbgr8888(uint32_t word) {
    return (word & 0xFF) << 16 | (word & 0xFF00) | (word >> 16 & 0xFF);
}

static_assert(UnpackBgr555(PackBgr555(0xFF8000)) == 0xFF8400);
static_assert(UnpackRgb444(0x0F80) == 0xFF8800);
static_assert(UnpackRgb565(0xF800) == 0xFF0000 && UnpackBgr565(0x001F) == 0xFF0000);
static_assert(UnpackBgr233(0x20) == 0x000024 && UnpackBgr233(0x03) == 0xFF0000);
static_assert(UnpackAbgr8888(PackAbgr8888(0x123456, 0x80)) == 0x123456);

}  // namespace pixmill
