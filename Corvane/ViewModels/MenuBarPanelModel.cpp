/*
 * Turns the current readings of a monitor, a settings object and a scan controller into the
 * sections, texts and numbers of a drop-down panel. The namespace functions work on plain values
 * alone. The QObject class gathers those values from its three sources and hands them over on each
 * property read, so no result is cached. Any source may be missing, in which case defaults apply.
 * Signals from the sources are funnelled into one `changed` signal, which makes bound views read
 * everything again.
 */
#include "ViewModels/MenuBarPanelModel.h"

#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"
#include "Models/AppSettings.h"
#include "ViewModels/MonitorModel.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace MenuBarPanel {

// A screen height of 900 gives 820 and is cut to 680, 500 gives 420, and 300 gives 220 and is
// raised to 240.
double maxPanelHeight(std::optional<double> screenHeight)
{
    double limit = 720;
    if (screenHeight) {
        limit = *screenHeight - 80;
        // Written as a negation so that a NaN height also ends at 240; a plain `limit < 240` would
        // let it through.
        if (!(limit >= 240))
            limit = 240;
    }
    // The cap covers the case without a screen too, so the 720 above comes out as 680.
    return std::min(limit, 680.0);
}

QString styleTag(PanelStyle style)
{
    return style == PanelStyle::cards ? QStringLiteral("SYS.PANEL") : QStringLiteral("PANEL");
}

Sections sections(const QSet<MonitorModule> &modules, bool isDiskLow)
{
    Sections out;
    out.lowStorageNote = modules.contains(MonitorModule::storage) && isDiskLow;
    // One module of these five is enough to show the metrics; storage counts here as well as for
    // the low-storage note.
    for (const MonitorModule module : {MonitorModule::storage, MonitorModule::memory, MonitorModule::cpu,
                                       MonitorModule::network, MonitorModule::power})
        out.metrics = out.metrics || modules.contains(module);
    out.vpnRow = modules.contains(MonitorModule::vpn);
    out.extraModules = ::extraModules(modules);
    return out;
}

std::optional<double> scanFraction(const std::optional<ScanProgress> &progress)
{
    if (!progress || progress->totalRules <= 0)
        return std::nullopt;
    // 3 of 8 rules gives 0.375; the clamp keeps 12 of 10 at 1.0.
    return std::clamp(double(progress->completedRules) / double(progress->totalRules), 0.0, 1.0);
}

qint64 logPercent(const std::optional<ScanProgress> &progress)
{
    if (!progress || progress->totalRules < 1)
        return 0;
    // Works from the raw counts, without the clamp of scanFraction. 1 of 8 is 12.5 and rounds to
    // 13.
    return qint64(std::llround(double(progress->completedRules) / double(progress->totalRules) * 100.0));
}

