// TinyScreen and PyBadge bitmaps: one colour value per pixel in pixel-row order, no
// palette. TinyScreen 256 colours packs a byte bbbgggrr; the two 65536-colour formats pack
// a 16-bit word (blue high for the TinyScreen, red high for the PyBadge) and store it high
// byte first. Only pure black gives the value 0.
#pragma once

#include <cstdint>

namespace pixmill {

// The value of one pixel colour as the C text shows it (the 16-bit words byte-swapped).
uint32_t TinyScreen256Value(uint32_t color);
uint32_t TinyScreen65536Value(uint32_t color);
uint32_t PyBadge65536Value(uint32_t color);

}  // namespace pixmill
