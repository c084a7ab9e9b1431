import QtQuick
import Corvane

// The panel's background under the console skins: the skin's window colour and one
// decoration layer (machinery, resonance, the cyberpunk grid, or eva scan lines under a
// hazard strip along the top edge). Takes no clicks.
Item {
    id: backdrop

    // The skin whose machinery or resonance layer is drawn; the item's own skin by default.
    property string skin: Skin.palette.skin

    readonly property int design: Skin.style.backdrop
    readonly property color accent: Skin.palette.accent

    enabled: false
    clip: true

    Rectangle {
        anchors.fill: parent
        color: Skin.palette.windowBackground
    }

    // Qt 6.4's Loader refuses bound components ("Cannot instantiate bound component outside its
    // creation context"), so these stay unbound and the lint cannot follow the id they read.
    // qmllint disable unqualified
    Loader {
        anchors.fill: parent
        active: backdrop.design === SkinBackdrop.Mechanical
        sourceComponent: MechanicalBackdrop {
            skin: backdrop.skin
            showsHazard: Skin.style.hasHazardStripes
        }
    }

    Loader {
        anchors.fill: parent
        active: backdrop.design === SkinBackdrop.Resonance
        sourceComponent: ResonanceBackdrop {
            skin: backdrop.skin
        }
    }
    // qmllint enable unqualified

    PanelLines {
        objectName: "panelSkinBackdrop.grid"
        anchors.fill: parent
        visible: backdrop.design === SkinBackdrop.Cyberpunk
        columnStep: 16
        rowStep: 16
        color: SkinKit.fade(backdrop.accent, 0.05)
        lineWidth: 0.5
    }

    Item {
        id: eva

        // The sync terminal's scan lines and hazard colour.
        readonly property SkinnedPanelLook terminal: SkinnedPanelLooks.look(SkinStyle.SyncTerminalPanel)

        anchors.fill: parent
        visible: backdrop.design === SkinBackdrop.Eva

        PanelLines {
            anchors.fill: parent
            rowStep: 4
            color: eva.terminal.scanLineColor
            lineWidth: 1
        }

        HazardStrip {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: 3
            ground: eva.terminal.hazard
            stripe: "black"
            period: 9
            stripeWidth: 3
        }
    }
}
