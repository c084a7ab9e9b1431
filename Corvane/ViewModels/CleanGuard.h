#pragma once

#include <QObject>
#include <QPointer>

// One clean, restore or command-line uninstall at a time. The application owns one guard and
// hands it to the clean controller, the history model and the command-line uninstaller: a job
// runs while it holds the lease that begin() gave it, and the guard is free again as soon as
// that lease is released or destroyed, whichever way the job ends. The history asks the guard
// before a refresh or a record removal. Main thread only.
class CleanGuard : public QObject
{
    Q_OBJECT

public:
    // The right to run one job. Empty when begin() refused; moving hands the right on.
    class Lease
    {
    public:
        Lease() = default;
        Lease(Lease &&other) noexcept;
        Lease &operator=(Lease &&other) noexcept;
        Lease(const Lease &) = delete;
        Lease &operator=(const Lease &) = delete;
        ~Lease() { release(); }

        bool isHeld() const { return !m_guard.isNull(); }
        explicit operator bool() const { return isHeld(); }
        // Frees the guard; nothing when the lease is empty.
        void release();

    private:
        friend class CleanGuard;
        explicit Lease(CleanGuard *guard) : m_guard(guard) { }

        QPointer<CleanGuard> m_guard;
    };

    using QObject::QObject;

    // A held lease when no job runs; an empty one (and no change) while one does.
    [[nodiscard]] Lease begin();
    bool isBusy() const { return m_busy; }
    // Counts the jobs begun, so that work started earlier can see whether one began meanwhile.
    quint64 generation() const { return m_generation; }

signals:
    void busyChanged();

private:
    void setBusy(bool busy);

    bool m_busy = false;
    quint64 m_generation = 0;
};
