// GBA/NDS picture data with BGR555 colour words: 8 x 8 characters of 4 bits per pixel
// (left pixel in the low nibble) or 8 bits per pixel with a palette, and a direct-colour
// bitmap of one colour word per pixel.
#pragma once

namespace pixmill {

class CConversionJob;

// Binary (character file + ".pal" colour words) or C source (two arrays).
void ConvertGba16(CConversionJob& job);
void ConvertGba256(CConversionJob& job);
// Binary (colour words, low byte first) or C source (one array); no palette.
void ConvertGba32768(CConversionJob& job);

}  // namespace pixmill
