/*
 * Turns kernel text files, getifaddrs, statvfs and nmcli into plain readings of CPU, memory,
 * network, VPN, battery, uptime and disk space. Several readings come as a pair: one function
 * fetches text from the roots in Sources, and a parser works on the bytes alone. networkCounters
 * and vpnSample both start from interfaceCounters and filter it by interface. Nothing is kept
 * between calls, so ticks and byte counters come back as running totals and a rate needs two
 * samples. The slow step, networkManagerVPNConnected, is called by none of the others; vpnSample
 * takes its answer as an argument.
 */
#include "Platform/SystemMetrics.h"

#include "Platform/HomeFolder.h"
#include "Platform/ProcFiles.h"
#include "Foundation/Saturating.h"

#include "Common/ProcessRunner.h"
#include "Platform/NativePath.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include <arpa/inet.h>
#include <dirent.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <net/route.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/statvfs.h>

qint64 VolumeInfo::usedBytes() const
{
    if (total < 1)
        return 0;
    // While free is unknown (-1), available stands in for it. With total 100, free 30 and
    // available 20 the answer is 70; with free unknown it would be 80. The clamp keeps a free
    // count above total from giving a negative figure.
    const qint64 unused = free >= 0 ? free : available;
    return std::clamp<qint64>(saturatingSub(total, unused), 0, total);
}

double VolumeInfo::usedShare() const
{
    // A total of 0 is what volumeInfo gives for a volume it could not read; it counts as 0 used
    // here instead of dividing by zero.
    if (total < 1)
        return 0;
    const double share = double(usedBytes()) / double(total);
    return std::isfinite(share) ? std::clamp(share, 0.0, 1.0) : 0.0;
}

