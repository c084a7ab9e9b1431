/*
 * Turns the monitor's published values into rows and texts for the extra modules, and is
 * registered as a detail consumer while its window is visible and a module is chosen. Signals from
 * the monitor are merged into a mask of pending parts; one queued call then copies the affected
 * values into m_details, m_historyFeed and m_totals and emits. The row functions read these
 * copies, not the monitor. While the window is hidden new signals are dropped, and showing it
 * again refreshes all three parts.
 */
#include "ViewModels/MonitorModulesPresenter.h"

#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "Foundation/MonitorFormat.h"
#include "Foundation/TextFormat.h"
#include "Platform/DetachedProcess.h"
#include "ViewModels/MonitorModel.h"

#include <QSysInfo>
#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

QVariantMap row(const QString &label, const QString &value)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

// Stands for a value that may still arrive, as opposed to one that could not be read.
QString sampling()
{
    return localizedText(QStringLiteral("采样中…"));
}

// Caps at 2^63 - 1, the largest count that stays positive as a signed 64-bit number.
quint64 clampedToSigned(quint64 bytes)
{
    return std::min<quint64>(bytes, quint64(std::numeric_limits<qint64>::max()));
}

} // namespace

MonitorModulesPresenter::MonitorModulesPresenter(QObject *parent) : QObject(parent)
{
    // Read once, as the product name does not depend on the monitor's samples; systemRows() reuses
    // it.
    m_systemVersion = QSysInfo::prettyProductName();
}

MonitorModulesPresenter::~MonitorModulesPresenter()
{
    // Otherwise the monitor would keep this id's module set and go on taking detail snapshots for
    // it.
    if (m_monitor)
        m_monitor->removeDetailConsumer(m_consumer);
}

void MonitorModulesPresenter::setMonitor(MonitorModel *monitor)
{
    if (m_monitor == monitor)
        return;
    // Without this, the previous monitor's signals would still schedule updates here.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    // Must come before m_monitor is replaced, since updateDetailConsumer() reaches only the
    // current monitor.
    if (m_monitor)
        m_monitor->removeDetailConsumer(m_consumer);
    m_monitor = monitor;
    if (monitor) {
        const auto details = [this] { scheduleChanged(detailPart); };
        const auto history = [this] { scheduleChanged(historyPart); };
        const auto totals = [this] { scheduleChanged(totalsPart); };
        m_connections = {
            connect(monitor, &MonitorModel::historyChanged, this, history),
            connect(monitor, &MonitorModel::detailsChanged, this, details),
            connect(monitor, &MonitorModel::processUsageChanged, this, details),
            connect(monitor, &MonitorModel::diskReadRateChanged, this, details),
            connect(monitor, &MonitorModel::diskWriteRateChanged, this, details),
            connect(monitor, &MonitorModel::networkReceivedChanged, this, totals),
            connect(monitor, &MonitorModel::networkSentChanged, this, totals),
        };
        // Registers at once when the window is already visible; otherwise setWindowVisible() does
        // it later.
        updateDetailConsumer(m_windowVisible);
    }
    emit monitorChanged();
    // Emitted directly, even while hidden, so that no copy from the previous monitor remains. With
    // a null monitor this empties the copies.
    emitParts(detailPart | historyPart | totalsPart);
}

void MonitorModulesPresenter::setModules(const QStringList &modules)
{
    // The lists are compared with their order, so the same names rearranged still count as a
    // change.
    if (m_moduleNames == modules)
        return;
    m_moduleNames = modules;
    m_modules.clear();
    for (const QString &name : modules)
        if (const auto module = fromRawValue<MonitorModule>(name))
            m_modules.insert(*module);
    // Replaces the module set stored under this id, or removes the consumer when no known module
    // is left.
    updateDetailConsumer(m_windowVisible);
    emit modulesChanged();
}

void MonitorModulesPresenter::setWindowVisible(bool visible)
{
    if (m_windowVisible == visible)
        return;
    // Set before the consumer call, because that call can start sampling and scheduleChanged()
    // drops signals while this flag is false.
    m_windowVisible = visible;
    updateDetailConsumer(visible);
    emit windowVisibleChanged();
    // Signals that came while hidden were dropped, so all three copies may be out of date.
    if (visible)
        emitParts(detailPart | historyPart | totalsPart);
}

