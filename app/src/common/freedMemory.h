#pragma once

// Hands the memory the heap holds freed back to the system. The allocator
// keeps what a project's items, panels and job text took once they are
// freed, ready for more of the same: after a big project was cleared the
// process would go on holding gigabytes nothing uses. Costs a walk over the
// heap's free blocks (a few milliseconds when much comes back), so it is
// asked for after a clear and after an estimate, not per item.
namespace FreedMemory {

void giveBack();

} // namespace FreedMemory
