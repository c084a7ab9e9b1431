#pragma once

#include <sys/types.h>

// fork() once no thread but the caller's runs in this process, so that the child inherits no
// lock that another thread held at that moment (the allocator's, GLib's slice magazines, a
// thread's event dispatcher being set up): the global pool's work is delivered and its
// threads end first; any other thread is waited for, within a ceiling that only ends a hung
// test. -1 with errno EBUSY when another thread stays; else as fork().
pid_t forkAlone();

// The threads this process runs, the caller's included.
int threadCount();