namespace SystemMetrics {

namespace {

QByteArray joined(const QByteArray &root, const char *rest)
{
    return root + rest;
}

QString homeOf(const Sources &sources)
{
    return sources.homePath.isEmpty() ? HomeFolder::real() : sources.homePath;
}

} // namespace

std::optional<CPUSample> parseCPUSample(QByteArrayView procStat)
{
    const qsizetype end = procStat.indexOf('\n');
    const QByteArrayView line = end < 0 ? procStat : procStat.first(end);
    const auto parts = ProcFiles::fields(line);
    // cpu user nice system idle iowait irq softirq steal [guest guest_nice]; guest time is
    // already part of user and nice.
    if (parts.size() < 5 || parts[0] != "cpu")
        return std::nullopt;
    CPUSample sample;
    // Column 4 is idle and column 5 iowait; both go into idle as well as total, and the loop stops
    // at 8, before the guest columns. "cpu 100 0 50 800 50 0 0 0" gives total 1000 and idle 850.
    // One unreadable number drops the whole sample, since a partial sum would look like a jump in
    // the counters.
    for (qsizetype i = 1; i < parts.size() && i <= 8; ++i) {
        const auto value = ProcFiles::parseUnsigned(parts[i]);
        if (!value)
            return std::nullopt;
        sample.total += *value; // wraps like the counters themselves
        if (i == 4 || i == 5)
            sample.idle += *value;
    }
    if (sample.total == 0)
        return std::nullopt;
    return sample;
}

std::optional<CPUSample> cpuSample(const Sources &sources)
{
    // The first line is all we need; 4 KiB holds it on any machine.
    const auto text = ProcFiles::read(joined(sources.procRoot, "/stat"), 4096);
    if (!text)
        return std::nullopt;
    return parseCPUSample(*text);
}

MemoryUsage parseMemoryUsage(QByteArrayView meminfo)
{
    MemoryUsage usage;
    usage.total = ProcFiles::keyedValue(meminfo, "MemTotal").value_or(0);
    std::optional<qint64> available = ProcFiles::keyedValue(meminfo, "MemAvailable");
    if (!available) {
        // Kernels before 3.14: free plus inactive pages, as the other systems count it.
        const auto free = ProcFiles::keyedValue(meminfo, "MemFree");
        const auto inactive = ProcFiles::keyedValue(meminfo, "Inactive");
        if (free && inactive)
            available = saturatingAdd(*free, *inactive);
    }
    // Holds available between 0 and total: a MemAvailable above MemTotal is reported as total.
    // Without MemTotal both come out as 0; without MemAvailable and one of the two fallback
    // values, only available does.
    usage.available = std::clamp<qint64>(available.value_or(0), 0, usage.total);
    return usage;
}

MemoryUsage memoryUsage(const Sources &sources)
{
    const auto text = ProcFiles::read(joined(sources.procRoot, "/meminfo"), 16384);
    if (!text)
        return {};
    return parseMemoryUsage(*text);
}

QList<InterfaceCounters> parseNetDev(QByteArrayView text)
{
    QList<InterfaceCounters> out;
    ProcFiles::forEachLine(text, [&](QByteArrayView line) {
        // Interface names never hold a colon; the two heading lines have none after the name.
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            return true;
        const QByteArrayView name = line.first(colon).trimmed();
        const auto values = ProcFiles::fields(line.sliced(colon + 1));
        if (!ProcFiles::isPlainName(name) || values.size() < 9)
            return true;
        // Eight receive columns come first, then the send columns, and each group begins with its
        // byte count. "eth0: 100 1 0 0 0 0 0 0 200 2" gives 100 received and 200 sent. A line that
        // does not parse is left out without costing the others.
        const auto received = ProcFiles::parseUnsigned(values[0]);
        const auto sent = ProcFiles::parseUnsigned(values[8]);
        if (received && sent)
            out.append({QString::fromUtf8(name), *received, *sent});
        return true;
    });
    return out;
}

QList<InterfaceCounters> interfaceCounters(const Sources &sources)
{
    const auto text = ProcFiles::read(joined(sources.procRoot, "/net/dev"), 1 << 18);
    if (!text)
        return {};
    return parseNetDev(*text);
}

bool isPhysicalInterface(const Sources &sources, const QString &name)
{
    // The name becomes part of a path below, so it has to pass isPlainName first; one that does
    // not counts as not physical.
    const QByteArray encoded = name.toUtf8();
    if (!ProcFiles::isPlainName(encoded))
        return false;
    return ProcFiles::exists(sources.sysRoot + "/class/net/" + encoded + "/device");
}

bool isVPNInterface(QStringView name)
{
    static const char *const prefixes[] = {"tun", "tap", "wg", "ppp", "ipsec", "tailscale"};
    for (const char *prefix : prefixes)
        if (name.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

std::optional<NetworkTotals> networkCounters(const Sources &sources)
{
    // Stays empty until a physical interface turns up, which tells a machine without one from a
    // machine whose counters are all 0.
    std::optional<NetworkTotals> totals;
    for (const InterfaceCounters &counters : interfaceCounters(sources)) {
        if (!isPhysicalInterface(sources, counters.name))
            continue;
        if (!totals)
            totals.emplace();
        totals->received += counters.received;
        totals->sent += counters.sent;
    }
    return totals;
}

std::optional<QList<InterfaceAddress>> interfaceAddresses(const Sources &sources)
{
    if (sources.interfaceAddresses)
        return sources.interfaceAddresses();
    struct ifaddrs *list = nullptr;
    if (::getifaddrs(&list) != 0)
        return std::nullopt;
    QList<InterfaceAddress> out;
    for (const struct ifaddrs *entry = list; entry; entry = entry->ifa_next) {
        // getifaddrs gives one entry per address, so an interface with IPv4 and IPv6 appears twice
        // in the result. An entry may carry no address at all, and reading its family would then
        // go through a null pointer.
        if (!entry->ifa_name || !entry->ifa_addr)
            continue;
        const int family = entry->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6)
            continue;
        InterfaceAddress address;
        address.name = QString::fromUtf8(entry->ifa_name);
        address.flags = entry->ifa_flags;
        address.family = family;
        char host[NI_MAXHOST] = {};
        // getnameinfo needs the length of the structure that belongs to the family. NI_NUMERICHOST
        // asks for digits, so no name lookup takes place. When the conversion fails the entry
        // stays, with empty text: hasIPv4Address looks only at family and name.
        const socklen_t length = family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
        if (::getnameinfo(entry->ifa_addr, length, host, sizeof host, nullptr, 0, NI_NUMERICHOST) == 0)
            address.address = QString::fromUtf8(host);
        out.append(address);
    }
    ::freeifaddrs(list);
    return out;
}

bool hasIPv4Address(const Sources &sources, const QStringList &names)
{
    const auto addresses = interfaceAddresses(sources);
    // An unreadable list counts as no address, which sends vpnSample on to its next check.
    if (!addresses)
        return false;
    return std::any_of(addresses->begin(), addresses->end(), [&](const InterfaceAddress &address) {
        return address.family == AF_INET && names.contains(address.name);
    });
}

std::optional<QString> defaultRouteInterface(QByteArrayView routeTable)
{
    // Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT, hexadecimal
    // addresses; the first line is the heading.
    std::optional<QString> best;
    quint64 bestMetric = 0;
    const qsizetype heading = routeTable.indexOf('\n');
    if (heading < 0)
        return std::nullopt;
    ProcFiles::forEachLine(routeTable.sliced(heading + 1), [&](QByteArrayView line) {
        const auto parts = ProcFiles::fields(line);
        if (parts.size() < 8 || !ProcFiles::isPlainName(parts[0]))
            return true;
        bool flagsOk = false;
        const uint flags = QByteArray(parts[3].data(), parts[3].size()).toUInt(&flagsOk, 16);
        const auto metric = ProcFiles::parseUnsigned(parts[6]);
        if (parts[1] != "00000000" || parts[7] != "00000000" || !flagsOk || !(flags & RTF_UP) || !metric)
            return true;
        // bestMetric means nothing until best is set, hence the first test. eth0 at metric 100
        // followed by tun0 at 50 gives tun0; between equal metrics the earlier line stays.
        if (!best || *metric < bestMetric) {
            best = QString::fromUtf8(parts[0]);
            bestMetric = *metric;
        }
        return true;
    });
    return best;
}

bool networkManagerReportsConnected(QByteArrayView output)
{
    bool connected = false;
    ProcFiles::forEachLine(output, [&](QByteArrayView line) {
        line = line.trimmed();
        // Overwritten on each line, so the callback has to end the walk at the first match;
        // otherwise an Ethernet line after an active VPN would reset it to false.
        connected = line == "vpn:activated" || line == "wireguard:activated";
        return !connected;
    });
    return connected;
}

bool networkManagerVPNConnected(const Sources &sources)
{
    if (sources.nmcliPath.empty())
        return false;
    // Terse mode prints one line per active connection in the form TYPE:STATE, such as
    // vpn:activated, which networkManagerReportsConnected compares as a whole.
    const ProcessRun run = runProcess(sources.nmcliPath, {"-t", "-f", "TYPE,STATE", "connection", "show", "--active"},
                                      sources.commandTimeoutSeconds);
    const auto *result = std::get_if<ProcessRunResult>(&run);
    if (!result || result->timedOut || result->status != 0)
        return false;
    return networkManagerReportsConnected(
        QByteArrayView(result->stdoutText.data(), qsizetype(result->stdoutText.size())));
}

VPNSample vpnSample(const Sources &sources, bool networkManagerConnected)
{
    VPNSample sample;
    for (const InterfaceCounters &counters : interfaceCounters(sources)) {
        if (!isVPNInterface(counters.name))
            continue;
        sample.interfaces.append(counters.name);
        sample.received += counters.received;
        sample.sent += counters.sent;
    }
    std::sort(sample.interfaces.begin(), sample.interfaces.end());
    // Without a VPN interface the passed-in answer is not consulted, so an outdated "connected"
    // cannot outlive the interface.
    if (sample.interfaces.isEmpty())
        return sample;
    // The checks go from cheap to costly, and an address settles the matter without reading the
    // route table. The byte counters were summed before this, so an interface that is not
    // connected still adds to them.
    sample.connected = hasIPv4Address(sources, sample.interfaces);
    if (!sample.connected) {
        const auto table = ProcFiles::read(joined(sources.procRoot, "/net/route"), 1 << 18);
        const auto route = table ? defaultRouteInterface(*table) : std::nullopt;
        sample.connected = route && isVPNInterface(*route);
    }
    if (!sample.connected) {
        sample.askedNetworkManager = true;
        sample.connected = networkManagerConnected;
    }
    return sample;
}

QList<QByteArray> powerSupplies(const Sources &sources)
{
    const QByteArray root = sources.sysRoot + "/class/power_supply";
    QList<QByteArray> folders;
    DIR *dir = ::opendir(root.constData());
    if (!dir)
        return folders;
    while (const struct dirent *entry = ::readdir(dir)) {
        if (ProcFiles::isPlainName(entry->d_name) && entry->d_name[0] != '.')
            folders.append(root + '/' + entry->d_name);
    }
    ::closedir(dir);
    // readdir promises no order. Sorting makes systemBattery settle on the same folder each time,
    // BAT0 before BAT1.
    std::sort(folders.begin(), folders.end());
    return folders;
}

std::optional<QByteArray> systemBattery(const Sources &sources)
{
    for (const QByteArray &folder : powerSupplies(sources)) {
        // A missing type file drops the entry, while a missing scope file keeps it: only an
        // explicit "Device" is turned away. The first match in sorted order is the answer.
        if (ProcFiles::readLine(folder + "/type").value_or(QByteArray()) != "Battery")
            continue;
        if (ProcFiles::readLine(folder + "/scope").value_or(QByteArray()) == "Device")
            continue;
        return folder;
    }
    return std::nullopt;
}

std::optional<double> powerTelemetryWatts(const Sources &sources)
{
    const auto battery = systemBattery(sources);
    if (!battery)
        return std::nullopt;
    // Charging, the battery's figure is its charge rate, not the machine's draw.
    if (ProcFiles::readLine(*battery + "/status").value_or(QByteArray()) != "Discharging")
        return std::nullopt;
    double microwatts = 0;
    if (const auto power = ProcFiles::readInteger(*battery + "/power_now")) {
        microwatts = double(*power);
    } else {
        const auto current = ProcFiles::readInteger(*battery + "/current_now");
        const auto voltage = ProcFiles::readInteger(*battery + "/voltage_now");
        if (!current || !voltage)
            return std::nullopt;
        // Microamperes times microvolts need 1e12 taken off to become watts, half here and half
        // below: 1500000 µA at 12000000 µV is 18000000 µW, or 18 W. Both factors are converted
        // before multiplying, so the product cannot overflow an integer.
        microwatts = double(*current) * double(*voltage) / 1e6;
    }
    // Some drivers sign the discharge as negative.
    const double watts = std::fabs(microwatts) / 1e6;
    // Both bounds are themselves excluded. A reading of 0 ends here and comes back absent, not as
    // a machine that draws nothing.
    if (!(watts > 0.1 && watts < 500.0))
        return std::nullopt;
    return watts;
}

double uptime(const Sources &sources)
{
    if (sources.uptime)
        return sources.uptime();
    // Zeroed first, so a failing clock_gettime gives an uptime of 0. CLOCK_BOOTTIME runs on during
    // suspend, which CLOCK_MONOTONIC does not.
    struct timespec now
    { };
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

VolumeInfo volumeInfo()
{
    return volumeInfo(HomeFolder::real());
}

VolumeInfo volumeInfo(const Sources &sources)
{
    return volumeInfo(homeOf(sources));
}

// Available space is f_bavail: what an unprivileged process may still fill. Linux keeps no
// purgeable space that could be counted on top, and the root reserve (f_bfree − f_bavail)
// is out of this user's reach.
VolumeInfo volumeInfo(const QString &path)
{
    struct statvfs vfs
    { };
    // On failure the fields keep their defaults, total 0 and free -1, for which usedBytes and
    // usedShare both answer 0.
    if (path.isEmpty() || ::statvfs(NativePath::encode(path).constData(), &vfs) != 0)
        return {};
    // statvfs counts blocks in units of f_frsize; f_bsize serves where that is 0. 1000 blocks of
    // 4096 make 4096000 bytes. The values below follow the order of the struct's fields: total,
    // available, free.
    const unsigned long long unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    return {saturatingMulUnsigned(vfs.f_blocks, unit), saturatingMulUnsigned(vfs.f_bavail, unit),
            saturatingMulUnsigned(vfs.f_bfree, unit)};
}

} // namespace SystemMetrics
