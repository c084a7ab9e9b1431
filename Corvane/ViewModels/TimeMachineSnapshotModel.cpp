/*
 * Keeps the snapshot page's state up to date around two background jobs, reading the list and
 * deleting one snapshot. refresh and remove both raise the busy flag and both end in reload, whose
 * completion stores the new list or the failure and then runs a continuation given by the caller.
 * That continuation lowers the busy flag and emits finished, so changed fires several times in one
 * job. The jobs work on copies of the environment's functions, and the members are written only
 * outside the background work.
 */
#include "ViewModels/TimeMachineSnapshotModel.h"

#include "Foundation/Background.h"
#include "Foundation/Localization.h"

#include <algorithm>

TimeMachineSnapshotModel::Environment TimeMachineSnapshotModel::Environment::standard()
{
    Environment environment;
    // The installed environment is built at each call and nothing is captured, so these functions
    // can be copied to a pool thread without sharing state with the model.
    environment.read = [] {
        return TimeMachineSnapshotService::listSnapshots(TimeMachineSnapshotService::Environment::installed(), true);
    };
    environment.remove = [](const TimeMachineSnapshot &snapshot) {
        return TimeMachineSnapshotService::deleteSnapshot(TimeMachineSnapshotService::Environment::installed(),
                                                          snapshot);
    };
    environment.volume = [] {
        return TimeMachineSnapshotService::startupVolumeFacts(TimeMachineSnapshotService::Environment::installed());
    };
    return environment;
}

TimeMachineSnapshotModel::TimeMachineSnapshotModel(QObject *parent)
    : TimeMachineSnapshotModel(Environment::standard(), parent)
{ }

TimeMachineSnapshotModel::TimeMachineSnapshotModel(Environment environment, QObject *parent)
    : TimeMachineSnapshotModel(std::move(environment), InitialState(), parent)
{ }

TimeMachineSnapshotModel::TimeMachineSnapshotModel(Environment environment, const InitialState &initial,
                                                   QObject *parent)
    : QObject(parent),
      m_environment(std::move(environment)),
      m_snapshots(initial.snapshots),
      m_isBusy(initial.isBusy),
      m_hasLoaded(initial.hasLoaded),
      m_isStale(initial.isStale),
      m_notice(initial.notice)
{
    // The selection starts on the first entry, which canDelete refuses, so a filled start state
    // never opens with a deletable snapshot chosen.
    if (!m_snapshots.isEmpty())
        m_selectedID = m_snapshots.first().id;
    if (initial.error) {
        m_error = initial.error->errorDescription();
        m_diagnostics = initial.error->diagnostics;
    }
    if (m_environment.volume)
        m_volumeFacts = m_environment.volume();
}

TimeMachineSnapshotModel::~TimeMachineSnapshotModel() = default;

void TimeMachineSnapshotModel::setSelectedID(const std::optional<QUuid> &id)
{
    if (m_selectedID == id)
        return;
    m_selectedID = id;
    emit changed();
}

std::optional<TimeMachineSnapshot> TimeMachineSnapshotModel::selectedSnapshot() const
{
    if (!m_selectedID)
        return std::nullopt;
    // setSelectedID takes an id without checking it against the list, so an id that matches no
    // entry must end in nothing here.
    for (const TimeMachineSnapshot &snapshot : m_snapshots) {
        if (snapshot.id == *m_selectedID)
            return snapshot;
    }
    return std::nullopt;
}

bool TimeMachineSnapshotModel::canDelete(const TimeMachineSnapshot &snapshot) const
{
    if (!m_hasLoaded || m_isBusy || m_isStale || m_snapshots.isEmpty())
        return false;
    // Relies on the list being newest first: with [C, B, A], C is refused while B and A can pass.
    if (m_snapshots.first().id == snapshot.id)
        return false;
    // Looks the snapshot up by equality and not by id, so a copy held from an earlier list passes
    // only while it still equals a listed one.
    return m_snapshots.contains(snapshot);
}

void TimeMachineSnapshotModel::setBusy(bool busy)
{
    m_isBusy = busy;
    // Emitted even if the flag keeps its value, because callers use this signal to publish what
    // they changed just before, such as a cleared notice.
    emit changed();
}

void TimeMachineSnapshotModel::refresh()
{
    if (m_isBusy)
        return;
    // Cleared after the busy check, so a dropped refresh leaves the notice alone. The last error
    // stays until a read succeeds.
    m_notice.reset();
    if (m_environment.volume)
        m_volumeFacts = m_environment.volume();
    setBusy(true);
    reload([this] {
        setBusy(false);
        emit finished();
    });
}

void TimeMachineSnapshotModel::applyFailure(const TimeMachineSnapshotError &error)
{
    m_error = error.errorDescription();
    m_diagnostics = error.diagnostics;
}

void TimeMachineSnapshotModel::reload(std::function<void()> then)
{
    // Copied here so that the work below does not reach into the model from another thread.
    auto read = m_environment.read;
    Background::runInBackground(
        this,
        [read] {
            // A missing function becomes an ordinary read failure, so the completion still runs
            // and the busy flag is lowered.
            if (!read)
                return Listing(Unexpected{TimeMachineSnapshotError{TimeMachineSnapshotError::Kind::read,
                                                                   {},
                                                                   TimeMachineSnapshotError::ReadCause::failed}});
            return read();
        },
        [this, then = std::move(then)](const Listing &listing) {
            if (!listing) {
                m_isStale = true;
                applyFailure(listing.error());
            } else {
                m_snapshots = *listing;
                // The chosen id survives a new list if it is still in it; otherwise the first
                // entry is chosen, or none in an empty list.
                const bool kept =
                    m_selectedID
                    && std::any_of(m_snapshots.begin(), m_snapshots.end(),
                                   [this](const TimeMachineSnapshot &s) { return s.id == *m_selectedID; });
                if (!kept)
                    m_selectedID = m_snapshots.isEmpty() ? std::nullopt : std::optional(m_snapshots.first().id);
                m_hasLoaded = true;
                m_isStale = false;
                m_error.reset();
                m_diagnostics.clear();
            }
            emit changed();
            // Must come after the error is cleared above: the continuation of remove may set the
            // deletion's own failure, which a successful read would otherwise wipe.
            then();
        },
        Background::userInitiated);
}

void TimeMachineSnapshotModel::remove(const TimeMachineSnapshot &snapshot)
{
    if (!canDelete(snapshot))
        return;
    m_error.reset();
    m_notice.reset();
    setBusy(true);
    auto remove = m_environment.remove;
    Background::runInBackground(
        this,
        [remove, snapshot]() -> std::optional<TimeMachineSnapshotError> {
            if (!remove)
                return TimeMachineSnapshotError{TimeMachineSnapshotError::Kind::deletion,
                                                {},
                                                TimeMachineSnapshotError::ReadCause::failed};
            return remove(snapshot);
        },
        [this](const std::optional<TimeMachineSnapshotError> &failure) {
            // The list is read again after a failed deletion too, and the busy flag stays up
            // across both steps so that nothing else starts in between.
            reload([this, failure] {
                if (failure)
                    applyFailure(*failure);
                else
                    m_notice =
                        localizedText(QStringLiteral("已提交快照删除请求。系统可能仍在处理，实际回收空间未估算。"));
                setBusy(false);
                emit finished();
            });
        },
        Background::userInitiated);
}
