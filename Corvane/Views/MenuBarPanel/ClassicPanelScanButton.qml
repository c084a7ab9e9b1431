import QtQuick
import QtQuick.Controls
import Corvane

// The quick-scan start under classic: a full-width blue gradient button with a faint white
// rim and a soft blue shadow, brighter while hovered, shrinking slightly while pressed. The
// label is `text` unless the caller sets its own `contentItem`, drawn in `labelColor`.
AbstractButton {
    id: button

    readonly property bool dark: Skin.dark
    readonly property bool motion: !Skin.reduceMotion
    readonly property color labelColor: dark ? Qt.rgba(0.06, 0.16, 0.28, 1) : "white"

    leftPadding: 11
    rightPadding: 11
    implicitHeight: Math.max(42, implicitContentHeight + topPadding + bottomPadding)
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    hoverEnabled: true
    opacity: enabled ? 1 : 0.4
    scale: down && motion ? 0.985 : 1

    Behavior on scale {
        enabled: button.motion
        NumberAnimation { duration: 140; easing.type: Easing.OutCubic }
    }

    // The shape keeps its size; the shadow draws beyond it.
    background: Item {
        SkinSurface {
            anchors.fill: parent
            shape: SkinSurface.RoundedRect
            radius: 11
            inset: 8
            anchors.margins: -8
            fills: [{
                stops: button.dark ? [0, Qt.rgba(0.64, 0.79, 1.0, 1), 1, Qt.rgba(0.49, 0.67, 0.98, 1)]
                                   : [0, Qt.rgba(0.22, 0.53, 0.96, 1), 1, Qt.rgba(0.1, 0.39, 0.84, 1)],
                direction: SkinSurface.Vertical
            }, button.hovered && button.enabled ? Qt.rgba(1, 1, 1, 0.025) : "transparent"]
            stroke: Qt.rgba(1, 1, 1, button.dark ? 0.12 : 0.25)
            strokeWidth: 0.7
            strokeInside: true
            shadows: button.enabled ? [{ color: Qt.rgba(0.0, 0.48, 1.0, 0.16), radius: 5, x: 0, y: 2 }] : []
        }
    }

    contentItem: Text {
        text: button.text
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.family: Fonts.sans
        font.pixelSize: 13
        font.weight: Font.Medium
        color: button.labelColor
    }
}
