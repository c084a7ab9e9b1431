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

// Compares while the files come in: a file's first 64 KiB are hashed as soon as another file
// of its size is known (a quick hash for files longer than that, see Sha256Reader::quickPrefix).
// Once every file is in and every prefix of a size is hashed, the files that agree on size and
// first 64 KiB are read whole side by side (LockstepReader): equal contents are hashed once,
// and a file that no other equals is read no further. Files of 64 KiB or less are read side by
// side at once when every file is in, a few of one size together. So the files read are the
// ones the pass-by-pass comparison reads, some of them only in part, and the sets come out the
// same. Runs on the calling thread; the hashing is the pool's.
class Pipeline
{
public:
    // `files` grows as the walk goes on; it must outlive the pipeline.
    Pipeline(const QList<FileEntry> &files, const ScanHooks &hooks, int threads);

    // The last file of the list was just appended. No more come after finish() started.
    void collected(const FileEntry &entry);

    // Takes in finished digests and passes the pieces read on as heartbeats.
    void pump();

    // After the walk: waits for every digest. False when cancellation was seen.
    bool finish();

    const Digests &digests() const { return m_digests; }

private:
    const FileRef &ref(qsizetype index);
    void submitPrefix(qsizetype index);
    // Once every file is in: the files no longer than the prefix, by size.
    void submitShortFiles();
    // Hands the prefix jobs gathered so far to the pool.
    void flushPrefixes();
    void prefixDone(qsizetype index, const std::optional<Digest> &digest);
    // Every prefix of this size is in: the files that agree on one are read whole.
    void sizeDone(qint64 size);

    const QList<FileEntry> &m_files;
    const ScanHooks &m_hooks;
    HashPool m_pool;
    Digests m_digests;
    // By file index, made when a job first needs it and dropped once the file is read no
    // more. The jobs share these paths, so that they are freed here rather than on the
    // hashing threads, which would contend for the allocator's lock of this thread's memory.
    std::vector<FileRef> m_refs;
    std::unordered_map<qint64, std::vector<qsizetype>> m_bySize;
    std::unordered_map<qint64, std::size_t> m_prefixesDue; // by size: prefix jobs not yet in
    // By size: the files of each prefix digest.
    std::unordered_map<qint64, std::vector<std::pair<Digest, std::vector<qsizetype>>>> m_byPrefix;
    bool m_allCollected = false;
    std::vector<HashPool::Job> m_pendingPrefixes;
    std::vector<HashPool::Done> m_done;
};

} // namespace DuplicateScanner
