#pragma once

#include "Platform/MonitorDetailReaders.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Values the system monitor hands between its samplers, its model and its views. Plain
// copies, safe to pass from a pool thread to the main thread.

// One point of the 60-second trend history.
struct MonitorHistoryPoint
{
    QDateTime date;                 // shown
    double time = 0;                // monotonic seconds; the history is trimmed by it
    std::optional<double> cpu;      // busy fraction
    std::optional<double> memory;   // used fraction
    std::optional<double> download; // bytes per second, physical interfaces
    std::optional<double> upload;
};

// One detail sample for the extra modules. The thermal state is absent where the machine
// has no readable thermal zone.
struct MonitorDetailsSnapshot
{
    double sampledAt = 0; // seconds since boot when the sample started
    std::optional<MemoryDetails> memory;
    std::optional<DiskCounters> disk;
    std::optional<QList<ProcessReading>> processes;
    std::optional<BatteryDetails> battery;
    std::optional<QList<NetworkInterfaceDetails>> interfaces;
    QString chip;
    double uptime = 0; // seconds since boot when the sample finished
    std::optional<int> thermal;
};

// One row of the top-processes module.
struct ProcessUsage
{
    ProcessReading reading;
    std::optional<double> cpu; // percent of one processor

    // One row per current reading, in its order. The share needs the same process in
    // `previous` (same pid and start), finite elapsed seconds above 0 and a CPU time that
    // did not go back; otherwise it is absent.
    static QList<ProcessUsage> rows(const QList<ProcessReading> &current, const QList<ProcessReading> &previous,
                                    double elapsed);
};

// The published VPN state.
struct VPNMetrics
{
    bool connected = false;
    QStringList interfaces; // sorted
    quint64 received = 0;
    quint64 sent = 0;
    double downloadRate = 0;
    double uploadRate = 0;
    std::optional<QDateTime> startedAt;

    bool operator==(const VPNMetrics &) const = default;
};