void MonitorModulesPresenter::setTrend(const QString &trend)
{
    const auto parsed = fromRawValue<MonitorTrend>(trend);
    // An unknown name keeps the current trend.
    if (!parsed || *parsed == m_trend)
        return;
    m_trend = *parsed;
    emit trendChanged();
    // The points are the same, but the current and peak texts depend on m_trend and must be read
    // again.
    emit historyUpdated();
}

void MonitorModulesPresenter::setSortByMemory(bool byMemory)
{
    if (m_sortByMemory == byMemory)
        return;
    m_sortByMemory = byMemory;
    emit sortByMemoryChanged();
    // processRows() sorts on each call, so the views only need to read again; nothing is copied
    // from the monitor.
    emit changed();
}

void MonitorModulesPresenter::updateDetailConsumer(bool visible)
{
    if (!m_monitor)
        return;
    // A visible window without modules is no consumer, so it does not start the monitor by itself.
    if (visible && !m_modules.isEmpty())
        m_monitor->setDetailConsumer(m_consumer, m_modules); // also starts the monitor
    else
        m_monitor->removeDetailConsumer(m_consumer);
}

void MonitorModulesPresenter::scheduleChanged(int parts)
{
    // A hidden view reads nothing; it catches up when it is shown again.
    if (!m_windowVisible)
        return;
    // A mask that is not zero means a call is already queued. If history, received and sent change
    // in one go, the first signal queues the call and the other two only add their bits, so
    // emitParts() runs once with historyPart | totalsPart.
    const bool queued = m_pendingParts != 0;
    m_pendingParts |= parts;
    if (queued)
        return;
    // With `this` as the context object, Qt drops the queued call if the presenter is destroyed
    // first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before emitting, so a signal raised by a slot during emitParts() queues a
            // new call instead of adding its bit to a mask that is about to be lost.
            const int pending = std::exchange(m_pendingParts, 0);
            emitParts(pending);
        },
        Qt::QueuedConnection);
}

// Each copy is replaced before its signal goes out, so a slot that reads rows at once sees the new
// values.
void MonitorModulesPresenter::emitParts(int parts)
{
    const MonitorModel *monitor = m_monitor;
    if (parts & detailPart) {
        m_details = monitor ? Details{monitor->details(), monitor->processUsage(), monitor->diskReadRate(),
                                      monitor->diskWriteRate()}
                            : Details{};
        emit changed();
    }
    if (parts & historyPart) {
        m_historyFeed.setPoints(monitor ? monitor->history() : QList<MonitorHistoryPoint>());
        emit historyUpdated();
    }
    if (parts & totalsPart) {
        m_totals = monitor ? Totals{monitor->networkReceived(), monitor->networkSent()} : Totals{};
        emit totalsUpdated();
    }
}

QList<MonitorModule> MonitorModulesPresenter::displayedModules(const QSet<MonitorModule> &modules)
{
    return extraModules(modules);
}

// The set is unordered; the names follow the order that extraModules() returns.
QStringList MonitorModulesPresenter::displayedModules() const
{
    QStringList names;
    for (MonitorModule module : displayedModules(m_modules))
        names << rawValue(module);
    return names;
}

QList<ProcessUsage> MonitorModulesPresenter::topProcesses(const QList<ProcessUsage> &usage, bool byMemory)
{
    // Works on a copy, and both sorts are stable, so processes with equal figures keep the order
    // the monitor gave them.
    QList<ProcessUsage> sorted = usage;
    if (byMemory) {
        std::stable_sort(sorted.begin(), sorted.end(), [](const ProcessUsage &a, const ProcessUsage &b) {
            return a.reading.memory > b.reading.memory;
        });
    } else {
        // A missing or NaN share becomes -1 and sorts below a real 0: shares 0, none, 12 come out
        // as 12, 0, none. NaN must not reach the comparison, as it would break the strict weak
        // ordering that the sort requires.
        const auto share = [](const ProcessUsage &p) { return p.cpu && !std::isnan(*p.cpu) ? *p.cpu : -1.0; };
        std::stable_sort(sorted.begin(), sorted.end(),
                         [&](const ProcessUsage &a, const ProcessUsage &b) { return share(a) > share(b); });
    }
    if (sorted.size() > 5)
        sorted.resize(5);
    return sorted;
}

