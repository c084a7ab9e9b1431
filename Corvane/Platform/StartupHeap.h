#pragma once

#include <cstddef>

// The heap while the first window is built. Until the first frame the heap grows in one large
// step, and one thread arena is opened as one mapping, so that building the window changes the
// address space (which waits for every other thread's page faults) a few times instead of
// hundreds. The memory is not offered as huge pages: a fresh huge page is cleared whole on its
// first touch, which on virtual machines that hand free memory back to the host costs
// milliseconds each, more than the small pages of what the window really touches.
// Afterwards the heap grows and shrinks in its usual small steps again.
namespace StartupHeap {

// The size of the first step.
inline constexpr std::size_t reserveBytes = std::size_t(32) << 20;

// First thing in main. Grows the heap by reserveBytes at once. False where the heap could not
// be grown in one step (the allocator then works as usual).
bool reserve();

// The next thread that starts allocating (the QML loader thread, when called just before the
// engine is made) takes an arena whose first reserveBytes are one readable mapping.
void reserveNextThreadArena();

// After the first frame: heap growth and trimming return to their usual steps, so memory freed
// later goes back to the system as before.
void release();

} // namespace StartupHeap
