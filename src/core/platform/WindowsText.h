// For the Windows side of the platform layer only: UTF-8 and the wide strings of the
// Windows API, long paths, and the system's errors as std::error_code.
#pragma once

#ifdef _WIN32

#include <windows.h>

#include <string>
#include <string_view>
#include <system_error>

namespace pixmill {

std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

// A path as the wide API takes it: '/' becomes '\', and a path too long for MAX_PATH is
// made absolute with the "\\?\" prefix ("\\?\UNC\" for a share), which lifts the limit.
std::wstring WidePath(const std::string& path);

// GetLastError's value in the generic category where it has an errno counterpart, so that
// messages and checks are the same as on POSIX systems; in the system category otherwise.
std::error_code WindowsError(DWORD error);
std::error_code LastWindowsError();

}  // namespace pixmill

#endif
