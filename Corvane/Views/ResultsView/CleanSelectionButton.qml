import QtQuick
import QtQuick.Templates as T
import Corvane

// The small bulk-selection button of the results page ("只选安全项", "取消全选"): a title and
// a symbol in the accent (emphasized) or the label colour, on a faint rounded fill.
T.Button {
    id: control

    property bool emphasized: false
    property string symbol: ""

    readonly property color tint: emphasized ? Skin.palette.accent : Skin.palette.label
    readonly property real radius: Skin.style.controlDesign === SkinStyle.DesktopDesign ? 8 : 4
    readonly property color titleColor: enabled ? tint : Skin.palette.secondaryLabel

    objectName: "cleanSelectionButton"
    leftPadding: 12
    rightPadding: 12
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(34, implicitContentHeight + topPadding + bottomPadding)
    opacity: enabled ? 1 : 0.45

    font.family: Skin.style.fonts.page
    font.pixelSize: Skin.style.size.running
    font.weight: Font.DemiBold

    contentItem: Row {
        spacing: 5
        SkinSymbol {
            visible: control.symbol.length > 0
            anchors.verticalCenter: parent.verticalCenter
            name: control.symbol
            size: 12
            color: control.titleColor
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            font: control.font
            color: control.titleColor
        }
    }

    background: Rectangle {
        radius: control.radius
        color: SkinKit.fade(control.tint, control.down ? 0.2 : control.emphasized ? 0.12 : 0.05)
        border.width: 1
        border.color: SkinKit.fade(control.tint, control.emphasized ? 0.4 : 0.2)
    }
    SkinFocusRing {
        control: control
    }
}
