// MZ and Picross data read back into pictures, and what their conversions drop.
// - MZ-2200 one-colour data (assembler, BASIC) gives a 1-bit picture, black and white;
// - MZ-2200 eight-colour data gives a 4-bit picture whose colour table holds the eight
//   digital colours, each pixel's index being its plane bits (blue 1, red 2, green 4);
// - MZ-2500 GSAVE data gives the stored codes: 16 colours as a 4-bit picture with the
//   palette of the ".bas" program, 256 colours as an 8-bit picture whose colour table
//   holds the colour of every code;
// - Picross grids give a 1-bit picture, black for 0 cells and white for 1 cells.
// Rows the layouts do not store (16x2, 16x4, Nx4) come back dark.
#pragma once

#include "base/Status.h"

namespace pixmill {

class CDecodeJob;
class CLossReport;
struct CLossInput;

// Formats 20 to 24 and 26 to 29, the assembler layouts: the size lines give width and
// height (the strip formats: the width; the height follows from the number of strips).
Status DecodeMz2200Asm(CDecodeJob& job);
// ASM: the mask block, when there is one, gives the mask. BIN and MZT: the three plane
// files named from the output path; they need --width.
Status DecodeMz2200Color8(CDecodeJob& job);
Status DecodeMz2200Color1Basic(CDecodeJob& job);
Status DecodeMz2200Color8Basic(CDecodeJob& job);
// The header states the size; 16 colours read the palette from the ".bas" program.
Status DecodeMz2500Gsave16(CDecodeJob& job);
Status DecodeMz2500Gsave256(CDecodeJob& job);
// Every row states the width.
Status DecodePicross(CDecodeJob& job);

void CheckLossPicross(const CLossInput& input, CLossReport& report);
void CheckLossMz2500Gsave16(const CLossInput& input, CLossReport& report);
void CheckLossMz2500Gsave256(const CLossInput& input, CLossReport& report);
void CheckLossMz2200Color1Basic(const CLossInput& input, CLossReport& report);
void CheckLossMz2200Color8Basic(const CLossInput& input, CLossReport& report);
// Also says when a mask is given to a kind that does not store it.
void CheckLossMz2200Color8(const CLossInput& input, CLossReport& report);
// Formats 20 to 24 and 26 to 29: the colours, and the rows a layout leaves out.
void CheckLossMz2200Asm(const CLossInput& input, CLossReport& report);

}  // namespace pixmill
