#include "edit/Oklab.h"

#include <algorithm>
#include <bit>
#include <cmath>

#if PIXMILL_FLOAT_LANES
#include <emmintrin.h>
#endif

namespace pixmill {

namespace {

float LinearFromSrgb(float value) {
    return value <= 0.04045f ? value / 12.92f : std::pow((value + 0.055f) / 1.055f, 2.4f);
}

// The linear value halfway between each two neighbouring sRGB bytes: a value's byte is
// the count of midpoints below it.
std::array<float, 255> MakeMidpoints() {
    std::array<float, 255> mid{};
    for (size_t i = 0; i < mid.size(); ++i) {
        mid[i] = LinearFromSrgb((static_cast<float>(i) + 0.5f) / 255.0f);
    }
    return mid;
}

// Cube root, exact to float precision for the 0-1 range the cone responses take: a first
// guess from the exponent bits, then Newton steps. Odd, so that colours outside the cube
// (a pixel plus the error carried to it) keep their direction.
// Not recursive, so that it is inlined and the three roots of a colour overlap.
float CubeRoot(float x) {
    if (x == 0) return 0;
    const float size = std::abs(x);
    float y = std::bit_cast<float>(std::bit_cast<uint32_t>(size) / 3 + 0x2A514067u);
    for (int i = 0; i < 3; ++i) {
        y = y - (y * y * y - size) / (3.0f * y * y);
    }
    return x < 0 ? -y : y;
}

// The 0-1 range cut into equal steps, with the byte of each step's start: a value's byte is
// found from its step's by passing the few midpoints (at most two) between them.
constexpr int kSteps = 4096;

struct ByteSearch {
    std::array<float, 255> mid;
    std::array<uint8_t, kSteps + 1> first;
};

ByteSearch MakeByteSearch() {
    ByteSearch search{};
    search.mid = MakeMidpoints();
    for (int i = 0; i <= kSteps; ++i) {
        const float start = static_cast<float>(i) / kSteps;
        search.first[static_cast<size_t>(i)] = static_cast<uint8_t>(
            std::upper_bound(search.mid.begin(), search.mid.end(), start) - search.mid.begin());
    }
    return search;
}

}  // namespace

std::array<float, 256> MakeSrgbToLinearTable() {
    std::array<float, 256> table{};
    for (int i = 0; i < 256; ++i) {
        table[static_cast<size_t>(i)] = LinearFromSrgb(static_cast<float>(i) / 255.0f);
    }
    return table;
}

namespace {

const ByteSearch& TheByteSearch() {
    static const ByteSearch kSearch = MakeByteSearch();
    return kSearch;
}

uint8_t ByteOf(const ByteSearch& search, float linear) {
    if (!(linear >= 0 && linear < 1)) {
        // Outside the cube, and NaN, as the search over every midpoint gives them.
        return static_cast<uint8_t>(std::upper_bound(search.mid.begin(), search.mid.end(), linear) -
                                    search.mid.begin());
    }
    size_t byte = search.first[static_cast<size_t>(linear * kSteps)];
    while (byte < search.mid.size() && search.mid[byte] <= linear) {
        ++byte;
    }
    return static_cast<uint8_t>(byte);
}

}  // namespace

uint8_t SrgbByteOf(float linear) {
    return ByteOf(TheByteSearch(), linear);
}

uint32_t RgbOf(const LinearRgb& linear) {
    const ByteSearch& search = TheByteSearch();
    return static_cast<uint32_t>(ByteOf(search, linear.r)) << 16 |
           static_cast<uint32_t>(ByteOf(search, linear.g)) << 8 | ByteOf(search, linear.b);
}

Oklab OklabOfPlain(const LinearRgb& c) {
    const float l = CubeRoot(0.4122214708f * c.r + 0.5363325363f * c.g + 0.0514459929f * c.b);
    const float m = CubeRoot(0.2119034982f * c.r + 0.6806995451f * c.g + 0.1073969566f * c.b);
    const float s = CubeRoot(0.0883024619f * c.r + 0.2817188376f * c.g + 0.6299787005f * c.b);
    return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
            1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
            0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

#if PIXMILL_FLOAT_LANES
namespace {

// CubeRoot of each lane, with the same steps in the same order, so the same bits.
__m128 CubeRoots(__m128 x) {
    const __m128 signBit = _mm_set1_ps(-0.0f);
    const __m128 size = _mm_andnot_ps(signBit, x);
    // The first guess: each lane's bits / 3 + 0x2A514067, the division as a multiplication
    // by the inverse of 3 (0xAAAAAAAB / 2^33), as for one value.
    const __m128i bits = _mm_castps_si128(size);
    const __m128i inverse = _mm_set1_epi32(static_cast<int>(0xAAAAAAABu));
    const __m128i even = _mm_srli_epi64(_mm_mul_epu32(bits, inverse), 33);
    const __m128i odd = _mm_srli_epi64(_mm_mul_epu32(_mm_srli_epi64(bits, 32), inverse), 33);
    const __m128i third = _mm_or_si128(even, _mm_slli_epi64(odd, 32));
    __m128 y = _mm_castsi128_ps(_mm_add_epi32(third, _mm_set1_epi32(0x2A514067)));
    const __m128 three = _mm_set1_ps(3.0f);
    for (int i = 0; i < 3; ++i) {
        const __m128 cube = _mm_mul_ps(_mm_mul_ps(y, y), y);
        const __m128 slope = _mm_mul_ps(_mm_mul_ps(three, y), y);
        y = _mm_sub_ps(y, _mm_div_ps(_mm_sub_ps(cube, size), slope));
    }
    y = _mm_xor_ps(y, _mm_and_ps(signBit, x));  // x < 0: -y
    return _mm_andnot_ps(_mm_cmpeq_ps(x, _mm_setzero_ps()), y);
}

// a * x + b * y + c * z lane by lane, summed left to right.
__m128 Combine(__m128 a, float x, __m128 b, float y, __m128 c, float z) {
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(a, _mm_set1_ps(x)), _mm_mul_ps(b, _mm_set1_ps(y))),
                      _mm_mul_ps(c, _mm_set1_ps(z)));
}

}  // namespace

