#pragma once

#include "Services/DuplicateScanner.h"

#include <QByteArray>

#include <openssl/types.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The reading of the duplicate search: SHA-256 of a file's first 64 KiB (the partial pass)
// or of all of it (the full pass). Progress and cancellation go by pieces of at most 1 MiB;
// each piece is read in smaller parts into reused buffers.
namespace DuplicateScanner {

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

// A read buffer of the digests, page-aligned.
struct BufferFree
{
    void operator()(char *buffer) const noexcept { std::free(buffer); }
};
using Buffer = std::unique_ptr<char[], BufferFree>;

// Read buffers handed back by readers that end, for later readers: a reader on a thread of
// its own that freed its buffers would unmap them while the other threads still run, which
// costs every processor they run on a flush of its address cache. Thread-safe.
class BufferStash
{
public:
    BufferStash() = default;
    BufferStash(const BufferStash &) = delete;
    BufferStash &operator=(const BufferStash &) = delete;

    // A buffer of the stash, or a new one.
    Buffer take();
    void give(Buffer buffer);

private:
    std::mutex m_mutex;
    std::vector<Buffer> m_buffers;
};

// What a digest needs of a file; a copy, so that hashing threads share nothing.
struct FileRef
{
    QByteArray path;
    qint64 size = 0;
    FileStat::Identity identity;

    static FileRef of(const FileEntry &entry);
};

// One reader per thread; it keeps its hash context and buffer from file to file.
class Sha256Reader
{
public:
    enum class Result { ok, unreadable, stopped };

    // With a stash, the buffer comes from it and goes back to it.
    explicit Sha256Reader(BufferStash *stash = nullptr);
    ~Sha256Reader();
    Sha256Reader(const Sha256Reader &) = delete;
    Sha256Reader &operator=(const Sha256Reader &) = delete;

    // Digest of the first `limit` bytes, or of the whole file when `limit` is negative.
    // `beforeRead` is asked before every piece; false stops the digest. A file that is no
    // longer the listed one, has another length, changed while it was read or could not
    // be read to the end gives no digest: a partial digest never counts as equal.
    Result digest(const FileRef &file, qint64 limit, Digest &out, const std::function<bool()> &beforeRead);

    // For a file longer than `limit`: in place of the SHA-256 of its first `limit` bytes, a
    // quick 128-bit hash of them, with the same checks and reads. Equal bytes give equal
    // values and different ones practically never do; the value only picks the files that
    // are then compared whole (LockstepReader), by their bytes and the SHA-256 of all of them,
    // so it never decides that two files are equal. A limit longer than one read part, or a
    // file no longer than it, takes the SHA-256.
    Result quickPrefix(const FileRef &file, qint64 limit, Digest &out, const std::function<bool()> &beforeRead);

private:
    Result read(int fd, const FileRef &file, qint64 limit, bool quick, Digest &out,
                const std::function<bool()> &beforeRead);

    EVP_MD_CTX *m_context;
    BufferStash *m_stash;
    Buffer m_buffer;
};

// Whole-file digests of files that agree on length and first 64 KiB, read side by side one
// piece at a time. Files whose pieces are byte for byte equal share one hash context, so each
// distinct content is hashed once; with `complete` (the files are every candidate of their
// size and first 64 KiB) a file that no other one equals any more is dropped without reading
// the rest of it. The same checks as Sha256Reader::digest apply to each file; a file that fails
// them, or is dropped, gives no digest. One reader per thread: it keeps its piece buffers.
class LockstepReader
{
public:
    // With a stash, the buffers come from it and go back to it.
    explicit LockstepReader(BufferStash *stash = nullptr);
    ~LockstepReader();
    LockstepReader(const LockstepReader &) = delete;
    LockstepReader &operator=(const LockstepReader &) = delete;

    // At most this many files are read side by side; larger lists are split by the caller.
    static constexpr std::size_t maximumFiles = 8;

    // out[k] belongs to files[k]. `beforeRead` is asked before every piece of every file.
    Sha256Reader::Result digest(const std::vector<FileRef> &files, bool complete,
                                std::vector<std::optional<Digest>> &out, const std::function<bool()> &beforeRead);

private:
    char *takeBuffer();
    void returnBuffer(char *buffer);

    BufferStash *m_stash;
    std::vector<Buffer> m_buffers;
    std::vector<char *> m_spare;
};

// Digests on the calling thread, in order, with the hooks called exactly before each read.
// results[k] belongs to jobs[k] (an index into files); an unreadable file gives nothing.
// False when cancellation was seen.
bool digestInOrder(const QList<FileEntry> &files, const std::vector<qsizetype> &jobs, qint64 limit,
                   std::vector<std::optional<Digest>> &results, const ScanHooks &hooks);

} // namespace DuplicateScanner
