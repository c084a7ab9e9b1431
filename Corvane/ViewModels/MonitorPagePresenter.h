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
// monitor's values were published in it, all worked out in that update from one reading of
// the monitor (the getters return what it stored). Readings the system cannot give are written "—" or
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
    void setProcessorCount(int count);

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

    QString storageAvailableText() const { return m_published.storageAvailableText; }
    QString storageTotalText() const { return m_published.storageTotalText; }
    double storageFraction() const { return m_published.storageFraction; }
    bool storageAlert() const { return m_published.storageAlert; }
    QString storageStatus() const { return m_published.storageStatus; }
    QString memoryAvailableText() const { return m_published.memoryAvailableText; }
    QString memoryTotalText() const { return m_published.memoryTotalText; }
    double memoryFraction() const { return m_published.memoryFraction; }
    QString memoryStatus() const { return m_published.memoryStatus; }
    QString cpuLoadText() const { return m_published.cpuLoadText; }
    QString temperatureText() const { return m_published.temperatureText; }
    QString cpuCoresText() const { return m_published.cpuCoresText; }
    double cpuFraction() const { return m_published.cpuFraction; }
    QString cpuStatus() const { return m_published.cpuStatus; }
    QString downloadText() const { return m_published.downloadText; }
    QString uploadText() const { return m_published.uploadText; }
    QString networkStatus() const { return m_published.networkStatus; }
    QString powerText() const { return m_published.powerText; }
    QString powerSourceText() const { return m_published.powerSourceText; }
    QString powerLabel() const { return m_published.powerLabel; }
    QString powerStatus() const { return m_published.powerStatus; }
    bool vpnShowsTotals() const { return m_published.vpnShowsTotals; }
    QString vpnReceivedText() const { return m_published.vpnReceivedText; }
    QString vpnSentText() const { return m_published.vpnSentText; }
    QString vpnSummary() const { return m_published.vpnSummary; }
    QString vpnSinceText() const { return m_published.vpnSinceText; }
    QString vpnStatus() const { return m_published.vpnStatus; }

signals:
    void monitorChanged();
    void changed();

private:
    // The cards' values, worked out in one update from one reading of the monitor.
    struct Published
    {
        QString storageAvailableText;
        QString storageTotalText;
        double storageFraction = 0;
        bool storageAlert = false;
        QString storageStatus;
        QString memoryAvailableText;
        QString memoryTotalText;
        double memoryFraction = 0;
        QString memoryStatus;
        QString cpuLoadText;
        QString temperatureText;
        QString cpuCoresText;
        double cpuFraction = 0;
        QString cpuStatus;
        QString downloadText;
        QString uploadText;
        QString networkStatus;
        QString powerText;
        QString powerSourceText;
        QString powerLabel;
        QString powerStatus;
        bool vpnShowsTotals = false;
        QString vpnReceivedText;
        QString vpnSentText;
        QString vpnSummary;
        QString vpnSinceText;
        QString vpnStatus;

        bool operator==(const Published &) const = default;
    };

    void update();

    QPointer<MonitorModel> m_monitor;
    QList<QMetaObject::Connection> m_connections;
    Clock m_clock;
    int m_processorCount = 0;
    Published m_published;
    OncePerTurn m_turn{this, [this] { update(); }};
};
