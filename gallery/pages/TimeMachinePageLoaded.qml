import QtQuick

// The local snapshots page: the "loaded" state.
TimeMachinePageFixture {
    snapshotState: "loaded"
}
