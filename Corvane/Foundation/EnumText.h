#pragma once

#include <QHashFunctions>
#include <QJsonValue>
#include <QString>

#include <array>
#include <optional>
#include <type_traits>
#include <utility>

// Stored enumerations keep their case name as text. Each one specialises EnumTraits with its
// cases in declaration order; the helpers below give the shared conversions.
template <typename E>
struct EnumTraits;

template <typename E>
constexpr auto allCases()
{
    std::array<E, EnumTraits<E>::cases.size()> out{};
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = EnumTraits<E>::cases[i].first;
    return out;
}

template <typename E>
QString rawValue(E value)
{
    for (const auto &[c, text] : EnumTraits<E>::cases)
        if (c == value)
            return QString::fromUtf8(text);
    return {};
}

// Exact, case-sensitive: any other text gives nothing.
template <typename E>
std::optional<E> fromRawValue(QStringView text)
{
    for (const auto &[c, name] : EnumTraits<E>::cases)
        if (text == QLatin1String(name))
            return c;
    return std::nullopt;
}

// Position in declaration order.
template <typename E>
int caseIndex(E value)
{
    const auto &cases = EnumTraits<E>::cases;
    for (size_t i = 0; i < cases.size(); ++i)
        if (cases[i].first == value)
            return int(i);
    return -1;
}

template <typename E>
QJsonValue enumToJson(E value)
{
    return QJsonValue(rawValue(value));
}

// Only a JSON string holding one of the case texts decodes.
template <typename E>
std::optional<E> enumFromJson(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return fromRawValue<E>(value.toString());
}

// Stored enumerations hash by case, so they can be kept in QSet and QHash.
template <typename E>
requires std::is_enum_v<E> && requires
{
    EnumTraits<E>::cases;
}
size_t qHash(E value, size_t seed = 0) noexcept
{
    return qHash(std::underlying_type_t<E>(value), seed);
}
