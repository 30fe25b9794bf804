// Colour words of the targets, packed from a colour 0x00RRGGBB (red in bits 16-23, green
// in bits 8-15, blue in bits 0-7). Each component keeps its top bits; the low bits are
// dropped, never rounded. Every packer takes and gives a 32-bit value so that format rows
// can name them as `ColorPacker`.
#pragma once

#include <cstdint>

namespace pixmill {

using ColorPacker = uint32_t (*)(uint32_t rgb);

constexpr uint32_t RedOf(uint32_t rgb) {
    return (rgb >> 16) & 0xFF;
}
constexpr uint32_t GreenOf(uint32_t rgb) {
    return (rgb >> 8) & 0xFF;
}
constexpr uint32_t BlueOf(uint32_t rgb) {
    return rgb & 0xFF;
}

// 0bbbbbgggggrrrrr: five bits each, red lowest, bit 15 clear.
constexpr uint32_t PackBgr555(uint32_t rgb) {
    return (BlueOf(rgb) >> 3) << 10 | (GreenOf(rgb) >> 3) << 5 | RedOf(rgb) >> 3;
}

// 0000rrrrggggbbbb: four bits each, blue lowest.
constexpr uint32_t PackRgb444(uint32_t rgb) {
    return (RedOf(rgb) >> 4) << 8 | (GreenOf(rgb) >> 4) << 4 | BlueOf(rgb) >> 4;
}

// bbbbbggggggrrrrr: blue and red five bits, green six, red lowest.
constexpr uint32_t PackBgr565(uint32_t rgb) {
    return (BlueOf(rgb) >> 3) << 11 | (GreenOf(rgb) >> 2) << 5 | RedOf(rgb) >> 3;
}

// rrrrrggggggbbbbb: the usual RGB565, blue lowest.
constexpr uint32_t PackRgb565(uint32_t rgb) {
    return (RedOf(rgb) >> 3) << 11 | (GreenOf(rgb) >> 2) << 5 | BlueOf(rgb) >> 3;
}

// bbbgggrr: one byte, blue and green three bits, red two.
constexpr uint32_t PackBgr233(uint32_t rgb) {
    return (BlueOf(rgb) >> 5) << 5 | (GreenOf(rgb) >> 5) << 2 | RedOf(rgb) >> 6;
}

// Bgr555 with bit 15 as a flag (opaque, or "not transparent").
constexpr uint32_t PackAbgr1555(uint32_t rgb, bool flag) {
    return PackBgr555(rgb) | (flag ? 0x8000u : 0u);
}

// aaaaaaaabbbbbbbbggggggggrrrrrrrr: the bytes R, G, B, A when written low byte first.
constexpr uint32_t PackAbgr8888(uint32_t rgb, uint32_t alpha) {
    return (alpha & 0xFF) << 24 | BlueOf(rgb) << 16 | GreenOf(rgb) << 8 | RedOf(rgb);
}

constexpr uint32_t SwapBytes16(uint32_t word) {
    return (word & 0xFF) << 8 | (word >> 8 & 0xFF);
}

}  // namespace pixmill
