import QtQuick
import Corvane
import CorvaneTestKit

// The Trash page over a fixture Trash in the given state (see TrashPreview).
Item {
    id: root

    property string trashState: "list"

    TrashPreview {
        id: preview
        state: root.trashState
    }

    TrashView {
        anchors.fill: parent
        keptModel: preview.model
        scansOnAppear: false
    }
}
