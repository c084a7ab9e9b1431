#include "Platform/StartupHeap.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include <malloc.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
TEST(StartupHeap, DoesNothingUnderTheSanitizer)
{
    EXPECT_FALSE(StartupHeap::reserve());
}
#else
namespace {

constexpr std::uintptr_t mib = std::uintptr_t(1) << 20;

struct Mapping
{
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
    QByteArray permissions;
};

// The mapping that holds an address, from /proc/self/maps.
Mapping mappingAt(std::uintptr_t address)
{
    QFile smaps(QStringLiteral("/proc/self/maps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return {};
    Mapping found;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        // A mapping's line begins with its range in hex ("55f4bc922000-55f4be92d000 rw-p …").
        const int dash = line.indexOf('-');
        const int space = line.indexOf(' ');
        bool isBegin = false;
        bool isEnd = false;
        const std::uintptr_t begin = dash > 0 ? line.left(dash).toULongLong(&isBegin, 16) : 0;
        const std::uintptr_t end = space > dash ? line.mid(dash + 1, space - dash - 1).toULongLong(&isEnd, 16) : 0;
        if (isBegin && isEnd) {
            if (address >= begin && address < end) {
                found = {begin, end, line.mid(space + 1, 4)};
            }
        }
    }
    return found;
}

// What the heap does at the program's start, so it runs in a fresh copy of this program: in
// a process where other tests ran, free memory at the heap's top lets it take the first blocks
// without growing.
void heapGrowsInOneStepUntilReleased()
{
    const auto fail = [](const char *what) {
        std::fprintf(stderr, "%s\n", what);
        std::_Exit(1);
    };
    // As the application sets it (glibc would raise it on its own otherwise).
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    const auto before = reinterpret_cast<std::uintptr_t>(sbrk(0));
    if (!StartupHeap::reserve())
        fail("the heap did not grow in one step");
    const auto after = reinterpret_cast<std::uintptr_t>(sbrk(0));
    if (after - before <= StartupHeap::reserveBytes - mib) // less what the top held
        fail("the step is smaller than asked");

    // Small blocks for a good part of the step come from it: the break stays.
    std::vector<void *> blocks;
    for (int i = 0; i < 2048; ++i)
        blocks.push_back(std::malloc(8 * 1024));
    if (reinterpret_cast<std::uintptr_t>(sbrk(0)) != after)
        fail("small blocks moved the break");
    for (void *block : blocks)
        std::free(block);

    // Afterwards freed memory at the top goes back to the system again.
    StartupHeap::release();
    std::vector<void *> more;
    while (reinterpret_cast<std::uintptr_t>(sbrk(0)) == after && more.size() < 8192)
        more.push_back(std::malloc(64 * 1024));
    const auto grown = reinterpret_cast<std::uintptr_t>(sbrk(0));
    if (grown - after >= StartupHeap::reserveBytes)
        fail("after release the heap still grows in one large step");
    for (auto it = more.rbegin(); it != more.rend(); ++it)
        std::free(*it);
    if (reinterpret_cast<std::uintptr_t>(sbrk(0)) >= grown)
        fail("after release freed memory stays at the top");
    std::_Exit(0);
}

} // namespace

TEST(StartupHeap, TheHeapGrowsInOneStepUntilReleased)
{
    // "threadsafe" runs the case in a new run of this program, not in a fork of this one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(heapGrowsInOneStepUntilReleased(), ::testing::ExitedWithCode(0), "");
}

TEST(StartupHeap, TheNextThreadTakesAnArenaOpenedAsOneMapping)
{
    StartupHeap::reserveNextThreadArena();
    std::uintptr_t at = 0;
    std::thread([&at] {
        void *block = std::malloc(64);
        at = reinterpret_cast<std::uintptr_t>(block);
        std::free(block);
    }).join();
    const std::uintptr_t base = at & ~(64 * mib - 1);
    const Mapping arena = mappingAt(base + 2 * mib);
    EXPECT_LE(arena.begin, base + 2 * mib);
    EXPECT_GE(arena.end, base + StartupHeap::reserveBytes);
    EXPECT_TRUE(arena.permissions.startsWith("rw")) << arena.permissions.constData();
}
#endif
