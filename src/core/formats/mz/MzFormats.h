// The MZ and Picross formats, each one constant description. The MZ-2200 assembler
// layouts, the BASIC programs and the GSAVE files are families whose facts the writer and
// the reader share; the eight-colour plane files and the Picross grids are formats of
// their own. What the readers give back:
// - MZ-2200 one-colour data (assembler, BASIC): a 1-bit picture, black and white;
// - MZ-2200 eight-colour data: a 4-bit picture whose colour table holds the eight digital
//   colours, each pixel's index being its plane bits (blue 1, red 2, green 4);
// - MZ-2500 GSAVE data: the stored codes, 16 colours as a 4-bit picture with the palette
//   of the ".bas" program, 256 colours as an 8-bit picture whose colour table holds the
//   colour of every code;
// - Picross grids: a 1-bit picture, black for 0 cells and white for 1 cells.
// Rows the layouts do not store (16x2, 16x4, Nx4) come back dark.
#pragma once

#include "base/FormatTable.h"
#include "formats/mz/Mz2200Asm.h"
#include "formats/mz/Mz2200Basic.h"
#include "formats/mz/Mz2500Gsave.h"

namespace pixmill {

// Formats 20 to 24 and 26 to 29: which planes, and whether the picture is written whole,
// as characters or as strips. The reader finds the size in the size lines (the strip
// formats: the width; the height follows from the number of strips).
struct AsmLayout {
    const Mz2200Planes* planes;
    const CellLines* characters;  // null unless the format writes characters
    const StripStyle* strips;     // null unless the format writes strips
};

// Mz2200Asm.cpp writes, MzDecode.cpp reads and checks: the colours, and the rows a layout
// leaves out.
void WriteFormat(CConversionJob& job, const AsmLayout& layout);
Status ReadFormat(CDecodeJob& job, const AsmLayout& layout);
void CheckFormatLoss(const CLossInput& input, const AsmLayout& layout, CLossReport& report);
// The assembler and BASIC texts are one file each.
std::vector<std::string> FormatFiles(const AsmLayout& layout, FileKind kind,
                                     std::string_view outPath);

// Mz2200Basic.cpp writes, MzDecode.cpp reads and checks.
void WriteFormat(CConversionJob& job, const BasicFormat& format);
Status ReadFormat(CDecodeJob& job, const BasicFormat& format);
void CheckFormatLoss(const CLossInput& input, const BasicFormat& format, CLossReport& report);
std::vector<std::string> FormatFiles(const BasicFormat& format, FileKind kind,
                                     std::string_view outPath);

// Mz2500Gsave.cpp writes, Mz2500Decode.cpp reads (the header states the size; 16 colours
// read the palette from the ".bas" program) and checks.
void WriteFormat(CConversionJob& job, const GsaveFormat& format);
Status ReadFormat(CDecodeJob& job, const GsaveFormat& format);
void CheckFormatLoss(const CLossInput& input, const GsaveFormat& format, CLossReport& report);
// 16 colours: the ".bas" palette program, then the GSAVE file.
std::vector<std::string> FormatFiles(const GsaveFormat& format, FileKind kind,
                                     std::string_view outPath);

// Format 25: Mz2200Color8.cpp writes; MzDecode.cpp reads (ASM: the mask block, when there
// is one, gives the mask; BIN and MZT: the three plane files named from the output path,
// which need --width) and checks (also says when a mask is given to a kind that does not
// store it).
class Mz2200Color8Format final : public FormatDescription {
  public:
    constexpr Mz2200Color8Format() = default;
    void Convert(CConversionJob& job) const override;
    Status Decode(CDecodeJob& job) const override;
    void CheckLoss(const CLossInput& input, CLossReport& report) const override;
    // BIN and MZT: the three plane files; ASM: the output itself.
    std::vector<std::string> Files(FileKind kind, std::string_view outPath) const override;
};

// Format 12: Picross.cpp writes; PicrossDecode.cpp reads (every row states the width) and
// checks.
class PicrossFormat final : public FormatDescription {
  public:
    constexpr PicrossFormat() = default;
    void Convert(CConversionJob& job) const override;
    Status Decode(CDecodeJob& job) const override;
    void CheckLoss(const CLossInput& input, CLossReport& report) const override;
};

extern const PicrossFormat kPicrossFormat;
extern const FamilyFormat<GsaveFormat> kMz2500Gsave16Format;
extern const FamilyFormat<GsaveFormat> kMz2500Gsave256Format;
extern const FamilyFormat<BasicFormat> kMz2200Color1BasicFormat;
extern const FamilyFormat<BasicFormat> kMz2200Color8BasicFormat;
extern const Mz2200Color8Format kMz2200Color8Format;
// The assembler layouts, all in Mz2200Asm.cpp.
extern const FamilyFormat<AsmLayout> kMz2200Color1Format;
extern const FamilyFormat<AsmLayout> kMz2200Color1Char16x2Format;
extern const FamilyFormat<AsmLayout> kMz2200Color1Char16x4Format;
extern const FamilyFormat<AsmLayout> kMz2200Color1Char16x8Format;
extern const FamilyFormat<AsmLayout> kMz2200Color1Nx4Format;
extern const FamilyFormat<AsmLayout> kMz2200Color8Char16x2Format;
extern const FamilyFormat<AsmLayout> kMz2200Color8Char16x4Format;
extern const FamilyFormat<AsmLayout> kMz2200Color8Char16x8Format;
extern const FamilyFormat<AsmLayout> kMz2200Color8Nx4Format;

}  // namespace pixmill
