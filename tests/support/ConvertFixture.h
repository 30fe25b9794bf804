// Converting a picture made in the test and taking everything the run wrote: the picture
// (and an optional mask) are loaded as "pic.bmp" (so the data name is "pic", mask or not),
// converted into an empty folder, and every file left there is read back by name.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "doc/PIXMILLDoc.h"

namespace pixmill::test {

// The kind indexes of the formats whose kinds are BIN and C (most of them).
inline constexpr int kBin = 0;
inline constexpr int kC = 1;

// The values as `bytes` bytes each, low byte first: what the binary kinds write.
std::vector<uint8_t> Le(std::initializer_list<uint32_t> values, int bytes);

struct ConvertedFiles {
    ConversionResult result;
    std::map<std::string, std::vector<uint8_t>> files;  // file name -> bytes

    // The file's bytes or text; a missing file fails the test and reads as empty.
    const std::vector<uint8_t>& Bytes(const std::string& name) const;
    std::string Text(const std::string& name) const;
};

// Converts to `outName` in a fresh folder.
ConvertedFiles ConvertPicture(const std::vector<uint8_t>& pictureFile, int format, int kind,
                              const std::string& outName,
                              const std::optional<std::vector<uint8_t>>& maskFile = {});

// The same to "out" plus the kind's extension (out.bin, out.c); an empty `maskFile` means
// no mask.
ConvertedFiles ConvertPicture(const std::vector<uint8_t>& pictureFile, int format, int kind,
                              const std::vector<uint8_t>& maskFile = {});

}  // namespace pixmill::test
