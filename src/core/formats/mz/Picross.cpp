#include "formats/mz/Picross.h"

#include <span>
#include <string>
#include <vector>

#include "convert/ConversionJob.h"
#include "formats/mz/MzFormats.h"
#include "picture/PixelRows.h"

namespace pixmill {

namespace {

// One row of the grid and its line end: each colour's cell, "1," or "0," as text; in
// binary, the cell's byte followed by three zero bytes.
void MakeRow(std::span<const uint32_t> colors, bool text, std::string& row) {
    const size_t cellSize = text ? 2 : 4;
    row.assign(colors.size() * cellSize + 1, '\0');
    char* at = row.data();
    for (const uint32_t color : colors) {
        const uint8_t cell = PicrossCell(color);
        if (text) {
            at[0] = cell != 0 ? '1' : '0';
            at[1] = ',';
        } else {
            at[0] = static_cast<char>(cell);
        }
        at += cellSize;
    }
    *at = '\n';
}

}  // namespace

constexpr PicrossFormat kPicrossFormat{};

void PicrossFormat::Convert(CConversionJob& job) const {
    const bool text = job.Kind() == FileKind::C;
    CRawFile& out = job.CreateMain();
    const CPixelRows rows = job.PictureRows();
    std::vector<uint32_t> colors(static_cast<size_t>(job.Width()));
    std::string row;
    job.SetTotalUnits(static_cast<uint64_t>(job.Height()));
    for (int y = 0; y < job.Height(); ++y) {
        rows.ReadColors(y, colors);
        MakeRow(colors, text, row);
        out.WriteText(row);
        if (!job.Continue()) return;
    }
}

}  // namespace pixmill
