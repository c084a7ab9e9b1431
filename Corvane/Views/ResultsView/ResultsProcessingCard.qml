import QtQuick
import Corvane

// Laid over the whole page while a clean or restore runs: a spinner in the skin's
// accent and "正在处理…" on a skinned card. It takes the clicks meant for the page.
Item {
    id: overlay

    objectName: "resultsView.processingCard"

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        // A shield over the page while the clean runs.
        Accessible.ignored: true
        onWheel: wheel => wheel.accepted = true
    }

    SkinSurface {
        x: card.x - 40
        y: card.y - 40
        width: card.width + 80
        height: card.height + 80
        inset: 40
        shape: SkinSurface.RoundedRect
        radius: 14
        shadows: [{ color: SkinKit.fade(Skin.palette.fixed.black, 0.33), radius: 12, x: 0, y: 0 }]
    }

    SkinCard {
        id: card
        anchors.centerIn: parent
        cornerRadius: 14
        frostedTone: "cool"
        padding: 28
        contentItem: Column {
            spacing: 10

            SkinSpinner {
                anchors.horizontalCenter: parent.horizontalCenter
                running: overlay.visible
                implicitWidth: 32
                implicitHeight: 32
                color: Skin.palette.accent
            }
            Text {
                text: Texts.t("正在处理…")
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.section
                color: Skin.palette.secondaryLabel
            }
        }
    }
}
