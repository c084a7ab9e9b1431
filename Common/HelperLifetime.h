#pragma once

// When the daemon ends. Work is counted as leases: every accepted connection holds a
// `connection` lease while it is open, every request and every child process a `request`
// lease. Only requests are live work: without a `request` lease an idle timer runs, and
// after `idleSeconds` the process exits, or, while connections are still open, winds down:
// it takes no new connection (the daemon stops accepting; systemd keeps what arrives for
// the next start) and no new request (no `request` lease: what a held connection asks now
// is refused so that its client asks the next start), and exits when the last connection
// has closed, or `windDownSeconds` later at the latest. No request runs during a wind-down,
// so it never lasts longer; open connections alone never keep the daemon up for long.
// After SIGTERM new leases are refused (the daemon stops accepting, as in a wind-down) and
// the process exits as soon as no `request` lease remains; open connections alone do not hold
// it back.
//
// Thread-safe: one lock guards every field. `protect`, `unprotect` and a timer's cancel
// operation run with that lock held and must not call back into the lifetime; `onExit`
// always runs after the lock has been given up.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

class OneShotTimers;

// Names one lease; unique within the process, so a lease of another lifetime is unknown.
struct LeaseId
{
    uint64_t value = 0;
    auto operator<=>(const LeaseId &) const = default;
};

class HelperLifetime : public std::enable_shared_from_this<HelperLifetime>
{
public:
    enum class Kind { connection, request };

    using Cancel = std::function<void()>;
    struct Operations
    {
        // Starts a one-shot timer of `delay` seconds; returns its cancel operation.
        std::function<Cancel(double delay, std::function<void()> action)> schedule;
        std::function<void()> onExit;    // ends the process
        std::function<void()> protect;   // one per acquired lease
        std::function<void()> unprotect; // one per released lease
    };

    // Timers on a thread of their own, `_exit(0)`, and no-op protection (Linux has no
    // sudden termination to switch off).
    static Operations defaultOperations();

    // Arms the idle timer. `idleSeconds` must be greater than 0; anything else aborts.
    // Missing operations take their defaults.
    static std::shared_ptr<HelperLifetime> create(double idleSeconds, Operations operations = {});

    HelperLifetime(const HelperLifetime &) = delete;
    HelperLifetime &operator=(const HelperLifetime &) = delete;
    ~HelperLifetime();

    // Nothing while stopping or exiting, no `request` lease while winding down, and no
    // `connection` lease past the maximum (a backstop; the daemons bound each user's
    // connections themselves, and let a user's first connection past their own total).
    std::optional<LeaseId> acquireLease(Kind kind);
    static constexpr size_t defaultMaximumConnections = 64;
    // How long a wind-down waits for the open connections before it stops.
    static constexpr double windDownSeconds = 5.0;
    void setMaximumConnections(size_t maximum);
    // An unknown or already released lease has no effect.
    void releaseLease(LeaseId id);

    // SIGTERM: stop taking work; exit now unless a request is in progress.
    void handleTerminationSignal();

    double idleSeconds() const { return m_idleSeconds; }
    // SIGTERM, or the wind-down's time is over: no new lease.
    bool isStopping() const;
    bool isExiting() const;
    // The idle time has passed with connections open: the daemon accepts no new connection.
    bool isWindingDown() const;
    size_t leaseCount() const;
    // protect calls minus unprotect calls so far.
    int64_t protectionDepth() const;

private:
    HelperLifetime(double idleSeconds, Operations operations);
    void armIdleTimer(); // lock held
    void idleTimerFired(uint64_t armedGeneration);
    void windDownOver();
    // Stops taking leases; true when the caller must now exit (lock held).
    bool stopLocked();
    bool holdsRequestLease() const; // lock held

    mutable std::mutex m_lock;
    const double m_idleSeconds;
    Operations m_operations;
    std::shared_ptr<OneShotTimers> m_timers; // the default scheduler's thread, if used
    std::map<LeaseId, Kind> m_leases;
    size_t m_maximumConnections = defaultMaximumConnections;
    uint64_t m_generation = 0;
    Cancel m_cancelTimer;
    Cancel m_cancelWindDown;
    bool m_stopping = false;
    bool m_exiting = false;
    bool m_windingDown = false;
    int64_t m_protectionDepth = 0;
};

// One-shot timers run on one thread of their own, on the monotonic clock. Actions run
// without any lock of this object held; a cancelled action never starts.
class OneShotTimers : public std::enable_shared_from_this<OneShotTimers>
{
public:
    OneShotTimers();
    ~OneShotTimers();
    OneShotTimers(const OneShotTimers &) = delete;
    OneShotTimers &operator=(const OneShotTimers &) = delete;

    HelperLifetime::Cancel schedule(double delaySeconds, std::function<void()> action);

private:
    struct State;
    std::shared_ptr<State> m_state;
};
