#pragma once

#include "Foundation/Expected.h"
#include "Platform/PlatformError.h"

#include <QFuture>
#include <QString>

#include <functional>
#include <optional>

// The item's place in the Trash (absent when the mover reports none), or the mover's error.
using TrashMoveResult = Expected<std::optional<QString>, PlatformError>;

// Performs one blocking move; the default moves into the user's Trash.
using TrashMover = std::function<TrashMoveResult(const QString &path)>;

// Moves one item to the Trash on the global thread pool, never on the calling thread. The
// error is passed on unchanged. Continue on the main thread with
// `.then(context, ...)`, or wait on the future from a worker.
QFuture<TrashMoveResult> trashItem(const QString &path, TrashMover mover = {});
