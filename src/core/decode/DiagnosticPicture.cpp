#include "decode/DiagnosticPicture.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "decode/PictureBuilder.h"
#include "picture/PixelRows.h"

namespace pixmill {
namespace {

constexpr uint32_t kRgbMask = 0xFFFFFF;
// The stripes run diagonally, kStripeWidth pixels on and as many off.
constexpr int kStripeWidth = 2;

uint32_t Component(uint32_t color, int shift) {
    return (color >> shift) & 0xFF;
}

uint32_t Compose(uint32_t red, uint32_t green, uint32_t blue) {
    return (red << 16) | (green << 8) | blue;
}

// The colour of input pixel (x, y): `inside` says whether the decoded picture holds it. A
// change wins over a frame, so that a frame hides no change.
uint32_t DiagnosticColor(uint32_t color, bool inside, bool changed, bool framed, int x, int y) {
    if (!inside && OnDiagnosticStripe(x, y)) return kDiagnosticHatch;
    if (changed) return DiagnosticMarked(color);
    return framed ? kDiagnosticFrame : DiagnosticDimmed(color);
}

// The cells to frame, as the columns of the framed cells of each row of cells: only cells
// wholly inside `keptWidth` x `keptHeight`, each once.
class CFrameRows {
  public:
    CFrameRows(const DiagnosticFrames& frames, int keptWidth, int keptHeight)
        : m_size(frames.size) {
        if (m_size <= 0) return;
        m_columns.resize(static_cast<size_t>(keptHeight / m_size));
        for (const CellPosition& cell : frames.cells) {
            const bool inside = cell.column >= 0 && cell.row >= 0 &&
                                cell.column < keptWidth / m_size &&
                                static_cast<size_t>(cell.row) < m_columns.size();
            if (inside) m_columns[static_cast<size_t>(cell.row)].push_back(cell.column);
        }
        for (std::vector<int>& columns : m_columns) {
            std::sort(columns.begin(), columns.end());
            columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
            m_count += columns.size();
        }
    }

    uint64_t Count() const { return m_count; }

    // Sets `onFrame` to say which pixels of picture row y lie on a frame.
    void Mark(int y, std::vector<uint8_t>& onFrame) const {
        std::fill(onFrame.begin(), onFrame.end(), uint8_t{0});
        if (m_size <= 0 || static_cast<size_t>(y / m_size) >= m_columns.size()) return;
        const int offset = y % m_size;
        const bool edgeRow = offset == 0 || offset == m_size - 1;
        for (const int column : m_columns[static_cast<size_t>(y / m_size)]) {
            const size_t left = static_cast<size_t>(column) * static_cast<size_t>(m_size);
            const size_t right = left + static_cast<size_t>(m_size) - 1;
            if (edgeRow) {
                std::fill(onFrame.begin() + static_cast<ptrdiff_t>(left),
                          onFrame.begin() + static_cast<ptrdiff_t>(right) + 1, uint8_t{1});
            } else {
                onFrame[left] = onFrame[right] = 1;
            }
        }
    }

  private:
    int m_size;
    std::vector<std::vector<int>> m_columns;  // at [row of cells]
    uint64_t m_count = 0;
};

}  // namespace

uint32_t DiagnosticDimmed(uint32_t color) {
    return (color >> 1) & 0x7F7F7F;
}

// Magenta over the dimmed input, half and half, with the ranges kept clear of dimming.
uint32_t DiagnosticMarked(uint32_t color) {
    const uint32_t quarter = (color >> 2) & 0x3F3F3F;
    return Compose(0x80 + Component(quarter, 16), Component(quarter, 8),
                   0x80 + Component(quarter, 0));
}

bool OnDiagnosticStripe(int x, int y) {
    return ((x + y) / kStripeWidth) % 2 == 0;
}

Status BuildDiagnostic(const BmpImage& input, const BmpImage& decoded, CDiagnostic& diagnostic,
                       const DiagnosticFrames& frames) {
    const int width = input.Width();
    const int height = input.Height();
    Status status;
    diagnostic = {};
    diagnostic.picture = MakeColorPicture(width, height, false, status);
    if (!diagnostic.picture) return status;
    const CPixelRows inputRows(input);
    const CPixelRows decodedRows(decoded);
    const int keptWidth = std::min(width, decoded.Width());
    const int keptHeight = std::min(height, decoded.Height());
    diagnostic.cutColumns = width - keptWidth;
    diagnostic.cutRows = height - keptHeight;
    const CFrameRows frameRows(frames, keptWidth, keptHeight);
    diagnostic.framedCells = frameRows.Count();
    std::vector<uint32_t> original(static_cast<size_t>(width));
    std::vector<uint32_t> result(static_cast<size_t>(width));
    std::vector<uint8_t> onFrame(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        inputRows.ReadColors(y, original);
        decodedRows.ReadColors(y, result);
        frameRows.Mark(y, onFrame);
        for (int x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(x);
            const bool inside = x < keptWidth && y < keptHeight;
            const uint32_t color = original[i] & kRgbMask;
            const bool changed = inside && color != (result[i] & kRgbMask);
            if (changed) ++diagnostic.changedPixels;
            SetColor(*diagnostic.picture, x, y,
                     DiagnosticColor(color, inside, changed, onFrame[i] != 0, x, y));
        }
    }
    return Status::Ok();
}

}  // namespace pixmill
