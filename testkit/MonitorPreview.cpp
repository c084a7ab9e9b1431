/*
 * Feeds a monitor model from fixture files, fake clocks and a made-up detail snapshot, so that its
 * readings can be filled in without waiting. fill() moves the clocks, rewrites the counters and
 * samples, once for each simulated second; primeDetails() registers a consumer and waits for two
 * snapshots, which come from the sampler on a pool thread. The clocks and counters belong to the
 * preview's thread, and the sampler shares only the two atomics with it.
 */
#include "MonitorPreview.h"
#include "Platform/NativePath.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

constexpr quint64 kB = 1024;

} // namespace

MonitorPreview::MonitorPreview(QObject *parent)
    : QObject(parent), m_wall(QDateTime(QDate(2026, 3, 14), QTime(10, 0, 0), Qt::LocalTime))
{
    write(QStringLiteral("proc/meminfo"),
          QByteArray("MemTotal: ") + QByteArray::number(16 * 1024 * 1024)
              + " kB\nMemFree: 2097152 kB\nMemAvailable: " + QByteArray::number(6 * 1024 * 1024)
              + " kB\nCached: 4194304 kB\nSwapTotal: 2097152 kB\nSwapFree: 1048576 kB\n");
    // On Linux an interface backed by hardware has a device entry in sysfs; here a plain directory
    // stands for it.
    QDir(m_folder.path()).mkpath(QStringLiteral("sys/class/net/eth0/device")); // text path: fixture
    writeReadings(0);

    m_settings = std::make_unique<AppSettings>(m_defaults);
    MonitorModel::Environment env;
    env.sources.procRoot = NativePath::encode(m_folder.filePath(QStringLiteral("proc")));
    env.sources.sysRoot = NativePath::encode(m_folder.filePath(QStringLiteral("sys")));
    env.sources.homePath = m_folder.path();
    env.sources.nmcliPath = m_folder.filePath(QStringLiteral("no-nmcli")).toStdString();
    env.sources.interfaceAddresses = [] { return std::optional<QList<InterfaceAddress>>(QList<InterfaceAddress>()); };
    // Uptime and the monotonic clock read the same member, so a step in fill() or primeDetails()
    // moves both.
    env.sources.uptime = [this] { return m_monotonic; };
    env.monotonic = [this] { return m_monotonic; };
    env.now = [this] { return m_wall; };
    env.notifications = &m_notifications;
    env.volumeInfo = [] { return VolumeInfo{500'000'000'000, 123'400'000'000}; };
    env.networkManagerCheck = [] { return false; };
    env.detailSampler = [this](const QSet<MonitorModule> &) {
        // On the pool: reads nothing of the preview but the flag.
        const int number = ++m_detailSamples;
        // Queued because the sampler is off the preview's thread; the signal then goes out from
        // the preview's own event loop.
        QMetaObject::invokeMethod(this, &MonitorPreview::detailSamplesChanged, Qt::QueuedConnection);
        return snapshot(number);
    };
    env.periodMs = 24 * 3600 * 1000; // fill() drives the steps
    m_monitor = std::make_unique<MonitorModel>(m_defaults, std::move(env));
}

// m_detailSamples and m_withoutBattery are declared after m_monitor, so the default member order
// would end them first, while the sampler could still use them.
MonitorPreview::~MonitorPreview()
{
    // The monitor waits for its detail task, whose sampler reads this preview.
    m_monitor.reset();
}

QStringList MonitorPreview::requestedModules() const
{
    QStringList names;
    // Walking the enum cases gives a fixed order of names, whatever order the set has.
    for (const auto &[value, name] : EnumTraits<MonitorModule>::cases)
        if (m_monitor->requestedModules().contains(value))
            names << QString::fromLatin1(name);
    return names;
}

// Truncates, since the same files are written again at each step. A file that cannot be opened is
// skipped without notice.
void MonitorPreview::write(const QString &relative, const QByteArray &content) const
{
    const QString path = m_folder.filePath(relative);
    QDir().mkpath(QFileInfo(path).path()); // text path: fixture
    QFile file(path);                      // text path: fixture
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}

