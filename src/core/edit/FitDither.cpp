#include "edit/FitDither.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pixmill {

namespace {

constexpr size_t kCacheSize = 4096;
// Columns of error kept left and right of the picture, so that no spread needs a test.
constexpr size_t kMargin = 2;
// Grids with at least this many levels a component have steps near the eye's threshold: a
// flat area keeps its grid rounding rather than a dither between two neighbouring levels.
// On coarser grids the dither is what gives the colour.
constexpr int kFineLevels = 32;

int MatrixSize(DitherMode mode) {
    switch (mode) {
        case DitherMode::Bayer2:
            return 2;
        case DitherMode::Bayer4:
            return 4;
        case DitherMode::Bayer8:
            return 8;
        default:
            return 1;
    }
}

bool IsOrdered(DitherMode mode) {
    return MatrixSize(mode) > 1;
}

bool IsDiffused(DitherMode mode) {
    return mode == DitherMode::Floyd || mode == DitherMode::Atkinson;
}

// Bayer index matrix of size n (a power of 2) as thresholds (index + 0.5) / n^2, row by row.
std::vector<float> BayerThresholds(int n) {
    std::vector<int> m{0};
    for (int size = 1; size < n; size *= 2) {
        std::vector<int> next(static_cast<size_t>(4 * size * size));
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const int v = 4 * m[static_cast<size_t>(y * size + x)];
                const int w = 2 * size;
                next[static_cast<size_t>(y * w + x)] = v;
                next[static_cast<size_t>(y * w + x + size)] = v + 2;
                next[static_cast<size_t>((y + size) * w + x)] = v + 3;
                next[static_cast<size_t>((y + size) * w + x + size)] = v + 1;
            }
        }
        m = std::move(next);
    }
    std::vector<float> thresholds;
    for (const int v : m) {
        thresholds.push_back((static_cast<float>(v) + 0.5f) / static_cast<float>(n * n));
    }
    return thresholds;
}

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

LinearRgb Add(const LinearRgb& x, const LinearRgb& y, float k = 1) {
    return {x.r + k * y.r, x.g + k * y.g, x.b + k * y.b};
}

LinearRgb Minus(const LinearRgb& x, const LinearRgb& y) {
    return {x.r - y.r, x.g - y.g, x.b - y.b};
}

float Dot(const LinearRgb& x, const LinearRgb& y) {
    return x.r * y.r + x.g * y.g + x.b * y.b;
}

LinearRgb Clamp(const LinearRgb& error, float most) {
    return {std::clamp(error.r, -most, most), std::clamp(error.g, -most, most),
            std::clamp(error.b, -most, most)};
}

float LargestComponentGap(const LinearRgb& x, const LinearRgb& y) {
    return std::max({std::abs(x.r - y.r), std::abs(x.g - y.g), std::abs(x.b - y.b)});
}

// The error a pixel may pass on: the widest gap between a colour and its nearest neighbour
// (by the largest component difference). A wider error only scatters speckles, which
// look worse than the colour it would keep; within it the average light is kept, so a flat
// colour between two colours still comes out at its own average.
float MostErrorOf(std::span<const FitColor> palette) {
    float most = 0;
    for (size_t i = 0; i < palette.size(); ++i) {
        float nearest = 1;
        for (size_t j = 0; j < palette.size(); ++j) {
            if (j != i) {
                nearest =
                    std::min(nearest, LargestComponentGap(palette[i].linear, palette[j].linear));
            }
        }
        most = std::max(most, nearest);
    }
    return palette.size() > 1 ? most : 1.0f;
}

// For each colour, the distance (in linear light) to its nearest other colour; infinite
// for a colour alone.
std::vector<float> ReachOf(std::span<const FitColor> palette, std::span<const FitColor> others) {
    std::vector<float> reach;
    for (const FitColor& color : palette) {
        float nearest = std::numeric_limits<float>::infinity();
        for (const FitColor& other : others) {
            const LinearRgb d = Minus(other.linear, color.linear);
            const float distance = std::sqrt(Dot(d, d));
            if (distance > 0) nearest = std::min(nearest, distance);
        }
        reach.push_back(nearest);
    }
    return reach;
}

