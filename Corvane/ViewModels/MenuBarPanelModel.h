#pragma once

#include "Models/AppSettings.h"
#include "Models/MonitorEnums.h"
#include "Services/ScanTypes.h"
#include "ViewModels/MonitorModel.h"
#include "ViewModels/ScanController.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The drop-down panel's decisions as plain functions: which sections, the header, and the
// quick scan's texts. How a skin dresses the panel (its design, glyph and type) is the skin
// record's matter.
namespace MenuBarPanel {

inline constexpr double width = 300;

// Screen's available height − 80, at least 240; 720 without a screen; at most 680.
double maxPanelHeight(std::optional<double> screenHeight);

// "SYS.PANEL" for cards, "PANEL" for the other styles.
QString styleTag(PanelStyle style);

struct Sections
{
    bool lowStorageNote = false;
    bool metrics = false;
    bool vpnRow = false;
    QList<MonitorModule> extraModules; // the module list, possibly empty
    bool operator==(const Sections &) const = default;
};
Sections sections(const QSet<MonitorModule> &modules, bool isDiskLow);

// What the quick scan reads of the scan model.
struct ScanState
{
    ScanController::Phase phase = ScanController::Idle;
    std::optional<ScanProgress> progress;
    qint64 itemCount = 0;
    qint64 totalBytes = 0;
    std::optional<QDateTime> lastScanDate;
    bool hasRules = true;
};

// completedRules ÷ totalRules within 0…1; absent without progress or with totalRules ≤ 0.
std::optional<double> scanFraction(const std::optional<ScanProgress> &progress);
// The same in whole percent, halves away from zero; 0 without progress or rules.
qint64 logPercent(const std::optional<ScanProgress> &progress);

struct LogRow
{
    QString label;
    QString value;
    bool operator==(const LogRow &) const = default;
};

// Texts of the two quick-scan designs and the scan log, looked up.
struct ScanTexts
{
    bool scanning = false;
    QString classicStartTitle; // "开始扫描" before the first scan, else "重新扫描"
    QString skinnedStartTitle; // "开始扫描" without items, else "重新扫描"
    QString classicHint;       // before the first scan and not scanning; else empty
    QString percentText;       // the fraction in the locale's percent format; empty without one
    QString classicRuleLine;
    QString skinnedRuleText;
    QString skinnedStatus;
    QString bytesText;
    QString countText;
    QString lastScanText;
    QString lastScanTooltip;
    QList<LogRow> logRows; // empty without progress ("SCANNING…")

    bool operator==(const ScanTexts &) const = default;
};
ScanTexts scanTexts(const ScanState &state, const QDateTime &now);

} // namespace MenuBarPanel