// Zero units are left out: 90061 seconds are 1501 minutes, so 1 day, 1 hour and 1 minute, while
// 86400 seconds show the day alone. Anything under a minute shows as 0 minutes, so the text is
// never empty.
QString MonitorModulesPresenter::uptimeText(double seconds)
{
    // NaN, infinite and negative input count as 0. The cap keeps the value within qint64, since
    // converting a double outside that range is undefined.
    const qint64 total = std::isfinite(seconds) && seconds > 0 ? qint64(std::min(seconds, 1e15)) : 0;
    const qint64 minutes = total / 60;
    const qint64 days = minutes / (24 * 60);
    const qint64 hours = minutes / 60 % 24;
    const qint64 rest = minutes % 60;
    QStringList parts;
    if (days > 0)
        parts << formatText(localizedText(QStringLiteral("%lld天")), {days});
    if (hours > 0)
        parts << formatText(localizedText(QStringLiteral("%lld小时")), {hours});
    if (rest > 0 || parts.isEmpty())
        parts << formatText(localizedText(QStringLiteral("%lld分钟")), {rest});
    return parts.join(QLatin1Char(' '));
}

QString MonitorModulesPresenter::thermalText(const std::optional<int> &state, const QString &unavailable)
{
    // A missing state becomes -1 and falls to the default branch, together with numbers outside 0
    // to 3.
    switch (state.value_or(-1)) {
    case 0:
        return localizedText(QStringLiteral("正常"));
    case 1:
        return localizedText(QStringLiteral("偏高"));
    case 2:
        return localizedText(QStringLiteral("严重"));
    case 3:
        return localizedText(QStringLiteral("临界"));
    default:
        return unavailable;
    }
}

QString MonitorModulesPresenter::trendCurrentText(const QList<MonitorHistoryPoint> &history, MonitorTrend trend)
{
    // Only the newest point counts: if it lacks this value, the dash is shown even when older
    // points have one.
    const std::optional<double> value = history.isEmpty() ? std::nullopt : trendValue(history.last(), trend);
    return value ? trendValueText(trend, *value) : QStringLiteral("—");
}

QString MonitorModulesPresenter::trendPeakText(const QList<MonitorHistoryPoint> &history, MonitorTrend trend)
{
    std::optional<double> peak;
    // Points without a value are skipped, so 3, none, 7 gives 7; the dash appears only when no
    // point has one.
    for (const MonitorHistoryPoint &point : history)
        if (const auto value = trendValue(point, trend); value && (!peak || *value > *peak))
            peak = value;
    return peak ? trendValueText(trend, *peak) : QStringLiteral("—");
}

QString MonitorModulesPresenter::detailUnavailableText() const
{
    // Without a snapshot the value may still come; with one, the value was looked for and is
    // missing.
    return m_details.snapshot ? localizedText(QStringLiteral("暂时无法读取")) : sampling();
}

QString MonitorModulesPresenter::memoryByteText(const std::optional<qint64> &bytes) const
{
    if (!bytes)
        return detailUnavailableText();
    // Negative counts become 0 before the cast, as -1 would otherwise turn into 2^64 - 1.
    return formatMemoryByteCount(quint64(std::max<qint64>(0, *bytes)));
}

