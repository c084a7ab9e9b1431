#pragma once

#include "Services/ScanTypes.h"

#include <optional>

class FolderSizePool;

namespace SizedFolders {

// Replays the walk of one folder of the pool on the calling thread: for every entry the
// walk met, `isCancelled` is polled and then `visit` told, exactly as if the walk ran here.
// The folder's allocated bytes, or nothing when the replay saw a stop, which stops the pool,
// or the pool was stopped before the walk finished.
std::optional<qint64> replay(FolderSizePool &pool, int slot, const ScanHooks &hooks);

} // namespace SizedFolders
