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

    SkinBackdrop {
        anchors.fill: parent
        visible: design !== SkinBackdrop.None
        design: Skin.style.backdrop
        skin: Skin.skin
        showsHazard: background.showsHazard
        clipRadius: background.cornerRadius
    }

    ScanSweep {
        anchors.fill: parent
        visible: Skin.style.scanSweep
        color: Skin.palette.accent
    }
}
