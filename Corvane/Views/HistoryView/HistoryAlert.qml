import QtQuick
import QtQuick.Layouts
import Corvane

// A plain alert with one button over the whole page: title, message and "好". Escape,
// Return and the button dismiss it.
Item {
    id: alert

    property bool isPresented: false
    property string title
    property string message

    signal dismissed()

    objectName: "historyAlert"
    visible: isPresented
    z: 110

    // Only while the alert is on screen: a page hidden or taken down answers no key.
    Shortcut {
        enabled: alert.isPresented && alert.visible
        sequences: ["Escape", "Return", "Enter"]
        onActivated: alert.dismissed()
    }

    Rectangle {
        anchors.fill: parent
        color: SkinKit.fade(Skin.palette.fixed.black, 0.3)
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            // A shield over the page behind the alert.
            Accessible.ignored: true
            onWheel: wheel => wheel.accepted = true
        }
    }

    Rectangle {
        id: box
        anchors.centerIn: parent
        width: 300
        height: content.implicitHeight + 40
        radius: 12
        color: Skin.palette.windowBackground
        border.width: 0.5
        border.color: SkinKit.fade(Skin.palette.label, 0.2)

        ColumnLayout {
            id: content
            x: 20
            y: 20
            width: box.width - 40
            spacing: 10

            SkinSymbol {
                name: "exclamationmark.triangle"
                size: 28
                color: Skin.palette.orange
                Layout.alignment: Qt.AlignHCenter
            }
            Text {
                objectName: "historyAlert.title"
                text: alert.title
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.family: Fonts.sans
                font.pixelSize: Skin.style.size.emphasis
                font.bold: true
                color: Skin.palette.label
                Layout.fillWidth: true
            }
            Text {
                objectName: "historyAlert.message"
                text: alert.message
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.family: Fonts.sans
                font.pixelSize: Skin.style.size.secondary
                color: Skin.palette.secondaryLabel
                Layout.fillWidth: true
            }
            SkinButton {
                objectName: "historyAlert.ok"
                primary: true
                text: Texts.t("好")
                onClicked: alert.dismissed()
                Layout.fillWidth: true
                Layout.topMargin: 4
            }
        }
    }
}
