/*
 * Reads system figures from the files under procRoot and sysRoot: memory, disk counters,
 * processes, battery, network addresses, processor name and thermal level. The parse functions
 * work on text alone and keep no state; the functions that take just Sources read the files and
 * pass the text on or pick it apart themselves. An empty optional means that the reading as a
 * whole could not be had, while a missing detail such as the battery's cycle count stays unset
 * inside the result. Disk and processor-time figures are running totals, so a rate needs two
 * readings.
 */
#include "Platform/MonitorDetailReaders.h"

#include "Platform/HomeFolder.h"
#include "Platform/ProcFiles.h"
#include "Foundation/Saturating.h"

#include "Common/TextDecoding.h"
#include "Platform/NativePath.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <cstdio>
#include <limits>

#include <dirent.h>
#include <fcntl.h>
#include <net/if.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace MonitorDetailReaders {

namespace {

// Adds up the keys that are there and skips the others; gives no value when none is there, so that
// absent is told apart from zero. With 10 and 30 for two of four keys the sum is 40.
std::optional<qint64> sumOfPresent(QByteArrayView text, std::initializer_list<const char *> keys)
{
    std::optional<qint64> sum;
    for (const char *key : keys)
        if (const auto value = ProcFiles::keyedValue(text, key))
            sum = saturatingAdd(sum.value_or(0), *value);
    return sum;
}

} // namespace

std::optional<MemoryDetails> parseMemoryDetails(QByteArrayView meminfo)
{
    const auto total = ProcFiles::keyedValue(meminfo, "MemTotal");
    // Without MemAvailable both MemFree and Inactive must be there; with less, no details are
    // given instead of a figure computed from gaps.
    const bool hasAvailable =
        ProcFiles::keyedValue(meminfo, "MemAvailable")
        || (ProcFiles::keyedValue(meminfo, "MemFree") && ProcFiles::keyedValue(meminfo, "Inactive"));
    if (!total || !hasAvailable)
        return std::nullopt;
    // The same figure as the card and `free`: page cache is not used memory.
    const MemoryUsage usage = SystemMetrics::parseMemoryUsage(meminfo);
    MemoryDetails details;
    details.used = std::max<qint64>(0, saturatingSub(usage.total, usage.available));
    const auto activeFile = ProcFiles::keyedValue(meminfo, "Active(file)");
    const auto inactiveFile = ProcFiles::keyedValue(meminfo, "Inactive(file)");
    // The file lists leave out shared memory and tmpfs pages, which the kernel's Cached includes;
    // Cached stands in when either list is absent.
    if (activeFile && inactiveFile)
        details.cached = saturatingAdd(*activeFile, *inactiveFile);
    else
        details.cached = ProcFiles::keyedValue(meminfo, "Cached").value_or(0);
    details.compressed = ProcFiles::keyedValue(meminfo, "Zswap");
    details.wired = sumOfPresent(meminfo, {"Unevictable", "SUnreclaim", "KernelStack", "PageTables"});
    const auto swapTotal = ProcFiles::keyedValue(meminfo, "SwapTotal");
    const auto swapFree = ProcFiles::keyedValue(meminfo, "SwapFree");
    // Set only when both figures are there; a total of 8000 with 6000 free gives 2000.
    if (swapTotal && swapFree)
        details.swap = std::max<qint64>(0, *swapTotal - *swapFree);
    return details;
}

std::optional<MemoryDetails> memoryDetails(const Sources &sources)
{
    const auto text = ProcFiles::read(sources.procRoot + "/meminfo", 16384);
    if (!text)
        return std::nullopt;
    return parseMemoryDetails(*text);
}

// Finds the row that starts with the device's two numbers and takes sectors read from column 5 and
// sectors written from column 9, counted from 0. A matching row with an unreadable count is passed
// over like a foreign one.
std::optional<DiskCounters> parseDiskCounters(QByteArrayView diskstats, uint major, uint minor)
{
    std::optional<DiskCounters> found;
    const QByteArray wantedMajor = QByteArray::number(major);
    const QByteArray wantedMinor = QByteArray::number(minor);
    ProcFiles::forEachLine(diskstats, [&](QByteArrayView line) {
        // major minor name reads merged sectors ms writes merged sectors ms …
        const auto parts = ProcFiles::fields(line);
        if (parts.size() < 10 || parts[0] != wantedMajor || parts[1] != wantedMinor)
            return true;
        const auto read = ProcFiles::parseUnsigned(parts[5]);
        const auto written = ProcFiles::parseUnsigned(parts[9]);
        if (!read || !written)
            return true;
        const QString name = QString::fromUtf8(decodeUtf8Lossy(std::string_view(parts[2].data(), parts[2].size())));
        // The kernel counts these sectors as 512 bytes whatever the disk's own sector size: 2048
        // sectors are 1048576 bytes.
        found = DiskCounters{name + QStringLiteral(" (%1:%2)").arg(major).arg(minor), *read * 512u, *written * 512u};
        return false;
    });
    return found;
}

