#pragma once

#include "Models/MonitorEnums.h"
#include "Models/MonitorRecords.h"
#include "Models/VPNStatistics.h"
#include "Platform/SensorReader.h"
#include "Platform/SystemMetrics.h"
#include "Services/DiskAlertNotifier.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QUuid>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class UserDefaults;
class UserNotificationCenter;

// What the monitor reads and how it tells time; tests give fixture trees and fake clocks.
struct MonitorEnvironment
{
    SystemMetrics::Sources sources;
    std::function<double()> monotonic;               // seconds; empty: the steady clock
    std::function<QDateTime()> now;                  // empty: the wall clock (shown and stored dates)
    bool preview = false;                            // a design-time preview run never samples
    UserNotificationCenter *notifications = nullptr; // empty: the desktop's service
    // Empty: monitorDetailSample with `sources` (on the pool).
    std::function<MonitorDetailsSnapshot(const QSet<MonitorModule> &)> detailSampler;
    // Empty: networkManagerVPNConnected with `sources` (on the pool).
    std::function<bool()> networkManagerCheck;
    // Empty: statvfs of the home folder in `sources`.
    std::function<VolumeInfo()> volumeInfo;
    int periodMs = 1000;
};

// The system monitor's one source of truth, created once by the application and kept for
// the whole run. Main thread only.
//
// start() takes baselines and samples once a second after that (one second plus the step;
// no catch-up). A step reads the home volume, memory, CPU ticks, the physical interfaces'
// counters, the sensors, the battery and the VPN interfaces, all cheap file reads; the one
// slow check, NetworkManager's VPN state, runs on the pool at most once per 5 seconds and
// its answer is used from then on. Detail snapshots for the extra modules run on the pool,
// one at a time, at most every 3 seconds while a consumer is registered.
//
// Every published value notifies on every assignment, also when it did not change; only
// isDiskLow notifies on a change alone. Elapsed times and rates use the monotonic clock;
// counters that go down count as no traffic.
class MonitorModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application creates the monitor.")

    // Byte counts as QML numbers: Qt 6.4's qmllint knows no 64-bit integer type.
    Q_PROPERTY(double storageTotal READ storageTotal NOTIFY storageChanged)
    Q_PROPERTY(double storageAvailable READ storageAvailable NOTIFY storageChanged)
    // How full the disk is, as df counts it (VolumeInfo::usedShare): the figure every page shows.
    Q_PROPERTY(double storageUsedFraction READ storageUsedFraction NOTIFY storageChanged)
    Q_PROPERTY(double memoryTotal READ memoryTotal NOTIFY memoryChanged)
    Q_PROPERTY(double memoryAvailable READ memoryAvailable NOTIFY memoryChanged)
    // Idle share 0…1, undefined until two CPU samples compare.
    Q_PROPERTY(QVariant cpuIdle READ cpuIdleValue NOTIFY cpuIdleChanged)
    // Busy share 0…1; 0 before the first comparison.
    Q_PROPERTY(double cpuUsage READ cpuUsage NOTIFY cpuIdleChanged)
    Q_PROPERTY(double downloadRate READ downloadRate NOTIFY downloadRateChanged)
    Q_PROPERTY(double uploadRate READ uploadRate NOTIFY uploadRateChanged)
    Q_PROPERTY(QVariant lastUpdated READ lastUpdatedValue NOTIFY lastUpdatedChanged)
    Q_PROPERTY(bool isDiskLow READ isDiskLow NOTIFY isDiskLowChanged)
    Q_PROPERTY(bool vpnConnected READ vpnConnected NOTIFY vpnChanged)
    Q_PROPERTY(QStringList vpnInterfaces READ vpnInterfaces NOTIFY vpnChanged)
    Q_PROPERTY(double vpnReceived READ vpnReceivedValue NOTIFY vpnChanged)
    Q_PROPERTY(double vpnSent READ vpnSentValue NOTIFY vpnChanged)
    Q_PROPERTY(double vpnDownloadRate READ vpnDownloadRate NOTIFY vpnChanged)
    Q_PROPERTY(double vpnUploadRate READ vpnUploadRate NOTIFY vpnChanged)
    Q_PROPERTY(QVariant vpnStartedAt READ vpnStartedAtValue NOTIFY vpnChanged)
    Q_PROPERTY(QVariant powerDraw READ powerDrawValue NOTIFY powerDrawChanged)
    // "battery" (the whole machine's draw), "package" (the processor package's), or empty.
    Q_PROPERTY(QString powerSource READ powerSourceName NOTIFY powerDrawChanged)
    Q_PROPERTY(QVariant cpuTemperature READ cpuTemperatureValue NOTIFY cpuTemperatureChanged)
    Q_PROPERTY(QVariant diskReadRate READ diskReadRateValue NOTIFY diskReadRateChanged)
    Q_PROPERTY(QVariant diskWriteRate READ diskWriteRateValue NOTIFY diskWriteRateChanged)
    Q_PROPERTY(double networkReceived READ networkReceivedValue NOTIFY networkReceivedChanged)
    Q_PROPERTY(double networkSent READ networkSentValue NOTIFY networkSentChanged)
    Q_PROPERTY(bool networkAvailable READ networkAvailable NOTIFY networkAvailableChanged)
    Q_PROPERTY(bool isSampling READ isSampling NOTIFY samplingChanged)

