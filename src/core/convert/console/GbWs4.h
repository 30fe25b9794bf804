// GB and WS 4-colour character data: 8 x 8 characters of 2 bits per pixel, each pixel row
// as its plane-0 byte then its plane-1 byte, and the palette as colour words (BGR555 for
// the GB, 12-bit RGB for the WS).
#pragma once

namespace pixmill {

class CConversionJob;

// Binary (character file + ".pal" colour words) or C source (two arrays).
void ConvertGb4(CConversionJob& job);
void ConvertWs4(CConversionJob& job);

}  // namespace pixmill
