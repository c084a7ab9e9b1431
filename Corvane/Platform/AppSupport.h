#pragma once

#include "Foundation/Expected.h"
#include "Platform/PlatformError.h"

#include <QString>

#include <optional>

// The application's own data folder: "Corvane" under the user's data folder ($XDG_DATA_HOME,
// by default ~/.local/share).
namespace AppSupport {

// The path only; nothing is created.
QString folder();

// Creates folder() and any missing parents with mode 0700 (an existing folder keeps its
// mode); returns the folder path, or the error of the step that failed.
Expected<QString, PlatformError> ensureFolder();

// Creates `path` and its missing parents with `mode`; nothing on success.
std::optional<PlatformError> makePath(const QString &path, unsigned mode = 0700);

} // namespace AppSupport
