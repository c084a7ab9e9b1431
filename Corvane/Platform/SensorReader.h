#pragma once

#include <QByteArray>

#include <optional>
#include <vector>

// The CPU temperature and the processor package's power draw, from the kernel's sensor
// drivers (the machine's management-controller readings have no other Linux source):
//
//   temperature  the CPU's hwmon sensor: k10temp Tdie, else Tctl; coretemp "Package id N";
//                zenpower Tdie, else Tctl; else the thermal zone of type x86_pkg_temp, else
//                one whose type begins with "cpu". Accepted strictly between -20 and 150 °C.
//   power        the RAPL package energy counter (powercap intel-rapl:0, microjoules,
//                wrapping at max_energy_range_uj): the energy used since the last reading
//                over the monotonic time since then. Accepted from 0.1 to 500 W. The counter
//                is readable only by root on most kernels; then power stays absent and the
//                monitor uses the battery's telemetry where it has one.
//
// Not thread-safe: one reader belongs to one caller. The sensor files are found once and
// looked for again, at most every 30 seconds, while none answers.
class SensorReader
{
public:
    explicit SensorReader(QByteArray sysRoot = "/sys");

    struct Reading
    {
        std::optional<double> power;       // watts
        std::optional<double> temperature; // °C
    };

    // `monotonicSeconds` is the caller's steady clock; the first call gives no power.
    Reading sample(double monotonicSeconds);

    static std::optional<double> plausiblePower(double watts);
    static std::optional<double> plausibleTemperature(double celsius);

    // The energy in microjoules between two readings of a counter that wraps after
    // `range` (0: unknown); nullopt when it went back without a known range.
    static std::optional<quint64> energyDelta(quint64 previous, quint64 current, quint64 range);

private:
    std::optional<double> readTemperature(double now);
    std::optional<double> readPower(double now);
    void findTemperatureSensors();

    QByteArray m_sysRoot;
    std::vector<QByteArray> m_temperatureFiles; // millidegrees, best first
    std::optional<double> m_lastSearch;
    std::optional<quint64> m_previousEnergy;
    double m_previousEnergyTime = 0;
};
