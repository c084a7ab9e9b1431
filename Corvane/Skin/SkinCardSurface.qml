import QtQuick
import Corvane

// The surface behind a skinned card: frosted glass under classic (by scheme and tone),
// a cut-corner panel under resonance, a rimmed panel under the other skins.
Item {
    id: surface

    property real cornerRadius: 12
    property string frostedTone: "cool"
    // The part to paint, in the surface's units; empty for all of it.
    property rect shownArea

    readonly property SkinPalette colors: Skin.palette
    // Room for the resonance outline and shadow outside the card.
    readonly property real overflow: 24

    enabled: false

    Loader {
        anchors.fill: parent
        sourceComponent: {
            if (Skin.style.cardSurface === SkinStyle.CutPanelCard)
                return cutPanel
            if (Skin.style.cardSurface === SkinStyle.PanelCard)
                return rimmedPanel
            if (!surface.colors.dark)
                return frosted
            return surface.frostedTone === "white" ? darkBlue : material
        }
    }

    // Qt 6.4's Loader refuses bound components ("Cannot instantiate bound component outside its
    // creation context"), so these stay unbound and the lint cannot follow the id they read.
    // qmllint disable unqualified
    Component {
        id: frosted
        FrostedClassicCardBackground {
            cornerRadius: surface.cornerRadius
            tone: surface.frostedTone
            shownArea: surface.shownArea
        }
    }

    Component {
        id: darkBlue
        FrostedDarkBlueCardBackground {
            cornerRadius: surface.cornerRadius
            shownArea: surface.shownArea
        }
    }

    Component {
        id: material
        SkinSurface {
            shape: SkinSurface.RoundedRect
            radius: surface.cornerRadius
            fills: [surface.colors.regularMaterial]
            shownArea: surface.shownArea
        }
    }

    Component {
        id: cutPanel
        Item {
            SkinSurface {
                anchors.fill: parent
                anchors.margins: -surface.overflow
                inset: surface.overflow
                shownArea: SkinKit.grownArea(surface.shownArea, surface.overflow)
                shape: SkinSurface.ResonanceCut
                cut: 12
                fills: [SkinKit.fade(surface.colors.panelBackground, 0.72)]
                stroke: SkinKit.fade(surface.colors.accent, 0.28)
                strokeWidth: 0.8
                shadows: [{ color: SkinKit.fade(surface.colors.accent, 0.07), radius: 12, x: 0, y: 5 }]
            }
        }
    }

    Component {
        id: rimmedPanel
        SkinSurface {
            shape: SkinSurface.RoundedRect
            radius: surface.cornerRadius
            fills: [surface.colors.panelBackground]
            stroke: surface.colors.glow
            strokeWidth: 0.8
            strokeInside: true
            shownArea: surface.shownArea
        }
    }
    // qmllint enable unqualified
}
