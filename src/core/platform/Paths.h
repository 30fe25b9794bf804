// Paths as the program keeps them (UTF-8 strings) and as std::filesystem takes them: the
// conversions go through char8_t, so a name's bytes are read as UTF-8 on every system,
// never in a Windows code page.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace pixmill {

inline std::filesystem::path PathFromUtf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string Utf8FromPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The characters that end a folder's name in a path: '/' and, on Windows, '\'.
#ifdef _WIN32
inline constexpr std::string_view kPathSeparators = "/\\";
#else
inline constexpr std::string_view kPathSeparators = "/";
#endif

}  // namespace pixmill
