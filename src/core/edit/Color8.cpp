#include "edit/Color8.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "edit/Standard24.h"
#include "picture/LargeBuffer.h"
#include "picture/PixelRows.h"

namespace pixmill {

namespace {

// The eight colours by index: green 4, red 2, blue 1, each component full or off.
constexpr uint32_t ColourOfIndex(int index) {
    return ((index & 2) != 0 ? 0xFF0000u : 0u) | ((index & 4) != 0 ? 0x00FF00u : 0u) |
           ((index & 1) != 0 ? 0x0000FFu : 0u);
}

// In the pattern tables: the pixel's own hue.
constexpr int kOwnHue = 8;

// Colour indexes for the pattern positions 0 to 3, by brightness level: greys run through
// blue and cyan to white, other hues from blue to themselves.
constexpr int kGreyPatterns[8][4] = {
    {1, 1, 1, 1}, {1, 5, 1, 1}, {1, 5, 5, 1}, {1, 5, 5, 5},
    {5, 5, 5, 5}, {7, 5, 5, 5}, {7, 5, 5, 7}, {7, 7, 7, 7},
};
constexpr int kHuePatterns[5][4] = {
    {1, 1, 1, 1},
    {1, kOwnHue, 1, 1},
    {1, kOwnHue, kOwnHue, 1},
    {1, kOwnHue, kOwnHue, kOwnHue},
    {kOwnHue, kOwnHue, kOwnHue, kOwnHue},
};

// Columns alternate; each pattern row covers two picture rows.
int PatternPosition(int x, int y) {
    return (x & 1) + 2 * ((y >> 1) & 1);
}

uint32_t Channel(uint32_t colour, int shift) {
    return (colour >> shift) & 0xFF;
}

// Each channel value times its weight, as the double products the brightness adds.
struct WeightedChannels {
    std::array<double, 256> red;
    std::array<double, 256> green;
    std::array<double, 256> blue;
};

constexpr WeightedChannels kWeighted = [] {
    WeightedChannels weighted{};
    for (int value = 0; value < 256; ++value) {
        weighted.red[static_cast<size_t>(value)] = value * 0.3;
        weighted.green[static_cast<size_t>(value)] = value * 0.59;
        weighted.blue[static_cast<size_t>(value)] = value * 0.11;
    }
    return weighted;
}();

// Brightness 0 to 255: the weighted sum in double precision, in this order, truncated.
// White gives exactly 255. The products come from the tables, the same doubles as
// multiplying here.
uint8_t Luminance(uint32_t colour) {
    return static_cast<uint8_t>(
        (kWeighted.red[Channel(colour, 16)] + kWeighted.blue[Channel(colour, 0)]) +
        kWeighted.green[Channel(colour, 8)]);
}

// The brightness of every pixel, for finding the outlines.
class CLuminancePlane {
  public:
    explicit CLuminancePlane(const BmpImage& picture)
        : m_nWidth(picture.Width()),
          m_nHeight(picture.Height()),
          m_values(PlaneBytes(m_nWidth, m_nHeight)) {
        const CPixelRows rows(picture);
        std::vector<uint32_t> colours(static_cast<size_t>(m_nWidth));
        for (int y = 0; y < m_nHeight; ++y) {
            rows.ReadColors(y, colours);
            std::transform(colours.begin(), colours.end(), m_values.begin() + Offset(0, y),
                           Luminance);
        }
    }

    // Calls paint(x) for each outline pixel x of row y. A pixel is an outline when the
    // brightest of it and its four neighbours is more than 64 brighter than it. Pixels on
    // the picture's edge have no full neighbourhood and never are.
    template <typename Paint>
    void ForEachOutline(int y, Paint paint) const {
        if (y <= 0 || y >= m_nHeight - 1) return;
        const uint8_t* above = m_values.data() + Offset(0, y - 1);
        const uint8_t* own = above + m_nWidth;
        const uint8_t* below = own + m_nWidth;
        for (int x = 1; x < m_nWidth - 1; ++x) {
            const int brightest = std::max({own[x - 1], own[x + 1], above[x], below[x]});
            if (brightest - own[x] > 64) paint(x);
        }
    }

  private:
    static std::vector<uint8_t> PlaneBytes(int width, int height) {
        const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height);
        std::vector<uint8_t> bytes;
        ReserveLarge(bytes, size);
        bytes.resize(size);
        return bytes;
    }
    std::ptrdiff_t Offset(int x, int y) const {
        return static_cast<std::ptrdiff_t>(y) * m_nWidth + x;
    }

