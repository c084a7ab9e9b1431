import QtQuick
import Corvane

// A borderless toolbar button of the results header: a text, a symbol, or both (a label:
// the symbol leads).
Item {
    id: button

    property string text: ""
    property string symbol: ""
    property real symbolSize: 12
    property string tooltip: ""
    property string pageFont: Fonts.sans

    signal clicked()

    objectName: "resultsToolButton"
    implicitWidth: row.implicitWidth + 8
    implicitHeight: Math.max(24, row.implicitHeight + 6)

    activeFocusOnTab: true
    Keys.onSpacePressed: button.clicked()
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
    Accessible.onPressAction: button.clicked()
    Accessible.role: Accessible.Button
    Accessible.name: text.length > 0 ? text : tooltip

    Rectangle {
        anchors.fill: parent
        radius: 5
        color: area.pressed ? SkinKit.fade(Skin.palette.label, 0.1)
               : area.containsMouse ? SkinKit.fade(Skin.palette.label, 0.05) : "transparent"
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        SkinSymbol {
            visible: button.symbol.length > 0
            anchors.verticalCenter: parent.verticalCenter
            name: button.symbol
            size: button.symbolSize
            color: Skin.palette.accent
        }
        Text {
            visible: button.text.length > 0
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            font.family: button.pageFont
            font.pixelSize: Skin.style.size.running
            color: Skin.palette.accent
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
    SkinToolTip {
        visible: button.tooltip.length > 0 && area.containsMouse
        text: button.tooltip
    }

    SkinFocusRing {
        control: button
    }
}
