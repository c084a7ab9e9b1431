/*
 * Turns readings of the monitor into the texts, fractions and status words of the metric cards.
 * The monitor's signals go to m_turn, which runs update() later in one go, while setMonitor(),
 * appear() and setProcessorCount() call update() directly. update() fills a fresh Published with
 * the help of the static text functions, compares it with m_published, and stores it and emits
 * changed() only if something differs. The monitor has to be set before appear(), since appear()
 * does nothing without one and setMonitor() does not start it.
 */
#include "ViewModels/MonitorPagePresenter.h"

#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "Foundation/MonitorFormat.h"
#include "Foundation/TextFormat.h"
#include "ViewModels/MonitorModel.h"

#include <QThread>

#include <cmath>

namespace {

const QString dash = QStringLiteral("—");
// The memory and CPU cards switch between LIVE and SYNC, the network and power cards between LIVE
// and N/A.
const QString live = QStringLiteral("LIVE");
const QString syncing = QStringLiteral("SYNC");
const QString unavailable = QStringLiteral("N/A");

// Clamps at 0 before the cast, because -1 would otherwise become 18446744073709551615 as a
// quint64.
QString byteText(qint64 bytes)
{
    return formatByteCount(quint64(std::max<qint64>(0, bytes)));
}

QString memoryText(qint64 bytes)
{
    return formatMemoryByteCount(quint64(std::max<qint64>(0, bytes)));
}

// Whole number, halves away from zero ("%.0f" would round halves to even).
QString roundedText(double value)
{
    return QString::number(qint64(std::round(value)));
}

// Gives none while there is no power draw, whatever source the monitor names, so the label never
// credits a source for a missing reading.
MonitorModel::PowerSource powerSourceOf(const MonitorModel *monitor)
{
    return monitor && monitor->powerDraw() ? monitor->powerSource() : MonitorModel::PowerSource::none;
}

} // namespace

MonitorPagePresenter::MonitorPagePresenter(QObject *parent) : QObject(parent) { }

void MonitorPagePresenter::setMonitor(MonitorModel *monitor)
{
    if (m_monitor == monitor)
        return;
    // The old monitor may live on; if it stayed connected, its signals would keep scheduling
    // updates here.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_monitor = monitor;
    if (monitor) {
        // Only schedules, so several values published in one turn cost one update(). A value that
        // update() starts to read needs its signal in this list, or the cards keep the old text
        // until another signal arrives.
        const auto touched = [this] { m_turn.schedule(); };
        m_connections = {
            connect(monitor, &MonitorModel::storageChanged, this, touched),
            connect(monitor, &MonitorModel::memoryChanged, this, touched),
            connect(monitor, &MonitorModel::cpuIdleChanged, this, touched),
            connect(monitor, &MonitorModel::cpuTemperatureChanged, this, touched),
            connect(monitor, &MonitorModel::downloadRateChanged, this, touched),
            connect(monitor, &MonitorModel::uploadRateChanged, this, touched),
            connect(monitor, &MonitorModel::networkAvailableChanged, this, touched),
            connect(monitor, &MonitorModel::powerDrawChanged, this, touched),
            connect(monitor, &MonitorModel::vpnChanged, this, touched),
            connect(monitor, &MonitorModel::lastUpdatedChanged, this, touched),
        };
    }
    emit monitorChanged();
    // Runs at once rather than through m_turn, so the new monitor's values do not wait for its
    // next signal. Handlers of monitorChanged() still see the previous texts.
    update();
}

void MonitorPagePresenter::appear()
{
    if (!m_monitor)
        return;
    m_monitor->start();
    // The first readings show with the page.
    update();
}

void MonitorPagePresenter::setProcessorCount(int count)
{
    m_processorCount = count;
    update();
}

// Subtracts in doubles. With total 200 and available 50 the result is 0.75; with available 250 the
// difference is held at 0, so the share is 0 and not -0.25.
double MonitorPagePresenter::usedShare(qint64 total, qint64 available)
{
    if (total < 1)
        return 0;
    const double used = std::max(0.0, double(total) - double(available));
    return used / double(total);
}

QString MonitorPagePresenter::cpuLoadText(const std::optional<double> &idle)
{
    if (!idle || !std::isfinite(*idle))
        return dash;
    // An idle share of 0.375 gives 62.5, which is written "63%".
    return roundedText((1.0 - *idle) * 100.0) + QLatin1Char('%');
}

QString MonitorPagePresenter::temperatureText(const std::optional<double> &celsius)
{
    if (!celsius || !std::isfinite(*celsius))
        return dash;
    return roundedText(*celsius) + QStringLiteral("°C");
}

QString MonitorPagePresenter::vpnInterfaceSummary(const VPNMetrics &vpn)
{
    const QString name = vpn.interfaces.isEmpty() ? QStringLiteral("utun") : vpn.interfaces.first();
    return name + QStringLiteral(" · ↓ ") + byteRateString(vpn.downloadRate) + QStringLiteral(" · ↑ ")
           + byteRateString(vpn.uploadRate);
}

bool MonitorPagePresenter::storageAlert(const VolumeInfo &volume)
{
    // The comparison is strict, so a share of exactly 0.9 is still NOMINAL. A volume without a
    // size never alerts, whatever its share works out to.
    return volume.total > 0 && volume.usedShare() > 0.9;
}

