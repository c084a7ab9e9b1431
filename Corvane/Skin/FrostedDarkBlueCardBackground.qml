import QtQuick
import Corvane

// The classic "white" card in the dark scheme: deep blue glass with a cool sheen and rim.
Item {
    id: card

    property real cornerRadius: 12
    // The part to paint, in the card's units; empty for all of it.
    property rect shownArea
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
            Qt.rgba(0.075, 0.18, 0.34, 0.74),
            { stops: [0, Qt.rgba(0.42, 0.66, 1.0, 0.24), 0.42, Qt.rgba(0.42, 0.66, 1.0, 0), 1, Qt.rgba(0, 0, 0, 0.16)],
              direction: SkinSurface.Diagonal }
        ]
        stroke: ({ stops: [0, Qt.rgba(1, 1, 1, 0.52), 0.55, Qt.rgba(0.25, 0.55, 1.0, 0.42), 1, Qt.rgba(0, 0, 0, 0.28)],
                   direction: SkinSurface.Diagonal })
        strokeWidth: 1
        strokeInside: true
        shadows: [
            { color: Qt.rgba(0, 0, 0, 0.42), radius: 18, x: 0, y: 10 },
            { color: Qt.rgba(0.18, 0.44, 0.9, 0.14), radius: 6, x: 0, y: 2 }
        ]
    }
}
