#pragma once

#include <QString>

#include <sys/types.h>

// Opening folders for destructive work (moves to and from the Trash) without ever following a
// symbolic link in any component, so a folder swapped for a link between a check and the act
// is refused instead of leading somewhere else. Uses openat2 with RESOLVE_NO_SYMLINKS where the
// kernel has it, else opens each component from "/" with O_NOFOLLOW | O_DIRECTORY.
// Safe from any thread.
namespace NoFollowPath {

// An O_PATH descriptor of the folder at the absolute path, which the caller closes; -1 with
// errno set on failure (ELOOP when a component is a symbolic link).
int openFolder(const QString &absolutePath);

// The same, creating missing folders with `mode` one component at a time (mkdirat relative
// to the folder above, never following a link; an existing folder is no error).
int openOrCreateFolder(const QString &absolutePath, mode_t mode);

} // namespace NoFollowPath
