/*
 * Turns a set of wanted readings into fixture files that make a monitor model arrive at them.
 * Rates, CPU load and power come from growing counters, so fill() writes a baseline, starts the
 * monitor, moves the fake clock by one second, writes the grown counters and samples again.
 * Properties have to be set before fill(), which does its work once.
 */
#include "PanelMonitorSample.h"
#include "Platform/NativePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/socket.h>

namespace {

// The fixture files hold whole numbers, so fractions are cut off and negative values become 0.
QByteArray number(double value)
{
    return QByteArray::number(qint64(std::max(value, 0.0)));
}

} // namespace

PanelMonitorSample::PanelMonitorSample(QObject *parent) : QObject(parent)
{
    MonitorModel::Environment env;
    env.sources.procRoot = NativePath::encode(m_folder.filePath(QStringLiteral("proc")));
    env.sources.sysRoot = NativePath::encode(m_folder.filePath(QStringLiteral("sys")));
    env.sources.homePath = m_folder.path();
    env.sources.nmcliPath = NativePath::encode(m_folder.filePath(QStringLiteral("no-nmcli"))).toStdString();
    env.sources.interfaceAddresses = [this]() -> std::optional<QList<InterfaceAddress>> { return m_addresses; };
    env.sources.uptime = [] { return 1000.0; };
    env.monotonic = [this] { return m_clock; };
    env.now = [] { return QDateTime::currentDateTimeUtc(); };
    // Reads the members at each call, so values set after construction count. Any negative free
    // size is passed on as -1.
    env.volumeInfo = [this] {
        return VolumeInfo{qint64(m_storageTotal), qint64(m_storageAvailable),
                          m_storageFree < 0 ? -1 : qint64(m_storageFree)};
    };
    env.networkManagerCheck = [] { return false; };
    env.detailSampler = [](const QSet<MonitorModule> &) { return MonitorDetailsSnapshot{}; };
    env.periodMs = 24 * 3600 * 1000; // never on its own
    m_monitor = std::make_unique<MonitorModel>(m_defaults, std::move(env));
}

PanelMonitorSample::~PanelMonitorSample() = default;

void PanelMonitorSample::write(const QString &relative, const QByteArray &content) const
{
    const QString path = m_folder.filePath(relative);
    QDir().mkpath(QFileInfo(path).path()); // text path: fixture
    QFile file(path);                      // text path: fixture
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}

// Returns false, with nothing written, on a repeated call or when the temporary folder could not
// be made.
bool PanelMonitorSample::fill()
{
    if (m_filled || !m_folder.isValid())
        return false;
    m_filled = true;

    // After the interface name, the first column is bytes received and the ninth is bytes sent.
    const auto netDev = [](double eth, double ethOut, double vpn, double vpnOut) {
        return "Inter-| Receive | Transmit\n face |bytes packets errs drop fifo frame compressed multicast|bytes\n"
               "  eth0: "
               + number(eth) + " 1 0 0 0 0 0 0 " + number(ethOut)
               + " 1 0 0 0 0 0 0\n"
                 "  wg0: "
               + number(vpn) + " 1 0 0 0 0 0 0 " + number(vpnOut) + " 1 0 0 0 0 0 0\n";
    };
    const auto stat = [](qint64 busy, qint64 idle) {
        return "cpu  " + QByteArray::number(busy) + " 0 0 " + QByteArray::number(idle)
               + " 0 0 0 0 0 0\nbtime 1700000000\n";
    };

    write(QStringLiteral("proc/meminfo"), "MemTotal: " + number(m_memoryTotal / 1024)
                                              + " kB\nMemAvailable: " + number(m_memoryAvailable / 1024) + " kB\n");
    QDir().mkpath(m_folder.filePath(QStringLiteral("sys/class/net/eth0/device"))); // text path: fixture
    write(QStringLiteral("proc/net/dev"), netDev(1'000'000, 1'000'000, 0, 0));
    write(QStringLiteral("proc/stat"), stat(1000, 1000));
    // The hwmon input file is in thousandths of a degree: 64.5 is written as 64500. Without a
    // reading the files are left out altogether.
    if (m_temperature >= 0) {
        write(QStringLiteral("sys/class/hwmon/hwmon0/name"), "coretemp\n");
        write(QStringLiteral("sys/class/hwmon/hwmon0/temp1_label"), "Package id 0\n");
        write(QStringLiteral("sys/class/hwmon/hwmon0/temp1_input"), number(m_temperature * 1000) + "\n");
    }
    // The energy counter is in microjoules and wraps at the maximum range; the baseline of
    // 1'000'000 lies far below it.
    if (m_power >= 0) {
        write(QStringLiteral("sys/class/powercap/intel-rapl:0/energy_uj"), "1000000\n");
        write(QStringLiteral("sys/class/powercap/intel-rapl:0/max_energy_range_uj"), "262143328850\n");
    }
    // Without a VPN, wg0 still has its line in proc/net/dev but no address.
    if (m_vpnConnected)
        m_addresses = {{QStringLiteral("wg0"), 0, AF_INET, QStringLiteral("10.8.0.2")}};
    if (m_diskAlertGB > 0)
        m_monitor->applyDiskAlertSettings(true, m_diskAlertGB);
    // The baseline has to be on disk by now, since the later growth is measured against it.
    m_monitor->start();

    m_clock += 1.0;
    // Over exactly one second the growth equals the rate: 1'240'000 more bytes received means
    // 1'240'000 bytes a second.
    write(QStringLiteral("proc/net/dev"),
          netDev(1'000'000 + m_downloadRate, 1'000'000 + m_uploadRate, m_vpnReceived, m_vpnSent));
    // The second reading adds 10'000 ticks in all. An idle share of 0.62 gives 6200 idle and 3800
    // busy, so the file goes from 1000 and 1000 to 4800 busy and 7200 idle.
    const qint64 idle = qint64(std::llround(std::clamp(m_cpuIdle, 0.0, 1.0) * 10'000));
    // With hasCPU off the baseline stays in place, so no ticks pass between the two readings and
    // there is no load to work out.
    if (m_hasCPU)
        write(QStringLiteral("proc/stat"), stat(1000 + 10'000 - idle, 1000 + idle));
    // Watts are joules a second: 18.4 adds 18'400'000 microjoules, which makes the counter
    // 19'400'000.
    if (m_power >= 0)
        write(QStringLiteral("sys/class/powercap/intel-rapl:0/energy_uj"), number(1'000'000 + m_power * 1e6) + "\n");
    m_monitor->sample();
    if (m_diskAlertGB > 0)
        m_monitor->updateDiskLowState();
    return true;
}
