import QtQuick

// The local snapshots page: the "fresh" state.
TimeMachinePageFixture {
    snapshotState: "fresh"
}