// The presenter of the drop-down panel: the panel's sections, header and quick scan, from
// the shared monitor, settings and scan model. Main thread; every value notifies through
// `changed`, sent when one of the models announces a change.
class MenuBarPanelModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(MonitorModel *monitor READ monitor WRITE setMonitor NOTIFY sourcesChanged)
    Q_PROPERTY(AppSettings *settings READ settings WRITE setSettings NOTIFY sourcesChanged)
    Q_PROPERTY(ScanController *scanModel READ scanModel WRITE setScanModel NOTIFY sourcesChanged)
    Q_PROPERTY(QString panelStyle READ panelStyleText NOTIFY changed)
    Q_PROPERTY(QString styleTag READ styleTag NOTIFY changed)
    Q_PROPERTY(QString headerStatus READ headerStatus NOTIFY changed)
    Q_PROPERTY(bool showsLowStorageNote READ showsLowStorageNote NOTIFY changed)
    Q_PROPERTY(QString lowStorageText READ lowStorageText NOTIFY changed)
    Q_PROPERTY(bool showsMetrics READ showsMetrics NOTIFY changed)
    Q_PROPERTY(bool showsVPNRow READ showsVPNRow NOTIFY changed)
    Q_PROPERTY(QStringList extraModules READ extraModules NOTIFY changed)

    Q_PROPERTY(bool isScanning READ isScanning NOTIFY changed)
    Q_PROPERTY(bool canStartScan READ canStartScan NOTIFY changed)
    Q_PROPERTY(bool hasLastScan READ hasLastScan NOTIFY changed)
    Q_PROPERTY(bool hasFraction READ hasFraction NOTIFY changed)
    Q_PROPERTY(double fraction READ fraction NOTIFY changed)
    Q_PROPERTY(bool hasProgress READ hasProgress NOTIFY changed)
    Q_PROPERTY(QString classicStartTitle READ classicStartTitle NOTIFY changed)
    Q_PROPERTY(QString skinnedStartTitle READ skinnedStartTitle NOTIFY changed)
    Q_PROPERTY(QString classicHint READ classicHint NOTIFY changed)
    Q_PROPERTY(QString percentText READ percentText NOTIFY changed)
    Q_PROPERTY(QString classicRuleLine READ classicRuleLine NOTIFY changed)
    Q_PROPERTY(QString skinnedRuleText READ skinnedRuleText NOTIFY changed)
    Q_PROPERTY(QString skinnedStatus READ skinnedStatus NOTIFY changed)
    Q_PROPERTY(QString bytesText READ bytesText NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(QString lastScanText READ lastScanText NOTIFY changed)
    Q_PROPERTY(QString lastScanTooltip READ lastScanTooltip NOTIFY changed)
    // [{label, value}] of the scan log; empty without progress.
    Q_PROPERTY(QVariantList logRows READ logRows NOTIFY changed)

public:
    explicit MenuBarPanelModel(QObject *parent = nullptr);

    MonitorModel *monitor() const { return m_monitor; }
    void setMonitor(MonitorModel *monitor);
    AppSettings *settings() const { return m_settings; }
    void setSettings(AppSettings *settings);
    ScanController *scanModel() const { return m_scan; }
    void setScanModel(ScanController *scan);

    // Starts the monitor (a no-op while it samples).
    Q_INVOKABLE void start();
    // Starts the junk scan with the current scan settings; the scan model decides whether one
    // starts.
    Q_INVOKABLE void startQuickScan();
    Q_INVOKABLE void cancelScan();
    // The limit for a screen's available height; a negative height stands for no screen.
    Q_INVOKABLE static double maxPanelHeight(double screenHeight);

    QString panelStyleText() const;
    QString styleTag() const { return MenuBarPanel::styleTag(style()); }
    QString headerStatus() const;
    bool showsLowStorageNote() const { return currentSections().lowStorageNote; }
    QString lowStorageText() const;
    bool showsMetrics() const { return currentSections().metrics; }
    bool showsVPNRow() const { return currentSections().vpnRow; }
    QStringList extraModules() const;

    bool isScanning() const { return texts().scanning; }
    bool canStartScan() const { return scanState().hasRules; }
    bool hasLastScan() const { return scanState().lastScanDate.has_value(); }
    bool hasFraction() const { return MenuBarPanel::scanFraction(scanState().progress).has_value(); }
    double fraction() const { return MenuBarPanel::scanFraction(scanState().progress).value_or(0); }
    bool hasProgress() const { return scanState().progress.has_value(); }
    QString classicStartTitle() const { return texts().classicStartTitle; }
    QString skinnedStartTitle() const { return texts().skinnedStartTitle; }
    QString classicHint() const { return texts().classicHint; }
    QString percentText() const { return texts().percentText; }
    QString classicRuleLine() const { return texts().classicRuleLine; }
    QString skinnedRuleText() const { return texts().skinnedRuleText; }
    QString skinnedStatus() const { return texts().skinnedStatus; }
    QString bytesText() const { return texts().bytesText; }
    QString countText() const { return texts().countText; }
    QString lastScanText() const { return texts().lastScanText; }
    QString lastScanTooltip() const { return texts().lastScanTooltip; }
    QVariantList logRows() const;

    MenuBarPanel::ScanState scanState() const;

signals:
    void changed();
    void sourcesChanged();

private:
    PanelStyle style() const;
    MenuBarPanel::Sections currentSections() const;
    MenuBarPanel::ScanTexts texts() const;
    void reconnect();

    QPointer<MonitorModel> m_monitor;
    QPointer<AppSettings> m_settings;
    QPointer<ScanController> m_scan;
    QList<QMetaObject::Connection> m_connections;
};
