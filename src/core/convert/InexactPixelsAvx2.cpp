// The vector pass of the inexact-pixel count, for x86-64 processors with AVX2; chosen at
// run time, so the program still runs (with the plain pass) where AVX2 is missing. The
// functions that use AVX2 carry the target attribute themselves: nothing else in the
// program is compiled for it.
//
// A step takes 16 pixels and spreads them over three registers of 16-bit lanes: blue and
// green of pixels 0-7 in pairs, the same of pixels 8-15, and the 16 reds. From each lane
// the target's shown component is computed (no table), then the errors, the squared sums
// per pixel (vpmaddwd for blue and green, plus the red squares), the count of nonzero sums
// and their largest.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <iterator>
#include <span>
#include <vector>

#include "convert/PixelDistance.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace pixmill {

#if defined(__x86_64__)

bool CpuRunsAvx2() {
    return __builtin_cpu_supports("avx2");
}

namespace {

constexpr size_t kStepPixels = 16;

// Per-lane constants for the three registers of a step: `BlueGreen` alternates the blue
// and the green value, `Red` holds the red one.
struct LaneConstants {
    __m256i blueGreen;
    __m256i red;
};

[[gnu::target("avx2")]] LaneConstants Lanes(const std::array<uint16_t, 3>& values) {
    const auto blueGreen = static_cast<int>(uint32_t{values[0]} | uint32_t{values[1]} << 16);
    return {_mm256_set1_epi32(blueGreen), _mm256_set1_epi16(static_cast<int16_t>(values[2]))};
}

// Lanes that compare greater than `first - 1`, signed: all from `first` on, none at 256.
[[gnu::target("avx2")]] LaneConstants Below(const std::array<uint16_t, 3>& first) {
    std::array<uint16_t, 3> below{};
    for (size_t c = 0; c < 3; ++c) {
        below[c] = static_cast<uint16_t>(first[c] - 1);
    }
    return Lanes(below);
}

// The byte shuffles that spread the 4 pixels of each 128-bit half (`kBytes` bytes each)
// into 16-bit lanes: blue and green pairs, or the reds into words 0-3 or 4-7.
template <size_t kBytes>
struct Spread {
    __m256i blueGreen;
    __m256i redLow;
    __m256i redHigh;

    [[gnu::target("avx2")]] Spread() {
        alignas(32) uint8_t bg[32];
        alignas(32) uint8_t lo[32];
        alignas(32) uint8_t hi[32];
        std::fill(std::begin(lo), std::end(lo), 0x80);
        std::fill(std::begin(hi), std::end(hi), 0x80);
        for (size_t half = 0; half < 32; half += 16) {
            for (size_t j = 0; j < 4; ++j) {
                const auto at = static_cast<uint8_t>(kBytes * j);
                bg[half + 4 * j] = at;
                bg[half + 4 * j + 1] = 0x80;
                bg[half + 4 * j + 2] = static_cast<uint8_t>(at + 1);
                bg[half + 4 * j + 3] = 0x80;
                lo[half + 2 * j] = static_cast<uint8_t>(at + 2);
                hi[half + 8 + 2 * j] = static_cast<uint8_t>(at + 2);
            }
        }
        blueGreen = _mm256_load_si256(reinterpret_cast<const __m256i*>(bg));
        redLow = _mm256_load_si256(reinterpret_cast<const __m256i*>(lo));
        redHigh = _mm256_load_si256(reinterpret_cast<const __m256i*>(hi));
    }
};

// One step's pixels: the raw words (pixels 0-3 | 4-7 and 8-11 | 12-15, each pixel at
// kBytes * j in its half) and the three registers of components.
struct StepPixels {
    __m256i raw0;
    __m256i raw1;
    __m256i blueGreen0;
    __m256i blueGreen1;
    __m256i red;
};

// Two groups of four 24-bit pixels, from `pixel` and `pixel` + 4, in the two halves.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i LoadPixelHalves(const uint8_t* pixels,
                                                                           size_t pixel) {
    const auto* low = reinterpret_cast<const __m128i*>(pixels + 3 * pixel);
    const auto* high = reinterpret_cast<const __m128i*>(pixels + 3 * (pixel + 4));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(low)),
                                   _mm_loadu_si128(high), 1);
}

