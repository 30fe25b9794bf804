#include "edit/FitPalette.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace pixmill {

namespace {

constexpr int kBinBits = 5;
constexpr int kLowBits = 8 - kBinBits;
constexpr uint32_t kBinMask = (1u << kBinBits) - 1;
constexpr size_t kBinCount = size_t{1} << (3 * kBinBits);
constexpr int kRefineRounds = 12;
constexpr int kSettleRounds = 40;
// A centre that moves less than this (a squared Oklab distance) has settled.
constexpr float kSettled = 1e-8f;

// A pixel's weight falls to half where its most alike neighbour differs by this much (the
// sum of the three components' byte differences).
constexpr double kGrain = 24;

using Bin = CColorHistogram::Bin;

int ByteDistance(uint32_t x, uint32_t y) {
    int sum = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        sum += std::abs(static_cast<int>(x >> shift & 0xFF) - static_cast<int>(y >> shift & 0xFF));
    }
    return sum;
}

float Component(const Oklab& lab, int axis) {
    return axis == 0 ? lab.L : axis == 1 ? lab.a : lab.b;
}

// A box of the median cut: a range of bins, its weight and its spread.
struct Box {
    size_t begin;
    size_t end;
    double weight;
    double error;  // weighed squared distance of its bins to their mean
};

// Weighed sums of a run of bins: enough for their mean and their squared error.
struct Moments {
    double weight = 0;
    double sum[3] = {0, 0, 0};
    double squares = 0;
    void Add(const Bin& bin) {
        weight += bin.weight;
        for (int axis = 0; axis < 3; ++axis) {
            const double v = Component(bin.color.lab, axis);
            sum[axis] += bin.weight * v;
            squares += bin.weight * v * v;
        }
    }
    double SumSquaredOfMean() const {
        return weight > 0 ? (sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]) / weight : 0;
    }
    double Error() const { return std::max(0.0, squares - SumSquaredOfMean()); }
};

Box MakeBox(std::span<const Bin> bins, const std::vector<size_t>& order, size_t begin, size_t end) {
    Moments m;
    for (size_t i = begin; i < end; ++i) {
        m.Add(bins[order[i]]);
    }
    return {begin, end, m.weight, m.Error()};
}

// The cut of a box into two along one axis that lowers the squared error most: the box's
// bins sorted along `axis` in `sorted`, the cut's position and how much it lowers the error.
struct Cut {
    size_t at = 0;
    double gain = -1;
};

Cut BestCut(std::span<const Bin> bins, std::vector<size_t>& sorted, int axis) {
    std::sort(sorted.begin(), sorted.end(), [&](size_t x, size_t y) {
        const float cx = Component(bins[x].color.lab, axis);
        const float cy = Component(bins[y].color.lab, axis);
        return cx < cy || (cx == cy && x < y);
    });
    Moments all;
    for (const size_t i : sorted) {
        all.Add(bins[i]);
    }
    // Cutting keeps the sum of squares; the error falls by what the two means gain.
    Cut best;
    Moments below;
    for (size_t i = 0; i + 1 < sorted.size(); ++i) {
        below.Add(bins[sorted[i]]);
        Moments above;
        above.weight = all.weight - below.weight;
        for (int a = 0; a < 3; ++a) {
            above.sum[a] = all.sum[a] - below.sum[a];
        }
        const double gain =
            below.SumSquaredOfMean() + above.SumSquaredOfMean() - all.SumSquaredOfMean();
        if (gain > best.gain) best = {i + 1, gain};
    }
    return best;
}

