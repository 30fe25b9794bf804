// Colour words of the targets. A colour is 0x00RRGGBB (red in bits 16-23, green in bits
// 8-15, blue in bits 0-7); a colour word keeps the top bits of each component in a field
// of its own. Each word is one table of fields, read by one packer and one unpacker:
// packing drops the low bits of a component (never rounds); unpacking widens each field
// back to 8 bits the usual way, so packing the result again gives the same word. Packers
// and unpackers take and give a 32-bit value so that format rows can name them.
#pragma once

#include <cstdint>

namespace pixmill {

using ColorPacker = uint32_t (*)(uint32_t rgb);
using ColorUnpacker = uint32_t (*)(uint32_t word);

constexpr uint32_t RedOf(uint32_t rgb) {
    return (rgb >> 16) & 0xFF;
}
constexpr uint32_t GreenOf(uint32_t rgb) {
    return (rgb >> 8) & 0xFF;
}
constexpr uint32_t BlueOf(uint32_t rgb) {
    return rgb & 0xFF;
}

// An n-bit colour component widened to 8 bits the usual way: the top bits repeated into the
// low ones (5 bits c give c << 3 | c >> 2).
constexpr uint32_t WidenComponent(uint32_t value, int bits) {
    uint32_t wide = 0;
    for (int shift = 8 - bits; shift > -bits; shift -= bits) {
        wide |= shift >= 0 ? value << shift : value >> -shift;
    }
    return wide & 0xFF;
}

// Where one component stands in a word: its lowest bit and its width (at most 8).
struct ColorField {
    int shift;
    int bits;

    constexpr uint32_t Pack(uint32_t component) const { return (component >> (8 - bits)) << shift; }
    constexpr uint32_t Unpack(uint32_t word) const {
        return WidenComponent((word >> shift) & ((1u << bits) - 1), bits);
    }
};

struct ColorWord {
    ColorField red;
    ColorField green;
    ColorField blue;
};

constexpr uint32_t PackColorWord(const ColorWord& word, uint32_t rgb) {
    return word.red.Pack(RedOf(rgb)) | word.green.Pack(GreenOf(rgb)) | word.blue.Pack(BlueOf(rgb));
}

// The colour of a word; bits outside the three fields (a flag, an alpha) are not read.
constexpr uint32_t UnpackColorWord(const ColorWord& word, uint32_t value) {
    return word.red.Unpack(value) << 16 | word.green.Unpack(value) << 8 | word.blue.Unpack(value);
}

// 0bbbbbgggggrrrrr: five bits each, red lowest, bit 15 clear.
inline constexpr ColorWord kBgr555{.red = {0, 5}, .green = {5, 5}, .blue = {10, 5}};
// 0000rrrrggggbbbb: four bits each, blue lowest.
inline constexpr ColorWord kRgb444{.red = {8, 4}, .green = {4, 4}, .blue = {0, 4}};
// bbbbbggggggrrrrr: blue and red five bits, green six, red lowest.
inline constexpr ColorWord kBgr565{.red = {0, 5}, .green = {5, 6}, .blue = {11, 5}};
// rrrrrggggggbbbbb: the usual RGB565, blue lowest.
inline constexpr ColorWord kRgb565{.red = {11, 5}, .green = {5, 6}, .blue = {0, 5}};
// bbbgggrr: one byte, blue and green three bits, red two.
inline constexpr ColorWord kBgr233{.red = {0, 2}, .green = {2, 3}, .blue = {5, 3}};
// gggrrrbb: one byte, green and red three bits, blue two (the MZ-2500 colour code).
inline constexpr ColorWord kGrb332{.red = {2, 3}, .green = {5, 3}, .blue = {0, 2}};
// aaaaaaaabbbbbbbbggggggggrrrrrrrr: the bytes R, G, B, A when written low byte first.
inline constexpr ColorWord kAbgr8888{.red = {0, 8}, .green = {8, 8}, .blue = {16, 8}};

template <const ColorWord& Word>
constexpr uint32_t PackWord(uint32_t rgb) {
    return PackColorWord(Word, rgb);
}

// The unpacker of a word, as a ColorUnpacker: UnpackWord<kBgr555>.
template <const ColorWord& Word>
constexpr uint32_t UnpackWord(uint32_t value) {
    return UnpackColorWord(Word, value);
}

inline constexpr ColorPacker PackBgr555 = PackWord<kBgr555>;
inline constexpr ColorPacker PackRgb444 = PackWord<kRgb444>;
inline constexpr ColorPacker PackBgr565 = PackWord<kBgr565>;
inline constexpr ColorPacker PackRgb565 = PackWord<kRgb565>;
inline constexpr ColorPacker PackBgr233 = PackWord<kBgr233>;
inline constexpr ColorPacker PackGrb332 = PackWord<kGrb332>;

// Bgr555 with bit 15 as a flag (opaque, or "not transparent").
constexpr uint32_t PackAbgr1555(uint32_t rgb, bool flag) {
    return PackColorWord(kBgr555, rgb) | (flag ? 0x8000u : 0u);
}

constexpr uint32_t PackAbgr8888(uint32_t rgb, uint32_t alpha) {
    return (alpha & 0xFF) << 24 | PackColorWord(kAbgr8888, rgb);
}

constexpr uint32_t SwapBytes16(uint32_t word) {
    return (word & 0xFF) << 8 | (word >> 8 & 0xFF);
}

static_assert(WidenComponent(0x1F, 5) == 0xFF && WidenComponent(0x10, 5) == 0x84);
static_assert(WidenComponent(0x3F, 6) == 0xFF && WidenComponent(0x0F, 4) == 0xFF);
static_assert(WidenComponent(0x3, 2) == 0xFF && WidenComponent(0x5, 3) == 0xB6);
static_assert(PackBgr555(0xFF8000) == 0x021F && UnpackWord<kBgr555>(0x021F) == 0xFF8400);
static_assert(PackRgb444(0xFF8800) == 0x0F80 && UnpackWord<kRgb444>(0x0F80) == 0xFF8800);
static_assert(UnpackWord<kRgb565>(0xF800) == 0xFF0000 && UnpackWord<kBgr565>(0x001F) == 0xFF0000);
static_assert(UnpackWord<kBgr233>(0x20) == 0x000024 && UnpackWord<kBgr233>(0x03) == 0xFF0000);
static_assert(PackAbgr8888(0x123456, 0x80) == 0x80563412);
static_assert(UnpackWord<kAbgr8888>(PackAbgr8888(0x123456, 0x80)) == 0x123456);

}  // namespace pixmill
