// Converting a picture made in the test and taking everything the run wrote: the picture
// (and an optional mask) are loaded as "pic.bmp" (so the data name is "pic", mask or not),
// converted into an empty folder, and every file left there is read back by name.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "convert/ConversionJob.h"

namespace pixmill::test {

struct ConvertedFiles {
    ConversionResult result;
    std::map<std::string, std::vector<uint8_t>> files;

    // The file's bytes as text; empty (and a test failure) when the run did not write it.
    std::string Text(const std::string& name) const;
    const std::vector<uint8_t>& Bytes(const std::string& name) const;
};

ConvertedFiles ConvertPicture(const std::vector<uint8_t>& pictureFile, int format, int kind,
                              const std::string& outName,
                              const std::optional<std::vector<uint8_t>>& maskFile = {});

}  // namespace pixmill::test
