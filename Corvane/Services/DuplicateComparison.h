#pragma once

#include "Services/DuplicateHashPool.h"

#include <unordered_map>
#include <vector>

// The comparison of the duplicate search: files of one size are compared by the digest of
// their first 64 KiB, and files that agree on it by the digest of the whole file. Files are
// named by their index in the collected list.
namespace DuplicateScanner {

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

// The pass-by-pass comparison on the calling thread: every prefix first, then the whole
// files, with the hooks called exactly before each read. False when cancelled.
bool digestPassByPass(const QList<FileEntry> &files, Digests &digests, const ScanHooks &hooks);

// The sets of files equal in size, prefix and whole digest, in the order of their first
// file; each set oldest first, equal dates in the walk's order.
QList<DuplicateSet> buildSets(const QList<FileEntry> &files, const Digests &digests);

// Compares while the walk runs: a file's first 64 KiB are hashed as soon as another file of
// its size is known, and the whole file as soon as another file agrees with it on size and
// first 64 KiB. Both conditions only ever become true, so exactly the files are read that
// the pass-by-pass comparison reads. Runs on the walking thread; the hashing is the pool's.
class Pipeline
{
public:
    // `files` grows as the walk goes on; it must outlive the pipeline.
    Pipeline(const QList<FileEntry> &files, const ScanHooks &hooks, int threads);

    // The last file of the list was just appended.
    void collected(const FileEntry &entry);

    // Takes in finished digests and passes the pieces read on as heartbeats.
    void pump();

    // After the walk: waits for every digest. False when cancellation was seen.
    bool finish();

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

    void submit(qsizetype index, qint64 limit);
    void prefixDone(qsizetype index, const std::optional<Digest> &digest);
    void needWhole(qsizetype index);

    const QList<FileEntry> &m_files;
    const ScanHooks &m_hooks;
    HashPool m_pool;
    Digests m_digests;
    std::unordered_map<qint64, std::vector<qsizetype>> m_bySize;
    std::unordered_map<PrefixKey, std::vector<qsizetype>, PrefixKeyHash> m_byPrefix;
    std::vector<HashPool::Done> m_done;
};

} // namespace DuplicateScanner