    int m_nWidth;
    int m_nHeight;
    std::vector<uint8_t> m_values;
};

// The cells of a 2 x 2 block: 0 lower left, 1 lower right, 2 upper left, 3 upper right.
using BlockColours = std::array<uint32_t, 4>;

// For a channel's level 0 to 4, the cells where that channel is full, one bit per cell.
constexpr uint8_t kLevelCells[5] = {0b0000, 0b0001, 0b1001, 0b1011, 0b1111};

// Each channel's sum over the block (0 to 1020) gives its level: 205 per step.
BlockColours DitherBlock(const BlockColours& cells) {
    BlockColours dithered{};
    for (const int shift : {16, 8, 0}) {
        uint32_t sum = 0;
        for (const uint32_t colour : cells) {
            sum += Channel(colour, shift);
        }
        const uint8_t fullCells = kLevelCells[sum / 205];
        for (size_t cell = 0; cell < dithered.size(); ++cell) {
            dithered[cell] |= ((fullCells >> cell) & 1u) * (0xFFu << shift);
        }
    }
    return dithered;
}

// Dithers the blocks whose lower row is `lowerY` and paints the outlines of their rows.
// Both rows are read before they are written, and no other block reads them.
class CBlockDither {
  public:
    CBlockDither(BmpImage& picture, const CLuminancePlane& luminance)
        : m_picture(picture),
          m_rows(picture),
          m_luminance(luminance),
          m_nWidth(picture.Width()),
          m_lower(static_cast<size_t>(m_nWidth) + 1),  // + 1: the cell beyond an odd width
          m_upper(static_cast<size_t>(m_nWidth) + 1) {}

    void DitherRowPair(int lowerY) {
        const int upperY = lowerY - 1;  // -1 above the top row: its cells read as 0
        m_rows.ReadColors(lowerY, m_lower);
        m_rows.ReadColors(upperY, m_upper);
        uint8_t* lowerRow = m_picture.Row(lowerY);
        uint8_t* upperRow = upperY >= 0 ? m_picture.Row(upperY) : nullptr;
        for (int x = 0; x < m_nWidth; x += 2) {
            const size_t left = static_cast<size_t>(x);
            const BlockColours dithered =
                DitherBlock({m_lower[left], m_lower[left + 1], m_upper[left], m_upper[left + 1]});
            WriteCells(lowerRow, x, dithered[0], dithered[1]);
            if (upperRow != nullptr) WriteCells(upperRow, x, dithered[2], dithered[3]);
        }
        PaintOutlines(lowerY);
        if (upperY >= 0) PaintOutlines(upperY);
    }

  private:
    void WriteCells(uint8_t* row, int x, uint32_t left, uint32_t right) {
        PutColor24(row, x, left);
        if (x + 1 < m_nWidth) PutColor24(row, x + 1, right);
    }

    void PaintOutlines(int y) {
        uint8_t* row = m_picture.Row(y);
        m_luminance.ForEachOutline(y, [row](int x) { PutColor24(row, x, 0); });
    }

    BmpImage& m_picture;
    const CPixelRows m_rows;
    const CLuminancePlane& m_luminance;
    int m_nWidth;
    std::vector<uint32_t> m_lower;
    std::vector<uint32_t> m_upper;
};

}  // namespace

uint32_t PickColor8(uint32_t colour, int x, int y) {
    const int red = static_cast<int>(Channel(colour, 16));
    const int green = static_cast<int>(Channel(colour, 8));
    const int blue = static_cast<int>(Channel(colour, 0));
    const int brightest = std::max({red, green, blue});
    const int half = brightest / 2;
    const int hue = (red > half ? 2 : 0) + (green > half ? 4 : 0) + (blue > half ? 1 : 0);
    if (brightest < 2) return 0;
    const int position = PatternPosition(x, y);
    // The divisors are just above 255 / 8 and 255 / 5: 255 reaches the last row of its
    // table and never one beyond it.
    const int index = hue == 7 ? kGreyPatterns[static_cast<int>(brightest / 31.876)][position]
                               : kHuePatterns[static_cast<int>(brightest / 51.001)][position];
    return ColourOfIndex(index == kOwnHue ? hue : index);
}

Status Color8(const BmpImage& source, std::unique_ptr<BmpImage>& result) {
    return BuildStandard24(source, source.Width(), source.Height(), SourceMap{}, PickColor8,
                           result);
}

Status Dither8(const BmpImage& source, std::unique_ptr<BmpImage>& result) {
    std::unique_ptr<BmpImage> picture;
    const Status built =
        BuildStandard24(source, source.Width(), source.Height(), SourceMap{}, SameColour, picture);
    if (!built) return built;
    const CLuminancePlane luminance(*picture);
    CBlockDither blocks(*picture, luminance);
    // Blocks start at the bottom row: for an odd height the top row forms blocks of its own.
    for (int lowerY = picture->Height() - 1; lowerY >= 0; lowerY -= 2) {
        blocks.DitherRowPair(lowerY);
    }
    result = std::move(picture);
    return Status::Ok();
}

}  // namespace pixmill
