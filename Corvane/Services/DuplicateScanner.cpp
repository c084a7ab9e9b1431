#include "Services/DuplicateScanner.h"

#include "Platform/FolderWalker.h"
#include "Platform/PackageFolders.h"
#include "Platform/Paths.h"
#include "Services/StageFiles.h"
#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"

#include <QFile>
#include <QSet>

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <map>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using FileEntry = DuplicateScanner::FileEntry;
using Identity = FileStat::Identity;

struct IdentityHash
{
    std::size_t operator()(const Identity &identity) const noexcept
    {
        return std::hash<quint64>()(identity.inode ^ (identity.device * 0x9e3779b97f4a7c15ULL));
    }
};

// ---------------------------------------------------------------------------------------
// The walk

Identity identityOf(const struct stat &st)
{
    return Identity{quint64(st.st_dev), quint64(st.st_ino)};
}

FileEntry fileEntry(QString url, qint64 size, const struct stat &st)
{
    FileEntry file;
    file.url = std::move(url);
    file.size = size;
    const qint64 allocated = FileStat::allocatedSize(st);
    file.allocatedSize = allocated > 0 ? allocated : size;
    file.modified = FileStat::dateFromTimespec(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    file.identity = identityOf(st);
    file.linkCount = quint64(st.st_nlink);
    return file;
}

// Hidden folders, packages and mounts of one of their own ancestors are not entered.
FolderWalker::Action enterFolder(std::vector<Identity> &ancestors, const FolderWalker::Entry &entry)
{
    const QByteArray name = entry.nameBytes();
    if (name.isEmpty() || name.front() == '.')
        return FolderWalker::Action::next;
    if (PackageFolders::isPackageName(QFile::decodeName(name)))
        return FolderWalker::Action::next;
    const struct stat *st = entry.status();
    if (!st)
        return FolderWalker::Action::next;
    const Identity identity = identityOf(*st);
    if (std::find(ancestors.begin(), ancestors.end(), identity) != ancestors.end())
        return FolderWalker::Action::next;
    ancestors.push_back(identity);
    return FolderWalker::Action::enter;
}

// One entry of a walk: ancestors (the folders above the entry, the root first) are cut to
// its depth, folders go to enterFolder and regular files to consider(status).
template <typename Consider>
FolderWalker::Action handleEntry(std::vector<Identity> &ancestors, const FolderWalker::Entry &entry,
                                 Consider &&consider)
{
    using Type = FolderWalker::Type;
    ancestors.resize(std::min(ancestors.size(), std::size_t(entry.depth())));
    const std::optional<Type> type = entry.type();
    if (type == Type::directory)
        return enterFolder(ancestors, entry);
    if (type != Type::regular)
        return FolderWalker::Action::next; // links, devices, sockets, pipes
    const struct stat *st = entry.status();
    if (!st)
        return FolderWalker::Action::next;
    if (S_ISDIR(st->st_mode))
        return enterFolder(ancestors, entry);
    if (S_ISREG(st->st_mode))
        consider(*st);
    return FolderWalker::Action::next;
}

// Collects the candidate files below the roots through the folder walker, each folder's
// entries by name.
class Walker
{
public:
    Walker(qint64 minimumSize, qint64 maximumFiles, const ScanHooks &hooks)
        : m_minimumSize(minimumSize), m_maximumFiles(maximumFiles), m_hooks(hooks)
    {
    }

    Walker(const Walker &) = delete;
    Walker &operator=(const Walker &) = delete;

    const DuplicateScanner::Collection &run(const QStringList &roots)
    {
        for (const QString &root : roots) {
            if (!walkRoot(root))
                break;
        }
        return m_collection;
    }

private:
    using Action = FolderWalker::Action;
    using Type = FolderWalker::Type;

    // False when the whole collection stops (cancelled or full).
    bool walkRoot(const QString &root)
    {
        const QString standardized = Paths::standardize(root);
        if (standardized.isEmpty())
            return true;
        // The root itself may be reached through links; nothing below it is.
        FolderWalker walker(standardized, {.followRootLink = true, .sortByName = true});
        if (!walker.open())
            return true;
        const Identity identity = identityOf(walker.rootStatus());
        if (std::find(m_walkedRoots.begin(), m_walkedRoots.end(), identity) != m_walkedRoots.end())
            return true; // the same folder again: all its files are already collected
        m_walkedRoots.push_back(identity);

        m_ancestors.assign(1, identity);
        bool goOn = true;
        walker.walk([&](const FolderWalker::Entry &entry) {
            if (m_hooks.cancelled()) {
                m_collection.cancelled = true;
                goOn = false;
                return Action::stop;
            }
            if (qint64(m_collection.files.size()) >= m_maximumFiles) {
                goOn = false;
                return Action::stop;
            }
            if (m_hooks.visit)
                m_hooks.visit();
            return handle(entry);
        });
        return goOn;
    }

    Action handle(const FolderWalker::Entry &entry)
    {
        return handleEntry(m_ancestors, entry, [&](const struct stat &st) { consider(entry, st); });
    }

    void consider(const FolderWalker::Entry &entry, const struct stat &st)
    {
        const qint64 size = st.st_size > 0 ? qint64(st.st_size) : 0;
        if (size < m_minimumSize)
            return;
        const Identity identity = identityOf(st);
        if (m_seenFiles.contains(identity))
            return; // another name of a file already collected
        QString url = entry.path();
        if (m_seenPaths.contains(url))
            return;
        m_seenFiles.insert(identity);
        m_seenPaths.insert(url);

        m_collection.files.append(fileEntry(std::move(url), size, st));
    }

    const qint64 m_minimumSize;
    const qint64 m_maximumFiles;
    const ScanHooks &m_hooks;
    std::vector<Identity> m_walkedRoots;
    std::vector<Identity> m_ancestors;
    std::unordered_set<Identity, IdentityHash> m_seenFiles;
    QSet<QString> m_seenPaths;
    DuplicateScanner::Collection m_collection;
};

// Collects what Walker collects, each root on several workers. A worker keeps its own
// finds and the folders above the entry it is at; a handed-over folder takes the folders
// above it along. The finds of a root are put in path order (the order in which Walker
// meets them), and only then is every later name of a file dropped and the list cut at
// the cap, so the result does not depend on the number of workers.
class ParallelCollector
{
public:
    ParallelCollector(qint64 minimumSize, qint64 maximumFiles, const ScanHooks &hooks, int threads,
                      std::optional<qint64> spreadAfterEntries)
        : m_minimumSize(minimumSize), m_maximumFiles(maximumFiles), m_hooks(hooks), m_threads(threads),
          m_spreadAfterEntries(spreadAfterEntries)
    {
    }

    DuplicateScanner::Collection run(const QStringList &roots)
    {
        DuplicateScanner::Collection collection;
        std::vector<Identity> walkedRoots;
        QList<FileEntry> found;
        for (const QString &root : roots) {
            if (!walkRoot(root, walkedRoots, found)) {
                collection.cancelled = true;
                return collection;
            }
        }
        std::unordered_set<Identity, IdentityHash> seenFiles;
        QSet<QString> seenPaths;
        for (FileEntry &file : found) {
            if (qint64(collection.files.size()) >= m_maximumFiles)
                break;
            if (seenFiles.contains(file.identity) || seenPaths.contains(file.url))
                continue; // another name of a file already collected
            seenFiles.insert(file.identity);
            seenPaths.insert(file.url);
            collection.files.append(std::move(file));
        }
        return collection;
    }

private:
    using Action = FolderWalker::Action;
    using Type = FolderWalker::Type;
    using Ancestors = std::vector<Identity>;

    struct WorkerState
    {
        Ancestors ancestors; // the root first
        QList<FileEntry> files;
    };

    // False when cancelled.
    bool walkRoot(const QString &root, std::vector<Identity> &walkedRoots, QList<FileEntry> &found)
    {
        const QString standardized = Paths::standardize(root);
        if (standardized.isEmpty())
            return true;
        ParallelFolderWalker::Options options;
        options.followRootLink = true; // the root itself may be reached through links; nothing below it is
        options.threads = m_threads;
        if (m_spreadAfterEntries)
            options.spreadAfterEntries = *m_spreadAfterEntries;
        ParallelFolderWalker walker(standardized, options);
        if (!walker.open())
            return true;
        const Identity identity = identityOf(walker.rootStatus());
        if (std::find(walkedRoots.begin(), walkedRoots.end(), identity) != walkedRoots.end())
            return true; // the same folder again: all its files are already collected
        walkedRoots.push_back(identity);

        std::vector<WorkerState> states(std::size_t(walker.threadCount()));
        states.front().ancestors.assign(1, identity);
        bool cancelled = false;
        walker.walk(
            [&](int worker, const FolderWalker::Entry &entry) {
                if (worker == 0) {
                    if (m_hooks.cancelled()) {
                        cancelled = true;
                        return Action::stop;
                    }
                    if (m_hooks.visit)
                        m_hooks.visit();
                }
                return handle(states[std::size_t(worker)], entry);
            },
            [&](qint64 othersEntries) {
                for (qint64 i = 0; i < othersEntries && m_hooks.visit; ++i)
                    m_hooks.visit();
                if (m_hooks.cancelled()) {
                    cancelled = true;
                    return false;
                }
                return true;
            },
            [&](int worker) -> ParallelFolderWalker::Context {
                return std::make_shared<Ancestors>(states[std::size_t(worker)].ancestors);
            },
            [&](int worker, const ParallelFolderWalker::Context &context) {
                states[std::size_t(worker)].ancestors = *static_cast<const Ancestors *>(context.get());
            });
        if (cancelled)
            return false;
        QList<FileEntry> files;
        for (WorkerState &state : states)
            files.append(std::move(state.files));
        std::stable_sort(files.begin(), files.end(), [](const FileEntry &a, const FileEntry &b) {
            return StageFiles::pathOrderBefore(a.url, b.url);
        });
        found.append(std::move(files));
        return true;
    }

    Action handle(WorkerState &state, const FolderWalker::Entry &entry)
    {
        return handleEntry(state.ancestors, entry, [&](const struct stat &st) {
            const qint64 size = st.st_size > 0 ? qint64(st.st_size) : 0;
            if (size >= m_minimumSize)
                state.files.append(fileEntry(entry.path(), size, st));
        });
    }

    const qint64 m_minimumSize;
    const qint64 m_maximumFiles;
    const ScanHooks &m_hooks;
    const int m_threads;
    const std::optional<qint64> m_spreadAfterEntries;
};

// ---------------------------------------------------------------------------------------
// Digests

using Digest = std::array<unsigned char, 32>;

struct DigestHash
{
    std::size_t operator()(const Digest &digest) const noexcept
    {
        std::size_t value = 0;
        std::memcpy(&value, digest.data(), sizeof value);
        return value;
    }
};

const EVP_MD *sha256()
{
    // Fetched once: the implicit fetch of EVP_sha256() would repeat the lookup per file.
    static const EVP_MD *const md = [] {
        const EVP_MD *fetched = EVP_MD_fetch(nullptr, "SHA256", nullptr);
        return fetched ? fetched : EVP_sha256();
    }();
    return md;
}

int openForReading(const QByteArray &path)
{
    // Non-blocking so that a pipe put in the file's place cannot stall the open; the
    // descriptor is checked to be the listed regular file before anything is read.
    constexpr int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = ::open(path.constData(), flags | O_NOATIME);
    if (fd < 0 && errno == EPERM) // O_NOATIME needs ownership
        fd = ::open(path.constData(), flags);
    return fd;
}

bool sameModification(const struct stat &a, const struct stat &b)
{
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// What a digest needs of a file; a copy, so that hashing threads share nothing.
struct FileRef
{
    QByteArray path;
    qint64 size = 0;
    Identity identity;

    static FileRef of(const FileEntry &entry) { return {QFile::encodeName(entry.url), entry.size, entry.identity}; }
};

class Sha256Reader
{
public:
    enum class Result { ok, unreadable, stopped };

    Sha256Reader() : m_context(EVP_MD_CTX_new()), m_buffer(std::make_unique_for_overwrite<char[]>(DuplicateScanner::pieceLength))
    {
    }
    ~Sha256Reader() { EVP_MD_CTX_free(m_context); }
    Sha256Reader(const Sha256Reader &) = delete;
    Sha256Reader &operator=(const Sha256Reader &) = delete;

    // Digest of the first `limit` bytes, or of the whole file when `limit` is negative.
    // `beforeRead` is asked before every piece; false stops the digest. A file that is no
    // longer the listed one, has another length, changed while it was read or could not
    // be read to the end gives no digest: a partial digest never counts as equal.
    template <class BeforeRead>
    Result digest(const FileRef &file, qint64 limit, Digest &out, BeforeRead &&beforeRead)
    {
        if (!m_context)
            return Result::unreadable;
        const int fd = openForReading(file.path);
        if (fd < 0)
            return Result::unreadable;
        const Result result = read(fd, file, limit, out, beforeRead);
        ::close(fd);
        return result;
    }

private:
    template <class BeforeRead>
    Result read(int fd, const FileRef &file, qint64 limit, Digest &out, BeforeRead &beforeRead)
    {
        struct stat before;
        if (::fstat(fd, &before) != 0 || !S_ISREG(before.st_mode) || quint64(before.st_dev) != file.identity.device
            || quint64(before.st_ino) != file.identity.inode || qint64(before.st_size) != file.size)
            return Result::unreadable;
        const bool wholeFile = limit < 0;
        const qint64 target = wholeFile ? file.size : std::min(file.size, limit);
        if (wholeFile)
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        if (EVP_DigestInit_ex2(m_context, sha256(), nullptr) != 1)
            return Result::unreadable;
        char *buffer = m_buffer.get();
        qint64 offset = 0;
        while (offset < target) {
            if (!beforeRead())
                return Result::stopped;
            const std::size_t want = std::size_t(std::min(DuplicateScanner::pieceLength, target - offset));
            ssize_t count = 0;
            do {
                count = ::pread(fd, buffer, want, off_t(offset));
            } while (count < 0 && errno == EINTR);
            if (count <= 0)
                return Result::unreadable; // read error, or the file shrank
            if (EVP_DigestUpdate(m_context, buffer, std::size_t(count)) != 1)
                return Result::unreadable;
            offset += count;
        }
        struct stat after;
        if (::fstat(fd, &after) != 0 || !sameModification(before, after))
            return Result::unreadable;
        unsigned int length = 0;
        if (EVP_DigestFinal_ex(m_context, out.data(), &length) != 1 || length != out.size())
            return Result::unreadable;
        return Result::ok;
    }

    EVP_MD_CTX *m_context;
    std::unique_ptr<char[]> m_buffer;
};

// Digests on the calling thread, in order, with the hooks called exactly before each read.
// results[k] belongs to jobs[k]. False when cancellation was seen.
bool digestInOrder(const QList<FileEntry> &files, const std::vector<qsizetype> &jobs, qint64 limit,
                   std::vector<std::optional<Digest>> &results, const ScanHooks &hooks)
{
    results.assign(jobs.size(), std::nullopt);
    Sha256Reader reader;
    const auto beforeRead = [&hooks] {
        if (hooks.cancelled())
            return false;
        if (hooks.heartbeat)
            hooks.heartbeat();
        return true;
    };
    for (std::size_t k = 0; k < jobs.size(); ++k) {
        if (hooks.cancelled())
            return false;
        Digest digest;
        const auto result = reader.digest(FileRef::of(files[jobs[k]]), limit, digest, beforeRead);
        if (result == Sha256Reader::Result::stopped)
            return false;
        if (result == Sha256Reader::Result::ok)
            results[k] = digest;
    }
    return true;
}

// A few hashing threads fed from a queue. Nothing here calls a hook: the owner asks for
// finished digests and for the number of pieces read, and stops the pool on cancellation.
class HashPool
{
public:
    struct Job
    {
        qsizetype index = 0;
        FileRef file;
        qint64 limit = 0; // negative: the whole file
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

    void submit(Job job)
    {
        {
            const std::lock_guard lock(m_mutex);
            // Prefixes first (each may unlock a whole-file job), then whole files largest
            // first, so that the longest reads do not start last and leave the others idle.
            if (job.limit < 0)
                m_wholeQueue.emplace(job.file.size, std::move(job));
            else
                m_queue.push_back(std::move(job));
            ++m_outstanding;
        }
        m_jobReady.notify_one();
        if (m_workers.size() < std::size_t(m_threads) && m_workers.size() < m_outstanding)
            m_workers.emplace_back([this] { work(); });
    }

    // Jobs submitted and not yet taken back with takeDone.
    std::size_t outstanding() const { return m_outstanding; }

    bool hasDone() const { return m_doneCount.load(std::memory_order_acquire) > 0; }

    void takeDone(std::vector<Done> &out)
    {
        out.clear();
        const std::lock_guard lock(m_mutex);
        out.swap(m_done);
        m_doneCount.store(0, std::memory_order_relaxed);
        m_outstanding -= out.size();
    }

    // Pieces read since the last call.
    quint64 takeReads() { return m_reads.exchange(0, std::memory_order_relaxed); }

    // Waits until a job is done or the time passes.
    void waitForDone(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(m_mutex);
        m_jobDone.wait_for(lock, timeout, [this] { return !m_done.empty(); });
    }

    void stop()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_stop.store(true);
        m_jobReady.notify_all();
        m_workers.clear(); // joins
    }

private:
    void work()
    {
        Sha256Reader reader;
        const auto beforeRead = [this] {
            if (m_stop.load(std::memory_order_relaxed))
                return false;
            m_reads.fetch_add(1, std::memory_order_relaxed);
            return true;
        };
        for (;;) {
            Job job;
            {
                std::unique_lock lock(m_mutex);
                m_jobReady.wait(lock, [this] { return m_stopping || !m_queue.empty() || !m_wholeQueue.empty(); });
                if (m_stopping)
                    return;
                if (!m_queue.empty()) {
                    job = std::move(m_queue.front());
                    m_queue.pop_front();
                } else {
                    const auto largest = m_wholeQueue.begin();
                    job = std::move(largest->second);
                    m_wholeQueue.erase(largest);
                }
            }
            Digest digest;
            const auto result = reader.digest(job.file, job.limit, digest, beforeRead);
            if (result == Sha256Reader::Result::stopped)
                return;
            {
                const std::lock_guard lock(m_mutex);
                m_done.push_back({job.index, job.limit < 0,
                                  result == Sha256Reader::Result::ok ? std::optional(digest) : std::nullopt});
                m_doneCount.store(m_done.size(), std::memory_order_release);
            }
            m_jobDone.notify_one();
        }
    }

    const int m_threads;
    std::mutex m_mutex;
    std::condition_variable m_jobReady;
    std::condition_variable m_jobDone;
    std::deque<Job> m_queue; // prefix jobs, in order
    std::multimap<qint64, Job, std::greater<qint64>> m_wholeQueue; // by size, largest first
    std::vector<Done> m_done;
    std::atomic<std::size_t> m_doneCount{0};
    std::size_t m_outstanding = 0; // owner's thread only, apart from takeDone
    bool m_stopping = false;
    std::atomic<bool> m_stop{false};
    std::atomic<quint64> m_reads{0};
    std::vector<std::jthread> m_workers; // last: joined before the rest goes
};

struct Digests
{
    std::vector<std::optional<Digest>> prefix; // by file index
    std::vector<std::optional<Digest>> whole;

    void resize(std::size_t count)
    {
        prefix.resize(count);
        whole.resize(count);
    }
};

// Compares while the walk runs: a file's first 64 KiB are hashed as soon as another file of
// its size is known, and the whole file as soon as another file agrees with it on size and
// first 64 KiB. Both conditions only ever become true, so exactly the files are read that
// the pass-by-pass comparison reads. Runs on the walking thread; the hashing is the pool's.
class Pipeline
{
public:
    Pipeline(const QList<FileEntry> &files, const ScanHooks &hooks, int threads)
        : m_files(files), m_hooks(hooks), m_pool(threads)
    {
    }

    void collected(const FileEntry &entry)
    {
        const qsizetype index = m_files.size() - 1;
        m_digests.resize(std::size_t(m_files.size()));
        auto &group = m_bySize[entry.size];
        group.push_back(index);
        if (group.size() == 2)
            submit(group.front(), DuplicateScanner::prefixLength);
        if (group.size() >= 2)
            submit(index, DuplicateScanner::prefixLength);
    }

    // Takes in finished digests and passes the pieces read on as heartbeats.
    void pump()
    {
        if (m_pool.hasDone()) {
            m_pool.takeDone(m_done);
            for (const auto &done : m_done) {
                if (done.whole)
                    m_digests.whole[std::size_t(done.index)] = done.digest;
                else
                    prefixDone(done.index, done.digest);
            }
        }
        // After the digests: every piece of a job taken in is counted by now.
        for (quint64 reads = m_pool.takeReads(); reads > 0; --reads) {
            if (m_hooks.heartbeat)
                m_hooks.heartbeat();
        }
    }

    // After the walk: waits for every digest. False when cancellation was seen.
    bool finish()
    {
        for (;;) {
            pump();
            if (m_hooks.cancelled()) {
                m_pool.stop();
                return false;
            }
            if (m_pool.outstanding() == 0)
                break;
            m_pool.waitForDone(std::chrono::milliseconds(5));
        }
        m_pool.stop();
        m_digests.resize(std::size_t(m_files.size()));
        return true;
    }

    const Digests &digests() const { return m_digests; }

private:
    struct PrefixKey
    {
        qint64 size;
        Digest digest;
        bool operator==(const PrefixKey &) const = default;
    };
    struct PrefixKeyHash
    {
        std::size_t operator()(const PrefixKey &key) const noexcept
        {
            return DigestHash()(key.digest) ^ std::hash<qint64>()(key.size);
        }
    };

    void submit(qsizetype index, qint64 limit)
    {
        m_pool.submit({index, FileRef::of(m_files[index]), limit});
    }

    void prefixDone(qsizetype index, const std::optional<Digest> &digest)
    {
        m_digests.prefix[std::size_t(index)] = digest;
        if (!digest)
            return;
        auto &list = m_byPrefix[{m_files[index].size, *digest}];
        list.push_back(index);
        if (list.size() == 2)
            needWhole(list.front());
        if (list.size() >= 2)
            needWhole(index);
    }

    void needWhole(qsizetype index)
    {
        // A file no longer than the prefix was read whole already.
        if (m_files[index].size <= DuplicateScanner::prefixLength)
            m_digests.whole[std::size_t(index)] = m_digests.prefix[std::size_t(index)];
        else
            submit(index, -1);
    }

    const QList<FileEntry> &m_files;
    const ScanHooks &m_hooks;
    HashPool m_pool;
    Digests m_digests;
    std::unordered_map<qint64, std::vector<qsizetype>> m_bySize;
    std::unordered_map<PrefixKey, std::vector<qsizetype>, PrefixKeyHash> m_byPrefix;
    std::vector<HashPool::Done> m_done;
};

// Size groups of two or more, in the order of their first file.
std::vector<std::vector<qsizetype>> sizeGroups(const QList<FileEntry> &files)
{
    std::vector<std::vector<qsizetype>> groups;
    std::unordered_map<qint64, std::size_t> groupOf;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const auto [it, inserted] = groupOf.try_emplace(files[i].size, groups.size());
        if (inserted)
            groups.emplace_back();
        groups[it->second].push_back(i);
    }
    std::erase_if(groups, [](const std::vector<qsizetype> &group) { return group.size() < 2; });
    return groups;
}

// Lists of indices with equal digests, in the order of their first member; only lists
// of two or more.
std::vector<std::vector<qsizetype>> splitByDigest(const std::vector<qsizetype> &members,
                                                  const std::vector<std::optional<Digest>> &digestOf)
{
    std::vector<std::vector<qsizetype>> lists;
    std::unordered_map<Digest, std::size_t, DigestHash> listOf;
    for (const qsizetype member : members) {
        const std::optional<Digest> &digest = digestOf[std::size_t(member)];
        if (!digest)
            continue; // unreadable: takes no further part
        const auto [it, inserted] = listOf.try_emplace(*digest, lists.size());
        if (inserted)
            lists.emplace_back();
        lists[it->second].push_back(member);
    }
    std::erase_if(lists, [](const std::vector<qsizetype> &list) { return list.size() < 2; });
    return lists;
}

// Files with equal prefix digests, grouped, per size group.
std::vector<std::vector<qsizetype>> prefixCandidates(const QList<FileEntry> &files, const Digests &digests)
{
    std::vector<std::vector<qsizetype>> candidates;
    for (const auto &group : sizeGroups(files)) {
        auto lists = splitByDigest(group, digests.prefix);
        std::move(lists.begin(), lists.end(), std::back_inserter(candidates));
    }
    return candidates;
}

// The pass-by-pass comparison on the calling thread. False when cancelled.
bool digestPassByPass(const QList<FileEntry> &files, Digests &digests, const ScanHooks &hooks)
{
    digests.resize(std::size_t(files.size()));
    std::vector<qsizetype> jobs;
    for (const auto &group : sizeGroups(files))
        jobs.insert(jobs.end(), group.begin(), group.end());
    std::vector<std::optional<Digest>> results;
    if (!digestInOrder(files, jobs, DuplicateScanner::prefixLength, results, hooks))
        return false;
    for (std::size_t k = 0; k < jobs.size(); ++k)
        digests.prefix[std::size_t(jobs[k])] = results[k];

    jobs.clear();
    for (const auto &candidate : prefixCandidates(files, digests)) {
        for (const qsizetype member : candidate) {
            if (files[member].size > DuplicateScanner::prefixLength)
                jobs.push_back(member);
            else
                digests.whole[std::size_t(member)] = digests.prefix[std::size_t(member)];
        }
    }
    if (!digestInOrder(files, jobs, -1, results, hooks))
        return false;
    for (std::size_t k = 0; k < jobs.size(); ++k)
        digests.whole[std::size_t(jobs[k])] = results[k];
    return true;
}

QList<DuplicateScanner::DuplicateSet> buildSets(const QList<FileEntry> &files, const Digests &digests)
{
    QList<DuplicateScanner::DuplicateSet> sets;
    for (const auto &candidate : prefixCandidates(files, digests)) {
        for (const auto &list : splitByDigest(candidate, digests.whole)) {
            DuplicateScanner::DuplicateSet set;
            set.reserve(qsizetype(list.size()));
            for (const qsizetype member : list)
                set.append(files[member]);
            // Oldest first; equal dates keep the walk's order.
            std::stable_sort(set.begin(), set.end(), DuplicateScanner::keeperOrder);
            sets.append(std::move(set));
        }
    }
    return sets;
}

int threadCount(const DuplicateScanner::Options &options)
{
    if (options.threads > 0)
        return options.threads;
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

QString hexText(const Digest &digest)
{
    const QByteArray bytes(reinterpret_cast<const char *>(digest.data()), qsizetype(digest.size()));
    return QString::fromLatin1(bytes.toHex());
}

} // namespace

namespace DuplicateScanner {

Collection collectFiles(const QStringList &roots, qint64 minimumSize, qint64 maximumFiles, const ScanHooks &hooks)
{
    Walker walker(minimumSize, maximumFiles, hooks);
    return walker.run(roots);
}

QList<QList<FileEntry>> groupBySize(const QList<FileEntry> &entries)
{
    QList<QList<FileEntry>> groups;
    std::unordered_map<qint64, qsizetype> groupOf;
    for (const FileEntry &entry : entries) {
        const auto [it, inserted] = groupOf.try_emplace(entry.size, groups.size());
        if (inserted)
            groups.emplace_back();
        groups[it->second].append(entry);
    }
    return groups;
}

std::optional<QString> digest(const FileEntry &entry, qint64 limit, bool wholeFile, const ScanHooks &hooks)
{
    Sha256Reader reader;
    Digest value;
    const auto result =
        reader.digest(FileRef::of(entry), wholeFile ? -1 : std::max<qint64>(limit, 0), value, [&hooks] {
            if (hooks.cancelled())
                return false;
            if (hooks.heartbeat)
                hooks.heartbeat();
            return true;
        });
    if (result != Sha256Reader::Result::ok)
        return std::nullopt;
    return hexText(value);
}

bool keeperOrder(const FileEntry &a, const FileEntry &b)
{
    if (!a.modified || !b.modified)
        return !a.modified && b.modified;
    return *a.modified < *b.modified;
}

std::optional<QList<DuplicateSet>> findDuplicateSets(const QStringList &roots, qint64 minimumSize,
                                                     qint64 maximumFiles, const ScanHooks &hooks,
                                                     const Options &options)
{
    if (roots.isEmpty())
        return QList<DuplicateSet>();
    const int threads = threadCount(options);
    if (threads <= 1) {
        Walker walker(minimumSize, maximumFiles, hooks);
        Digests digests;
        const Collection &collection = walker.run(roots);
        if (collection.cancelled)
            return std::nullopt;
        if (collection.files.size() < 2)
            return QList<DuplicateSet>();
        if (!digestPassByPass(collection.files, digests, hooks))
            return std::nullopt;
        return buildSets(collection.files, digests);
    }

    // The roots are walked on several workers; the files are then hashed on a few threads,
    // each read as soon as another file may equal it.
    const Collection collection = ParallelCollector(minimumSize, maximumFiles, hooks, threads, options.spreadAfterEntries).run(roots);
    if (collection.cancelled)
        return std::nullopt;
    if (collection.files.size() < 2)
        return QList<DuplicateSet>();
    QList<FileEntry> files;
    files.reserve(collection.files.size());
    Pipeline pipeline(files, hooks, threads);
    for (const FileEntry &file : collection.files) {
        files.append(file);
        pipeline.collected(files.back());
        // Finished prefixes turn into whole-file jobs while the rest is still handed out.
        if ((files.size() & 255) == 0)
            pipeline.pump();
    }
    if (!pipeline.finish())
        return std::nullopt;
    return buildSets(files, pipeline.digests());
}

QList<JunkItem> itemsForSets(const QList<DuplicateSet> &sets, qsizetype limit)
{
    const QString reasonFormat = localizedText(QStringLiteral("与另外 %lld 个文件内容完全相同；保留的是：%@"));
    const QString consequence = localizedText(QStringLiteral("删除这份副本不会丢内容，但请确认保留的那份还在原处。"));
    QList<JunkItem> items;
    for (const DuplicateSet &set : sets) {
        if (set.size() < 2)
            continue;
        const FileEntry &keeper = set.first();
        const qint64 others = qint64(set.size()) - 1;
        const QString reason = formatText(reasonFormat, {others, keeper.url});
        for (qsizetype i = 1; i < set.size(); ++i) {
            const FileEntry &copy = set[i];
            if (copy.linkCount > 1)
                continue; // another name of it stays: removing this one frees nothing
            JunkItem item;
            item.id = QUuid::createUuid();
            item.url = copy.url;
            item.category = JunkCategory::duplicate;
            item.ruleID = QStringLiteral("user.duplicates");
            item.ruleTitle = QStringLiteral("重复文件");
            item.kind = ItemKind::file;
            item.allocatedSize = copy.allocatedSize;
            item.lastModified = copy.modified;
            item.risk = Risk::caution;
            item.reason = reason;
            item.consequence = consequence;
            item.relatedPath = keeper.url;
            item.relatedCount = others;
            item.foundAs = FileFingerprint{copy.identity.device, copy.identity.inode, copy.size, copy.modified};
            item.relatedFoundAs = FileFingerprint{keeper.identity.device, keeper.identity.inode, keeper.size, keeper.modified};
            items.append(std::move(item));
        }
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const JunkItem &a, const JunkItem &b) { return a.allocatedSize > b.allocatedSize; });
    if (items.size() > std::max<qsizetype>(limit, 0))
        items.resize(std::max<qsizetype>(limit, 0));
    return items;
}

ScanOutcome scan(const QStringList &roots, qint64 minimumSize, qint64 maximumFiles, const ScanHooks &hooks,
                 const Options &options)
{
    const std::optional<QList<DuplicateSet>> sets = findDuplicateSets(roots, minimumSize, maximumFiles, hooks, options);
    if (!sets)
        return {};
    return {itemsForSets(*sets), {}};
}

} // namespace DuplicateScanner
