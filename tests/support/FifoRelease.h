#pragma once

// A reader that opens a FIFO without O_NONBLOCK waits for a writer that never comes, and
// would hold its test until the runner's limit. These let such a reader go after a while
// and fail the test with a message instead.

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// While it lives, a reader still waiting on the FIFO `path` after `patience` is let go: a
// writer opens the FIFO and closes it again, and the read ends.
class FifoRelease
{
public:
    explicit FifoRelease(const QString &path, std::chrono::milliseconds patience = std::chrono::seconds(30));
    ~FifoRelease();
    FifoRelease(const FifoRelease &) = delete;
    FifoRelease &operator=(const FifoRelease &) = delete;

    // Whether a reader waited that long and had to be let go.
    bool releasedAReader() const;

private:
    void watch(std::chrono::milliseconds patience);

    QByteArray m_path;
    mutable std::mutex m_lock;
    std::condition_variable m_stop;
    bool m_stopping = false;
    bool m_released = false;
    std::thread m_watch;
};

// Runs `work` on this thread; a success when it waited for no writer on the FIFO `fifo`.
template <typename Work>
::testing::AssertionResult finishesWithoutAWriter(const QString &fifo, Work &&work)
{
    const FifoRelease release(fifo);
    work();
    if (!release.releasedAReader())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "a reader waited for a writer on the FIFO " << fifo.toStdString()
                                         << " (opened without O_NONBLOCK?) until it was let go";
}
