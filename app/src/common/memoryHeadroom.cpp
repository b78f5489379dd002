#include "common/memoryHeadroom.h"

#include <sys/mman.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

bool MemoryHeadroom::available(std::size_t bytes)
{
    // Mapped and unmapped without a page touched: the address space and the
    // commitment are checked as an allocation would, at the cost of two
    // system calls and without building page tables.
    void *block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block != MAP_FAILED) {
        munmap(block, bytes);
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
