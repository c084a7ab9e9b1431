#pragma once

#include "Foundation/EnumText.h"
#include "Models/MonitorRecords.h"

#include <QList>
#include <QString>

#include <optional>

// The series of the trend chart.
enum class MonitorTrend { cpu, memory, network };

template <>
struct EnumTraits<MonitorTrend>
{
    static constexpr std::array<std::pair<MonitorTrend, const char *>, 3> cases{{
        {MonitorTrend::cpu, "cpu"},
        {MonitorTrend::memory, "memory"},
        {MonitorTrend::network, "network"},
    }};
};

// The series value of a point: the busy share, the used memory share or the download rate.
// A value that is not a number counts as missing.
std::optional<double> trendValue(const MonitorHistoryPoint &point, MonitorTrend trend);
// The second line of the network series; missing for the other series.
std::optional<double> trendSecondaryValue(const MonitorHistoryPoint &point, MonitorTrend trend);

// A value as the chart writes it: the rate text for network, whole percent for the shares.
// Empty for a value that is not a number.
QString trendValueText(MonitorTrend trend, double value);

// The top of the y range: 1 for the shares; for network the largest download or upload
// (a missing one counting as 0), at least 1000 (1 kB/s).
double trendYUpperBound(const QList<MonitorHistoryPoint> &history, MonitorTrend trend);
