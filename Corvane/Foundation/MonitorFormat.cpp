#include "Foundation/MonitorFormat.h"

#include <cmath>

QString compactByteString(quint64 bytes)
{
    double value = 0;
    QChar unit;
    if (bytes >= 1'000'000'000ULL) {
        value = double(bytes) / 1e9;
        unit = QLatin1Char('G');
    } else if (bytes >= 1'000'000ULL) {
        value = double(bytes) / 1e6;
        unit = QLatin1Char('M');
    } else if (bytes >= 1'000ULL) {
        value = double(bytes) / 1e3;
        unit = QLatin1Char('K');
    } else {
        return QString::number(bytes) + QLatin1Char('B');
    }
    // std::round rounds halves away from zero; QString::number is locale-independent.
    if (value >= 10.0)
        return QString::number(std::round(value), 'f', 0) + unit;
    return QString::number(value, 'f', 1) + unit;
}
