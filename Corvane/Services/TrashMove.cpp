/*
 * Hands one blocking Trash move to the global thread pool and delivers its single result through a
 * future.
 */
#include "Services/TrashMove.h"

#include "Platform/Trash.h"

#include <QPromise>
#include <QThreadPool>

#include <memory>

QFuture<TrashMoveResult> trashItem(const QString &path, TrashMover mover)
{
    if (!mover) {
        mover = [](const QString &item) -> TrashMoveResult {
            auto moved = Trash().moveToTrash(item);
            if (!moved)
                return Unexpected{moved.error()};
            return std::optional<QString>(moved.value());
        };
    }
    // Shared ownership keeps the promise alive in the pool's task after this function has returned
    // the future.
    auto promise = std::make_shared<QPromise<TrashMoveResult>>();
    QFuture<TrashMoveResult> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, path, mover = std::move(mover)] {
        promise->addResult(mover(path));
        promise->finish();
    });
    return future;
}
