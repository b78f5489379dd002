#include "common/memoryHeadroom.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <limits>
#include <vector>

#include <sys/mman.h>

namespace {

// The smallest piece of the allocator's free memory that counts: the steps of
// a load make many small allocations and a few large ones, and a piece this
// size serves many of the small ones.
constexpr std::size_t Piece = std::size_t(1) * 1024 * 1024;

bool mappable(std::size_t bytes)
{
    // Mapped and unmapped without a page touched: the address space and the
    // commitment are checked as an allocation would, at the cost of two
    // system calls and without building page tables.
    void *block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return false;
    munmap(block, bytes);
    return true;
}

} // namespace

bool MemoryHeadroom::available(std::size_t bytes, std::size_t largestBlock)
{
    if (mappable(bytes))
        return true;
    // What a failed load freed stays with the allocator. Its free total is
    // no promise: it may lie in pieces too small for anything. So the
    // memory is asked for as the step will ask for it: its largest block in
    // one piece, the rest in pieces of a megabyte, all held at once and
    // given back at once. The pointers are volatile so that every request
    // is really made.
    std::vector<void *> held;
    bool enough = true;
    try {
        held.reserve(bytes / Piece + 2);
        std::size_t gathered = 0;
        if (largestBlock > 0) {
            void *volatile asked = std::malloc(largestBlock);
            void *block = asked;
            enough = block != nullptr;
            if (enough) {
                held.push_back(block);
                gathered = largestBlock;
            }
        }
        while (enough && gathered < bytes) {
            void *volatile asked = std::malloc(Piece);
            void *block = asked;
            enough = block != nullptr;
            if (enough) {
                held.push_back(block);
                gathered += Piece;
            }
        }
    } catch (const std::exception &) {
        // The list of pieces itself did not fit.
        enough = false;
    }
    for (void *block : held)
        std::free(block);
    return enough;
}

bool MemoryHeadroom::availableFor(std::int64_t inputBytes, int bytesPerInputByte, int largestPerInputByte)
{
    if (inputBytes < 0 || bytesPerInputByte < 0 || largestPerInputByte < 0)
        return false;
    const std::size_t input = std::size_t(inputBytes);
    const std::size_t limit = std::numeric_limits<std::size_t>::max() - ItemHeadroom;
    if (bytesPerInputByte > 0 && input > limit / std::size_t(bytesPerInputByte))
        return false;
    const std::size_t bytes = input * std::size_t(bytesPerInputByte) + ItemHeadroom;
    const std::size_t largest = std::min(bytes, input * std::size_t(largestPerInputByte));
    return available(bytes, largest);
}
