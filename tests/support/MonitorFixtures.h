#pragma once

#include "support/ProcessFixtures.h"

#include "Platform/SystemMetrics.h"

#include <string>

// A fixture system for the monitor's readers: "proc/…" and "sys/…" below a scratch folder,
// a home folder, and a fixed address list.
class MonitorTree
{
public:
    MonitorTree();

    // Writes `content` to `relative` (below the tree), making the folders on the way.
    void write(const std::string &relative, const std::string &content) const;
    void makeFolder(const std::string &relative) const;
    void remove(const std::string &relative) const;
    std::string path(const std::string &relative) const { return m_scratch.file(relative); }

    // A physical interface: /sys/class/net/NAME/device.
    void addDevice(const std::string &name) const;
    // /proc/net/dev with (name, received, sent) rows.
    void writeNetDev(const std::vector<std::tuple<std::string, quint64, quint64>> &rows) const;
    // /proc/stat's cpu line with the eight tick fields.
    void writeCPU(quint64 user, quint64 nice, quint64 system, quint64 idle, quint64 iowait = 0, quint64 irq = 0,
                  quint64 softirq = 0, quint64 steal = 0, quint64 btime = 1'700'000'000) const;

    QList<InterfaceAddress> addresses;
    bool addressesReadable = true;
    double uptimeSeconds = 1000;

    // Sources reading this tree; the address list and uptime are read when called.
    SystemMetrics::Sources sources() const;

private:
    ScratchFolder m_scratch;
};
