// GBA/NDS picture data with BGR555 colour words: 8 x 8 characters of 4 bits per pixel
// (left pixel in the low nibble) or 8 bits per pixel with a palette, and a direct-colour
// bitmap of one colour word per pixel.
#pragma once

#include "base/Status.h"

namespace pixmill {

class CConversionJob;
class CDecodeJob;
class CLossReport;
struct CLossInput;

// Binary (character file + ".pal" colour words) or C source (two arrays).
void ConvertGba16(CConversionJob& job);
void ConvertGba256(CConversionJob& job);
// Binary (colour words, low byte first) or C source (one array); no palette.
void ConvertGba32768(CConversionJob& job);

// Either kind read back (binary needs --width): the characters as a 4- or 8-bit picture
// with the stored palette's colours; the bitmap as a 24-bit picture.
Status DecodeGba16(CDecodeJob& job);
Status DecodeGba256(CDecodeJob& job);
Status DecodeGba32768(CDecodeJob& job);
// Cut columns and rows and indexes above 15 (16 colours), palette colours the colour words
// round; pixels whose colours the 32768-colour words round.
void CheckLossGba16(const CLossInput& input, CLossReport& report);
void CheckLossGba256(const CLossInput& input, CLossReport& report);
void CheckLossGba32768(const CLossInput& input, CLossReport& report);

}  // namespace pixmill
