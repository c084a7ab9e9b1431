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

    // The outline is centred on the shape's edge, and clicks land inside the shape only.
    leftInset: -1
    rightInset: -1
    topInset: -1
    bottomInset: -1
    containmentMask: background
    background: SkinSurface {
        inset: 1
        shape: SkinSurface.RoundedRect
        radius: control.radius
        fills: [SkinKit.fade(control.tint, control.down ? 0.2 : control.emphasized ? 0.12 : 0.05)]
        stroke: SkinKit.fade(control.tint, control.emphasized ? 0.4 : 0.2)
        strokeWidth: 1
    }
    SkinFocusRing {
        control: control
    }
}
