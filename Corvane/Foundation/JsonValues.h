#pragma once

#include <QJsonValue>
#include <QtGlobal>

#include <optional>

namespace JsonValues {

// A JSON number with a whole value that fits in 64 bits: 3 and 3.0 pass; 3.5, 1e30 and
// anything that is not a number give nothing.
inline std::optional<qint64> integer(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // The fallback shows through only when the number is no such integer.
    const qint64 a = value.toInteger(1);
    const qint64 b = value.toInteger(2);
    if (a != b)
        return std::nullopt;
    return a;
}

} // namespace JsonValues
