import QtQuick

// The local snapshots page: the "deleting" state.
TimeMachinePageFixture {
    snapshotState: "deleting"
}
