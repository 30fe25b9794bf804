#include "doc/BmpReader.h"

namespace pixmill {

// Placeholder until the reader lands: refuses everything.
Status ReadBmpImage(std::span<const uint8_t>, std::unique_ptr<BmpImage>&) {
    return Status::Error("BMP reading is not built yet");
}

}  // namespace pixmill
