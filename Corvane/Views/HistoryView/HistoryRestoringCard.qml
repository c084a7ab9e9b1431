import QtQuick
import Corvane

// The card over the page while the scan model cleans or restores.
SkinCard {
    id: card

    objectName: "historyRestoringCard"
    cornerRadius: 12
    frostedTone: "cool"

    contentItem: Column {
        padding: 24
        spacing: 10

        SkinSpinner {
            anchors.horizontalCenter: parent.horizontalCenter
            running: card.visible
            implicitWidth: 28
            implicitHeight: 28
            color: Skin.palette.accent
        }
        Text {
            text: SkinKit.localized("正在恢复…")
            textFormat: Text.PlainText
            font.family: Skin.style.fonts.page
            font.pixelSize: Skin.style.size.running
            // The accent tints the indicator; its caption keeps the text colour.
            color: Skin.palette.label
        }
    }
}