template <size_t kBytes>
[[gnu::target("avx2"), gnu::always_inline]] inline StepPixels LoadStep(
    const uint8_t* pixels, const Spread<kBytes>& spread) {
    StepPixels step;
    if constexpr (kBytes == 3) {
        step.raw0 = LoadPixelHalves(pixels, 0);
        step.raw1 = LoadPixelHalves(pixels, 8);
    } else {
        step.raw0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels));
        step.raw1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + 32));
    }
    step.blueGreen0 = _mm256_shuffle_epi8(step.raw0, spread.blueGreen);
    step.blueGreen1 = _mm256_shuffle_epi8(step.raw1, spread.blueGreen);
    step.red = _mm256_or_si256(_mm256_shuffle_epi8(step.raw0, spread.redLow),
                               _mm256_shuffle_epi8(step.raw1, spread.redHigh));
    return step;
}

// The shown components of a step, in the registers' layout.
struct StepShown {
    __m256i blueGreen0;
    __m256i blueGreen1;
    __m256i red;
};

// Per pixel (32-bit lanes, pixels 0-7 and 8-15) the squared change.
struct StepResult {
    __m256i squared0;
    __m256i squared1;
};

// Per pixel: all ones where the squared change is not 0.
struct StepCounts {
    __m256i changed0;
    __m256i changed1;
};

[[gnu::target("avx2"), gnu::always_inline]] inline StepCounts Changed(const StepResult& result) {
    const __m256i zero = _mm256_setzero_si256();
    return {_mm256_cmpgt_epi32(result.squared0, zero), _mm256_cmpgt_epi32(result.squared1, zero)};
}

[[gnu::target("avx2"), gnu::always_inline]] inline StepResult SquaredChange(
    const StepPixels& step, const StepShown& shown) {
    const __m256i errors0 = _mm256_sub_epi16(step.blueGreen0, shown.blueGreen0);
    const __m256i errors1 = _mm256_sub_epi16(step.blueGreen1, shown.blueGreen1);
    const __m256i redErrors = _mm256_sub_epi16(step.red, shown.red);
    const __m256i redSquares = _mm256_mullo_epi16(redErrors, redErrors);
    const __m256i zero = _mm256_setzero_si256();
    return {_mm256_add_epi32(_mm256_madd_epi16(errors0, errors0),
                             _mm256_unpacklo_epi16(redSquares, zero)),
            _mm256_add_epi32(_mm256_madd_epi16(errors1, errors1),
                             _mm256_unpackhi_epi16(redSquares, zero))};
}

// The target's rule on the three registers of a step.
class CWidenedShape {
  public:
    [[gnu::target("avx2")]] explicit CWidenedShape(const VectorShape& shape)
        : m_keep(Lanes(shape.keep)), m_multiplier(Lanes(shape.multiplier)) {}

    [[gnu::target("avx2"), gnu::always_inline]] inline StepShown operator()(
        const StepPixels& step) const {
        return {Widen(step.blueGreen0, m_keep.blueGreen, m_multiplier.blueGreen),
                Widen(step.blueGreen1, m_keep.blueGreen, m_multiplier.blueGreen),
                Widen(step.red, m_keep.red, m_multiplier.red)};
    }

  private:
    [[gnu::target("avx2"), gnu::always_inline]] inline static __m256i Widen(__m256i values,
                                                                            __m256i keep,
                                                                            __m256i multiplier) {
        return _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(values, keep), multiplier), 8);
    }

    LaneConstants m_keep;
    LaneConstants m_multiplier;
};

class CThresholdShape {
  public:
    [[gnu::target("avx2")]] explicit CThresholdShape(const VectorShape& shape)
        : m_below(Below(shape.first)), m_low(Lanes(shape.low)), m_high(Lanes(shape.high)) {}

    [[gnu::target("avx2"), gnu::always_inline]] inline StepShown operator()(
        const StepPixels& step) const {
        return {Pick(step.blueGreen0, m_below.blueGreen, m_low.blueGreen, m_high.blueGreen),
                Pick(step.blueGreen1, m_below.blueGreen, m_low.blueGreen, m_high.blueGreen),
                Pick(step.red, m_below.red, m_low.red, m_high.red)};
    }

  private:
    [[gnu::target("avx2"), gnu::always_inline]] inline static __m256i Pick(__m256i values,
                                                                           __m256i below,
                                                                           __m256i low,
                                                                           __m256i high) {
        return _mm256_blendv_epi8(low, high, _mm256_cmpgt_epi16(values, below));
    }

