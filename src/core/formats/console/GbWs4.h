// GB and WS 4-colour character data: 8 x 8 characters of 2 bits per pixel, each pixel row
// as its plane-0 byte then its plane-1 byte, and the palette as colour words (BGR555 for
// the GB, 12-bit RGB for the WS).
#pragma once

#include "base/Status.h"

namespace pixmill {

class CConversionJob;
class CDecodeJob;
class CLossReport;
struct CLossInput;

// Binary (character file + ".pal" colour words) or C source (two arrays).
void ConvertGb4(CConversionJob& job);
void ConvertWs4(CConversionJob& job);

// Either kind read back: a 4-bit picture of the 2-bit indexes with the stored palette's
// colours. Binary needs --width.
Status DecodeGb4(CDecodeJob& job);
Status DecodeWs4(CDecodeJob& job);
// Cut columns and rows, indexes above 3, palette colours the colour words round.
void CheckLossGb4(const CLossInput& input, CLossReport& report);
void CheckLossWs4(const CLossInput& input, CLossReport& report);

}  // namespace pixmill
