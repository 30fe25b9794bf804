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

// CubeRoot of each lane of each register, with the same steps in the same order, so the
// same bits; the registers' steps interleaved, so that their divisions overlap.
template <size_t N>
struct Registers {
    __m128 v[N];
};

template <size_t N>
Registers<N> CubeRoots(const Registers<N>& in) {
    const __m128* x = in.v;
    const __m128 signBit = _mm_set1_ps(-0.0f);
    const __m128 three = _mm_set1_ps(3.0f);
    const __m128i inverse = _mm_set1_epi32(static_cast<int>(0xAAAAAAABu));
    __m128 size[N];
    Registers<N> out;
    __m128* y = out.v;
    for (size_t k = 0; k < N; ++k) {
        size[k] = _mm_andnot_ps(signBit, x[k]);
        // The first guess: each lane's bits / 3 + 0x2A514067, the division as a
        // multiplication by the inverse of 3 (0xAAAAAAAB / 2^33), as for one value.
        const __m128i bits = _mm_castps_si128(size[k]);
        const __m128i even = _mm_srli_epi64(_mm_mul_epu32(bits, inverse), 33);
        const __m128i odd = _mm_srli_epi64(_mm_mul_epu32(_mm_srli_epi64(bits, 32), inverse), 33);
        const __m128i third = _mm_or_si128(even, _mm_slli_epi64(odd, 32));
        y[k] = _mm_castsi128_ps(_mm_add_epi32(third, _mm_set1_epi32(0x2A514067)));
    }
    for (int i = 0; i < 3; ++i) {
        for (size_t k = 0; k < N; ++k) {
            const __m128 cube = _mm_mul_ps(_mm_mul_ps(y[k], y[k]), y[k]);
            const __m128 slope = _mm_mul_ps(_mm_mul_ps(three, y[k]), y[k]);
            y[k] = _mm_sub_ps(y[k], _mm_div_ps(_mm_sub_ps(cube, size[k]), slope));
        }
    }
    for (size_t k = 0; k < N; ++k) {
        y[k] = _mm_xor_ps(y[k], _mm_and_ps(signBit, x[k]));  // x < 0: -y
        y[k] = _mm_andnot_ps(_mm_cmpeq_ps(x[k], _mm_setzero_ps()), y[k]);
    }
    return out;
}

// a * x + b * y + c * z lane by lane, summed left to right.
__m128 Combine(__m128 a, float x, __m128 b, float y, __m128 c, float z) {
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(a, _mm_set1_ps(x)), _mm_mul_ps(b, _mm_set1_ps(y))),
                      _mm_mul_ps(c, _mm_set1_ps(z)));
}

}  // namespace

Oklab OklabOf(const LinearRgb& c) {
    // Lanes l, m, s (and an unused fourth); a - k * v is a + (-k) * v exactly.
    const Registers<1> lmsIn = {
        {Combine(_mm_setr_ps(0.4122214708f, 0.2119034982f, 0.0883024619f, 0), c.r,
                 _mm_setr_ps(0.5363325363f, 0.6806995451f, 0.2817188376f, 0), c.g,
                 _mm_setr_ps(0.0514459929f, 0.1073969566f, 0.6299787005f, 0), c.b)}};
    const __m128 cone = CubeRoots(lmsIn).v[0];
    alignas(16) float lms[4];
    _mm_store_ps(lms, cone);
    alignas(16) float lab[4];
    _mm_store_ps(lab,
                 Combine(_mm_setr_ps(0.2104542553f, 1.9779984951f, 0.0259040371f, 0), lms[0],
                         _mm_setr_ps(0.7936177850f, -2.4285922050f, 0.7827717662f, 0), lms[1],
                         _mm_setr_ps(-0.0040720468f, 0.4505937099f, -0.8086757660f, 0), lms[2]));
    return {lab[0], lab[1], lab[2]};
}

namespace {

// k0 * x + k1 * y + k2 * z for four colours at once (a lane each), summed left to right.
__m128 Mix(float k0, __m128 x, float k1, __m128 y, float k2, __m128 z) {
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(k0), x), _mm_mul_ps(_mm_set1_ps(k1), y)),
                      _mm_mul_ps(_mm_set1_ps(k2), z));
}

// Four colours, one a lane: the steps of OklabOfPlain in the same order.
void OklabOfFour(const LinearRgb* colors, Oklab* out) {
    alignas(16) float channel[3][4];
    for (size_t k = 0; k < 4; ++k) {
        channel[0][k] = colors[k].r;
        channel[1][k] = colors[k].g;
        channel[2][k] = colors[k].b;
    }
    const __m128 r = _mm_load_ps(channel[0]);
    const __m128 g = _mm_load_ps(channel[1]);
    const __m128 b = _mm_load_ps(channel[2]);
    const Registers<3> cone =
        CubeRoots<3>({{Mix(0.4122214708f, r, 0.5363325363f, g, 0.0514459929f, b),
                       Mix(0.2119034982f, r, 0.6806995451f, g, 0.1073969566f, b),
                       Mix(0.0883024619f, r, 0.2817188376f, g, 0.6299787005f, b)}});
    const __m128 l = cone.v[0];
    const __m128 m = cone.v[1];
    const __m128 s = cone.v[2];
    alignas(16) float lab[3][4];
    _mm_store_ps(lab[0], Mix(0.2104542553f, l, 0.7936177850f, m, -0.0040720468f, s));
    _mm_store_ps(lab[1], Mix(1.9779984951f, l, -2.4285922050f, m, 0.4505937099f, s));
    _mm_store_ps(lab[2], Mix(0.0259040371f, l, 0.7827717662f, m, -0.8086757660f, s));
    for (size_t k = 0; k < 4; ++k) {
        out[k] = {lab[0][k], lab[1][k], lab[2][k]};
    }
}

}  // namespace

void OklabOfAll(std::span<const LinearRgb> colors, std::span<Oklab> out) {
    size_t i = 0;
    for (; i + 4 <= colors.size(); i += 4) {
        OklabOfFour(colors.data() + i, out.data() + i);
    }
    for (; i < colors.size(); ++i) {
        out[i] = OklabOf(colors[i]);
    }
}
#else
void OklabOfAll(std::span<const LinearRgb> colors, std::span<Oklab> out) {
    for (size_t i = 0; i < colors.size(); ++i) {
        out[i] = OklabOf(colors[i]);
    }
}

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
