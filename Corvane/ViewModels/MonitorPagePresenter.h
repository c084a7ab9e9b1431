#pragma once

#include "ViewModels/OncePerTurn.h"

#include "Models/MonitorRecords.h"
#include "Platform/SystemMetrics.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class MonitorModel;

// The texts and states of the monitor page's six metric cards, read from the shared monitor.
// The page starts the monitor with appear() and binds to the properties; they change
// together (`changed`), at most once per turn of the event loop however many of the
// monitor's values were published in it. Readings the system cannot give are written "—" or
// with their status word, never as zero.
//
//   MonitorPagePresenter { monitor: page.monitor }
//   Component.onCompleted: presenter.appear()
class MonitorPagePresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(MonitorModel *monitor READ monitor WRITE setMonitor NOTIFY monitorChanged)

    Q_PROPERTY(QString storageAvailableText READ storageAvailableText NOTIFY changed)
    Q_PROPERTY(QString storageTotalText READ storageTotalText NOTIFY changed)
    Q_PROPERTY(double storageFraction READ storageFraction NOTIFY changed)
    Q_PROPERTY(bool storageAlert READ storageAlert NOTIFY changed)
    Q_PROPERTY(QString storageStatus READ storageStatus NOTIFY changed)

    Q_PROPERTY(QString memoryAvailableText READ memoryAvailableText NOTIFY changed)
    Q_PROPERTY(QString memoryTotalText READ memoryTotalText NOTIFY changed)
    Q_PROPERTY(double memoryFraction READ memoryFraction NOTIFY changed)
    Q_PROPERTY(QString memoryStatus READ memoryStatus NOTIFY changed)

    Q_PROPERTY(QString cpuLoadText READ cpuLoadText NOTIFY changed)
    Q_PROPERTY(QString temperatureText READ temperatureText NOTIFY changed)
    Q_PROPERTY(QString cpuCoresText READ cpuCoresText NOTIFY changed)
    Q_PROPERTY(double cpuFraction READ cpuFraction NOTIFY changed)
    Q_PROPERTY(QString cpuStatus READ cpuStatus NOTIFY changed)

    Q_PROPERTY(QString downloadText READ downloadText NOTIFY changed)
    Q_PROPERTY(QString uploadText READ uploadText NOTIFY changed)
    Q_PROPERTY(QString networkStatus READ networkStatus NOTIFY changed)

    Q_PROPERTY(QString powerText READ powerText NOTIFY changed)
    Q_PROPERTY(QString powerSourceText READ powerSourceText NOTIFY changed)
    Q_PROPERTY(QString powerLabel READ powerLabel NOTIFY changed)
    Q_PROPERTY(QString powerStatus READ powerStatus NOTIFY changed)

    Q_PROPERTY(bool vpnShowsTotals READ vpnShowsTotals NOTIFY changed)
    Q_PROPERTY(QString vpnReceivedText READ vpnReceivedText NOTIFY changed)
    Q_PROPERTY(QString vpnSentText READ vpnSentText NOTIFY changed)
    Q_PROPERTY(QString vpnSummary READ vpnSummary NOTIFY changed)
    // Empty when the start of the statistics is unknown.
    Q_PROPERTY(QString vpnSinceText READ vpnSinceText NOTIFY changed)
    Q_PROPERTY(QString vpnStatus READ vpnStatus NOTIFY changed)

public:
    using Clock = std::function<QDateTime()>;

    explicit MonitorPagePresenter(QObject *parent = nullptr);

    MonitorModel *monitor() const { return m_monitor; }
    void setMonitor(MonitorModel *monitor);
    // "now" for the VPN statistics' start (the wall clock by default).
    void setClock(Clock clock) { m_clock = std::move(clock); }
    // Processors counted for the CPU card (the machine's by default).
    void setProcessorCount(int count) { m_processorCount = count; }

    // The page was shown: starts the monitor (once; later calls find it running).
    Q_INVOKABLE void appear();

    // The used share of a (total, available) pair: (total − available, at least 0) ÷ total,
    // 0 when total is below 1.
    static double usedShare(qint64 total, qint64 available);
    // "—" without a reading; else the busy share in whole percent, halves away from zero.
    static QString cpuLoadText(const std::optional<double> &idle);
    static QString temperatureText(const std::optional<double> &celsius);
    // The first VPN interface ("utun" without one) and both rates.
    static QString vpnInterfaceSummary(const VPNMetrics &vpn);
    // "ALERT" above 90 % of a volume with a size, else "NOMINAL".
    static QString storageStatus(const VolumeInfo &volume);
    static bool storageAlert(const VolumeInfo &volume);

    QString storageAvailableText() const;
    QString storageTotalText() const;
    double storageFraction() const;
    bool storageAlert() const;
    QString storageStatus() const;
    QString memoryAvailableText() const;
    QString memoryTotalText() const;
    double memoryFraction() const;
    QString memoryStatus() const;
    QString cpuLoadText() const;
    QString temperatureText() const;
    QString cpuCoresText() const;
    double cpuFraction() const;
    QString cpuStatus() const;
    QString downloadText() const;
    QString uploadText() const;
    QString networkStatus() const;
    QString powerText() const;
    QString powerSourceText() const;
    QString powerLabel() const;
    QString powerStatus() const;
    bool vpnShowsTotals() const;
    QString vpnReceivedText() const;
    QString vpnSentText() const;
    QString vpnSummary() const;
    QString vpnSinceText() const;
    QString vpnStatus() const;

signals:
    void monitorChanged();
    void changed();

private:
    void scheduleChanged();

    QPointer<MonitorModel> m_monitor;
    QList<QMetaObject::Connection> m_connections;
    Clock m_clock;
    int m_processorCount = 0;
    OncePerTurn m_turn{this, [this] { emit changed(); }};
};
