/*
 * Unpacks picture rows into a band buffer and hands the visitor each cell as a view into it: a
 * start offset plus the band's row stride, with no pixels copied. Row-major order loads one band
 * of cellHeight rows per row of cells and reuses the buffer for the next band; column-major order
 * needs pixels from every row, so it loads the whole grid once. Walk sets the job's total units to
 * the rows or the columns of cells, and the walk calls Continue after each one.
 */
#include "convert/CellWalker.h"

namespace pixmill {

CCellWalker::CCellWalker(CConversionJob& job, const CellGrid& grid, PixelForm form)
    : m_job(job),
      m_rows(job.PictureRows()),
      m_grid(grid),
      m_form(form),
      m_nBandWidth(static_cast<size_t>(grid.across) * static_cast<size_t>(grid.cellWidth)) {}

// Unpacks picture rows firstRow .. firstRow + rowCount - 1 into the band buffer.
void CCellWalker::LoadRows(int firstRow, int rowCount) {
    // Only the vector of m_form is resized, so the other one stays empty for the whole walk.
    const size_t size = m_nBandWidth * static_cast<size_t>(rowCount);
    if (m_form == PixelForm::Indexes) {
        m_indexes.resize(size);
    } else {
        m_colors.resize(size);
    }
    for (int r = 0; r < rowCount; ++r) {
        const size_t at = m_nBandWidth * static_cast<size_t>(r);
        if (m_form == PixelForm::Indexes) {
            m_rows.ReadIndexes(firstRow + r, std::span(m_indexes).subspan(at, m_nBandWidth));
        } else {
            m_rows.ReadColors(firstRow + r, std::span(m_colors).subspan(at, m_nBandWidth));
        }
    }
}

void CCellWalker::Visit(int column, int row, int firstBandRow,
                        const std::function<void(const CCell&)>& visit) {
    CCell cell;
    cell.m_nColumn = column;
    cell.m_nRow = row;
    cell.m_nWidth = m_grid.cellWidth;
    cell.m_nStride = m_nBandWidth;
    // Offset of the cell's top-left pixel within the loaded band. For example, with 2 cells across
    // of width 8 (band width 16) and cell height 8, row-major cell (1, 1) has firstBandRow 8, so
    // the offset is 0 * 16 + 8 = 8. Column-major loads from row 0, so the same cell is at 16 * 8 +
    // 8 = 136.
    cell.m_nFirst = m_nBandWidth * static_cast<size_t>(row * m_grid.cellHeight - firstBandRow) +
                    static_cast<size_t>(column) * static_cast<size_t>(m_grid.cellWidth);
    // Both pointers are set, but only the one matching m_form points at unpacked pixels.
    cell.m_pIndexes = m_indexes.data();
    cell.m_pColors = m_colors.data();
    visit(cell);
}

bool CCellWalker::WalkRows(const std::function<void(const CCell&)>& visit) {
    for (int row = 0; row < m_grid.down; ++row) {
        const int firstBandRow = row * m_grid.cellHeight;
        // Each band overwrites the previous one, so a cell handed to the visitor is valid only
        // until the next row of cells.
        LoadRows(firstBandRow, m_grid.cellHeight);
        for (int column = 0; column < m_grid.across; ++column) {
            Visit(column, row, firstBandRow, visit);
        }
        // Checked after the whole row of cells, so a cancel stops the walk before the next band is
        // loaded.
        if (!m_job.Continue()) return false;
    }
    return true;
}

// Columns need every row at once: the whole grid is unpacked before the first column.
bool CCellWalker::WalkColumns(const std::function<void(const CCell&)>& visit) {
    // The buffer holds across x cellWidth x down x cellHeight pixels at once.
    LoadRows(0, m_grid.down * m_grid.cellHeight);
    for (int column = 0; column < m_grid.across; ++column) {
        for (int row = 0; row < m_grid.down; ++row) {
            Visit(column, row, 0, visit);
        }
        if (!m_job.Continue()) return false;
    }
    return true;
}

bool CCellWalker::Walk(CellOrder order, const std::function<void(const CCell&)>& visit) {
    if (order == CellOrder::RowMajor) {
        m_job.SetTotalUnits(static_cast<uint64_t>(m_grid.down));
        return WalkRows(visit);
    }
    m_job.SetTotalUnits(static_cast<uint64_t>(m_grid.across));
    return WalkColumns(visit);
}

}  // namespace pixmill
