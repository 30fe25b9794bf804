/*
 * Turns a 24-bit colour into the linear-light and Oklab forms the fit measures with, and answers
 * two questions about a fit's target colours. CNearestColor keeps a palette twice: sorted by
 * lightness for a pruned search, and as padded per-component arrays for a four-at-a-time scan.
 * Nearest picks one of these searches by the set's size, and both return the lowest position among
 * equal distances. CColorGrid builds each component's levels once, as bytes and in linear light,
 * plus a byte-to-level table, so Snap is three lookups while Around and SnapOklab binary-search
 * the linear levels.
 */
#include "edit/FitColors.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "base/ColorWords.h"

#if PIXMILL_FLOAT_LANES
#include <emmintrin.h>
#endif

namespace pixmill {

// The top byte is dropped first, so words differing only there give the same FitColor.
FitColor MakeFitColor(uint32_t rgb) {
    FitColor color;
    color.rgb = rgb & 0xFFFFFF;
    color.linear = LinearOf(color.rgb);
    color.lab = OklabOf(color.linear);
    return color;
}

namespace {

// Sets up to this size are searched by measuring every colour: at 16 colours that takes
// about half the instructions of the search by lightness, at 64 about the same.
constexpr size_t kMeasureAllUpTo = 32;
constexpr size_t kLanes = 4;
using LanePositions = std::array<int, kLanes>;

#if PIXMILL_FLOAT_LANES
constexpr bool kHasFourLanes = true;

// Lane k measures colours k, k + 4, k + 8 ... and keeps the position of the nearest (the
// first of equals) in position[k]; the arrays hold a multiple of four colours. Returns the
// lanes (bit k for lane k) whose nearest is nearest of all.
unsigned NearestInLanes(const Oklab& lab, std::span<const float> L, std::span<const float> a,
                        std::span<const float> b, LanePositions& position) {
    const __m128 toL = _mm_set1_ps(lab.L);
    const __m128 toA = _mm_set1_ps(lab.a);
    const __m128 toB = _mm_set1_ps(lab.b);
    // Infinity, so the first block of four sets every lane.
    __m128 nearest = _mm_set1_ps(std::numeric_limits<float>::infinity());
    __m128i nearestAt = _mm_setzero_si128();
    __m128i at = _mm_setr_epi32(0, 1, 2, 3);
    const __m128i step = _mm_set1_epi32(static_cast<int>(kLanes));
    for (size_t i = 0; i < L.size(); i += kLanes) {
        const __m128 dL = _mm_sub_ps(_mm_loadu_ps(L.data() + i), toL);
        const __m128 da = _mm_sub_ps(_mm_loadu_ps(a.data() + i), toA);
        const __m128 db = _mm_sub_ps(_mm_loadu_ps(b.data() + i), toB);
        const __m128 d =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(dL, dL), _mm_mul_ps(da, da)), _mm_mul_ps(db, db));
        // Strictly less: a later colour at the same distance leaves the lane's earlier position in
        // place, which is how each lane keeps the first of equals.
        const __m128i closer = _mm_castps_si128(_mm_cmplt_ps(d, nearest));
        nearest = _mm_min_ps(d, nearest);  // d where d < nearest
        // Branch-free select: lanes where closer is all ones take the current positions, the rest
        // keep theirs.
        nearestAt = _mm_or_si128(_mm_and_si128(closer, at), _mm_andnot_si128(closer, nearestAt));
        at = _mm_add_epi32(at, step);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(position.data()), nearestAt);
    // Two shuffle-and-min steps bring the least of the four lanes into every lane, first within
    // the pairs (0,1) and (2,3), then across the two halves.
    __m128 least = _mm_min_ps(nearest, _mm_shuffle_ps(nearest, nearest, _MM_SHUFFLE(2, 3, 0, 1)));
    least = _mm_min_ps(least, _mm_shuffle_ps(least, least, _MM_SHUFFLE(1, 0, 3, 2)));
    // Bit k is set for each lane at that least, so more than one bit means a tie across lanes.
    return static_cast<unsigned>(_mm_movemask_ps(_mm_cmpeq_ps(nearest, least)));
}
#else
// Without vector lanes, Nearest always takes the search by lightness; NearestOfAll still works
// through the scalar version below.
constexpr bool kHasFourLanes = false;