QVariantList MonitorModulesPresenter::memoryRows() const
{
    std::optional<MemoryDetails> memory;
    if (m_details.snapshot)
        memory = m_details.snapshot->memory;
    // Lifts a member into an optional that is empty when there are no memory details, so that
    // memoryByteText() picks the fitting text.
    const auto field = [&](auto member) -> std::optional<qint64> {
        if (!memory)
            return std::nullopt;
        return std::optional<qint64>((*memory).*member);
    };
    return {
        row(localizedText(QStringLiteral("已用")), memoryByteText(field(&MemoryDetails::used))),
        row(localizedText(QStringLiteral("文件缓存")), memoryByteText(field(&MemoryDetails::cached))),
        row(localizedText(QStringLiteral("压缩内存")), memoryByteText(memory ? memory->compressed : std::nullopt)),
        row(localizedText(QStringLiteral("联动内存")), memoryByteText(memory ? memory->wired : std::nullopt)),
        row(localizedText(QStringLiteral("交换空间")), memoryByteText(memory ? memory->swap : std::nullopt)),
    };
}

QVariantList MonitorModulesPresenter::processRows() const
{
    QVariantList rows;
    for (const ProcessUsage &usage : topProcesses(m_details.processUsage, m_sortByMemory)) {
        // The CPU figure is printed as it comes, already in percent: 12.34 shows as 12.3%. A
        // process without a usable share shows the sampling text, but it still has a memory figure
        // when sorted by memory.
        QString value;
        if (m_sortByMemory)
            value = formatMemoryByteCount(clampedToSigned(usage.reading.memory));
        else if (!usage.cpu || std::isnan(*usage.cpu))
            value = sampling();
        else
            value = formatText(QStringLiteral("%.1f%%"), {*usage.cpu});
        rows << QVariantMap{
            {QStringLiteral("pid"), usage.reading.pid},
            {QStringLiteral("name"), usage.reading.name},
            {QStringLiteral("pidText"), formatText(localizedText(QStringLiteral("PID %d")), {usage.reading.pid})},
            {QStringLiteral("value"), value},
        };
    }
    return rows;
}

QVariantList MonitorModulesPresenter::diskRows() const
{
    const std::optional<MonitorDetailsSnapshot> &details = m_details.snapshot;
    // Counters but no rate yet: the rate needs a second sample.
    const QString missing = !details || details->disk ? sampling() : localizedText(QStringLiteral("暂时无法读取"));
    // A rate of 0 is a value and is formatted as one; only an empty optional gets the replacement
    // text.
    const auto rate = [&](const std::optional<double> &value) { return value ? byteRateString(*value) : missing; };
    return {
        row(localizedText(QStringLiteral("读取")), rate(m_details.diskReadRate)),
        row(localizedText(QStringLiteral("写入")), rate(m_details.diskWriteRate)),
    };
}

bool MonitorModulesPresenter::batteryKnown() const
{
    return m_details.snapshot && m_details.snapshot->battery;
}

// False both when the battery state is unknown and when there is none; batteryKnown() tells the
// two apart.
bool MonitorModulesPresenter::hasBattery() const
{
    return batteryKnown() && m_details.snapshot->battery->hasBattery;
}

QVariantList MonitorModulesPresenter::batteryRows() const
{
    if (!batteryKnown())
        return {};
    const BatteryDetails &battery = *m_details.snapshot->battery;
    // A snapshot exists at this point, so this is the text for a value that could not be read, not
    // the sampling text.
    const QString unavailable = detailUnavailableText();
    QVariantList rows;
    rows << row(localizedText(QStringLiteral("电源来源")), !battery.onAC ? unavailable
                                                           : *battery.onAC ? localizedText(QStringLiteral("电源适配器"))
                                                                           : localizedText(QStringLiteral("电池")));
    // A machine without a battery gets the power source row alone.
    if (!battery.hasBattery)
        return rows;
    // The percentage is a share from 0 to 1, unlike the CPU figure in processRows(): 0.83 shows as
    // 83%.
    rows << row(localizedText(QStringLiteral("电量")),
                battery.percentage ? formatText(QStringLiteral("%.0f%%"), {*battery.percentage * 100.0}) : unavailable);
    rows << row(localizedText(QStringLiteral("充电状态")), !battery.charging ? unavailable
                                                           : *battery.charging
                                                               ? localizedText(QStringLiteral("充电中"))
                                                               : localizedText(QStringLiteral("未充电")));
    rows << row(localizedText(QStringLiteral("循环次数")),
                battery.cycles ? QString::number(*battery.cycles) : unavailable);
    return rows;
}