    LaneConstants m_below;
    LaneConstants m_low;
    LaneConstants m_high;
};

// A dot is lit when any component reaches its threshold; every component then shows the
// lit colour's, else the unlit colour's.
class CLitShape {
  public:
    [[gnu::target("avx2")]] explicit CLitShape(const VectorShape& shape)
        : m_below(Below(shape.first)), m_unlit(Lanes(shape.low)), m_lit(Lanes(shape.high)) {}

    [[gnu::target("avx2"), gnu::always_inline]] inline StepShown operator()(
        const StepPixels& step) const {
        // Per pixel in the reds' layout: packing keeps a blue-green pair with a lit half
        // nonzero, and the compare makes all ones of the pixels nothing lights.
        const __m256i lights = _mm256_or_si256(
            _mm256_packs_epi32(_mm256_cmpgt_epi16(step.blueGreen0, m_below.blueGreen),
                               _mm256_cmpgt_epi16(step.blueGreen1, m_below.blueGreen)),
            _mm256_cmpgt_epi16(step.red, m_below.red));
        const __m256i unlit = _mm256_cmpeq_epi16(lights, _mm256_setzero_si256());
        return {_mm256_blendv_epi8(m_lit.blueGreen, m_unlit.blueGreen,
                                   _mm256_unpacklo_epi16(unlit, unlit)),
                _mm256_blendv_epi8(m_lit.blueGreen, m_unlit.blueGreen,
                                   _mm256_unpackhi_epi16(unlit, unlit)),
                _mm256_blendv_epi8(m_lit.red, m_unlit.red, unlit)};
    }

  private:
    LaneConstants m_below;
    LaneConstants m_unlit;
    LaneConstants m_lit;
};

// Per pixel of a step, in the reds' layout (16-bit lanes): all ones where every component
// shows 0. Packing keeps a pixel's blue-green pair nonzero (it is below 2^31) and puts the
// pixels where the reds lie.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i AllShowZero(const StepShown& shown) {
    return _mm256_cmpeq_epi16(
        _mm256_or_si256(_mm256_packus_epi32(shown.blueGreen0, shown.blueGreen1), shown.red),
        _mm256_setzero_si256());
}

// Of the pixels whose components all show 0 (`allZero`), those whose colour (the whole
// word, at 32 bits) is not 0. The plain pass asks the target about those dark pixels; the
// vector pass puts the colour they all show in their lanes or sets them aside.
template <size_t kBytes>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i DarkPixels(const StepPixels& step,
                                                                      __m256i allZero,
                                                                      const StepCounts& counts) {
    if constexpr (kBytes == 4) {
        const __m256i zero = _mm256_setzero_si256();
        const __m256i wordZero = _mm256_packs_epi32(_mm256_cmpeq_epi32(step.raw0, zero),
                                                    _mm256_cmpeq_epi32(step.raw1, zero));
        return _mm256_andnot_si256(wordZero, allZero);
    }
    // With every component shown as 0, the squared change is 0 only for colour 0.
    return _mm256_and_si256(allZero, _mm256_packs_epi32(counts.changed0, counts.changed1));
}

// Per pixel (32-bit lanes, pixels 0-7 and 8-15) from the reds' layout.
struct PixelLanes {
    __m256i lanes0;
    __m256i lanes1;
};

[[gnu::target("avx2"), gnu::always_inline]] inline PixelLanes Widened(__m256i lanes) {
    return {_mm256_unpacklo_epi16(lanes, lanes), _mm256_unpackhi_epi16(lanes, lanes)};
}

// Puts the colour every dark pixel shows in their lanes (all of whose components show 0)
// and takes the step's result again, in the few steps that have such pixels.
template <size_t kBytes>
[[gnu::target("avx2"), gnu::always_inline]] inline void ShowDarkAlike(const StepPixels& step,
                                                                      const StepShown& shown,
                                                                      const LaneConstants& dark,
                                                                      StepResult& result,
                                                                      StepCounts& counts) {
    // Colour 0 shows all components as 0 too: the steps with some pixel whose components
    // all show 0 are few in most pictures, and cheaper to find than those with dark pixels.
    const __m256i allZero = AllShowZero(shown);
    if (_mm256_movemask_epi8(allZero) == 0) return;
    const __m256i darkPixels = DarkPixels<kBytes>(step, allZero, counts);
    if (_mm256_movemask_epi8(darkPixels) == 0) return;
    const PixelLanes lanes = Widened(darkPixels);
    const StepShown blended{
        _mm256_or_si256(shown.blueGreen0, _mm256_and_si256(lanes.lanes0, dark.blueGreen)),
        _mm256_or_si256(shown.blueGreen1, _mm256_and_si256(lanes.lanes1, dark.blueGreen)),
        _mm256_or_si256(shown.red, _mm256_and_si256(darkPixels, dark.red))};
    result = SquaredChange(step, blended);
    counts = Changed(result);
}

