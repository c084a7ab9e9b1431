#pragma once

// A test child is forked with more than async-signal-safe work to do (before its exec or
// _exit) only once no thread but the caller's runs in this process, so that the child
// inherits no lock that another thread held at that moment (the allocator's, GLib's slice
// magazines, a thread's event dispatcher being set up). ForkAloneTests checks that every
// other fork in the tests is one of its named exemptions.

#include <cerrno>
#include <chrono>
#include <thread>

#include <dirent.h>
#include <sys/types.h>
#include <unistd.h>

// The threads this process runs, the caller's included; 0 when /proc cannot tell.
inline int threadCount()
{
    DIR *tasks = ::opendir("/proc/self/task");
    if (!tasks)
        return 0;
    int count = 0;
    while (const dirent *entry = ::readdir(tasks))
        count += entry->d_name[0] != '.';
    ::closedir(tasks);
    return count;
}

// fork() once the caller's thread is the only one; any other is waited for, within a ceiling
// that only ends a hung test: -1 with errno EBUSY when another thread stays, else as fork().
// `settle`, when given, runs before each look (to end threads this process keeps idle).
// Plain POSIX, for the daemons' test binaries, which link no Qt.
inline pid_t forkWhenAlone(void (*settle)() = nullptr)
{
    const auto ceiling = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        if (settle)
            settle();
        if (threadCount() == 1)
            return ::fork();
        if (std::chrono::steady_clock::now() >= ceiling) {
            errno = EBUSY;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// forkWhenAlone once the global pool's work is delivered and its threads ended.
pid_t forkAlone();
