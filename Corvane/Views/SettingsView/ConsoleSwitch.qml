import QtQuick
import QtQuick.Templates as T
import Corvane

// The on/off switch of the settings rows: the skinned platform switch under classic, a
// bracketed "ON"/"OFF" key elsewhere. The owner binds `checked` and writes the setting on
// `toggled`.
Item {
    id: control

    property bool checked: false
    // The row's title, read by assistive tools.
    property string label

    signal toggled(bool on)

    readonly property bool classicLook: Skin.style.controlDesign === SkinStyle.DesktopDesign
    readonly property color accent: Skin.palette.accent
    readonly property color onColor: Skin.palette.onAccent

    objectName: "consoleSwitch"
    implicitWidth: classicLook ? platform.implicitWidth : face.implicitWidth
    implicitHeight: classicLook ? platform.implicitHeight : face.implicitHeight
    opacity: enabled ? 1.0 : 0.45

    function flip() {
        control.toggled(!control.checked)
    }

    SkinSwitch {
        id: platform
        objectName: "consoleSwitch.platform"
        visible: control.classicLook
        enabled: control.enabled && control.classicLook
        anchors.centerIn: parent
        checked: control.checked
        Accessible.name: control.label
        onToggled: {
            const on = checked
            checked = Qt.binding(() => control.checked)
            control.toggled(on)
        }
    }

    T.AbstractButton {
        id: face
        objectName: "consoleSwitch.key"
        visible: !control.classicLook
        enabled: control.enabled && !control.classicLook
        anchors.centerIn: parent
        focusPolicy: Qt.StrongFocus
        leftPadding: 8
        rightPadding: 8
        topPadding: 4
        bottomPadding: 4
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: implicitContentHeight + topPadding + bottomPadding
        Accessible.role: Accessible.CheckBox
        Accessible.name: control.label
        Accessible.checked: control.checked
        Accessible.description: control.checked ? Texts.t("开启") : Texts.t("关闭")
        onClicked: control.flip()
        Keys.onSpacePressed: control.flip()

        // The skin's control shape; the face is clipped to it, so only the inner half of its
        // 1-point outline shows.
        background: SkinSurface {
            shape: Skin.style.controlShape
            radius: Skin.style.controlRadius
            cut: Skin.style.controlCut
            fills: [control.checked ? control.accent : Skin.palette.panelBackground]
            stroke: SkinKit.fade(control.accent, control.checked ? 0.9 : 0.4)
            strokeWidth: 0.5
            strokeInside: true
        }
        contentItem: Row {
            spacing: 5
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 5
                height: 5
                radius: 2.5
                color: control.checked ? SkinKit.fade(control.onColor, 0.7) : SkinKit.fade(control.accent, 0.4)
            }
            Text {
                objectName: "consoleSwitch.text"
                anchors.verticalCenter: parent.verticalCenter
                text: control.checked ? "ON" : "OFF"
                font.family: Fonts.mono
                font.pixelSize: Skin.style.size.tag
                font.bold: true
                font.letterSpacing: 0.5
                color: control.checked ? control.onColor : control.accent
            }
        }
        SkinFocusRing {
            control: face
        }
    }
}
