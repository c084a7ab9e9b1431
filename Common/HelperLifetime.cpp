/*
 * Decides when the process ends by counting leases, and supplies the timer thread used when the
 * caller gives no scheduler. Acquiring a request lease cancels the idle timer and releasing the
 * last one arms it again; when it fires, the process exits or winds down. Every way out sets
 * m_exiting under the lock before calling onExit, so onExit runs at most once. Cancelling cannot
 * stop a timer action that has already begun, so the actions check the state again under the lock.
 */
#include "HelperLifetime.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace {

// Starts at 1, so a default LeaseId, whose value is 0, names no lease.
std::atomic<uint64_t> nextLeaseValue{1};

} // namespace

// --- OneShotTimers

struct OneShotTimers::State
{
    struct Entry
    {
        std::chrono::steady_clock::time_point due;
        std::function<void()> action;
    };
    std::mutex lock;
    std::condition_variable changed;
    // Keyed by id so that a cancel can erase its own entry; the thread searches for the earliest
    // due time itself.
    std::map<uint64_t, Entry> entries;
    uint64_t nextId = 1;
    bool stop = false;
    std::thread thread;

    // Body of the timer thread. Actions run one after another, so a slow one delays those due
    // after it.
    void run()
    {
        std::unique_lock guard(lock);
        while (!stop) {
            if (entries.empty()) {
                changed.wait(guard);
                continue;
            }
            auto first = entries.begin();
            for (auto it = entries.begin(); it != entries.end(); ++it) {
                // Strictly less, so of two timers due at the same moment the one scheduled first
                // runs first.
                if (it->second.due < first->second.due)
                    first = it;
            }
            // A copy: a cancel may erase the entry while this thread waits.
            const auto due = first->second.due;
            if (std::chrono::steady_clock::now() < due) {
                changed.wait_until(guard, due);
                // Chooses again after every wake-up: an earlier timer may have been added, or this
                // one cancelled.
                continue;
            }
            std::function<void()> action = std::move(first->second.action);
            // Erased before the action starts; a cancel from here on finds nothing and does not
            // wait for the action.
            entries.erase(first);
            // The idle action may schedule the wind-down timer, which takes this same lock;
            // keeping it held here would deadlock.
            guard.unlock();
            action();
            guard.lock();
        }
    }
};

OneShotTimers::OneShotTimers() : m_state(std::make_shared<State>())
{
    // The thread shares ownership of the state, which therefore outlives this object if the
    // destructor has to detach the thread.
    m_state->thread = std::thread([state = m_state] { state->run(); });
}

OneShotTimers::~OneShotTimers()
{
    {
        std::lock_guard guard(m_state->lock);
        // Set under the lock so that the thread cannot miss it between checking `stop` and
        // starting to wait.
        m_state->stop = true;
        m_state->entries.clear();
    }
    m_state->changed.notify_all();
    // The last owner may be a timer's own action; the thread then ends by itself.
    if (m_state->thread.get_id() == std::this_thread::get_id())
        m_state->thread.detach();
    else
        m_state->thread.join();
}

HelperLifetime::Cancel OneShotTimers::schedule(double delaySeconds, std::function<void()> action)
{
    const auto due =
        std::chrono::steady_clock::now()
        + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(delaySeconds));
    uint64_t id = 0;
    {
        std::lock_guard guard(m_state->lock);
        id = m_state->nextId++;
        m_state->entries.emplace(id, State::Entry{due, std::move(action)});
    }
    // Wakes the thread even if it already waits for another timer: one sleeping 30 seconds must
    // notice a new one due in 5.
    m_state->changed.notify_all();
    // The weak pointer lets a cancel outlive the timers and then do nothing. Ids are not reused,
    // so cancelling a timer that has fired touches no other.
    return [weak = std::weak_ptr<State>(m_state), id] {
        if (auto state = weak.lock()) {
            std::lock_guard guard(state->lock);
            state->entries.erase(id);
        }
    };
}

// --- HelperLifetime

