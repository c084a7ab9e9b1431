import QtQuick
import Corvane

// The classic card in the light scheme: translucent material, a tone tint, a diagonal
// sheen, a bright gradient rim and two soft blue-grey shadows.
Item {
    id: card

    property real cornerRadius: 12
    // The part to paint, in the card's units; empty for all of it.
    property rect shownArea
    // "cool", "white" or "blue".
    property string tone: "cool"

    readonly property var tint: ({
        cool: Qt.rgba(0.965, 0.98, 1.0, 0.34),
        white: Qt.rgba(1, 1, 1, 0.56),
        blue: Qt.rgba(0.7, 0.84, 1.0, 0.52)
    })[tone]
    readonly property var sheenEnd: ({
        cool: Qt.rgba(0.52, 0.67, 0.84, 0.09),
        white: Qt.rgba(0.72, 0.8, 0.9, 0.06),
        blue: Qt.rgba(0.18, 0.42, 0.78, 0.12)
    })[tone]
    readonly property real rimOpacity: ({ cool: 0.48, white: 0.34, blue: 0.62 })[tone]
    readonly property real overflow: 40

    enabled: false

    SkinSurface {
        anchors.fill: parent
        anchors.margins: -card.overflow
        inset: card.overflow
        shownArea: SkinKit.grownArea(card.shownArea, card.overflow)
        shape: SkinSurface.RoundedRect
        radius: card.cornerRadius
        fills: [
            Skin.palette.ultraThinMaterial,
            card.tint,
            { stops: [0, Qt.rgba(1, 1, 1, 0.26), 0.32, Qt.rgba(1, 1, 1, 0.05), 0.58, Qt.rgba(1, 1, 1, 0),
                      1, card.sheenEnd],
              direction: SkinSurface.Diagonal }
        ]
        stroke: ({ stops: [0, Qt.rgba(1, 1, 1, 0.95), 0.28, Qt.rgba(1, 1, 1, 0.58),
                           1, Qt.rgba(0.55, 0.7, 0.88, card.rimOpacity)],
                   direction: SkinSurface.Diagonal })
        strokeWidth: 1
        strokeInside: true
        shadows: [
            { color: Qt.rgba(0.15, 0.3, 0.48, 0.18), radius: 18, x: 0, y: 10 },
            { color: Qt.rgba(0.15, 0.3, 0.48, 0.08), radius: 4, x: 0, y: 2 }
        ]
    }
}
