import QtQuick
import QtQuick.Layouts
import Corvane

// The standalone decorations, the same in every skin: machinery backdrops, the resonance
// backdrop and the corner fittings.
GalleryPageFrame {
    GalleryCaption { text: "MechanicalBackdrop industrial (hazard) · precision · steam" }
    RowLayout {
        spacing: 10
        Repeater {
            model: ["industrial", "precision", "steam"]
            Rectangle {
                required property string modelData
                implicitWidth: 230
                implicitHeight: 170
                color: SkinKit.paletteOf(modelData, true).windowBackground
                clip: true
                MechanicalBackdrop {
                    anchors.fill: parent
                    skin: parent.modelData
                    showsHazard: true
                }
            }
        }
    }

    GalleryCaption { text: "ResonanceBackdrop · RivetCorners · ScrewCorners" }
    RowLayout {
        spacing: 10
        ResonanceBackdrop {
            implicitWidth: 230
            implicitHeight: 140
            skin: "resonance"
        }
        Rectangle {
            implicitWidth: 120
            implicitHeight: 80
            color: SkinKit.paletteOf("industrial", true).panelBackground
            RivetCorners { anchors.fill: parent; anchors.margins: 5; color: SkinKit.fade(SkinKit.paletteOf("industrial", true).accent, 0.65) }
        }
        Rectangle {
            implicitWidth: 120
            implicitHeight: 80
            color: SkinKit.paletteOf("precision", false).panelBackground
            ScrewCorners { anchors.fill: parent; anchors.margins: 4; color: Qt.rgba(0.32, 0.35, 0.37, 1) }
        }
    }
}
