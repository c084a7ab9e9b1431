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
const QString live = QStringLiteral("LIVE");
const QString syncing = QStringLiteral("SYNC");
const QString unavailable = QStringLiteral("N/A");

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
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_monitor = monitor;
    if (monitor) {
        const auto touched = [this] { scheduleChanged(); };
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
    emit changed();
}

void MonitorPagePresenter::appear()
{
    if (m_monitor)
        m_monitor->start();
}

void MonitorPagePresenter::scheduleChanged()
{
    m_turn.schedule();
}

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
    return volume.total > 0 && volume.usedShare() > 0.9;
}

QString MonitorPagePresenter::storageStatus(const VolumeInfo &volume)
{
    return storageAlert(volume) ? QStringLiteral("ALERT") : QStringLiteral("NOMINAL");
}

QString MonitorPagePresenter::storageAvailableText() const
{
    return byteText(m_monitor ? m_monitor->storageAvailable() : 0);
}

QString MonitorPagePresenter::storageTotalText() const
{
    return formatText(localizedText(QStringLiteral("可用 · 共 %@")),
                      {byteText(m_monitor ? m_monitor->storageTotal() : 0)});
}

double MonitorPagePresenter::storageFraction() const
{
    return m_monitor ? m_monitor->storage().usedShare() : 0;
}

bool MonitorPagePresenter::storageAlert() const
{
    return m_monitor && storageAlert(m_monitor->storage());
}

QString MonitorPagePresenter::storageStatus() const
{
    return storageStatus(m_monitor ? m_monitor->storage() : VolumeInfo{});
}

QString MonitorPagePresenter::memoryAvailableText() const
{
    return memoryText(m_monitor ? m_monitor->memoryAvailable() : 0);
}

QString MonitorPagePresenter::memoryTotalText() const
{
    return formatText(localizedText(QStringLiteral("可用 · 共 %@")),
                      {memoryText(m_monitor ? m_monitor->memoryTotal() : 0)});
}

double MonitorPagePresenter::memoryFraction() const
{
    return m_monitor ? usedShare(m_monitor->memoryTotal(), m_monitor->memoryAvailable()) : 0;
}

QString MonitorPagePresenter::memoryStatus() const
{
    return m_monitor && m_monitor->lastUpdated() ? live : syncing;
}

QString MonitorPagePresenter::cpuLoadText() const
{
    return cpuLoadText(m_monitor ? m_monitor->cpuIdle() : std::nullopt);
}

QString MonitorPagePresenter::temperatureText() const
{
    return temperatureText(m_monitor ? m_monitor->cpuTemperature() : std::nullopt);
}

QString MonitorPagePresenter::cpuCoresText() const
{
    const int count = m_processorCount > 0 ? m_processorCount : QThread::idealThreadCount();
    return formatText(localizedText(QStringLiteral("%lld 核 · 基于两次采样差值")), {qint64(count)});
}

double MonitorPagePresenter::cpuFraction() const
{
    const std::optional<double> idle = m_monitor ? m_monitor->cpuIdle() : std::nullopt;
    return idle ? std::clamp(1.0 - *idle, 0.0, 1.0) : 0.0;
}

QString MonitorPagePresenter::cpuStatus() const
{
    return m_monitor && m_monitor->cpuIdle() ? live : syncing;
}

QString MonitorPagePresenter::downloadText() const
{
    return QStringLiteral("↓ ") + byteRateString(m_monitor ? m_monitor->downloadRate() : 0);
}

QString MonitorPagePresenter::uploadText() const
{
    return QStringLiteral("↑ ") + byteRateString(m_monitor ? m_monitor->uploadRate() : 0);
}

QString MonitorPagePresenter::networkStatus() const
{
    return m_monitor && m_monitor->networkAvailable() ? live : unavailable;
}

QString MonitorPagePresenter::powerText() const
{
    const std::optional<double> watts = m_monitor ? m_monitor->powerDraw() : std::nullopt;
    if (!watts || !std::isfinite(*watts))
        return dash;
    return formatText(QStringLiteral("%.1fW"), {*watts});
}

QString MonitorPagePresenter::powerSourceText() const
{
    switch (powerSourceOf(m_monitor)) {
    case MonitorModel::PowerSource::battery:
        return localizedText(QStringLiteral("电池放电"));
    case MonitorModel::PowerSource::package:
        return localizedText(QStringLiteral("RAPL 能耗计数器"));
    case MonitorModel::PowerSource::none:
        break;
    }
    return localizedText(QStringLiteral("当前机型不支持读取"));
}

// Only the battery's discharge is the whole machine's draw; RAPL measures the processor
// package alone.
QString MonitorPagePresenter::powerLabel() const
{
    switch (powerSourceOf(m_monitor)) {
    case MonitorModel::PowerSource::battery:
        return localizedText(QStringLiteral("整机功耗 · 电池放电"));
    case MonitorModel::PowerSource::package:
        return localizedText(QStringLiteral("处理器封装功耗"));
    case MonitorModel::PowerSource::none:
        break;
    }
    return localizedText(QStringLiteral("功耗"));
}

QString MonitorPagePresenter::powerStatus() const
{
    return m_monitor && m_monitor->powerDraw() ? live : unavailable;
}

bool MonitorPagePresenter::vpnShowsTotals() const
{
    if (!m_monitor)
        return false;
    const VPNMetrics &vpn = m_monitor->vpn();
    return vpn.connected || vpn.received != 0 || vpn.sent != 0;
}

QString MonitorPagePresenter::vpnReceivedText() const
{
    return QStringLiteral("↓ ") + compactByteString(m_monitor ? m_monitor->vpn().received : 0);
}

QString MonitorPagePresenter::vpnSentText() const
{
    return QStringLiteral("↑ ") + compactByteString(m_monitor ? m_monitor->vpn().sent : 0);
}

QString MonitorPagePresenter::vpnSummary() const
{
    if (m_monitor && m_monitor->vpn().connected)
        return vpnInterfaceSummary(m_monitor->vpn());
    return localizedText(QStringLiteral("已断开 · 累计保留"));
}

QString MonitorPagePresenter::vpnSinceText() const
{
    if (!m_monitor || !m_monitor->vpn().startedAt)
        return {};
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
    return formatText(localizedText(QStringLiteral("统计自 %@")),
                      {relativeDayTimeText(*m_monitor->vpn().startedAt, now)});
}

QString MonitorPagePresenter::vpnStatus() const
{
    return m_monitor && m_monitor->vpn().connected ? QStringLiteral("LINKED") : QStringLiteral("OFFLINE");
}