// Takes the dark pixels out of the step's result and notes them for the plain pass.
template <size_t kBytes>
[[gnu::target("avx2"), gnu::always_inline]] inline void SetAside(
    size_t step, const StepPixels& pixels, const StepShown& shown, StepResult& result,
    StepCounts& counts, AskedStep*& aside) {
    const __m256i darkPixels = DarkPixels<kBytes>(pixels, AllShowZero(shown), counts);
    if (_mm256_testz_si256(darkPixels, darkPixels) != 0) return;
    const PixelLanes asked = Widened(darkPixels);
    result.squared0 = _mm256_andnot_si256(asked.lanes0, result.squared0);
    result.squared1 = _mm256_andnot_si256(asked.lanes1, result.squared1);
    counts.changed0 = _mm256_andnot_si256(asked.lanes0, counts.changed0);
    counts.changed1 = _mm256_andnot_si256(asked.lanes1, counts.changed1);
    // Lane i of the first half is pixel i, of the second pixel 8 + i.
    const auto lanes =
        static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(asked.lanes0))) |
        static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(asked.lanes1))) << 8;
    *aside++ = {static_cast<uint32_t>(step), lanes};
}

// How far ahead of a step the pass asks for memory.
constexpr size_t kPrefetchBytes = 2048;

using Dark = VectorShape::Dark;

// What a row's pass needs besides the row: the byte shuffles, the target's shape, the
// colour dark pixels show (Dark::Alike), the plain pass and room for the steps set aside.
template <size_t kBytes, class Shape, class Plain>
struct RowPass {
    const Spread<kBytes>& spread;
    const Shape& shape;
    LaneConstants dark;
    const Plain& plain;
    std::span<AskedStep> aside;
};

// Counts and largest squared change of one row's pixels; `next` is the row read after it.
template <size_t kBytes, Dark kDark, class Shape, class Plain>
[[gnu::target("avx2")]] InexactPixels CountRow(const uint8_t* row, const uint8_t* next,
                                               size_t width,
                                               const RowPass<kBytes, Shape, Plain>& pass) {
    const size_t rowBytes = width * kBytes;
    // A 24-bit step reads 4 bytes past its 16 pixels.
    const size_t readBytes = kStepPixels * kBytes + (kBytes == 3 ? 4 : 0);
    const size_t steps =
        rowBytes >= readBytes ? (rowBytes - readBytes) / (kStepPixels * kBytes) + 1 : 0;
    const __m256i zero = _mm256_setzero_si256();
    __m256i counts = zero;  // minus the pixels that changed, per lane
    __m256i largest = zero;
    AskedStep* asideEnd = pass.aside.data();
    for (size_t s = 0; s < steps; ++s) {
        const size_t at = s * kStepPixels * kBytes;
        const uint8_t* pixels = row + at;
        _mm_prefetch(PrefetchAddress(row, next, rowBytes, at, kPrefetchBytes), _MM_HINT_T0);
        const StepPixels step = LoadStep<kBytes>(pixels, pass.spread);
        const StepShown shown = pass.shape(step);
        StepResult result = SquaredChange(step, shown);
        StepCounts changed = Changed(result);
        if constexpr (kDark == Dark::Alike) {
            ShowDarkAlike<kBytes>(step, shown, pass.dark, result, changed);
        } else if constexpr (kDark == Dark::Ask) {
            SetAside<kBytes>(s, step, shown, result, changed, asideEnd);
        }
        counts = _mm256_add_epi32(counts, changed.changed0);
        counts = _mm256_add_epi32(counts, changed.changed1);
        largest = _mm256_max_epu32(largest, _mm256_max_epu32(result.squared0, result.squared1));
    }
    alignas(32) uint32_t countLanes[8];
    alignas(32) uint32_t largestLanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(countLanes), counts);
    _mm256_store_si256(reinterpret_cast<__m256i*>(largestLanes), largest);
    const size_t asideSteps = static_cast<size_t>(asideEnd - pass.aside.data());
    InexactPixels inexact = CountAskedSteps<kBytes>(row, pass.aside.first(asideSteps), pass.plain);
    for (size_t lane = 0; lane < 8; ++lane) {
        inexact.Add({uint64_t{0u - countLanes[lane]}, largestLanes[lane]});
    }
    inexact.Add(CountRowPixels<kBytes>(row, steps * kStepPixels, width, pass.plain));
    return inexact;
}

