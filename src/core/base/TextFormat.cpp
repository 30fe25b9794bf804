/*
 * Builds hexadecimal, decimal and C byte line text on top of the header's inline digit writer and
 * pair table, appending to a std::string through small stack buffers.
 */
#include "base/TextFormat.h"

#include <algorithm>
#include <charconv>

namespace pixmill {

char* WriteHex(char* out, uint32_t value, int digits) {
    *out++ = '0';
    *out++ = 'x';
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
    // 24 characters hold any long long, which takes at most 20 with its sign.
    char text[24];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

void AppendCByteLine(std::string& out, std::span<const uint8_t> bytes) {
    if (bytes.empty()) {
        out += "\t,\n";
        return;
    }
    // Every byte takes six characters: "0xAB, ", or "0xAB,\n" for the last one.
    constexpr size_t kByteText = 6;
    const size_t start = out.size();
    // The line is sized once and filled in place: bytes {0x12, 0x34} give "\t0x12, 0x34, ", and
    // the last space then becomes the newline.
    out.resize(start + 1 + kByteText * bytes.size());
    char* at = out.data() + start;
    *at++ = '\t';
    for (const uint8_t byte : bytes) {
        std::memcpy(at, "0x", 2);
        std::memcpy(at + 2, kHexPairs[byte].data(), 2);
        std::memcpy(at + 4, ", ", 2);
        at += kByteText;
    }
    at[-1] = '\n';
}

std::string CountText(uint64_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace pixmill
