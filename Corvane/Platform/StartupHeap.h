#pragma once

#include <cstddef>

// The heap while the first window is built. Building it touches several thousand fresh pages,
// and a page fault costs about ten times what populating the same page in bulk does (more on
// virtual machines). Until the first frame the heap grows in one large step whose memory is
// offered to the kernel as huge pages, and one thread arena gets the same: a page fault
// then maps 2 MiB at once. Afterwards the heap grows and shrinks in its usual small steps again.
namespace StartupHeap {

// The size of the first step.
inline constexpr std::size_t reserveBytes = std::size_t(32) << 20;

// First thing in main. Grows the heap by reserveBytes at once. False where the heap could not
// be grown in one step (the allocator then works as usual).
bool reserve();

// The next thread that starts allocating (the QML loader thread, when called just before the
// engine is made) takes an arena whose first reserveBytes are one mapping offered as huge pages.
void reserveNextThreadArena();

// After the first frame: heap growth and trimming return to their usual steps, so memory freed
// later goes back to the system as before.
void release();

} // namespace StartupHeap
