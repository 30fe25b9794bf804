// Turning each pixel row into the fitted picture's values: a colour-table index (palette
// targets) or a grid colour (direct colour), with no dithering, ordered dithering (Bayer
// matrices, mixing the two colours around each pixel in linear light) or error diffusion
// (Floyd-Steinberg or Atkinson, serpentine, the error measured in linear light and the
// nearest colour found in Oklab).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "edit/Fit.h"
#include "edit/FitColors.h"

namespace pixmill {

class CRowFitter {
  public:
    // Palette targets: values are positions in `palette`, whose colours lie on `grid`.
    // Opaque pixels never get `transparentIndex` (-1: none); pixels the mask hides always
    // do when there is one. A colour whose rounding to the grid is a palette colour takes
    // that colour.
    CRowFitter(DitherMode mode, int strengthPercent, std::span<const FitColor> palette,
               int transparentIndex, const ComponentBits& grid, int width);
    // Direct colour: values are colours on `grid`; where black is transparent, opaque
    // pixels never get black and hidden ones always do.
    CRowFitter(DitherMode mode, int strengthPercent, const ComponentBits& grid,
               bool blackIsTransparent, int width);

    // Row y (rows come in order from the top): `opaque` holds 0 for a hidden pixel (all
    // are shown when it is empty).
    void Fit(int y, std::span<const uint32_t> colors, std::span<const uint8_t> opaque,
             std::span<uint32_t> values);

    // Ordered dithering to a palette works out the pairs a row lacks together; told so, it
    // works out each one as its pixel comes (the reference the tests compare against).
    void PairsOneByOne() { m_pairsByRow = false; }

  private:
    struct Pair {
        uint32_t near;
        uint32_t other;
        float towardOther;  // 0 to 1: how far the colour lies from `near` to `other`
    };
    struct CacheEntry {
        uint32_t key = 0;  // rgb + 1; 0 for empty
        Pair pair{};
    };

    uint32_t Nearest(const LinearRgb& color) const;
    uint32_t NearestOf(uint32_t rgb) const;  // the same for an sRGB colour
    int ExactPosition(uint32_t rgb) const;
    static size_t FilterBit(uint32_t rgb);
    LinearRgb LinearOfValue(uint32_t value) const;
    uint32_t Hidden(uint32_t rgb) const;
    uint32_t Ordered(uint32_t rgb, float threshold);
    // `pair`: the colour's pair when already worked out.
    uint32_t OrderedOfPalette(uint32_t rgb, float threshold, const Pair* pair);
    // A pair in two halves, so that a row's pairs share their Oklab work: the nearest
    // colour and the mirrored colour, then the mirrored colour's nearest. `lab` is the
    // colour's Oklab; `mirroredLab` that of the mirrored colour, used only without `exact`.
    struct PairStart {
        uint32_t near;
        LinearRgb pixel;
        LinearRgb nearLinear;
        LinearRgb mirrored;
        int exact;  // the mirrored colour's position by its grid rounding, or -1
    };
    PairStart StartPair(uint32_t rgb, const Oklab& lab) const;
    Pair FinishPair(const PairStart& start, const Oklab& mirroredLab) const;
    Pair PalettePair(uint32_t rgb, const Oklab& lab) const;
    uint32_t NearestOf(uint32_t rgb, const Oklab& lab) const;
    int ExactOfLinear(const LinearRgb& color) const;
    uint32_t PositionOf(int found) const;
    // The pairs of the row's colours that the cache does not hold, worked out together.
    void PrepareMisses(std::span<const uint32_t> colors, std::span<const uint8_t> opaque);
    void FitPlain(std::span<const uint32_t> colors, std::span<const uint8_t> opaque,
                  std::span<uint32_t> values) const;
    void FitOrdered(int y, std::span<const uint32_t> colors, std::span<const uint8_t> opaque,
                    std::span<uint32_t> values);
    // The error a diffusing pixel passes on, given its own (wanted less chosen); `flatRgb`
    // is the pixel's colour where its row neighbours share it, kNoRounding otherwise.
    static constexpr uint32_t kNoRounding = 0xFFFFFFFFu;
    LinearRgb PassedOn(const LinearRgb& error, uint32_t value, uint32_t flatRgb) const;
    void FitDiffused(int y, std::span<const uint32_t> colors, std::span<const uint8_t> opaque,
                     std::span<uint32_t> values);

    DitherMode m_mode;
    float m_strength;
    // Palette targets.
    std::vector<FitColor> m_palette;
    std::vector<int> m_opaquePositions;  // the palette positions opaque pixels may take
    std::vector<FitColor> m_opaqueColors;
    std::vector<CNearestColor> m_search;  // over m_opaqueColors; empty for direct colour
    int m_transparentIndex = -1;
    // The opaque colours by rgb, with their positions in m_opaqueColors.
    std::vector<std::pair<uint32_t, int>> m_exact;
    // A quick no for most colours not in m_exact: a bit per hash of the colour.
    static constexpr size_t kFilterWords = 64;
    std::array<uint64_t, kFilterWords> m_exactFilter{};
    // Direct colour.
    std::vector<CColorGrid> m_grid;         // one grid, or none for palette targets
    std::vector<CColorGrid> m_paletteGrid;  // the palette's grid: one, or none
    bool m_dropFlatRounding = false;        // the palette's grid is fine
    bool m_blackIsTransparent = false;
    // Ordered dithering: the matrix, and the pairs of colours already worked out.
    int m_matrixSize = 1;
    std::vector<float> m_thresholds;
    std::vector<CacheEntry> m_cache;
    // The row's pixels whose colour the cache lacked before the row, and their pairs.
    struct RowMisses {
        std::vector<size_t> at;
        std::vector<uint32_t> colors;
        std::vector<LinearRgb> linear;
        std::vector<Oklab> labs;
        std::vector<PairStart> starts;
        std::vector<LinearRgb> mirrored;  // of the starts without `exact`
        std::vector<Oklab> mirroredLabs;
        std::vector<Pair> pairs;
    };
    RowMisses m_misses;
    bool m_pairsByRow = true;
    // Error diffusion: the most error a pixel passes on, and the error carried to this row
    // and the two below.
    float m_mostError = 1;
    std::vector<float> m_reach;  // palette targets: each colour's way to its nearest other
    std::array<std::vector<LinearRgb>, 3> m_errors;
};

}  // namespace pixmill
