import QtQuick
import QtQuick.Controls
import Corvane

// The program's one tooltip. Its text is shown as plain text: tooltips carry names and paths
// from outside, which the stock tooltip would render as markup. Colours, font and shape come
// from the skin. Declare it inside the item it explains:
//     SkinToolTip { visible: hover.hovered; text: row.path }
ToolTip {
    id: tip

    readonly property bool classic: Skin.style.isClassic

    objectName: "skinToolTip"
    delay: 600
    padding: 6
    leftPadding: 8
    rightPadding: 8

    contentItem: Text {
        objectName: "skinToolTipText"
        text: tip.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Skin.palette.label
        font.family: tip.classic ? Fonts.sans : Fonts.mono
        font.pixelSize: Skin.style.size.secondary
    }

    background: Rectangle {
        color: Skin.palette.panelBackground
        border.color: Skin.palette.separator
        border.width: 1
        radius: tip.classic ? 6 : 0
    }
}
