// The 256-bit count of high colour indexes: each byte's pixels are looked up by halves
// (a `vpshufb` table of how many pixels of a 4-bit half have a high index) or, for 8-bit
// pixels, tested whole; `vpsadbw` adds the byte counts up into four 64-bit sums.
#include "convert/HighIndexes.h"

#include <array>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace pixmill {

HighIndexLookup MakeHighIndexLookup(int bits, int indexBits) {
    HighIndexLookup lookup;
    lookup.bits = bits;
    lookup.highBits = static_cast<uint8_t>((0xFFu << indexBits) & 0xFF);
    const uint32_t pixelMask = (1u << bits) - 1;
    for (uint32_t half = 0; half < 16 && bits < 8; ++half) {
        int8_t high = 0;
        for (int shift = 0; shift < 4; shift += bits) {
            high = static_cast<int8_t>(high + (((half >> shift) & pixelMask) >> indexBits != 0));
        }
        lookup.highPixelsOfHalf[half] = high;
        lookup.highPixelsOfHalf[16 + half] = high;
    }
    return lookup;
}

#if defined(__x86_64__)

namespace {

constexpr size_t kStepBytes = 32;

// Per byte, its pixels with a high index (0-2).
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i HighPixelsOfBytes(__m256i bytes,
                                                                             __m256i table) {
    const __m256i halfBits = _mm256_set1_epi8(0x0F);
    const __m256i low = _mm256_and_si256(bytes, halfBits);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), halfBits);
    return _mm256_add_epi8(_mm256_shuffle_epi8(table, low), _mm256_shuffle_epi8(table, high));
}

[[gnu::target("avx2")]] uint64_t SumOfLanes(__m256i sums) {
    alignas(32) std::array<uint64_t, 4> lanes{};
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes.data()), sums);
    return lanes[0] + lanes[1] + lanes[2] + lanes[3];
}

template <bool kWholeBytes>
[[gnu::target("avx2")]] uint64_t CountHighIndexes(const uint8_t* bytes, size_t count,
                                                  const HighIndexLookup& lookup) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i table =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lookup.highPixelsOfHalf.data()));
    const __m256i highBits = _mm256_set1_epi8(static_cast<char>(lookup.highBits));
    __m256i sums = zero;
    for (size_t at = 0; at + kStepBytes <= count; at += kStepBytes) {
        const __m256i step = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at));
        __m256i high;
        if constexpr (kWholeBytes) {
            high = _mm256_min_epu8(_mm256_and_si256(step, highBits), _mm256_set1_epi8(1));
        } else {
            high = HighPixelsOfBytes(step, table);
        }
        sums = _mm256_add_epi64(sums, _mm256_sad_epu8(high, zero));
    }
    return SumOfLanes(sums);
}

}  // namespace

uint64_t CountHighIndexesAvx2(const uint8_t* bytes, size_t count, const HighIndexLookup& lookup) {
    return lookup.bits == 8 ? CountHighIndexes<true>(bytes, count, lookup)
                            : CountHighIndexes<false>(bytes, count, lookup);
}

#else

uint64_t CountHighIndexesAvx2(const uint8_t*, size_t, const HighIndexLookup&) {
    return 0;
}

#endif

}  // namespace pixmill
