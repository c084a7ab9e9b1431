/*
 * Opens a listed file, confirms through its descriptor that it is still that file, reads it in 128
 * KiB parts and turns the bytes into a digest. One path reads a single file, with SHA-256 or the
 * quick hash; another reads several files of one length in step and splits them into groups where
 * their bytes differ. Both ask a callback at each 1 MiB boundary whether to go on, and give a
 * digest only if size and modification time held still meanwhile. The functions at the end run one
 * reader on the calling thread and turn the scan hooks into that callback.
 */
#include "Services/DuplicateDigest.h"
#include "Platform/NativePath.h"

#include <QHashFunctions>

#include <openssl/evp.h>

#include <algorithm>
#include <cstdlib>
#include <new>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using DuplicateScanner::Digest;

const EVP_MD *sha256()
{
    // Fetched once: the implicit fetch of EVP_sha256() would repeat the lookup per file.
    static const EVP_MD *const md = [] {
        // The initialiser of a local static runs once even when several hashing threads arrive
        // together. The fetched object is kept until the process ends, so it is not freed.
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
    // Other users' files refuse O_NOATIME with EPERM, so the open is tried again without it. Any
    // other error is returned as a negative descriptor.
    if (fd < 0 && errno == EPERM) // O_NOATIME needs ownership
        fd = ::open(path.constData(), flags);
    return fd;
}

bool sameModification(const struct stat &a, const struct stat &b)
{
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// The descriptor is the listed regular file, of the listed length.
bool isListedFile(int fd, const DuplicateScanner::FileRef &file, struct stat &st)
{
    // fstat asks about the open descriptor, not the path, so the answer holds for the very file
    // that is read even if the path is replaced afterwards.
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && quint64(st.st_dev) == file.identity.device
           && quint64(st.st_ino) == file.identity.inode && qint64(st.st_size) == file.size;
}

// Pieces of 1 MiB are read in parts small enough to stay in the processor's cache between
// the kernel's copy and the hashing or comparing that follows; one part goes for a 64 KiB prefix.
constexpr qint64 partLength = 128 * 1024;
// Parts must divide a piece evenly, or the test `offset % pieceLength == 0` would miss the start
// of some pieces. A prefix must fit in one part because quickHash overwrites its output on each
// call.
static_assert(DuplicateScanner::pieceLength % partLength == 0 && partLength >= DuplicateScanner::prefixLength);
constexpr std::size_t bufferAlignment = 4096;

DuplicateScanner::Buffer alignedBuffer()
{
    // aligned_alloc wants a size that is a multiple of the alignment: 128 KiB is 32 times 4096.
    // The memory is released with std::free, which BufferFree does.
    auto *buffer = static_cast<char *>(std::aligned_alloc(bufferAlignment, std::size_t(partLength)));
    if (!buffer)
        throw std::bad_alloc();
    return DuplicateScanner::Buffer(buffer);
}

// Reads exactly `length` bytes at `offset`; false on an error or a file that ended early.
bool readFully(int fd, char *buffer, std::size_t length, qint64 offset)
{
    std::size_t done = 0;
    while (done < length) {
        // pread may return less than asked: if 100 of 128 KiB arrive, the next turn asks for the
        // other 28 at the offset moved on by 100. A count of 0 is the end of the file and fails.
        const ssize_t count = ::pread(fd, buffer + done, length - done, off_t(offset + qint64(done)));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        done += std::size_t(count);
    }
    return true;
}

struct ContextFree
{
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_MD_CTX, ContextFree>;

// Two runs of Qt's hash over the bytes (AES-based where the processor has it, many times
// faster than SHA-256), with seeds of this process, fill the first 16 bytes.
void quickHash(const char *data, std::size_t length, Digest &out)
{
    // The XOR with a nonzero constant keeps the two seeds different. As they depend on the
    // process, quick values can only be compared within one run and must not be stored.
    static const std::array<std::size_t, 2> seeds = [] {
        const auto seed = std::size_t(QHashSeed::globalSeed());
        return std::array<std::size_t, 2>{seed, seed ^ std::size_t(0x9e3779b97f4a7c15ULL)};
    }();
    // The bytes the two values do not fill must be zero, since digests are compared over their
    // full length.
    out.fill(0);
    for (std::size_t k = 0; k < seeds.size(); ++k) {
        const std::size_t value = qHashBits(data, length, seeds[k]);
        std::memcpy(out.data() + k * sizeof value, &value, sizeof value);
    }
}

QString hexText(const Digest &digest)
{
    const QByteArray bytes(reinterpret_cast<const char *>(digest.data()), qsizetype(digest.size()));
    return QString::fromLatin1(bytes.toHex());
}

} // namespace

namespace DuplicateScanner {

FileRef FileRef::of(const FileEntry &entry)
{
    return {NativePath::encode(entry.url), entry.size, entry.identity};
}

Buffer BufferStash::take()
{
    {
        const std::lock_guard lock(m_mutex);
        if (!m_buffers.empty()) {
            Buffer buffer = std::move(m_buffers.back());
            m_buffers.pop_back();
            return buffer;
        }
    }
    // Reached only when the stash was empty; the lock is already released, so allocating does not
    // hold up other threads.
    return alignedBuffer();
}

void BufferStash::give(Buffer buffer)
{
    const std::lock_guard lock(m_mutex);
    m_buffers.push_back(std::move(buffer));
}

// The context may be null here; digest() tests for that, so the constructor does not fail over it.
Sha256Reader::Sha256Reader(BufferStash *stash)
    : m_context(EVP_MD_CTX_new()), m_stash(stash), m_buffer(stash ? stash->take() : alignedBuffer())
{ }

Sha256Reader::~Sha256Reader()
{
    EVP_MD_CTX_free(m_context);
    // The stash has to outlive the reader, as the buffer is handed back only here.
    if (m_stash)
        m_stash->give(std::move(m_buffer));
}

Sha256Reader::Result Sha256Reader::digest(const FileRef &file, qint64 limit, Digest &out,
                                          const std::function<bool()> &beforeRead)
{
    if (!m_context)
        return Result::unreadable;
    const int fd = openForReading(file.path);
    if (fd < 0)
        return Result::unreadable;
    const Result result = read(fd, file, limit, false, out, beforeRead);
    ::close(fd);
    return result;
}

Sha256Reader::Result Sha256Reader::quickPrefix(const FileRef &file, qint64 limit, Digest &out,
                                               const std::function<bool()> &beforeRead)
{
    // A file no longer than the limit is covered whole by its prefix, so it gets the real SHA-256.
    // With a limit of 65536, a file of 65536 bytes takes this branch and one of 65537 the quick
    // hash.
    if (limit <= 0 || limit > partLength || file.size <= limit)
        return digest(file, limit, out, beforeRead);
    const int fd = openForReading(file.path);
    if (fd < 0)
        return Result::unreadable;
    const Result result = read(fd, file, limit, true, out, beforeRead);
    ::close(fd);
    return result;
}

// Leaves the descriptor open for the caller to close. `out` may already be written when the result
// is not ok, so it counts only with ok.
Sha256Reader::Result Sha256Reader::read(int fd, const FileRef &file, qint64 limit, bool quick, Digest &out,
                                        const std::function<bool()> &beforeRead)
{
    struct stat before;
    if (!isListedFile(fd, file, before))
        return Result::unreadable;
    const bool wholeFile = limit < 0;
    // A limit of 0 or an empty file gives a target of 0: the loop does not run, beforeRead is not
    // asked, and the result is the SHA-256 of no bytes.
    const qint64 target = wholeFile ? file.size : std::min(file.size, limit);
    if (wholeFile)
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    if (!quick && EVP_DigestInit_ex2(m_context, sha256(), nullptr) != 1)
        return Result::unreadable;
    char *buffer = m_buffer.get();
    // A whole file of 300 KiB is read at offsets 0, 128 and 256 KiB, the last part being 44 KiB,
    // and beforeRead is asked once, at 0.
    for (qint64 offset = 0; offset < target; offset += partLength) {
        if (offset % pieceLength == 0 && !beforeRead())
            return Result::stopped;
        const std::size_t want = std::size_t(std::min(partLength, target - offset));
        if (!readFully(fd, buffer, want, offset))
            return Result::unreadable; // read error, or the file shrank
        if (quick)
            quickHash(buffer, want, out); // the caller keeps `target` within one part
        else if (EVP_DigestUpdate(m_context, buffer, want) != 1)
            return Result::unreadable;
    }
    struct stat after;
    if (::fstat(fd, &after) != 0 || !sameModification(before, after))
        return Result::unreadable;
    if (quick)
        return Result::ok;
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(m_context, out.data(), &length) != 1 || length != out.size())
        return Result::unreadable;
    return Result::ok;
}

LockstepReader::LockstepReader(BufferStash *stash) : m_stash(stash) { }

LockstepReader::~LockstepReader()
{
    if (!m_stash)
        return;
    // m_spare holds plain pointers into these buffers; ownership is in m_buffers alone.
    for (Buffer &buffer : m_buffers)
        m_stash->give(std::move(buffer));
}

char *LockstepReader::takeBuffer()
{
    if (m_spare.empty()) {
        // The pointer stays valid when m_buffers grows, because only the owning pointers move, not
        // the memory they point to.
        m_buffers.push_back(m_stash ? m_stash->take() : alignedBuffer());
        return m_buffers.back().get();
    }
    char *buffer = m_spare.back();
    m_spare.pop_back();
    return buffer;
}

void LockstepReader::returnBuffer(char *buffer)
{
    m_spare.push_back(buffer);
}

// All files must have the same length, as it is taken from the first. The files start as one kind,
// which is split part by part wherever their bytes differ.
Sha256Reader::Result LockstepReader::digest(const std::vector<FileRef> &files, bool complete,
                                            std::vector<std::optional<Digest>> &out,
                                            const std::function<bool()> &beforeRead)
{
    // Descriptors, each closed when its file drops out and the rest on return.
    struct Member
    {
        int fd = -1;
        struct stat before;
    };
    struct Members : std::vector<Member>
    {
        using std::vector<Member>::vector;
        ~Members()
        {
            for (const Member &member : *this) {
                if (member.fd >= 0)
                    ::close(member.fd);
            }
        }
    };
    // Files whose pieces so far were equal, with the hash of that content.
    struct Kind
    {
        std::vector<std::size_t> members;
        Context context;
        char *piece = nullptr; // the first member's current piece
    };

    // Also clears results of an earlier call, since callers reuse the vector.
    out.assign(files.size(), std::nullopt);
    Members members(files.size());
    const auto close = [&members](std::size_t k) {
        if (members[k].fd >= 0)
            ::close(members[k].fd);
        // Without the reset, the destructor of Members would close the number again, when it may
        // already belong to a file another thread opened.
        members[k].fd = -1;
    };
    Kind first;
    for (std::size_t k = 0; k < files.size(); ++k) {
        members[k].fd = openForReading(files[k].path);
        if (members[k].fd >= 0 && isListedFile(members[k].fd, files[k], members[k].before))
            first.members.push_back(k);
        else
            close(k);
    }
    first.context.reset(EVP_MD_CTX_new());
    if (!first.context || EVP_DigestInit_ex2(first.context.get(), sha256(), nullptr) != 1)
        return Sha256Reader::Result::unreadable;
    const qint64 length = files.empty() ? 0 : files.front().size;
    if (length > partLength) { // a file read by one part needs no read-ahead hint
        for (const std::size_t k : first.members)
            ::posix_fadvise(members[k].fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    }

    std::vector<Kind> kinds;
    // When the list is not complete, an equal file may be in another call, so a file that stands
    // alone must still be read to its end.
    const std::size_t least = complete ? 2 : 1;
    if (first.members.size() >= least)
        kinds.push_back(std::move(first));
    char *scratch = takeBuffer();
    for (qint64 offset = 0; offset < length && !kinds.empty(); offset += partLength) {
        // Every file still in is announced once per piece, before its first part.
        const bool pieceStarts = offset % pieceLength == 0;
        const std::size_t want = std::size_t(std::min(partLength, length - offset));
        // Example with `complete`: A, B and C agree on the first part, then C differs in the
        // second. The one kind yields the parts {A, B} and {C}; C is closed and only {A, B} is
        // read further.
        std::vector<Kind> next;
        for (Kind &kind : kinds) {
            // The kind splits where its files' parts differ; each goes on with a copy of the
            // hash so far.
            std::vector<Kind> parts;
            for (const std::size_t k : kind.members) {
                if (pieceStarts && !beforeRead()) {
                    returnBuffer(scratch);
                    // Only the current kind still holds pieces; the earlier ones gave theirs back
                    // after their split. Descriptors are closed by Members.
                    for (Kind &part : parts)
                        returnBuffer(part.piece);
                    return Sha256Reader::Result::stopped;
                }
                // A file that cannot be read drops out alone; the others of its kind go on.
                if (!readFully(members[k].fd, scratch, want, offset)) {
                    close(k);
                    continue;
                }
                const auto same = std::find_if(parts.begin(), parts.end(), [&](const Kind &part) {
                    return std::memcmp(part.piece, scratch, want) == 0;
                });
                if (same != parts.end()) {
                    same->members.push_back(k);
                    continue;
                }
                Kind part;
                part.members.push_back(k);
                // The part keeps the buffer just filled as the piece later files are compared
                // with, so reading continues into another one.
                part.piece = scratch;
                scratch = takeBuffer();
                parts.push_back(std::move(part));
            }
            for (std::size_t i = 0; i < parts.size(); ++i) {
                Kind &part = parts[i];
                char *const piece = part.piece;
                if (part.members.size() < least) {
                    for (const std::size_t k : part.members)
                        close(k); // no other file has this content
                } else {
                    // The last part takes over the context and only the earlier ones copy it, so a
                    // kind that does not split costs no copy. The move must come last, or there
                    // would be nothing left to copy from.
                    if (i + 1 == parts.size() || !kind.context) {
                        part.context = std::move(kind.context);
                    } else {
                        part.context.reset(EVP_MD_CTX_new());
                        if (!part.context || EVP_MD_CTX_copy_ex(part.context.get(), kind.context.get()) != 1)
                            part.context.reset();
                    }
                    // If the copy or the update failed, the part is not carried on and its files
                    // end without a digest.
                    if (part.context && EVP_DigestUpdate(part.context.get(), piece, want) == 1)
                        next.push_back(std::move(part));
                }
                returnBuffer(piece);
            }
        }
        kinds = std::move(next);
    }
    returnBuffer(scratch);

    // For files of length 0 the loop above did not run, and they all get the digest of no bytes.
    for (Kind &kind : kinds) {
        Digest value;
        unsigned int size = 0;
        if (EVP_DigestFinal_ex(kind.context.get(), value.data(), &size) != 1 || size != value.size())
            continue;
        for (const std::size_t k : kind.members) {
            struct stat after;
            if (::fstat(members[k].fd, &after) == 0 && sameModification(members[k].before, after))
                out[k] = value;
        }
    }
    // ok means only that the run was not stopped; whether a file has a digest is told by its entry
    // in `out`.
    return Sha256Reader::Result::ok;
}

bool digestInOrder(const QList<FileEntry> &files, const std::vector<qsizetype> &jobs, qint64 limit,
                   std::vector<std::optional<Digest>> &results, const ScanHooks &hooks)
{
    results.assign(jobs.size(), std::nullopt);
    Sha256Reader reader;
    const std::function<bool()> beforeRead = [&hooks] {
        if (hooks.cancelled())
            return false;
        if (hooks.heartbeat)
            hooks.heartbeat();
        return true;
    };
    for (std::size_t k = 0; k < jobs.size(); ++k) {
        // Asked here as well because an empty file, or one that cannot be opened, does not reach
        // beforeRead.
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

std::optional<QString> digest(const FileEntry &entry, qint64 limit, bool wholeFile, const ScanHooks &hooks)
{
    Sha256Reader reader;
    Digest value;
    // The clamp keeps a negative limit from being taken as the whole file, which is what -1 means
    // to the reader.
    const auto result = reader.digest(FileRef::of(entry), wholeFile ? -1 : std::max<qint64>(limit, 0), value, [&hooks] {
        if (hooks.cancelled())
            return false;
        if (hooks.heartbeat)
            hooks.heartbeat();
        return true;
    });
    // Cancelled and unreadable look the same to the caller; it has to ask the hooks to tell them
    // apart.
    if (result != Sha256Reader::Result::ok)
        return std::nullopt;
    return hexText(value);
}

} // namespace DuplicateScanner
