// Asks the system for huge pages behind a large buffer where it grants them on request
// (Linux's transparent huge pages in "madvise" mode). Only a hint: elsewhere, and where it
// is refused, nothing happens.
#pragma once

#include <cstddef>

namespace pixmill {

// Below this the request is not worth a system call.
inline constexpr size_t kLargeBufferBytes = size_t{4} << 20;

void AdviseHugePages(const void* data, size_t bytes);

// For a process that runs one job and ends: blocks below kLargeBufferBytes come from the
// allocator's heap and go back to it when freed, instead of being mapped afresh each time
// and returned to the system. The next buffer of a run (the fitted picture after the
// loaded one, the PNG strips after the histogram) then takes pages already touched: each
// new page costs a fault, some 16 us on a virtual machine. Where the allocator has no such
// setting, nothing happens.
void KeepFreedMemoryForReuse();

}  // namespace pixmill
