#include "common/memoryHeadroom.h"

#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#endif

bool MemoryHeadroom::available(std::size_t bytes)
{
    // Volatile, so that the allocation is not optimised away with its free.
    void *volatile block = std::malloc(bytes);
    if (block) {
        std::free(block);
        return true;
    }
#ifdef __GLIBC__
    // What a failed load freed stays with the allocator, ready for blocks
    // smaller than this one but not for one of this size.
    return mallinfo2().fordblks >= bytes;
#else
    return false;
#endif
}
