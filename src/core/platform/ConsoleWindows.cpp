/*
 * Windows side of the console functions. Standard output and error are made binary, the console is
 * set to UTF-8 with escape sequences on standard error, and arguments are rebuilt from the wide
 * command line.
 */
#ifdef _WIN32

// windows.h first: shellapi.h needs its types.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>

#include "platform/Console.h"
#include "platform/WindowsText.h"

namespace pixmill {

namespace {

// GetConsoleMode succeeds only for a console handle, which tells a console from a file or pipe;
// `mode` gets its current flags.
bool IsConsole(DWORD which, DWORD& mode) {
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

}  // namespace

void PrepareStandardStreams() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
    // The progress line clears itself with an escape sequence.
    DWORD mode = 0;
    if (IsConsole(STD_ERROR_HANDLE, mode)) {
        SetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    }
}

bool StandardErrorIsTerminal() {
    DWORD mode = 0;
    return IsConsole(STD_ERROR_HANDLE, mode);
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    // When the wide command line cannot be split, argv is used as it stands, in the code page.
    if (wide == nullptr) return {argv, argv + argc};
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) {
        arguments.push_back(Utf8FromWide(wide[i]));
    }
    // The array from CommandLineToArgvW is released with LocalFree once every string has been
    // copied out.
    LocalFree(wide);
    return arguments;
}

}  // namespace pixmill

#endif
