import QtQuick
import QtQuick.Layouts
import Corvane

// A metric card of a skinned panel: the glowing figure with its unit and a note over a level
// bar. With the look's title bar the label sits in a dark bar above, beside a NOMINAL or
// ALERT word, and the figure leads its row; otherwise the label
// leads and the figure trails.
Item {
    id: card

    required property SkinnedPanelLook look
    property string label
    property string value
    property string unit
    property string note
    property color tint
    property real fraction: 0
    property bool alert: false

    readonly property bool titleBar: look.cardTitleBar

    implicitHeight: column.implicitHeight + 2 * look.cardPadding.y

    SkinnedPanelFrame {
        anchors.fill: parent
        look: card.look
        tint: card.titleBar ? card.look.accent : card.tint
        strength: card.look.cardStroke
        cut: card.look.cardCut
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.leftMargin: card.look.cardPadding.x
        anchors.rightMargin: card.look.cardPadding.x
        anchors.topMargin: card.look.cardPadding.y
        anchors.bottomMargin: card.look.cardPadding.y
        spacing: 0

        SkinnedTitleBar {
            Layout.fillWidth: true
            visible: card.titleBar
            look: card.look
            Text {
                text: card.label
                textFormat: Text.PlainText
                font.family: Fonts.mono
                font.pixelSize: Skin.style.size.tag
                font.bold: true
                color: card.look.accent
            }
            Item { Layout.fillWidth: true }
            Text {
                objectName: card.look.cardName + ".state"
                text: card.alert ? "ALERT" : "NOMINAL"
                textFormat: Text.PlainText
                font.family: Fonts.mono
                font.pixelSize: Skin.style.size.fine
                color: card.alert ? card.look.alert : SkinKit.fade(card.look.ok, 0.75)
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: card.look.cardBodyPadding.x
            Layout.rightMargin: card.look.cardBodyPadding.x
            Layout.topMargin: card.look.cardBodyPadding.y
            Layout.bottomMargin: card.look.cardBodyPadding.y
            spacing: 5

            RowLayout {
                Layout.fillWidth: true
                spacing: card.look.cardRowSpacing

                Text {
                    Layout.alignment: Qt.AlignBaseline
                    visible: !card.titleBar
                    text: card.label
                    textFormat: Text.PlainText
                    font.family: Fonts.mono
                    font.pixelSize: Skin.style.size.tag
                    font.bold: true
                    color: card.look.dim
                }
                Item { Layout.fillWidth: true; visible: !card.titleBar }
                SkinGlowText {
                    objectName: card.look.cardName + ".value"
                    Layout.alignment: Qt.AlignBaseline
                    text: card.value
                    pixelSize: card.look.cardValueSize
                    color: card.tint
                    glowOpacity: card.look.cardGlowOpacity
                    glowRadius: card.look.cardGlowRadius
                }
                Text {
                    Layout.alignment: Qt.AlignBaseline
                    visible: card.unit.length > 0
                    text: card.unit
                    textFormat: Text.PlainText
                    font.family: Fonts.mono
                    font.pixelSize: Skin.style.size.tag
                    font.bold: true
                    color: card.look.dim
                }
                Item { Layout.fillWidth: true; visible: card.titleBar }
                Text {
                    objectName: card.look.cardName + ".note"
                    Layout.alignment: Qt.AlignBaseline
                    text: card.note
                    textFormat: Text.PlainText
                    font.family: Fonts.mono
                    font.pixelSize: card.look.cardNoteSize
                    color: card.look.dim
                }
            }

            SegmentBar {
                objectName: card.look.cardName + ".bar"
                Layout.fillWidth: true
                implicitHeight: card.look.cardBarHeight
                count: card.look.cardSegments
                gap: card.look.cardBarGap
                lit: PanelKit.litSegments(card.fraction, card.look.cardSegments)
                color: card.tint
            }
        }
    }
}
