// The 512-bit pass of the inexact-pixel count, for x86-64 processors with AVX-512 that
// permute bytes (VBMI) and add byte products (VNNI); chosen at run time like the 256-bit
// pass. The functions that use AVX-512 carry the target attribute themselves.
//
// A step widens 16 pixels into one register of 32-bit words, 0x00RRGGBB, with one byte
// permute. The component errors stay in bytes and one dot product per word adds up their
// squares:
// - widened components: each error is the sum of two table entries, one for the low and
//   one for the high four bits of the component (one byte permute each, the component
//   chosen by bits 4-5 of the index), and lies within 127, so `vpdpbusd` squares it as is;
// - thresholds and lit dots: the shown colour is picked per byte or per pixel, the error
//   taken as a difference of maximum and minimum (0-255), and u * u computed as
//   u * (u - 128) + 128 * u, since the dot product takes one signed operand.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "convert/PixelDistance.h"

#if defined(__x86_64__)
// GCC 12's AVX-512 intrinsics start some results from an undefined register, which its
// uninitialised-use warnings report once inlined (GCC bug 105593, mended in GCC 13).
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 13
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#endif

namespace pixmill {

namespace {

// Per component (blue, green, red, then the empty fourth byte) the error of each value
// v = 16 * high + low as low[low] + high[high]: the tables of one byte permute, entry
// 16 * component + half.
struct NibbleErrors {
    std::array<int8_t, 64> low{};
    std::array<int8_t, 64> high{};
};

int WidenedError(const VectorShape& shape, size_t component, uint32_t value) {
    const uint32_t shown = ((value & shape.keep[component]) * shape.multiplier[component]) >> 8;
    return static_cast<int>(value) - static_cast<int>(shown & 0xFF);
}

// The tables of a widened shape, or nothing when some error does not split into the two
// halves or lies beyond 127.
std::optional<NibbleErrors> FindNibbleErrors(const VectorShape& shape) {
    if (shape.kind != VectorShape::Kind::Widened) return std::nullopt;
    NibbleErrors tables;
    for (size_t c = 0; c < 3; ++c) {
        const int zeroError = WidenedError(shape, c, 0);
        for (uint32_t half = 0; half < 16; ++half) {
            tables.low[16 * c + half] =
                static_cast<int8_t>(WidenedError(shape, c, half) - zeroError);
            tables.high[16 * c + half] = static_cast<int8_t>(WidenedError(shape, c, 16 * half));
        }
        for (uint32_t v = 0; v < 256; ++v) {
            const int error = WidenedError(shape, c, v);
            const int split = tables.low[16 * c + (v & 15)] + tables.high[16 * c + (v >> 4)];
            if (error != split || error < -127 || error > 127) return std::nullopt;
        }
    }
    return tables;
}

}  // namespace

bool Avx512TakesShape(const VectorShape& shape) {
    return shape.kind != VectorShape::Kind::Widened || FindNibbleErrors(shape).has_value();
}

#if defined(__x86_64__)

#define PIXMILL_AVX512 gnu::target("avx512f,avx512bw,avx512vbmi,avx512vnni")

bool CpuRunsAvx512() {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vnni");
}

namespace {

constexpr size_t kStepPixels = 16;
constexpr size_t kStepBytes = 64;
// The component bytes of 16 words (not the fourth).
constexpr __mmask64 kComponentBytes = 0x7777777777777777;

// How far ahead of a step the pass asks for memory: twice as far as the 256-bit pass,
// since it goes through the bytes about twice as fast (2 KiB left it waiting on memory,
// 8 KiB gained nothing more).
constexpr size_t kPrefetchBytes = 4096;

using Dark = VectorShape::Dark;

// 64 bytes, one per byte of a register, from a value per component byte (0-3) of a word.
[[PIXMILL_AVX512]] __m512i PerWordByte(const std::array<uint8_t, 4>& bytes) {
    uint32_t word = 0;
    for (size_t b = 0; b < 4; ++b) {
        word |= uint32_t{bytes[b]} << (8 * b);
    }
    return _mm512_set1_epi32(static_cast<int>(word));
}

// A register with a shape's value per component in every word, 0 in the fourth byte. A
// threshold of 256 (never reached) becomes 0: its low and high values are alike, so any
// threshold does.
[[PIXMILL_AVX512]] __m512i PerComponent(const std::array<uint16_t, 3>& values) {
    return PerWordByte({static_cast<uint8_t>(values[0]), static_cast<uint8_t>(values[1]),
                        static_cast<uint8_t>(values[2]), 0});
}

[[PIXMILL_AVX512]] __m512i LoadTable(const std::array<int8_t, 64>& table) {
    return _mm512_loadu_si512(table.data());
}

// The byte permute that widens 16 pixels of 3 bytes into words (the fourth bytes are
// zeroed by the mask of the permute).
[[PIXMILL_AVX512]] __m512i WideningIndex() {
    std::array<int8_t, 64> index{};
    for (size_t pixel = 0; pixel < kStepPixels; ++pixel) {
        for (size_t b = 0; b < 3; ++b) {
            index[4 * pixel + b] = static_cast<int8_t>(3 * pixel + b);
        }
    }
    return LoadTable(index);
}

// Squares and adds up the bytes of each word (0-255 each).
[[PIXMILL_AVX512, gnu::always_inline]] inline __m512i SquaredSums(__m512i bytes) {
    const __m512i zero = _mm512_setzero_si512();
    const __m512i centred = _mm512_xor_si512(bytes, _mm512_set1_epi8(static_cast<char>(0x80)));
    const __m512i sums = _mm512_dpbusd_epi32(zero, bytes, _mm512_set1_epi8(1));
    return _mm512_dpbusd_epi32(_mm512_slli_epi32(sums, 7), bytes, centred);
}

[[PIXMILL_AVX512, gnu::always_inline]] inline __m512i SquaredChange(__m512i colours,
                                                                    __m512i shown) {
    return SquaredSums(
        _mm512_sub_epi8(_mm512_max_epu8(colours, shown), _mm512_min_epu8(colours, shown)));
}

// A step's squared change per pixel, and the colour it shows (for the dark colours).
struct StepChange {
    __m512i squared;
    __m512i shown;
};

class CWidenedShape512 {
  public:
    [[PIXMILL_AVX512]] explicit CWidenedShape512(const NibbleErrors& tables)
        : m_low(LoadTable(tables.low)),
          m_high(LoadTable(tables.high)),
          m_component(PerWordByte({0x00, 0x10, 0x20, 0x30})) {}

