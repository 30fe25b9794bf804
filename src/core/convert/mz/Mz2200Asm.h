// MZ-2200 picture data as Z80 assembler "\tDW " lines of 16-dot plane words, the leftmost
// dot in bit 0: the whole picture row by row (format 20, and the blocks of format 25's
// assembler kind), characters of 16 dots by 2, 4 or 8 lines (formats 21-23 and 26-28),
// and strips as wide as the picture by 4 lines (formats 24 and 29). The one-colour
// formats write the plane of lit dots (any component greater than 1); the eight-colour
// ones write the blue, red and green planes, a line each, for every character or group of
// up to 16 words. Cells and words reaching past the picture's edge read dark dots.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pixmill {

class BmpImage;
class CConversionJob;
class CRawFile;

// Appends the three header lines: "\t; <title>", "\t; <data name>", "\t; <size line>".
void AppendMz2200AsmHeader(std::string& text, std::string_view title, const CConversionJob& job,
                           std::string_view sizeLine);
// "<width> x <height> dot", the size line of the MZ-2200 assembler and BASIC headers.
std::string DotsText(int width, int height);

// One block of a whole picture: a plane (PlaneBit) and the comment line written before
// its words (none when empty).
struct PlaneBlock {
    uint8_t plane;
    std::string_view title;
};

// Writes each block: its comment line, then the plane words of every row of `image` from
// the top, 16 to a line, the words of consecutive rows running on in the same lines. The
// image is read once; one unit of work per row. False when the job stopped the walk.
bool WriteMz2200WholeBlocks(CConversionJob& job, CRawFile& out, const BmpImage& image,
                            std::span<const PlaneBlock> blocks);

void ConvertMz2200Color1(CConversionJob& job);
void ConvertMz2200Color1Char16x2(CConversionJob& job);
void ConvertMz2200Color1Char16x4(CConversionJob& job);
void ConvertMz2200Color1Char16x8(CConversionJob& job);
void ConvertMz2200Color1Nx4(CConversionJob& job);
void ConvertMz2200Color8Char16x2(CConversionJob& job);
void ConvertMz2200Color8Char16x4(CConversionJob& job);
void ConvertMz2200Color8Char16x8(CConversionJob& job);
void ConvertMz2200Color8Nx4(CConversionJob& job);

}  // namespace pixmill
