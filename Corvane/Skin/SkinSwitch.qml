import QtQuick
import QtQuick.Templates as T
import Corvane

// An on/off switch in the current skin: a pill under classic, the skin's control corners
// elsewhere; the accent colour when on. With an empty `text` only the switch shows (the
// label is still read by assistive tools through Accessible.name). Space toggles it; the
// focus ring shows when it was reached from the keyboard.
T.Switch {
    id: control

    readonly property bool classicLook: Skin.style.isClassic
    readonly property SkinPalette colors: Skin.palette

    objectName: "skinSwitch"
    focusPolicy: Qt.StrongFocus
    spacing: 8
    padding: 2

    font.family: Fonts.sans
    font.pixelSize: Skin.style.size.emphasis

    implicitWidth: leftPadding + rightPadding + indicator.implicitWidth
                   + (text.length > 0 ? spacing + implicitContentWidth : 0)
    implicitHeight: Math.max(implicitContentHeight, indicator.implicitHeight) + topPadding + bottomPadding

    opacity: enabled ? 1.0 : 0.45
    Accessible.name: text

    indicator: Rectangle {
        objectName: "skinSwitch.track"
        x: control.leftPadding
        y: (control.height - height) / 2
        implicitWidth: 34
        implicitHeight: 20
        radius: control.classicLook ? height / 2 : Skin.style.controlRadius
        color: control.checked ? control.colors.accent : SkinKit.fade(control.colors.label, 0.18)
        border.width: control.classicLook ? 0 : 1
        border.color: control.checked ? SkinKit.fade(control.colors.accent, 0.8) : SkinKit.fade(control.colors.accent, 0.35)

        Behavior on color {
            enabled: !Skin.reduceMotion
            ColorAnimation { duration: 120 }
        }

        Rectangle {
            objectName: "skinSwitch.knob"
            x: control.checked ? parent.width - width - 2 : 2
            y: 2
            width: parent.height - 4
            height: width
            radius: control.classicLook ? width / 2 : Math.max(0, Skin.style.controlRadius - 2)
            color: control.checked ? control.colors.onAccent
                 : control.classicLook ? "white" : control.colors.label
            Behavior on x {
                enabled: !Skin.reduceMotion
                NumberAnimation { duration: 120; easing.type: Easing.OutQuad }
            }
        }

        SkinFocusRing {
            objectName: "skinSwitch.focusRing"
            control: control
        }
    }

    contentItem: Text {
        leftPadding: control.text.length > 0 ? control.indicator.width + control.spacing : 0
        visible: control.text.length > 0
        text: control.text
        font: control.font
        color: control.colors.label
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
    }
}
