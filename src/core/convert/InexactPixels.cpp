#include "convert/InexactPixels.h"

#include <algorithm>
#include <array>
#include <vector>

#include "convert/PixelDistance.h"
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

uint32_t SquaredDistance(uint32_t a, uint32_t b) {
    uint32_t sum = 0;
    for (const int shift : {0, 8, 16}) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        sum += static_cast<uint32_t>(d * d);
    }
    return sum;
}

uint32_t ShownComponent(const PixelTarget& target, size_t component, uint32_t value) {
    // The other components at 0xFF keep the colour from dropping to 0 as a whole, which
    // an EachComponent target may store otherwise.
    const int shift = 8 * static_cast<int>(component);
    const uint32_t others = 0xFFFFFFu & ~(0xFFu << shift);
    return (ShownColor(target, others | value << shift) >> shift) & 0xFF;
}

CEachComponentDistance::CEachComponentDistance(const PixelTarget& target) : m_target(target) {
    for (size_t c = 0; c < 3; ++c) {
        for (uint32_t v = 0; v < 256; ++v) {
            const uint32_t shown = ShownComponent(target, c, v);
            const int error = static_cast<int>(v) - static_cast<int>(shown);
            m_tables[c][v] =
                static_cast<uint32_t>(error * error) | (shown == 0 ? kShowsZero << c : 0u);
        }
    }
}

