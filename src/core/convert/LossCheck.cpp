#include "convert/LossCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "doc/DibAccess.h"

namespace pixmill {

namespace {

std::string Plural(uint64_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

double Distance(uint32_t a, uint32_t b) {
    double sum = 0;
    for (const int shift : {0, 8, 16}) {
        const double d = static_cast<double>((a >> shift) & 0xFF) - ((b >> shift) & 0xFF);
        sum += d * d;
    }
    return std::sqrt(sum);
}

uint32_t SquaredDistance(uint32_t a, uint32_t b) {
    uint32_t sum = 0;
    for (const int shift : {0, 8, 16}) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        sum += static_cast<uint32_t>(d * d);
    }
    return sum;
}

// The rows of a picture in the order they lie in memory (bottom-up), so that reading
// them runs straight through the block; counts do not depend on the order.
template <class RowProc>
void ForEachRowInMemoryOrder(const BmpImage& picture, RowProc proc) {
    for (int y = picture.Height() - 1; y >= 0; --y) {
        proc(picture.Row(y));
    }
}

// Pixels whose colour the target changes, and the largest change (squared, so that the
// pass over the pixels takes no square roots).
struct InexactPixels {
    uint64_t pixels = 0;
    uint32_t largestSquared = 0;

    void Add(uint32_t squared, uint64_t count) {
        if (squared == 0 || count == 0) return;
        pixels += count;
        largestSquared = std::max(largestSquared, squared);
    }
};

// How many pixels use each colour-table index (zeros for pictures without a table).
using IndexCounts = std::array<uint64_t, 256>;

// Counts every byte value of the rows' whole bytes (in four tables taken in turn, so that
// runs of one byte do not wait on each other), then splits each value into the indexes of
// its pixels, leftmost in the high bits; the pixels of a last partial byte one by one.
IndexCounts CountIndexes(const BmpImage& picture) {
    IndexCounts counts{};
    const int bits = picture.BitCount();
    if (bits > 8 || 8 % bits != 0) return counts;
    const int perByte = 8 / bits;
    const uint32_t mask = (1u << bits) - 1;
    const size_t width = static_cast<size_t>(picture.Width());
    const size_t wholeBytes = width / static_cast<size_t>(perByte);
    const int partialPixels = static_cast<int>(width % static_cast<size_t>(perByte));
    std::array<IndexCounts, 4> byteCounts{};
    ForEachRowInMemoryOrder(picture, [&](const uint8_t* row) {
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

// `value` in every field of `bits` bits of a 64-bit word.
constexpr uint64_t EveryField(uint64_t value, int bits) {
    uint64_t word = 0;
    for (int shift = 0; shift < 64; shift += bits) {
        word |= value << shift;
    }
    return word;
}

// Pixels of `kBits` bits (1, 2, 4 or 8) whose index is 2^indexBits or more, eight bytes at
// a time: the index bits from indexBits up are kept and ORed down into each pixel's lowest
// bit, and those bits counted a byte at a time in a word of byte counters.
template <int kBits>
uint64_t CountIndexesFrom(const BmpImage& picture, int indexBits) {
    constexpr uint64_t kPixelMask = (1u << kBits) - 1;
    constexpr uint64_t kLowestBits = EveryField(1, kBits);
    constexpr uint64_t kBytes = EveryField(0xFF, 8);
    constexpr int kPerByte = 8 / kBits;
    // Words of byte counters are added up before a byte could pass 255.
    constexpr size_t kWordsPerFlush = 255 / kPerByte;
    const uint64_t high = EveryField(kPixelMask & ~((uint64_t{1} << indexBits) - 1), kBits);
    const size_t width = static_cast<size_t>(picture.Width());
    const size_t wholeBytes = width / kPerByte;
    const size_t words = wholeBytes / 8;
    uint64_t count = 0;
    const auto addBytes = [&count](uint64_t counters) {
        const uint64_t pairs =
            (counters & EveryField(0xFF, 16)) + (counters >> 8 & EveryField(0xFF, 16));
        count += (pairs * EveryField(1, 16)) >> 48;
    };
    ForEachRowInMemoryOrder(picture, [&](const uint8_t* row) {
        uint64_t counters = 0;
        for (size_t w = 0; w < words; ++w) {
            uint64_t x = 0;
            std::memcpy(&x, row + 8 * w, 8);
            x &= high;
            for (int shift = kBits / 2; shift > 0; shift /= 2) {
                x |= x >> shift;
            }
            x &= kLowestBits;
            // Set bits per byte: at most kPerByte.
            if constexpr (kBits <= 2)
                x = (x & EveryField(0x33, 8)) + (x >> 2 & EveryField(0x33, 8));
            if constexpr (kBits <= 4) x = (x + (x >> 4)) & EveryField(0x0F, 8);
            counters += x & kBytes;
            if ((w + 1) % kWordsPerFlush == 0) {
                addBytes(counters);
                counters = 0;
            }
        }
        addBytes(counters);
        for (size_t x = words * 8 * kPerByte; x < width; ++x) {
            const int shift = 8 - kBits * static_cast<int>(x % kPerByte + 1);
            count += ((row[x / kPerByte] >> shift) & kPixelMask) >> indexBits != 0 ? 1 : 0;
        }
    });
    return count;
}

uint32_t ShownColor(const PixelTarget& target, uint32_t color) {
    return target.toColor(target.toValue(color)) & 0xFFFFFF;
}

// Pictures with a colour table: each table colour once, weighed by its pixels. An index
// beyond the table reads as black, as the converters read it.
InexactPixels CountInexactIndexes(const BmpImage& picture, const PixelTarget& target) {
    InexactPixels inexact;
    const IndexCounts counts = CountIndexes(picture);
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

// The squared change of a pixel under an EachComponent target, from one table per
// component (blue, green, red): the component's squared error in the low bits, and a flag
// at bit 24 + c when the component shows as 0. The three entries add up without carries.
class CEachComponentDistance {
  public:
    explicit CEachComponentDistance(const PixelTarget& target) : m_target(target) {
        for (size_t c = 0; c < 3; ++c) {
            const int shift = 8 * static_cast<int>(c);
            for (uint32_t v = 0; v < 256; ++v) {
                const uint32_t shown = (ShownColor(target, v << shift) >> shift) & 0xFF;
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

// One pass over the pixels of a 24- or 32-bit picture, `kBytes` bytes each.
template <size_t kBytes, class Distance>
InexactPixels CountInexactColors(const BmpImage& picture, const Distance& distance) {
    InexactPixels inexact;
    const size_t width = static_cast<size_t>(picture.Width());
    ForEachRowInMemoryOrder(picture, [&](const uint8_t* row) {
        const uint8_t* pixel = row;
        uint64_t pixels = 0;
        uint32_t largest = 0;
        for (size_t x = 0; x < width; ++x, pixel += kBytes) {
            const uint32_t squared = distance.template operator()<kBytes>(pixel);
            pixels += squared != 0 ? 1 : 0;
            largest = std::max(largest, squared);
        }
        inexact.pixels += pixels;
        inexact.largestSquared = std::max(inexact.largestSquared, largest);
    });
    return inexact;
}

template <class Distance>
InexactPixels CountInexactColors(const BmpImage& picture, const Distance& distance) {
    if (picture.BitCount() == 24) return CountInexactColors<3>(picture, distance);
    return CountInexactColors<4>(picture, distance);
}

InexactPixels CountInexactPixels(const BmpImage& picture, const PixelTarget& target) {
    if (picture.BitCount() <= 8) return CountInexactIndexes(picture, target);
    if (picture.BitCount() != 24 && picture.BitCount() != 32) {
        // Other depths (16 bits) read as colour 0 throughout.
        InexactPixels inexact;
        inexact.Add(
            SquaredDistance(0, ShownColor(target, 0)),
            static_cast<uint64_t>(picture.Width()) * static_cast<uint64_t>(picture.Height()));
        return inexact;
    }
    if (target.rule == PixelTarget::Rule::EachComponent) {
        return CountInexactColors(picture, CEachComponentDistance(target));
    }
    return CountInexactColors(picture, CLitByAnyComponentDistance(target));
}

std::string ListOfNumbers(std::span<const int> numbers) {
    std::string text;
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) text += (i + 1 == numbers.size()) ? " and " : ", ";
        text += std::to_string(numbers[i]);
    }
    return text;
}

}  // namespace

CLossReport CheckLoss(const CLossInput& input) {
    CLossReport report;
    if (input.format.checkLoss != nullptr) input.format.checkLoss(input, report);
    return report;
}

void ReportPartialCells(const CLossInput& input, int cellWidth, int cellHeight,
                        CLossReport& report) {
    const int width = input.picture.Width();
    const int height = input.picture.Height();
    if (width >= cellWidth && width % cellWidth != 0) {
        const auto columns = static_cast<uint64_t>(width % cellWidth);
        report.Add("the last " + Plural(columns, "column is", "columns are") +
                   " not converted: width " + std::to_string(width) + " is not a multiple of " +
                   std::to_string(cellWidth));
    }
    if (height >= cellHeight && height % cellHeight != 0) {
        const auto rows = static_cast<uint64_t>(height % cellHeight);
        report.Add("the last " + Plural(rows, "row is", "rows are") + " not converted: height " +
                   std::to_string(height) + " is not a multiple of " + std::to_string(cellHeight));
    }
}

void ReportIndexesAbove(const CLossInput& input, int bits, CLossReport& report) {
    // A picture's indexes reach no further than its depth.
    uint64_t pixels = 0;
    switch (input.picture.BitCount()) {
        case 2:
            pixels = bits < 2 ? CountIndexesFrom<2>(input.picture, bits) : 0;
            break;
        case 4:
            pixels = bits < 4 ? CountIndexesFrom<4>(input.picture, bits) : 0;
            break;
        case 8:
            pixels = bits < 8 ? CountIndexesFrom<8>(input.picture, bits) : 0;
            break;
        default:
            break;  // 1-bit pictures fit every target, others have no indexes
    }
    if (pixels == 0) return;
    const size_t limit = size_t{1} << bits;
    report.Add(Plural(pixels, "pixel uses a colour index", "pixels use colour indexes") +
               " above " + std::to_string(limit - 1) + ", which " +
               std::string(input.format.listText) + " stores in " + std::to_string(bits) +
               (bits == 1 ? " bit" : " bits"));
}

void ReportColorTableSize(const CLossInput& input, int bits, CLossReport& report) {
    const int colors = input.picture.ColorCount();
    if (colors <= (1 << bits)) return;
    report.Add("the picture has " + std::to_string(colors) + " colours; " +
               std::string(input.format.listText) + " keeps the low " + std::to_string(bits) +
               " bits of each index");
}

void ReportInexactColors(std::string_view paletteName, const std::vector<uint32_t>& colors,
                         const std::vector<uint32_t>& matched, CLossReport& report) {
    uint64_t inexact = 0;
    double largest = 0;
    for (size_t i = 0; i < colors.size() && i < matched.size(); ++i) {
        if ((colors[i] & 0xFFFFFF) == (matched[i] & 0xFFFFFF)) continue;
        ++inexact;
        largest = std::max(largest, Distance(colors[i], matched[i]));
    }
    if (inexact == 0) return;
    report.Add(
        std::to_string(inexact) + " of the picture's colours " + (inexact == 1 ? "has" : "have") +
        " no exact match in the " + std::string(paletteName) +
        " (largest difference: " + std::to_string(static_cast<long>(std::lround(largest))) + ")");
}

void ReportInexactPixels(const CLossInput& input, const PixelTarget& target, CLossReport& report) {
    const InexactPixels inexact = CountInexactPixels(input.picture, target);
    if (inexact.pixels == 0) return;
    const std::string what =
        target.colorsName.empty()
            ? Plural(inexact.pixels, "pixel has a colour", "pixels have colours") + " that " +
                  std::string(input.format.listText) + " does not store exactly"
            : Plural(inexact.pixels, "pixel has", "pixels have") + " no exact match in the " +
                  std::string(target.colorsName) + " of " + std::string(input.format.listText);
    report.Add(what + " (largest difference: " +
               std::to_string(std::lround(std::sqrt(static_cast<double>(inexact.largestSquared)))) +
               ")");
}

void ReportSkippedRows(const CLossInput& input, std::span<const int> keptRows, int period,
                       CLossReport& report) {
    const int height = input.picture.Height();
    uint64_t skipped = 0;
    for (int y = 0; y < height; ++y) {
        if (std::find(keptRows.begin(), keptRows.end(), y % period) == keptRows.end()) ++skipped;
    }
    if (skipped == 0) return;
    report.Add(Plural(skipped, "row is", "rows are") +
               " not converted: " + std::string(input.format.listText) + " keeps rows " +
               ListOfNumbers(keptRows) + " of every " + std::to_string(period));
}

}  // namespace pixmill
