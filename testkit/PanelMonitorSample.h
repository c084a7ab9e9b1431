#pragma once

#include "Platform/UserDefaults.h"
#include "ViewModels/MonitorModel.h"

#include <QObject>
#include <QTemporaryDir>
#include <QtQml/qqmlregistration.h>

#include <memory>

// A monitor with fixed readings for pictures and panel tests: a fixture /proc and /sys in a
// temporary folder, sampled twice one (fake) second apart. Set the readings, then call
// fill(); `monitor` then holds them and never samples on its own.
//
//   PanelMonitorSample { id: sample; cpuIdle: 0.62; Component.onCompleted: fill() }
//   PanelCardsMetrics { monitor: sample.monitor }
//
// A negative temperature or power stands for no reading.
class PanelMonitorSample : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(MonitorModel *monitor READ monitor CONSTANT)
    Q_PROPERTY(double cpuIdle MEMBER m_cpuIdle NOTIFY changed)
    Q_PROPERTY(bool hasCPU MEMBER m_hasCPU NOTIFY changed)
    Q_PROPERTY(double temperature MEMBER m_temperature NOTIFY changed)
    Q_PROPERTY(double power MEMBER m_power NOTIFY changed)
    Q_PROPERTY(double memoryTotal MEMBER m_memoryTotal NOTIFY changed)
    Q_PROPERTY(double memoryAvailable MEMBER m_memoryAvailable NOTIFY changed)
    Q_PROPERTY(double storageTotal MEMBER m_storageTotal NOTIFY changed)
    Q_PROPERTY(double storageAvailable MEMBER m_storageAvailable NOTIFY changed)
    // Free blocks, the root reserve included; negative when unknown.
    Q_PROPERTY(double storageFree MEMBER m_storageFree NOTIFY changed)
    Q_PROPERTY(double downloadRate MEMBER m_downloadRate NOTIFY changed)
    Q_PROPERTY(double uploadRate MEMBER m_uploadRate NOTIFY changed)
    Q_PROPERTY(bool vpnConnected MEMBER m_vpnConnected NOTIFY changed)
    Q_PROPERTY(double vpnReceived MEMBER m_vpnReceived NOTIFY changed)
    Q_PROPERTY(double vpnSent MEMBER m_vpnSent NOTIFY changed)
    // The low-disk alert threshold in decimal gigabytes; 0 leaves the alert off.
    Q_PROPERTY(int diskAlertGB MEMBER m_diskAlertGB NOTIFY changed)

public:
    explicit PanelMonitorSample(QObject *parent = nullptr);
    ~PanelMonitorSample() override;

    MonitorModel *monitor() const { return m_monitor.get(); }

    // Writes the readings and samples; once per sample (later calls do nothing).
    Q_INVOKABLE bool fill();

signals:
    void changed();

private:
    void write(const QString &relative, const QByteArray &content) const;

    QTemporaryDir m_folder; // text path: fixture
    UserDefaults m_defaults;
    std::unique_ptr<MonitorModel> m_monitor;
    double m_clock = 100;
    QList<InterfaceAddress> m_addresses;
    bool m_filled = false;

    double m_cpuIdle = 0.62;
    bool m_hasCPU = true;
    double m_temperature = 64.5;
    double m_power = 18.4;
    double m_memoryTotal = 17'179'869'184.0;    // 16 GiB
    double m_memoryAvailable = 6'979'321'856.0; // 6.5 GiB
    double m_storageTotal = 494'384'795'648.0;
    double m_storageAvailable = 245'107'195'904.0;
    double m_storageFree = -1;
    double m_downloadRate = 1'240'000;
    double m_uploadRate = 238'000;
    bool m_vpnConnected = true;
    double m_vpnReceived = 3'450'000'000;
    double m_vpnSent = 412'000'000;
    int m_diskAlertGB = 0;
};
