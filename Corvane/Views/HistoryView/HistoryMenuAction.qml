import QtQuick
import QtQuick.Layouts
import Corvane

// An action row of the record menu: symbol and title; a tinted fill while hovered or pressed
// and a border while hovered; red when it removes something; faded when disabled.
Item {
    id: action

    property string symbol
    property string title
    property bool destructive: false
    property string tooltip

    signal triggered()

    readonly property bool classic: Skin.style.controlDesign === SkinStyle.DesktopDesign
    readonly property color tint: destructive ? Skin.palette.red : Skin.palette.accent
    readonly property bool hovering: area.containsMouse

    implicitHeight: label.implicitHeight + 18
    implicitWidth: label.implicitWidth + 18
    opacity: enabled ? 1 : 0.45

    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: if (action.enabled) action.triggered()

    Rectangle {
        anchors.fill: parent
        radius: action.classic ? 7 : 4
        color: action.enabled && (action.hovering || area.pressed) ? SkinKit.fade(action.tint, 0.13) : "transparent"
        border.width: 1
        border.color: action.enabled && action.hovering ? SkinKit.fade(action.tint, 0.3) : "transparent"
    }

    RowLayout {
        id: label
        anchors.fill: parent
        anchors.margins: 9
        spacing: 9

        Item {
            Layout.preferredWidth: 18
            Layout.preferredHeight: 14
            SkinSymbol {
                anchors.centerIn: parent
                name: action.symbol
                size: 12
                color: action.destructive ? Skin.palette.red : Skin.palette.label
            }
        }
        Text {
            text: action.title
            textFormat: Text.PlainText
            font.family: action.Skin.style.fonts.page
            font.pixelSize: Skin.style.size.body
            font.weight: Font.Medium
            color: action.destructive ? Skin.palette.red : Skin.palette.label
            Layout.fillWidth: true
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        enabled: action.enabled
        onClicked: action.triggered()
    }

    SkinToolTip {
        visible: area.containsMouse && action.tooltip.length > 0
        text: action.tooltip
    }
}
