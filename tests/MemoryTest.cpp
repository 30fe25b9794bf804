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

TEST(MemoryTest, BlocksBelowTheLargeSizeComeFromTheHeap) {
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
#else
    GTEST_SKIP() << "the allocator has no such setting";
#endif
}

}  // namespace
}  // namespace pixmill