ScanTexts scanTexts(const ScanState &state, const QDateTime &now)
{
    ScanTexts out;
    out.scanning = state.phase == ScanController::Scanning;
    const QString scanningText = localizedText(QStringLiteral("正在扫描…"));
    // The two designs decide differently: this title follows the last scan date, the skinned one
    // the item count. After a scan that found nothing, the classic button offers a rescan while
    // the skinned one still offers a first scan.
    out.classicStartTitle = localizedText(state.lastScanDate ? QStringLiteral("重新扫描") : QStringLiteral("开始扫描"));
    out.skinnedStartTitle =
        localizedText(state.itemCount > 0 ? QStringLiteral("重新扫描") : QStringLiteral("开始扫描"));
    if (!state.lastScanDate && !out.scanning)
        out.classicHint =
            localizedText(state.hasRules ? QStringLiteral("尚未扫描") : QStringLiteral("请先启用扫描规则"));

    if (const std::optional<double> fraction = scanFraction(state.progress)) {
        const QLocale locale = displayLocale();
        // Number and percent sign both come from the display locale. A fraction of 0.375 is
        // rounded to 38.
        out.percentText = locale.toString(qint64(std::llround(*fraction * 100.0))) + locale.percent();
    }
    const QString title = state.progress ? state.progress->currentRuleTitle : QString();
    // An empty title, whether from missing progress or from progress without a current rule, falls
    // back to the scanning text here. The skinned text falls back only when progress is missing,
    // and shows the title without looking it up.
    out.classicRuleLine = title.isEmpty() ? scanningText : localizedText(title);
    out.skinnedRuleText = state.progress ? title : scanningText;

    // Negative totals are raised to 0 before the cast, since -1 as a quint64 would be
    // 18446744073709551615 bytes.
    out.bytesText = formatByteCount(quint64(std::max<qint64>(0, state.totalBytes)));
    out.countText = formatText(localizedText(QStringLiteral("%lld 项")), {FormatArg(state.itemCount)});
    // Joins countText and bytesText, so both must be filled before this line.
    out.skinnedStatus = state.lastScanDate ? out.countText + QStringLiteral(" · ") + out.bytesText
                                           : localizedText(QStringLiteral("尚未扫描"));
    if (state.lastScanDate) {
        out.lastScanText = relativeDayTimeText(*state.lastScanDate, now);
        out.lastScanTooltip = displayLocale().toString(state.lastScanDate->toLocalTime(), QLocale::LongFormat);
    }

    if (state.progress) {
        const ScanProgress &p = *state.progress;
        // The labels are fixed and not looked up, and the rule title is shown raw, with a dash
        // when it is empty.
        out.logRows = {
            {QStringLiteral("RULE"), p.currentRuleTitle.isEmpty() ? QStringLiteral("—") : p.currentRuleTitle},
            {QStringLiteral("PROGRESS"),
             QString::number(p.completedRules) + QLatin1Char('/') + QString::number(p.totalRules)},
            {QStringLiteral("FOUND"), formatByteCount(quint64(std::max<qint64>(0, p.reclaimedBytes)))},
            {QStringLiteral("PERCENT"), QString::number(logPercent(state.progress)) + QLatin1Char('%')},
        };
    }
    return out;
}

} // namespace MenuBarPanel

MenuBarPanelModel::MenuBarPanelModel(QObject *parent) : QObject(parent) { }

void MenuBarPanelModel::setMonitor(MonitorModel *monitor)
{
    // Setting the same object again must not rebuild the connections or notify. The pointer is a
    // QPointer, not owned, and turns null when the monitor is destroyed, which is why its users
    // check it.
    if (m_monitor == monitor)
        return;
    m_monitor = monitor;
    reconnect();
}

void MenuBarPanelModel::setSettings(AppSettings *settings)
{
    if (m_settings == settings)
        return;
    m_settings = settings;
    reconnect();
}

void MenuBarPanelModel::setScanModel(ScanController *scan)
{
    if (m_scan == scan)
        return;
    m_scan = scan;
    reconnect();
}

void MenuBarPanelModel::reconnect()
{
    // Drops the connections of all three sources, even if just one was replaced. Otherwise a
    // replaced source would go on sending `changed`, and the ones that stayed would be connected
    // twice.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    if (m_monitor) {
        m_connections << connect(m_monitor, &MonitorModel::isDiskLowChanged, this, &MenuBarPanelModel::changed)
                      << connect(m_monitor, &MonitorModel::lastUpdatedChanged, this, &MenuBarPanelModel::changed);
    }
    if (m_settings) {
        m_connections << connect(m_settings, &AppSettings::panelStyleChanged, this, &MenuBarPanelModel::changed)
                      << connect(m_settings, &AppSettings::menuBarMonitorModulesChanged, this,
                                 &MenuBarPanelModel::changed)
                      << connect(m_settings, &AppSettings::diskAlertThresholdGBChanged, this,
                                 &MenuBarPanelModel::changed);
    }
    if (m_scan) {
        m_connections << connect(m_scan, &ScanController::phaseChanged, this, &MenuBarPanelModel::changed)
                      << connect(m_scan, &ScanController::progressChanged, this, &MenuBarPanelModel::changed)
                      << connect(m_scan, &ScanController::itemCountChanged, this, &MenuBarPanelModel::changed)
                      << connect(m_scan, &ScanController::totalBytesChanged, this, &MenuBarPanelModel::changed)
                      << connect(m_scan, &ScanController::lastScanChanged, this, &MenuBarPanelModel::changed);
    }
    // Two signals, because a new source alters both the source properties, which notify through
    // this one, and the derived values, which notify through `changed`.
    emit sourcesChanged();
    emit changed();
}

