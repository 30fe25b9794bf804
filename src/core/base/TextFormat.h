// Text pieces that every text output uses: upper-case hexadecimal from a table, decimal
// numbers, and the C byte line "\t0x12, 0x34, ...,\n". Converters say what they write;
// the digits and separators are made here once.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace pixmill {

// Appends "0x" and `digits` (1 to 8) upper-case hexadecimal digits of value ("0x%02X" for
// digits 2).
void AppendHex(std::string& out, uint32_t value, int digits);
// The same at `out`, which has room for kMaxHexText characters; returns the end. For
// writers that fill their own buffers.
inline constexpr size_t kMaxHexText = 10;
char* WriteHex(char* out, uint32_t value, int digits);
// The two upper-case hexadecimal digits of each byte value.
inline constexpr std::array<std::array<char, 2>, 256> kHexPairs = [] {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::array<std::array<char, 2>, 256> pairs{};
    for (size_t i = 0; i < pairs.size(); ++i) {
        pairs[i] = {kDigits[i >> 4], kDigits[i & 0xF]};
    }
    return pairs;
}();

// Writes `count` (1 to 8) upper-case hexadecimal digits of value at `out`, two at a time
// from the table; returns the end. Inline, so that writers with a fixed count get it
// unrolled.
inline char* WriteHexDigits(char* out, uint32_t value, int count) {
    char* const end = out + count;
    char* at = end;
    for (; count >= 2; count -= 2, value >>= 8) {
        at -= 2;
        std::memcpy(at, kHexPairs[value & 0xFF].data(), 2);
    }
    if (count == 1) *--at = kHexPairs[value & 0xF][1];
    return end;
}

// Appends the `digits` (1 to 8) upper-case hexadecimal digits alone ("%0*X"), for
// notations of their own such as the assembler's "0%04Xh".
void AppendHexDigits(std::string& out, uint32_t value, int digits);

// Appends value in decimal ("%d").
void AppendDecimal(std::string& out, long long value);

// "1 row" or "3 rows": the count, a space, then `one` for a count of 1, else `many`.
std::string CountText(uint64_t count, std::string_view one, std::string_view many);

// Appends "\t0xAA, 0xBB, ..., 0xZZ,\n": a tab, the bytes as "0x%02X" separated by ", ", and
// a comma after the last one too.
void AppendCByteLine(std::string& out, std::span<const uint8_t> bytes);

}  // namespace pixmill