public:
    using Environment = MonitorEnvironment;

    explicit MonitorModel(UserDefaults &defaults, Environment environment = {}, QObject *parent = nullptr);
    ~MonitorModel() override;

    // Starts sampling; does nothing while it runs and in a preview run.
    Q_INVOKABLE void start();
    bool isSampling() const { return m_timer.isActive() || m_sampling; }
    // A design-time preview run: nothing of the machine is read or started.
    bool isPreview() const { return m_env.preview; }

    // One sampling step; the loop calls it (tests call it directly).
    void sample();

    // Recomputes isDiskLow and tells the notifier.
    Q_INVOKABLE void updateDiskLowState();
    // The alert settings, copied in by the menu-bar item: the threshold in decimal gigabytes,
    // saturated at the largest byte count; then updateDiskLowState().
    Q_INVOKABLE void applyDiskAlertSettings(bool enabled, qint64 thresholdGB);
    static qint64 thresholdBytes(qint64 thresholdGB);
    bool diskAlertEnabled() const { return m_diskAlertEnabled; }
    qint64 diskAlertThresholdBytes() const { return m_diskAlertThresholdBytes; }
    void setDiskAlertEnabled(bool enabled) { m_diskAlertEnabled = enabled; }
    void setDiskAlertThresholdBytes(qint64 bytes) { m_diskAlertThresholdBytes = bytes; }

    // VPN bookkeeping: one sample at the given times.
    void updateVPN(bool connected, const QStringList &interfaces, quint64 received, quint64 sent, const QDateTime &at,
                   double monotonicAt);
    Q_INVOKABLE void resetVPNStatistics();

    // Detail consumers: a view stores its module set while it is visible (an empty set
    // removes it), which also starts sampling and a detail snapshot when none runs.
    void setDetailConsumer(const QUuid &id, const QSet<MonitorModule> &modules);
    Q_INVOKABLE void setDetailConsumer(const QString &id, const QStringList &moduleNames);
    void removeDetailConsumer(const QUuid &id);
    Q_INVOKABLE void removeDetailConsumer(const QString &id);
    void updateDetailSampling();
    bool isDetailTaskRunning() const { return m_detailRunning; }
    QSet<MonitorModule> requestedModules() const;

    // The application is quitting: stops sampling and detail work, saves the VPN totals.
    void handleTermination();

    const VolumeInfo &storage() const { return m_storage; }
    qint64 storageTotal() const { return m_storage.total; }
    qint64 storageAvailable() const { return m_storage.available; }
    double storageUsedFraction() const { return m_storage.usedShare(); }
    const MemoryUsage &memory() const { return m_memory; }
    qint64 memoryTotal() const { return m_memory.total; }
    qint64 memoryAvailable() const { return m_memory.available; }
    std::optional<double> cpuIdle() const { return m_cpuIdle; }
    double cpuUsage() const { return m_cpuIdle ? 1.0 - *m_cpuIdle : 0.0; }
    double downloadRate() const { return m_downloadRate; }
    double uploadRate() const { return m_uploadRate; }
    std::optional<QDateTime> lastUpdated() const { return m_lastUpdated; }
    bool isDiskLow() const { return m_isDiskLow; }
    const VPNMetrics &vpn() const { return m_vpn; }
    bool vpnConnected() const { return m_vpn.connected; }
    QStringList vpnInterfaces() const { return m_vpn.interfaces; }
    double vpnDownloadRate() const { return m_vpn.downloadRate; }
    double vpnUploadRate() const { return m_vpn.uploadRate; }
    std::optional<double> powerDraw() const { return m_powerDraw; }
    // What the draw measures: the system battery's discharge is the whole machine, the
    // RAPL counter only the processor package.
    enum class PowerSource { none, battery, package };
    PowerSource powerSource() const { return m_powerSource; }
    QString powerSourceName() const;
    std::optional<double> cpuTemperature() const { return m_cpuTemperature; }
    const QList<MonitorHistoryPoint> &history() const { return m_history; }
    const std::optional<MonitorDetailsSnapshot> &details() const { return m_details; }
    const QList<ProcessUsage> &processUsage() const { return m_processUsage; }
    std::optional<double> diskReadRate() const { return m_diskReadRate; }
    std::optional<double> diskWriteRate() const { return m_diskWriteRate; }
    quint64 networkReceived() const { return m_networkReceived; }
    quint64 networkSent() const { return m_networkSent; }
    bool networkAvailable() const { return m_networkAvailable; }
    const VPNStatistics &vpnStatistics() const { return m_vpnStatistics; }

    // Adds a point and keeps the last 60 seconds, at most 61 points.
    void appendHistory(const MonitorHistoryPoint &point);