    [[PIXMILL_AVX512, gnu::always_inline]] inline StepChange operator()(__m512i colours) const {
        // (a & b) | c: the half in bits 0-3, the component in bits 4-5.
        constexpr int kHalfAndComponent = 0xEA;
        const __m512i halfBits = _mm512_set1_epi8(0x0F);
        const __m512i lowIndex =
            _mm512_ternarylogic_epi32(colours, halfBits, m_component, kHalfAndComponent);
        const __m512i highIndex = _mm512_ternarylogic_epi32(_mm512_srli_epi16(colours, 4), halfBits,
                                                            m_component, kHalfAndComponent);
        const __m512i errors = _mm512_add_epi8(_mm512_permutexvar_epi8(lowIndex, m_low),
                                               _mm512_permutexvar_epi8(highIndex, m_high));
        const __m512i sizes = _mm512_abs_epi8(errors);
        return {_mm512_dpbusd_epi32(_mm512_setzero_si512(), sizes, sizes),
                _mm512_sub_epi8(colours, errors)};
    }

  private:
    __m512i m_low;
    __m512i m_high;
    __m512i m_component;
};

class CThresholdShape512 {
  public:
    [[PIXMILL_AVX512]] explicit CThresholdShape512(const VectorShape& shape)
        : m_first(PerComponent(shape.first)),
          m_low(PerComponent(shape.low)),
          m_high(PerComponent(shape.high)) {}

    [[PIXMILL_AVX512, gnu::always_inline]] inline StepChange operator()(__m512i colours) const {
        const __m512i shown =
            _mm512_mask_blend_epi8(_mm512_cmpge_epu8_mask(colours, m_first), m_low, m_high);
        return {SquaredChange(colours, shown), shown};
    }

  private:
    __m512i m_first;
    __m512i m_low;
    __m512i m_high;
};

// A dot is lit when some component reaches its threshold: the saturated difference to
// `first - 1` is nonzero (a threshold of 256 gives 255: never; the fourth byte never).
class CLitShape512 {
  public:
    [[PIXMILL_AVX512]] explicit CLitShape512(const VectorShape& shape)
        : m_belowFirst(PerWordByte(BelowFirst(shape))),
          m_unlit(PerComponent(shape.low)),
          m_lit(PerComponent(shape.high)) {}

