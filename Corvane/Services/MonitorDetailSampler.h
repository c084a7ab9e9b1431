#pragma once

#include "Models/MonitorEnums.h"
#include "Models/MonitorRecords.h"
#include "Platform/SystemMetrics.h"

#include <QSet>

// One detail snapshot for the requested extra modules: the memory breakdown, the disk
// counters, the process list, the battery and the interface addresses are read only when
// their module is asked for; the processor name, the uptime and the thermal state always.
// Reads the system only (no shared state): runs on a pool thread.
MonitorDetailsSnapshot monitorDetailSample(const QSet<MonitorModule> &modules,
                                           const SystemMetrics::Sources &sources = {});
