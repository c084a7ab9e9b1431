#pragma once

#include "ViewModels/CleanController.h"
#include "ViewModels/CleanGuard.h"

#include <QObject>
#include <QPointer>

// Points a page at its clean controller's guard: the old guard's busy signal is left, the new
// one's calls `onBusy` on the page.
template <typename Page, typename OnBusy>
void followCleanGuard(Page *page, QPointer<CleanGuard> &guard, CleanController *controller, OnBusy onBusy)
{
    if (guard)
        QObject::disconnect(guard, nullptr, page, nullptr);
    guard = controller ? controller->guard() : nullptr;
    if (guard)
        QObject::connect(guard, &CleanGuard::busyChanged, page, onBusy);
}
