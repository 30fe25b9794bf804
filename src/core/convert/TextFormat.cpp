#include "convert/TextFormat.h"

#include <charconv>

namespace pixmill {

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";
}

void AppendHex(std::string& out, uint32_t value, int digits) {
    out += "0x";
    AppendHexDigits(out, value, digits);
}

void AppendHexDigits(std::string& out, uint32_t value, int digits) {
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
        out += kHexDigits[(value >> shift) & 0xF];
    }
}

void AppendDecimal(std::string& out, long long value) {
    char text[24];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

void AppendCByteLine(std::string& out, std::span<const uint8_t> bytes) {
    out += '\t';
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) out += ", ";
        AppendHex(out, bytes[i], 2);
    }
    out += ",\n";
}

}  // namespace pixmill
