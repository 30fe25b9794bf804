/*
 * Builds pieces of generated C source as text: header comment lines, an array declaration with its
 * opening brace, and bracketed sizes in two spacings. Lines end with a bare LF, unlike the CR LF
 * of the assembler and BASIC text.
 */
#include "base/CSourceText.h"

#include "base/TextFormat.h"

namespace pixmill {

void AppendCHeaderLines(std::string& out, std::string_view lead, std::string_view title,
                        std::string_view name, int width, int height) {
    out += lead;
    out += title;
    out += '\n';
    out += lead;
    out += name;
    out += '\n';
    out += lead;
    AppendDecimal(out, width);
    out += " x ";
    AppendDecimal(out, height);
    out += " dot\n";
}

void AppendCArrayOpening(std::string& out, std::string_view type, std::string_view name,
                         std::string_view size, bool braceOnSameLine) {
    out += type;
    out += ' ';
    out += name;
    // size follows name directly, so it must carry its own brackets, as CArraySize and
    // CArraySizeSpaced give them.
    out += size;
    out += braceOnSameLine ? " = {\n" : " =\n{\n";
}

std::string CArraySize(long long count) {
    std::string size = "[";
    AppendDecimal(size, count);
    size += ']';
    return size;
}

std::string CArraySizeSpaced(long long count) {
    std::string size = "[ ";
    AppendDecimal(size, count);
    size += " ]";
    return size;
}

}  // namespace pixmill