// Splits the boxes until there are `count` of them or none can be split; each split cuts
// the box of the largest error where that error falls most, along whichever axis does
// best (a split by weight alone can cut through one cluster and leave two others joined).
std::vector<Box> MedianCut(std::span<const Bin> bins, int count, std::vector<size_t>& order) {
    order.resize(bins.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::vector<Box> boxes{MakeBox(bins, order, 0, order.size())};
    std::vector<size_t> sorted;
    while (static_cast<int>(boxes.size()) < count) {
        const auto widest =
            std::max_element(boxes.begin(), boxes.end(), [](const Box& x, const Box& y) {
                const bool xs = x.end - x.begin > 1;
                const bool ys = y.end - y.begin > 1;
                if (xs != ys) return ys;
                return x.error < y.error;
            });
        if (widest->end - widest->begin < 2 || widest->error <= 0) break;
        const Box box = *widest;
        const auto first = order.begin() + static_cast<std::ptrdiff_t>(box.begin);
        const auto last = order.begin() + static_cast<std::ptrdiff_t>(box.end);
        Cut best;
        int bestAxis = 0;
        for (int axis = 0; axis < 3; ++axis) {
            sorted.assign(first, last);
            const Cut cut = BestCut(bins, sorted, axis);
            if (cut.gain > best.gain) {
                best = cut;
                bestAxis = axis;
            }
        }
        sorted.assign(first, last);
        BestCut(bins, sorted, bestAxis);
        std::copy(sorted.begin(), sorted.end(), first);
        *widest = MakeBox(bins, order, box.begin, box.begin + best.at);
        boxes.push_back(MakeBox(bins, order, box.begin + best.at, box.end));
    }
    return boxes;
}

// A colour on the grid as it stands, or (off the grid) the grid colour nearest in Oklab.
uint32_t GridColorOf(const CColorGrid& grid, const FitColor& color, bool avoidBlack) {
    if (grid.Snap(color.rgb) == color.rgb && !(avoidBlack && color.rgb == 0)) return color.rgb;
    return grid.SnapOklab(color.lab, avoidBlack);
}

// The weighed mean of a set of bins, and the heaviest of them.
struct Cluster {
    double sum[3] = {0, 0, 0};
    double weight = 0;
    const Bin* heaviest = nullptr;
    void Add(const Bin& bin) {
        weight += bin.weight;
        sum[0] += bin.weight * bin.color.lab.L;
        sum[1] += bin.weight * bin.color.lab.a;
        sum[2] += bin.weight * bin.color.lab.b;
        if (heaviest == nullptr || bin.weight > heaviest->weight) heaviest = &bin;
    }
    Oklab Mean() const {
        return {static_cast<float>(sum[0] / weight), static_cast<float>(sum[1] / weight),
                static_cast<float>(sum[2] / weight)};
    }
    // The grid colour standing for the set: the heaviest bin's own where it holds at least
    // half the pixels (a large flat area keeps its exact colour), else the one nearest to the
    // mean.
    uint32_t Entry(const CColorGrid& grid, bool avoidBlack) const {
        if (2 * heaviest->weight >= weight) return GridColorOf(grid, heaviest->color, avoidBlack);
        return grid.SnapOklab(Mean(), avoidBlack);
    }
};

Cluster ClusterOf(std::span<const Bin> bins, const std::vector<size_t>& order, const Box& box) {
    Cluster cluster;
    for (size_t i = box.begin; i < box.end; ++i) {
        cluster.Add(bins[order[i]]);
    }
    return cluster;
}

// The bins nearest to each colour.
std::vector<Cluster> Assign(std::span<const Bin> bins, std::span<const FitColor> colors) {
    const CNearestColor nearest(colors);
    std::vector<Cluster> clusters(colors.size());
    for (const Bin& bin : bins) {
        clusters[static_cast<size_t>(nearest.Nearest(bin.color.lab))].Add(bin);
    }
    return clusters;
}

// Lloyd's rounds off the grid: each centre moves to the mean of the bins nearest to it,
// until none moves; then the bins nearest to each centre.
std::vector<Cluster> Settle(std::span<const Bin> bins, std::vector<FitColor>& centres) {
    std::vector<Cluster> clusters = Assign(bins, centres);
    for (int round = 0; round < kSettleRounds; ++round) {
        float moved = 0;
        for (size_t i = 0; i < centres.size(); ++i) {
            if (clusters[i].weight <= 0) continue;
            const Oklab mean = clusters[i].Mean();
            moved = std::max(moved, SquaredDistance(mean, centres[i].lab));
            centres[i].lab = mean;
        }
        clusters = Assign(bins, centres);
        if (moved < kSettled) break;
    }
    return clusters;
}

void SortDarkestFirst(std::vector<FitColor>& colors) {
    std::sort(colors.begin(), colors.end(), [](const FitColor& x, const FitColor& y) {
        return x.lab.L < y.lab.L || (x.lab.L == y.lab.L && x.rgb < y.rgb);
    });
    colors.erase(std::unique(colors.begin(), colors.end(),
                             [](const FitColor& x, const FitColor& y) { return x.rgb == y.rgb; }),
                 colors.end());
}

// How far a pixel's colour lies from the most alike of its neighbours left, right and
// above (`above` empty for the first row); 0 for a pixel with none.
int Unlikeness(std::span<const uint32_t> colors, std::span<const uint32_t> above, size_t x) {
    const uint32_t c = colors[x];
    int unlike = std::numeric_limits<int>::max();
    if (x > 0) unlike = std::min(unlike, ByteDistance(c, colors[x - 1]));
    if (x + 1 < colors.size()) unlike = std::min(unlike, ByteDistance(c, colors[x + 1]));
    if (!above.empty()) unlike = std::min(unlike, ByteDistance(c, above[x]));
    return unlike == std::numeric_limits<int>::max() ? 0 : unlike;
}

}  // namespace

