// How a long operation on the caller's thread reports how far it has got.
#pragma once

#include <cstdint>
#include <functional>

namespace pixmill {

// Told the units done and the units in all; returns false to stop the operation.
using ProgressCallback = std::function<bool(uint64_t done, uint64_t total)>;

}  // namespace pixmill
