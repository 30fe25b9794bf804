// Inside the count of inexact pixels: the squared change of one pixel under a target, the
// row walk, and the shapes of target the vector passes compute. Shared by the plain pass
// (InexactPixels.cpp) and the vector passes (InexactPixelsAvx2.cpp, InexactPixelsAvx512.cpp).
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "convert/InexactPixels.h"
#include "picture/BmpImage.h"

namespace pixmill {

uint32_t SquaredDistance(uint32_t a, uint32_t b);

inline uint32_t ShownColor(const PixelTarget& target, uint32_t color) {
    return target.toColor(target.toValue(color)) & 0xFFFFFF;
}

// How an EachComponent target shows `value` in component `component` (0 blue, 1 green,
// 2 red) when the colour as a whole does not drop to 0.
uint32_t ShownComponent(const PixelTarget& target, size_t component, uint32_t value);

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
    explicit CEachComponentDistance(const PixelTarget& target);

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
    explicit CLitByAnyComponentDistance(const PixelTarget& target);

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

// The plain pass over pixels [first, last) of one row of `kBytes`-byte pixels.
template <size_t kBytes, class Distance>
InexactPixels CountRowPixels(const uint8_t* row, size_t first, size_t last,
                             const Distance& distance) {
    uint64_t pixels = 0;
    uint32_t largest = 0;
    const uint8_t* pixel = row + first * kBytes;
    for (size_t x = first; x < last; ++x, pixel += kBytes) {
        const uint32_t squared = distance.template operator()<kBytes>(pixel);
        pixels += squared != 0 ? 1 : 0;
        largest = std::max(largest, squared);
    }
    return {pixels, largest};
}

// The converted rows of a picture in memory order, each with the row read after it (the
// last with itself), for a pass that asks for the next row's memory ahead of time.
template <class RowCount>
InexactPixels CountRowsWithNext(const BmpImage& picture, const ConvertedRows& rows,
                                RowCount countRow) {
    std::vector<const uint8_t*> converted;
    ForEachRowInMemoryOrder(picture, rows, [&](const uint8_t* row) { converted.push_back(row); });
    InexactPixels inexact;
    for (size_t i = 0; i < converted.size(); ++i) {
        inexact.Add(countRow(converted[i], converted[i + 1 < converted.size() ? i + 1 : i]));
    }
    return inexact;
}

// The address `ahead` bytes after byte `at` of a row of `rowBytes`, in `next` once past the
// row's end: where a vector pass asks for memory ahead of its steps, also into the next row
// it reads, which need not follow (the layouts that skip rows). An address, not a pointer:
// after the last row it lies past the picture, which a prefetch may do.
inline const void* PrefetchAddress(const uint8_t* row, const uint8_t* next, size_t rowBytes,
                                   size_t at, size_t ahead) {
    const size_t target = at + ahead;
    const uintptr_t address = target < rowBytes
                                  ? reinterpret_cast<uintptr_t>(row) + target
                                  : reinterpret_cast<uintptr_t>(next) + (target - rowBytes);
    return reinterpret_cast<const void*>(address);
}

// Pixels of a row a vector pass leaves to the plain pass: a step of 16 and its pixels
// (bit i: pixel i of the step). They are counted after the row, so that the loop over the
// steps calls nothing (a call would make the compiler keep the vector registers in memory).
struct AskedStep {
    uint32_t step;
    uint32_t lanes;
};

template <size_t kBytes, class Distance>
InexactPixels CountAskedSteps(const uint8_t* row, std::span<const AskedStep> asked,
                              const Distance& plain) {
    constexpr size_t kStepPixels = 16;
    InexactPixels inexact;
    for (const AskedStep& step : asked) {
        for (uint32_t lanes = step.lanes; lanes != 0; lanes &= lanes - 1) {
            const size_t pixel = step.step * kStepPixels + std::countr_zero(lanes);
            inexact.Add(CountRowPixels<kBytes>(row, pixel, pixel + 1, plain));
        }
    }
    return inexact;
}

// A target whose shown components the vector pass computes with a few instructions,
// found by asking the target for every component value (blue, green, red in turn):
// - Widened: a component keeps its top k bits and repeats them below; the shown value is
//   ((v & keep) * multiplier) >> 8 in 16 bits.
// - Threshold: a component shows `high` from `first` up and `low` below.
// - Lit: (LitByAnyComponent) a component lights the dot from `first` up (256: never);
//   `low` and `high` are the components of the unlit and the lit colour.
struct VectorShape {
    enum class Kind { Widened, Threshold, Lit };
    Kind kind = Kind::Widened;
    std::array<uint16_t, 3> keep{};
    std::array<uint16_t, 3> multiplier{};
    std::array<uint16_t, 3> first{};
    std::array<uint16_t, 3> low{};
    std::array<uint16_t, 3> high{};
    // EachComponent: how a 24-bit colour other than 0 whose components all show 0 shows.
    // Black (nothing to do), Alike (every such colour as `darkColor`, the darkest blue,
    // which the pass puts in those pixels' lanes) or Ask (the plain pass asks the target
    // about each such pixel). At 32 bits they are always asked, since the fourth byte may
    // count too.
    enum class Dark { Black, Alike, Ask };
    Dark dark = Dark::Ask;
    uint32_t darkColor = 0;
};

// The target's shape, or nothing when it follows none of them.
std::optional<VectorShape> FindVectorShape(const PixelTarget& target);

// Whether this processor runs the 256-bit pass (x86-64 with AVX2), the 512-bit pass
// (AVX-512 with byte permutes and byte dot products).
bool CpuRunsAvx2();
bool CpuRunsAvx512();

// Whether the 512-bit pass computes this shape: a widened component's error must follow
// from its two halves (4 bits each) and stay within 127, which every widened shape does.
bool Avx512TakesShape(const VectorShape& shape);

// The vector passes over the converted rows of a 24- or 32-bit picture: 16 pixels a step,
// what is left of a row through `plain`, and the pixels whose components all show 0 (which
// the plain pass asks the target about) as `shape.dark` says.
InexactPixels CountInexactColorsAvx2(const BmpImage& picture, const ConvertedRows& rows,
                                     const VectorShape& shape, const CEachComponentDistance& plain);
InexactPixels CountInexactColorsAvx2(const BmpImage& picture, const ConvertedRows& rows,
                                     const VectorShape& shape,
                                     const CLitByAnyComponentDistance& plain);
InexactPixels CountInexactColorsAvx512(const BmpImage& picture, const ConvertedRows& rows,
                                       const VectorShape& shape,
                                       const CEachComponentDistance& plain);
InexactPixels CountInexactColorsAvx512(const BmpImage& picture, const ConvertedRows& rows,
                                       const VectorShape& shape,
                                       const CLitByAnyComponentDistance& plain);

}  // namespace pixmill