Oklab OklabOf(const LinearRgb& c) {
    // Lanes l, m, s (and an unused fourth); a - k * v is a + (-k) * v exactly.
    const __m128 cone =
        CubeRoots(Combine(_mm_setr_ps(0.4122214708f, 0.2119034982f, 0.0883024619f, 0), c.r,
                          _mm_setr_ps(0.5363325363f, 0.6806995451f, 0.2817188376f, 0), c.g,
                          _mm_setr_ps(0.0514459929f, 0.1073969566f, 0.6299787005f, 0), c.b));
    alignas(16) float lms[4];
    _mm_store_ps(lms, cone);
    alignas(16) float lab[4];
    _mm_store_ps(lab,
                 Combine(_mm_setr_ps(0.2104542553f, 1.9779984951f, 0.0259040371f, 0), lms[0],
                         _mm_setr_ps(0.7936177850f, -2.4285922050f, 0.7827717662f, 0), lms[1],
                         _mm_setr_ps(-0.0040720468f, 0.4505937099f, -0.8086757660f, 0), lms[2]));
    return {lab[0], lab[1], lab[2]};
}
#else
Oklab OklabOf(const LinearRgb& c) {
    return OklabOfPlain(c);
}
#endif

LinearRgb LinearOf(const Oklab& lab) {
    const float l = lab.L + 0.3963377774f * lab.a + 0.2158037573f * lab.b;
    const float m = lab.L - 0.1055613458f * lab.a - 0.0638541728f * lab.b;
    const float s = lab.L - 0.0894841775f * lab.a - 1.2914855480f * lab.b;
    const float l3 = l * l * l;
    const float m3 = m * m * m;
    const float s3 = s * s * s;
    return {4.0767416621f * l3 - 3.3077115913f * m3 + 0.2309699292f * s3,
            -1.2684380046f * l3 + 2.6097574011f * m3 - 0.3413193965f * s3,
            -0.0041960863f * l3 - 0.7034186147f * m3 + 1.7076147010f * s3};
}

}  // namespace pixmill
