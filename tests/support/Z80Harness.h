// A real Z80 assembler as the client of generated assembler source: assembles the file
// with Debian's pasmo into a plain binary and returns its bytes. Every assembler output
// format is checked this way against the words the test computes from the picture, and
// against the binary kinds where there are any.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace pixmill::test {

// Where pasmo is installed (the setup script installs it).
inline constexpr const char* kPasmoPath = "/usr/bin/pasmo";

// The bytes pasmo assembles from `asmSource` (pasmo --bin). A failed run (an error in the
// source, or no pasmo) is reported as a test failure with pasmo's messages, and the result
// is then empty; a warning is a test failure too.
std::optional<std::vector<uint8_t>> AssembleWithPasmo(const std::filesystem::path& asmSource);

}  // namespace pixmill::test
