#include "doc/LargeBlock.h"

#include <sys/mman.h>

namespace pixmill {

namespace {

constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
// Below this the few page faults cost less than the advice.
constexpr size_t kLargeSize = size_t{8} << 20;

// The advice covers whole huge pages inside [first, first + size); the rest keeps small
// pages. Failure (no huge page support) changes nothing, so it is not reported.
void AdviseHugePages(uint8_t* first, size_t size) {
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(first) + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(first) + size) & ~(kHugePage - 1);
    if (end <= begin) return;
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace

void ReserveLargeBlock(std::vector<uint8_t>& bytes, size_t size) {
    if (size <= bytes.capacity()) return;
    bytes.reserve(size);
    if (size < kLargeSize) return;
    AdviseHugePages(bytes.data() + bytes.size(), bytes.capacity() - bytes.size());
}

}  // namespace pixmill
