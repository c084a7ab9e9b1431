#pragma once

#include "Foundation/Expected.h"
#include "Platform/PlatformError.h"

#include <QString>

#include <memory>

// An exclusive advisory lock (flock) on a lock file, held until the object is destroyed.
// Processes that read, merge and rewrite one data file take the lock on "<file>.lock" beside
// it, since the data file itself is replaced on every write. flock locks belong to the open
// file, so two opens in one process exclude each other as well.
class FileLock
{
public:
    // Creates the lock file (0600, a final link is not followed) and waits for the lock. A lock
    // file that cannot be made is the folder's failure and names the folder.
    static Expected<std::unique_ptr<FileLock>, PlatformError> acquire(const QString &lockPath);
    // "<dataPath>.lock".
    static QString lockPathFor(const QString &dataPath);

    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

private:
    explicit FileLock(int fd) : m_fd(fd) { }
    int m_fd;
};
