// What a conversion would drop of a picture, said before it runs: columns and rows beyond
// whole cells, index bits the target does not store, colours forced to the target's
// nearest. Each format's check (its description's CheckLoss) adds one sentence per kind of
// loss, with the figures; the command-line tool prints them as warnings, or refuses with
// --strict. The checks read the picture once; they never change it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/FormatTable.h"
#include "convert/InexactPixels.h"
#include "picture/BmpImage.h"

namespace pixmill {

struct CLossInput {
    const FormatInfo& format;
    FileKind kind;
    const BmpImage& picture;
    const BmpImage* mask;  // null when there is none
};

class CLossReport {
  public:
    void Add(std::string warning) { m_warnings.push_back(std::move(warning)); }
    const std::vector<std::string>& Warnings() const { return m_warnings; }
    bool Empty() const { return m_warnings.empty(); }
    // The columns and rows at the right and the bottom that the data does not hold.
    void SetCutOff(int columns, int rows) {
        m_nCutColumns = columns;
        m_nCutRows = rows;
    }
    int CutColumns() const { return m_nCutColumns; }
    int CutRows() const { return m_nCutRows; }

  private:
    std::vector<std::string> m_warnings;
    int m_nCutColumns = 0;
    int m_nCutRows = 0;
};

// The format's check (nothing when it has none), then what becomes of a mask given with
// the picture: "the mask is not used by gba32768" for a kind that stores none, or "the
// mask is 37 x 19, the picture 32 x 16" when its size differs.
CLossReport CheckLoss(const CLossInput& input);

// Shared checks ------------------------------------------------------------------------

// The cells a format converts whole, leaving the columns and rows beyond the last whole
// cell (ReportPartialCells); 1 x 1 for a format that converts every pixel.
struct CellSize {
    int width = 1;
    int height = 1;
};

// "the last 5 columns are not converted: width 101 is not a multiple of 8", and the same
// for rows, for formats that convert whole cells only; the report keeps the two counts.
void ReportPartialCells(const CLossInput& input, CellSize cell, CLossReport& report);

// "37 pixels use colour indexes above 3, which FC 4 色 stores in 2 bits", for targets that
// store `bits` bits of each colour-table index, counted in the whole cells the format
// converts. Pictures without a table have no indexes.
void ReportIndexesAbove(const CLossInput& input, int bits, CLossReport& report, CellSize cell = {});

// "3 of the picture's colours have no exact match in the FC palette (largest difference:
// 41)": `colors` are the picture's colours the target stores, `matched` the target's
// colour each becomes; the difference is the distance between them, rounded.
void ReportInexactColors(std::string_view paletteName, const std::vector<uint32_t>& colors,
                         const std::vector<uint32_t>& matched, CLossReport& report);

// "1234 pixels have colours that GBA/NDS 32768 色 does not store exactly (largest
// difference: 7)" or "1200 pixels have no exact match in the 8 colours of MZ-2200 8 色
// (largest difference: 253)": the pixels whose colour the target changes, and the largest
// change, rounded, in the rows the conversion keeps (`rows`; the rows a layout skips have
// a warning of their own). See CountInexactPixels.
void ReportInexactPixels(const CLossInput& input, const PixelTarget& target, CLossReport& report,
                         const ConvertedRows& rows = {});

// "the assembler data is 96000 bytes, more than the 64 KiB a Z80 addresses: an assembler
// wraps the address past FFFFh", for assembler text of `bytes` bytes of data.
void ReportAsmDataSize(uint64_t bytes, CLossReport& report);

// "12 rows are not converted: MZ-2200 1 色 16x4 keeps rows 0, 2, 4 and 6 of every 8", for
// layouts that store only some rows of each band of `period` rows.
void ReportSkippedRows(const CLossInput& input, std::span<const int> keptRows, int period,
                       CLossReport& report);

}  // namespace pixmill