HelperLifetime::Operations HelperLifetime::defaultOperations()
{
    Operations operations;
    // `_exit` runs no static destructors or exit handlers, which other threads still at work could
    // collide with.
    operations.onExit = [] { ::_exit(0); };
    operations.protect = [] {};
    operations.unprotect = [] {};
    return operations;
}

std::shared_ptr<HelperLifetime> HelperLifetime::create(double idleSeconds, Operations operations)
{
    // A non-positive idle time is a programming error.
    if (!(idleSeconds > 0))
        std::abort();
    // The timer is armed here and not in the constructor, because weak_from_this() is empty until
    // a shared_ptr owns the object.
    std::shared_ptr<HelperLifetime> lifetime(new HelperLifetime(idleSeconds, std::move(operations)));
    std::lock_guard guard(lifetime->m_lock);
    lifetime->armIdleTimer();
    return lifetime;
}

HelperLifetime::HelperLifetime(double idleSeconds, Operations operations)
    : m_idleSeconds(idleSeconds), m_operations(std::move(operations))
{
    const Operations defaults = defaultOperations();
    if (!m_operations.onExit)
        m_operations.onExit = defaults.onExit;
    if (!m_operations.protect)
        m_operations.protect = defaults.protect;
    if (!m_operations.unprotect)
        m_operations.unprotect = defaults.unprotect;
    // defaultOperations() leaves `schedule` empty, so a timer thread is started only when the
    // caller brought no scheduler.
    if (!m_operations.schedule) {
        m_timers = std::make_shared<OneShotTimers>();
        m_operations.schedule = [timers = std::weak_ptr<OneShotTimers>(m_timers)](double delay,
                                                                                  std::function<void()> action) {
            if (auto owner = timers.lock())
                return owner->schedule(delay, std::move(action));
            return Cancel([] {});
        };
    }
}

// Takes no lock: timer actions hold weak pointers, so once the last shared pointer is gone they
// can no longer reach this object.
HelperLifetime::~HelperLifetime()
{
    if (m_cancelTimer)
        m_cancelTimer();
    if (m_cancelWindDown)
        m_cancelWindDown();
}

std::optional<LeaseId> HelperLifetime::acquireLease(Kind kind)
{
    std::lock_guard guard(m_lock);
    if (m_stopping || m_exiting)
        return std::nullopt;
    // A winding-down daemon takes no new work; a connection accepted just before still counts.
    if (kind == Kind::request && m_windingDown)
        return std::nullopt;
    // Request leases do not count towards the maximum. Lowering it below what is held closes
    // nothing and only refuses new connections.
    if (kind == Kind::connection && size_t(std::count_if(m_leases.begin(), m_leases.end(), [](const auto &lease) {
                                        return lease.second == Kind::connection;
                                    })) >= m_maximumConnections)
        return std::nullopt;
    // Only a request is live work: it stops the idle time, a connection does not.
    if (kind == Kind::request) {
        // Makes an idle timer that has already fired and is waiting for the lock give up in
        // idleTimerFired.
        ++m_generation;
        if (m_cancelTimer) {
            m_cancelTimer();
            m_cancelTimer = nullptr;
        }
    }
    const LeaseId id{nextLeaseValue.fetch_add(1)};
    m_operations.protect();
    ++m_protectionDepth;
    m_leases.emplace(id, kind);
    return id;
}

void HelperLifetime::setMaximumConnections(size_t maximum)
{
    std::lock_guard guard(m_lock);
    m_maximumConnections = maximum;
}

void HelperLifetime::releaseLease(LeaseId id)
{
    std::unique_lock guard(m_lock);
    const auto found = m_leases.find(id);
    // A second release ends here, before unprotect, so protect and unprotect stay paired.
    if (found == m_leases.end())
        return;
    const Kind kind = found->second;
    m_leases.erase(found);
    m_operations.unprotect();
    --m_protectionDepth;
    if (m_exiting)
        return;
    // A stop waits for requests only, a wind-down for every lease. With one request and two
    // connections, a stopping daemon exits when the request ends; one winding down with two
    // connections exits when the second closes.
    if ((m_stopping && !holdsRequestLease()) || (m_windingDown && m_leases.empty())) {
        m_exiting = true;
        guard.unlock();
        m_operations.onExit();
        return;
    }
    // The idle time starts when the last request ends (a wind-down already had its idle time).
    if (kind == Kind::request && !m_stopping && !m_windingDown && !holdsRequestLease())
        armIdleTimer();
}

