/*
 * Turns a folder sizing done in the pool into visits reported through the scan's hooks, then
 * returns the bytes, or nothing when stopped.
 */
#include "Services/SizedFolders.h"

#include "Platform/FolderSizePool.h"

namespace SizedFolders {

std::optional<qint64> replay(FolderSizePool &pool, int slot, const ScanHooks &hooks)
{
    qint64 delivered = 0;
    for (;;) {
        const FolderSizePool::Progress progress = pool.progress(slot);
        // With 5 entries delivered and 8 now counted, three visits follow, each after a
        // cancellation check.
        for (; delivered < progress.entries; ++delivered) {
            if (hooks.cancelled()) {
                pool.stop();
                return std::nullopt;
            }
            if (hooks.visit)
                hooks.visit();
        }
        if (progress.finished)
            return progress.bytes;
        if (progress.stopped)
            return std::nullopt;
        pool.waitForProgress(slot, progress.entries, std::chrono::milliseconds(1));
    }
}

} // namespace SizedFolders
