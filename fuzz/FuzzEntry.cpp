// libFuzzer's entry point for one target; PIXMILL_FUZZ_BODY names its body.
#include <cstddef>
#include <cstdint>

#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return pixmill::fuzz::PIXMILL_FUZZ_BODY({data, size});
}
