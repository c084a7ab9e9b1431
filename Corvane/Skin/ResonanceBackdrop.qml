import QtQuick
import Corvane

// The resonance backdrop in the colours of a given skin: gradient, glow, fine grid, the
// resonance wave and the scan sweep.
Item {
    id: backdrop

    required property string skin

    clip: true
    enabled: false

    SkinBackdrop {
        anchors.fill: parent
        design: SkinBackdrop.Resonance
        skin: backdrop.skin
    }
    ScanSweep {
        anchors.fill: parent
        color: SkinKit.paletteOf(backdrop.skin, true).accent
    }
}
