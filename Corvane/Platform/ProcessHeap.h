#pragma once

// The allocator's free memory. glibc gives memory back to the system only from the top of its
// heaps; what a large structure left between blocks that live on (a page that was left, say)
// stays resident until it is reused.
namespace ProcessHeap {

// Hands every whole free page of the allocator's heaps back to the system (malloc_trim). Costs
// a walk over the free blocks: for after a large release, not for every free. False where
// nothing was handed back or the allocator has no such call.
bool releaseFreePages();

} // namespace ProcessHeap