QString MonitorPagePresenter::storageStatus(const VolumeInfo &volume)
{
    return storageAlert(volume) ? QStringLiteral("ALERT") : QStringLiteral("NOMINAL");
}

void MonitorPagePresenter::update()
{
    // Null when no monitor is set or the monitor was destroyed; the readings below then fall back
    // to zeros and empty optionals, so the cards still get texts.
    const MonitorModel *monitor = m_monitor;
    const VolumeInfo storage = monitor ? monitor->storage() : VolumeInfo{};
    const qint64 memoryTotal = monitor ? monitor->memoryTotal() : 0;
    const qint64 memoryAvailable = monitor ? monitor->memoryAvailable() : 0;
    const std::optional<double> idle = monitor ? monitor->cpuIdle() : std::nullopt;
    const std::optional<double> watts = monitor ? monitor->powerDraw() : std::nullopt;
    const VPNMetrics vpn = monitor ? monitor->vpn() : VPNMetrics{};
    const MonitorModel::PowerSource source = powerSourceOf(monitor);
    // A count of 0 or less means the machine's own, so setProcessorCount(0) returns to the
    // default.
    const int processors = m_processorCount > 0 ? m_processorCount : QThread::idealThreadCount();

    // Collected in a local value, so the getters keep returning the previous set until the new one
    // is complete.
    Published p;
    p.storageAvailableText = byteText(monitor ? monitor->storageAvailable() : 0);
    p.storageTotalText =
        formatText(localizedText(QStringLiteral("可用 · 共 %@")), {byteText(monitor ? monitor->storageTotal() : 0)});
    p.storageFraction = storage.usedShare();
    p.storageAlert = monitor && storageAlert(storage);
    p.storageStatus = storageStatus(storage);

    p.memoryAvailableText = memoryText(memoryAvailable);
    p.memoryTotalText = formatText(localizedText(QStringLiteral("可用 · 共 %@")), {memoryText(memoryTotal)});
    p.memoryFraction = monitor ? usedShare(memoryTotal, memoryAvailable) : 0;
    // Stays SYNC until the monitor has a time of last update.
    p.memoryStatus = monitor && monitor->lastUpdated() ? live : syncing;

    p.cpuLoadText = cpuLoadText(idle);
    p.temperatureText = temperatureText(monitor ? monitor->cpuTemperature() : std::nullopt);
    p.cpuCoresText = formatText(localizedText(QStringLiteral("%lld 核 · 基于两次采样差值")), {qint64(processors)});
    // Clamped because this is a fraction: an idle share slightly above 1 gives 0 and not a
    // negative load.
    p.cpuFraction = idle ? std::clamp(1.0 - *idle, 0.0, 1.0) : 0.0;
    p.cpuStatus = idle ? live : syncing;

    p.downloadText = QStringLiteral("↓ ") + byteRateString(monitor ? monitor->downloadRate() : 0);
    p.uploadText = QStringLiteral("↑ ") + byteRateString(monitor ? monitor->uploadRate() : 0);
    p.networkStatus = monitor && monitor->networkAvailable() ? live : unavailable;

    p.powerText = watts && std::isfinite(*watts) ? formatText(QStringLiteral("%.1fW"), {*watts}) : dash;
    switch (source) {
    case MonitorModel::PowerSource::battery:
        p.powerSourceText = localizedText(QStringLiteral("电池放电"));
        // Only the battery's discharge is the whole machine's draw.
        p.powerLabel = localizedText(QStringLiteral("整机功耗 · 电池放电"));
        break;
    case MonitorModel::PowerSource::package:
        // RAPL measures the processor package alone.
        p.powerSourceText = localizedText(QStringLiteral("RAPL 能耗计数器"));
        p.powerLabel = localizedText(QStringLiteral("处理器封装功耗"));
        break;
    case MonitorModel::PowerSource::none:
        p.powerSourceText = localizedText(QStringLiteral("当前机型不支持读取"));
        p.powerLabel = localizedText(QStringLiteral("功耗"));
        break;
    }
    p.powerStatus = watts ? live : unavailable;

    // The totals outlast the connection: disconnected with 2048 bytes received they still show,
    // while disconnected with both counters at 0 they are hidden.
    p.vpnShowsTotals = monitor && (vpn.connected || vpn.received != 0 || vpn.sent != 0);
    p.vpnReceivedText = QStringLiteral("↓ ") + compactByteString(vpn.received);
    p.vpnSentText = QStringLiteral("↑ ") + compactByteString(vpn.sent);
    p.vpnSummary = vpn.connected ? vpnInterfaceSummary(vpn) : localizedText(QStringLiteral("已断开 · 累计保留"));
    if (vpn.startedAt) {
        // The time is taken only during an update, so this text moves on with the next update and
        // not by itself. Without a start time the text keeps its initial empty value.
        const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
        p.vpnSinceText =
            formatText(localizedText(QStringLiteral("统计自 %@")), {relativeDayTimeText(*vpn.startedAt, now)});
    }
    p.vpnStatus = vpn.connected ? QStringLiteral("LINKED") : QStringLiteral("OFFLINE");

    // Compares the fields through the defaulted operator==, so a field added to Published is
    // covered without a change here.
    if (p == m_published)
        return;
    // Stored before the signal, because bindings call the getters while changed() is being
    // emitted.
    m_published = std::move(p);
    emit changed();
}
