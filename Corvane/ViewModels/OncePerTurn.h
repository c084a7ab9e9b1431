#pragma once

#include <QObject>

#include <functional>
#include <utility>

// Runs an action once in the next event-loop turn, however often it is asked for in this one:
// how a presenter gathers its models' change signals into one update. The action runs only
// while the owner lives.
class OncePerTurn
{
public:
    OncePerTurn(QObject *owner, std::function<void()> action) : m_owner(owner), m_action(std::move(action)) { }

    void schedule()
    {
        if (m_queued)
            return;
        m_queued = true;
        QMetaObject::invokeMethod(
            m_owner,
            [this] {
                m_queued = false;
                m_action();
            },
            Qt::QueuedConnection);
    }

private:
    QObject *m_owner;
    std::function<void()> m_action;
    bool m_queued = false;
};
