// PS2 picture data, all as bitmaps in pixel-row order: 4 or 8 bits per pixel with the
// palette written twice (16-bit ABGR1555 and 32-bit RGBA colours), or direct colour of
// 16 or 32 bits per pixel whose transparency bit or alpha comes from the mask when there
// is one.
#pragma once

namespace pixmill {

class CConversionJob;

// Binary (pixel file + ".p16" and ".p32" palettes) or C source (three arrays).
void ConvertPs2Color16(CConversionJob& job);
void ConvertPs2Color256(CConversionJob& job);
// Binary (one value per pixel, low byte first) or C source (one array); no palette.
void ConvertPs2Color32768(CConversionJob& job);
void ConvertPs2FullColor(CConversionJob& job);

}  // namespace pixmill
