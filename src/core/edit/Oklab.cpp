#include "edit/Oklab.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace pixmill {

namespace {

float LinearFromSrgb(float value) {
    return value <= 0.04045f ? value / 12.92f : std::pow((value + 0.055f) / 1.055f, 2.4f);
}

std::array<float, 256> MakeLinearTable() {
    std::array<float, 256> table{};
    for (int i = 0; i < 256; ++i) {
        table[static_cast<size_t>(i)] = LinearFromSrgb(static_cast<float>(i) / 255.0f);
    }
    return table;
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
float CubeRoot(float x) {
    if (x < 0) return -CubeRoot(-x);
    if (x == 0) return 0;
    float y = std::bit_cast<float>(std::bit_cast<uint32_t>(x) / 3 + 0x2A514067u);
    for (int i = 0; i < 3; ++i) {
        y = y - (y * y * y - x) / (3.0f * y * y);
    }
    return y;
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

const std::array<float, 256>& SrgbToLinearTable() {
    static const std::array<float, 256> kTable = MakeLinearTable();
    return kTable;
}

uint8_t SrgbByteOf(float linear) {
    static const ByteSearch kSearch = MakeByteSearch();
    if (!(linear >= 0 && linear < 1)) {
        // Outside the cube, and NaN, as the search over every midpoint gives them.
        return static_cast<uint8_t>(
            std::upper_bound(kSearch.mid.begin(), kSearch.mid.end(), linear) - kSearch.mid.begin());
    }
    size_t byte = kSearch.first[static_cast<size_t>(linear * kSteps)];
    while (byte < kSearch.mid.size() && kSearch.mid[byte] <= linear) {
        ++byte;
    }
    return static_cast<uint8_t>(byte);
}

uint32_t RgbOf(const LinearRgb& linear) {
    return static_cast<uint32_t>(SrgbByteOf(linear.r)) << 16 |
           static_cast<uint32_t>(SrgbByteOf(linear.g)) << 8 | SrgbByteOf(linear.b);
}

Oklab OklabOf(const LinearRgb& c) {
    const float l = CubeRoot(0.4122214708f * c.r + 0.5363325363f * c.g + 0.0514459929f * c.b);
    const float m = CubeRoot(0.2119034982f * c.r + 0.6806995451f * c.g + 0.1073969566f * c.b);
    const float s = CubeRoot(0.0883024619f * c.r + 0.2817188376f * c.g + 0.6299787005f * c.b);
    return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
            1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
            0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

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
