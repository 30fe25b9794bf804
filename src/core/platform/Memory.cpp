/*
 * Memory hints for a short, single-job process: huge pages are advised behind large buffers on
 * Linux, and glibc is told to keep freed heap memory for reuse.
 */
#include "platform/Memory.h"

#include <cstdint>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace pixmill {

void AdviseHugePages(const void* data, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes < kLargeBufferBytes) return;
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto address = reinterpret_cast<uintptr_t>(data);
    // madvise needs page-aligned bounds, so only whole pages inside the buffer are advised: with
    // 4096-byte pages, address 5000 and 10,000,000 bytes give start 8192 and end 10,002,432.
    const uintptr_t start = (address + page - 1) / page * page;
    const uintptr_t end = (address + bytes) / page * page;
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

void KeepFreedMemoryForReuse() {
#ifdef __GLIBC__
    // Freed memory at the heap's top is kept up to this much.
    constexpr size_t kKeptBytes = 8 * kLargeBufferBytes;
    // Blocks below kLargeBufferBytes then come from the heap and are not mapped separately.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargeBufferBytes));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kKeptBytes));
#endif
}

}  // namespace pixmill
