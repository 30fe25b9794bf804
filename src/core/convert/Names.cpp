/*
 * Turns titles and output paths into file paths and data names, cutting extensions at a dot near
 * the end, trimming names at a UTF-8 boundary and replacing control bytes.
 */
#include "convert/Names.h"

#include <cstring>

namespace pixmill {

namespace {

// Position where StripExtension cuts `text` of length n, or n when there is nothing to cut.
size_t ExtensionStart(const char* text, size_t n) {
    // The last dot within the final four characters wins, so a trailing dot is cut too, and "a.b"
    // becomes "a".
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

bool IsIdentifierByte(unsigned char c) {
    return c >= 0x80 || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
           (c >= 'A' && c <= 'Z');
}

}  // namespace

void StripExtension(char* text) {
    text[ExtensionStart(text, std::strlen(text))] = '\0';
}

void StripExtension(std::string& text) {
    text.resize(ExtensionStart(text.c_str(), text.size()));
}

std::string SidePath(std::string_view outPath, std::string_view extension) {
    std::string path(outPath);
    StripExtension(path);
    path += extension;
    return path;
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
        // Backing off while the byte at the cut is a continuation byte moves the cut to the start
        // of the character it would split, so no partial UTF-8 sequence is kept.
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

std::string CIdentifier(std::string_view name) {
    std::string id;
    // An empty name becomes "_", and "3d-map" becomes "_3d_map".
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) id += '_';
    for (char c : name) {
        id += IsIdentifierByte(static_cast<unsigned char>(c)) ? c : '_';
    }
    return id;
}

}  // namespace pixmill