void HelperLifetime::armIdleTimer()
{
    // Gives each arming its own number: if a timer is armed as 3 and a request raises the
    // generation to 4, the firing of 3 has no effect.
    const uint64_t armed = ++m_generation;
    if (m_cancelTimer)
        m_cancelTimer();
    // Weak, so that a pending timer does not keep the lifetime alive.
    m_cancelTimer = m_operations.schedule(m_idleSeconds, [weak = weak_from_this(), armed] {
        if (auto self = weak.lock())
            self->idleTimerFired(armed);
    });
}

void HelperLifetime::idleTimerFired(uint64_t armedGeneration)
{
    std::unique_lock guard(m_lock);
    if (armedGeneration != m_generation || holdsRequestLease() || m_exiting || m_stopping || m_windingDown)
        return;
    m_cancelTimer = nullptr;
    if (!m_leases.empty()) {
        // Connections without requests: take no new one, exit when these have closed or
        // the wind-down's time is over, whichever comes first.
        m_windingDown = true;
        // Carries no generation; windDownOver checks m_stopping and m_exiting instead.
        m_cancelWindDown = m_operations.schedule(windDownSeconds, [weak = weak_from_this()] {
            if (auto self = weak.lock())
                self->windDownOver();
        });
        return;
    }
    m_exiting = true;
    guard.unlock();
    m_operations.onExit();
}

// Claims the exit for the caller by setting m_exiting. While a request is held it returns false,
// and releaseLease ends the process after the last one.
bool HelperLifetime::stopLocked()
{
    m_stopping = true;
    ++m_generation;
    if (m_cancelTimer) {
        m_cancelTimer();
        m_cancelTimer = nullptr;
    }
    if (holdsRequestLease() || m_exiting)
        return false;
    m_exiting = true;
    return true;
}

void HelperLifetime::windDownOver()
{
    // No request lease can exist here, since a wind-down starts without one and acquireLease
    // refuses more; stopLocked therefore returns true.
    std::unique_lock guard(m_lock);
    m_cancelWindDown = nullptr;
    if (m_stopping || m_exiting)
        return;
    // Connections still open: they wait for the next start.
    if (stopLocked()) {
        guard.unlock();
        m_operations.onExit();
    }
}

void HelperLifetime::handleTerminationSignal()
{
    std::unique_lock guard(m_lock);
    // If the wind-down timer has already fired and waits for the lock, it will find m_stopping set
    // and return.
    if (m_cancelWindDown) {
        m_cancelWindDown();
        m_cancelWindDown = nullptr;
    }
    if (stopLocked()) {
        guard.unlock();
        m_operations.onExit();
    }
}

bool HelperLifetime::holdsRequestLease() const
{
    for (const auto &[id, kind] : m_leases) {
        if (kind == Kind::request)
            return true;
    }
    return false;
}

// A snapshot: the state may change once the lock is released, so acquireLease checks again under
// its own lock.
bool HelperLifetime::isStopping() const
{
    std::lock_guard guard(m_lock);
    return m_stopping;
}

bool HelperLifetime::isExiting() const
{
    std::lock_guard guard(m_lock);
    return m_exiting;
}

// Stays true once set, also after the wind-down has turned into a stop.
bool HelperLifetime::isWindingDown() const
{
    std::lock_guard guard(m_lock);
    return m_windingDown;
}

size_t HelperLifetime::leaseCount() const
{
    std::lock_guard guard(m_lock);
    return m_leases.size();
}

// Changes together with m_leases, so it equals the number of leases held.
int64_t HelperLifetime::protectionDepth() const
{
    std::lock_guard guard(m_lock);
    return m_protectionDepth;
}
