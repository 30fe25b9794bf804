#include "base/Names.h"

#include <cstring>

namespace pixmill {

namespace {

// Position where StripExtension cuts `text` of length n, or n when there is nothing to cut.
size_t ExtensionStart(const char* text, size_t n) {
    if (n < 3) return n;
    const size_t look = n < 4 ? n : 4;
    for (size_t i = 1; i <= look; ++i) {
        if (text[n - i] == '.') return n - i;
    }
    return n;
}

bool IsUtf8Continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

bool IsAsciiLetter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsIdentifierByte(unsigned char c) {
    return IsAsciiLetter(c) || c == '_' || (c >= '0' && c <= '9');
}

// Length of the UTF-8 character at the start of `text`; 1 for a byte that does not start
// a valid sequence.
size_t CharacterLength(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    const size_t length = lead >= 0xF0 && lead <= 0xF4   ? 4
                          : lead >= 0xE0 && lead <= 0xEF ? 3
                          : lead >= 0xC2 && lead <= 0xDF ? 2
                                                         : 1;
    if (length > text.size()) return 1;
    for (size_t i = 1; i < length; ++i) {
        if (!IsUtf8Continuation(static_cast<unsigned char>(text[i]))) return 1;
    }
    return length;
}

// Keywords of C (up to C23) and C++ (up to C++20): the C outputs are also built by C++
// toolchains (Arduino sketches). With them the names that compilers take before the file
// is read: `linux` and `unix`, macros of gcc and g++ in their default GNU modes, and
// `std`, the C++ library's namespace.
constexpr std::string_view kKeywords[] = {
    "alignas",   "alignof",   "and",           "and_eq",       "asm",
    "auto",      "bitand",    "bitor",         "bool",         "break",
    "case",      "catch",     "char",          "char16_t",     "char32_t",
    "char8_t",   "class",     "co_await",      "co_return",    "co_yield",
    "compl",     "concept",   "const",         "const_cast",   "consteval",
    "constexpr", "constinit", "continue",      "decltype",     "default",
    "delete",    "do",        "double",        "dynamic_cast", "else",
    "enum",      "explicit",  "export",        "extern",       "false",
    "float",     "for",       "friend",        "goto",         "if",
    "inline",    "int",       "linux",         "long",         "main",
    "mutable",   "namespace", "new",           "noexcept",     "not",
    "not_eq",    "nullptr",   "operator",      "or",           "or_eq",
    "private",   "protected", "public",        "register",     "reinterpret_cast",
    "requires",  "restrict",  "return",        "short",        "signed",
    "sizeof",    "static",    "static_assert", "static_cast",  "std",
    "struct",    "switch",    "template",      "this",         "thread_local",
    "throw",     "true",      "try",           "typedef",      "typeid",
    "typename",  "typeof",    "typeof_unqual", "union",        "unix",
    "unsigned",  "using",     "virtual",       "void",         "volatile",
    "wchar_t",   "while",     "xor",           "xor_eq"};

bool IsTaken(std::string_view id, std::span<const std::string_view> declared) {
    for (std::string_view keyword : kKeywords) {
        if (id == keyword) return true;
    }
    for (std::string_view name : declared) {
        if (id == name) return true;
    }
    return false;
}

}  // namespace

void StripExtension(char* text) {
    text[ExtensionStart(text, std::strlen(text))] = '\0';
}

void StripExtension(std::string& text) {
    text.resize(ExtensionStart(text.c_str(), text.size()));
}

std::string SidePath(std::string_view outPath, std::string_view extension) {
    const size_t slash = outPath.rfind('/');
    const size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    std::string name(outPath.substr(nameStart));
    StripExtension(name);
    return std::string(outPath.substr(0, nameStart)) + name + std::string(extension);
}

std::string MakeDataName(std::string_view title) {
    std::string name(title);
    StripExtension(name);
    return CleanDataName(name);
}

std::string CleanDataName(std::string_view text) {
    std::string name(text);
    size_t keep = name.size();
    if (keep > kMaxNameBuffer - 1) {
        keep = kMaxNameBuffer - 1;
        while (keep > 0 && IsUtf8Continuation(static_cast<unsigned char>(name[keep]))) {
            --keep;
        }
    }
    name.resize(keep);
    for (char& c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) c = '_';
    }
    return name;
}

std::string CIdentifier(std::string_view name, std::span<const std::string_view> declared) {
    std::string id;
    for (size_t at = 0; at < name.size();) {
        const auto byte = static_cast<unsigned char>(name[at]);
        if (IsIdentifierByte(byte)) {
            id += name[at++];
            continue;
        }
        at += CharacterLength(name.substr(at));
        if (id.empty() || id.back() != '_') id += '_';
    }
    if (id.empty() || !IsAsciiLetter(static_cast<unsigned char>(id[0]))) {
        id.insert(0, id.empty() || id[0] == '_' ? "pic" : "pic_");
    }
    while (IsTaken(id, declared)) {
        id += '_';
    }
    return id;
}

std::string CCommentText(std::string_view name) {
    std::string text(name);
    // "??/" is spelled in pieces: this file must not hold the trigraph itself.
    if (text.ends_with('\\') || text.ends_with(std::string("??") + '/')) text.back() = '_';
    return text;
}

}  // namespace pixmill
