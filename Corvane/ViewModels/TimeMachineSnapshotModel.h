#pragma once

#include "Services/TimeMachineSnapshotService.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// The model of the local snapshots page, kept by the window for its whole life: the last list
// read, the selection, the busy and freshness flags and the texts the page shows. One read or
// deletion runs at a time (off the main thread); a refresh asked for meanwhile is dropped.
// A failed read keeps the previous list and marks it stale; only a successful read replaces
// it. Main thread only.
class TimeMachineSnapshotModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The window keeps the snapshots model.")

public:
    using Snapshots = TimeMachineSnapshotService::Snapshots;
    using Listing = TimeMachineSnapshotService::Listing;

    // What the model runs; both are called on a pool thread. Tests replace them.
    struct Environment
    {
        std::function<Listing()> read;
        std::function<std::optional<TimeMachineSnapshotError>(const TimeMachineSnapshot &)> remove;
        // What keeps the start-up volume's snapshots; asked on the main thread at creation and
        // at each read. Empty: nothing is known.
        std::function<TimeMachineSnapshotService::VolumeFacts()> volume;

        // snapper as installed, with sizes; the deletion through pkexec.
        static Environment standard();
    };

    // Where a model starts (previews).
    struct InitialState
    {
        Snapshots snapshots;
        bool hasLoaded = false;
        bool isBusy = false;
        bool isStale = false;
        std::optional<TimeMachineSnapshotError> error;
        std::optional<QString> notice;
    };

    explicit TimeMachineSnapshotModel(QObject *parent = nullptr);
    explicit TimeMachineSnapshotModel(Environment environment, QObject *parent = nullptr);
    TimeMachineSnapshotModel(Environment environment, const InitialState &initial, QObject *parent = nullptr);
    ~TimeMachineSnapshotModel() override;

    const Snapshots &snapshots() const { return m_snapshots; }
    const std::optional<QUuid> &selectedID() const { return m_selectedID; }
    void setSelectedID(const std::optional<QUuid> &id);
    bool isBusy() const { return m_isBusy; }
    bool hasLoaded() const { return m_hasLoaded; }
    bool isStale() const { return m_isStale; }
    const std::optional<QString> &error() const { return m_error; }
    const QString &diagnostics() const { return m_diagnostics; }
    const std::optional<QString> &notice() const { return m_notice; }
    const TimeMachineSnapshotService::VolumeFacts &volumeFacts() const { return m_volumeFacts; }

    // The listed snapshot with the selected id; nothing without one (no fallback).
    std::optional<TimeMachineSnapshot> selectedSnapshot() const;
    // Loaded, idle, fresh, listed exactly so, and not the newest.
    bool canDelete(const TimeMachineSnapshot &snapshot) const;

    // Reads the list unless busy.
    void refresh();
    // Deletes the snapshot when canDelete allows, then reads the list again.
    void remove(const TimeMachineSnapshot &snapshot);

signals:
    // Any published value changed.
    void changed();
    // A read or deletion ended (tests wait for it).
    void finished();

private:
    void reload(std::function<void()> then);
    void applyFailure(const TimeMachineSnapshotError &error);
    void setBusy(bool busy);

    Environment m_environment;
    Snapshots m_snapshots;
    std::optional<QUuid> m_selectedID;
    bool m_isBusy = false;
    bool m_hasLoaded = false;
    bool m_isStale = false;
    std::optional<QString> m_error;
    QString m_diagnostics;
    std::optional<QString> m_notice;
    TimeMachineSnapshotService::VolumeFacts m_volumeFacts;
};