    [[PIXMILL_AVX512, gnu::always_inline]] inline StepChange operator()(__m512i colours) const {
        const __m512i over = _mm512_subs_epu8(colours, m_belowFirst);
        const __m512i shown =
            _mm512_mask_blend_epi32(_mm512_test_epi32_mask(over, over), m_unlit, m_lit);
        return {SquaredChange(colours, shown), shown};
    }

  private:
    // The lit shape's thresholds lie in 1-256.
    static std::array<uint8_t, 4> BelowFirst(const VectorShape& shape) {
        std::array<uint8_t, 4> below{0, 0, 0, 0xFF};
        for (size_t c = 0; c < 3; ++c) {
            below[c] = static_cast<uint8_t>(shape.first[c] - 1);
        }
        return below;
    }

    __m512i m_belowFirst;
    __m512i m_unlit;
    __m512i m_lit;
};

// What a row's pass needs besides the row: the target's shape, the colour dark pixels show
// (Dark::Alike), the plain pass and room for the steps set aside (Dark::Ask).
template <class Shape, class Plain>
struct RowPass512 {
    const Shape& shape;
    __m512i widening;
    __m512i dark;
    const Plain& plain;
    std::span<AskedStep> aside;
};

// A row's running figures: the count of changed pixels and the largest squared change per
// lane, and the end of the steps set aside.
struct RowTotals {
    __m512i counts;
    __m512i largest;
    AskedStep* asideEnd;
};

// 16 pixels (`lanes` of them at a row's end) as words: the colours, and the whole words
// (with a 32-bit pixel's fourth byte), which decide which pixels are dark.
struct StepWords {
    __m512i colours;
    __m512i words;
};

template <size_t kBytes>
[[PIXMILL_AVX512, gnu::always_inline]] inline StepWords Widen(__m512i raw, __m512i widening) {
    if constexpr (kBytes == 3) {
        const __m512i colours = _mm512_maskz_permutexvar_epi8(kComponentBytes, widening, raw);
        return {colours, colours};
    } else {
        return {_mm512_and_si512(raw, _mm512_set1_epi32(0xFFFFFF)), raw};
    }
}

template <size_t kBytes, Dark kDark, class Shape, class Plain>
[[PIXMILL_AVX512, gnu::always_inline]] inline void CountStep(size_t step, const StepWords& words,
                                                             __mmask16 lanes,
                                                             const RowPass512<Shape, Plain>& pass,
                                                             RowTotals& totals) {
    const StepChange change = pass.shape(words.colours);
    __m512i squared = _mm512_maskz_mov_epi32(lanes, change.squared);
    if constexpr (kDark != Dark::Black) {
        // Pixels other than 0 whose components all show 0.
        const __mmask16 dark = _mm512_mask_testn_epi32_mask(
            _mm512_test_epi32_mask(words.words, words.words) & lanes, change.shown, change.shown);
        if (dark != 0) {
            if constexpr (kDark == Dark::Alike) {
                squared =
                    _mm512_mask_mov_epi32(squared, dark, SquaredChange(words.colours, pass.dark));
            } else {
                squared = _mm512_maskz_mov_epi32(static_cast<__mmask16>(~dark), squared);
                *totals.asideEnd++ = {static_cast<uint32_t>(step), dark};
            }
        }
    }
    totals.counts = _mm512_mask_add_epi32(totals.counts, _mm512_test_epi32_mask(squared, squared),
                                          totals.counts, _mm512_set1_epi32(1));
    totals.largest = _mm512_max_epu32(totals.largest, squared);
}

// Counts and largest squared change of one row's pixels; `next` is the row read after it.
// Whole steps read 64 bytes each (a 24-bit step 16 past its pixels); the rest of the row,
// 1-21 pixels, is read with masked loads, which read nothing beyond the row.
template <size_t kBytes, Dark kDark, class Shape, class Plain>
[[PIXMILL_AVX512]] InexactPixels CountRow(const uint8_t* row, const uint8_t* next, size_t width,
                                          const RowPass512<Shape, Plain>& pass) {
    const size_t rowBytes = width * kBytes;
    constexpr size_t kPixelBytes = kStepPixels * kBytes;
    const size_t wholeSteps =
        rowBytes >= kStepBytes ? (rowBytes - kStepBytes) / kPixelBytes + 1 : 0;
    RowTotals totals{_mm512_setzero_si512(), _mm512_setzero_si512(), pass.aside.data()};
    for (size_t s = 0; s < wholeSteps; ++s) {
        const size_t at = s * kPixelBytes;
        _mm_prefetch(PrefetchAddress(row, next, rowBytes, at, kPrefetchBytes), _MM_HINT_T0);
        const __m512i raw = _mm512_loadu_si512(row + at);
        CountStep<kBytes, kDark>(s, Widen<kBytes>(raw, pass.widening), 0xFFFF, pass, totals);
    }
    for (size_t s = wholeSteps; s * kStepPixels < width; ++s) {
        const size_t pixels = std::min(kStepPixels, width - s * kStepPixels);
        // At most 63 bytes: a 32-bit row's last whole step is a whole step.
        const __mmask64 bytes = (uint64_t{1} << (pixels * kBytes)) - 1;
        const __m512i raw = _mm512_maskz_loadu_epi8(bytes, row + s * kPixelBytes);
        const auto lanes = static_cast<__mmask16>((1u << pixels) - 1);
        CountStep<kBytes, kDark>(s, Widen<kBytes>(raw, pass.widening), lanes, pass, totals);
    }
    const auto asideSteps = static_cast<size_t>(totals.asideEnd - pass.aside.data());
    InexactPixels inexact = CountAskedSteps<kBytes>(row, pass.aside.first(asideSteps), pass.plain);
    inexact.Add(
        {static_cast<uint64_t>(static_cast<uint32_t>(_mm512_reduce_add_epi32(totals.counts))),
         static_cast<uint32_t>(_mm512_reduce_max_epu32(totals.largest))});
    return inexact;
}

template <size_t kBytes, Dark kDark, class Shape, class Plain>
[[PIXMILL_AVX512]] InexactPixels CountRows(const BmpImage& picture, const ConvertedRows& rows,
                                           const Shape& shape, uint32_t darkColor,
                                           const Plain& plain) {
    const size_t width = static_cast<size_t>(picture.Width());
    // Room for every step of a row.
    std::vector<AskedStep> aside(width / kStepPixels + 1);
    const RowPass512<Shape, Plain> pass{
        shape, WideningIndex(), _mm512_set1_epi32(static_cast<int>(darkColor)), plain, aside};
    return CountRowsWithNext(picture, rows, [&](const uint8_t* row, const uint8_t* next) {
        return CountRow<kBytes, kDark>(row, next, width, pass);
    });
}

template <class Shape, class Plain>
InexactPixels CountPicture(const BmpImage& picture, const ConvertedRows& rows, const Shape& shape,
                           const VectorShape& vectorShape, const Plain& plain) {
    const uint32_t darkColor = vectorShape.darkColor & 0xFFFFFF;
    // At 32 bits the fourth byte may count too: dark pixels are always asked.
    if (picture.BitCount() == 32) return CountRows<4, Dark::Ask>(picture, rows, shape, 0, plain);
    switch (vectorShape.dark) {
        case Dark::Black:
            return CountRows<3, Dark::Black>(picture, rows, shape, darkColor, plain);
        case Dark::Alike:
            return CountRows<3, Dark::Alike>(picture, rows, shape, darkColor, plain);
        case Dark::Ask:
            break;
    }
    return CountRows<3, Dark::Ask>(picture, rows, shape, darkColor, plain);
}

}  // namespace

InexactPixels CountInexactColorsAvx512(const BmpImage& picture, const ConvertedRows& rows,
                                       const VectorShape& shape,
                                       const CEachComponentDistance& plain) {
    if (shape.kind == VectorShape::Kind::Widened) {
        const CWidenedShape512 widened(*FindNibbleErrors(shape));
        return CountPicture(picture, rows, widened, shape, plain);
    }
    return CountPicture(picture, rows, CThresholdShape512(shape), shape, plain);
}

InexactPixels CountInexactColorsAvx512(const BmpImage& picture, const ConvertedRows& rows,
                                       const VectorShape& shape,
                                       const CLitByAnyComponentDistance& plain) {
    // Every dot shows as the lit or the unlit colour: nothing to ask.
    const CLitShape512 lit(shape);
    if (picture.BitCount() == 24) return CountRows<3, Dark::Black>(picture, rows, lit, 0, plain);
    return CountRows<4, Dark::Black>(picture, rows, lit, 0, plain);
}

#undef PIXMILL_AVX512

#else

bool CpuRunsAvx512() {
    return false;
}

InexactPixels CountInexactColorsAvx512(const BmpImage&, const ConvertedRows&, const VectorShape&,
                                       const CEachComponentDistance&) {
    return {};
}

InexactPixels CountInexactColorsAvx512(const BmpImage&, const ConvertedRows&, const VectorShape&,
                                       const CLitByAnyComponentDistance&) {
    return {};
}

#endif

}  // namespace pixmill
