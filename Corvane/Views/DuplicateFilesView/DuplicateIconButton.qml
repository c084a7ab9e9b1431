import QtQuick
import QtQuick.Controls
import Corvane

// A plain symbol button of the page's rows, with an optional tooltip.
AbstractButton {
    id: button

    property string symbol
    property real symbolSize: 12
    property color tint: Skin.palette.secondaryLabel
    property string tip

    implicitWidth: 20
    implicitHeight: 24
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    Accessible.name: tip
    SkinToolTip {
        visible: button.tip.length > 0 && button.hovered
        text: button.tip
    }
    opacity: enabled ? (down ? 0.6 : 1) : 0.4

    contentItem: Item {
        SkinSymbol {
            anchors.centerIn: parent
            name: button.symbol
            size: button.symbolSize
            color: button.tint
        }
    }
    background: Item {}
    SkinFocusRing {
        control: button
    }
}
