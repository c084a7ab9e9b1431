#include "Services/DuplicateHashPool.h"

#include <algorithm>
#include <iterator>

namespace {

// Prefix jobs a thread takes at once at most; as many whole-file jobs of short files.
constexpr std::size_t prefixBatch = 16;

// Whole-file jobs of at most this many bytes are taken several at a time.
constexpr qint64 shortWholeBytes = 1048576;

} // namespace

namespace DuplicateScanner {

void HashPool::enqueue(Job job)
{
    // Prefixes first (each may unlock a whole-file job), then whole files largest first, so
    // that the longest reads do not start last and leave the others idle.
    const std::size_t digests = job.together.empty() ? 1 : job.together.size();
    if (!job.together.empty()) {
        const qint64 bytes = job.togetherFiles.front().size * qint64(digests);
        m_wholeQueue.emplace(bytes, std::move(job));
    } else if (job.limit < 0) {
        m_wholeQueue.emplace(job.file.size, std::move(job));
    } else {
        m_queue.push_back(std::move(job));
    }
    m_outstanding += digests;
}

void HashPool::startWorkers()
{
    while (m_workers.size() < std::size_t(m_threads) && m_workers.size() < m_outstanding)
        m_workers.emplace_back([this] { work(); });
}

void HashPool::submit(Job job)
{
    {
        const std::lock_guard lock(m_mutex);
        enqueue(std::move(job));
    }
    m_jobReady.notify_one();
    startWorkers();
}

void HashPool::submit(std::vector<Job> &jobs)
{
    if (jobs.empty())
        return;
    {
        const std::lock_guard lock(m_mutex);
        for (Job &job : jobs)
            enqueue(std::move(job));
    }
    jobs.clear();
    m_jobReady.notify_all();
    startWorkers();
}

void HashPool::takeDone(std::vector<Done> &out)
{
    out.clear();
    const std::lock_guard lock(m_mutex);
    out.swap(m_done);
    m_doneCount.store(0, std::memory_order_relaxed);
    m_outstanding -= out.size();
}

void HashPool::waitForDone(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    m_jobDone.wait_for(lock, timeout, [this] { return !m_done.empty(); });
}

void HashPool::stop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_stop.store(true);
    m_jobReady.notify_all();
    m_workers.clear(); // joins
}

void HashPool::work()
{
    Sha256Reader reader(&m_buffers);
    LockstepReader lockstep(&m_buffers);
    std::vector<std::optional<Digest>> digests;
    const std::function<bool()> beforeRead = [this] {
        if (m_stop.load(std::memory_order_relaxed))
            return false;
        m_reads.fetch_add(1, std::memory_order_relaxed);
        return true;
    };
    // Prefix jobs are taken a few at a time and their digests handed back together, so that
    // many small files cost few turns of the lock.
    std::vector<Job> prefixes;
    std::vector<Job> wholes;
    std::vector<Done> finished;
    const auto handBack = [this, &finished] {
        if (finished.empty())
            return;
        handOver(finished);
        finished.clear();
    };
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_jobReady.wait(lock, [this] { return m_stopping || !m_queue.empty() || !m_wholeQueue.empty(); });
            if (m_stopping)
                return;
            if (!m_queue.empty()) {
                // A share of what waits, so that the other threads get theirs.
                const std::size_t take =
                    std::clamp<std::size_t>(m_queue.size() / std::size_t(std::max(m_threads, 1)), 1, prefixBatch);
                for (std::size_t k = 0; k < take; ++k) {
                    prefixes.push_back(std::move(m_queue.front()));
                    m_queue.pop_front();
                }
            } else {
                // The largest; short ones a share at a time, like prefixes.
                const std::size_t share =
                    std::clamp<std::size_t>(m_wholeQueue.size() / std::size_t(std::max(m_threads, 1)), 1, prefixBatch);
                do {
                    const auto largest = m_wholeQueue.begin();
                    wholes.push_back(std::move(largest->second));
                    m_wholeQueue.erase(largest);
                } while (wholes.size() < share && !m_wholeQueue.empty()
                         && m_wholeQueue.begin()->first <= shortWholeBytes);
            }
        }
        if (!prefixes.empty()) {
            for (const Job &prefix : prefixes) {
                Digest digest;
                const auto result = prefix.quick ? reader.quickPrefix(prefix.file, prefix.limit, digest, beforeRead)
                                                 : reader.digest(prefix.file, prefix.limit, digest, beforeRead);
                if (result == Sha256Reader::Result::stopped)
                    return;
                finished.push_back(
                    {prefix.index, false, result == Sha256Reader::Result::ok ? std::optional(digest) : std::nullopt});
            }
            prefixes.clear();
            handBack();
            continue;
        }
        for (const Job &job : wholes) {
            if (!job.together.empty()) {
                if (lockstep.digest(job.togetherFiles, job.complete, digests, beforeRead)
                    == Sha256Reader::Result::stopped)
                    return;
                for (std::size_t k = 0; k < job.together.size(); ++k)
                    finished.push_back({job.together[k], true, digests[k]});
                continue;
            }
            Digest digest;
            const auto result = reader.digest(job.file, job.limit, digest, beforeRead);
            if (result == Sha256Reader::Result::stopped)
                return;
            finished.push_back(
                {job.index, job.limit < 0, result == Sha256Reader::Result::ok ? std::optional(digest) : std::nullopt});
        }
        wholes.clear();
        handBack();
    }
}

void HashPool::handOver(std::vector<Done> &finished)
{
    bool wasEmpty = false;
    {
        const std::lock_guard lock(m_mutex);
        wasEmpty = m_done.empty();
        m_done.insert(m_done.end(), std::make_move_iterator(finished.begin()), std::make_move_iterator(finished.end()));
        m_doneCount.store(m_done.size(), std::memory_order_release);
    }
    // The owner takes all that waits at once: it was woken when the first of it came.
    if (wasEmpty)
        m_jobDone.notify_one();
}

} // namespace DuplicateScanner
