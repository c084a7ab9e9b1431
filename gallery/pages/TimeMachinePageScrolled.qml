import QtQuick
import Corvane
import CorvaneTestKit

// The local snapshots page with a timeline far taller than the window, scrolled down: the
// detail column stays 12 below the top of the visible page.
Item {
    id: root

    TimeMachinePreview {
        id: preview
        state: "long"
    }

    TimeMachineSnapshotView {
        id: view
        anchors.fill: parent
        keptModel: preview.model
        loadsOnAppear: false
    }

    // Once laid out, scrolled 700 down (or to the end).
    Timer {
        interval: 20
        running: true
        repeat: true
        onTriggered: {
            const flick = view.flickable
            if (flick)
                flick.contentY = Math.max(0, Math.min(700, flick.contentHeight - flick.height))
        }
    }
}