template <size_t kBytes, Dark kDark, class Shape, class Plain>
[[gnu::target("avx2")]] InexactPixels CountRows(const BmpImage& picture, const ConvertedRows& rows,
                                                const Shape& shape, uint32_t darkColor,
                                                const Plain& plain) {
    const Spread<kBytes> spread;
    const size_t width = static_cast<size_t>(picture.Width());
    // Room for every step of a row.
    std::vector<AskedStep> aside(width / kStepPixels + 1);
    const std::array<uint16_t, 3> dark{static_cast<uint16_t>(darkColor & 0xFF),
                                       static_cast<uint16_t>((darkColor >> 8) & 0xFF),
                                       static_cast<uint16_t>((darkColor >> 16) & 0xFF)};
    const RowPass<kBytes, Shape, Plain> pass{spread, shape, Lanes(dark), plain, aside};
    return CountRowsWithNext(picture, rows, [&](const uint8_t* row, const uint8_t* next) {
        return CountRow<kBytes, kDark>(row, next, width, pass);
    });
}

template <size_t kBytes, class Shape, class Plain>
InexactPixels CountPicture(const BmpImage& picture, const ConvertedRows& rows,
                           const VectorShape& vectorShape, Dark dark, const Plain& plain) {
    const Shape shape(vectorShape);
    const uint32_t darkColor = vectorShape.darkColor;
    switch (dark) {
        case Dark::Black:
            return CountRows<kBytes, Dark::Black>(picture, rows, shape, darkColor, plain);
        case Dark::Alike:
            return CountRows<kBytes, Dark::Alike>(picture, rows, shape, darkColor, plain);
        case Dark::Ask:
            break;
    }
    return CountRows<kBytes, Dark::Ask>(picture, rows, shape, darkColor, plain);
}

template <class Shape>
InexactPixels CountEachComponent(const BmpImage& picture, const ConvertedRows& rows,
                                 const VectorShape& shape, const CEachComponentDistance& plain) {
    if (picture.BitCount() == 24)
        return CountPicture<3, Shape>(picture, rows, shape, shape.dark, plain);
    return CountPicture<4, Shape>(picture, rows, shape, Dark::Ask, plain);
}

}  // namespace

InexactPixels CountInexactColorsAvx2(const BmpImage& picture, const ConvertedRows& rows,
                                     const VectorShape& shape,
                                     const CEachComponentDistance& plain) {
    if (shape.kind == VectorShape::Kind::Widened) {
        return CountEachComponent<CWidenedShape>(picture, rows, shape, plain);
    }
    return CountEachComponent<CThresholdShape>(picture, rows, shape, plain);
}

InexactPixels CountInexactColorsAvx2(const BmpImage& picture, const ConvertedRows& rows,
                                     const VectorShape& shape,
                                     const CLitByAnyComponentDistance& plain) {
    // Every dot shows as the lit or the unlit colour: nothing to ask.
    const CLitShape lit(shape);
    if (picture.BitCount() == 24) return CountRows<3, Dark::Black>(picture, rows, lit, 0, plain);
    return CountRows<4, Dark::Black>(picture, rows, lit, 0, plain);
}

#else

bool CpuRunsAvx2() {
    return false;
}

InexactPixels CountInexactColorsAvx2(const BmpImage&, const ConvertedRows&, const VectorShape&,
                                     const CEachComponentDistance&) {
    return {};
}

InexactPixels CountInexactColorsAvx2(const BmpImage&, const ConvertedRows&, const VectorShape&,
                                     const CLitByAnyComponentDistance&) {
    return {};
}

#endif

}  // namespace pixmill
