import QtQuick
import Corvane
import CorvaneTestKit

// The authorization sheet alone, over a fixture session in the given stage.
Item {
    id: root

    property string trashState: "review"
    property int phase: 0

    implicitHeight: sheet.implicitHeight + 40

    TrashPreview {
        id: preview
        state: root.trashState
        phase: root.phase
    }

    ThemedPageBackground {
        anchors.fill: parent
    }

    TrashAuthorizationSheet {
        id: sheet
        x: (root.width - width) / 2
        y: 20
        width: implicitWidth
        height: implicitHeight
        model: preview.model
        viewport: Qt.size(820, 640)
        showsDiagnostics: true
    }
}
