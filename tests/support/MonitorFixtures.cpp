/*
 * Imitates the parts of /proc and /sys that system metrics are read from, inside a scratch folder.
 * The constructor lays out the basic folders, the write methods fill in text shaped like the
 * kernel's, and sources points a reader at the result. File content is fixed when written, while
 * addresses and uptime are taken from the object at each call.
 */
#include "support/MonitorFixtures.h"

#include <filesystem>

MonitorTree::MonitorTree()
{
    makeFolder("proc/net");
    makeFolder("sys/class/net");
    makeFolder("home");
}

void MonitorTree::write(const std::string &relative, const std::string &content) const
{
    const std::filesystem::path target = m_scratch.file(relative);
    std::filesystem::create_directories(target.parent_path());
    writeWholeFile(target.string(), content);
}

void MonitorTree::makeFolder(const std::string &relative) const
{
    std::filesystem::create_directories(m_scratch.file(relative));
}

void MonitorTree::remove(const std::string &relative) const
{
    // With an error code the removal does not throw, and a path that is already absent is no
    // problem.
    std::error_code error;
    std::filesystem::remove_all(m_scratch.file(relative), error);
}

void MonitorTree::addDevice(const std::string &name) const
{
    makeFolder("sys/class/net/" + name + "/device");
}

void MonitorTree::writeNetDev(const std::vector<std::tuple<std::string, quint64, quint64>> &rows) const
{
    std::string text = "Inter-|   Receive                                                |  Transmit\n"
                       " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop "
                       "fifo colls carrier compressed\n";
    // Eight receive columns come before the eight transmit ones, so the byte counts are the first
    // and ninth numbers. A row (eth0, 100, 200) reads "eth0: 100 10 0 0 0 0 0 0 200 20 0 0 0 0 0
    // 0".
    for (const auto &[name, received, sent] : rows)
        text += "  " + name + ": " + std::to_string(received) + " 10 0 0 0 0 0 0 " + std::to_string(sent)
                + " 20 0 0 0 0 0 0\n";
    write("proc/net/dev", text);
}

void MonitorTree::writeCPU(quint64 user, quint64 nice, quint64 system, quint64 idle, quint64 iowait, quint64 irq,
                           quint64 softirq, quint64 steal, quint64 btime) const
{
    auto n = [](quint64 v) { return std::to_string(v); };
    // Only the total line follows the arguments. The cpu0 line is fixed and does not add up to it,
    // so a reader that takes the wrong line gets other numbers.
    write("proc/stat", "cpu  " + n(user) + " " + n(nice) + " " + n(system) + " " + n(idle) + " " + n(iowait) + " "
                           + n(irq) + " " + n(softirq) + " " + n(steal) + " 0 0\ncpu0 1 2 3 4 5 6 7 8 0 0\n"
                           + "intr 1\nbtime " + n(btime) + "\n");
}

SystemMetrics::Sources MonitorTree::sources() const
{
    SystemMetrics::Sources sources;
    sources.procRoot = QByteArray::fromStdString(m_scratch.file("proc"));
    sources.sysRoot = QByteArray::fromStdString(m_scratch.file("sys"));
    sources.homePath = QString::fromStdString(m_scratch.file("home"));
    sources.nmcliPath = m_scratch.file("no-nmcli");
    sources.commandTimeoutSeconds = 5;
    // Both callbacks hold this object's address, so the tree must outlive the sources. An
    // unreadable list gives no value, which differs from an empty list.
    sources.interfaceAddresses = [this]() -> std::optional<QList<InterfaceAddress>> {
        if (!addressesReadable)
            return std::nullopt;
        return addresses;
    };
    sources.uptime = [this] { return uptimeSeconds; };
    return sources;
}
