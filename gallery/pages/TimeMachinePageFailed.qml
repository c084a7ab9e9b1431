import QtQuick

// The local snapshots page: the "failed" state.
TimeMachinePageFixture {
    snapshotState: "failed"
}
