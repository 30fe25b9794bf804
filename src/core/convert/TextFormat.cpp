/*
 * Turns numbers into text for C sources and listings: uppercase hex with a 0x prefix or bare,
 * decimal, and lines of byte values. The writers fill a caller's buffer and return the end of what
 * they wrote, and each Append helper copies that span onto the string.
 */
#include "convert/TextFormat.h"

#include <algorithm>
#include <charconv>

namespace pixmill {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Writes `count` (1 to 8) digits of value at `out`; returns the end.
char* WriteHexDigits(char* out, uint32_t value, int count) {
    // Fills from the right, lowest nibble last, so digits above `count` are dropped: 0x1A3 with
    // count 2 gives "A3".
    for (int i = count - 1; i >= 0; --i) {
        out[i] = kHexDigits[value & 0xF];
        value >>= 4;
    }
    return out + count;
}

}  // namespace

char* WriteHex(char* out, uint32_t value, int digits) {
    *out++ = '0';
    *out++ = 'x';
    // Out-of-range digit counts are clamped: 0 writes one digit and 9 writes eight.
    return WriteHexDigits(out, value, std::clamp(digits, 1, 8));
}

void AppendHex(std::string& out, uint32_t value, int digits) {
    char text[kMaxHexText];
    out.append(text, static_cast<size_t>(WriteHex(text, value, digits) - text));
}

void AppendHexDigits(std::string& out, uint32_t value, int digits) {
    char text[8];
    out.append(text,
               static_cast<size_t>(WriteHexDigits(text, value, std::clamp(digits, 1, 8)) - text));
}

void AppendDecimal(std::string& out, long long value) {
    // 24 chars hold any long long: LLONG_MIN is 20 characters including its sign.
    char text[24];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

void AppendCByteLine(std::string& out, std::span<const uint8_t> bytes) {
    out += '\t';
    // Each byte becomes 0xNN; an empty span still writes the tab and the closing ",\n".
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) out += ", ";
        AppendHex(out, bytes[i], 2);
    }
    out += ",\n";
}

}  // namespace pixmill
