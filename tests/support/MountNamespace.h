#pragma once

// A test child with a mount namespace of its own, for cases that mount file systems without
// touching the machine's.

#include "support/ForkAlone.h"

#include <functional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace MountNamespace {

// What a body answers where it cannot set up its mounts: the case is unavailable here.
inline constexpr int unavailable = 100;

// Runs `body` in a child process whose mounts are private to it and answers what `body`
// answers (the number of failed checks, which it prints to stderr); -1 where no such
// namespace is available here (not root, no privilege in this container, or `body` answered
// `unavailable`), 99 where the child did not end by itself.
inline int run(const std::function<int()> &body)
{
    if (::geteuid() != 0)
        return -1;
    const pid_t child = forkAlone();
    if (child < 0)
        return -1;
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            ::_exit(unavailable);
        ::_exit(body());
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return 99;
    return WEXITSTATUS(status) == unavailable ? -1 : WEXITSTATUS(status);
}

} // namespace MountNamespace
