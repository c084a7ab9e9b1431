/*
 * Samples disk, memory, CPU, network, power and VPN readings on a repeating timer and publishes
 * them through change signals. start() takes the baselines, and each later sample() turns counter
 * differences into rates and adds a history point. Slower work, the NetworkManager check and the
 * process and disk details, runs in the background and reports back through callbacks. Details are
 * gathered only while at least one consumer has asked for modules. VPN totals are kept in the user
 * defaults, saved at intervals, on disconnect, on reset and on quitting.
 */
#include "ViewModels/MonitorModel.h"

#include "Platform/Gui/DesktopNotifications.h"

#include "Foundation/Background.h"
#include "Foundation/EnumText.h"
#include "Foundation/Saturating.h"
#include "Platform/UserDefaults.h"
#include "Services/MonitorDetailSampler.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

constexpr double rateInterval = 0.2;         // seconds; closer readings give no rate
constexpr double vpnSaveInterval = 5.0;      // seconds between saves while connected
constexpr double commandCheckInterval = 5.0; // seconds between NetworkManager checks
constexpr double detailInterval = 3.0;       // seconds of uptime between detail snapshots
constexpr double historySpan = 60.0;
// A point exactly 60 seconds old is kept, so one point a second makes 61, counting both ends.
constexpr qsizetype historyLimit = 61;

// A counter that went down (an interface re-created, a counter reset) counts as no traffic.
quint64 increase(quint64 previous, quint64 current)
{
    return current >= previous ? current - previous : 0;
}

} // namespace

// The model creates its own DesktopNotifications only if the environment brings none. Members are
// initialised in their order of declaration, so m_env has to be declared before the members that
// read it here.
MonitorModel::MonitorModel(UserDefaults &defaults, Environment environment, QObject *parent)
    : QObject(parent),
      m_env(std::move(environment)),
      m_vpnDefaults(defaults),
      m_ownNotifications(m_env.notifications ? nullptr : std::make_unique<DesktopNotifications>()),
      m_sensors(m_env.sources.sysRoot),
      m_diskNotifier(m_env.notifications ? m_env.notifications : m_ownNotifications.get())
{
    // Volume and stored VPN totals are read at once, so both have values before start() is called.
    m_storage = readVolume();
    m_vpnStatistics = VPNStatistics::load(m_vpnDefaults, wallNow());
    // Single shot, armed again after each step: the next period begins when a step has ended, so a
    // slow step cannot pile up timeouts.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        sample();
        scheduleNext();
    });
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &MonitorModel::handleTermination);
}

MonitorModel::~MonitorModel()
{
    // Blocks until the most recently started detail snapshot has ended.
    m_detailTask.waitForFinished();
}

