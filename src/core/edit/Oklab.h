// Colour spaces of the fitting: sRGB bytes, linear light (0 to 1 a component) and Oklab,
// a perceptual space where distances follow how different colours look.
#pragma once

#include <array>
#include <cstdint>
#include <span>

// Whether the processor has four-lane float registers (SSE2) the fitting may use.
#if defined(__SSE2__) || defined(_M_X64)
#define PIXMILL_FLOAT_LANES 1
#else
#define PIXMILL_FLOAT_LANES 0
#endif

namespace pixmill {

struct LinearRgb {
    float r = 0;
    float g = 0;
    float b = 0;
};

struct Oklab {
    float L = 0;
    float a = 0;
    float b = 0;
};

// Linear light of each sRGB byte value, made once (inline: a pixel's lookup costs no call).
std::array<float, 256> MakeSrgbToLinearTable();
inline const std::array<float, 256>& SrgbToLinearTable() {
    static const std::array<float, 256> kTable = MakeSrgbToLinearTable();
    return kTable;
}

inline LinearRgb LinearOf(uint32_t rgb) {
    const std::array<float, 256>& table = SrgbToLinearTable();
    return {table[(rgb >> 16) & 0xFF], table[(rgb >> 8) & 0xFF], table[rgb & 0xFF]};
}

// The sRGB byte nearest to a linear-light value (clamped to 0-1 first).
uint8_t SrgbByteOf(float linear);
uint32_t RgbOf(const LinearRgb& linear);

// The colour in Oklab: the three cube roots side by side in one register where the
// processor has four-lane floats (same bits as OklabOfPlain, the one-at-a-time reference).
Oklab OklabOf(const LinearRgb& linear);
Oklab OklabOfPlain(const LinearRgb& linear);
inline Oklab OklabOf(uint32_t rgb) {
    return OklabOf(LinearOf(rgb));
}
// OklabOf of each colour into `out` (as long): four colours side by side, so that the
// slow steps of one overlap those of the others.
void OklabOfAll(std::span<const LinearRgb> colors, std::span<Oklab> out);
LinearRgb LinearOf(const Oklab& lab);

inline float SquaredDistance(const Oklab& x, const Oklab& y) {
    const float dL = x.L - y.L;
    const float da = x.a - y.a;
    const float db = x.b - y.b;
    return dL * dL + da * da + db * db;
}

}  // namespace pixmill
