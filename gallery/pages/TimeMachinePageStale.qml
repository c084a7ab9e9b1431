import QtQuick

// The local snapshots page: the "stale" state.
TimeMachinePageFixture {
    snapshotState: "stale"
}
