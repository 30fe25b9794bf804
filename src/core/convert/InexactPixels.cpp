#include "convert/InexactPixels.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "picture/DibAccess.h"

namespace pixmill {

bool ConvertedRows::Keeps(int y) const {
    if (keptRows.empty()) return true;
    return std::find(keptRows.begin(), keptRows.end(), y % period) != keptRows.end();
}

void InexactPixels::Add(uint32_t squared, uint64_t count) {
    if (squared == 0 || count == 0) return;
    pixels += count;
    largestSquared = std::max(largestSquared, squared);
}

void InexactPixels::Add(const InexactPixels& other) {
    pixels += other.pixels;
    largestSquared = std::max(largestSquared, other.largestSquared);
}

namespace {

uint32_t SquaredDistance(uint32_t a, uint32_t b) {
    uint32_t sum = 0;
    for (const int shift : {0, 8, 16}) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        sum += static_cast<uint32_t>(d * d);
    }
    return sum;
}

uint32_t ShownColor(const PixelTarget& target, uint32_t color) {
    return target.toColor(target.toValue(color)) & 0xFFFFFF;
}

// How an EachComponent target shows `value` in component `component` (0 blue, 1 green,
// 2 red) when the colour as a whole does not drop to 0.
uint32_t ShownComponent(const PixelTarget& target, size_t component, uint32_t value) {
    // The other components at 0xFF keep the colour from dropping to 0 as a whole, which
    // an EachComponent target may store otherwise.
    const int shift = 8 * static_cast<int>(component);
    const uint32_t others = 0xFFFFFFu & ~(0xFFu << shift);
    return (ShownColor(target, others | value << shift) >> shift) & 0xFF;
}

// The converted rows of a picture in the order they lie in memory (bottom-up), so that
// reading them runs straight through the block; counts do not depend on the order.
template <class RowProc>
void ForEachRowInMemoryOrder(const BmpImage& picture, const ConvertedRows& rows, RowProc proc) {
    for (int y = picture.Height() - 1; y >= 0; --y) {
        if (rows.Keeps(y)) proc(picture.Row(y));
    }
}

// The squared change of a pixel under an EachComponent target, from one table per
// component (blue, green, red): the component's squared error in the low bits, and a flag
// at bit 24 + c when the component shows as 0. The three entries add up without carries.
class CEachComponentDistance {
  public:
    explicit CEachComponentDistance(const PixelTarget& target) : m_target(target) {
        for (size_t c = 0; c < 3; ++c) {
            for (uint32_t v = 0; v < 256; ++v) {
                const uint32_t shown = ShownComponent(target, c, v);
                const int error = static_cast<int>(v) - static_cast<int>(shown);
                m_tables[c][v] =
                    static_cast<uint32_t>(error * error) | (shown == 0 ? kShowsZero << c : 0u);
            }
        }
    }

    // `pixel` holds blue, green, red (and, at 32 bits, the fourth byte of the word).
    template <size_t kBytes>
    uint32_t operator()(const uint8_t* pixel) const {
        const uint32_t sum = m_tables[0][pixel[0]] + m_tables[1][pixel[1]] + m_tables[2][pixel[2]];
        if ((sum >> 24) != kAllShowZero) return sum & kErrorBits;
        uint32_t color = pixel[0] | uint32_t{pixel[1]} << 8 | uint32_t{pixel[2]} << 16;
        if constexpr (kBytes == 4) color |= uint32_t{pixel[3]} << 24;
        return color == 0 ? 0 : SquaredDistance(color, ShownColor(m_target, color));
    }

  private:
    static constexpr uint32_t kShowsZero = 1u << 24;
    static constexpr uint32_t kAllShowZero = 7;
    static constexpr uint32_t kErrorBits = 0xFFFFFF;
    const PixelTarget& m_target;
    std::array<std::array<uint32_t, 256>, 3> m_tables{};
};

// The squared change of a pixel under a LitByAnyComponent target, from one table per
// component holding its squared distance to the unlit colour (bits 0-19), to the lit
// colour (bits 20-39) and whether it lights the pixel (bit 40 up).
class CLitByAnyComponentDistance {
  public:
    explicit CLitByAnyComponentDistance(const PixelTarget& target) {
        const uint32_t unlit = target.toColor(0) & 0xFFFFFF;
        const uint32_t lit = target.toColor(1) & 0xFFFFFF;
        for (size_t c = 0; c < 3; ++c) {
            const int shift = 8 * static_cast<int>(c);
            for (uint32_t v = 0; v < 256; ++v) {
                const uint64_t toUnlit = SquaredDistance(v << shift, unlit & (0xFFu << shift));
                const uint64_t toLit = SquaredDistance(v << shift, lit & (0xFFu << shift));
                const uint64_t lights = target.toValue(v << shift) != 0 ? 1 : 0;
                m_tables[c][v] = toUnlit | toLit << kLitShift | lights << kLightsShift;
            }
        }
    }

    template <size_t kBytes>
    uint32_t operator()(const uint8_t* pixel) const {
        const uint64_t sum = m_tables[0][pixel[0]] + m_tables[1][pixel[1]] + m_tables[2][pixel[2]];
        const uint64_t distance = (sum >> kLightsShift) != 0 ? sum >> kLitShift : sum;
        return static_cast<uint32_t>(distance & kDistanceBits);
    }

