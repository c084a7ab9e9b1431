#include "Platform/StartupHeap.h"

#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include <malloc.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)

// The sanitizer's own allocator has no heap break or arenas to shape.
namespace StartupHeap {

bool reserve()
{
    return false;
}

void reserveNextThreadArena() { }

void release() { }

} // namespace StartupHeap

#else

// The program's end: the main heap lies between it and the break.
extern "C" char end;

namespace {

// glibc's default padding of a heap growth.
constexpr int defaultTopPad = 128 * 1024;
// A thread arena lives in one reservation of this size, aligned to it (glibc's HEAP_MAX_SIZE on
// 64-bit systems), and is made readable bit by bit as it grows.
constexpr std::uintptr_t arenaReservation = std::uintptr_t(64) << 20;

// Whether a block lies in a thread arena's reservation: not in the main heap (which a thread
// shares when no arena could be made), and the reservation begins with the arena's header, whose
// first field points at the arena's state just after it.
bool ownArenaReservation(void *block)
{
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    if (!block || (at >= reinterpret_cast<std::uintptr_t>(&end) && at < reinterpret_cast<std::uintptr_t>(sbrk(0))))
        return false;
    const std::uintptr_t base = at & ~(arenaReservation - 1);
    // Read through the kernel, which refuses (rather than faults on) an unreadable address.
    std::uintptr_t state = 0;
    iovec local{&state, sizeof state};
    iovec remote{reinterpret_cast<void *>(base), sizeof state};
    if (process_vm_readv(getpid(), &local, 1, &remote, 1, 0) != ssize_t(sizeof state))
        return false;
    return state > base && state < base + 4096;
}

} // namespace

namespace StartupHeap {

bool reserve()
{
    mallopt(M_TOP_PAD, int(reserveBytes));
    // The heap grows when its top is used up: take blocks (below the mapping threshold, so they
    // come from the heap) until the break moves, then give them back to the top.
    auto *const before = static_cast<char *>(sbrk(0));
    std::vector<void *> blocks;
    blocks.reserve(64);
    while (static_cast<char *>(sbrk(0)) == before && blocks.size() < 64)
        blocks.push_back(std::malloc(64 * 1024));
    auto *const after = static_cast<char *>(sbrk(0));
    for (void *block : blocks)
        std::free(block);
    if (after == before || after == reinterpret_cast<char *>(-1)) {
        mallopt(M_TOP_PAD, defaultTopPad);
        return false;
    }
    return true;
}

void reserveNextThreadArena()
{
    // A thread that allocates creates an arena; when it ends, the arena waits for the next new
    // thread. Its reservation is opened readable for reserveBytes now, as one mapping (the arena
    // would otherwise open it page range by page range, each step a change of the address space
    // that waits for the other threads' page faults).
    std::thread([] {
        void *probe = std::malloc(64);
        if (ownArenaReservation(probe)) {
            const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(probe) & ~(arenaReservation - 1);
            mprotect(reinterpret_cast<void *>(base), reserveBytes, PROT_READ | PROT_WRITE);
        }
        std::free(probe);
    }).join();
}

void release()
{
    mallopt(M_TOP_PAD, defaultTopPad);
}

} // namespace StartupHeap

#endif
