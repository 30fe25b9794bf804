// What a conversion would drop of a picture, said before it runs: columns and rows beyond
// whole cells, index bits the target does not store, colours forced to the target's
// nearest. Each format's check (its row's `checkLoss`) adds one sentence per kind of loss,
// with the figures; the command-line tool prints them as warnings, or refuses with
// --strict. The checks read the picture once; they never change it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "convert/FormatTable.h"
#include "doc/BmpImage.h"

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

  private:
    std::vector<std::string> m_warnings;
};

// The format's check, or nothing when it has none.
CLossReport CheckLoss(const CLossInput& input);

// Shared checks ------------------------------------------------------------------------

// "the last 5 columns are not converted: width 101 is not a multiple of 8", and the same
// for rows, for formats that convert whole cells only.
void ReportPartialCells(const CLossInput& input, int cellWidth, int cellHeight,
                        CLossReport& report);

// How many pixels use each colour-table index (zeros for pictures without a table).
using IndexCounts = std::array<uint64_t, 256>;
IndexCounts CountIndexes(const BmpImage& picture);

// "37 pixels use colour indexes above 3, which FC 4 色 stores in 2 bits".
void ReportIndexesAbove(const CLossInput& input, const IndexCounts& counts, int bits,
                        CLossReport& report);

// "the picture has 256 colours; GBA/NDS 16 色 keeps the low 4 bits of each index", for a
// colour table larger than the target's indexes reach.
void ReportColorTableSize(const CLossInput& input, int bits, CLossReport& report);

// "3 of the picture's colours have no exact match in the FC palette (largest difference:
// 41)": `colors` are the picture's colours the target stores, `matched` the target's
// colour each becomes; the difference is the distance between them, rounded.
void ReportInexactColors(std::string_view paletteName, const std::vector<uint32_t>& colors,
                         const std::vector<uint32_t>& matched, CLossReport& report);

// "1234 pixels have colours that GBA/NDS 32768 色 does not store exactly (largest
// difference: 7)", for direct-colour formats: each pixel colour becomes `toValue`'s value,
// which shows as `toColor`'s colour (0x00RRGGBB in the low 24 bits). The value must keep
// each component on its own, but for colours whose components all drop to 0.
void ReportInexactPixels(const CLossInput& input, uint32_t (*toValue)(uint32_t color),
                         uint32_t (*toColor)(uint32_t value), CLossReport& report);

// "1200 pixels have no exact match in the 8 colours of MZ-2200 8 色 (largest difference:
// 253)", for targets that turn every colour into one of their own by a fixed rule:
// `target` gives the colour a pixel of colour 0x00RRGGBB comes back as. One pass over the
// pixels (over the colour-table indexes, for pictures that have a table).
using TargetColorProc = uint32_t (*)(uint32_t color);
void ReportInexactPixels(const CLossInput& input, std::string_view colorsName,
                         TargetColorProc target, CLossReport& report);

// "12 rows are not converted: MZ-2200 1 色 16x4 keeps rows 0, 2, 4 and 6 of every 8", for
// layouts that store only some rows of each band of `period` rows.
void ReportSkippedRows(const CLossInput& input, std::span<const int> keptRows, int period,
                       CLossReport& report);

}  // namespace pixmill
