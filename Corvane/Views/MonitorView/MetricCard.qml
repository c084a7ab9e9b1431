import QtQuick
import QtQuick.Layouts
import Corvane

// One metric card of the monitor page: symbol, title and (outside classic) a status word
// over the caller's body, on the skin's card. The body goes in as the card's children.
SkinCard {
    id: card

    property string title
    property string symbol
    property color tint: Skin.palette.accent
    // Short fixed status word ("LIVE", "N/A" …); empty shows none.
    property string status
    default property alias body: bodyColumn.data

    cornerRadius: 12
    frostedTone: "cool"
    implicitHeight: column.implicitHeight + 32
    implicitWidth: column.implicitWidth + 32

    // The content's ids make it immediate, not deferred; nothing needs the deferral.
    // qmllint disable deferred-property-id
    contentItem: Item {
        // qmllint enable deferred-property-id
        // At the top of a card that its row makes taller, beside its neighbour's.
        ColumnLayout {
            id: column
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 16
            spacing: 10

            RowLayout {
                objectName: "metricCard.header"
                spacing: 8
                Layout.fillWidth: true

                SkinSymbol {
                    name: card.symbol
                    size: 16
                    color: card.tint
                }
                Text {
                    text: card.title
                    textFormat: Text.PlainText
                    font.family: Skin.style.fonts.page
                    font.pixelSize: Skin.style.text.headline.size
                    font.weight: Skin.style.text.headline.weight
                    color: Skin.palette.label
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                Text {
                    objectName: "metricCard.status"
                    visible: card.status.length > 0 && Skin.style.console
                    text: card.status
                    textFormat: Text.PlainText
                    font.family: Fonts.mono
                    font.pixelSize: Skin.style.size.fine
                    font.bold: true
                    font.letterSpacing: 0.6
                    color: card.tint
                    opacity: 0.8
                }
            }

            ColumnLayout {
                id: bodyColumn
                spacing: 4
                Layout.fillWidth: true
            }
        }
    }
}
