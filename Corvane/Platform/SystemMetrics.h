#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The system monitor's once-a-second readings, from Linux's own sources:
//
//   CPU ticks        /proc/stat, the "cpu" line summed over every processor
//   memory           /proc/meminfo: MemTotal, and MemAvailable (the kernel's estimate of
//                    what can be handed out without swapping: free pages plus reclaimable
//                    cache, the counterpart of free + inactive + speculative pages)
//   home volume      statvfs of the account's home folder
//   network          /proc/net/dev byte counters of the physical interfaces: those backed by
//                    a device (/sys/class/net/NAME/device exists); loopback and virtual
//                    interfaces have none
//   VPN              tun*, tap*, wg*, ppp*, ipsec* and tailscale* interfaces; connected when
//                    one has an IPv4 address, when the default route (/proc/net/route) goes
//                    through one, or when NetworkManager reports an active VPN or WireGuard
//                    connection (nmcli, run by the caller off the UI thread)
//   battery power    /sys/class/power_supply: power_now, else current_now × voltage_now, of
//                    the system's own battery while it discharges (then it is the whole
//                    machine's draw)
//
// Every reader takes its sources (root folders, tool path, address list, clock), so tests
// run on fixture trees. None reports an error: an unreadable value comes back absent, or 0
// for the volume and memory totals.

// Capacity of the volume that holds the user's home folder, in bytes.
struct VolumeInfo
{
    qint64 total = 0;
    qint64 available = 0; // what this user may still write
    qint64 free = -1;     // free blocks, the root reserve included; -1 when unknown

    // As df counts it: used is total − free blocks (the root reserve is neither used nor
    // available); the used share is used ÷ total. Every page that shows how full the disk
    // is shows these two.
    qint64 usedBytes() const;
    double usedShare() const;

    bool operator==(const VolumeInfo &) const = default;
};

// Tick counts summed over all processors. `idle` counts idle and I/O-wait ticks, `total`
// every tick the kernel accounts (user, nice, system, idle, iowait, irq, softirq, steal).
struct CPUSample
{
    quint64 idle = 0;
    quint64 total = 0;

    bool operator==(const CPUSample &) const = default;
};

// Bytes of physical memory and of memory available for use.
struct MemoryUsage
{
    qint64 total = 0;
    qint64 available = 0;

    bool operator==(const MemoryUsage &) const = default;
};

// One address of one interface, as the address list reports it.
struct InterfaceAddress
{
    QString name;
    unsigned flags = 0; // IFF_*
    int family = 0;     // AF_INET, AF_INET6
    QString address;    // numeric text; empty when it could not be converted
};

namespace SystemMetrics {

struct Sources
{
    QByteArray procRoot = "/proc";
    QByteArray sysRoot = "/sys";
    QString homePath; // empty: the account's real home folder
    std::string nmcliPath = "/usr/bin/nmcli";
    double commandTimeoutSeconds = 3.0;
    // Empty: getifaddrs. nullopt: the list could not be read.
    std::function<std::optional<QList<InterfaceAddress>>()> interfaceAddresses;
    // Seconds since boot, suspend included. Empty: CLOCK_BOOTTIME.
    std::function<double()> uptime;
};

struct InterfaceCounters
{
    QString name;
    quint64 received = 0;
    quint64 sent = 0;
};

struct NetworkTotals
{
    quint64 received = 0;
    quint64 sent = 0;
};

struct VPNSample
{
    bool connected = false;
    QStringList interfaces; // sorted
    quint64 received = 0;
    quint64 sent = 0;
    // VPN interfaces exist without an IPv4 address or a default route: the answer hung on
    // NetworkManager's report, which the caller keeps fresh.
    bool askedNetworkManager = false;
};

std::optional<CPUSample> cpuSample(const Sources &sources);
std::optional<CPUSample> parseCPUSample(QByteArrayView procStat);

MemoryUsage memoryUsage(const Sources &sources);
MemoryUsage parseMemoryUsage(QByteArrayView meminfo);

// /proc/net/dev in the kernel's order; empty on any failure.
QList<InterfaceCounters> interfaceCounters(const Sources &sources);
QList<InterfaceCounters> parseNetDev(QByteArrayView text);
bool isPhysicalInterface(const Sources &sources, const QString &name);
bool isVPNInterface(QStringView name);

// Summed over the physical interfaces; nullopt when there is none.
std::optional<NetworkTotals> networkCounters(const Sources &sources);

// `networkManagerConnected` is the last known NetworkManager answer; it is consulted (and
// askedNetworkManager set) only when no cheaper check decides.
VPNSample vpnSample(const Sources &sources, bool networkManagerConnected);

bool hasIPv4Address(const Sources &sources, const QStringList &names);
std::optional<QList<InterfaceAddress>> interfaceAddresses(const Sources &sources);

// The interface of the default route with the lowest metric in /proc/net/route.
std::optional<QString> defaultRouteInterface(QByteArrayView routeTable);

// Runs `nmcli -t -f TYPE,STATE connection show --active` with a time-out. Blocks: never on
// the UI thread. A missing tool, a failure or a time-out all read as not connected.
bool networkManagerVPNConnected(const Sources &sources);
bool networkManagerReportsConnected(QByteArrayView output);

// The folders of /sys/class/power_supply, sorted; empty when it cannot be read.
QList<QByteArray> powerSupplies(const Sources &sources);
// The system's own battery: type "Battery", not in the scope of a peripheral ("Device").
std::optional<QByteArray> systemBattery(const Sources &sources);

// Watts drawn from the system battery while it discharges, within 0.1 W < P < 500 W.
std::optional<double> powerTelemetryWatts(const Sources &sources);

double uptime(const Sources &sources);

// The volume of the account's real home folder. Never fails: a field that cannot be read is 0.
VolumeInfo volumeInfo();
VolumeInfo volumeInfo(const Sources &sources);

// The volume that holds `path`.
VolumeInfo volumeInfo(const QString &path);

} // namespace SystemMetrics
