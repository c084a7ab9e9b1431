#pragma once

#include "Models/MonitorEnums.h"
#include "Models/MonitorHistoryFeed.h"
#include "Models/MonitorRecords.h"
#include "Models/MonitorTrend.h"
#include "Services/SystemMonitorApp.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUuid>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class MonitorModel;

// Texts and rows of the extra monitor modules (trend, memory details, busiest processes,
// disk activity, battery, network details, system summary) for one modules view, and that
// view's registration as a detail consumer of the monitor.
//
// The view reports its window's visibility in `windowVisible`: while it is true and
// `modules` is not empty the presenter keeps its module set registered with the monitor
// (which samples details only while someone is registered); otherwise, and when the
// presenter goes away, the registration is removed. Rows are lists of maps, at most a few
// entries each. Three groups change apart, each at most once per turn of the event loop and
// only while the window is visible: the detail rows (`changed`, about every 3 s), the trend
// (`historyUpdated`) and the network totals (`totalsUpdated`, both every second). Each group
// reads the monitor once in its update and is shown from that reading until the next one.
class MonitorModulesPresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(MonitorModel *monitor READ monitor WRITE setMonitor NOTIFY monitorChanged)
    // Raw values of the modules the view was asked to show (metric modules included).
    Q_PROPERTY(QStringList modules READ modules WRITE setModules NOTIFY modulesChanged)
    Q_PROPERTY(bool windowVisible READ windowVisible WRITE setWindowVisible NOTIFY windowVisibleChanged)
    // "cpu", "memory" or "network".
    Q_PROPERTY(QString trend READ trend WRITE setTrend NOTIFY trendChanged)
    Q_PROPERTY(bool sortByMemory READ sortByMemory WRITE setSortByMemory NOTIFY sortByMemoryChanged)

    Q_PROPERTY(QString consumerId READ consumerId CONSTANT)
    // The extra modules to draw, in declaration order.
    Q_PROPERTY(QStringList displayedModules READ displayedModules NOTIFY modulesChanged)

    Q_PROPERTY(QString detailUnavailableText READ detailUnavailableText NOTIFY changed)
    // Rows are maps {label, value}.
    Q_PROPERTY(QVariantList memoryRows READ memoryRows NOTIFY changed)
    // Maps {pid, name, pidText, value}; at most five.
    Q_PROPERTY(QVariantList processRows READ processRows NOTIFY changed)
    Q_PROPERTY(QVariantList diskRows READ diskRows NOTIFY changed)
    // False: the whole battery body is detailUnavailableText.
    Q_PROPERTY(bool batteryKnown READ batteryKnown NOTIFY changed)
    Q_PROPERTY(bool hasBattery READ hasBattery NOTIFY changed)
    Q_PROPERTY(QVariantList batteryRows READ batteryRows NOTIFY changed)
    // False: the interface list is detailUnavailableText.
    Q_PROPERTY(bool interfacesKnown READ interfacesKnown NOTIFY changed)
    // Maps {name, addresses} (the addresses one per line).
    Q_PROPERTY(QVariantList interfaceRows READ interfaceRows NOTIFY changed)
    Q_PROPERTY(QVariantList networkTotalRows READ networkTotalRows NOTIFY totalsUpdated)
    Q_PROPERTY(QVariantList systemRows READ systemRows NOTIFY changed)

    Q_PROPERTY(bool hasHistory READ hasHistory NOTIFY historyUpdated)
    // The history for the chart, updated with historyUpdated; the feed stays while the
    // presenter lives.
    Q_PROPERTY(MonitorHistoryFeed *historyFeed READ historyFeed CONSTANT)
    Q_PROPERTY(QString trendCurrentText READ trendCurrentText NOTIFY historyUpdated)
    Q_PROPERTY(QString trendPeakText READ trendPeakText NOTIFY historyUpdated)
    // Whether the desktop's system monitor is installed (looked up once; never in a
    // preview run), for the processes module's button.
    Q_PROPERTY(bool hasSystemMonitor READ hasSystemMonitor CONSTANT)

