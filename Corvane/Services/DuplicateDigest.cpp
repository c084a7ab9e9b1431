#include "Services/DuplicateDigest.h"

#include <QFile>

#include <openssl/evp.h>

#include <algorithm>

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

QString hexText(const Digest &digest)
{
    const QByteArray bytes(reinterpret_cast<const char *>(digest.data()), qsizetype(digest.size()));
    return QString::fromLatin1(bytes.toHex());
}

} // namespace

namespace DuplicateScanner {

FileRef FileRef::of(const FileEntry &entry)
{
    return {QFile::encodeName(entry.url), entry.size, entry.identity};
}

Sha256Reader::Sha256Reader()
    : m_context(EVP_MD_CTX_new()), m_buffer(std::make_unique_for_overwrite<char[]>(pieceLength))
{ }

Sha256Reader::~Sha256Reader()
{
    EVP_MD_CTX_free(m_context);
}

Sha256Reader::Result Sha256Reader::digest(const FileRef &file, qint64 limit, Digest &out,
                                          const std::function<bool()> &beforeRead)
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

Sha256Reader::Result Sha256Reader::read(int fd, const FileRef &file, qint64 limit, Digest &out,
                                        const std::function<bool()> &beforeRead)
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
        const std::size_t want = std::size_t(std::min(pieceLength, target - offset));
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
    const auto result = reader.digest(FileRef::of(entry), wholeFile ? -1 : std::max<qint64>(limit, 0), value, [&hooks] {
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

} // namespace DuplicateScanner
