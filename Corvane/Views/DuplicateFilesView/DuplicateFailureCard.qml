import QtQuick
import Corvane

// A failed search's message, in red.
SkinCard {
    id: card

    property string text
    property string fontFamily: Fonts.sans

    objectName: "duplicateFilesView.failure"
    cornerRadius: 10
    frostedTone: "cool"

    // The content's ids make it immediate, not deferred; nothing needs the deferral.
    // qmllint disable deferred-property-id
    contentItem: Item {
        // qmllint enable deferred-property-id
        implicitHeight: message.implicitHeight + 24
        Text {
            id: message
            x: 12
            y: 12
            width: parent.width - 24
            text: card.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: card.fontFamily
            font.pixelSize: Skin.style.size.emphasis
            color: Skin.palette.red
        }
    }
}
