import QtQuick
import QtQuick.Layouts
import Corvane

// An orange note in the detail pane: a title with a warning sign over its explanation.
Item {
    id: warning

    property string title
    property string explanation
    property string family

    implicitHeight: content.implicitHeight + 22

    // The outline is centred on the note's edge, so the surface stands a pixel outside it.
    SkinSurface {
        anchors.fill: parent
        anchors.margins: -1
        inset: 1
        shape: SkinSurface.ContinuousRect
        radius: 9
        fills: [SkinKit.fade(Skin.palette.orange, 0.09)]
        stroke: SkinKit.fade(Skin.palette.orange, 0.22)
        strokeWidth: 0.8
    }

    ColumnLayout {
        id: content
        x: 11
        y: 11
        width: warning.width - 22
        spacing: 4
        RowLayout {
            spacing: 6
            SkinSymbol {
                Layout.preferredWidth: size
                Layout.preferredHeight: size
                size: Skin.style.size.emphasis
                name: "exclamationmark.triangle"
                color: Skin.palette.orange
            }
            Text {
                Layout.fillWidth: true
                text: warning.title
                textFormat: Text.PlainText
                font.family: warning.family
                font.pixelSize: Skin.style.size.emphasis
                font.weight: Font.DemiBold
                color: Skin.palette.orange
                wrapMode: Text.Wrap
            }
        }
        Text {
            Layout.fillWidth: true
            text: warning.explanation
            textFormat: Text.PlainText
            font.family: warning.family
            font.pixelSize: Skin.style.size.running
            color: Skin.palette.secondaryLabel
            wrapMode: Text.Wrap
        }
    }
}