signals:
    void storageChanged();
    void memoryChanged();
    void cpuIdleChanged();
    void downloadRateChanged();
    void uploadRateChanged();
    void lastUpdatedChanged();
    void isDiskLowChanged();
    void vpnChanged();
    void powerDrawChanged();
    void cpuTemperatureChanged();
    void historyChanged();
    void detailsChanged();
    void processUsageChanged();
    void diskReadRateChanged();
    void diskWriteRateChanged();
    void networkReceivedChanged();
    void networkSentChanged();
    void networkAvailableChanged();
    void samplingChanged();

private:
    struct Counters
    {
        quint64 received = 0;
        quint64 sent = 0;
        double time = 0; // monotonic seconds
    };

    double monotonicNow() const;
    VolumeInfo readVolume() const;
    QDateTime wallNow() const;
    void scheduleNext();
    SystemMetrics::VPNSample takeVPNSample();
    void refreshNetworkManagerStatus();
    void applyDetails(const MonitorDetailsSnapshot &snapshot);
    void cancelDetailTask();

    static QVariant optionalValue(const std::optional<double> &value);
    QVariant cpuIdleValue() const { return optionalValue(m_cpuIdle); }
    QVariant lastUpdatedValue() const { return m_lastUpdated ? QVariant(*m_lastUpdated) : QVariant(); }
    double vpnReceivedValue() const { return double(m_vpn.received); }
    double vpnSentValue() const { return double(m_vpn.sent); }
    QVariant vpnStartedAtValue() const { return m_vpn.startedAt ? QVariant(*m_vpn.startedAt) : QVariant(); }
    QVariant powerDrawValue() const { return optionalValue(m_powerDraw); }
    QVariant cpuTemperatureValue() const { return optionalValue(m_cpuTemperature); }
    QVariant diskReadRateValue() const { return optionalValue(m_diskReadRate); }
    QVariant diskWriteRateValue() const { return optionalValue(m_diskWriteRate); }
    double networkReceivedValue() const { return double(m_networkReceived); }
    double networkSentValue() const { return double(m_networkSent); }

    Environment m_env;
    UserDefaults &m_vpnDefaults;
    std::unique_ptr<UserNotificationCenter> m_ownNotifications;
    SensorReader m_sensors;
    QTimer m_timer;
    bool m_sampling = false;

    // Published.
    VolumeInfo m_storage;
    MemoryUsage m_memory;
    std::optional<double> m_cpuIdle;
    double m_downloadRate = 0;
    double m_uploadRate = 0;
    std::optional<QDateTime> m_lastUpdated;
    bool m_isDiskLow = false;
    VPNMetrics m_vpn;
    std::optional<double> m_powerDraw;
    PowerSource m_powerSource = PowerSource::none;
    std::optional<double> m_cpuTemperature;
    QList<MonitorHistoryPoint> m_history;
    std::optional<MonitorDetailsSnapshot> m_details;
    QList<ProcessUsage> m_processUsage;
    std::optional<double> m_diskReadRate;
    std::optional<double> m_diskWriteRate;
    quint64 m_networkReceived = 0;
    quint64 m_networkSent = 0;
    bool m_networkAvailable = false;

    // Other state.
    QHash<QUuid, QSet<MonitorModule>> m_detailConsumers;
    bool m_detailRunning = false;
    // The last detail snapshot handed to the pool; waited for at tear-down, since its sampler
    // may read what the model's creator owns.
    QFuture<MonitorDetailsSnapshot> m_detailTask;
    quint64 m_detailGeneration = 0;
    std::optional<MonitorDetailsSnapshot> m_previousDetails;
    std::optional<CPUSample> m_previousCPU;
    std::optional<Counters> m_previousNetwork;
    std::optional<Counters> m_previousVPN;
    VPNStatistics m_vpnStatistics;
    std::optional<double> m_lastVPNSave; // monotonic; none: the distant past
    bool m_networkManagerConnected = false;
    std::optional<double> m_networkManagerCheckedAt;
    bool m_networkManagerCheckRunning = false;
    bool m_diskAlertEnabled = false;
    qint64 m_diskAlertThresholdBytes = 0;
    DiskAlertNotifier m_diskNotifier;
};
