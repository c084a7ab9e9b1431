import QtQuick
import QtQuick.Layouts
import Corvane

// A short accent tag with an optional leading symbol. It keeps its ideal size: a long title
// makes the badge wider, never truncated. Without a title or symbol it takes no room.
Item {
    id: badge

    property string title
    property string symbol
    readonly property bool empty: title === "" && symbol === ""

    implicitWidth: empty ? 0 : row.implicitWidth + 14
    implicitHeight: row.implicitHeight + 8
    Layout.minimumWidth: implicitWidth
    Layout.maximumWidth: implicitWidth
    Layout.preferredHeight: implicitHeight

    SkinSurface {
        visible: !badge.empty
        anchors.fill: parent
        shape: Skin.style.controlDesign === SkinStyle.DesktopDesign ? SkinSurface.ContinuousRect : Skin.style.controlShape
        radius: Skin.style.controlDesign === SkinStyle.DesktopDesign ? 10 : Skin.style.controlRadius
        cut: Skin.style.controlCut
        fills: [SkinKit.fade(Skin.palette.accent, 0.1)]
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        SkinSymbol {
            anchors.verticalCenter: parent.verticalCenter
            visible: badge.symbol !== ""
            name: badge.symbol
            width: visible ? 10 : 0
            height: 10
            size: 10
            color: Skin.palette.accent
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: badge.title
            textFormat: Text.PlainText
            font.family: Skin.style.fonts.page
            font.pixelSize: Skin.style.size.small
            font.weight: Font.DemiBold
            color: Skin.palette.accent
        }
    }
}
