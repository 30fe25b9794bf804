/*
 * Converts text between UTF-8 and the UTF-16 wide strings the Windows API takes, builds wide paths
 * for that API, and turns Windows error numbers into std::error_code. WidePath runs the UTF-8
 * conversion first and swaps separators. Only for long paths does it call the private FullPath to
 * make the path absolute before adding the extended-length prefix. LastWindowsError reads the
 * calling thread's last error, so it must run right after the failing call, before another API
 * call can replace that value.
 */
#ifdef _WIN32

#include "platform/WindowsText.h"

#include <cerrno>

namespace pixmill {

namespace {

// Below this a path is taken as it is; the room left is for a file name inside a folder
// path, which CreateDirectory needs.
constexpr size_t kShortPath = MAX_PATH - 12;

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// Calls GetFullPathNameW twice. With no buffer it returns the size needed including the
// terminating null; then it fills a buffer of that size and returns the length without the null. A
// zero result, or one that no longer fits the buffer, leaves the path as given.
std::wstring FullPath(const std::wstring& path) {
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return path;
    std::wstring full(needed, L'\0');
    const DWORD written = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    if (written == 0 || written >= needed) return path;
    // Resizing to `written` drops the terminating null the second call stored.
    full.resize(written);
    return full;
}

}  // namespace

// Measures with a first call that writes nothing, then converts into a string of exactly that
// length; because the size is passed explicitly, no terminating null is converted.
std::wstring WideFromUtf8(std::string_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string Utf8FromWide(std::wstring_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

std::wstring WidePath(const std::string& path) {
    std::wstring wide = WideFromUtf8(path);
    for (wchar_t& c : wide) {
        if (c == L'/') c = L'\\';
    }
    if (wide.size() < kShortPath || wide.starts_with(L"\\\\?\\")) return wide;
    const std::wstring full = FullPath(wide);
    // Two leading separators mark a share: \\server\share\x becomes \\?\UNC\server\share\x, with
    // the two backslashes replaced rather than kept.
    if (full.size() >= 2 && IsSeparator(full[0]) && IsSeparator(full[1])) {
        return L"\\\\?\\UNC\\" + full.substr(2);
    }
    return L"\\\\?\\" + full;
}

// Codes outside the list keep their Windows number in the system category, so their message is the
// system's own text.
std::error_code WindowsError(DWORD error) {
    int code = 0;
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            code = ENOENT;
            break;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_CURRENT_DIRECTORY:
            code = EACCES;
            break;
        case ERROR_WRITE_PROTECT:
            code = EROFS;
            break;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            code = EEXIST;
            break;
        case ERROR_FILENAME_EXCED_RANGE:
            code = ENAMETOOLONG;
            break;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            code = ENOSPC;
            break;
        case ERROR_DIRECTORY:
            code = ENOTDIR;
            break;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_INVALID_PARAMETER:
            code = EINVAL;
            break;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            code = ENOMEM;
            break;
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:
            code = EPIPE;
            break;
        case ERROR_INVALID_HANDLE:
            code = EBADF;
            break;
        case ERROR_NOT_SAME_DEVICE:
            code = EXDEV;
            break;
        default:
            return {static_cast<int>(error), std::system_category()};
    }
    return {code, std::generic_category()};
}

std::error_code LastWindowsError() {
    return WindowsError(GetLastError());
}

}  // namespace pixmill

#endif