std::optional<QByteArray> mountSource(QByteArrayView mountinfo, uint major, uint minor)
{
    std::optional<QByteArray> found;
    const QByteArray numbers = QByteArray::number(major) + ':' + QByteArray::number(minor);
    ProcFiles::forEachLine(mountinfo, [&](QByteArrayView line) {
        // id parent major:minor root mount-point options [optional…] - type source options
        const auto parts = ProcFiles::fields(line);
        if (parts.size() < 3 || parts[2] != numbers)
            return true;
        // The number of optional fields varies, so the source is found from the lone dash: in "36
        // 35 0:32 / /home rw shared:1 - btrfs /dev/sda2 rw" the dash is field 7 and the source
        // field 9. Sources outside /dev/, such as tmpfs, name no device to look up.
        const qsizetype dash = parts.indexOf(QByteArrayView("-"));
        if (dash < 0 || dash + 2 >= parts.size() || !parts[dash + 2].startsWith("/dev/"))
            return true;
        found = parts[dash + 2].toByteArray();
        return false;
    });
    return found;
}

std::optional<DiskCounters> diskCounters(const Sources &sources)
{
    const QString home = sources.homePath.isEmpty() ? HomeFolder::real() : sources.homePath;
    struct stat st
    { };
    if (home.isEmpty() || ::stat(NativePath::encode(home).constData(), &st) != 0)
        return std::nullopt;
    const auto diskstats = ProcFiles::read(sources.procRoot + "/diskstats", 1 << 20);
    if (!diskstats)
        return std::nullopt;
    if (auto counters = parseDiskCounters(*diskstats, ::major(st.st_dev), ::minor(st.st_dev)))
        return counters;
    // btrfs and other file systems on an anonymous device: the device the mount came from.
    const auto mountinfo = ProcFiles::read(sources.procRoot + "/self/mountinfo", 1 << 20);
    const auto source = mountinfo ? mountSource(*mountinfo, ::major(st.st_dev), ::minor(st.st_dev)) : std::nullopt;
    struct stat device
    { };
    if (!source || ::stat(source->constData(), &device) != 0 || !S_ISBLK(device.st_mode))
        return std::nullopt;
    // st_rdev is the device the node stands for; st_dev would name the file system that holds the
    // node.
    return parseDiskCounters(*diskstats, ::major(device.st_rdev), ::minor(device.st_rdev));
}

std::optional<ProcessReading> parseProcessStat(qint32 pid, QByteArrayView stat, quint64 bootTime,
                                               quint64 ticksPerSecond, quint64 pageSize)
{
    // pid (comm) state ppid … — comm may hold spaces and parentheses, so it ends at the last ')'.
    const qsizetype open = stat.indexOf('(');
    // For "42 (a) b) S 1 …" the last parenthesis gives the name "a) b" and leaves "S 1 …" to be
    // split, so that index 0 is the state.
    const qsizetype close = stat.lastIndexOf(')');
    if (open < 0 || close < open || ticksPerSecond == 0)
        return std::nullopt;
    const auto parts = ProcFiles::fields(stat.sliced(close + 1));
    // state(0) … utime(11) stime(12) … starttime(19) vsize(20) rss(21)
    if (parts.size() < 22)
        return std::nullopt;
    const auto utime = ProcFiles::parseUnsigned(parts[11]);
    const auto stime = ProcFiles::parseUnsigned(parts[12]);
    const auto start = ProcFiles::parseUnsigned(parts[19]);
    const auto rss = ProcFiles::parseSigned(parts[21]);
    if (!utime || !stime || !start || !rss)
        return std::nullopt;
    ProcessReading reading;
    reading.pid = pid;
    const QByteArrayView comm = stat.sliced(open + 1, close - open - 1);
    reading.name = QString::fromUtf8(decodeUtf8Lossy(std::string_view(comm.data(), comm.size())));
    if (reading.name.isEmpty())
        reading.name = QString::number(pid);
    const quint64 ticks = *utime + *stime;
    // Whole seconds and the rest are scaled apart, as the product of all ticks and 10^9 could pass
    // 64 bits: 250 ticks at 100 a second give 2000000000 + 500000000 ns.
    reading.cpuTime =
        ticks / ticksPerSecond * 1'000'000'000u + ticks % ticksPerSecond * 1'000'000'000u / ticksPerSecond;
    // Microseconds since the epoch: starttime counts ticks from boot and btime is in epoch
    // seconds, so boot 1000 and start 250 at 100 ticks a second give 1002500000.
    reading.startedAt = bootTime * 1'000'000u + *start / ticksPerSecond * 1'000'000u
                        + *start % ticksPerSecond * 1'000'000u / ticksPerSecond;
    // rss counts pages; zero or a negative count gives 0 instead of wrapping to a huge unsigned
    // number.
    reading.memory = *rss > 0 ? quint64(*rss) * pageSize : 0;
    return reading;
}