void MonitorPreview::writeReadings(int second)
{
    // Cumulative ticks: a load between about 20 % and 70 % with a spike every 15 s.
    const double load = second % 15 == 7 ? 0.92 : 0.45 + 0.25 * std::sin(second / 6.0);
    // Busy and idle share 400 ticks a second: second 7 adds 368 and 32, a load of 92 %.
    m_busyTicks += quint64(std::lround(load * 400));
    m_idleTicks += quint64(std::lround((1 - load) * 400));
    write(QStringLiteral("proc/stat"), "cpu  " + QByteArray::number(m_busyTicks) + " 0 0 "
                                           + QByteArray::number(m_idleTicks)
                                           + " 0 0 0 0 0 0\ncpu0 1 2 3 4 5 6 7 8 0 0\nbtime 1700000000\n");
    // The sine swings less than the base amount, so the growth stays between 300'000 and 2'100'000
    // bytes and is never negative, which the unsigned cast needs.
    m_received += quint64(1'200'000 + 900'000 * std::sin(second / 4.0));
    m_sent += quint64(180'000 + 120'000 * std::cos(second / 5.0));
    write(
        QStringLiteral("proc/net/dev"),
        "Inter-|   Receive |  Transmit\n face |bytes packets errs drop fifo frame compressed multicast|bytes packets\n"
        "  eth0: "
            + QByteArray::number(m_received) + " 10 0 0 0 0 0 0 " + QByteArray::number(m_sent) + " 20 0 0 0 0 0 0\n");
}

// A later call goes on from m_second, so the clocks and counters continue instead of starting
// over. Both move before sample(), which so finds one second passed and one second's growth.
void MonitorPreview::fill(int seconds)
{
    m_monitor->start();
    for (int i = 0; i < seconds; ++i) {
        ++m_second;
        m_monotonic += 1;
        m_wall = m_wall.addSecs(1);
        writeReadings(m_second);
        m_monitor->sample();
    }
}

bool MonitorPreview::primeDetails()
{
    QSet<MonitorModule> extras;
    for (const auto &[value, name] : EnumTraits<MonitorModule>::cases)
        if (!metricModules().contains(value))
            extras.insert(value);
    // The counter rises as the sampler starts, before its result is back, so the wait also asks
    // that no detail task runs. Processing events lets queued calls reach this thread meanwhile.
    // The condition is checked again at the end because the loop can also stop at the ten-second
    // limit.
    const auto waitForSnapshot = [this](int count) {
        QElapsedTimer timer;
        timer.start();
        while ((m_detailSamples.load() < count || m_monitor->isDetailTaskRunning()) && timer.elapsed() < 10'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return m_detailSamples.load() >= count && !m_monitor->isDetailTaskRunning();
    };
    const int before = m_detailSamples.load();
    m_monitor->setDetailConsumer(m_consumer, extras);
    if (!waitForSnapshot(before + 1))
        return false;
    // Rates need two snapshots; the step of three seconds matches the spacing of sampledAt in
    // snapshot().
    m_monotonic += 3;
    m_monitor->updateDetailSampling();
    return waitForSnapshot(before + 2);
}

MonitorDetailsSnapshot MonitorPreview::snapshot(int number) const
{
    // Three seconds apart, with the processes' CPU time and the disk counters growing.
    MonitorDetailsSnapshot snap;
    snap.sampledAt = 1000.0 + 3.0 * number;
    snap.memory = MemoryDetails{9'800'000'000, 4'200'000'000, std::nullopt, 1'300'000'000, 1'073'741'824};
    snap.disk = DiskCounters{QStringLiteral("nvme0n1 259:0"), 52'000'000'000 + quint64(number) * 4'500'000,
                             31'000'000'000 + quint64(number) * 1'200'000};
    QList<ProcessReading> processes;
    // One name holds markup, so a view that took names for rich text would show it in bold without
    // the tags.
    const QStringList names = {QStringLiteral("firefox-esr"), QStringLiteral("Xwayland"), QStringLiteral("gnome-shell"),
                               QStringLiteral("code"),        QStringLiteral("pipewire"), QStringLiteral("<b>evil</b>"),
                               QStringLiteral("systemd")};
    // The factors (i * 7 + 3) % 11 come to 3, 10, 6, 2, 9, 5 and 1, so the order by CPU time
    // differs from the order of the list.
    for (int i = 0; i < names.size(); ++i)
        processes << ProcessReading{qint32(1200 + i * 37), quint64(1'700'000'000'000'000ULL + i), names[i],
                                    quint64((names.size() - i) * 180'000'000ULL),
                                    quint64(number) * quint64((i * 7 + 3) % 11) * 90'000'000ULL};
    snap.processes = processes;
    if (!m_withoutBattery)
        snap.battery = BatteryDetails{true, 0.873, false, true, 214};
    snap.interfaces = QList<NetworkInterfaceDetails>{
        {QStringLiteral("eth0"), {QStringLiteral("192.168.1.24"), QStringLiteral("fe80::1c2a:4bff:fe11:2233")}},
        {QStringLiteral("wlan0"), {QStringLiteral("10.0.0.8")}},
    };
    snap.chip = QStringLiteral("AMD Ryzen 7 7840U w/ Radeon 780M Graphics");
    snap.uptime = 3 * 86400 + 4 * 3600 + 5 * 60;
    snap.thermal = 0;
    return snap;
}
