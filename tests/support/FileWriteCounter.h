#pragma once

#include <QString>

// Counts the writes of one file through inotify on its folder: each atomic replacement (a
// rename onto the name) and each write in place (closed after writing) counts once.
class FileWriteCounter
{
public:
    // `folder` must exist.
    FileWriteCounter(const QString &folder, const QString &name);
    ~FileWriteCounter();
    FileWriteCounter(const FileWriteCounter &) = delete;
    FileWriteCounter &operator=(const FileWriteCounter &) = delete;

    bool isValid() const { return m_fd >= 0; }
    // The writes seen since construction.
    int count();

private:
    int m_fd = -1;
    QByteArray m_name;
    int m_count = 0;
};
