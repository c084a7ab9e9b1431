#pragma once

#include "Services/DuplicateDigest.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace DuplicateScanner {

// A few hashing threads fed from a queue. Nothing here calls a hook: the owner asks for
// finished digests and for the number of pieces read, and stops the pool on cancellation.
// Every member is called on the owner's thread; threads start as jobs come, up to `threads`,
// and are joined by stop() or the destructor.
class HashPool
{
public:
    struct Job
    {
        qsizetype index = 0;
        FileRef file;
        qint64 limit = 0;   // negative: the whole file
        bool quick = false; // a prefix that only picks files to compare whole (Sha256Reader::quickPrefix)
        // Whole files read side by side (LockstepReader) instead of `index` and `file`.
        std::vector<qsizetype> together;
        std::vector<FileRef> togetherFiles;
        bool complete = false;
    };
    struct Done
    {
        qsizetype index = 0;
        bool whole = false;
        std::optional<Digest> digest;
    };

    explicit HashPool(int threads) : m_threads(threads) { }

    ~HashPool() { stop(); }

    HashPool(const HashPool &) = delete;
    HashPool &operator=(const HashPool &) = delete;

    void submit(Job job);
    // Several jobs under one lock; the list is left empty.
    void submit(std::vector<Job> &jobs);

    // Digests asked for and not yet taken back with takeDone.
    std::size_t outstanding() const { return m_outstanding; }

    bool hasDone() const { return m_doneCount.load(std::memory_order_acquire) > 0; }

    void takeDone(std::vector<Done> &out);

    // Pieces read since the last call.
    quint64 takeReads() { return m_reads.exchange(0, std::memory_order_relaxed); }

    // Waits until a job is done or the time passes.
    void waitForDone(std::chrono::milliseconds timeout);

    void stop();

private:
    // Queues one job; the lock is held.
    void enqueue(Job job);
    void startWorkers();
    void work();
    // Hands finished digests to the owner.
    void handOver(std::vector<Done> &finished);

    const int m_threads;
    std::mutex m_mutex;
    std::condition_variable m_jobReady;
    std::condition_variable m_jobDone;
    std::deque<Job> m_queue;                                       // prefix jobs, in order
    std::multimap<qint64, Job, std::greater<qint64>> m_wholeQueue; // by bytes, largest first
    std::vector<Done> m_done;
    std::atomic<std::size_t> m_doneCount{0};
    std::size_t m_outstanding = 0; // owner's thread only, apart from takeDone
    bool m_stopping = false;
    std::atomic<bool> m_stop{false};
    std::atomic<quint64> m_reads{0};
    BufferStash m_buffers;               // the workers' read buffers once they end, freed after the joins
    std::vector<std::jthread> m_workers; // last: joined before the rest goes
};

} // namespace DuplicateScanner
