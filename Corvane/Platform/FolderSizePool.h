#pragma once

#include <QString>

#include <chrono>
#include <memory>

// Sizes many folders at once on a few threads of its own, as FileSize::directoryStats does
// one: allocated bytes of the regular files below, never through a link, the starting folder
// not through a final link either. Folders wait in the order of their keys (smaller first);
// a worker that meets a subfolder while another worker idles hands it over, so the listing
// of one large folder is split among idle workers. Threads start as work arrives and end
// with the pool. Everything here may be called from any thread.
class FolderSizePool
{
public:
    struct Identity
    {
        quint64 device = 0;
        quint64 inode = 0;
        bool operator==(const Identity &) const = default;
    };

    struct Progress
    {
        qint64 entries = 0; // entries the walk met so far, folders and links included
        bool finished = false;
        qint64 bytes = 0;     // once finished
        bool stopped = false; // the pool was stopped: an unfinished walk never finishes
    };

    // `threads` 0 takes the processor count, at most 8. A worker that has walked
    // `spreadAfterEntries` entries of one folder starts another thread to share it.
    explicit FolderSizePool(int threads = 0, qint64 spreadAfterEntries = 2048);
    ~FolderSizePool(); // stops the walks and joins the threads
    FolderSizePool(const FolderSizePool &) = delete;
    FolderSizePool &operator=(const FolderSizePool &) = delete;

    // A slot for the folder: the one already queued for this path unless its folder turned
    // out to be another than `expected` (or could not be opened), else a new one. A smaller
    // key moves a waiting folder forward.
    int request(const QString &path, qint64 key, const Identity &expected);
    // Queues the folder unless it is queued already; for sizes wanted later.
    void prefetch(const QString &path, qint64 key);

    Progress progress(int slot) const;
    // Waits until the slot's walk moves past `entries` or finishes, or the time passes.
    void waitForProgress(int slot, qint64 entries, std::chrono::milliseconds timeout) const;

    // Ends every walk before its next entry; nothing is sized afterwards.
    void stop();

    int threadCount() const;

private:
    struct Shared;
    std::unique_ptr<Shared> m_shared;
};
