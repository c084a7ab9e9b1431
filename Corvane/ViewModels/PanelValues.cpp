/*
 * Derives the figures, fractions, status texts and part lists that monitor panels draw. The
 * functions in PanelValues work on typed values, and PanelKit is their QML side: it turns variants
 * into optionals, doubles into bounded byte counts and names into enum values, then calls them.
 * The larger results go back to QML as maps under fixed string keys. Apart from toggleQuickScan,
 * which starts or cancels a scan, the methods only compute and return values.
 */
#include "ViewModels/PanelValues.h"

#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "Foundation/MonitorFormat.h"
#include "Foundation/TextFormat.h"
#include "Models/AppSettings.h"
#include "ViewModels/PanelText.h"
#include "ViewModels/ScanController.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <limits>

namespace PanelValues {

namespace {

constexpr double gibibyte = 1'073'741'824.0;
constexpr double gigabyte = 1'000'000'000.0;
const QString dash = QStringLiteral("—");

double clamped(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

double nonNegative(qint64 bytes)
{
    return double(std::max<qint64>(bytes, 0));
}

// "%.0fG" from 10 (or `wholeFrom`) on, "%.1fG" below.
QString shortGigabytes(double value, double wholeFrom)
{
    // The number of decimals is chosen before rounding, so 9.96 prints as 10.0G while 10 prints as
    // 10G.
    return QString::number(value, 'f', value >= wholeFrom ? 0 : 1) + QLatin1Char('G');
}

} // namespace

TemperatureLevel temperatureLevel(std::optional<double> celsius)
{
    if (!celsius)
        return TemperatureLevel::none;
    // Tested from the hottest down, each bound belonging to the higher level: 79.9 is normal, 80
    // is warm, 90 is hot.
    if (*celsius >= 90)
        return TemperatureLevel::hot;
    if (*celsius >= 80)
        return TemperatureLevel::warm;
    return TemperatureLevel::normal;
}

QString temperatureStatus(std::optional<double> celsius)
{
    // Builds on temperatureLevel so that the wording and the level cannot disagree about a bound.
    switch (temperatureLevel(celsius)) {
    case TemperatureLevel::none:
        return dash;
    case TemperatureLevel::hot:
        return localizedText(QStringLiteral("过高"));
    case TemperatureLevel::warm:
        return localizedText(QStringLiteral("偏高"));
    case TemperatureLevel::normal:
        break;
    }
    return localizedText(QStringLiteral("正常"));
}

QString powerText(std::optional<double> watts)
{
    if (!watts)
        return dash;
    return QString::number(*watts, 'f', 1) + QLatin1Char('W');
}

QString memoryAmount(qint64 bytes, bool classic)
{
    // The classic look uses the shared memory formatter. The short one counts in units of 2^30
    // bytes: 8589934592 bytes print as 8.0G and twice that as 16G.
    if (classic)
        return formatMemoryByteCount(quint64(std::max<qint64>(bytes, 0)));
    const double value = bytes < 1 ? 0.0 : double(bytes) / gibibyte;
    return shortGigabytes(value, 10);
}

QString storageAmount(qint64 bytes, bool classic)
{
    // Negative counts are raised to 0 before the cast, which would otherwise turn them into huge
    // unsigned numbers.
    if (classic)
        return formatByteCount(quint64(std::max<qint64>(bytes, 0)));
    return compactByteString(quint64(std::max<qint64>(bytes, 0)));
}

double cpuLoadFraction(std::optional<double> idle)
{
    // An absent share is read as idle 0, which makes the load 1.0.
    return clamped(1.0 - idle.value_or(0.0));
}

// Unlike cpuLoadFraction, an absent share gives an empty gauge, 0.0. Callers choose between the
// two by how they want a missing reading drawn.
double skinnedCpuLoad(std::optional<double> idle)
{
    return idle ? clamped(1.0 - *idle) : 0.0;
}

double temperatureFraction(std::optional<double> celsius)
{
    // 100 degrees is the full scale: 45 gives 0.45, and anything hotter than 100 stays at 1.
    return celsius ? clamped(*celsius / 100.0) : 0.0;
}

double usedFraction(qint64 total, qint64 available)
{
    if (total < 1)
        return 0.0;
    // Subtracting as doubles avoids integer overflow, and the floor covers more available than
    // total. A total of 500 with 125 available gives 375 / 500 = 0.75.
    const double used = std::max(double(total) - double(available), 0.0);
    return used / double(total);
}

int litSegments(double fraction, int count)
{
    if (!(fraction > 0) || count <= 0)
        return 0;
    int lit = 0;
    // A segment lights as soon as the fraction passes its lower edge. With 10 segments 0.01 lights
    // 1, 0.5 lights exactly 5 and 0.51 lights 6; a fraction above 1 stops at `count`. NaN has
    // already been turned away by the negated test above.
    while (lit < count && fraction > double(lit) / double(count))
        ++lit;
    return lit;
}

// Returns the names of the parts to show, in the order they are added. Temperature has no module
// of its own here and follows the CPU module in every style.
QStringList layoutParts(PanelStyle style, const QSet<MonitorModule> &modules)
{
    const bool cpu = modules.contains(MonitorModule::cpu);
    const bool memory = modules.contains(MonitorModule::memory);
    const bool storage = modules.contains(MonitorModule::storage);
    const bool power = modules.contains(MonitorModule::power);
    const bool network = modules.contains(MonitorModule::network);
    QStringList parts;
    // Keeps each case readable as a table of condition and part name; an absent part leaves no gap
    // in the list.
    const auto add = [&parts](bool present, const char *name) {
        if (present)
            parts.append(QString::fromLatin1(name));
    };
    switch (style) {
    case PanelStyle::cards:
        add(cpu, "cpuCard");
        add(cpu, "temperatureCard");
        add(memory, "memoryCard");
        add(storage, "storageCard");
        add(power, "powerCard");
        add(network, "networkCard");
        break;
    case PanelStyle::ring:
        add(cpu, "gauge");
        // The column is a container, present as soon as one of the modules it serves is; without
        // it the parts added below would have no place.
        add(memory || storage || network || power, "sideColumn");
        add(network, "download");
        add(network, "upload");
        // Dividers need something on both sides. With network and power alone there is a
        // networkDivider but no powerDivider, since neither memory nor storage stands above power.
        add(network && (memory || storage || power), "networkDivider");
        add(memory, "memory");
        add(storage, "storage");
        add(power && (memory || storage), "powerDivider");
        add(power, "power");
        add(cpu, "temperatureCard");
        break;
    case PanelStyle::list:
        add(cpu, "cpuRow");
        add(cpu, "temperatureRow");
        add(memory, "memoryRow");
        add(storage, "storageRow");
        add(power, "powerRow");
        add(network, "networkDivider");
        add(network, "network");
        break;
    case PanelStyle::compact:
        // The chips container covers the four chip modules only, so a panel with just the network
        // module shows no empty chip row.
        add(cpu || memory || storage || power, "chips");
        add(cpu, "cpuChip");
        add(memory, "memoryChip");
        add(storage, "storageChip");
        add(power, "powerChip");
        add(cpu, "temperatureCard");
        add(network, "network");
        break;
    }
    return parts;
}

bool vpnHasTotals(const VPNMetrics &vpn)
{
    // Either direction is enough, so a connection that has only sent data still counts.
    return vpn.received > 0 || vpn.sent > 0;
}

bool vpnShowsDetails(const VPNMetrics &vpn)
{
    // Details stay visible after a disconnect as long as there are totals to show.
    return vpn.connected || vpnHasTotals(vpn);
}

QString vpnStatusText(const VPNMetrics &vpn)
{
    // Connected is tested first because totals may exist in both states; after it, totals mean an
    // ended connection whose counts are kept.
    if (vpn.connected)
        return localizedText(QStringLiteral("已连接"));
    if (vpnHasTotals(vpn))
        return localizedText(QStringLiteral("已断开 · 累计保留"));
    return localizedText(QStringLiteral("未连接"));
}

QString vpnInterfaceSummary(const VPNMetrics &vpn)
{
    // Interfaces are not named once the connection is down, even if the list still holds some.
    if (!vpn.connected || vpn.interfaces.isEmpty())
        return {};
    if (vpn.interfaces.size() == 1)
        return vpn.interfaces.first();
    // The number counts the whole list including the one named: three interfaces starting with
    // utun3 give "utun3 等 3 个".
    return vpn.interfaces.first() + QStringLiteral(" 等 ") + QString::number(vpn.interfaces.size())
           + QStringLiteral(" 个");
}

QString vpnRateLine(const VPNMetrics &vpn)
{
    return PanelText::compactRateString(vpn.downloadRate) + QStringLiteral("/s · ")
           + PanelText::compactRateString(vpn.uploadRate) + QStringLiteral("/s");
}

QString cyberpunkMemoryText(qint64 bytes)
{
    // Memory is divided by 2^30 and the disk figure below by 10^9, so the two must not share a
    // divisor.
    return shortGigabytes(nonNegative(bytes) / gibibyte, 10);
}

QString cyberpunkDiskText(qint64 bytes)
{
    // Disks keep one decimal up to 100: 99.5 prints as 99.5G and 250 as 250G.
    return shortGigabytes(nonNegative(bytes) / gigabyte, 100);
}

QString withFixedFormat(double value, int decimals, int width)
{
    // The sign is left out until the end so that the zeros go between it and the digits: -3.2 with
    // 1 decimal and width 5 pads 3.2 to 03.2 and becomes -03.2. Width is a minimum, so 1234.5
    // keeps its six characters.
    QString digits = QString::number(std::fabs(value), 'f', decimals);
    // Looks at the rounded digits as well, so -0.04 with one decimal prints as 000.0 at width 5
    // and not as a negative zero.
    const bool negative = value < 0 && digits.toDouble() != 0.0;
    const int room = negative ? width - 1 : width;
    if (digits.size() < room)
        digits = digits.rightJustified(room, QLatin1Char('0'));
    return negative ? QLatin1Char('-') + digits : digits;
}

QString evaCpuValue(std::optional<double> idle)
{
    // An idle share of 0.37 gives a load of 63 and prints as 063.0; a missing one prints as 000.0.
    return withFixedFormat(skinnedCpuLoad(idle) * 100.0, 1, 5);
}

QString evaTemperatureValue(std::optional<double> celsius)
{
    // Five dashes match the width of 5 used for a reading, so the figure keeps its length.
    return celsius ? withFixedFormat(*celsius, 1, 5) : QStringLiteral("-----");
}

QString evaMemoryValue(qint64 availableBytes)
{
    // Two decimals need a width of 6 for three leading digits: 8 · 2^30 bytes print as 008.00.
    return withFixedFormat(double(availableBytes) / gibibyte, 2, 6);
}

QString evaDiskValue(qint64 availableBytes)
{
    return withFixedFormat(double(availableBytes) / gigabyte, 1, 5);
}

QString evaMemoryTotal(qint64 totalBytes)
{
    // Totals are notes beside the padded figures, so they carry a unit and no leading zeros.
    return QString::number(double(totalBytes) / gibibyte, 'f', 0) + QLatin1Char('G');
}

QString evaDiskTotal(qint64 totalBytes)
{
    return QString::number(double(totalBytes) / gigabyte, 'f', 0) + QLatin1Char('G');
}

QString evaPowerValue(std::optional<double> watts)
{
    return watts ? withFixedFormat(*watts, 1, 5) : QStringLiteral("-----");
}

QString evaSyncText(std::optional<double> idle)
{
    // Complement of the load, that is the idle share held within 0…1. Without a reading the load
    // is 0 and the text says 100.0%.
    return QStringLiteral("SYNC ") + QString::number((1.0 - skinnedCpuLoad(idle)) * 100.0, 'f', 1) + QLatin1Char('%');
}

QString evaPatternText(bool diskLow, std::optional<double> idle)
{
    // Low disk space outranks the CPU reading, so it shows even while no reading exists.
    if (diskLow)
        return QStringLiteral("PATTERN: ORANGE");
    return idle ? QStringLiteral("PATTERN: GREEN") : QStringLiteral("PATTERN: STANDBY");
}

QString scanStatusText(const ScanStatus &status, ScanStatusWording wording)
{
    // A running scan hides the figures of the last one. The rule title is shown as passed in,
    // without a lookup here.
    if (status.scanning)
        return status.hasProgress ? status.ruleTitle : QStringLiteral("SCANNING…");
    const bool cyberpunk = wording == ScanStatusWording::cyberpunk;
    if (!status.hasLastScan)
        return cyberpunk ? QStringLiteral("STANDBY") : QStringLiteral("待命");
    // The count and size are raised to at least 0, which also keeps the cast to unsigned valid.
    return QString::number(std::max<qint64>(status.itemCount, 0))
           + (cyberpunk ? QStringLiteral(" ITEMS · ") : QStringLiteral(" 项 · "))
           + formatByteCount(quint64(std::max<qint64>(status.totalBytes, 0)));
}

ScanStatusWording wordingNamed(const QString &wording)
{
    // Any name other than "eva" selects the cyberpunk wording instead of failing.
    return wording == QLatin1String("eva") ? ScanStatusWording::eva : ScanStatusWording::cyberpunk;
}

SkinnedFigures skinnedFigures(const SkinnedReadings &readings, ScanStatusWording wording, const QString &version)
{
    SkinnedFigures out;
    // Set before the branch because both wordings use it. The bound of 80 equals the start of the
    // warm level in temperatureLevel; change them together.
    out.temperatureAlert = readings.celsius && *readings.celsius >= 80;
    // This wording uses neither the version nor the download rate; its header lines come from the
    // disk flag and the CPU reading.
    if (wording == ScanStatusWording::eva) {
        out.cpu = evaCpuValue(readings.idle);
        out.temperature = evaTemperatureValue(readings.celsius);
        out.memory = evaMemoryValue(readings.memoryAvailable);
        out.memoryNote = evaMemoryTotal(readings.memoryTotal);
        out.disk = evaDiskValue(readings.diskAvailable);
        out.diskNote = evaDiskTotal(readings.diskTotal);
        out.power = evaPowerValue(readings.watts);
        out.headerLine = evaPatternText(readings.diskLow, readings.idle);
        out.headerNote = evaSyncText(readings.idle);
        return out;
    }
    out.cpu = PanelText::cpuPercentString(readings.idle);
    out.temperature = PanelText::panelTemperatureString(readings.celsius);
    out.memory = cyberpunkMemoryText(readings.memoryAvailable);
    out.memoryNote = cyberpunkMemoryText(readings.memoryTotal);
    out.disk = cyberpunkDiskText(readings.diskAvailable);
    out.diskNote = cyberpunkDiskText(readings.diskTotal);
    out.power = powerText(readings.watts);
    out.headerLine =
        QStringLiteral("UPLINK ") + PanelText::compactRateString(readings.downloadRate) + QStringLiteral("/s");
    // The low disk warning takes the place of the version text.
    out.headerNote = readings.diskLow ? QStringLiteral("DISK // LOW") : QLatin1Char('v') + version;
    return out;
}

} // namespace PanelValues

namespace {

qint64 byteCount(double value)
{
    // QML numbers arrive as doubles. The negated test sends NaN to 0 along with negative values.
    if (!(value > 0))
        return 0;
    // Converting a double outside the target's range is undefined in C++; this limit lies just
    // below 2^63, about 9.22e18.
    if (value >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    return qint64(value);
}

quint64 unsignedCount(double value)
{
    if (!(value > 0))
        return 0;
    // Same guard for the unsigned range, just below 2^64, about 1.84e19.
    if (value >= 1.8e19)
        return std::numeric_limits<quint64>::max();
    return quint64(value);
}

QSet<MonitorModule> moduleSet(const QStringList &names)
{
    // Names that match no module are skipped and repeated names merge, so the caller's order and
    // duplicates do not matter.
    QSet<MonitorModule> set;
    for (const QString &name : names)
        if (const auto module = fromRawValue<MonitorModule>(name))
            set.insert(*module);
    return set;
}

} // namespace

int PanelKit::processorCount()
{
    // At least 1, so the result can serve as a divisor.
    return std::max(1, QThread::idealThreadCount());
}

QString PanelKit::versionText()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("1.0") : version;
}

std::optional<double> PanelKit::optionalNumber(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    // Stricter than PanelTexts::optionalNumber: NaN and infinity count as absent too, which keeps
    // them out of the clamps and number formats in PanelValues.
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

QString PanelKit::rate(double bytesPerSecond) const
{
    return byteRateString(bytesPerSecond);
}

int PanelKit::temperatureLevel(const QVariant &celsius) const
{
    // QML receives the plain number of the enumerator, so reordering TemperatureLevel changes what
    // QML sees.
    return int(PanelValues::temperatureLevel(optionalNumber(celsius)));
}

QString PanelKit::powerSourceTag(const QString &source) const
{
    if (source == QLatin1String("battery"))
        return QStringLiteral("BATTERY");
    if (source == QLatin1String("package"))
        return QStringLiteral("CPU PKG");
    // An unknown source shows a dash here, while powerSourceDetail returns an empty text for it.
    return QStringLiteral("—");
}

QString PanelKit::powerSourceDetail(const QString &source) const
{
    if (source == QLatin1String("battery"))
        return localizedText(QStringLiteral("整机"));
    if (source == QLatin1String("package"))
        return localizedText(QStringLiteral("处理器封装"));
    return {};
}

QString PanelKit::temperatureStatus(const QVariant &celsius) const
{
    return PanelValues::temperatureStatus(optionalNumber(celsius));
}

QString PanelKit::power(const QVariant &watts) const
{
    return PanelValues::powerText(optionalNumber(watts));
}

QString PanelKit::memoryAmount(double bytes, bool classic) const
{
    return PanelValues::memoryAmount(byteCount(bytes), classic);
}

QString PanelKit::storageAmount(double bytes, bool classic) const
{
    return PanelValues::storageAmount(byteCount(bytes), classic);
}

QString PanelKit::memoryBytes(double bytes) const
{
    // byteCount never returns a negative number, so the cast keeps the value.
    return formatMemoryByteCount(quint64(byteCount(bytes)));
}

QString PanelKit::fileBytes(double bytes) const
{
    return formatByteCount(unsignedCount(bytes));
}

double PanelKit::cpuLoad(const QVariant &idle) const
{
    return PanelValues::cpuLoadFraction(optionalNumber(idle));
}

double PanelKit::skinnedCpuLoad(const QVariant &idle) const
{
    return PanelValues::skinnedCpuLoad(optionalNumber(idle));
}

double PanelKit::temperatureFraction(const QVariant &celsius) const
{
    return PanelValues::temperatureFraction(optionalNumber(celsius));
}

double PanelKit::usedFraction(double total, double available) const
{
    // Both amounts are bounded first, so a negative or NaN total becomes 0 and gives a used
    // fraction of 0.
    return PanelValues::usedFraction(byteCount(total), byteCount(available));
}

int PanelKit::litSegments(double fraction, int count) const
{
    return PanelValues::litSegments(fraction, count);
}

QStringList PanelKit::layoutParts(const QString &style, const QStringList &modules) const
{
    // An unknown style name falls back to cards, as it does in styleTitle and styleSubtitle.
    return PanelValues::layoutParts(fromRawValue<PanelStyle>(style).value_or(PanelStyle::cards), moduleSet(modules));
}

QStringList PanelKit::styles() const
{
    QStringList names;
    // The names come in the order of the traits table, so a style added there appears here without
    // further changes.
    for (const auto &[style, name] : EnumTraits<PanelStyle>::cases)
        names.append(QString::fromLatin1(name));
    return names;
}

QString PanelKit::styleTitle(const QString &style) const
{
    return title(fromRawValue<PanelStyle>(style).value_or(PanelStyle::cards));
}

QString PanelKit::styleSubtitle(const QString &style) const
{
    return subtitle(fromRawValue<PanelStyle>(style).value_or(PanelStyle::cards));
}

QStringList PanelKit::extraModules(const QStringList &modules) const
{
    QStringList names;
    // The leading :: is needed, since the member of the same name would otherwise hide the free
    // function that picks the modules.
    for (const MonitorModule module : ::extraModules(moduleSet(modules)))
        names.append(rawValue(module));
    return names;
}

QVariantMap PanelKit::vpn(bool connected, const QStringList &interfaces, double received, double sent,
                          double downloadRate, double uploadRate, const QVariant &startedAt) const
{
    // Filled once so that the map's status, totals and summary all rest on the same values.
    VPNMetrics metrics;
    metrics.connected = connected;
    metrics.interfaces = interfaces;
    metrics.received = unsignedCount(received);
    metrics.sent = unsignedCount(sent);
    metrics.downloadRate = downloadRate;
    metrics.uploadRate = uploadRate;
    // canConvert tells only that the type could hold a date, as a string can, so the converted
    // value must be checked as well.
    if (startedAt.canConvert<QDateTime>() && startedAt.toDateTime().isValid())
        metrics.startedAt = startedAt.toDateTime();
    // The separate rates become dashes while disconnected, whereas rateLine formats whatever rates
    // were passed. Totals are given in a long and a short form whatever the connection state.
    return {
        {QStringLiteral("hasTotals"), PanelValues::vpnHasTotals(metrics)},
        {QStringLiteral("showsDetails"), PanelValues::vpnShowsDetails(metrics)},
        {QStringLiteral("status"), PanelValues::vpnStatusText(metrics)},
        {QStringLiteral("interfaceSummary"), PanelValues::vpnInterfaceSummary(metrics)},
        {QStringLiteral("firstInterface"), interfaces.isEmpty() ? QString() : interfaces.first()},
        {QStringLiteral("received"), formatByteCount(metrics.received)},
        {QStringLiteral("sent"), formatByteCount(metrics.sent)},
        {QStringLiteral("receivedShort"), compactByteString(metrics.received)},
        {QStringLiteral("sentShort"), compactByteString(metrics.sent)},
        {QStringLiteral("downloadRate"), connected ? byteRateString(downloadRate) : QStringLiteral("—")},
        {QStringLiteral("uploadRate"), connected ? byteRateString(uploadRate) : QStringLiteral("—")},
        {QStringLiteral("rateLine"), PanelValues::vpnRateLine(metrics)},
        {QStringLiteral("startedAt"),
         metrics.startedAt ? relativeDayTimeText(*metrics.startedAt, QDateTime::currentDateTimeUtc()) : QString()},
    };
}

QVariantMap PanelKit::skinnedFigures(const QString &wording, const QVariant &idle, const QVariant &celsius,
                                     double memoryAvailable, double memoryTotal, double diskAvailable, double diskTotal,
                                     const QVariant &watts, bool diskLow, double downloadRate) const
{
    // Absent readings stay optionals so that each wording can choose its own placeholder, while
    // byte amounts are bounded and read 0 when invalid.
    PanelValues::SkinnedReadings readings;
    readings.idle = optionalNumber(idle);
    readings.celsius = optionalNumber(celsius);
    readings.watts = optionalNumber(watts);
    readings.memoryAvailable = byteCount(memoryAvailable);
    readings.memoryTotal = byteCount(memoryTotal);
    readings.diskAvailable = byteCount(diskAvailable);
    readings.diskTotal = byteCount(diskTotal);
    readings.downloadRate = downloadRate;
    readings.diskLow = diskLow;
    const PanelValues::SkinnedFigures figures =
        PanelValues::skinnedFigures(readings, PanelValues::wordingNamed(wording), versionText());
    return {
        {QStringLiteral("cpu"), figures.cpu},
        {QStringLiteral("temperature"), figures.temperature},
        {QStringLiteral("temperatureAlert"), figures.temperatureAlert},
        {QStringLiteral("memory"), figures.memory},
        {QStringLiteral("memoryNote"), figures.memoryNote},
        {QStringLiteral("disk"), figures.disk},
        {QStringLiteral("diskNote"), figures.diskNote},
        {QStringLiteral("power"), figures.power},
        {QStringLiteral("headerLine"), figures.headerLine},
        {QStringLiteral("headerNote"), figures.headerNote},
    };
}

QString PanelKit::scanStatus(const QString &wording, bool scanning, bool hasProgress, const QString &ruleTitle,
                             const QVariant &lastScanDate, double itemCount, double totalBytes) const
{
    PanelValues::ScanStatus status;
    status.scanning = scanning;
    status.hasProgress = hasProgress;
    status.ruleTitle = ruleTitle;
    // An undefined, null or unparsable date means that no scan has finished yet, which leads to
    // the standby text.
    status.hasLastScan = lastScanDate.canConvert<QDateTime>() && lastScanDate.toDateTime().isValid();
    status.itemCount = byteCount(itemCount);
    status.totalBytes = byteCount(totalBytes);
    return PanelValues::scanStatusText(status, PanelValues::wordingNamed(wording));
}

void PanelKit::toggleQuickScan(ScanController *scan, AppSettings *settings) const
{
    if (!scan)
        return;
    // One control serves both directions. Cancelling comes first and needs no settings, so a
    // running scan can be stopped even when `settings` is null.
    if (scan->isScanning()) {
        scan->cancelScan();
        return;
    }
    // Without settings there is nothing to start a scan with, so the call does nothing.
    if (settings)
        scan->startScan(settings->scanSettings());
}
