#pragma once

#include "Platform/SystemMetrics.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The monitor's slower readings, taken off the UI thread for the extra modules:
//
//   memory breakdown  /proc/meminfo. used = MemTotal − MemAvailable, as `free` counts it and
//                     as the monitor's card shows it (before MemAvailable: MemFree + Inactive);
//                     cached = Active(file) + Inactive(file), the file-backed pages;
//                     compressed = Zswap, the pool's size in memory (absent before the
//                     kernel reports it); wired = Unevictable + SUnreclaim + KernelStack +
//                     PageTables, memory that is never paged out; swap = SwapTotal − SwapFree
//   disk activity     /proc/diskstats sectors (512 bytes each) of the block device of the
//                     home volume: the device of the home folder, or for file systems on an
//                     anonymous device (btrfs) the device of the mount's source
//   processes         /proc/PID/stat: comm, utime + stime, start time after boot, RSS
//   battery           /sys/class/power_supply: the system battery (type Battery, not of a
//                     peripheral's scope) and the mains supplies
//   addresses         getifaddrs, of the device-backed interfaces that are up and running
//   processor         "model name" of /proc/cpuinfo, else "Hardware"
//   thermal state     thermal zones against their trip points: at or above a critical or hot
//                     trip 3, a passive (throttling) trip 2, an active (fan) trip 1, else 0
//
// Readings Linux cannot give stay absent, never zero. Every function reads afresh, keeps no
// state and is safe on any thread.

struct MemoryDetails
{
    qint64 used = 0;
    qint64 cached = 0;
    std::optional<qint64> compressed;
    std::optional<qint64> wired;
    std::optional<qint64> swap;
};

struct DiskCounters
{
    QString identity; // the device's name and numbers; rates only between equal identities
    quint64 read = 0;
    quint64 written = 0;
};

struct ProcessReading
{
    qint32 pid = 0;
    quint64 startedAt = 0; // microseconds since 1970
    QString name;          // the decimal pid when the system reports none
    quint64 memory = 0;    // resident bytes
    quint64 cpuTime = 0;   // user + system, nanoseconds
};

struct BatteryDetails
{
    bool hasBattery = false;
    std::optional<double> percentage; // 0…1
    std::optional<bool> charging;
    std::optional<bool> onAC;
    std::optional<int> cycles;
};

struct NetworkInterfaceDetails
{
    QString name;
    QStringList addresses;
};

namespace MonitorDetailReaders {

using SystemMetrics::Sources;

std::optional<MemoryDetails> memoryDetails(const Sources &sources);
std::optional<MemoryDetails> parseMemoryDetails(QByteArrayView meminfo);

std::optional<DiskCounters> diskCounters(const Sources &sources);
std::optional<DiskCounters> parseDiskCounters(QByteArrayView diskstats, uint major, uint minor);
// The source path of the first mount whose device numbers are major:minor and whose source
// is a /dev path.
std::optional<QByteArray> mountSource(QByteArrayView mountinfo, uint major, uint minor);

std::optional<QList<ProcessReading>> processList(const Sources &sources);
// One /proc/PID/stat record; `bootTime` in seconds since 1970.
std::optional<ProcessReading> parseProcessStat(qint32 pid, QByteArrayView stat, quint64 bootTime,
                                               quint64 ticksPerSecond, quint64 pageSize);

std::optional<BatteryDetails> batteryDetails(const Sources &sources);

std::optional<QList<NetworkInterfaceDetails>> interfaceDetails(const Sources &sources);
QList<NetworkInterfaceDetails> interfaceDetails(const Sources &sources, const QList<InterfaceAddress> &addresses);

// "—" when it cannot be read.
QString processorName(const Sources &sources);

// 0 nominal, 1 fair, 2 serious, 3 critical; absent without a readable thermal zone.
std::optional<int> thermalState(const Sources &sources);

} // namespace MonitorDetailReaders
