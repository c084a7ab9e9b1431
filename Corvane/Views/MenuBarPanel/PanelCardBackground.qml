import QtQuick
import Corvane

// The card behind a panel part: under the console skins the skin's panel fill with a glow
// rim; under classic the frosted card in light and a faint fill in dark.
Item {
    id: card

    property real cornerRadius: 10

    readonly property bool classic: Skin.style.panelDesign === SkinStyle.PlainPanel

    FrostedClassicCardBackground {
        anchors.fill: parent
        visible: card.classic && !Skin.dark
        cornerRadius: card.cornerRadius
        tone: "cool"
    }

    Rectangle {
        anchors.fill: parent
        visible: card.classic && Skin.dark
        radius: card.cornerRadius
        color: SkinKit.fade(Skin.palette.label, 0.05)
    }

    SkinSurface {
        anchors.fill: parent
        visible: !card.classic
        shape: SkinSurface.RoundedRect
        radius: card.cornerRadius
        fills: [Skin.palette.panelBackground]
        stroke: Skin.palette.glow
        strokeWidth: 0.8
        strokeInside: true
    }
}
