/*
 * Reads small text files such as those under /proc and parses the numbers and fields in them. Both
 * read functions open a descriptor and hand it to one bounded loop; the line and integer readers
 * build on that, and the parsers work on views without touching a file. Failure is reported as an
 * empty optional, which differs from an empty file.
 */
#include "Platform/ProcFiles.h"

#include "Foundation/Saturating.h"

#include <cerrno>
#include <limits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ProcFiles {

namespace {

// Takes ownership of fd and closes it on each path where it was valid; a negative one, from a
// failed open, gives nothing. Content past limit is cut off without an error, while a failed read
// discards what was already gathered.
std::optional<QByteArray> readDescriptor(int fd, qsizetype limit)
{
    if (fd < 0)
        return std::nullopt;
    QByteArray out;
    char buffer[4096];
    bool failed = false;
    // Reads until end of file and does not ask for a size first, as /proc files commonly report a
    // size of zero.
    while (out.size() < limit) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            // A signal interrupted the call before any data arrived, so it is simply repeated.
            if (errno == EINTR)
                continue;
            failed = true;
            break;
        }
        if (got == 0)
            break;
        out.append(buffer, qMin<qsizetype>(got, limit - out.size()));
    }
    ::close(fd);
    if (failed)
        return std::nullopt;
    return out;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

std::optional<QByteArray> read(const QByteArray &path, qsizetype limit)
{
    return readDescriptor(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY), limit);
}

std::optional<QByteArray> readAt(int directory, const char *name, qsizetype limit)
{
    // O_NOFOLLOW refuses a link only as the final component of name.
    return readDescriptor(::openat(directory, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW), limit);
}

std::optional<QByteArray> readLine(const QByteArray &path)
{
    // A first line longer than 4096 bytes comes back cut.
    auto text = read(path, 4096);
    if (!text)
        return std::nullopt;
    const qsizetype end = text->indexOf('\n');
    return (end < 0 ? *text : text->left(end)).trimmed();
}

std::optional<qint64> readInteger(const QByteArray &path)
{
    auto line = readLine(path);
    if (!line)
        return std::nullopt;
    return parseSigned(*line);
}

std::optional<quint64> parseUnsigned(QByteArrayView text)
{
    // The largest quint64, 18446744073709551615, has 20 digits. Leading zeros count towards that
    // limit too.
    if (text.isEmpty() || text.size() > 20)
        return std::nullopt;
    quint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // Twenty digits can still exceed 64 bits, so each step is checked for overflow.
        if (__builtin_mul_overflow(value, 10u, &value) || __builtin_add_overflow(value, quint64(c - '0'), &value))
            return std::nullopt;
    }
    return value;
}

std::optional<qint64> parseSigned(QByteArrayView text)
{
    const bool negative = text.startsWith('-');
    const auto magnitude = parseUnsigned(negative ? text.sliced(1) : text);
    // The lowest qint64 is refused as well, because its magnitude is one above the maximum; this
    // keeps the negation below from overflowing. A lone "-" fails as empty digits.
    if (!magnitude || *magnitude > quint64(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return negative ? -qint64(*magnitude) : qint64(*magnitude);
}

// The views point into line, so its bytes must outlive the result.
QList<QByteArrayView> fields(QByteArrayView line)
{
    QList<QByteArrayView> out;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        while (i < n && isSpace(line[i]))
            ++i;
        const qsizetype start = i;
        while (i < n && !isSpace(line[i]))
            ++i;
        if (i > start)
            out.append(line.sliced(start, i - start));
    }
    return out;
}

std::optional<qint64> keyedValue(QByteArrayView text, QByteArrayView key)
{
    // The first line with the key decides.
    std::optional<qint64> result;
    forEachLine(text, [&](QByteArrayView line) {
        // Requiring the colon right after the key keeps "Mem" from matching "MemTotal:". Returning
        // true moves on to the next line.
        if (!line.startsWith(key) || line.size() <= key.size() || line[key.size()] != ':')
            return true;
        const auto parts = fields(line.sliced(key.size() + 1));
        if (parts.isEmpty())
            return false;
        const auto value = parseUnsigned(parts[0]);
        if (!value)
            return false;
        const bool kilobytes = parts.size() > 1 && parts[1] == "kB";
        // "VmRSS:  12 kB" gives 12 * 1024 = 12288.
        result = saturatingMulUnsigned(*value, kilobytes ? 1024 : 1);
        return false;
    });
    return result;
}

bool exists(const QByteArray &path)
{
    struct stat st
    { };
    // stat follows links, so a dangling link counts as missing, as does a path that may not be
    // searched.
    return ::stat(path.constData(), &st) == 0;
}

bool isPlainName(QByteArrayView name)
{
    // Accepts a single path component, one that cannot lead to another folder by its spelling or
    // be cut short at a null byte when passed as a C string.
    return !name.isEmpty() && !name.contains('/') && name != "." && name != ".." && !name.contains('\0');
}

} // namespace ProcFiles
