#pragma once

#include <QDateTime>

#include <optional>

class UserDefaults;

// The VPN traffic of the current statistics period, kept in the user defaults under
// "vpn.total.received", "vpn.total.sent" (bytes as reals), "vpn.total.updatedAt" and
// "vpn.total.startedAt" (seconds since 1970 as reals, the integer 0 for none). Main thread.
struct VPNStatistics
{
    quint64 received = 0;
    quint64 sent = 0;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> startedAt;

    // Loads and cleans up: a total that is missing, not a number, not finite, negative or
    // beyond 2^64 reads as 0; a date outside the window reads as none; the legacy baseline
    // keys are removed; a start derived from the update date is written back at once.
    static VPNStatistics load(UserDefaults &defaults, const QDateTime &now);
    void save(UserDefaults &defaults) const;

    void markStarted(const QDateTime &at);
    // Adds with wrap-around at 2^64 and stamps the update.
    void add(quint64 receivedDelta, quint64 sentDelta, const QDateTime &at);

    bool operator==(const VPNStatistics &) const = default;
};

// A stored date counts from 2020-01-01T00:00:00Z to a day after `now`, both inclusive.
std::optional<QDateTime> validStatisticsDate(double secondsSince1970, const QDateTime &now);