bool MonitorModulesPresenter::interfacesKnown() const
{
    return m_details.snapshot && m_details.snapshot->interfaces;
}

// Empty both when the interfaces are unknown and when none were listed; interfacesKnown()
// separates the two cases.
QVariantList MonitorModulesPresenter::interfaceRows() const
{
    QVariantList rows;
    if (!interfacesKnown())
        return rows;
    // An interface's addresses share one string, one address per line.
    for (const NetworkInterfaceDetails &entry : *m_details.snapshot->interfaces)
        rows << QVariantMap{{QStringLiteral("name"), entry.name},
                            {QStringLiteral("addresses"), entry.addresses.join(QLatin1Char('\n'))}};
    return rows;
}

// The totals have no missing state, so no replacement text is needed. They are announced by
// totalsUpdated(), apart from the detail rows.
QVariantList MonitorModulesPresenter::networkTotalRows() const
{
    return {
        row(localizedText(QStringLiteral("累计下载")), formatByteCount(m_totals.received)),
        row(localizedText(QStringLiteral("累计上传")), formatByteCount(m_totals.sent)),
    };
}

QVariantList MonitorModulesPresenter::systemRows() const
{
    const std::optional<MonitorDetailsSnapshot> &details = m_details.snapshot;
    const QString unavailable = detailUnavailableText();
    // An empty chip name counts as missing even when the snapshot is there.
    const QString chip = details && !details->chip.isEmpty() ? details->chip : unavailable;
    // The system version does not come from the snapshot, so it can show while the other rows
    // still wait for the first one.
    return {
        row(localizedText(QStringLiteral("芯片")), chip),
        row(localizedText(QStringLiteral("系统版本")), m_systemVersion.isEmpty() ? unavailable : m_systemVersion),
        row(localizedText(QStringLiteral("运行时长")), details ? uptimeText(details->uptime) : unavailable),
        row(localizedText(QStringLiteral("温控状态")),
            details ? thermalText(details->thermal, unavailable) : unavailable),
    };
}

bool MonitorModulesPresenter::hasHistory() const
{
    return !m_historyFeed.points().isEmpty();
}

QString MonitorModulesPresenter::trendCurrentText() const
{
    return trendCurrentText(m_historyFeed.points(), m_trend);
}

QString MonitorModulesPresenter::trendPeakText() const
{
    return trendPeakText(m_historyFeed.points(), m_trend);
}

bool MonitorModulesPresenter::hasSystemMonitor() const
{
    // Looked up on first use and then remembered. The outer optional says whether the lookup was
    // done, the inner one whether it found an application, so a failed lookup is not repeated
    // either.
    if (!m_systemMonitor) {
        // Stores "looked up, nothing found" without running the finder, as a preview reads nothing
        // of the machine.
        if (m_monitor && m_monitor->isPreview())
            m_systemMonitor.emplace(std::nullopt);
        else
            m_systemMonitor.emplace(m_findSystemMonitor ? m_findSystemMonitor() : SystemMonitorApp::findInstalled());
    }
    return m_systemMonitor->has_value();
}

void MonitorModulesPresenter::openSystemMonitor()
{
    if (!hasSystemMonitor())
        return;
    // Both optionals hold a value here, because hasSystemMonitor() filled the outer one and
    // checked the inner one. Without a launcher of its own the presenter uses
    // DetachedProcess::start.
    SystemMonitorApp::open(**m_systemMonitor,
                           m_launch ? m_launch : SystemMonitorApp::Launcher(&DetachedProcess::start));
}

void MonitorModulesPresenter::setSystemMonitorAccess(SystemMonitorFinder find, SystemMonitorApp::Launcher launch)
{
    m_findSystemMonitor = std::move(find);
    m_launch = std::move(launch);
    // Forgets the earlier result so that the next hasSystemMonitor() asks the new finder. An empty
    // finder or launcher brings back the default one.
    m_systemMonitor.reset();
}
