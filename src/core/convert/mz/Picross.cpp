#include "convert/mz/Picross.h"

#include <span>
#include <string>

#include "convert/ConversionJob.h"
#include "convert/mz/PixelCodes.h"

namespace pixmill {

namespace {

// One row of the grid and its line end: "1," or "0," per cell as text; in binary, each
// cell's byte followed by three zero bytes.
void MakeRow(std::span<const uint8_t> cells, bool text, std::string& row) {
    const size_t cellSize = text ? 2 : 4;
    row.assign(cells.size() * cellSize + 1, '\0');
    char* at = row.data();
    for (const uint8_t cell : cells) {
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

void ConvertPicross(CConversionJob& job) {
    const bool text = job.Kind() == FileKind::C;
    CRawFile& out = job.CreateMain();
    CCodeRows rows(job.PictureImage(), static_cast<size_t>(job.Width()), PicrossCell);
    std::string row;
    job.SetTotalUnits(static_cast<uint64_t>(job.Height()));
    for (int y = 0; y < job.Height(); ++y) {
        MakeRow(rows.Read(y), text, row);
        out.WriteText(row);
        if (!job.Continue()) return;
    }
}

}  // namespace pixmill
