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

#include "base/RawFile.h"
#include "formats/mz/PixelCodes.h"

namespace pixmill {

class BmpImage;
class CConversionJob;

inline constexpr int kWordDots = 16;
inline constexpr int kCellRows = 8;

// Which planes a format writes, in the order of its lines, and how its title names them.
struct Mz2200Planes {
    std::string_view colorText;
    std::span<const uint8_t> planes;
};

inline constexpr uint8_t kLitOnly[] = {kLitPlane};
inline constexpr uint8_t kBlueRedGreen[] = {kBluePlane, kRedPlane, kGreenPlane};
inline constexpr Mz2200Planes kOneColor{"1 Color", kLitOnly};
inline constexpr Mz2200Planes kEightColor{"8 Color", kBlueRedGreen};

// The picture rows of a cell (counted from its top) that a layout takes as its lines.
struct CellLines {
    std::string_view name;
    std::span<const int> rows;
};

inline constexpr int kRows16x2[] = {0, 4};
inline constexpr int kRows16x4[] = {0, 2, 4, 6};
inline constexpr int kRows16x8[] = {0, 1, 2, 3, 4, 5, 6, 7};
inline constexpr CellLines k16x2{"16x2", kRows16x2};
inline constexpr CellLines k16x4{"16x4", kRows16x4};
inline constexpr CellLines k16x8{"16x8", kRows16x8};
// A strip is a row of cells read as 16x4 cells, column after column.
inline constexpr std::span<const int> kStripRows = kRows16x4;

// How a strip format labels its strips: the label of strip s carries s + firstNumber, and
// a label numbered 0 is written as the size alone.
struct StripStyle {
    const Mz2200Planes& planes;
    bool widthInTitle;
    int firstNumber;
};

inline constexpr StripStyle kOneColorStrips{kOneColor, true, 0};
inline constexpr StripStyle kEightColorStrips{kEightColor, false, 1};

// Plane words per picture row, and rows of 8-line cells (both rounded up).
int WordsPerRow(int width);
int CellRowsOf(int height);

// "MZ-2200 <colours>[ <layout>] picture data".
std::string TitleOf(const Mz2200Planes& planes, std::string_view layout);
// The title of a strip format: the one-colour title names the width ("<width>x4").
std::string StripTitle(const StripStyle& style, int width);
// The label before strip `strip`: "Num: <n>, <width> x 4 dot", or the size alone for n 0.
std::string StripLabel(const StripStyle& style, int strip, int width);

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
bool WriteMz2200WholeBlocks(CConversionJob& job, CRawFile& out, const CPixelRows& image,
                            std::span<const PlaneBlock> blocks);

// Text is handed to the file in pieces of about this size.
constexpr size_t kMzFlushSize = 64 * 1024;

// Adds each value to `lines`, a line writer (DW or DATA lines) that appends to `text`, and
// hands `text` to `out` whenever it has grown to kMzFlushSize; then ends the open line.
template <class LineWriter, class Values>
void AddLinesFlushing(LineWriter& lines, const Values& values, std::string& text, CRawFile& out) {
    for (const auto value : values) {
        lines.Add(value);
        if (text.size() >= kMzFlushSize) {
            out.WriteText(text);
            text.clear();
        }
    }
    lines.EndLine();
}

}  // namespace pixmill
