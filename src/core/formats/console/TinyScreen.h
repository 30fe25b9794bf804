// TinyScreen and PyBadge bitmaps: one colour value per pixel in pixel-row order, no
// palette. TinyScreen 256 colours packs a byte bbbgggrr; the two 65536-colour formats pack
// a 16-bit word (blue high for the TinyScreen, red high for the PyBadge) and store it high
// byte first. Only pure black gives the value 0.
#pragma once

#include <cstdint>

#include "base/Status.h"

namespace pixmill {

class CConversionJob;
class CDecodeJob;
class CLossReport;
struct CLossInput;

// The value of one pixel colour as the C text shows it (the 16-bit words byte-swapped).
uint32_t TinyScreen256Value(uint32_t color);
uint32_t TinyScreen65536Value(uint32_t color);
uint32_t PyBadge65536Value(uint32_t color);

// Binary (the values; the words high byte first) or C source (one array, a line per row).
void ConvertTinyScreen256(CConversionJob& job);
void ConvertTinyScreen65536(CConversionJob& job);
void ConvertPyBadge65536(CConversionJob& job);

// Either kind read back as a 24-bit picture; binary needs --width.
Status DecodeTinyScreen256(CDecodeJob& job);
Status DecodeTinyScreen65536(CDecodeJob& job);
Status DecodePyBadge65536(CDecodeJob& job);
// Pixels whose colours the values round.
void CheckLossTinyScreen256(const CLossInput& input, CLossReport& report);
void CheckLossTinyScreen65536(const CLossInput& input, CLossReport& report);
void CheckLossPyBadge65536(const CLossInput& input, CLossReport& report);

}  // namespace pixmill
