import QtQuick
import Corvane

// The line from one step of a timeline to the next: a faint track and an accent fill that
// grows down when the step is done and shrinks back when it is undone (0.38 s, ease-out; at
// once when motion is reduced). It fills the space its parent gives it.
Item {
    id: connector

    property bool done: false
    property bool active: false
    property color accent: Skin.palette.accent
    // How much of the height the fill covers; set without animation when first shown.
    property real progress: 0

    readonly property var look: DuplicatePageKit.connectorLook(done, active, Skin.style.controlDesign === SkinStyle.DesktopDesign)
    property bool shown: false
    readonly property alias fillAnimation: fillAnimation

    objectName: "timelineConnector"

    Component.onCompleted: {
        progress = done ? 1 : 0
        shown = true
    }
    onDoneChanged: if (shown) progress = done ? 1 : 0

    // The desktop's ease-out curve.
    Behavior on progress {
        enabled: connector.shown && !Skin.reduceMotion
        NumberAnimation {
            id: fillAnimation
            duration: 380
            easing.type: Easing.Bezier
            easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
        }
    }

    Rectangle {
        objectName: "timelineConnector.track"
        anchors.horizontalCenter: parent.horizontalCenter
        width: connector.look.trackWidth
        height: parent.height
        color: SkinKit.fade(Skin.palette.secondaryLabel, 0.16)
    }
    Rectangle {
        objectName: "timelineConnector.fill"
        anchors.horizontalCenter: parent.horizontalCenter
        width: connector.look.fillWidth
        height: parent.height * connector.progress
        color: SkinKit.fade(connector.accent, connector.look.fillOpacity)
    }
}
