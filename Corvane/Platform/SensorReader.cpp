/*
 * Samples CPU temperature and package power from files under the sysfs root. Each sample reads
 * power first, then temperature, with the caller's clock value passed to both. Power is a
 * difference between two counter readings, so it depends on the baseline kept from the previous
 * call. Temperature comes from a cached, ranked list of files, which is rebuilt when no entry
 * gives a plausible value. Failed reads and implausible values end as an absent reading, not as an
 * error.
 */
#include "Platform/SensorReader.h"

#include "Platform/ProcFiles.h"

#include <algorithm>
#include <cmath>

#include <dirent.h>

namespace {

QList<QByteArray> entriesOf(const QByteArray &folder, const char *prefix)
{
    QList<QByteArray> names;
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return names;
    while (const struct dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name.startsWith(prefix) && ProcFiles::isPlainName(name))
            names.append(name);
    }
    ::closedir(dir);
    // hwmon10 after hwmon9.
    std::sort(names.begin(), names.end(), [](const QByteArray &a, const QByteArray &b) {
        // The names differ after the prefix by a number, so the shorter name holds the smaller
        // one; names of equal length compare byte by byte.
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return names;
}

// tempN_input files of one hwmon folder whose label is one of `labels` (in that order) or,
// for a label ending in '*', begins with it.
QList<QByteArray> labelledInputs(const QByteArray &folder, std::initializer_list<const char *> labels)
{
    QList<QByteArray> out;
    const QList<QByteArray> files = entriesOf(folder, "temp");
    // Labels form the outer loop, so a Tdie input comes before a Tctl input even if its file
    // number is higher.
    for (const char *wanted : labels) {
        const QByteArray pattern(wanted);
        const bool prefix = pattern.endsWith('*');
        const QByteArray stem = prefix ? pattern.chopped(1) : pattern;
        for (const QByteArray &file : files) {
            if (!file.endsWith("_label"))
                continue;
            const QByteArray label = ProcFiles::readLine(folder + '/' + file).value_or(QByteArray());
            // The suffix "_label" has six characters: temp1_label becomes temp1_input.
            if (prefix ? label.startsWith(stem) : label == stem)
                out.append(folder + '/' + file.chopped(6) + "_input");
        }
    }
    return out;
}

} // namespace

SensorReader::SensorReader(QByteArray sysRoot) : m_sysRoot(std::move(sysRoot)) { }

std::optional<double> SensorReader::plausiblePower(double watts)
{
    if (std::isfinite(watts) && watts >= 0.1 && watts <= 500.0)
        return watts;
    return std::nullopt;
}

std::optional<double> SensorReader::plausibleTemperature(double celsius)
{
    if (std::isfinite(celsius) && celsius > -20.0 && celsius < 150.0)
        return celsius;
    return std::nullopt;
}

// With a range of 1000, going from 990 to 15 gives (1000 - 990) + 15 = 25. A previous value above
// the range would make the unsigned subtraction wrap round, so it gives nothing.
std::optional<quint64> SensorReader::energyDelta(quint64 previous, quint64 current, quint64 range)
{
    if (current >= previous)
        return current - previous;
    if (range == 0 || previous > range)
        return std::nullopt;
    return (range - previous) + current;
}

void SensorReader::findTemperatureSensors()
{
    m_temperatureFiles.clear();
    const QByteArray hwmon = m_sysRoot + "/class/hwmon";
    QList<QByteArray> k10, core, zen;
    for (const QByteArray &entry : entriesOf(hwmon, "hwmon")) {
        const QByteArray folder = hwmon + '/' + entry;
        const QByteArray name = ProcFiles::readLine(folder + "/name").value_or(QByteArray());
        if (name == "k10temp")
            k10 += labelledInputs(folder, {"Tdie", "Tctl"});
        else if (name == "coretemp")
            core += labelledInputs(folder, {"Package id*"});
        else if (name == "zenpower")
            zen += labelledInputs(folder, {"Tdie", "Tctl"});
    }
    QList<QByteArray> package, cpu;
    const QByteArray thermal = m_sysRoot + "/class/thermal";
    for (const QByteArray &entry : entriesOf(thermal, "thermal_zone")) {
        const QByteArray folder = thermal + '/' + entry;
        const QByteArray type = ProcFiles::readLine(folder + "/type").value_or(QByteArray());
        if (type == "x86_pkg_temp")
            package.append(folder + "/temp");
        else if (type.startsWith("cpu"))
            cpu.append(folder + "/temp");
    }
    // This order is the ranking that readTemperature follows, whatever order the folders were
    // found in.
    for (const auto *list : {&k10, &core, &zen, &package, &cpu})
        m_temperatureFiles.insert(m_temperatureFiles.end(), list->begin(), list->end());
}

std::optional<double> SensorReader::readTemperature(double now)
{
    // The first pass tries the known files, the second those of a fresh search. A file that fails
    // or is out of range just passes the turn to the next one.
    for (int pass = 0; pass < 2; ++pass) {
        for (const QByteArray &file : m_temperatureFiles) {
            if (const auto milli = ProcFiles::readInteger(file))
                if (const auto value = plausibleTemperature(double(*milli) / 1000.0))
                    return value;
        }
        // This also ends the second pass: the search has just set the time to now, so the
        // difference is 0.
        if (m_lastSearch && now - *m_lastSearch < 30.0)
            return std::nullopt;
        m_lastSearch = now;
        findTemperatureSensors();
    }
    return std::nullopt;
}

std::optional<double> SensorReader::readPower(double now)
{
    const QByteArray folder = m_sysRoot + "/class/powercap/intel-rapl:0";
    const auto energy = ProcFiles::readInteger(folder + "/energy_uj");
    if (!energy || *energy < 0) {
        // Without the reset, the next good reading would be averaged over the whole gap.
        m_previousEnergy.reset();
        return std::nullopt;
    }
    const std::optional<quint64> previous = m_previousEnergy;
    const double previousTime = m_previousEnergyTime;
    // The new baseline is stored before the checks below, so a rejected sample still serves as the
    // start of the next interval.
    m_previousEnergy = quint64(*energy);
    m_previousEnergyTime = now;
    const double elapsed = now - previousTime;
    if (!previous || !(elapsed > 0))
        return std::nullopt;
    const qint64 range = ProcFiles::readInteger(folder + "/max_energy_range_uj").value_or(0);
    const auto delta = energyDelta(*previous, quint64(*energy), quint64(std::max<qint64>(range, 0)));
    if (!delta)
        return std::nullopt;
    // Microjoules to joules, then per second: 30,000,000 over 2 seconds is 15 W.
    return plausiblePower(double(*delta) / 1e6 / elapsed);
}

SensorReader::Reading SensorReader::sample(double monotonicSeconds)
{
    Reading reading;
    reading.power = readPower(monotonicSeconds);
    reading.temperature = readTemperature(monotonicSeconds);
    return reading;
}
