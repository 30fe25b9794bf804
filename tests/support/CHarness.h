// A real C compiler as the client of generated C source: compiles the file with gcc
// together with a tiny main that dumps the bytes of the named arrays, runs it, and
// returns each array's bytes. Every C output format is checked against its binary kind
// this way.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace pixmill::test {

// Array name -> the bytes the compiled array holds (sizeof bytes, host byte order).
using ArrayBytes = std::map<std::string, std::vector<uint8_t>>;

// Compiles `cSource` with gcc (-std=c99 -pedantic -Wall -Wextra -Werror) and returns the named
// arrays. Compiler or run failures are reported as test failures with the compiler's
// output; the map then lacks the arrays.
// `compiler` is the command and language options: g++ takes the same file as C++ with
// "g++ -x c++ -std=c++20".
ArrayBytes CompileAndDumpArrays(const std::filesystem::path& cSource,
                                const std::vector<std::string>& arrayNames,
                                const std::string& compiler = "gcc -std=c99");

}  // namespace pixmill::test
