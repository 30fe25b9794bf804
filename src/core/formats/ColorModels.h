// The colour model of every format (base/ColorModel.h), one constant a kind of target;
// each row of the format table points to its own.
#pragma once

#include "base/ColorModel.h"

namespace pixmill {

extern const ColorModel kFcColors;             // the best 4 of the FC's 64 colours
extern const ColorModel kBgr555Characters4;    // GB: 4 BGR555 colours
extern const ColorModel kRgb444Characters4;    // WS: 4 RGB444 colours
extern const ColorModel kRgb444Characters16;   // WS: 16 RGB444 colours
extern const ColorModel kBgr555Characters16;   // GBA/NDS 16 colours
extern const ColorModel kBgr555Characters256;  // GBA/NDS 256 colours
extern const ColorModel kBgr555Direct;         // GBA/NDS 32768 colours
extern const ColorModel kPs2Indexed16;         // pixel pairs, BGR555 (the 16-bit palette)
extern const ColorModel kPs2Indexed256;        // BGR555 (the 16-bit palette)
extern const ColorModel kPs2Direct15;          // BGR555, black transparent
extern const ColorModel kPs2Direct24;          // any colour, black transparent
extern const ColorModel kBlackAndWhite;        // Picross, MZ-2200 one colour
extern const ColorModel kMz2500Palette16;      // groups of 8 dots, RGB444 palette program
extern const ColorModel kGrb332Direct;         // MZ-2500 256 colour codes
extern const ColorModel kBgr233Direct;         // TinyScreen 256 colours
extern const ColorModel kRgb565Direct;         // TinyScreen and PyBadge 65536 colours
extern const ColorModel kMz2200DigitalColors;  // the 8 colours, by their plane bits

}  // namespace pixmill
