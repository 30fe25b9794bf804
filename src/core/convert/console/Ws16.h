// WS 16-colour character data: 8 x 8 characters of 4 bits per pixel, 32 bytes each, with
// a palette of 12-bit RGB colour words. The planar format stores each pixel row as four
// plane bytes; the packed format two pixels to a byte, the left one in the high nibble.
#pragma once

namespace pixmill {

class CConversionJob;

// Binary (character file + ".pal" colour words) or C source (two arrays).
void ConvertWs16Plane(CConversionJob& job);
void ConvertWs16Packed(CConversionJob& job);

}  // namespace pixmill
