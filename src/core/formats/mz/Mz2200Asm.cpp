/*
 * Writes MZ-2200 assembler plane data in three shapes, chosen by WriteFormat. Characters and
 * strips go through WriteBands. It walks the picture one row of 8-line cells at a time and uses
 * ReadBand to pack the chosen cell lines into 16-dot plane words. It then hands each band to a
 * callback that formats that band's text. The whole-picture shape goes through
 * WriteMz2200WholeBlocks, which packs every row first and then writes each plane as one run of DW
 * lines. Progress is one unit per band or per row, and a false Continue stops further writing.
 */
#include "formats/mz/Mz2200Asm.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "base/AsmDataLines.h"
#include "base/TextFormat.h"
#include "convert/ConversionJob.h"
#include "formats/mz/MzFormats.h"
#include "formats/mz/PixelCodes.h"

namespace pixmill {

namespace {

// The plane words of one row of cells: for each plane, the words column by column and,
// within a column, line by line (words[plane][column * lines + line]).
using BandWords = std::vector<std::vector<uint16_t>>;

void ReadBand(CCodeRows& rows, int cellRow, std::span<const int> lineRows,
              std::span<const uint8_t> planes, int columns, BandWords& words) {
    const size_t lines = lineRows.size();
    words.resize(planes.size());
    for (std::vector<uint16_t>& plane : words) {
        plane.assign(static_cast<size_t>(columns) * lines, 0);
    }
    for (size_t line = 0; line < lines; ++line) {
        // In a partial last band these rows can lie below the picture; the header states that such
        // dots read as dark.
        const std::span<const uint8_t> codes = rows.Read(cellRow * kCellRows + lineRows[line]);
        for (size_t column = 0; column < static_cast<size_t>(columns); ++column) {
            const std::span<const uint8_t> dots = codes.subspan(column * kWordDots, kWordDots);
            for (size_t p = 0; p < planes.size(); ++p) {
                // LeftmostLow puts the leftmost of the 16 dots in bit 0 of the word.
                words[p][column * lines + line] = PackBits(dots, planes[p], BitOrder::LeftmostLow);
            }
        }
    }
}

// One data line per plane, each with the same stretch of that plane's band words.
void AppendPlaneLines(std::string& text, const BandWords& words, size_t first, size_t count) {
    for (const std::vector<uint16_t>& plane : words) {
        CDwLineWriter line(text);
        line.Add(std::span(plane).subspan(first, count));
        line.EndLine();
    }
}

// The row width is padded to whole words, so a picture 20 dots wide gives 2 columns and 32 codes
// per row.
CCodeRows PlaneRows(const CPixelRows& pixels, int columns) {
    return CCodeRows(pixels, static_cast<size_t>(columns) * kWordDots, PlaneCode);
}

// Writes the header, then walks the rows of cells: reads the words of each and lets
// `writeBand` (given the band's index) append its text. One unit of work per row of cells.
using BandWriter = std::function<void(std::string& text, int band, const BandWords& words)>;

// The header goes out before any band. The band count rounds up, so a height of 20 gives 3 bands.
// Each band's text is written as soon as the callback returns. A stop is noticed only after that
// band has been written.
void WriteBands(CConversionJob& job, const std::string& header, std::span<const int> lineRows,
                std::span<const uint8_t> planes, const BandWriter& writeBand) {
    CRawFile& out = job.CreateMain();
    out.WriteText(header);
    const int columns = WordsPerRow(job.Width());
    const int bands = CellRowsOf(job.Height());
    CCodeRows rows = PlaneRows(job.PictureRows(), columns);
    BandWords words;
    std::string text;
    job.SetTotalUnits(static_cast<uint64_t>(bands));
    for (int band = 0; band < bands; ++band) {
        ReadBand(rows, band, lineRows, planes, columns, words);
        text.clear();
        writeBand(text, band, words);
        out.WriteText(text);
        if (!job.Continue()) return;
    }
}

// Each character: a comment line with its number (from 1), then a line per plane.
void WriteCharacters(CConversionJob& job, const Mz2200Planes& planes, const CellLines& lines) {
    std::string header;
    AppendMz2200AsmHeader(header, TitleOf(planes, lines.name), job,
                          DotsText(job.Width(), job.Height()));
    const size_t lineCount = lines.rows.size();
    // The counter lives outside the callback, so numbering runs across bands. With 3 columns, the
    // second band's first character is number 4.
    int64_t number = 1;
    WriteBands(job, header, lines.rows, planes.planes,
               [&](std::string& text, int, const BandWords& words) {
                   // ReadBand sized each plane to columns × lines, so dividing by the line count
                   // gives the columns back. Using front() needs a non-empty planes list.
                   const size_t columns = words.front().size() / lineCount;
                   for (size_t column = 0; column < columns; ++column) {
                       std::string comment = "Character ";
                       AppendDecimal(comment, number++);
                       AppendAsmComment(text, comment);
                       AppendPlaneLines(text, words, column * lineCount, lineCount);
                   }
               });
}

// Each strip: its words in groups of up to 16, a line per plane for each group; a label
// before every strip (in the header for the first).
void WriteStrips(CConversionJob& job, const StripStyle& style) {
    const int width = job.Width();
    std::string header;
    AppendMz2200AsmHeader(header, StripTitle(style, width), job, StripLabel(style, 0, width));
    WriteBands(job, header, kStripRows, style.planes.planes,
               [&](std::string& text, int strip, const BandWords& words) {
                   // Strip 0 has no label here because its label is the header's size line.
                   if (strip > 0) AppendAsmComment(text, StripLabel(style, strip, width));
                   const size_t total = words.front().size();
                   // Groups are at most kWordsPerLine words, and each group writes one line per
                   // plane before the next group starts. For example, 5 columns × 4 lines = 20
                   // words give groups of 16 and 4.
                   for (size_t first = 0; first < total; first += CDwLineWriter::kWordsPerLine) {
                       const size_t count =
                           std::min<size_t>(CDwLineWriter::kWordsPerLine, total - first);
                       AppendPlaneLines(text, words, first, count);
                   }
               });
}

}  // namespace

// Rounds up: a width of 20 gives (20 + 15) / 16 = 2 words.
int WordsPerRow(int width) {
    return (width + kWordDots - 1) / kWordDots;
}

// Rounds up: a height of 20 gives 3 cell rows.
int CellRowsOf(int height) {
    return (height + kCellRows - 1) / kCellRows;
}

std::string TitleOf(const Mz2200Planes& planes, std::string_view layout) {
    std::string title = "MZ-2200 ";
    title += planes.colorText;
    if (!layout.empty()) {
        title += ' ';
        title += layout;
    }
    title += " picture data";
    return title;
}

std::string StripLabel(const StripStyle& style, int strip, int width) {
    // The one-colour style (firstNumber 0) labels strip 0 with the size alone and strip 1 as "Num:
    // 1, ...". The eight-colour style labels strip 0 as "Num: 1, ...".
    const int number = strip + style.firstNumber;
    std::string label;
    if (number != 0) {
        label = "Num: ";
        AppendDecimal(label, number);
        label += ", ";
    }
    label += DotsText(width, 4);
    return label;
}

std::string StripTitle(const StripStyle& style, int width) {
    std::string layout;
    // Only the one-colour style sets this. A width of 64 gives "MZ-2200 1 Color 64x4 picture
    // data".
    if (style.widthInTitle) {
        AppendDecimal(layout, width);
        layout += "x4";
    }
    return TitleOf(style.planes, layout);
}

std::string DotsText(int width, int height) {
    std::string text;
    AppendDecimal(text, width);
    text += " x ";
    AppendDecimal(text, height);
    text += " dot";
    return text;
}

void AppendMz2200AsmHeader(std::string& text, std::string_view title, const CConversionJob& job,
                           std::string_view sizeLine) {
    AppendAsmComment(text, title);
    AppendAsmComment(text, job.Name());
    AppendAsmComment(text, sizeLine);
}

// Every row is packed before any text is written, because each block's words span the whole
// picture and the blocks follow one another. This keeps columns × height words per block in
// memory. Row ends do not break DW lines.
bool WriteMz2200WholeBlocks(CConversionJob& job, CRawFile& out, const CPixelRows& image,
                            std::span<const PlaneBlock> blocks) {
    const int columns = WordsPerRow(image.Width());
    CCodeRows rows = PlaneRows(image, columns);
    std::vector<std::vector<uint16_t>> words(blocks.size());
    for (std::vector<uint16_t>& plane : words) {
        plane.reserve(static_cast<size_t>(columns) * static_cast<size_t>(image.Height()));
    }
    for (int y = 0; y < image.Height(); ++y) {
        const std::span<const uint8_t> codes = rows.Read(y);
        for (size_t column = 0; column < static_cast<size_t>(columns); ++column) {
            const std::span<const uint8_t> dots = codes.subspan(column * kWordDots, kWordDots);
            for (size_t b = 0; b < blocks.size(); ++b) {
                words[b].push_back(PackBits(dots, blocks[b].plane, BitOrder::LeftmostLow));
            }
        }
        // Returning here writes nothing of these blocks, including their comment lines.
        if (!job.Continue()) return false;
    }
    std::string text;
    for (size_t b = 0; b < blocks.size(); ++b) {
        if (!blocks[b].title.empty()) AppendAsmComment(text, blocks[b].title);
        CDwLineWriter line(text);
        // A fresh writer for each block closes that block's last partial line before the next
        // block's comment.
        AddLinesFlushing(line, words[b], text, out);
    }
    out.WriteText(text);
    return true;
}

namespace {

// Counts one unit per row, matching WriteMz2200WholeBlocks. The result is ignored because nothing
// follows it.
void WriteWholePicture(CConversionJob& job) {
    std::string header;
    AppendMz2200AsmHeader(header, TitleOf(kOneColor, {}), job, DotsText(job.Width(), job.Height()));
    CRawFile& out = job.CreateMain();
    out.WriteText(header);
    job.SetTotalUnits(static_cast<uint64_t>(job.Height()));
    const PlaneBlock block[] = {{kLitPlane, {}}};
    WriteMz2200WholeBlocks(job, out, job.PictureRows(), block);
}

}  // namespace

void WriteFormat(CConversionJob& job, const AsmLayout& layout) {
    // Characters win over strips. This path dereferences planes, so a character layout must set
    // it. A layout with neither writes the whole picture.
    if (layout.characters) return WriteCharacters(job, *layout.planes, *layout.characters);
    if (layout.strips) return WriteStrips(job, *layout.strips);
    WriteWholePicture(job);
}

// Each entry gives the planes, the character lines and the strip style, and none sets both of the
// last two.
constexpr FamilyFormat<AsmLayout> kMz2200Color1Format{{&kOneColor, nullptr, nullptr}};
constexpr FamilyFormat<AsmLayout> kMz2200Color1Char16x2Format{{&kOneColor, &k16x2, nullptr}};
constexpr FamilyFormat<AsmLayout> kMz2200Color1Char16x4Format{{&kOneColor, &k16x4, nullptr}};
constexpr FamilyFormat<AsmLayout> kMz2200Color1Char16x8Format{{&kOneColor, &k16x8, nullptr}};
constexpr FamilyFormat<AsmLayout> kMz2200Color1Nx4Format{{&kOneColor, nullptr, &kOneColorStrips}};
constexpr FamilyFormat<AsmLayout> kMz2200Color8Char16x2Format{{&kEightColor, &k16x2, nullptr}};
constexpr FamilyFormat<AsmLayout> kMz2200Color8Char16x4Format{{&kEightColor, &k16x4, nullptr}};
constexpr FamilyFormat<AsmLayout> kMz2200Color8Char16x8Format{{&kEightColor, &k16x8, nullptr}};
constexpr FamilyFormat<AsmLayout> kMz2200Color8Nx4Format{
    {&kEightColor, nullptr, &kEightColorStrips}};

// Every kind writes the single file at the given path.
std::vector<std::string> FormatFiles(const AsmLayout&, FileKind, std::string_view outPath) {
    return {std::string(outPath)};
}

}  // namespace pixmill
