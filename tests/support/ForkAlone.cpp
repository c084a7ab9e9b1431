#include "support/ForkAlone.h"

#include "support/EventDrain.h"

#include <QThreadPool>

pid_t forkAlone()
{
    return forkWhenAlone([] {
        drainPool();
        // Delivering the results may have started a thread that is idle now: this ends it.
        QThreadPool::globalInstance()->waitForDone();
    });
}
