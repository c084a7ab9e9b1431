#pragma once

#include "Services/DuplicateScanner.h"

#include <optional>

// The walk of the duplicate search: which files below the roots are candidates. The one-thread
// walk is `collectFiles` (DuplicateScanner.h); this is the walk on several workers.
namespace DuplicateScanner {

// Collects what collectFiles collects, each root on `threads` workers. The finds of a root are
// put in path order (the order of the one-thread walk), and only then is every later name of a
// file dropped and the list cut at `maximumFiles`, so the result does not depend on the number
// of workers; the walk itself does not stop at the cap. Hooks are called on the calling thread
// only: `visit` for its own entries and, in bunches, for the other workers' ones, `isCancelled`
// as often. A cancelled walk returns no files.
Collection collectFilesInParallel(const QStringList &roots, qint64 minimumSize, qint64 maximumFiles,
                                  const ScanHooks &hooks, int threads, std::optional<qint64> spreadAfterEntries);

} // namespace DuplicateScanner