double MonitorModel::monotonicNow() const
{
    if (m_env.monotonic)
        return m_env.monotonic();
    using namespace std::chrono;
    // Elapsed times use the steady clock, because a change of the system time would distort rates
    // and intervals. The wall clock serves for dates.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

VolumeInfo MonitorModel::readVolume() const
{
    return m_env.volumeInfo ? m_env.volumeInfo() : SystemMetrics::volumeInfo(m_env.sources);
}

QDateTime MonitorModel::wallNow() const
{
    return m_env.now ? m_env.now() : QDateTime::currentDateTimeUtc();
}

QVariant MonitorModel::optionalValue(const std::optional<double> &value)
{
    // An absent value becomes an invalid QVariant, which QML sees as undefined and can tell from a
    // real 0.
    return value ? QVariant(*value) : QVariant();
}

void MonitorModel::scheduleNext()
{
    // Once handleTermination() has cleared m_sampling, a step that is still finishing cannot arm
    // the timer again.
    if (m_sampling)
        m_timer.start(m_env.periodMs);
}

void MonitorModel::start()
{
    // Repeated calls do nothing while sampling, and a preview environment never starts. The
    // readings below are baselines and first values; rates need a second reading, one period
    // later.
    if (m_sampling || m_env.preview)
        return;
    m_previousCPU = SystemMetrics::cpuSample(m_env.sources);
    const double now = monotonicNow();
    if (const auto totals = SystemMetrics::networkCounters(m_env.sources))
        m_previousNetwork = Counters{totals->received, totals->sent, now};
    else
        m_previousNetwork.reset();
    m_networkAvailable = m_previousNetwork.has_value();
    emit networkAvailableChanged();
    // The energy counter's first reading is the power baseline.
    m_sensors.sample(now);
    m_memory = SystemMetrics::memoryUsage(m_env.sources);
    emit memoryChanged();
    m_storage = readVolume();
    emit storageChanged();
    const SystemMetrics::VPNSample vpn = takeVPNSample();
    // The same counters serve as baseline and as reading, so the increase is zero and bytes that
    // passed before the start are not added to the totals.
    m_previousVPN = Counters{vpn.received, vpn.sent, monotonicNow()};
    updateVPN(vpn.connected, vpn.interfaces, vpn.received, vpn.sent, wallNow(), monotonicNow());
    // Has to be set before scheduleNext(), which arms the timer only while sampling.
    m_sampling = true;
    emit samplingChanged();
    scheduleNext();
}

SystemMetrics::VPNSample MonitorModel::takeVPNSample()
{
    // The sample gets the last known NetworkManager answer and says whether it needed it; only
    // then is a newer one requested, for a later step.
    SystemMetrics::VPNSample vpn = SystemMetrics::vpnSample(m_env.sources, m_networkManagerConnected);
    if (vpn.askedNetworkManager)
        refreshNetworkManagerStatus();
    return vpn;
}

// NetworkManager's answer is kept for 5 seconds; a new one is fetched on the pool, and the
// step that asked uses the last answer (not connected before the first).
void MonitorModel::refreshNetworkManagerStatus()
{
    // Lets one check run at a time, however often sampling asks.
    if (m_networkManagerCheckRunning)
        return;
    const double now = monotonicNow();
    if (m_networkManagerCheckedAt && now - *m_networkManagerCheckedAt < commandCheckInterval)
        return;
    m_networkManagerCheckRunning = true;
    std::function<bool()> check = m_env.networkManagerCheck;
    // The sources are captured by copy, so the check does not read the model while it runs in the
    // background.
    if (!check)
        check = [sources = m_env.sources] { return SystemMetrics::networkManagerVPNConnected(sources); };
    Background::runInBackground(this, std::move(check), [this](bool connected) {
        m_networkManagerCheckRunning = false;
        m_networkManagerConnected = connected;
        // The waiting time counts from the arrival of the answer, not from the request, so a slow
        // check is not repeated at once.
        m_networkManagerCheckedAt = monotonicNow();
    });
}

// One step of the timer. The order matters: the history point near the end uses the CPU, memory
// and network values set before it, and the update time is announced last, when the other readings
// of the step are in place.
void MonitorModel::sample()
{
    // Volume and the low-disk state.
    m_storage = readVolume();
    emit storageChanged();
    updateDiskLowState();

    m_memory = SystemMetrics::memoryUsage(m_env.sources);
    emit memoryChanged();

    // CPU: a stalled or reset counter keeps the last load and moves the baseline.
    if (const auto cpu = SystemMetrics::cpuSample(m_env.sources)) {
        if (m_previousCPU && m_previousCPU->total < cpu->total && cpu->idle >= m_previousCPU->idle) {
            // Idle share of the time since the last reading: 300 idle ticks out of 400 give 0.75,
            // which the history shows as a load of 0.25. The check that the total has grown also
            // rules out a division by zero.
            const double ratio = double(cpu->idle - m_previousCPU->idle) / double(cpu->total - m_previousCPU->total);
            m_cpuIdle = std::isnan(ratio) ? 0.0 : std::clamp(ratio, 0.0, 1.0);
            emit cpuIdleChanged();
        }
        m_previousCPU = cpu;
    }

    // Physical interfaces.
    if (const auto totals = SystemMetrics::networkCounters(m_env.sources)) {
        m_networkAvailable = true;
        const double now = monotonicNow();
        if (m_previousNetwork && now - m_previousNetwork->time > rateInterval) {
            const double elapsed = now - m_previousNetwork->time;
            const quint64 received = increase(m_previousNetwork->received, totals->received);
            const quint64 sent = increase(m_previousNetwork->sent, totals->sent);
            m_networkReceived += received; // wraps at 2^64
            m_networkSent += sent;
            // 3,000,000 bytes received in 2 seconds give 1,500,000 bytes per second.
            m_downloadRate = double(received) / elapsed;
            m_uploadRate = double(sent) / elapsed;
            emit networkReceivedChanged();
            emit networkSentChanged();
            emit downloadRateChanged();
            emit uploadRateChanged();
        }
        m_previousNetwork = Counters{totals->received, totals->sent, now};
    } else {
        m_networkAvailable = false;
        // Without a baseline, the first reading after an outage only sets a new one. The whole
        // counter would otherwise count as traffic of a single step.
        m_previousNetwork.reset();
        m_downloadRate = 0;
        m_uploadRate = 0;
        emit downloadRateChanged();
        emit uploadRateChanged();
    }
    emit networkAvailableChanged();

    // Power and temperature: the battery's discharge is the whole machine's draw; else the
    // processor package's.
    const SensorReader::Reading sensors = m_sensors.sample(monotonicNow());
    const std::optional<double> telemetry = SystemMetrics::powerTelemetryWatts(m_env.sources);
    m_powerDraw = telemetry ? telemetry : sensors.power;
    // Tests in the same order as the line above, so that the named source is the one the figure
    // came from; change both together.
    m_powerSource = telemetry ? PowerSource::battery : sensors.power ? PowerSource::package : PowerSource::none;
    m_cpuTemperature = sensors.temperature;
    emit powerDrawChanged();
    emit cpuTemperatureChanged();

    const SystemMetrics::VPNSample vpn = takeVPNSample();
    updateVPN(vpn.connected, vpn.interfaces, vpn.received, vpn.sent, wallNow(), monotonicNow());

    MonitorHistoryPoint point;
    point.date = wallNow();
    point.time = monotonicNow();
    // Values without a reading are left out of the point; the CPU load is missing until two usable
    // readings exist.
    if (m_cpuIdle)
        point.cpu = 1.0 - *m_cpuIdle;
    // 16 GB in total with 6 GB available gives 0.625. A total of 0 is skipped to avoid dividing by
    // it, and more available than total counts as 0 used.
    if (m_memory.total > 0)
        point.memory = double(std::max<qint64>(0, m_memory.total - m_memory.available)) / double(m_memory.total);
    if (m_networkAvailable) {
        point.download = m_downloadRate;
        point.upload = m_uploadRate;
    }
    appendHistory(point);

    // Until a first snapshot has arrived, each step tries. updateDetailSampling() itself returns
    // if nobody asked for details or a snapshot is still running.
    if (!m_previousDetails || SystemMetrics::uptime(m_env.sources) - m_previousDetails->sampledAt >= detailInterval)
        updateDetailSampling();

    m_lastUpdated = point.date;
    emit lastUpdatedChanged();
}

void MonitorModel::appendHistory(const MonitorHistoryPoint &point)
{
    m_history.append(point);
    // Finds the first point within the last 60 seconds and drops those before it, which relies on
    // points being in order of time. The new point has age 0 and always qualifies, so the history
    // never ends up empty.
    const auto old = std::find_if(m_history.begin(), m_history.end(),
                                  [&](const MonitorHistoryPoint &p) { return !(point.time - p.time > historySpan); });
    m_history.erase(m_history.begin(), old);
    // The limit matters for short periods: at two points a second, 60 seconds would hold 121, and
    // the oldest 60 are removed.
    if (m_history.size() > historyLimit)
        m_history.remove(0, m_history.size() - historyLimit);
    emit historyChanged();
}

void MonitorModel::updateDiskLowState()
{
    // A threshold of 0 or less turns the alert off, and free space equal to the threshold is not
    // yet low.
    const bool low =
        m_diskAlertEnabled && m_diskAlertThresholdBytes > 0 && m_storage.available < m_diskAlertThresholdBytes;
    if (low != m_isDiskLow) {
        m_isDiskLow = low;
        emit isDiskLowChanged();
    }
    // The notifier hears the state on each call, whereas the signal above is sent only on a
    // change.
    m_diskNotifier.update(low);
}

qint64 MonitorModel::thresholdBytes(qint64 thresholdGB)
{
    // Decimal gigabytes: 20 becomes 20,000,000,000 bytes. The product saturates, so a huge
    // threshold stays at the limit and does not overflow into a negative number, which would turn
    // the alert off.
    return saturatingMul(thresholdGB, 1'000'000'000);
}

void MonitorModel::applyDiskAlertSettings(bool enabled, qint64 thresholdGB)
{
    m_diskAlertEnabled = enabled;
    m_diskAlertThresholdBytes = thresholdBytes(thresholdGB);
    // Judges the last volume reading by the new settings right away, without waiting for the next
    // step.
    updateDiskLowState();
}

// Adds the traffic since the last step to the stored totals while connected, and publishes totals
// and rates together. The first connected step after a break has no baseline, so it reports rates
// of 0 and adds nothing.
void MonitorModel::updateVPN(bool connected, const QStringList &interfaces, quint64 received, quint64 sent,
                             const QDateTime &at, double monotonicAt)
{
    double downloadRate = 0;
    double uploadRate = 0;
    if (connected) {
        m_vpnStatistics.markStarted(at);
        if (m_previousVPN && monotonicAt - m_previousVPN->time > rateInterval) {
            const double elapsed = monotonicAt - m_previousVPN->time;
            const quint64 receivedDelta = increase(m_previousVPN->received, received);
            const quint64 sentDelta = increase(m_previousVPN->sent, sent);
            if (receivedDelta > 0 || sentDelta > 0)
                m_vpnStatistics.add(receivedDelta, sentDelta, at);
            downloadRate = double(receivedDelta) / elapsed;
            uploadRate = double(sentDelta) / elapsed;
        }
        m_previousVPN = Counters{received, sent, monotonicAt};
        // The first connected step saves at once, as there is no earlier save; after that more
        // than 5 seconds must pass, which spares a write on every step.
        if (!m_lastVPNSave || monotonicAt - *m_lastVPNSave > vpnSaveInterval) {
            m_vpnStatistics.save(m_vpnDefaults);
            m_lastVPNSave = monotonicAt;
        }
    } else {
        // Read before the reset, so only the first step after a disconnect saves, not every step
        // without a connection. The reset makes the next connection start from a new baseline.
        const bool wasTracking = m_previousVPN.has_value();
        m_previousVPN.reset();
        if (wasTracking) {
            m_vpnStatistics.save(m_vpnDefaults);
            m_lastVPNSave = monotonicAt;
        }
    }
    m_vpn = VPNMetrics{connected,    interfaces, m_vpnStatistics.received, m_vpnStatistics.sent,
                       downloadRate, uploadRate, m_vpnStatistics.startedAt};
    emit vpnChanged();
}

void MonitorModel::resetVPNStatistics()
{
    const QDateTime now = wallNow();
    m_vpnStatistics = VPNStatistics{0, 0, now, now};
    // Saved at once, so the reset holds even if the program ends before the next regular save.
    m_vpnStatistics.save(m_vpnDefaults);
    m_lastVPNSave = monotonicNow();
    const SystemMetrics::VPNSample vpn = takeVPNSample();
    // A fresh baseline keeps bytes from before the reset out of the next increase.
    m_previousVPN = Counters{vpn.received, vpn.sent, monotonicNow()};
    m_vpn = VPNMetrics{vpn.connected, vpn.interfaces, 0, 0, 0, 0, now};
    emit vpnChanged();
}

QSet<MonitorModule> MonitorModel::requestedModules() const
{
    QSet<MonitorModule> all;
    for (const QSet<MonitorModule> &modules : m_detailConsumers)
        all.unite(modules);
    // The union over the consumers: one asking for storage and CPU and another for CPU and memory
    // lead to one snapshot of three modules.
    return all;
}

void MonitorModel::setDetailConsumer(const QUuid &id, const QSet<MonitorModule> &modules)
{
    // An empty set means the consumer needs nothing, and is treated as its removal.
    if (modules.isEmpty()) {
        removeDetailConsumer(id);
        return;
    }
    m_detailConsumers.insert(id, modules);
    // A consumer is enough to start the monitor; the call does nothing if it already samples. The
    // first snapshot is then requested without waiting for the timer.
    start();
    updateDetailSampling();
}

void MonitorModel::setDetailConsumer(const QString &id, const QStringList &moduleNames)
{
    QSet<MonitorModule> modules;
    for (const QString &name : moduleNames)
        if (const auto module = fromRawValue<MonitorModule>(name))
            modules.insert(*module);
    setDetailConsumer(QUuid::fromString(id), modules);
}

void MonitorModel::removeDetailConsumer(const QUuid &id)
{
    m_detailConsumers.remove(id);
    // When the last consumer leaves, the baseline goes too, so a later consumer does not get rates
    // averaged over the pause.
    if (m_detailConsumers.isEmpty()) {
        cancelDetailTask();
        m_previousDetails.reset();
    }
}

void MonitorModel::removeDetailConsumer(const QString &id)
{
    removeDetailConsumer(QUuid::fromString(id));
}

void MonitorModel::cancelDetailTask()
{
    // The running snapshot is read to its end and then dropped.
    m_detailRunning = false;
    // The new number makes the running snapshot stale, and its callback then discards the result.
    ++m_detailGeneration;
}

void MonitorModel::updateDetailSampling()
{
    // The modules are fixed when the snapshot starts. A consumer that joins during a run is served
    // by a later one.
    const QSet<MonitorModule> modules = requestedModules();
    if (modules.isEmpty() || m_detailRunning)
        return;
    m_detailRunning = true;
    const quint64 generation = ++m_detailGeneration;
    std::function<MonitorDetailsSnapshot(const QSet<MonitorModule> &)> sampler = m_env.detailSampler;
    if (!sampler)
        sampler = [sources = m_env.sources](const QSet<MonitorModule> &set) {
            return monitorDetailSample(set, sources);
        };
    m_detailTask = Background::runInBackground(
        this, [sampler = std::move(sampler), modules] { return sampler(modules); },
        [this, generation](const MonitorDetailsSnapshot &snapshot) {
            // If run 4 is cancelled, the number becomes 5 and a new run takes 6. The late result
            // of run 4 no longer matches, so it is dropped and leaves the running flag of run 6
            // alone.
            if (generation != m_detailGeneration || !m_detailRunning)
                return;
            applyDetails(snapshot);
            m_detailRunning = false;
        });
}

void MonitorModel::applyDetails(const MonitorDetailsSnapshot &snapshot)
{
    const QList<ProcessReading> current = snapshot.processes.value_or(QList<ProcessReading>());
    if (!m_previousDetails) {
        // A first snapshot has nothing to compare with, so processes are listed against an empty
        // list and disk rates stay unset.
        m_processUsage = ProcessUsage::rows(current, {}, 0);
        m_diskReadRate.reset();
        m_diskWriteRate.reset();
    } else {
        const MonitorDetailsSnapshot &previous = *m_previousDetails;
        const double elapsed = snapshot.sampledAt - previous.sampledAt;
        m_processUsage = ProcessUsage::rows(current, previous.processes.value_or(QList<ProcessReading>()), elapsed);
        m_diskReadRate.reset();
        m_diskWriteRate.reset();
        // Counters are compared only for the same disk, since those of another disk would give a
        // meaningless difference.
        if (snapshot.disk && previous.disk && snapshot.disk->identity == previous.disk->identity) {
            const bool usable = std::isfinite(elapsed) && elapsed > 0;
            // Reads and writes are judged separately, so a counter that fell leaves just its own
            // rate unset, not 0. 12,000,000 more bytes in 3 seconds give 4,000,000 bytes per
            // second.
            if (usable && snapshot.disk->read >= previous.disk->read)
                m_diskReadRate = double(snapshot.disk->read - previous.disk->read) / elapsed;
            if (usable && snapshot.disk->written >= previous.disk->written)
                m_diskWriteRate = double(snapshot.disk->written - previous.disk->written) / elapsed;
        }
    }
    emit processUsageChanged();
    emit diskReadRateChanged();
    emit diskWriteRateChanged();
    // Stored only now, because the rates above are worked out against the old snapshot.
    m_previousDetails = snapshot;
    m_details = snapshot;
    emit detailsChanged();
}

QString MonitorModel::powerSourceName() const
{
    switch (m_powerSource) {
    case PowerSource::battery:
        return QStringLiteral("battery");
    case PowerSource::package:
        return QStringLiteral("package");
    case PowerSource::none:
        break;
    }
    // No power source gives an empty name.
    return {};
}

// Runs when the application is about to quit: stops the timer, makes a running snapshot stale and
// saves the VPN totals, since the last regular save may be some seconds old.
void MonitorModel::handleTermination()
{
    m_timer.stop();
    if (m_sampling) {
        m_sampling = false;
        emit samplingChanged();
    }
    cancelDetailTask();
    m_previousDetails.reset();
    m_vpnStatistics.save(m_vpnDefaults);
}
