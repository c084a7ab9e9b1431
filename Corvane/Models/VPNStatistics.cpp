/*
 * Loads, updates and stores the VPN traffic totals with the dates of their start and last update.
 * Stored values pass through type and range checks, so an unusable entry turns into zero or no
 * date and not into an error. Changes made by adding traffic or marking a start stay in memory
 * until save is called; load itself writes only when it had to derive a start.
 */
#include "Models/VPNStatistics.h"

#include "Platform/UserDefaults.h"

#include <QVariant>

#include <cmath>

namespace {

const QString kReceived = QStringLiteral("vpn.total.received");
const QString kSent = QStringLiteral("vpn.total.sent");
const QString kUpdatedAt = QStringLiteral("vpn.total.updatedAt");
const QString kStartedAt = QStringLiteral("vpn.total.startedAt");
const QStringList kLegacy = {QStringLiteral("vpn.baseline.received"), QStringLiteral("vpn.baseline.sent"),
                             QStringLiteral("vpn.baseline.date")};

// Accepts exactly three stored types. Text such as "12" is refused, not converted, and an invalid
// variant from a missing key also gives nothing.
std::optional<double> number(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return double(value.toLongLong());
    case QMetaType::Double:
        return value.toDouble();
    default:
        return std::nullopt;
    }
}

quint64 byteCount(const QVariant &value)
{
    const double stored = number(value).value_or(0);
    // 2^64 itself and everything above it, NaN, infinities and negatives cannot be a count.
    if (!std::isfinite(stored) || stored < 0 || stored >= 18446744073709551616.0)
        return 0;
    // The range check has to come first, because converting a double outside the range of quint64
    // is undefined in C++. A stored 1023.9 becomes 1023.
    return quint64(std::trunc(stored));
}

QVariant dateValue(const std::optional<QDateTime> &date)
{
    // The integer 0 stands for no date: on loading it lies before the 2020 lower bound and is read
    // as none again.
    if (!date)
        return QVariant(qlonglong(0));
    return QVariant(double(date->toMSecsSinceEpoch()) / 1000.0);
}

} // namespace

std::optional<QDateTime> validStatisticsDate(double secondsSince1970, const QDateTime &now)
{
    const double upper = double(now.toMSecsSinceEpoch()) / 1000.0 + 86'400.0;
    if (!std::isfinite(secondsSince1970) || secondsSince1970 < 1'577'836'800.0 || secondsSince1970 > upper)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(secondsSince1970 * 1000.0)), Qt::UTC);
}

VPNStatistics VPNStatistics::load(UserDefaults &defaults, const QDateTime &now)
{
    VPNStatistics statistics;
    statistics.received = byteCount(defaults.object(kReceived));
    statistics.sent = byteCount(defaults.object(kSent));
    statistics.updatedAt = validStatisticsDate(number(defaults.object(kUpdatedAt)).value_or(0), now);
    const std::optional<QDateTime> storedStart =
        validStatisticsDate(number(defaults.object(kStartedAt)).value_or(0), now);
    // Without a usable start, a nonzero received total borrows the update date, which may itself
    // be absent.
    if (storedStart)
        statistics.startedAt = storedStart;
    else if (statistics.received != 0)
        statistics.startedAt = statistics.updatedAt;
    for (const QString &key : kLegacy)
        if (defaults.contains(key))
            defaults.remove(key);
    // Saves only a start that was derived just now, so the next load finds it stored and does not
    // write again.
    if (!storedStart && statistics.startedAt)
        statistics.save(defaults);
    return statistics;
}

void VPNStatistics::save(UserDefaults &defaults) const
{
    // A double holds whole numbers exactly up to 2^53; larger totals are rounded when stored, so
    // 9007199254740993 comes back as 9007199254740992.
    defaults.setObject(kReceived, QVariant(double(received)));
    defaults.setObject(kSent, QVariant(double(sent)));
    defaults.setObject(kUpdatedAt, dateValue(updatedAt));
    defaults.setObject(kStartedAt, dateValue(startedAt));
}

void VPNStatistics::markStarted(const QDateTime &at)
{
    if (!startedAt)
        startedAt = at;
}

void VPNStatistics::add(quint64 receivedDelta, quint64 sentDelta, const QDateTime &at)
{
    // Traffic that arrives before any explicit start opens the period itself; later calls leave
    // that start alone.
    if (!startedAt)
        startedAt = at;
    received += receivedDelta;
    sent += sentDelta;
    updatedAt = at;
}
