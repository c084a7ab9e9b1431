/*
 * Works out each process's CPU share from two readings, matched by pid.
 */
#include "Models/MonitorRecords.h"

#include <QHash>

#include <cmath>

QList<ProcessUsage> ProcessUsage::rows(const QList<ProcessReading> &current, const QList<ProcessReading> &previous,
                                       double elapsed)
{
    QHash<qint32, const ProcessReading *> before;
    before.reserve(previous.size());
    // The pointers refer into `previous`, which must stay unchanged while they are used.
    for (const ProcessReading &reading : previous)
        before.insert(reading.pid, &reading); // a later duplicate wins
    const bool usable = std::isfinite(elapsed) && elapsed > 0;
    QList<ProcessUsage> out;
    out.reserve(current.size());
    for (const ProcessReading &reading : current) {
        ProcessUsage row{reading, std::nullopt};
        const ProcessReading *old = before.value(reading.pid);
        // The start time rules out a reused pid. CPU time is in nanoseconds: 500,000,000 more over
        // 2 seconds gives 25 percent.
        if (usable && old && old->startedAt == reading.startedAt && reading.cpuTime >= old->cpuTime)
            row.cpu = double(reading.cpuTime - old->cpuTime) / elapsed / 1e9 * 100.0;
        out.append(std::move(row));
    }
    return out;
}
