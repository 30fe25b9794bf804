// WS 16-colour character data: 8 x 8 characters of 4 bits per pixel, 32 bytes each, with
// a palette of 12-bit RGB colour words. The planar format stores each pixel row as four
// plane bytes; the packed format two pixels to a byte, the left one in the high nibble.
#pragma once

#include "base/Status.h"

namespace pixmill {

class CConversionJob;
class CDecodeJob;
class CLossReport;
struct CLossInput;

// Binary (character file + ".pal" colour words) or C source (two arrays).
void ConvertWs16Plane(CConversionJob& job);
void ConvertWs16Packed(CConversionJob& job);

// Either kind read back: a 4-bit picture with the stored palette's colours. Binary needs
// --width.
Status DecodeWs16Plane(CDecodeJob& job);
Status DecodeWs16Packed(CDecodeJob& job);
// Cut columns and rows, indexes above 15, palette colours the colour words round.
void CheckLossWs16Plane(const CLossInput& input, CLossReport& report);
void CheckLossWs16Packed(const CLossInput& input, CLossReport& report);

}  // namespace pixmill