void MenuBarPanelModel::start()
{
    if (m_monitor)
        m_monitor->start();
}

void MenuBarPanelModel::startQuickScan()
{
    // Needs both sources: the scan settings are read at the moment of the call, so later edits
    // count for the next scan.
    if (m_scan && m_settings)
        m_scan->startScan(m_settings->scanSettings());
}

void MenuBarPanelModel::cancelScan()
{
    if (m_scan)
        m_scan->cancelScan();
}

double MenuBarPanelModel::maxPanelHeight(double screenHeight)
{
    // -1 means no screen and gives 680, while 0 is a real height and gives the minimum of 240.
    return MenuBarPanel::maxPanelHeight(screenHeight < 0 ? std::nullopt : std::optional<double>(screenHeight));
}

PanelStyle MenuBarPanelModel::style() const
{
    // Without settings the panel is drawn as cards; the style text and the style tag both come
    // through here and so agree.
    return m_settings ? m_settings->panelStyle() : PanelStyle::cards;
}

QString MenuBarPanelModel::panelStyleText() const
{
    return rawValue(style());
}

QString MenuBarPanelModel::headerStatus() const
{
    // The monitor sets its update time at the end of a sampling step, not in its start(), so the
    // sampling text stays until the first step is through.
    const bool sampled = m_monitor && m_monitor->lastUpdated().has_value();
    return localizedText(sampled ? QStringLiteral("实时监控") : QStringLiteral("采样中…"));
}

QString MenuBarPanelModel::lowStorageText() const
{
    const qint64 threshold = m_settings ? m_settings->diskAlertThresholdGB() : 0;
    return formatText(localizedText(QStringLiteral("可用存储低于 %lld GB")), {FormatArg(threshold)});
}

MenuBarPanel::Sections MenuBarPanelModel::currentSections() const
{
    // Without settings each section is hidden. A missing monitor just counts as storage not being
    // low.
    if (!m_settings)
        return {};
    return MenuBarPanel::sections(m_settings->menuBarMonitorModules(), m_monitor && m_monitor->isDiskLow());
}

QStringList MenuBarPanelModel::extraModules() const
{
    QStringList out;
    for (const MonitorModule module : currentSections().extraModules)
        out << rawValue(module);
    return out;
}

MenuBarPanel::ScanState MenuBarPanelModel::scanState() const
{
    // Copies the scan model's values so that the text functions need no live object. Without a
    // model the defaults stand: idle, zero counts, no progress and hasRules true.
    MenuBarPanel::ScanState state;
    if (!m_scan)
        return state;
    state.phase = m_scan->phase();
    state.progress = m_scan->progress();
    state.itemCount = m_scan->itemCount();
    state.totalBytes = m_scan->totalBytes();
    state.lastScanDate = m_scan->lastScanDate();
    state.hasRules = !m_scan->rules().isEmpty();
    return state;
}

MenuBarPanel::ScanTexts MenuBarPanelModel::texts() const
{
    // Builds the whole set of texts for each property read, with the time of that read. The
    // relative scan time therefore moves on only when `changed` causes another read.
    return MenuBarPanel::scanTexts(scanState(), QDateTime::currentDateTimeUtc());
}

QVariantList MenuBarPanelModel::logRows() const
{
    QVariantList out;
    // Each row becomes a map, with the keys `label` and `value` that views use to read it.
    for (const MenuBarPanel::LogRow &row : texts().logRows)
        out << QVariantMap{{QStringLiteral("label"), row.label}, {QStringLiteral("value"), row.value}};
    return out;
}
