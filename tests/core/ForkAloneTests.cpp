// A test child is forked only while no other thread of the test runs, so that it inherits no
// lock such a thread held: the global pool's idle threads are ended, a thread of the test's
// own that is ending is waited for.

#include "support/ForkAlone.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Forks with forkAlone; the parent's thread count right after the fork, and whether the child
// ended well.
int threadsAtFork()
{
    const pid_t child = forkAlone();
    if (child == 0)
        ::_exit(threadCount() == 1 ? 0 : 1);
    const int threads = threadCount();
    int status = -1;
    EXPECT_GT(child, 0);
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return threads;
}

} // namespace

TEST(ForkAlone, ForksOnlyOnceNoOtherThreadRuns)
{
    // A pool thread that ran its work stays, idle, until the pool ends it.
    QThreadPool::globalInstance()->start([] {});
    EXPECT_GT(threadCount(), 1);
    EXPECT_EQ(threadsAtFork(), 1);

    // A thread of the test's own that is on its way out.
    std::thread ending([] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); });
    ending.detach();
    EXPECT_EQ(threadsAtFork(), 1);
}