CColorHistogram::CColorHistogram() : m_blocks(kBinCount / kBlockBins) {}

void CColorHistogram::Add(std::span<const uint32_t> colors, std::span<const uint8_t> opaque) {
    constexpr uint32_t kLow = (1u << kLowBits) - 1;
    const bool hasAbove = m_above.size() == colors.size();
    for (size_t x = 0; x < colors.size(); ++x) {
        if (!opaque.empty() && opaque[x] == 0) continue;
        const uint32_t c = colors[x];
        const size_t bin = (c >> (16 + kLowBits) & kBinMask) << (2 * kBinBits) |
                           (c >> (8 + kLowBits) & kBinMask) << kBinBits |
                           (c >> kLowBits & kBinMask);
        const int unlike = Unlikeness(colors, hasAbove ? m_above : std::span<const uint32_t>{}, x);
        std::unique_ptr<Block>& block = m_blocks[bin / kBlockBins];
        if (!block) block = std::make_unique<Block>();
        Sums& sums = (*block)[bin % kBlockBins];
        ++sums.count;
        sums.low[0] += c >> 16 & kLow;
        sums.low[1] += c >> 8 & kLow;
        sums.low[2] += c & kLow;
        sums.weight += kGrain / (kGrain + static_cast<double>(unlike));
    }
    m_above.assign(colors.begin(), colors.end());
}

std::vector<Bin> CColorHistogram::Bins() const {
    size_t filled = 0;
    for (const std::unique_ptr<Block>& block : m_blocks) {
        if (!block) continue;
        filled += static_cast<size_t>(std::count_if(
            block->begin(), block->end(), [](const Sums& sums) { return sums.count != 0; }));
    }
    std::vector<Bin> bins;
    bins.reserve(filled);
    for (size_t bin = 0; bin < kBinCount; ++bin) {
        const std::unique_ptr<Block>& block = m_blocks[bin / kBlockBins];
        if (!block) {
            bin += kBlockBins - 1;
            continue;
        }
        const Sums& sums = (*block)[bin % kBlockBins];
        if (sums.count == 0) continue;
        uint32_t rgb = 0;
        for (int c = 0; c < 3; ++c) {
            const size_t high = bin >> (kBinBits * (2 - c)) & kBinMask;
            const uint32_t mean =
                static_cast<uint32_t>(high << kLowBits) +
                static_cast<uint32_t>((2 * static_cast<uint64_t>(sums.low[c]) + sums.count) /
                                      (2 * static_cast<uint64_t>(sums.count)));
            rgb = rgb << 8 | std::min<uint32_t>(mean, 255);
        }
        bins.push_back({MakeFitColor(rgb), static_cast<float>(sums.weight)});
    }
    return bins;
}

