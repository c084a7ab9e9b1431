#pragma once

#include "ViewModels/CleanController.h"
#include "ViewModels/HistoryModel.h"
#include "ViewModels/JunkEnvironment.h"
#include "ViewModels/ResultsPageState.h"
#include "ViewModels/ScanController.h"

// The junk scan's three models and their clean guard wired as the shell wires them, and the
// results page's kept state following the scan. Members go in reverse order, so the clean
// controller goes first and records a clean still running.
struct JunkModels
{
    explicit JunkModels(const JunkEnvironment &environment = JunkEnvironment::standard())
        : scan(environment), history(&guard, environment), clean(&scan, &history, &guard, environment)
    {
        state.follow(&scan);
    }

    CleanGuard guard;
    ScanController scan;
    HistoryModel history;
    CleanController clean;
    ResultsPageState state;
};
