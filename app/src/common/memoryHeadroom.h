#pragma once

#include <cstddef>

// Whether memory is still plentiful enough to build one more item of a load.
// The libraries an item is built with (SVG rendering, painter paths, the
// graphics scene) do not all survive an allocation that fails half way: some
// crash instead of throwing. A load therefore stops while a generous block
// can still be had, long before those small allocations would fail.
namespace MemoryHeadroom {

// Far more than one item of a project takes; the rest of a failed load (its
// message, the window) takes less still.
constexpr std::size_t ItemHeadroom = std::size_t(64) * 1024 * 1024;

// True when a block of the given size could be allocated now, or the
// allocator holds that much freed memory for smaller blocks. Asking costs no
// memory and little time.
bool available(std::size_t bytes = ItemHeadroom);

} // namespace MemoryHeadroom
