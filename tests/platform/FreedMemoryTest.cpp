#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/base/FreedMemory.h"

#if defined(__GLIBC__)
#include <unistd.h>
#endif

// A list's rows freed are kept by the process for the next list: the top
// of the heap stays where the rows took it, rather than going back to the
// system to be asked for again, page by page, at the next refresh.
TEST(FreedMemory, RowsFreedStayWithTheProcess)
{
#if defined(__GLIBC__)
    FreedMemory::keep();
    std::vector<void *> blocks;
    for (int i = 0; i < 512; ++i) {   // 16 MB in blocks of a row table's size
        void *block = std::malloc(32 * 1024);
        ASSERT_NE(block, nullptr);
        static_cast<char *>(block)[0] = char(i);
        blocks.push_back(block);
    }
    const void *top = sbrk(0);
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        std::free(*it);
    EXPECT_EQ(sbrk(0), top);
#else
    GTEST_SKIP() << "the C library keeps its own rule";
#endif
}
