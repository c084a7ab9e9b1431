import QtQuick
import QtQuick.Layouts
import Corvane

// The panel's header: the classic "sparkles · Corvane · status" row, or the skinned
// "glyph CORVANE // PANEL · LIVE" row.
Item {
    id: header

    required property MenuBarPanelModel model
    property string fontFamily: Fonts.sans

    objectName: "menuBarPanel.header"
    implicitHeight: Skin.style.panelDesign === SkinStyle.PlainPanel ? classic.implicitHeight : skinned.implicitHeight

    RowLayout {
        id: classic
        anchors.left: parent.left
        anchors.right: parent.right
        visible: Skin.style.panelDesign === SkinStyle.PlainPanel
        spacing: 8

        SkinSymbol {
            name: "sparkles"
            size: 15
            color: Skin.palette.accent
        }
        Text {
            text: "Corvane"
            textFormat: Text.PlainText
            font.family: header.fontFamily
            font.pixelSize: Skin.style.text.headline.size
            font.weight: Skin.style.text.headline.weight
            color: Skin.palette.label
        }
        Item {
            Layout.fillWidth: true
        }
        Text {
            objectName: "menuBarPanel.header.status"
            text: header.model.headerStatus
            textFormat: Text.PlainText
            font.family: header.fontFamily
            font.pixelSize: Skin.style.text.caption2.size
            font.weight: Skin.style.text.caption2.weight
            color: Skin.palette.secondaryLabel
        }
    }

    RowLayout {
        id: skinned
        anchors.left: parent.left
        anchors.right: parent.right
        visible: Skin.style.panelDesign !== SkinStyle.PlainPanel
        spacing: 6

        Text {
            text: Skin.style.statusGlyph
            textFormat: Text.PlainText
            font.family: header.fontFamily
            font.pixelSize: Skin.style.text.body.size
            color: Skin.palette.accent
        }
        Text {
            text: "CORVANE"
            textFormat: Text.PlainText
            font.family: Fonts.mono
            font.pixelSize: Skin.style.size.emphasis
            font.weight: Font.Black
            color: Skin.palette.label
        }
        Text {
            text: "//"
            textFormat: Text.PlainText
            font.family: header.fontFamily
            font.pixelSize: Skin.style.text.body.size
            color: SkinKit.fade(Skin.palette.accent, 0.5)
        }
        Text {
            objectName: "menuBarPanel.header.tag"
            text: header.model.styleTag
            textFormat: Text.PlainText
            font.family: Fonts.mono
            font.pixelSize: Skin.style.size.small
            font.bold: true
            color: Skin.palette.accent
        }
        Item {
            Layout.fillWidth: true
        }
        Rectangle {
            implicitWidth: 5
            implicitHeight: 5
            radius: 2.5
            color: Skin.palette.green
        }
        Text {
            text: "LIVE"
            textFormat: Text.PlainText
            font.family: Fonts.mono
            font.pixelSize: Skin.style.size.tag
            font.bold: true
            color: Skin.palette.green
        }
    }
}