// Where the error of a pixel goes: columns ahead (in the direction of the row's walk) and
// rows down, with its share.
struct Spread {
    int ahead;
    int down;
    float share;
};
constexpr Spread kFloyd[] = {
    {1, 0, 7.0f / 16}, {-1, 1, 3.0f / 16}, {0, 1, 5.0f / 16}, {1, 1, 1.0f / 16}};
constexpr Spread kAtkinson[] = {{1, 0, 1.0f / 8}, {2, 0, 1.0f / 8}, {-1, 1, 1.0f / 8},
                                {0, 1, 1.0f / 8}, {1, 1, 1.0f / 8}, {0, 2, 1.0f / 8}};

}  // namespace

CRowFitter::CRowFitter(DitherMode mode, int strengthPercent, std::span<const FitColor> palette,
                       int transparentIndex, const ComponentBits& grid, int width)
    : m_mode(mode),
      m_strength(static_cast<float>(strengthPercent) / 100.0f),
      m_palette(palette.begin(), palette.end()),
      m_transparentIndex(transparentIndex) {
    for (size_t i = 0; i < m_palette.size(); ++i) {
        if (static_cast<int>(i) == transparentIndex && m_palette.size() > 1) continue;
        m_opaquePositions.push_back(static_cast<int>(i));
        m_exact.emplace_back(m_palette[i].rgb, static_cast<int>(m_opaqueColors.size()));
        m_opaqueColors.push_back(m_palette[i]);
    }
    // The first of equal colours, as the search gives it.
    std::stable_sort(m_exact.begin(), m_exact.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    for (const auto& [rgb, position] : m_exact) {
        const size_t bit = FilterBit(rgb);
        m_exactFilter[bit / 64] |= uint64_t{1} << (bit % 64);
    }
    m_paletteGrid.emplace_back(grid);
    m_dropFlatRounding = m_paletteGrid[0].FewestLevels() >= kFineLevels;
    m_reach = ReachOf(m_palette, m_opaqueColors);
    m_search.emplace_back(m_opaqueColors);
    m_mostError = MostErrorOf(m_opaqueColors);
    m_matrixSize = MatrixSize(mode);
    m_thresholds = BayerThresholds(m_matrixSize);
    if (IsOrdered(mode)) m_cache.resize(kCacheSize);
    for (std::vector<LinearRgb>& row : m_errors) {
        row.assign(static_cast<size_t>(width) + 2 * kMargin, LinearRgb{});
    }
}

CRowFitter::CRowFitter(DitherMode mode, int strengthPercent, const ComponentBits& grid,
                       bool blackIsTransparent, int width)
    : m_mode(mode),
      m_strength(static_cast<float>(strengthPercent) / 100.0f),
      m_blackIsTransparent(blackIsTransparent) {
    m_grid.emplace_back(grid);
    m_mostError = m_grid[0].WidestGap();
    m_matrixSize = MatrixSize(mode);
    m_thresholds = BayerThresholds(m_matrixSize);
    for (std::vector<LinearRgb>& row : m_errors) {
        row.assign(static_cast<size_t>(width) + 2 * kMargin, LinearRgb{});
    }
}

uint32_t CRowFitter::Nearest(const LinearRgb& color) const {
    if (!m_grid.empty()) return NearestOf(RgbOf(color));
    const int exact = ExactOfLinear(color);
    return PositionOf(exact >= 0 ? exact : m_search[0].Nearest(OklabOf(color)));
}

int CRowFitter::ExactOfLinear(const LinearRgb& color) const {
    // Outside the cube (error carried past the gamut) rounding to bytes would hide how far
    // off the colour is.
    const auto inside = [](float v) { return v >= 0 && v <= 1; };
    return inside(color.r) && inside(color.g) && inside(color.b) ? ExactPosition(RgbOf(color)) : -1;
}

uint32_t CRowFitter::PositionOf(int found) const {
    return static_cast<uint32_t>(m_opaquePositions[static_cast<size_t>(found)]);
}

uint32_t CRowFitter::NearestOf(uint32_t rgb) const {
    if (!m_grid.empty()) {
        const uint32_t snapped = m_grid[0].Snap(rgb);
        return snapped == 0 && m_blackIsTransparent ? m_grid[0].DarkestNotBlack() : snapped;
    }
    const int exact = ExactPosition(rgb);
    const int found = exact >= 0 ? exact : m_search[0].Nearest(OklabOf(rgb));
    return static_cast<uint32_t>(m_opaquePositions[static_cast<size_t>(found)]);
}

uint32_t CRowFitter::NearestOf(uint32_t rgb, const Oklab& lab) const {
    const int exact = ExactPosition(rgb);
    return PositionOf(exact >= 0 ? exact : m_search[0].Nearest(lab));
}

size_t CRowFitter::FilterBit(uint32_t rgb) {
    return (rgb * 2654435761u >> 20) % (64 * kFilterWords);
}

int CRowFitter::ExactPosition(uint32_t rgb) const {
    // Near black, Oklab's cube root puts a dark red nearer to (1, 1, 1) than black is: the
    // grid's own rounding decides first.
    const uint32_t snapped = m_paletteGrid[0].Snap(rgb);
    const size_t bit = FilterBit(snapped);
    if ((m_exactFilter[bit / 64] >> (bit % 64) & 1) == 0) return -1;
    const auto found = std::lower_bound(m_exact.begin(), m_exact.end(), snapped,
                                        [](const auto& e, uint32_t v) { return e.first < v; });
    return found != m_exact.end() && found->first == snapped ? found->second : -1;
}

LinearRgb CRowFitter::LinearOfValue(uint32_t value) const {
    if (!m_grid.empty()) return LinearOf(value);
    return m_palette[value].linear;
}

uint32_t CRowFitter::Hidden(uint32_t rgb) const {
    if (!m_grid.empty()) return m_blackIsTransparent ? 0 : m_grid[0].Snap(rgb);
    if (m_transparentIndex >= 0) return static_cast<uint32_t>(m_transparentIndex);
    return NearestOf(rgb);
}

CRowFitter::PairStart CRowFitter::StartPair(uint32_t rgb, const Oklab& lab) const {
    // The nearest colour, then the nearest to the colour mirrored through the pixel; the
    // pixel's place on the line between them, in linear light.
    PairStart start;
    start.pixel = LinearOf(rgb);
    start.near = NearestOf(rgb, lab);
    start.nearLinear = LinearOfValue(start.near);
    const LinearRgb mirrored = Add(start.pixel, Minus(start.pixel, start.nearLinear));
    start.mirrored = {Clamp01(mirrored.r), Clamp01(mirrored.g), Clamp01(mirrored.b)};
    start.exact = ExactOfLinear(start.mirrored);
    return start;
}

CRowFitter::Pair CRowFitter::FinishPair(const PairStart& start, const Oklab& mirroredLab) const {
    const uint32_t other =
        PositionOf(start.exact >= 0 ? start.exact : m_search[0].Nearest(mirroredLab));
    const LinearRgb span = Minus(LinearOfValue(other), start.nearLinear);
    const float length = Dot(span, span);
    const float toward =
        length > 0 ? Clamp01(Dot(Minus(start.pixel, start.nearLinear), span) / length) : 0;
    return {start.near, other, toward};
}

CRowFitter::Pair CRowFitter::PalettePair(uint32_t rgb, const Oklab& lab) const {
    const PairStart start = StartPair(rgb, lab);
    return FinishPair(start, start.exact >= 0 ? Oklab{} : OklabOf(start.mirrored));
}

uint32_t CRowFitter::Ordered(uint32_t rgb, float threshold) {
    if (!m_grid.empty()) {
        // Each component between its two levels, in linear light.
        const LinearRgb pixel = LinearOf(rgb);
        const float values[3] = {pixel.r, pixel.g, pixel.b};
        const float t = 0.5f + (threshold - 0.5f) * m_strength;
        uint32_t out = 0;
        for (int c = 0; c < 3; ++c) {
            const CColorGrid::Bracket b = m_grid[0].Around(c, values[c]);
            out = out << 8 | m_grid[0].Level(c, b.fraction > t ? b.high : b.low);
        }
        return out == 0 && m_blackIsTransparent ? m_grid[0].DarkestNotBlack() : out;
    }
    return OrderedOfPalette(rgb, threshold, nullptr);
}

namespace {

size_t CacheSlot(uint32_t rgb) {
    return (rgb * 2654435761u >> 20) % kCacheSize;
}

}  // namespace

uint32_t CRowFitter::OrderedOfPalette(uint32_t rgb, float threshold, const Pair* pair) {
    CacheEntry& entry = m_cache[CacheSlot(rgb)];
    if (entry.key != rgb + 1) {
        entry.key = rgb + 1;
        entry.pair = pair != nullptr ? *pair : PalettePair(rgb, OklabOf(rgb));
    }
    return threshold < entry.pair.towardOther * m_strength ? entry.pair.other : entry.pair.near;
}

void CRowFitter::PrepareMisses(std::span<const uint32_t> colors, std::span<const uint8_t> opaque) {
    RowMisses& misses = m_misses;
    const size_t width = colors.size();
    misses.at.resize(width);
    misses.colors.resize(width);
    misses.linear.resize(width);
    size_t count = 0;
    for (size_t x = 0; x < width; ++x) {
        const uint32_t rgb = colors[x];
        const bool shown = opaque.empty() || opaque[x] != 0;
        // A run of one colour misses at its first pixel only.
        const bool repeat = count > 0 && misses.colors[count - 1] == rgb && colors[x - 1] == rgb;
        if (!shown || repeat || m_cache[CacheSlot(rgb)].key == rgb + 1) continue;
        misses.at[count] = x;
        misses.colors[count] = rgb;
        misses.linear[count] = LinearOf(rgb);
        ++count;
    }
    misses.at.resize(count);
    misses.labs.resize(count);
    OklabOfAll(std::span(misses.linear).first(count), misses.labs);
    misses.starts.resize(count);
    misses.mirrored.resize(count);
    size_t searched = 0;
    for (size_t i = 0; i < count; ++i) {
        misses.starts[i] = StartPair(misses.colors[i], misses.labs[i]);
        if (misses.starts[i].exact < 0) misses.mirrored[searched++] = misses.starts[i].mirrored;
    }
    misses.mirroredLabs.resize(searched);
    OklabOfAll(std::span(misses.mirrored).first(searched), misses.mirroredLabs);
    misses.pairs.resize(count);
    searched = 0;
    for (size_t i = 0; i < count; ++i) {
        const bool exact = misses.starts[i].exact >= 0;
        misses.pairs[i] =
            FinishPair(misses.starts[i], exact ? Oklab{} : misses.mirroredLabs[searched++]);
    }
}

void CRowFitter::FitPlain(std::span<const uint32_t> colors, std::span<const uint8_t> opaque,
                          std::span<uint32_t> values) const {
    for (size_t x = 0; x < values.size(); ++x) {
        const bool shown = opaque.empty() || opaque[x] != 0;
        values[x] = shown ? NearestOf(colors[x]) : Hidden(colors[x]);
    }
}

void CRowFitter::FitOrdered(int y, std::span<const uint32_t> colors,
                            std::span<const uint8_t> opaque, std::span<uint32_t> values) {
    const size_t n = static_cast<size_t>(m_matrixSize);
    const float* row = m_thresholds.data() + (static_cast<size_t>(y) % n) * n;
    if (!m_grid.empty()) {
        for (size_t x = 0; x < values.size(); ++x) {
            const bool shown = opaque.empty() || opaque[x] != 0;
            values[x] = shown ? Ordered(colors[x], row[x % n]) : Hidden(colors[x]);
        }
        return;
    }
    // Palette targets: the pairs of the colours the cache lacks first, all of them together;
    // they come out as they would one pixel at a time.
    if (m_pairsByRow) {
        PrepareMisses(colors, opaque);
    } else {
        m_misses.at.clear();
    }
    size_t miss = 0;
    for (size_t x = 0; x < values.size(); ++x) {
        const bool shown = opaque.empty() || opaque[x] != 0;
        const Pair* pair = nullptr;
        if (miss < m_misses.at.size() && m_misses.at[miss] == x) pair = &m_misses.pairs[miss++];
        values[x] = shown ? OrderedOfPalette(colors[x], row[x % n], pair) : Hidden(colors[x]);
    }
}

LinearRgb CRowFitter::PassedOn(const LinearRgb& error, uint32_t value, uint32_t flatRgb) const {
    LinearRgb passed = Clamp(error, m_mostError);
    if (!m_grid.empty()) return passed;
    if (flatRgb != kNoRounding && m_dropFlatRounding) {
        // The part of a flat area's colour that the grid cannot hold is not passed on:
        // spread, it would only sprinkle the neighbouring grid level over the area.
        passed = Minus(passed, Minus(LinearOf(flatRgb), LinearOf(m_paletteGrid[0].Snap(flatRgb))));
    }
    // An error longer than the way from the chosen colour to its nearest neighbour lies
    // beyond any pair of colours around it: what no neighbour can take back would pile up
    // and spill into the next area.
    const float length = std::sqrt(Dot(passed, passed));
    const float reach = m_reach[value];
    return length > reach ? Add({}, passed, reach / length) : passed;
}

void CRowFitter::FitDiffused(int y, std::span<const uint32_t> colors,
                             std::span<const uint8_t> opaque, std::span<uint32_t> values) {
    const std::span<const Spread> spreads = m_mode == DitherMode::Floyd
                                                ? std::span<const Spread>(kFloyd)
                                                : std::span<const Spread>(kAtkinson);
    const size_t width = values.size();
    const bool leftward = y % 2 == 1;
    std::vector<LinearRgb>& here = m_errors[static_cast<size_t>(y) % 3];
    for (size_t i = 0; i < width; ++i) {
        const size_t x = leftward ? width - 1 - i : i;
        LinearRgb& carried = here[x + kMargin];
        const bool shown = opaque.empty() || opaque[x] != 0;
        if (!shown) {
            values[x] = Hidden(colors[x]);
            carried = {};
            continue;
        }
        const LinearRgb pixel = LinearOf(colors[x]);
        // The whole colour wanted is searched for, also where the error carries it out of
        // the cube: a search clamped to the cube lets the error grow without end in some
        // palettes, and the average light is lost.
        const LinearRgb wanted = Add(pixel, carried);
        carried = {};
        values[x] = Nearest(wanted);
        const bool flat = (x == 0 || colors[x - 1] == colors[x]) &&
                          (x + 1 == width || colors[x + 1] == colors[x]);
        const LinearRgb error = PassedOn(Minus(wanted, LinearOfValue(values[x])), values[x],
                                         flat ? colors[x] : kNoRounding);
        for (const Spread& s : spreads) {
            const auto column =
                static_cast<std::ptrdiff_t>(x + kMargin) + (leftward ? -s.ahead : s.ahead);
            if (column < 0 || column >= static_cast<std::ptrdiff_t>(here.size())) continue;
            LinearRgb& target =
                m_errors[static_cast<size_t>(y + s.down) % 3][static_cast<size_t>(column)];
            target = Add(target, error, s.share * m_strength);
        }
    }
}

void CRowFitter::Fit(int y, std::span<const uint32_t> colors, std::span<const uint8_t> opaque,
                     std::span<uint32_t> values) {
    if (IsOrdered(m_mode) && m_strength > 0) return FitOrdered(y, colors, opaque, values);
    if (IsDiffused(m_mode) && m_strength > 0) return FitDiffused(y, colors, opaque, values);
    FitPlain(colors, opaque, values);
}

}  // namespace pixmill
