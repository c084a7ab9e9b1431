import QtQuick
import QtQuick.Layouts
import Corvane

// The header of a skinned panel: glyph, title and tag beside the state, and a second line
// of the look's own figures.
ColumnLayout {
    id: header

    required property SkinnedPanelLook look
    required property var figures
    property bool diskLow: false

    readonly property bool alert: look.headerShowsDiskLow && diskLow
    readonly property int rowAlignment: look.baselineRows ? Qt.AlignBaseline : 0

    spacing: header.look.headerSpacing

    RowLayout {
        Layout.fillWidth: true
        spacing: 6
        Text {
            visible: header.look.glyph.length > 0
            text: header.look.glyph
            textFormat: Text.PlainText
            font.pixelSize: Skin.style.size.section
            font.weight: Font.Black
            color: header.look.accent
        }
        SkinGlowText {
            Layout.alignment: header.rowAlignment
            text: "CORVANE"
            pixelSize: header.look.titleSize
            weight: Font.Black
            color: header.look.text
            glowColor: header.look.accent
            glowOpacity: header.look.titleGlowOpacity
            glowRadius: 5
        }
        Text {
            visible: header.look.titleSlashes
            text: "//"
            textFormat: Text.PlainText
            // No font of its own: the body text's.
            font.pixelSize: Skin.style.text.body.size
            color: SkinKit.fade(header.look.accent, 0.6)
        }
        SkinnedPanelText {
            Layout.alignment: header.rowAlignment
            text: header.look.tag
            font.pixelSize: header.look.tagSize
            font.bold: true
            color: header.look.accent
        }
        Item { Layout.fillWidth: true }
        SkinnedGlowDot {
            Layout.alignment: header.rowAlignment
            color: header.alert ? header.look.alert : header.look.ok
            glow: header.look.stateDotGlow
        }
        SkinnedPanelText {
            objectName: header.look.name + ".state"
            Layout.alignment: header.rowAlignment
            text: header.alert ? header.look.alertState : header.look.state
            font.pixelSize: Skin.style.size.tag
            font.bold: true
            color: header.alert ? header.look.alert : header.look.ok
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: header.look.headerLineSpacing
        SkinnedPanelText {
            visible: header.look.terminal.length > 0
            text: header.look.terminal
            font.pixelSize: Skin.style.size.fine
            font.bold: true
            color: header.look.dim
        }
        SkinnedPanelText {
            objectName: header.look.name + ".headerLine"
            text: header.figures.headerLine
            font.pixelSize: Skin.style.size.fine
            color: header.diskLow ? header.look.headerLineAlertColor : header.look.headerLineColor
        }
        Item { Layout.fillWidth: true }
        SkinnedPanelText {
            objectName: header.look.name + ".headerNote"
            text: header.figures.headerNote
            font.pixelSize: Skin.style.size.fine
            font.bold: header.look.headerNoteBold
            color: header.diskLow ? header.look.headerNoteAlertColor : header.look.headerNoteColor
        }
    }
}
