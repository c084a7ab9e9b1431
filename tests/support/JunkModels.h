#pragma once

#include "ViewModels/CleanController.h"
#include "ViewModels/HistoryModel.h"
#include "ViewModels/JunkEnvironment.h"
#include "ViewModels/ResultsPageState.h"
#include "ViewModels/ScanController.h"

// The junk scan's three models wired as the shell wires them, and the results page's kept
// state following the scan. Members go in reverse order, so the clean controller goes first
// and records a clean still running.
struct JunkModels
{
    explicit JunkModels(const JunkEnvironment &environment = JunkEnvironment::standard())
        : scan(environment), history(environment), clean(&scan, &history, environment)
    {
        state.follow(&scan);
    }

    ScanController scan;
    HistoryModel history;
    CleanController clean;
    ResultsPageState state;
};
