import QtQuick

// The local snapshots page: the "deleted" state.
TimeMachinePageFixture {
    snapshotState: "deleted"
}