std::vector<FitColor> ChooseGridPalette(std::span<const Bin> bins, int count,
                                        const ComponentBits& grid, bool avoidBlack) {
    if (bins.empty() || count <= 0) return {};
    const CColorGrid snap(grid);
    std::vector<FitColor> palette;
    const bool allOnGrid = std::all_of(bins.begin(), bins.end(), [&](const Bin& bin) {
        return snap.Snap(bin.color.rgb) == bin.color.rgb;
    });
    if (allOnGrid && bins.size() <= static_cast<size_t>(count)) {
        for (const Bin& bin : bins) {
            palette.push_back(MakeFitColor(GridColorOf(snap, bin.color, avoidBlack)));
        }
        SortDarkestFirst(palette);
        return palette;
    }
    std::vector<size_t> order;
    std::vector<FitColor> centres;
    for (const Box& box : MedianCut(bins, count, order)) {
        FitColor centre;
        centre.lab = ClusterOf(bins, order, box).Mean();
        centres.push_back(centre);
    }
    for (const Cluster& cluster : Settle(bins, centres)) {
        if (cluster.weight > 0) palette.push_back(MakeFitColor(cluster.Entry(snap, avoidBlack)));
    }
    for (int round = 0; round < kRefineRounds; ++round) {
        const std::vector<Cluster> clusters = Assign(bins, palette);
        bool moved = false;
        for (size_t i = 0; i < palette.size(); ++i) {
            if (clusters[i].weight <= 0) continue;
            const uint32_t rgb = clusters[i].Entry(snap, avoidBlack);
            if (rgb == palette[i].rgb) continue;
            palette[i] = MakeFitColor(rgb);
            moved = true;
        }
        if (!moved) break;
    }
    SortDarkestFirst(palette);
    return palette;
}

std::vector<int> ChooseFixedColors(std::span<const Bin> bins, int count,
                                   std::span<const FitColor> candidates) {
    std::vector<int> chosen;
    if (candidates.empty() || count <= 0) return chosen;
    if (static_cast<size_t>(count) >= candidates.size()) {
        chosen.resize(candidates.size());
        std::iota(chosen.begin(), chosen.end(), 0);
        return chosen;
    }
    // Greedy: each step adds the candidate that lowers the pixels' total distance most.
    std::vector<float> nearest(bins.size(), std::numeric_limits<float>::infinity());
    while (static_cast<int>(chosen.size()) < count) {
        int best = -1;
        double bestGain = -1;
        for (size_t c = 0; c < candidates.size(); ++c) {
            if (std::find(chosen.begin(), chosen.end(), static_cast<int>(c)) != chosen.end()) {
                continue;
            }
            double gain = 0;
            for (size_t b = 0; b < bins.size(); ++b) {
                const float d = SquaredDistance(bins[b].color.lab, candidates[c].lab);
                if (d < nearest[b]) {
                    gain += bins[b].weight *
                            (std::isinf(nearest[b]) ? 1e6 : static_cast<double>(nearest[b] - d));
                }
            }
            if (gain > bestGain) {
                bestGain = gain;
                best = static_cast<int>(c);
            }
        }
        chosen.push_back(best);
        for (size_t b = 0; b < bins.size(); ++b) {
            nearest[b] = std::min(
                nearest[b],
                SquaredDistance(bins[b].color.lab, candidates[static_cast<size_t>(best)].lab));
        }
    }
    // Then one pass of swaps: each chosen colour for any other, where that lowers the total.
    const auto total = [&](const std::vector<int>& set) {
        double sum = 0;
        for (const Bin& bin : bins) {
            float d = std::numeric_limits<float>::infinity();
            for (const int c : set) {
                d = std::min(
                    d, SquaredDistance(bin.color.lab, candidates[static_cast<size_t>(c)].lab));
            }
            sum += bin.weight * static_cast<double>(d);
        }
        return sum;
    };
    double current = total(chosen);
    for (size_t i = 0; i < chosen.size(); ++i) {
        for (size_t c = 0; c < candidates.size(); ++c) {
            if (std::find(chosen.begin(), chosen.end(), static_cast<int>(c)) != chosen.end()) {
                continue;
            }
            std::vector<int> trial = chosen;
            trial[i] = static_cast<int>(c);
            const double error = total(trial);
            if (error < current) {
                current = error;
                chosen = std::move(trial);
            }
        }
    }
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

}  // namespace pixmill
