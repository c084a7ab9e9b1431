#pragma once

#include "Models/CleanRecord.h"
#include "Services/CleanJournal.h"

#include <QObject>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class JournaledMoves;

// One move to the Trash (or removal) of a page, written ahead from its first step to its
// operation in the history. Only JournaledMoves hands one out, and only with a journal begun
// beside the history: a handle is never empty (no default, and a move copies), so nothing
// moves without a journal.
//
// The page's worker writes through journal() and ends with finish(operation), on whichever
// thread it runs. The operation then reaches the history on the owner's thread, whatever
// became of the page that started the move (a left page, a closed window). A move whose
// handles all go without finish() leaves its journal to the recovery at the next start.
class JournaledMove
{
public:
    JournaledMove(const JournaledMove &) = default;
    JournaledMove &operator=(const JournaledMove &) = default;

    // One thread at a time (see CleanJournal).
    CleanJournal &journal() const;
    // Hands the operation over, once; later calls do nothing. Without records only the
    // journal goes. On the owner's thread it is in the history when this returns.
    void finish(const CleanOperation &operation) const;
    // Nothing moved and nothing will: the journal goes.
    void abandon() const { finish(CleanOperation()); }

private:
    friend class JournaledMoves;
    struct State;
    explicit JournaledMove(std::shared_ptr<State> state) : m_state(std::move(state)) { }
    std::shared_ptr<State> m_state;
};

// The moves one owner (the clean controller) started and has not yet recorded. Lives on the
// owner's thread; finish() may come from any thread. close() (the owner's destruction) waits
// for the moves still running and lands them at once, so a move that started is recorded
// even when its page and the window are gone.
class JournaledMoves : public std::enable_shared_from_this<JournaledMoves>
{
public:
    // Stores a finished operation (with records) and its journal, on the owner's thread.
    using Land = std::function<void(const CleanOperation &, const std::shared_ptr<CleanJournal> &, bool closing)>;

    JournaledMoves(QObject *owner, Land land);
    JournaledMoves(const JournaledMoves &) = delete;
    JournaledMoves &operator=(const JournaledMoves &) = delete;

    // A handle for a move whose journal was begun (never null).
    JournaledMove open(std::shared_ptr<CleanJournal> journal);
    // Waits for the moves still running, then lands every finished one; later finishes land
    // nowhere (their journals stay for the recovery).
    void close();

private:
    friend class JournaledMove;
    struct Finished
    {
        CleanOperation operation;
        std::shared_ptr<CleanJournal> journal;
    };
    void finish(JournaledMove::State &state, const CleanOperation &operation);
    void abandoned();
    // On the owner's thread: lands what finished.
    void drain(bool closing);

    QObject *m_owner;
    Land m_land;
    std::mutex m_mutex;
    std::condition_variable m_settled;
    int m_running = 0;          // guarded: handles out that did not finish
    bool m_closed = false;      // guarded
    QList<Finished> m_finished; // guarded
};
