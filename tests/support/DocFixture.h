// Driving a document in tests: loading bytes made in the test as if they were a file of a
// given name, and running one conversion to its end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "doc/PIXMILLDoc.h"

namespace pixmill::test {

// Loads through Serialize, so the name's extension picks the loader.
Status LoadBytes(CPIXMILLDoc& doc, const std::vector<uint8_t>& bytes, const std::string& fileName);

// Starts a conversion and waits for it; a start failure comes back as a failed result.
ConversionResult RunConversion(CPIXMILLDoc& doc, const std::string& outPath, int format, int kind);

}  // namespace pixmill::test
