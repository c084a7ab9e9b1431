// monitor_sampling [ROUNDS]
//
// CPU time of the system monitor's work on this machine: one once-a-second sampling step
// (MonitorModel::sample on the live /proc and /sys, without the detail snapshot) and one
// detail snapshot with every extra module requested (process list, memory breakdown, disk
// counters, battery, addresses, processor name, thermal state). Prints the median and the
// 90th percentile of the calling thread's CPU time and of the wall time over ROUNDS
// (default 200) rounds after a warm-up. Targets: a step under 1 ms, a snapshot under 5 ms.

#include "Platform/UserDefaults.h"
#include "Platform/UserNotifications.h"
#include "Services/MonitorDetailSampler.h"
#include "ViewModels/MonitorModel.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

double clockSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

class Silent : public UserNotificationCenter
{
public:
    void add(const UserNotification &) override { }
};

void measure(const char *label, int rounds, const std::function<void()> &work)
{
    for (int i = 0; i < 10; ++i)
        work();
    std::vector<double> cpu, wall;
    for (int i = 0; i < rounds; ++i) {
        const double c0 = clockSeconds(CLOCK_THREAD_CPUTIME_ID);
        const double w0 = clockSeconds(CLOCK_MONOTONIC);
        work();
        cpu.push_back((clockSeconds(CLOCK_THREAD_CPUTIME_ID) - c0) * 1e3);
        wall.push_back((clockSeconds(CLOCK_MONOTONIC) - w0) * 1e3);
    }
    std::sort(cpu.begin(), cpu.end());
    std::sort(wall.begin(), wall.end());
    const auto at = [&](const std::vector<double> &v, double q) { return v[size_t(q * double(v.size() - 1))]; };
    std::printf("%-16s cpu median %.3f ms  p90 %.3f ms   wall median %.3f ms  p90 %.3f ms\n", label, at(cpu, 0.5),
                at(cpu, 0.9), at(wall, 0.5), at(wall, 0.9));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 200;

    UserDefaults defaults; // in memory: the bench never touches the user's settings
    Silent silent;
    MonitorModel::Environment environment;
    environment.notifications = &silent;
    MonitorModel model(defaults, environment);
    model.start();
    model.handleTermination(); // baselines taken; the loop itself stays off
    measure("sampling step", rounds, [&] { model.sample(); });

    const QSet<MonitorModule> all{MonitorModule::memoryDetails,  MonitorModule::processes,
                                  MonitorModule::diskActivity,   MonitorModule::battery,
                                  MonitorModule::networkDetails, MonitorModule::systemInfo};
    std::size_t processes = 0;
    measure("detail snapshot", rounds, [&] {
        const MonitorDetailsSnapshot snapshot = monitorDetailSample(all);
        processes = snapshot.processes ? std::size_t(snapshot.processes->size()) : 0;
    });
    std::printf("(%zu processes in the last snapshot)\n", processes);
    return 0;
}
