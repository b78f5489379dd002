#include "common/memoryHeadroom.h"

#include <cstdlib>
#include <limits>

#include <sys/mman.h>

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
    // What a failed load freed stays with the allocator. Its free total is
    // no promise: it may lie in pieces too small for anything the next step
    // allocates. Only a block of the whole size, taken from what is free,
    // counts. The pointer is volatile so that the request is really made.
    void *volatile held = std::malloc(bytes);
    if (!held)
        return false;
    std::free(held);
    return true;
}

bool MemoryHeadroom::availableFor(std::int64_t inputBytes, int bytesPerInputByte)
{
    if (inputBytes < 0 || bytesPerInputByte < 0)
        return false;
    const std::size_t limit = std::numeric_limits<std::size_t>::max() - ItemHeadroom;
    if (bytesPerInputByte > 0 && std::size_t(inputBytes) > limit / std::size_t(bytesPerInputByte))
        return false;
    return available(std::size_t(inputBytes) * std::size_t(bytesPerInputByte) + ItemHeadroom);
}
