import QtQuick

// The local snapshots page: the "empty" state.
TimeMachinePageFixture {
    snapshotState: "empty"
}
