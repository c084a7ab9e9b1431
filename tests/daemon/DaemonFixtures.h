/*
 * Lets a test decide when time passes and then read what the code under test did. Work scheduled
 * through the lifetime's operations lands in the clock's list and runs inside the call that
 * advances time, on the caller's thread. An exit handler therefore sees the due time of the timer
 * that caused it, not the target of the advance. The channel keeps replies and held barriers
 * behind one mutex, and runs barriers with it released.
 */
#pragma once

// A hand-driven clock and timer queue for the daemon's lifetime and gate, and a lifetime
// whose exit and protection calls are counted instead of acted on.

#include "Common/HelperLifetime.h"
#include "Indrova/HelperPeerLifetime.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class ManualClock
{
public:
    struct Timer
    {
        double due = 0;
        std::function<void()> action;
        bool cancelled = false;
        bool fired = false;
    };

    double now() const { return m_now; }

    HelperLifetime::Cancel schedule(double delay, std::function<void()> action)
    {
        auto timer = std::make_shared<Timer>(Timer{m_now + delay, std::move(action)});
        m_timers.push_back(timer);
        // Cancelling only sets a flag: the entry stays in the list, so runCancelledTimers can
        // still find it.
        return [timer] { timer->cancelled = true; };
    }

    // Moves time forward, running every live timer that falls due on the way, in order.
    void advanceTo(double time)
    {
        for (;;) {
            // Searched afresh each round, since an action may schedule or cancel timers. From 0,
            // advanceTo(40) with a timer due at 30 that schedules another 5 later runs both, at 30
            // and 35. On equal due times the strict comparison picks the one scheduled first.
            std::shared_ptr<Timer> next;
            for (const auto &timer : m_timers) {
                if (!timer->cancelled && !timer->fired && timer->due <= time && (!next || timer->due < next->due))
                    next = timer;
            }
            if (!next)
                break;
            m_now = next->due;
            // Marked before the action runs, so a nested advance can't run it again.
            next->fired = true;
            next->action();
        }
        m_now = time;
    }
    void advanceBy(double seconds) { advanceTo(m_now + seconds); }

    // A timer that was already on its way when it was cancelled still runs.
    void runCancelledTimers()
    {
        // A copy, because an action may schedule a timer and so grow m_timers during the loop.
        const auto timers = m_timers;
        for (const auto &timer : timers) {
            if (timer->cancelled && !timer->fired) {
                timer->fired = true;
                timer->action();
            }
        }
    }

    size_t liveTimers() const
    {
        size_t count = 0;
        for (const auto &timer : m_timers)
            count += !timer->cancelled && !timer->fired;
        return count;
    }

private:
    double m_now = 0;
    std::vector<std::shared_ptr<Timer>> m_timers;
};

struct CountedLifetime
{
    ManualClock clock;
    int exits = 0;
    // Stays -1 until an exit, as the clock starts at 0.
    double exitTime = -1;
    int protects = 0;
    int unprotects = 0;
    std::shared_ptr<HelperLifetime> lifetime;

    explicit CountedLifetime(double idleSeconds = 30.0)
    {
        HelperLifetime::Operations operations;
        // The operations capture this, so the struct must stay at its address while the lifetime
        // can call them.
        operations.schedule = [this](double delay, std::function<void()> action) {
            return clock.schedule(delay, std::move(action));
        };
        operations.onExit = [this] {
            ++exits;
            exitTime = clock.now();
        };
        operations.protect = [this] { ++protects; };
        operations.unprotect = [this] { ++unprotects; };
        lifetime = HelperLifetime::create(idleSeconds, operations);
    }
};

// Records replies; barriers run at once unless held back.
class RecordingChannel : public ReplyChannel
{
public:
    struct Sent
    {
        int64_t code;
        int64_t bytes;
        std::string diagnostics;
    };

    void send(int64_t code, int64_t bytes, const std::string &diagnostics) override
    {
        std::lock_guard guard(m_lock);
        m_sent.push_back({code, bytes, diagnostics});
    }
    void scheduleSendBarrier(std::function<void()> block) override
    {
        {
            std::lock_guard guard(m_lock);
            if (holdBarriers) {
                m_barriers.push_back(std::move(block));
                return;
            }
        }
        // Outside the lock: a block that calls send or sent would otherwise deadlock on the mutex.
        block();
    }
    void runBarriers()
    {
        std::vector<std::function<void()>> blocks;
        {
            std::lock_guard guard(m_lock);
            // Blocks held back while these run wait for the next call.
            blocks.swap(m_barriers);
        }
        for (auto &block : blocks)
            block();
    }
    std::vector<Sent> sent() const
    {
        std::lock_guard guard(m_lock);
        return m_sent;
    }

    // Clearing this doesn't run barriers already held; runBarriers does.
    bool holdBarriers = false;

private:
    mutable std::mutex m_lock;
    std::vector<Sent> m_sent;
    std::vector<std::function<void()>> m_barriers;
};