public:
    explicit MonitorModulesPresenter(QObject *parent = nullptr);
    ~MonitorModulesPresenter() override;

    MonitorModel *monitor() const { return m_monitor; }
    void setMonitor(MonitorModel *monitor);
    QStringList modules() const { return m_moduleNames; }
    void setModules(const QStringList &modules);
    bool windowVisible() const { return m_windowVisible; }
    void setWindowVisible(bool visible);
    QString trend() const { return rawValue(m_trend); }
    void setTrend(const QString &trend);
    bool sortByMemory() const { return m_sortByMemory; }
    void setSortByMemory(bool byMemory);
    QString consumerId() const { return m_consumer.toString(QUuid::WithoutBraces); }
    QUuid consumer() const { return m_consumer; }

    // The operating-system name and version (the machine's by default; tests set one).
    void setSystemVersion(const QString &version) { m_systemVersion = version; }

    // The extra modules among `modules`, in declaration order.
    static QList<MonitorModule> displayedModules(const QSet<MonitorModule> &modules);
    QStringList displayedModules() const;

    // The five busiest processes: by resident memory, or by CPU share with missing shares
    // last; ties keep the given order.
    static QList<ProcessUsage> topProcesses(const QList<ProcessUsage> &usage, bool byMemory);
    // "3天 4小时 5分钟": days, hours and minutes, zero units left out.
    static QString uptimeText(double seconds);
    static QString thermalText(const std::optional<int> &state, const QString &unavailable);
    // "—" without a value, else the series value of the last point / the largest one.
    static QString trendCurrentText(const QList<MonitorHistoryPoint> &history, MonitorTrend trend);
    static QString trendPeakText(const QList<MonitorHistoryPoint> &history, MonitorTrend trend);

    QString detailUnavailableText() const;
    QVariantList memoryRows() const;
    QVariantList processRows() const;
    QVariantList diskRows() const;
    bool batteryKnown() const;
    bool hasBattery() const;
    QVariantList batteryRows() const;
    bool interfacesKnown() const;
    QVariantList interfaceRows() const;
    QVariantList networkTotalRows() const;
    QVariantList systemRows() const;
    bool hasHistory() const;
    MonitorHistoryFeed *historyFeed() { return &m_historyFeed; }
    QString trendCurrentText() const;
    QString trendPeakText() const;

    bool hasSystemMonitor() const;
    // Opens the installed system monitor, detached; does nothing without one.
    Q_INVOKABLE void openSystemMonitor();
    // Where the system monitor is looked for and how it is started (tests never start one).
    using SystemMonitorFinder = std::function<std::optional<SystemMonitorApp::Entry>()>;
    void setSystemMonitorAccess(SystemMonitorFinder find, SystemMonitorApp::Launcher launch);

signals:
    void monitorChanged();
    void modulesChanged();
    void windowVisibleChanged();
    void trendChanged();
    void sortByMemoryChanged();
    void changed();
    void historyUpdated();
    void totalsUpdated();

private:
    enum Part { detailPart = 1, historyPart = 2, totalsPart = 4 };

    void updateDetailConsumer(bool visible);
    void scheduleChanged(int parts);
    void emitParts(int parts);
    QString memoryByteText(const std::optional<qint64> &bytes) const;

    // The monitor's values as of each group's last update (the trend's are the feed's points).
    struct Details
    {
        std::optional<MonitorDetailsSnapshot> snapshot;
        QList<ProcessUsage> processUsage;
        std::optional<double> diskReadRate;
        std::optional<double> diskWriteRate;
    };
    struct Totals
    {
        quint64 received = 0;
        quint64 sent = 0;
    };

    QPointer<MonitorModel> m_monitor;
    QList<QMetaObject::Connection> m_connections;
    QStringList m_moduleNames;
    QSet<MonitorModule> m_modules;
    const QUuid m_consumer = QUuid::createUuid();
    bool m_windowVisible = false;
    MonitorTrend m_trend = MonitorTrend::cpu;
    bool m_sortByMemory = false;
    int m_pendingParts = 0;
    Details m_details;
    Totals m_totals;
    QString m_systemVersion;
    SystemMonitorFinder m_findSystemMonitor;
    SystemMonitorApp::Launcher m_launch;
    mutable std::optional<std::optional<SystemMonitorApp::Entry>> m_systemMonitor;
    MonitorHistoryFeed m_historyFeed;
};
