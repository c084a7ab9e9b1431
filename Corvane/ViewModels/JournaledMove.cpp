#include "ViewModels/JournaledMove.h"

#include <QThread>

struct JournaledMove::State
{
    State(std::shared_ptr<CleanJournal> journal, std::shared_ptr<JournaledMoves> moves)
        : journal(std::move(journal)), moves(std::move(moves))
    { }
    ~State()
    {
        // Every handle went without an outcome: the recovery at the next start settles it.
        if (!finished)
            moves->abandoned();
    }
    State(const State &) = delete;
    State &operator=(const State &) = delete;

    const std::shared_ptr<CleanJournal> journal;
    const std::shared_ptr<JournaledMoves> moves;
    bool finished = false; // guarded by the moves' mutex
};

CleanJournal &JournaledMove::journal() const
{
    return *m_state->journal;
}

void JournaledMove::finish(const CleanOperation &operation) const
{
    m_state->moves->finish(*m_state, operation);
}

JournaledMoves::JournaledMoves(QObject *owner, Land land) : m_owner(owner), m_land(std::move(land)) { }

JournaledMove JournaledMoves::open(std::shared_ptr<CleanJournal> journal)
{
    Q_ASSERT(journal);
    {
        std::lock_guard lock(m_mutex);
        ++m_running;
    }
    return JournaledMove(std::make_shared<JournaledMove::State>(std::move(journal), shared_from_this()));
}

void JournaledMoves::finish(JournaledMove::State &state, const CleanOperation &operation)
{
    bool here = false;
    {
        std::lock_guard lock(m_mutex);
        if (state.finished)
            return;
        state.finished = true;
        --m_running;
        m_settled.notify_all();
        if (m_closed)
            return; // the owner is gone: the journal stays for the recovery
        // Under its journal's id, so that a journal kept after a failed save is known.
        CleanOperation recorded = operation;
        recorded.id = state.journal->operationID();
        if (!recorded.date.isValid())
            recorded.date = QDateTime::currentDateTimeUtc();
        m_finished.append({recorded, state.journal});
        here = QThread::currentThread() == m_owner->thread();
        // Posted under the lock: the owner cannot close (and go) in between.
        if (!here)
            QMetaObject::invokeMethod(
                m_owner, [moves = shared_from_this()] { moves->drain(false); }, Qt::QueuedConnection);
    }
    if (here)
        drain(false);
}

void JournaledMoves::abandoned()
{
    std::lock_guard lock(m_mutex);
    --m_running;
    m_settled.notify_all();
}

void JournaledMoves::drain(bool closing)
{
    QList<Finished> finished;
    {
        std::lock_guard lock(m_mutex);
        finished.swap(m_finished);
    }
    for (const Finished &one : std::as_const(finished)) {
        if (one.operation.records.isEmpty())
            one.journal->discard();
        else
            m_land(one.operation, one.journal, closing);
    }
}

void JournaledMoves::close()
{
    {
        std::unique_lock lock(m_mutex);
        m_settled.wait(lock, [this] { return m_running == 0; });
        m_closed = true;
    }
    drain(true);
}