unsigned NearestInLanes(const Oklab& lab, std::span<const float> L, std::span<const float> a,
                        std::span<const float> b, LanePositions& position) {
    std::array<float, kLanes> best;
    best.fill(std::numeric_limits<float>::infinity());
    position.fill(0);
    for (size_t i = 0; i < L.size(); ++i) {
        const float d = SquaredDistance({L[i], a[i], b[i]}, lab);
        // Colour i goes to lane i % 4, the same split as the vector version, so both report the
        // same lanes and positions.
        if (d < best[i % kLanes]) {
            best[i % kLanes] = d;
            position[i % kLanes] = static_cast<int>(i);
        }
    }
    const float least = *std::min_element(best.begin(), best.end());
    unsigned lanes = 0;
    for (size_t k = 0; k < kLanes; ++k) {
        if (best[k] == least) lanes |= 1u << k;
    }
    return lanes;
}
#endif

}  // namespace

CNearestColor::CNearestColor(std::span<const FitColor> colors) {
    m_entries.reserve(colors.size());
    for (size_t i = 0; i < colors.size(); ++i) {
        m_entries.push_back({colors[i].lab, static_cast<int>(i)});
    }
    // Stable, so colours of equal lightness keep their given order.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const Entry& x, const Entry& y) { return x.lab.L < y.lab.L; });
    // An empty set leaves the lane arrays empty and m_measureAll false.
    if (colors.empty()) return;
    // Rounded up to a multiple of four: 5 colours give 8 entries, with 5 to 7 copies of colour 0.
    const size_t padded = (colors.size() + kLanes - 1) / kLanes * kLanes;
    for (size_t i = 0; i < padded; ++i) {
        const Oklab& lab = colors[i < colors.size() ? i : 0].lab;
        m_L.push_back(lab.L);
        m_a.push_back(lab.a);
        m_b.push_back(lab.b);
    }
    // Only the vector build measures everything, and only for sets up to kMeasureAllUpTo.
    m_measureAll = kHasFourLanes && colors.size() <= kMeasureAllUpTo;
}

int CNearestColor::Nearest(const Oklab& lab) const {
    return m_measureAll ? NearestOfAll(lab) : NearestByLightness(lab);
}

int CNearestColor::NearestByLightness(const Oklab& lab) const {
    const auto start = std::lower_bound(m_entries.begin(), m_entries.end(), lab.L,
                                        [](const Entry& e, float L) { return e.lab.L < L; });
    float best = std::numeric_limits<float>::infinity();
    int bestPosition = std::numeric_limits<int>::max();
    const auto consider = [&](const Entry& e) {
        const float d = SquaredDistance(e.lab, lab);
        // Equal distances go to the lower given position, because the lightness order says nothing
        // about position.
        if (d < best || (d == best && e.position < bestPosition)) {
            best = d;
            bestPosition = e.position;
        }
    };
    // Upwards and downwards from the first entry at least as light, each side stopping
    // once the lightness difference alone passes the best distance.
    for (auto it = start; it != m_entries.end(); ++it) {
        const float dL = it->lab.L - lab.L;
        // The squared distance is at least dL squared, and lightness only grows further on, so
        // nothing past here can be nearer. Using > rather than >= keeps a colour at exactly the
        // best distance in play for the position tie.
        if (dL * dL > best) break;
        consider(*it);
    }
    for (auto it = start; it != m_entries.begin();) {
        --it;
        const float dL = lab.L - it->lab.L;
        if (dL * dL > best) break;
        consider(*it);
    }
    return bestPosition;
}

int CNearestColor::NearestOfAll(const Oklab& lab) const {
    // Each lane keeps the nearest of every fourth colour, the first of equals; of the lanes
    // at the least distance the first colour wins. The distance is summed as
    // SquaredDistance sums it, so both searches see the same values.
    LanePositions position{};
    const unsigned lanes = NearestInLanes(lab, m_L, m_a, m_b, position);
    // A single lane at the least (lanes is a power of two) gives the answer directly, e.g. lanes
    // 0b0100 returns position[2].
    if ((lanes & (lanes - 1)) == 0) return position[static_cast<size_t>(std::countr_zero(lanes))];
    int first = std::numeric_limits<int>::max();
    for (size_t k = 0; k < kLanes; ++k) {
        // When several lanes tie, the lowest colour position among them wins, the same tie rule as
        // the search by lightness.
        if ((lanes >> k & 1) != 0) first = std::min(first, position[k]);
    }
    return first;
}

