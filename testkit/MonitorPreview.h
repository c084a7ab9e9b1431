#pragma once

#include "Models/AppSettings.h"
#include "Platform/UserDefaults.h"
#include "Platform/UserNotifications.h"
#include "ViewModels/MonitorModel.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QTemporaryDir>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <memory>

// A monitor over a fixture machine for pictures and page tests: /proc and /sys files in a
// temporary folder (a busy CPU, 16 GB of memory, a physical interface with traffic), a
// 500 GB volume, a fixed clock and a fixed detail snapshot (memory, processes, disk, a
// battery, two interfaces, the system summary). It never samples by itself: fill() runs
// the steps at once, one simulated second apart. Settings live in memory.
//
//   MonitorPreview { id: preview; Component.onCompleted: fill(60) }
//   MonitorView { monitor: preview.monitor; settings: preview.settings }
class MonitorPreview : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(MonitorModel *monitor READ monitor CONSTANT)
    Q_PROPERTY(AppSettings *settings READ settings CONSTANT)
    // How many detail snapshots were taken, and which modules are asked for right now.
    Q_PROPERTY(int detailSamples READ detailSamples NOTIFY detailSamplesChanged)
    Q_PROPERTY(QStringList requestedModules READ requestedModules NOTIFY detailSamplesChanged)
    // The snapshot has no battery part (as on most desktops).
    Q_PROPERTY(bool withoutBattery READ withoutBattery WRITE setWithoutBattery NOTIFY detailSamplesChanged)

public:
    explicit MonitorPreview(QObject *parent = nullptr);
    ~MonitorPreview() override;

    void classBegin() override { }
    void componentComplete() override { }

    MonitorModel *monitor() const { return m_monitor.get(); }
    AppSettings *settings() const { return m_settings.get(); }
    int detailSamples() const { return m_detailSamples.load(); }
    QStringList requestedModules() const;
    bool withoutBattery() const { return m_withoutBattery.load(); }
    void setWithoutBattery(bool without) { m_withoutBattery = without; }

    // Starts the monitor and runs `seconds` sampling steps with a varying load and traffic.
    Q_INVOKABLE void fill(int seconds = 60);
    // Takes two detail snapshots for every extra module under a consumer of its own, kept
    // until the preview goes, so that views show process shares and disk rates at once.
    // Returns false when the snapshots did not arrive in time.
    Q_INVOKABLE bool primeDetails();

signals:
    void detailSamplesChanged();

private:
    class SilentCenter : public UserNotificationCenter
    {
    public:
        void add(const UserNotification &) override { }
    };

    void write(const QString &relative, const QByteArray &content) const;
    void writeReadings(int second);
    MonitorDetailsSnapshot snapshot(int number) const;

    QTemporaryDir m_folder; // text path: fixture
    UserDefaults m_defaults;
    SilentCenter m_notifications;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<MonitorModel> m_monitor;
    double m_monotonic = 5000;
    QDateTime m_wall;
    int m_second = 0;
    quint64 m_busyTicks = 10'000;
    quint64 m_idleTicks = 40'000;
    quint64 m_received = 900'000'000;
    quint64 m_sent = 120'000'000;
    std::atomic<int> m_detailSamples{0};
    const QUuid m_consumer = QUuid::createUuid();
    std::atomic<bool> m_withoutBattery{false};
};
