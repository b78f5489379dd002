#pragma once

#include <cstddef>
#include <cstdint>

// Whether memory is still plentiful enough for the next step of a load.
// The libraries a load works with (Qt's JSON parser, the DOM, SVG rendering,
// painter paths, the graphics scene) do not all survive an allocation that
// fails half way: some crash, some throw again while unwinding, instead of
// failing. A load therefore asks before each step whether what the step will
// need can still be had, long before those small allocations would fail.
namespace MemoryHeadroom {

// Far more than one item of a project takes; the rest of a failed load (its
// message, the window) takes less still.
constexpr std::size_t ItemHeadroom = std::size_t(64) * 1024 * 1024;

// What the steps of a load take at most for every byte of their input,
// measured on the heaviest inputs of each kind (many short paths, many small
// items) with room to spare.
// Qt's JSON tree of a project text, and its items read from it; its
// largest block is the list of one array's values.
constexpr int JsonBytesPerTextByte = 8;
constexpr int JsonLargestPerTextByte = 1;
// The DOM of an SVG document and the paths read from it; its largest block
// is the longest attribute, in 16-bit characters.
constexpr int DrawingBytesPerTextByte = 32;
constexpr int DrawingLargestPerTextByte = 2;
// The lines, records and sections of a DXF file on their way to SVG text.
constexpr int DxfBytesPerFileByte = 24;
constexpr int DxfLargestPerFileByte = 1;
// Qt's SVG renderer of an item's SVG text; its largest block is the points
// of the longest path.
constexpr int RendererBytesPerTextByte = 12;
constexpr int RendererLargestPerTextByte = 2;

// True when memory of the given size could be allocated now: fresh from the
// system, or from what the allocator holds free as one block of largestBlock
// and the rest in pieces of at least a megabyte. Free memory that lies in
// smaller pieces does not count. Asking costs no memory and little time.
bool available(std::size_t bytes = ItemHeadroom, std::size_t largestBlock = 0);

// True when a step that needs bytesPerInputByte for every byte of its input
// (largestPerInputByte of them in one block) and the item headroom beside
// can run now.
bool availableFor(std::int64_t inputBytes, int bytesPerInputByte, int largestPerInputByte = 0);

} // namespace MemoryHeadroom
