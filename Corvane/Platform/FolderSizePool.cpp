/*
 * Sizes folder trees in the background on a shared set of threads. A request becomes a slot, whose
 * number the caller keeps, and a task in a priority queue; workers take tasks, open the folder,
 * walk it with a FolderWalker of their own and add the bytes to the slot. During a walk a
 * subfolder may come back through the hand-off as a further task of the same slot, and the slot
 * finishes when its last task does. One mutex guards slots and queue, while atomics beside it let
 * walking threads look without locking. Shutting down means stop first, then join.
 */
#include "Platform/FolderSizePool.h"

#include "Platform/FileStat.h"
#include "Platform/FolderWalker.h"
#include "Foundation/Saturating.h"
#include "Platform/NativePath.h"

#include <QHash>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int rootOpenFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Entries are added to a slot's count in bunches.
constexpr qint64 entryBunch = 32;

} // namespace

struct FolderSizePool::Shared
{
    // Slots are kept in a deque that grows at its end, so a worker's reference stays valid without
    // the lock while other threads add slots.
    struct Slot
    {
        std::atomic<qint64> entries{0};
        // The rest under the pool's mutex.
        QByteArray path;
        qint64 key = 0;
        qint64 bytes = 0;
        int pending = 1; // the starting folder and the subfolders handed over, not yet walked
        bool rootTaken = false;
        bool opened = false;
        bool openFailed = false;
        bool finished = false;
        Identity identity;
    };

    // A folder waiting for a worker: the starting folder of a slot (not yet open), or a
    // subfolder handed over (open).
    struct Task
    {
        qint64 key = 0;
        quint64 sequence = 0;
        int slot = 0;
        int fd = -1;
        QByteArray path;
    };

    // Smallest key first; among equal keys the newest, so that handed-over subtrees are
    // walked depth first and few descriptors wait.
    struct Later
    {
        // The priority queue puts the greatest element on top, so true means that `a` waits
        // longer. Of keys 5 and 2 the 2 comes first; of two tasks with key 2, sequence 9 comes
        // before sequence 7.
        bool operator()(const Task &a, const Task &b) const
        {
            return a.key != b.key ? a.key > b.key : a.sequence < b.sequence;
        }
    };

    // Lives on the heap because its walker and its thread keep a pointer to it while the vector of
    // workers grows.
    struct Worker final : FolderWalker::HandOff
    {
        Shared *shared = nullptr;
        std::unique_ptr<FolderWalker> walker;
        int slot = 0;
        qint64 key = 0;
        qint64 entriesInTask = 0;

        bool offer(const FolderWalker::Entry &entry) override { return shared->offer(*this, entry); }
    };

    int threads = 1;
    qint64 spreadAfterEntries = 2048;
    mutable std::mutex mutex;
    std::condition_variable workReady;
    mutable std::condition_variable progressed;
    std::deque<Slot> folders;
    QHash<QString, int> slotOfPath;
    std::priority_queue<Task, std::vector<Task>, Later> queue;
    quint64 sequence = 0;
    std::atomic<int> queued{0};
    std::atomic<int> openWaiting{0}; // handed-over folders waiting, one descriptor each
    std::atomic<int> idle{0};
    std::atomic<int> started{0};
    std::atomic<bool> stopping{false};
    std::vector<std::unique_ptr<Worker>> workers;
    std::vector<std::jthread> helpers; // joined in the destructor

    ~Shared()
    {
        // Tasks left over by a stop still own their descriptors. No lock is taken: the workers
        // must have been joined before.
        while (!queue.empty()) {
            if (queue.top().fd >= 0)
                ::close(queue.top().fd);
            queue.pop();
        }
    }

    // Under the mutex.
    void push(Task task)
    {
        task.sequence = ++sequence;
        if (task.fd >= 0)
            openWaiting.fetch_add(1, std::memory_order_relaxed);
        queue.push(std::move(task));
        queued.fetch_add(1, std::memory_order_relaxed);
        // A waiting worker is preferred to a new thread. At the thread limit startWorker does
        // nothing, as a busy worker looks at the queue again after its task.
        if (idle.load(std::memory_order_relaxed) > 0)
            workReady.notify_one();
        else
            startWorker();
    }

