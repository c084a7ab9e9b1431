#pragma once

#include "Models/AppSkin.h"
#include "Models/MonitorEnums.h"
#include "Models/MonitorRecords.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AppSettings;
class ScanController;

// Values, fractions and part lists of the drop-down panels (the standard layouts and the two
// skinned panels). Pure functions of the monitor's readings; main thread or any thread.
namespace PanelValues {

// How warm the CPU is: no reading, below 80, 80 or more, 90 or more.
enum class TemperatureLevel { none, normal, warm, hot };
TemperatureLevel temperatureLevel(std::optional<double> celsius);
// "—", "正常", "偏高", "过高" (the words translated).
QString temperatureStatus(std::optional<double> celsius);

// "—" without a reading; else the watts with one decimal and "W" ("23.5W").
QString powerText(std::optional<double> watts);

// Memory and storage amounts of the standard panel. Classic: the byte-count text (memory in
// 1,024-based units, storage decimal). Other skins: memory in units of 2^30 as "8.0G" / "16G",
// storage as the compact decimal text ("512G"); counts below 1 are 0.
QString memoryAmount(qint64 bytes, bool classic);
QString storageAmount(qint64 bytes, bool classic);

// Fractions 0…1. The standard panel counts a missing idle share as 0 (a full bar); the
// skinned panels count a missing reading as no load.
double cpuLoadFraction(std::optional<double> idle);
double skinnedCpuLoad(std::optional<double> idle);
double temperatureFraction(std::optional<double> celsius);
// 0 when total < 1; else the used share (total − available, at least 0) of total.
double usedFraction(qint64 total, qint64 available);
// Segment i of `count` is lit when fraction > i / count.
int litSegments(double fraction, int count);

// The parts a layout shows, top to bottom, for the chosen modules. Names: "cpuCard",
// "temperatureCard", "memoryCard", "storageCard", "powerCard", "networkCard" (cards);
// "gauge", "sideColumn", "download", "upload", "networkDivider", "memory", "storage",
// "powerDivider", "power", "temperatureCard" (ring; its card is always there); "cpuRow",
// "temperatureRow", "memoryRow", "storageRow", "powerRow", "networkDivider", "network"
// (list); "chips", "cpuChip", "memoryChip", "storageChip", "powerChip", "temperatureCard",
// "network" (compact).
QStringList layoutParts(PanelStyle style, const QSet<MonitorModule> &modules);

// The VPN row: status word, interface summary ("utun3", "utun3 等 3 个", "" when none or
// not connected) and whether the totals, reset and start line show.
bool vpnHasTotals(const VPNMetrics &vpn);
bool vpnShowsDetails(const VPNMetrics &vpn);
QString vpnStatusText(const VPNMetrics &vpn);
QString vpnInterfaceSummary(const VPNMetrics &vpn);
// "12K/s · 1.2M/s" from the VPN's current rates.
QString vpnRateLine(const VPNMetrics &vpn);

// Cyberpunk panel: free memory in 2^30 units and disk in 10^9 units, "G" both.
QString cyberpunkMemoryText(qint64 bytes);
QString cyberpunkDiskText(qint64 bytes);

// EVA panel figures, zero-padded C formats with "." whatever the locale.
QString evaCpuValue(std::optional<double> idle);            // "075.0"
QString evaTemperatureValue(std::optional<double> celsius); // "045.3", "-----"
QString evaMemoryValue(qint64 availableBytes);              // "006.50"
QString evaDiskValue(qint64 availableBytes);                // "123.5"
QString evaMemoryTotal(qint64 totalBytes);                  // "16G"
QString evaDiskTotal(qint64 totalBytes);                    // "500G"
QString evaPowerValue(std::optional<double> watts);         // "012.3", "000.0"
QString evaSyncText(std::optional<double> idle);            // "SYNC 87.4%"
QString evaPatternText(bool diskLow, std::optional<double> idle);

// The scan line's and the figures' wording of the skinned panels.
enum class ScanStatusWording { cyberpunk, eva };
ScanStatusWording wordingNamed(const QString &wording); // "eva", else cyberpunk

// What a skinned panel reads of the monitor; absent readings stay absent.
struct SkinnedReadings
{
    std::optional<double> idle;
    std::optional<double> celsius;
    std::optional<double> watts;
    qint64 memoryAvailable = 0;
    qint64 memoryTotal = 0;
    qint64 diskAvailable = 0;
    qint64 diskTotal = 0;
    double downloadRate = 0;
    bool diskLow = false;
};
// The texts of a skinned panel: the metric figures with their notes, and the header's second
// line (eva: the pattern and the sync share; cyberpunk: the uplink rate and the version, or
// the low-disk warning).
struct SkinnedFigures
{
    QString cpu;
    QString temperature;
    bool temperatureAlert = false; // 80 °C or more
    QString memory;
    QString memoryNote;
    QString disk;
    QString diskNote;
    QString power;
    QString headerLine;
    QString headerNote;
    bool operator==(const SkinnedFigures &) const = default;
};
SkinnedFigures skinnedFigures(const SkinnedReadings &readings, ScanStatusWording wording, const QString &version);

// The scan line of the skinned panels.
struct ScanStatus
{
    bool scanning = false;
    bool hasProgress = false;
    QString ruleTitle;
    bool hasLastScan = false;
    qint64 itemCount = 0;
    qint64 totalBytes = 0;
};
QString scanStatusText(const ScanStatus &status, ScanStatusWording wording);

// `value` as C's "%0W.Df" (W = width, D = decimals) with a "." whatever the locale.
QString withFixedFormat(double value, int decimals, int width);

} // namespace PanelValues