std::optional<QList<ProcessReading>> processList(const Sources &sources)
{
    const auto stat = ProcFiles::read(sources.procRoot + "/stat", 1 << 20);
    std::optional<quint64> bootTime;
    if (stat)
        ProcFiles::forEachLine(*stat, [&](QByteArrayView line) {
            if (!line.startsWith("btime "))
                return true;
            bootTime = ProcFiles::parseUnsigned(line.sliced(6).trimmed());
            return false;
        });
    // Without the boot time no start time could be computed, so the whole list is refused.
    if (!bootTime)
        return std::nullopt;
    const long ticks = ::sysconf(_SC_CLK_TCK);
    const long page = ::sysconf(_SC_PAGESIZE);
    if (ticks <= 0 || page <= 0)
        return std::nullopt;

    const int procFd = ::open(sources.procRoot.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (procFd < 0)
        return std::nullopt;
    // closedir closes the descriptor it was given, so the listing gets a duplicate and procFd
    // stays open for the reads relative to it.
    DIR *dir = ::fdopendir(::dup(procFd));
    if (!dir) {
        ::close(procFd);
        return std::nullopt;
    }
    QList<ProcessReading> out;
    char path[32];
    while (const struct dirent *entry = ::readdir(dir)) {
        const auto pid = ProcFiles::parseUnsigned(entry->d_name);
        // Keeps the numeric folder names, which are processes; the upper bound makes the cast to
        // qint32 below lossless.
        if (!pid || *pid == 0 || *pid > quint64(std::numeric_limits<qint32>::max()))
            continue;
        std::snprintf(path, sizeof path, "%llu/stat", static_cast<unsigned long long>(*pid));
        // A process that ended since the listing is skipped.
        const auto text = ProcFiles::readAt(procFd, path, 4096);
        if (!text)
            continue;
        if (auto reading = parseProcessStat(qint32(*pid), *text, *bootTime, quint64(ticks), quint64(page)))
            out.append(std::move(*reading));
    }
    ::closedir(dir);
    ::close(procFd);
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

std::optional<BatteryDetails> batteryDetails(const Sources &sources)
{
    const QList<QByteArray> supplies = SystemMetrics::powerSupplies(sources);
    // With no supplies and no power_supply folder nothing can be said; an empty folder still gives
    // a result, that of a machine on mains power.
    if (supplies.isEmpty() && !ProcFiles::exists(sources.sysRoot + "/class/power_supply"))
        return std::nullopt;
    BatteryDetails details;
    std::optional<bool> mainsOnline;
    for (const QByteArray &folder : supplies) {
        const QByteArray type = ProcFiles::readLine(folder + "/type").value_or(QByteArray());
        if (type == "Mains" || type == "USB" || type == "USB_C" || type == "USB_PD") {
            // One supply that is online is enough. mainsOnline stays unset when no online file
            // could be read, which leaves the question to the battery's status below.
            if (const auto online = ProcFiles::readInteger(folder + "/online"))
                mainsOnline = mainsOnline.value_or(false) || *online == 1;
        }
    }
    const auto battery = SystemMetrics::systemBattery(sources);
    std::optional<QByteArray> status;
    if (battery) {
        details.hasBattery = true;
        const auto fraction = [&](const char *now, const char *full) -> std::optional<double> {
            const auto a = ProcFiles::readInteger(*battery + now);
            const auto b = ProcFiles::readInteger(*battery + full);
            // A full value of zero or less cannot be divided by, so the next source is tried:
            // energy, then charge, then the capacity percentage. 30 of 40 gives 0.75.
            if (!a || !b || *b <= 0)
                return std::nullopt;
            return std::clamp(double(*a) / double(*b), 0.0, 1.0);
        };
        details.percentage = fraction("/energy_now", "/energy_full");
        if (!details.percentage)
            details.percentage = fraction("/charge_now", "/charge_full");
        if (!details.percentage)
            if (const auto capacity = ProcFiles::readInteger(*battery + "/capacity"))
                details.percentage = std::clamp(double(*capacity) / 100.0, 0.0, 1.0);
        status = ProcFiles::readLine(*battery + "/status");
        // Other texts, such as Unknown, and a missing status leave charging unset.
        if (status == "Charging")
            details.charging = true;
        else if (status == "Discharging" || status == "Not charging" || status == "Full")
            details.charging = false;
        if (const auto cycles = ProcFiles::readInteger(*battery + "/cycle_count");
            cycles && *cycles >= 0 && *cycles <= std::numeric_limits<int>::max())
            details.cycles = int(*cycles);
    }
    // The supplies' own answer goes first. Failing that, Discharging is read as no mains and the
    // other known states as mains; an unknown status of a present battery leaves onAC unset.
    if (mainsOnline)
        details.onAC = mainsOnline;
    else if (status == "Discharging")
        details.onAC = false;
    else if (status == "Charging" || status == "Full" || status == "Not charging")
        details.onAC = true;
    else if (!battery)
        details.onAC = true; // nothing else could be powering the machine
    return details;
}

QList<NetworkInterfaceDetails> interfaceDetails(const Sources &sources, const QList<InterfaceAddress> &addresses)
{
    QMap<QString, QSet<QString>> byName;
    QHash<QString, bool> physical;
    for (const InterfaceAddress &address : addresses) {
        if ((address.family != AF_INET && address.family != AF_INET6) || address.address.isEmpty())
            continue;
        if (!(address.flags & IFF_UP) || !(address.flags & IFF_RUNNING) || (address.flags & IFF_LOOPBACK))
            continue;
        // The check is remembered per name, as an interface appears once for each of its
        // addresses.
        auto known = physical.constFind(address.name);
        if (known == physical.constEnd())
            known = physical.insert(address.name, SystemMetrics::isPhysicalInterface(sources, address.name));
        if (*known)
            byName[address.name].insert(address.address);
    }
    QList<NetworkInterfaceDetails> out;
    for (auto it = byName.cbegin(); it != byName.cend(); ++it) {
        QStringList list(it->cbegin(), it->cend());
        std::sort(list.begin(), list.end());
        out.append({it.key(), list});
    }
    return out;
}

std::optional<QList<NetworkInterfaceDetails>> interfaceDetails(const Sources &sources)
{
    const auto addresses = SystemMetrics::interfaceAddresses(sources);
    if (!addresses || addresses->isEmpty())
        return std::nullopt;
    return interfaceDetails(sources, *addresses);
}

QString processorName(const Sources &sources)
{
    // The first processor's block comes first; a few kilobytes hold it.
    const auto text = ProcFiles::read(sources.procRoot + "/cpuinfo", 8192);
    if (!text)
        return QStringLiteral("—");
    QString name;
    // Hardware is tried when no line gives a model name or the first one is empty; the dash is the
    // answer when both fail.
    for (const char *key : {"model name", "Hardware"}) {
        ProcFiles::forEachLine(*text, [&](QByteArrayView line) {
            const qsizetype colon = line.indexOf(':');
            if (colon < 0 || line.first(colon).trimmed() != key)
                return true;
            const QByteArrayView value = line.sliced(colon + 1).trimmed();
            name = QString::fromUtf8(decodeUtf8Lossy(std::string_view(value.data(), value.size())));
            return false;
        });
        if (!name.isEmpty())
            return name;
    }
    return QStringLiteral("—");
}

std::optional<int> thermalState(const Sources &sources)
{
    const QByteArray root = sources.sysRoot + "/class/thermal";
    DIR *dir = ::opendir(root.constData());
    if (!dir)
        return std::nullopt;
    QList<QByteArray> zones;
    while (const struct dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name.startsWith("thermal_zone") && ProcFiles::isPlainName(name))
            zones.append(root + '/' + name);
    }
    ::closedir(dir);
    std::optional<int> state;
    for (const QByteArray &zone : zones) {
        const auto temperature = ProcFiles::readInteger(zone + "/temp");
        if (!temperature)
            continue;
        int level = 0;
        // Trip points are taken to be numbered from 0 without gaps, so the first missing type ends
        // the zone; 32 bounds the loop.
        for (int trip = 0; trip < 32; ++trip) {
            const QByteArray stem = zone + "/trip_point_" + QByteArray::number(trip);
            const auto type = ProcFiles::readLine(stem + "_type");
            if (!type)
                break;
            const auto limit = ProcFiles::readInteger(stem + "_temp");
            // A trip counts once the temperature reaches it: at 85000 with passive at 80000 and
            // critical at 100000 the level is 2. Limits of zero or less are passed over.
            if (!limit || *limit <= 0 || *temperature < *limit)
                continue;
            if (*type == "critical" || *type == "hot")
                level = std::max(level, 3);
            else if (*type == "passive")
                level = std::max(level, 2);
            else if (*type == "active")
                level = std::max(level, 1);
        }
        // The highest level among the zones wins; the state stays empty when no zone gives a
        // temperature, so unknown differs from level 0.
        state = std::max(state.value_or(0), level);
    }
    return state;
}

} // namespace MonitorDetailReaders
