// PS2 picture data, all as bitmaps in pixel-row order: 4 or 8 bits per pixel with the
// palette written twice (16-bit ABGR1555 and 32-bit RGBA colours), or direct colour of
// 16 or 32 bits per pixel whose transparency bit or alpha comes from the mask when there
// is one.
#pragma once

#include "base/Status.h"

namespace pixmill {

class CConversionJob;
class CDecodeJob;
class CLossReport;
struct CLossInput;

// Binary (pixel file + ".p16" and ".p32" palettes) or C source (three arrays).
void ConvertPs2Color16(CConversionJob& job);
void ConvertPs2Color256(CConversionJob& job);
// Binary (one value per pixel, low byte first) or C source (one array); no palette.
void ConvertPs2Color32768(CConversionJob& job);
void ConvertPs2FullColor(CConversionJob& job);

// Either kind read back (binary needs --width): the indexed formats as a 4- or 8-bit
// picture with the colours of the 32-bit palette; the direct formats as a 32-bit picture
// whose alpha, and the mask, hold the stored transparency.
Status DecodePs2Color16(CDecodeJob& job);
Status DecodePs2Color256(CDecodeJob& job);
Status DecodePs2Color32768(CDecodeJob& job);
Status DecodePs2FullColor(CDecodeJob& job);
// A cut odd column and indexes above 15 (16 colours), palette colours the 16-bit palette
// rounds; pixels whose colours the 32768-colour words round.
void CheckLossPs2Color16(const CLossInput& input, CLossReport& report);
void CheckLossPs2Color256(const CLossInput& input, CLossReport& report);
void CheckLossPs2Color32768(const CLossInput& input, CLossReport& report);
void CheckLossPs2FullColor(const CLossInput& input, CLossReport& report);

}  // namespace pixmill
