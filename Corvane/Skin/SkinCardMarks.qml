import QtQuick
import Corvane

// The marks a skin lays over its cards: brackets (cyberpunk), a side bar (eva), ticks
// (resonance), corner fittings (industrial, steam, precision), a top rule (industrial) and
// an inner rim (steam). Decoration only.
Item {
    id: marks

    property real cornerRadius: 12

    readonly property SkinStyle style: Skin.style
    readonly property SkinPalette colors: Skin.palette

    enabled: false

    component Bracket: Item {
        width: 8
        height: 8
        Rectangle { x: -0.5; y: -0.5; width: 1; height: 8.5; color: SkinKit.fade(Skin.palette.accent, 0.7) }
        Rectangle { x: -0.5; y: -0.5; width: 8.5; height: 1; color: SkinKit.fade(Skin.palette.accent, 0.7) }
    }

    Bracket {
        visible: marks.style.cardBrackets
        x: 5
        y: 5
    }
    Bracket {
        visible: marks.style.cardBrackets
        x: marks.width - 13
        y: marks.height - 13
        rotation: 180
    }

    Rectangle {
        visible: marks.style.cardSideBar && height > 0
        x: 0
        y: 10
        width: 2
        height: Math.max(0, marks.height - 20)
        color: SkinKit.fade(marks.colors.accent, 0.55)
    }

    Rectangle {
        visible: marks.style.cardTicks
        x: 10
        y: 9
        width: 22
        height: 1
        color: SkinKit.fade(marks.colors.accent, 0.8)
    }
    Rectangle {
        visible: marks.style.cardTicks
        x: marks.width - 10 - width
        y: marks.height - 9 - height
        width: 16
        height: 1
        color: SkinKit.fade(marks.colors.accent, 0.35)
    }

    RivetCorners {
        visible: marks.style.cardFittings === SkinStyle.RivetFittings
        anchors.fill: parent
        anchors.margins: marks.style.cardFittingInset
        color: marks.colors.cardFitting
    }
    ScrewCorners {
        visible: marks.style.cardFittings === SkinStyle.ScrewFittings
        anchors.fill: parent
        anchors.margins: marks.style.cardFittingInset
        color: marks.colors.cardFitting
    }

    Rectangle {
        visible: marks.style.cardTopRule
        x: 9
        y: 0
        width: Math.max(0, marks.width - 18)
        height: 1
        color: SkinKit.fade(marks.colors.accent, 0.5)
    }

    SkinSurface {
        visible: marks.style.cardInnerRim
        anchors.fill: parent
        shape: SkinSurface.RoundedRect
        radius: marks.cornerRadius
        stroke: SkinKit.fade(marks.colors.accent, 0.12)
        strokeWidth: 3
        strokeInside: true
    }
}
