#include "convert/TextFormat.h"

#include <algorithm>
#include <charconv>

namespace pixmill {

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";
}

char* WriteHex(char* out, uint32_t value, int digits) {
    const int count = std::clamp(digits, 1, 8);
    *out++ = '0';
    *out++ = 'x';
    for (int i = count - 1; i >= 0; --i) {
        out[i] = kHexDigits[value & 0xF];
        value >>= 4;
    }
    return out + count;
}

void AppendHex(std::string& out, uint32_t value, int digits) {
    char text[kMaxHexText];
    out.append(text, static_cast<size_t>(WriteHex(text, value, digits) - text));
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
