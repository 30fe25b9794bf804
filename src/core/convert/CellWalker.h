// Hands a converter the picture cell by cell (characters, tiles, strips): each W x H cell
// in the order the format asks for, with the pixel rows unpacked once per row (or
// column) of cells rather than read pixel by pixel. Places outside the picture read 0, so
// formats that round the cell count up get their edge cells filled with 0.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "convert/ConversionJob.h"
#include "picture/PixelRows.h"

namespace pixmill {

struct CellGrid {
    int cellWidth = 8;
    int cellHeight = 8;
    int across = 0;  // cells per row
    int down = 0;    // rows of cells
};

enum class CellOrder {
    RowMajor,     // left to right, rows of cells from the top; a unit is a row of cells
    ColumnMajor,  // top to bottom, columns of cells from the left; a unit is a column
};

// What the walk unpacks: colour-table indexes or colours (see CPixelRows for the rules).
enum class PixelForm { Indexes, Colors };

// One cell of the walk; valid only during the visit.
class CCell {
  public:
    // A cell of `width` x rows pixel indexes kept elsewhere, rows `stride` apart (a
    // character kept by itself rather than read from the picture), standing at `column`
    // and `row`.
    static CCell OfIndexes(const uint8_t* indexes, int width, size_t stride, int column = 0,
                           int row = 0) {
        CCell cell;
        cell.m_nColumn = column;
        cell.m_nRow = row;
        cell.m_nWidth = width;
        cell.m_nStride = stride;
        cell.m_pIndexes = indexes;
        return cell;
    }

    int Column() const { return m_nColumn; }
    int Row() const { return m_nRow; }
    // Pixel (x, y) of the cell, x and y counted from its top-left corner.
    uint8_t Index(int x, int y) const { return m_pIndexes[Offset(x, y)]; }
    uint32_t Color(int x, int y) const { return m_pColors[Offset(x, y)]; }
    // Row y of the cell: its cell-width pixels.
    std::span<const uint8_t> IndexRow(int y) const {
        return {m_pIndexes + Offset(0, y), static_cast<size_t>(m_nWidth)};
    }

  private:
    friend class CCellWalker;
    size_t Offset(int x, int y) const {
        return m_nFirst + static_cast<size_t>(y) * m_nStride + static_cast<size_t>(x);
    }

    int m_nColumn = 0;
    int m_nRow = 0;
    int m_nWidth = 0;
    size_t m_nFirst = 0;   // offset of the cell's top-left pixel in the band
    size_t m_nStride = 0;  // pixels from one band row to the next
    const uint8_t* m_pIndexes = nullptr;
    const uint32_t* m_pColors = nullptr;
};

class CCellWalker {
  public:
    CCellWalker(CConversionJob& job, const CellGrid& grid, PixelForm form);

    // Visits every cell in `order`. After each unit (a row or column of cells) it asks the
    // job whether to go on; false when the walk was stopped there.
    bool Walk(CellOrder order, const std::function<void(const CCell&)>& visit);

  private:
    void LoadRows(int firstRow, int rowCount);
    bool WalkRows(const std::function<void(const CCell&)>& visit);
    bool WalkColumns(const std::function<void(const CCell&)>& visit);
    void Visit(int column, int row, int firstBandRow,
               const std::function<void(const CCell&)>& visit);

    CConversionJob& m_job;
    CPixelRows m_rows;
    CellGrid m_grid;
    PixelForm m_form;
    size_t m_nBandWidth;  // pixels per unpacked row: across x cell width
    std::vector<uint8_t> m_indexes;
    std::vector<uint32_t> m_colors;
};

}  // namespace pixmill
