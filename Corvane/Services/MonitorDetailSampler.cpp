/*
 * Builds one snapshot by running the reader of each requested module in turn, leaving the other
 * modules' fields at their defaults. The same sources go to each reader.
 */
#include "Services/MonitorDetailSampler.h"

MonitorDetailsSnapshot monitorDetailSample(const QSet<MonitorModule> &modules, const SystemMetrics::Sources &sources)
{
    using namespace MonitorDetailReaders;
    MonitorDetailsSnapshot snapshot;
    // Taken before the readers run, so it marks the start of the sample; the uptime field is read
    // anew after them.
    snapshot.sampledAt = SystemMetrics::uptime(sources);
    if (modules.contains(MonitorModule::memoryDetails))
        snapshot.memory = memoryDetails(sources);
    if (modules.contains(MonitorModule::diskActivity))
        snapshot.disk = diskCounters(sources);
    if (modules.contains(MonitorModule::processes))
        snapshot.processes = processList(sources);
    if (modules.contains(MonitorModule::battery))
        snapshot.battery = batteryDetails(sources);
    if (modules.contains(MonitorModule::networkDetails))
        snapshot.interfaces = interfaceDetails(sources);
    snapshot.chip = processorName(sources);
    snapshot.uptime = SystemMetrics::uptime(sources);
    snapshot.thermal = thermalState(sources);
    return snapshot;
}
