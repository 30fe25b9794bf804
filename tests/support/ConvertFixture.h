// Converting a picture made in the test and reading back every file the run left, for
// tests that check whole outputs of a format.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "convert/ConversionJob.h"

namespace pixmill::test {

struct ConvertedFiles {
    ConversionResult result;
    std::map<std::string, std::vector<uint8_t>> files;  // file name -> bytes

    // The file's bytes or text; a missing file fails the test and reads as empty.
    const std::vector<uint8_t>& Bytes(const std::string& name) const;
    std::string Text(const std::string& name) const;
};

// Loads `picture` as pic.bmp (data name "pic") and `mask`, when not empty, as its mask;
// converts it in a fresh folder to "out" plus the kind's extension (out.bin, out.c), and
// collects every file there.
ConvertedFiles ConvertPicture(const std::vector<uint8_t>& picture, int format, int kind,
                              const std::vector<uint8_t>& mask = {});

}  // namespace pixmill::test
