// Palette choice for the fitting: the picture's colours gathered into a histogram weighed
// by how flat each pixel's surroundings are, split in Oklab where the squared error falls
// most, settled by k-means, then refined by k-means with every entry kept on the target's
// colour grid (or, for a fixed table, chosen among its colours). A picture with no more
// grid colours than the palette holds gets exactly those.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/ColorModel.h"
#include "edit/FitColors.h"

namespace pixmill {

// The opaque pixels' colours, gathered in bins of 5 bits a component; each bin keeps its
// pixels' mean colour and their weight. A pixel weighs less the more it differs from the
// most alike of its neighbours left, right and above: grain hides a colour error that a
// flat area or a clean edge shows, so a small flat patch of a distinct colour outweighs
// as many pixels of grain. Rows are added from the top.
class CColorHistogram {
  public:
    CColorHistogram();
    void Add(std::span<const uint32_t> colors, std::span<const uint8_t> opaque);

    struct Bin {
        FitColor color;  // the mean of its pixels
        float weight;    // its pixels' weights
    };
    // The bins that hold pixels, in bin order.
    std::vector<Bin> Bins() const;

  private:
    struct Sums {
        uint32_t count = 0;
        uint32_t low[3] = {0, 0, 0};  // the sums of the bits below each bin's 5
        double weight = 0;
    };
    // The bins in blocks of 256, a block made when a pixel first falls in it: a picture of
    // few colours touches (and the system zeroes) few pages of the whole table.
    static constexpr size_t kBlockBins = 256;
    using Block = std::array<Sums, kBlockBins>;
    std::vector<std::unique_ptr<Block>> m_blocks;
    std::vector<uint32_t> m_above;  // the row added last
};

// Up to `count` colours on `grid` for the bins (best made of colours already on the grid:
// then a bin holding most of a cluster's pixels gives that cluster's entry exactly), none
// of them black when `avoidBlack`, darkest first. When the bins are all grid colours and
// no more than `count`, the palette is those colours themselves.
std::vector<FitColor> ChooseGridPalette(std::span<const CColorHistogram::Bin> bins, int count,
                                        const ComponentBits& grid, bool avoidBlack);

// Up to `count` distinct colours of the fixed table `candidates` for the bins, as
// positions in `candidates`.
std::vector<int> ChooseFixedColors(std::span<const CColorHistogram::Bin> bins, int count,
                                   std::span<const FitColor> candidates);

}  // namespace pixmill
