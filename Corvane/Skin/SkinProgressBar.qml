import QtQuick
import Corvane

// How full something is. Under classic a plain continuous bar; under every other skin (or
// with `forceSegmented`) a row of level segments whose count and height belong to the skin.
Item {
    id: bar

    property real value: 0
    property real total: 1
    // "accent" or "warning".
    property string tone: "accent"
    // A colour that replaces the tone's colour; none by default.
    property var tint: undefined
    property bool forceSegmented: false

    readonly property real fraction: SkinKit.progressFraction(value, total)
    readonly property bool segmented: !Skin.style.isClassic || forceSegmented
    readonly property color fillColor: tint !== undefined && tint !== null ? tint
                                      : tone === "warning" ? Skin.palette.progressWarning : Skin.palette.accent
    readonly property int litSegments: SkinKit.litSegments(fraction, Skin.style.progressSegments)

    objectName: "skinProgressBar"
    implicitWidth: 120
    implicitHeight: segmented ? Skin.style.progressBarHeight : 6

    Accessible.role: Accessible.ProgressBar
    Accessible.name: Math.round(fraction * 100) + "%"

    SegmentBar {
        visible: bar.segmented
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        height: Skin.style.progressBarHeight
        count: Skin.style.progressSegments
        lit: bar.litSegments
        gap: 1.5
        color: bar.fillColor
    }

    Rectangle {
        id: track
        visible: !bar.segmented
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        height: 6
        radius: 3
        color: Skin.palette.dark ? Qt.rgba(1, 1, 1, 0.12) : Qt.rgba(0, 0, 0, 0.08)

        Rectangle {
            width: track.width * bar.fraction
            height: parent.height
            radius: parent.radius
            color: bar.fillColor
        }
    }
}
