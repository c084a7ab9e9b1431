#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

struct stat;

// Attributes of one file-system entry, read without following a final symbolic link.
namespace FileStat {

enum class Kind { regular, directory, symbolicLink, other };

// The file-system number and file number of an entry.
struct Identity
{
    quint64 device = 0;
    quint64 inode = 0;

    bool operator==(const Identity &) const = default;
};

struct Info
{
    Kind kind = Kind::other;
    unsigned mode = 0; // permission bits and type, as st_mode
    unsigned owner = 0;
    qint64 size = 0;          // st_size
    qint64 allocatedSize = 0; // st_blocks × 512
    Identity identity;
    QDateTime modificationDate;            // UTC, millisecond precision
    std::optional<QDateTime> creationDate; // UTC; absent where the file system keeps none

    bool isDirectory() const { return kind == Kind::directory; }
    bool isRegularFile() const { return kind == Kind::regular; }
    bool isSymbolicLink() const { return kind == Kind::symbolicLink; }
};

// The path's attributes, or nothing when the entry cannot be examined (errno is kept).
std::optional<Info> info(const QString &path);

// The attributes of what the path leads to, following symbolic links (a dangling one gives
// nothing); for reads that treat a link as what it names (a folder picker, an exclusion).
std::optional<Info> targetInfo(const QString &path);
// Whether the path leads to a folder, or to a regular file, following links.
bool leadsToFolder(const QString &path);
bool leadsToFile(const QString &path);

// The same as `info`, for `name` relative to an open directory descriptor.
std::optional<Info> infoAt(int directoryDescriptor, const char *name);

// From a stat record the caller already has (no creation date).
Info fromStat(const struct stat &st);

qint64 allocatedSize(const struct stat &st);

// True when an entry exists at `path`, a dangling symbolic link included.
bool exists(const QString &path);
bool isSymbolicLink(const QString &path);
std::optional<Identity> identity(const QString &path);
std::optional<QDateTime> modificationDate(const QString &path);
std::optional<QDateTime> creationDate(const QString &path);

// The path with every link and "." or ".." resolved (realpath); nothing when some part of it
// cannot be resolved (errno is kept).
std::optional<QString> canonicalPath(const QString &path);

// Seconds and nanoseconds since the epoch as a UTC date (millisecond precision).
QDateTime dateFromTimespec(qint64 seconds, qint64 nanoseconds);

} // namespace FileStat