CColorGrid::CColorGrid(ComponentBits bits) {
    const int widths[3] = {bits.red, bits.green, bits.blue};
    const std::array<float, 256>& linear = SrgbToLinearTable();
    for (size_t c = 0; c < 3; ++c) {
        const int n = widths[c];
        for (uint32_t v = 0; v < (1u << n); ++v) {
            m_levels[c].push_back(static_cast<uint8_t>(n >= 8 ? v : WidenComponent(v, n)));
            // m_linear follows m_levels one to one, so a position found in one names the same
            // level in the other.
            m_linear[c].push_back(linear[m_levels[c].back()]);
        }
        for (int byte = 0; byte < 256; ++byte) {
            // The nearest level by byte value; the lower one on a tie.
            const std::vector<uint8_t>& levels = m_levels[c];
            // For levels 0, 85, 170, 255: byte 42 finds above = 85, and 42 - 0 <= 85 - 42 picks 0;
            // byte 43 gives 43 > 42 and picks 85.
            const auto above = std::lower_bound(levels.begin(), levels.end(), byte);
            uint8_t nearest = above == levels.end() ? levels.back() : *above;
            if (above != levels.begin() &&
                (above == levels.end() || byte - *(above - 1) <= *above - byte)) {
                nearest = *(above - 1);
            }
            m_snap[c][static_cast<size_t>(byte)] = nearest;
        }
    }
}

uint32_t CColorGrid::Snap(uint32_t rgb) const {
    return static_cast<uint32_t>(m_snap[0][RedOf(rgb)]) << 16 |
           static_cast<uint32_t>(m_snap[1][GreenOf(rgb)]) << 8 | m_snap[2][BlueOf(rgb)];
}

CColorGrid::Bracket CColorGrid::Around(int c, float value) const {
    const std::vector<float>& levels = m_linear[static_cast<size_t>(c)];
    const auto above = std::upper_bound(levels.begin(), levels.end(), value);
    // Below the lowest level, both ends are position 0 with fraction 0.
    if (above == levels.begin()) return {0, 0, 0};
    // At or above the top level, both ends are the top position.
    if (above == levels.end()) {
        const auto last = static_cast<uint8_t>(levels.size() - 1);
        return {last, last, 0};
    }
    const auto high = static_cast<uint8_t>(above - levels.begin());
    const auto low = static_cast<uint8_t>(high - 1);
    // upper_bound passes equal levels, so a value equal to a level gets low on it with fraction 0.
    // For levels 0.2 and 0.6, a value of 0.3 gives 0.25.
    return {low, high, (value - levels[low]) / (levels[high] - levels[low])};
}

uint32_t CColorGrid::SnapOklab(const Oklab& lab, bool avoidBlack) const {
    const LinearRgb linear = LinearOf(lab);
    const float values[3] = {linear.r, linear.g, linear.b};
    std::array<std::array<uint8_t, 2>, 3> choices{};
    for (int c = 0; c < 3; ++c) {
        const Bracket b = Around(c, values[c]);
        choices[static_cast<size_t>(c)] = {m_levels[static_cast<size_t>(c)][b.low],
                                           m_levels[static_cast<size_t>(c)][b.high]};
    }
    uint32_t best = 0;
    float bestDistance = std::numeric_limits<float>::infinity();
    // These are the eight corners of the box of levels around the point: bit 0 of k picks red's
    // low or high level, bit 1 green's and bit 2 blue's. Strict < keeps the lower k on equal
    // distances.
    for (int k = 0; k < 8; ++k) {
        const uint32_t rgb = static_cast<uint32_t>(choices[0][k & 1]) << 16 |
                             static_cast<uint32_t>(choices[1][(k >> 1) & 1]) << 8 |
                             choices[2][(k >> 2) & 1];
        if (avoidBlack && rgb == 0) continue;
        const float d = SquaredDistance(OklabOf(rgb), lab);
        if (d < bestDistance) {
            bestDistance = d;
            best = rgb;
        }
    }
    // best stays 0 only if every corner was black and skipped, since any kept candidate replaces
    // the infinite start.
    return best == 0 && avoidBlack ? DarkestNotBlack() : best;
}

int CColorGrid::FewestLevels() const {
    return static_cast<int>(std::min({m_levels[0].size(), m_levels[1].size(), m_levels[2].size()}));
}

float CColorGrid::WidestGap() const {
    float widest = 0;
    for (const std::vector<float>& levels : m_linear) {
        for (size_t i = 1; i < levels.size(); ++i) {
            // This runs across all three components, so the result is the largest single step any
            // one component takes.
            widest = std::max(widest, levels[i] - levels[i - 1]);
        }
    }
    return widest;
}

uint32_t CColorGrid::DarkestNotBlack() const {
    // Blue adds the least light of the three.
    return m_levels[2].size() > 1 ? m_levels[2][1] : 0x000001u;
}

}  // namespace pixmill
