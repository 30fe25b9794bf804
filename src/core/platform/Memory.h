// Asks the system for huge pages behind a large buffer where it grants them on request
// (Linux's transparent huge pages in "madvise" mode). Only a hint: elsewhere, and where it
// is refused, nothing happens.
#pragma once

#include <cstddef>

namespace pixmill {

// Below this the request is not worth a system call.
inline constexpr size_t kLargeBufferBytes = size_t{4} << 20;

void AdviseHugePages(const void* data, size_t bytes);

}  // namespace pixmill
