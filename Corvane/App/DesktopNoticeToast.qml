import QtQuick
import Corvane

// The desktop notice (DesktopNotice) at the bottom of a window while it is shown: a request
// that no file manager or application took. A click dismisses it.
Rectangle {
    id: toast

    objectName: "desktopNotice"
    visible: DesktopNotice.shown
    z: 1000
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.bottomMargin: 24
    width: Math.min(label.implicitWidth + 32, (parent ? parent.width : 480) - 48)
    height: label.implicitHeight + 20
    radius: 8
    color: Skin.palette.panelBackground
    border.width: 1
    border.color: Skin.palette.separator

    Text {
        id: label
        objectName: "desktopNotice.text"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, toast.width - 32)
        text: DesktopNotice.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Skin.style.fonts.page
        font.pixelSize: Skin.style.size.secondary
        color: Skin.palette.label
    }

    MouseArea {
        anchors.fill: parent
        onClicked: DesktopNotice.dismiss()
    }
}