CLitByAnyComponentDistance::CLitByAnyComponentDistance(const PixelTarget& target) {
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

namespace {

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

// The plain pass over the converted rows of a 24- or 32-bit picture.
template <class Distance>
InexactPixels CountInexactColors(const BmpImage& picture, const ConvertedRows& rows,
                                 const Distance& distance) {
    InexactPixels inexact;
    const size_t width = static_cast<size_t>(picture.Width());
    const bool threeBytes = picture.BitCount() == 24;
    ForEachRowInMemoryOrder(picture, rows, [&](const uint8_t* row) {
        inexact.Add(threeBytes ? CountRowPixels<3>(row, 0, width, distance)
                               : CountRowPixels<4>(row, 0, width, distance));
    });
    return inexact;
}

// The vector pass that counts pictures for a target of this shape (Plain: none).
PixelPass VectorPassFor(PixelPass asked, const std::optional<VectorShape>& shape) {
    if (asked == PixelPass::Plain || !shape) return PixelPass::Plain;
    const bool any = asked == PixelPass::Fastest;
    if ((any || asked == PixelPass::Avx512) && CpuRunsAvx512() && Avx512TakesShape(*shape)) {
        return PixelPass::Avx512;
    }
    if ((any || asked == PixelPass::Avx2) && CpuRunsAvx2()) return PixelPass::Avx2;
    return PixelPass::Plain;
}

template <class Distance>
InexactPixels CountInexactColors(const BmpImage& picture, const PixelTarget& target,
                                 const ConvertedRows& rows, PixelPass asked) {
    const Distance distance(target);
    const std::optional<VectorShape> shape =
        asked == PixelPass::Plain ? std::nullopt : FindVectorShape(target);
    switch (VectorPassFor(asked, shape)) {
        case PixelPass::Avx512:
            return CountInexactColorsAvx512(picture, rows, *shape, distance);
        case PixelPass::Avx2:
            return CountInexactColorsAvx2(picture, rows, *shape, distance);
        case PixelPass::Plain:
        case PixelPass::Fastest:
            break;
    }
    return CountInexactColors(picture, rows, distance);
}

// Component c's shown value for each value v, as the plain pass's tables hold it.
using ComponentValues = std::array<std::array<uint16_t, 256>, 3>;

ComponentValues ShownComponents(const PixelTarget& target) {
    ComponentValues shown{};
    for (size_t c = 0; c < 3; ++c) {
        for (uint32_t v = 0; v < 256; ++v) {
            shown[c][v] = static_cast<uint16_t>(ShownComponent(target, c, v));
        }
    }
    return shown;
}

// Keeping the top k bits and repeating them below: ((v & keep) * multiplier) >> 8, where
// the multiplier repeats the kept bits every k places and puts the top one at bit 15.
bool FindWidened(const std::array<uint16_t, 256>& shown, uint16_t& keep, uint16_t& multiplier) {
    for (int k = 1; k <= 8; ++k) {
        const uint32_t kept = (0xFFu << (8 - k)) & 0xFF;
        uint32_t repeat = 0;
        int copies = 0;
        for (int place = 0; place < 8; place += k, ++copies) {
            repeat |= 1u << place;
        }
        const uint32_t wide = (repeat << 8) >> (k * (copies - 1));
        bool matches = true;
        for (uint32_t v = 0; v < 256 && matches; ++v) {
            matches = (((v & kept) * wide) & 0xFFFF) >> 8 == shown[v];
        }
        if (matches) {
            keep = static_cast<uint16_t>(kept);
            multiplier = static_cast<uint16_t>(wide);
            return true;
        }
    }
    return false;
}

// `low` below `first`, `high` from it on (first 256: always low).
bool FindThreshold(const std::array<uint16_t, 256>& values, uint16_t& first, uint16_t& low,
                   uint16_t& high) {
    low = values[0];
    first = 256;
    for (uint16_t v = 0; v < 256; ++v) {
        if (values[v] != low) {
            first = v;
            break;
        }
    }
    high = first < 256 ? values[first] : low;
    for (uint32_t v = first; v < 256; ++v) {
        if (values[v] != high) return false;
    }
    return true;
}

// How the 24-bit colours other than 0 whose components all show 0 show: told from every
// such colour when they are few enough (the 65536 of TinyScreen 256 take 0.13 ms),
// else asked per pixel. Most such colours share one value, so the colour that value shows
// is asked only where the value differs.
struct DarkColors {
    VectorShape::Dark dark = VectorShape::Dark::Ask;
    uint32_t color = 0;
};

DarkColors FindDarkColors(const PixelTarget& target, const ComponentValues& shown) {
    constexpr size_t kMostColorsTried = 65536;
    std::array<std::vector<uint32_t>, 3> zeroValues;
    size_t colors = 1;
    for (size_t c = 0; c < 3; ++c) {
        for (uint32_t v = 0; v < 256; ++v) {
            if (shown[c][v] == 0) zeroValues[c].push_back(v << (8 * c));
        }
        colors *= zeroValues[c].size();
        if (colors > kMostColorsTried) return {};
    }
    std::optional<uint32_t> darkValue;
    uint32_t dark = 0;
    for (const uint32_t blue : zeroValues[0]) {
        for (const uint32_t green : zeroValues[1]) {
            for (const uint32_t red : zeroValues[2]) {
                const uint32_t color = blue | green | red;
                if (color == 0) continue;
                const uint32_t value = target.toValue(color);
                if (!darkValue) {
                    darkValue = value;
                    dark = target.toColor(value) & 0xFFFFFF;
                } else if (value != *darkValue && ShownColor(target, color) != dark) {
                    return {};
                }
            }
        }
    }
    return {dark == 0 ? VectorShape::Dark::Black : VectorShape::Dark::Alike, dark};
}

// Widened or threshold components, from the shown values alone.
std::optional<VectorShape> FindComponentShape(const ComponentValues& shown) {
    VectorShape widened{.kind = VectorShape::Kind::Widened};
    bool allWidened = true;
    for (size_t c = 0; c < 3 && allWidened; ++c) {
        allWidened = FindWidened(shown[c], widened.keep[c], widened.multiplier[c]);
    }
    if (allWidened) return widened;
    VectorShape threshold{.kind = VectorShape::Kind::Threshold};
    for (size_t c = 0; c < 3; ++c) {
        if (!FindThreshold(shown[c], threshold.first[c], threshold.low[c], threshold.high[c])) {
            return std::nullopt;
        }
    }
    return threshold;
}

// The dark colours are tried only for a target the vector pass computes.
std::optional<VectorShape> FindEachComponentShape(const PixelTarget& target) {
    const ComponentValues shown = ShownComponents(target);
    std::optional<VectorShape> shape = FindComponentShape(shown);
    if (!shape) return std::nullopt;
    const DarkColors dark = FindDarkColors(target, shown);
    shape->dark = dark.dark;
    shape->darkColor = dark.color;
    return shape;
}

std::optional<VectorShape> FindLitShape(const PixelTarget& target) {
    const uint32_t unlit = target.toColor(0) & 0xFFFFFF;
    const uint32_t lit = target.toColor(1) & 0xFFFFFF;
    VectorShape shape{.kind = VectorShape::Kind::Lit};
    for (size_t c = 0; c < 3; ++c) {
        const int shift = 8 * static_cast<int>(c);
        std::array<uint16_t, 256> lights{};
        for (uint32_t v = 0; v < 256; ++v) {
            lights[v] = target.toValue(v << shift) != 0 ? 1 : 0;
        }
        uint16_t low = 0;
        uint16_t high = 0;
        if (!FindThreshold(lights, shape.first[c], low, high)) return std::nullopt;
        if (low != 0) return std::nullopt;  // lit already at 0: not a threshold upwards
        shape.low[c] = static_cast<uint16_t>((unlit >> shift) & 0xFF);
        shape.high[c] = static_cast<uint16_t>((lit >> shift) & 0xFF);
    }
    return shape;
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

std::optional<VectorShape> FindVectorShape(const PixelTarget& target) {
    return target.rule == PixelTarget::Rule::EachComponent ? FindEachComponentShape(target)
                                                           : FindLitShape(target);
}

InexactPixels CountInexactPixels(const BmpImage& picture, const PixelTarget& target,
                                 const ConvertedRows& rows, PixelPass pass) {
    if (picture.BitCount() <= 8) return CountInexactIndexes(picture, target, rows);
    if (picture.BitCount() != 24 && picture.BitCount() != 32) {
        // Other depths (16 bits) read as colour 0 throughout.
        InexactPixels inexact;
        inexact.Add(SquaredDistance(0, ShownColor(target, 0)),
                    static_cast<uint64_t>(picture.Width()) * ConvertedRowCount(picture, rows));
        return inexact;
    }
    if (pass != PixelPass::Plain && StoresEveryColor(target)) return {};
    if (target.rule == PixelTarget::Rule::EachComponent) {
        return CountInexactColors<CEachComponentDistance>(picture, target, rows, pass);
    }
    return CountInexactColors<CLitByAnyComponentDistance>(picture, target, rows, pass);
}

bool CpuRuns(PixelPass pass) {
    switch (pass) {
        case PixelPass::Avx2:
            return CpuRunsAvx2();
        case PixelPass::Avx512:
            return CpuRunsAvx512();
        case PixelPass::Plain:
        case PixelPass::Fastest:
            break;
    }
    return true;
}

PixelPass PassTaken(const BmpImage& picture, const PixelTarget& target, PixelPass asked) {
    if (picture.BitCount() != 24 && picture.BitCount() != 32) return PixelPass::Plain;
    return VectorPassFor(asked, FindVectorShape(target));
}

}  // namespace pixmill