// The functions above for QML; an undefined value stands for a missing reading.
class PanelKit : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(int processorCount READ processorCount CONSTANT)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)

public:
    using QObject::QObject;

    static int processorCount();
    // The application's version, "1.0" when it has none.
    static QString versionText();

    // byteRateString.
    Q_INVOKABLE QString rate(double bytesPerSecond) const;
    Q_INVOKABLE int temperatureLevel(const QVariant &celsius) const;
    Q_INVOKABLE QString temperatureStatus(const QVariant &celsius) const;
    Q_INVOKABLE QString power(const QVariant &watts) const;
    // The skinned panels' word for what the draw measures: BATTERY, CPU PKG, else "—".
    Q_INVOKABLE QString powerSourceTag(const QString &source) const;
    // The same in the other looks: "整机" for the battery's discharge, "处理器封装" for RAPL,
    // empty without a reading.
    Q_INVOKABLE QString powerSourceDetail(const QString &source) const;
    Q_INVOKABLE QString memoryAmount(double bytes, bool classic) const;
    Q_INVOKABLE QString storageAmount(double bytes, bool classic) const;
    // 1,024-based and decimal byte-count texts.
    Q_INVOKABLE QString memoryBytes(double bytes) const;
    Q_INVOKABLE QString fileBytes(double bytes) const;
    Q_INVOKABLE double cpuLoad(const QVariant &idle) const;
    Q_INVOKABLE double skinnedCpuLoad(const QVariant &idle) const;
    Q_INVOKABLE double temperatureFraction(const QVariant &celsius) const;
    Q_INVOKABLE double usedFraction(double total, double available) const;
    Q_INVOKABLE int litSegments(double fraction, int count) const;
    Q_INVOKABLE QStringList layoutParts(const QString &style, const QStringList &modules) const;
    // The four panel styles in order, with their titles and descriptions.
    Q_INVOKABLE QStringList styles() const;
    Q_INVOKABLE QString styleTitle(const QString &style) const;
    Q_INVOKABLE QString styleSubtitle(const QString &style) const;
    // The chosen modules outside the metric set, in declaration order.
    Q_INVOKABLE QStringList extraModules(const QStringList &modules) const;

    Q_INVOKABLE QVariantMap vpn(bool connected, const QStringList &interfaces, double received, double sent,
                                double downloadRate, double uploadRate, const QVariant &startedAt) const;

    // SkinnedFigures as {cpu, temperature, temperatureAlert, memory, memoryNote, disk, diskNote,
    // power, headerLine, headerNote}; wording: "cyberpunk" or "eva".
    Q_INVOKABLE QVariantMap skinnedFigures(const QString &wording, const QVariant &idle, const QVariant &celsius,
                                           double memoryAvailable, double memoryTotal, double diskAvailable,
                                           double diskTotal, const QVariant &watts, bool diskLow,
                                           double downloadRate) const;
    // wording: "cyberpunk" or "eva".
    Q_INVOKABLE QString scanStatus(const QString &wording, bool scanning, bool hasProgress, const QString &ruleTitle,
                                   const QVariant &lastScanDate, double itemCount, double totalBytes) const;
    // A skinned panel's scan button: cancels the running scan, else starts one with the
    // settings' scan settings (which does nothing without a rule left to run).
    Q_INVOKABLE void toggleQuickScan(ScanController *scan, AppSettings *settings) const;

    static std::optional<double> optionalNumber(const QVariant &value);
};
