// The allocator setting of a one-job process: a freed block below the large-buffer size
// stays with the process for the next one instead of being mapped afresh.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Memory.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace pixmill {
namespace {

// AddressSanitizer and ThreadSanitizer bring allocators of their own, which glibc's
// settings and counts do not describe.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kGlibcAllocator = false;
#elif defined(__GLIBC__)
constexpr bool kGlibcAllocator = true;
#else
constexpr bool kGlibcAllocator = false;
#endif

TEST(MemoryTest, BlocksBelowTheLargeSizeComeFromTheHeap) {
    if (!kGlibcAllocator) GTEST_SKIP() << "glibc's allocator is not the one in use";
#ifdef __GLIBC__
    KeepFreedMemoryForReuse();
    const size_t mappedBefore = mallinfo2().hblks;
    void* block = std::malloc(kLargeBufferBytes / 2);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(mallinfo2().hblks, mappedBefore);
    std::free(block);
    void* large = std::malloc(kLargeBufferBytes);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(mallinfo2().hblks, mappedBefore + 1);
    std::free(large);
#endif
}

}  // namespace
}  // namespace pixmill
