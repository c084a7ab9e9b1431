#pragma once

#include "Services/DuplicateScanner.h"

#include <QByteArray>

#include <openssl/types.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The reading of the duplicate search: SHA-256 of a file's first 64 KiB (the partial pass)
// or of all of it (the full pass), read in pieces of at most 1 MiB.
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

    Sha256Reader();
    ~Sha256Reader();
    Sha256Reader(const Sha256Reader &) = delete;
    Sha256Reader &operator=(const Sha256Reader &) = delete;

    // Digest of the first `limit` bytes, or of the whole file when `limit` is negative.
    // `beforeRead` is asked before every piece; false stops the digest. A file that is no
    // longer the listed one, has another length, changed while it was read or could not
    // be read to the end gives no digest: a partial digest never counts as equal.
    Result digest(const FileRef &file, qint64 limit, Digest &out, const std::function<bool()> &beforeRead);

private:
    Result read(int fd, const FileRef &file, qint64 limit, Digest &out, const std::function<bool()> &beforeRead);

    EVP_MD_CTX *m_context;
    std::unique_ptr<char[]> m_buffer;
};

// Digests on the calling thread, in order, with the hooks called exactly before each read.
// results[k] belongs to jobs[k] (an index into files); an unreadable file gives nothing.
// False when cancellation was seen.
bool digestInOrder(const QList<FileEntry> &files, const std::vector<qsizetype> &jobs, qint64 limit,
                   std::vector<std::optional<Digest>> &results, const ScanHooks &hooks);

} // namespace DuplicateScanner