  private:
    static constexpr int kLitShift = 20;
    static constexpr int kLightsShift = 40;
    static constexpr uint64_t kDistanceBits = (uint64_t{1} << kLitShift) - 1;
    std::array<std::array<uint64_t, 256>, 3> m_tables{};
};

// The pixels of one row of `kBytes`-byte pixels.
template <size_t kBytes, class Distance>
InexactPixels CountRowPixels(const uint8_t* row, size_t width, const Distance& distance) {
    uint64_t pixels = 0;
    uint32_t largest = 0;
    const uint8_t* pixel = row;
    for (size_t x = 0; x < width; ++x, pixel += kBytes) {
        const uint32_t squared = distance.template operator()<kBytes>(pixel);
        pixels += squared != 0 ? 1 : 0;
        largest = std::max(largest, squared);
    }
    return {pixels, largest};
}

// How many pixels use each colour-table index (zeros for pictures without a table).
using IndexCounts = std::array<uint64_t, 256>;

// Counts every byte value of the rows' whole bytes (in four tables taken in turn, so that
// runs of one byte do not wait on each other), then splits each value into the indexes of
// its pixels, leftmost in the high bits; the pixels of a last partial byte one by one.
IndexCounts CountIndexes(const BmpImage& picture, const ConvertedRows& rows) {
    IndexCounts counts{};
    const int bits = picture.BitCount();
    if (bits > 8 || 8 % bits != 0) return counts;
    const int perByte = 8 / bits;
    const uint32_t mask = (1u << bits) - 1;
    const size_t width = static_cast<size_t>(picture.Width());
    const size_t wholeBytes = width / static_cast<size_t>(perByte);
    const int partialPixels = static_cast<int>(width % static_cast<size_t>(perByte));
    std::array<IndexCounts, 4> byteCounts{};
    ForEachRowInMemoryOrder(picture, rows, [&](const uint8_t* row) {
        size_t i = 0;
        for (; i + 4 <= wholeBytes; i += 4) {
            ++byteCounts[0][row[i]];
            ++byteCounts[1][row[i + 1]];
            ++byteCounts[2][row[i + 2]];
            ++byteCounts[3][row[i + 3]];
        }
        for (; i < wholeBytes; ++i) {
            ++byteCounts[0][row[i]];
        }
        for (int k = 0; k < partialPixels; ++k) {
            ++counts[(row[wholeBytes] >> (8 - bits * (k + 1))) & mask];
        }
    });
    for (size_t value = 0; value < 256; ++value) {
        const uint64_t bytes = byteCounts[0][value] + byteCounts[1][value] + byteCounts[2][value] +
                               byteCounts[3][value];
        if (bytes == 0) continue;
        for (int k = 0; k < perByte; ++k) {
            counts[(value >> (8 - bits * (k + 1))) & mask] += bytes;
        }
    }
    return counts;
}

// Pictures with a colour table: each table colour once, weighed by its pixels. An index
// beyond the table reads as black, as the converters read it.
InexactPixels CountInexactIndexes(const BmpImage& picture, const PixelTarget& target,
                                  const ConvertedRows& rows) {
    InexactPixels inexact;
    const IndexCounts counts = CountIndexes(picture, rows);
    CDibAccess dib;
    dib.Attach(&picture);
    for (size_t index = 0; index < counts.size(); ++index) {
        if (counts[index] == 0) continue;
        const int i = static_cast<int>(index);
        const uint32_t color = i < dib.GetColorCount() ? dib.GetPaletteColor(i) & 0xFFFFFF : 0;
        inexact.Add(SquaredDistance(color, ShownColor(target, color)), counts[index]);
    }
    return inexact;
}

uint64_t ConvertedRowCount(const BmpImage& picture, const ConvertedRows& rows) {
    uint64_t count = 0;
    for (int y = 0; y < picture.Height(); ++y) {
        count += rows.Keeps(y) ? 1 : 0;
    }
    return count;
}

// The converted rows of a 24- or 32-bit picture, a table lookup per component and pixel.
template <class Distance>
InexactPixels CountInexactColors(const BmpImage& picture, const ConvertedRows& rows,
                                 const Distance& distance) {
    InexactPixels inexact;
    const size_t width = static_cast<size_t>(picture.Width());
    const bool threeBytes = picture.BitCount() == 24;
    ForEachRowInMemoryOrder(picture, rows, [&](const uint8_t* row) {
        inexact.Add(threeBytes ? CountRowPixels<3>(row, width, distance)
                               : CountRowPixels<4>(row, width, distance));
    });
    return inexact;
}

// A target that gives every colour back as it was, whatever the fourth byte of a 32-bit
// pixel holds, changes no pixel: there is nothing to count.
bool StoresEveryColor(const PixelTarget& target) {
    if (target.rule != PixelTarget::Rule::EachComponent) return false;
    for (size_t c = 0; c < 3; ++c) {
        for (uint32_t v = 0; v < 256; ++v) {
            if (ShownComponent(target, c, v) != v) return false;
        }
    }
    // Only colour 0 (with any fourth byte) has every component shown as 0.
    for (uint32_t fourth = 0; fourth < 256; ++fourth) {
        if (ShownColor(target, fourth << 24) != 0) return false;
    }
    return true;
}

}  // namespace

InexactPixels CountInexactPixels(const BmpImage& picture, const PixelTarget& target,
                                 const ConvertedRows& rows) {
    if (picture.BitCount() <= 8) return CountInexactIndexes(picture, target, rows);
    if (picture.BitCount() != 24 && picture.BitCount() != 32) {
        // Other depths (16 bits) read as colour 0 throughout.
        InexactPixels inexact;
        inexact.Add(SquaredDistance(0, ShownColor(target, 0)),
                    static_cast<uint64_t>(picture.Width()) * ConvertedRowCount(picture, rows));
        return inexact;
    }
    if (StoresEveryColor(target)) return {};
    if (target.rule == PixelTarget::Rule::EachComponent) {
        return CountInexactColors(picture, rows, CEachComponentDistance(target));
    }
    return CountInexactColors(picture, rows, CLitByAnyComponentDistance(target));
}

}  // namespace pixmill
