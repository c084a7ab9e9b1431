import QtQuick
import Corvane

// The full-size background of every page, sheet and dialog in the current skin: the page
// colour, then the skin's layer (grid, scan lines, machinery or waves) and the scan sweep.
Item {
    id: background

    // Hazard-stripe decoration where the skin has one (eva here, industrial in the machinery).
    property bool showsHazard: false
    // Rounded corners for a card-sized background (the moving scan band is clipped square).
    property real cornerRadius: 0

    objectName: "themedPageBackground"
    clip: true
    enabled: false

    Rectangle {
        anchors.fill: parent
        color: Skin.palette.pageBackground
        radius: background.cornerRadius
    }

    // The layer and the sweep are built only under skins that have them.
    // Qt 6.4's Loader refuses bound components, so this stays unbound and the lint cannot
    // follow the ids it reads.
    // qmllint disable unqualified
    Loader {
        anchors.fill: parent
        active: Skin.style.backdrop !== SkinBackdrop.None
        sourceComponent: SkinBackdrop {
            design: Skin.style.backdrop
            skin: Skin.skin
            showsHazard: background.showsHazard
            clipRadius: background.cornerRadius
        }
    }
    // qmllint enable unqualified

    Loader {
        anchors.fill: parent
        active: Skin.style.scanSweep
        sourceComponent: ScanSweep {
            color: Skin.palette.accent
        }
    }
}
