// Picross grids read back: every row states the width (its cells up to the line feed), so
// neither kind needs --width. A cell of 1 gives white, 0 black.
#include <string>
#include <vector>

#include "base/TextScanner.h"
#include "convert/LossCheck.h"
#include "decode/DecodeJob.h"
#include "decode/PictureBuilder.h"
#include "formats/mz/MzFormats.h"
#include "formats/mz/Picross.h"

namespace pixmill {

namespace {

constexpr uint8_t kRowEnd = '\n';
constexpr size_t kBinaryCellBytes = 4;

// C kind: rows of "0," and "1," each ended by LF, all of one width.
Status ReadTextCells(CDecodeJob& job, std::vector<uint8_t>& cells, size_t& width) {
    CTextScanner scanner(job.MainText(), job.InPath());
    width = 0;
    while (!scanner.AtEnd()) {
        size_t count = 0;
        // A row ends only at a LF, so a last row without its LF ends in the Expected error.
        while (!scanner.Accept("\n")) {
            if (scanner.Accept("0,")) {
                cells.push_back(0);
            } else if (scanner.Accept("1,")) {
                cells.push_back(1);
            } else {
                return scanner.Expected("a cell '0,' or '1,' or the end of the row");
            }
            ++count;
        }
        // The first row fixes the width, and every later row must match it.
        if (width == 0) width = count;
        // An empty line is rejected even as the first row, because count 0 trips this check
        // whatever the width.
        if (count == 0 || count != width) {
            // The row's LF has already been consumed, so the scanner stands on the next line,
            // hence the minus one.
            return Status::Error(job.InPath() + ": line " + std::to_string(scanner.Line() - 1) +
                                 ": the row holds " + std::to_string(count) +
                                 " cells; the first row holds " + std::to_string(width));
        }
    }
    return Status::Ok();
}

// BIN kind: rows of 4-byte cells (01 00 00 00 or 00 00 00 00), each ended by the byte 0Ah.
Status ReadBinaryCells(CDecodeJob& job, std::vector<uint8_t>& cells, size_t& width) {
    const std::vector<uint8_t>& data = job.Main();
    size_t at = 0;
    // Steps a whole cell at a time and looks only at each cell's first byte, so the first row ends
    // where a cell would begin with 0Ah: 3 cells give at = 12 and rows of 13 bytes.
    while (at < data.size() && data[at] != kRowEnd)
        at += kBinaryCellBytes;
    // at == 0 means the data opens with 0Ah, an empty row. at past the end means no row end was
    // found.
    if (at >= data.size() || at == 0) {
        return job.Error("no row of whole 4-byte cells ended by the byte 0Ah");
    }
    width = at / kBinaryCellBytes;
    const size_t rowBytes = at + 1;
    // Every row must be as long as the first: 26 bytes with rows of 13 give 2 rows, while 27 bytes
    // fail here.
    if (data.size() % rowBytes != 0) {
        return job.Error(std::to_string(data.size()) + " bytes are not whole rows of " +
                         std::to_string(rowBytes) + " (" + std::to_string(width) + " cells)");
    }
    // Because the size is a whole number of rows, row + at and each cell's four bytes stay inside
    // the data.
    for (size_t row = 0; row < data.size(); row += rowBytes) {
        for (size_t cell = row; cell < row + at; cell += kBinaryCellBytes) {
            // Only 01 00 00 00 or 00 00 00 00 pass, so the stored cell is the first byte.
            if (data[cell] > 1 || data[cell + 1] != 0 || data[cell + 2] != 0 ||
                data[cell + 3] != 0) {
                return job.Error("the cell at byte " + std::to_string(cell) + " is not 0 or 1");
            }
            cells.push_back(data[cell]);
        }
        if (data[row + at] != kRowEnd) {
            return job.Error("the row at byte " + std::to_string(row) + " does not end with 0Ah");
        }
    }
    return Status::Ok();
}

uint32_t PicrossValue(uint32_t color) {
    return PicrossCell(color);
}

uint32_t CellColor(uint32_t cell) {
    return cell != 0 ? 0xFFFFFFu : 0u;
}

// CheckLoss compares pixels through this target: PicrossValue gives a colour's cell, and CellColor
// turns a cell back into black or white.
constexpr PixelTarget kPicrossTarget{PicrossValue, CellColor, PixelTarget::Rule::LitByAnyComponent,
                                     "black and white"};

}  // namespace

Status PicrossFormat::Decode(CDecodeJob& job) const {
    std::vector<uint8_t> cells;
    size_t cellsPerRow = 0;
    Status read = job.Kind() == FileKind::C ? ReadTextCells(job, cells, cellsPerRow)
                                            : ReadBinaryCells(job, cells, cellsPerRow);
    if (!read) return read;
    // A text file with no rows reaches this point with no cells and a width of 0. Stopping here
    // also keeps the divisions below from dividing by zero.
    if (cells.empty()) return job.Error("the file holds no cells");
    if (Status size = CheckDimensions(static_cast<int64_t>(cellsPerRow),
                                      static_cast<int64_t>(cells.size() / cellsPerRow));
        !size) {
        return job.Error(size.message);
    }
    int width = 0;
    if (Status status = job.ResolveWidth(static_cast<int>(cellsPerRow), width); !status) {
        return status;
    }
    const int height = static_cast<int>(cells.size() / cellsPerRow);
    // Index 0 is black and index 1 is white, so each cell value is used directly as the pixel's
    // index.
    const uint32_t blackAndWhite[] = {0x000000, 0xFFFFFF};
    Status status;
    std::unique_ptr<BmpImage> picture =
        MakeIndexedPicture(width, height, IndexBitsFor(2), blackAndWhite, status);
    if (!picture) return job.Error(status.message);
    // Cells are stored row by row, so with 5 cells per row, i = 12 is x 2, y 2.
    for (size_t i = 0; i < cells.size(); ++i) {
        SetIndex(*picture, static_cast<int>(i % cellsPerRow), static_cast<int>(i / cellsPerRow),
                 cells[i]);
    }
    job.SetPicture(std::move(picture));
    return Status::Ok();
}

}  // namespace pixmill

namespace pixmill {

void PicrossFormat::CheckLoss(const CLossInput& input, CLossReport& report) const {
    ReportInexactPixels(input, kPicrossTarget, report);
}

}  // namespace pixmill
