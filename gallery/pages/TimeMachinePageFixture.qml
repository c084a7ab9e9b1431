import QtQuick
import Corvane
import CorvaneTestKit

// The local snapshots page over scripted calls in the given state (see TimeMachinePreview).
Item {
    id: root

    property string snapshotState: "loaded"

    TimeMachinePreview {
        id: preview
        state: root.snapshotState
    }

    TimeMachineSnapshotView {
        anchors.fill: parent
        keptModel: preview.model
        loadsOnAppear: false
    }
}