    // Under the mutex.
    void startWorker()
    {
        if (stopping.load(std::memory_order_relaxed) || started.load(std::memory_order_relaxed) >= threads)
            return;
        auto worker = std::make_unique<Worker>();
        worker->shared = this;
        worker->walker.reset(new FolderWalker());
        worker->walker->m_handOff = worker.get();
        Worker *raw = worker.get();
        workers.push_back(std::move(worker));
        started.fetch_add(1, std::memory_order_relaxed);
        helpers.emplace_back([this, raw] { run(*raw); });
    }

    // Under the mutex.
    int newSlot(const QString &path, qint64 key)
    {
        const int index = int(folders.size());
        Slot &slot = folders.emplace_back();
        slot.path = NativePath::encode(path);
        slot.key = key;
        // Points the path at the new slot. An earlier slot of the same path stays in the deque, so
        // its number remains readable.
        slotOfPath.insert(path, index);
        Task task;
        task.key = key;
        task.slot = index;
        task.path = slot.path;
        push(std::move(task));
        return index;
    }

    bool offer(Worker &worker, const FolderWalker::Entry &entry)
    {
        if (threads < 2 || stopping.load(std::memory_order_relaxed))
            return false;
        // Waiting tasks already claim idle workers: with two idle and two queued nobody is free.
        // These unlocked reads are hints, and a stale one merely changes who walks the folder.
        const bool someoneIdle = idle.load(std::memory_order_relaxed) > queued.load(std::memory_order_relaxed);
        const bool spread =
            worker.entriesInTask >= spreadAfterEntries && started.load(std::memory_order_relaxed) < threads;
        if (!someoneIdle && !spread)
            return false;
        if (openWaiting.load(std::memory_order_relaxed) >= threads)
            return false;
        Task task;
        task.key = worker.key;
        task.slot = worker.slot;
        // Opened before the lock is taken, so that file system calls do not hold up the other
        // workers.
        task.fd = FolderWalker::openFolder(entry, task.path);
        if (task.fd < 0)
            return true; // gone or replaced since it was listed: nothing to enter
        std::lock_guard lock(mutex);
        // Counted while the offering worker's own task is still pending, so the slot cannot reach
        // zero before the subfolder is done.
        ++folders[std::size_t(task.slot)].pending;
        push(std::move(task));
        return true;
    }

    void run(Worker &worker)
    {
        std::unique_lock lock(mutex);
        for (;;) {
            while (!stopping.load(std::memory_order_relaxed) && queue.empty()) {
                idle.fetch_add(1, std::memory_order_relaxed);
                workReady.wait(lock);
                idle.fetch_sub(1, std::memory_order_relaxed);
            }
            if (stopping.load(std::memory_order_relaxed))
                return;
            Task task = queue.top();
            queue.pop();
            queued.fetch_sub(1, std::memory_order_relaxed);
            Slot &slot = folders[std::size_t(task.slot)];
            if (task.fd < 0) {
                // The skipped duplicate was not counted in `pending`, so nothing is taken off.
                if (slot.rootTaken)
                    continue; // queued again with a smaller key, and already walked
                slot.rootTaken = true;
            } else {
                openWaiting.fetch_sub(1, std::memory_order_relaxed);
            }
            lock.unlock();

            qint64 bytes = 0;
            bool walked = true;
            if (task.fd < 0) {
                task.fd = ::open(task.path.constData(), rootOpenFlags);
                struct stat st;
                // Read from the descriptor, so the identity is that of the folder walked, even if
                // the path names another by now.
                const bool opened = task.fd >= 0 && ::fstat(task.fd, &st) == 0;
                if (!opened && task.fd >= 0) {
                    ::close(task.fd);
                    task.fd = -1;
                }
                lock.lock();
                slot.opened = opened;
                slot.openFailed = !opened;
                if (opened)
                    slot.identity = Identity{quint64(st.st_dev), quint64(st.st_ino)};
                lock.unlock();
                // A folder that could not be opened still goes through the countdown below, so its
                // slot finishes and waiters are released.
                walked = opened;
            }
            if (walked)
                bytes = walk(worker, task, slot);

            lock.lock();
            slot.bytes = saturatingAdd(slot.bytes, bytes);
            // With two subfolders handed over the count goes from 1 to 3, and whichever of the
            // three tasks ends last finishes the slot.
            if (--slot.pending == 0) {
                slot.finished = true;
                progressed.notify_all();
            }
        }
    }

    // Walks one folder with the worker's walker (which takes the descriptor over).
    qint64 walk(Worker &worker, const Task &task, Slot &slot)
    {
        using Action = FolderWalker::Action;
        worker.slot = task.slot;
        worker.key = task.key;
        worker.entriesInTask = 0;
        qint64 bytes = 0;
        qint64 unreported = 0;
        // A file system mounted below the folder is not part of its size. The slot's
        // identity was set under the mutex when its folder was opened, before any part of
        // it was handed out.
        worker.walker->keepToDevice(dev_t(slot.identity.device));
        worker.walker->restartAt(task.fd, task.path, 0);
        worker.walker->walk([&](const FolderWalker::Entry &entry) {
            if (stopping.load(std::memory_order_relaxed))
                return Action::stop;
            ++worker.entriesInTask;
            if (++unreported == entryBunch) {
                slot.entries.fetch_add(unreported, std::memory_order_relaxed);
                unreported = 0;
            }
            return sizeWalkStep(
                entry, [&](const struct stat &st) { bytes = saturatingAdd(bytes, FileStat::allocatedSize(st)); },
                [] {});
        });
        // Adds the remainder before `run` marks the slot finished: 70 entries arrive as 32, 32 and
        // 6.
        slot.entries.fetch_add(unreported, std::memory_order_relaxed);
        return bytes;
    }
};

FolderSizePool::FolderSizePool(int threads, qint64 spreadAfterEntries) : m_shared(std::make_unique<Shared>())
{
    // No thread exists yet, so the fields are set without the lock. A count of 100 becomes 64;
    // zero or less takes the default.
    m_shared->threads = threads > 0 ? std::min(threads, 64) : ParallelFolderWalker::defaultThreadCount();
    m_shared->spreadAfterEntries = spreadAfterEntries;
}

FolderSizePool::~FolderSizePool()
{
    // The order matters: workers wait on a condition variable that a jthread's own stop request
    // does not wake, so joining first could hang. After the stop no thread is added, so the
    // helpers can be cleared without the mutex.
    stop();
    m_shared->helpers.clear();
}

int FolderSizePool::request(const QString &path, qint64 key, const Identity &expected)
{
    Shared &s = *m_shared;
    std::lock_guard lock(s.mutex);
    const auto it = s.slotOfPath.constFind(path);
    if (it != s.slotOfPath.cend()) {
        Shared::Slot &slot = s.folders[std::size_t(*it)];
        if (!slot.rootTaken) {
            // The queue cannot reorder a task, so a second one is added. If key 10 waits and 3 is
            // asked for, the task with 3 walks the folder and the one with 10 is dropped when it
            // comes up.
            if (key < slot.key) {
                slot.key = key;
                Shared::Task task;
                task.key = key;
                task.slot = *it;
                task.path = slot.path;
                s.push(std::move(task));
            }
            return *it;
        }
        if (slot.opened && slot.identity == expected)
            return *it;
    }
    return s.newSlot(path, key);
}

// An existing slot for the path is enough, whatever its key or state, and is left as it is.
void FolderSizePool::prefetch(const QString &path, qint64 key)
{
    Shared &s = *m_shared;
    std::lock_guard lock(s.mutex);
    if (!s.slotOfPath.contains(path))
        s.newSlot(path, key);
}

FolderSizePool::Progress FolderSizePool::progress(int slot) const
{
    const Shared &s = *m_shared;
    std::lock_guard lock(s.mutex);
    const Shared::Slot &own = s.folders[std::size_t(slot)];
    // Read under the lock that `finished` is set under: a finished slot shows all its entries.
    return {own.entries.load(std::memory_order_relaxed), own.finished, own.bytes,
            s.stopping.load(std::memory_order_relaxed)};
}

void FolderSizePool::waitForProgress(int slot, qint64 entries, std::chrono::milliseconds timeout) const
{
    const Shared &s = *m_shared;
    std::unique_lock lock(s.mutex);
    const Shared::Slot &own = s.folders[std::size_t(slot)];
    // A growing count does not notify; the wait wakes when some slot finishes, on a stop, or at
    // the timeout, which bounds how late new entries are seen.
    s.progressed.wait_for(lock, timeout, [&] {
        return own.finished || own.entries.load(std::memory_order_relaxed) != entries
               || s.stopping.load(std::memory_order_relaxed);
    });
}

void FolderSizePool::stop()
{
    Shared &s = *m_shared;
    std::lock_guard lock(s.mutex);
    // Set under the mutex, so a worker between its check and its wait cannot miss the wake-up. The
    // threads are not joined here.
    s.stopping.store(true, std::memory_order_relaxed);
    s.workReady.notify_all();
    s.progressed.notify_all();
}

int FolderSizePool::threadCount() const
{
    return m_shared->threads;
}
