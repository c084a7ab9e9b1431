import QtQuick
import QtQuick.Layouts
import Corvane

// The scan band held still at a quarter and at half of its path over the page colour.
GalleryPageFrame {
    id: page

    // Pictures are taken with motion reduced; the band needs it on.
    Component.onCompleted: Window.window.Skin.reduceMotion = false

    GalleryCaption { text: "band at 0.25 · 0.5 of its path (accent at 0.07 in its middle)" }
    RowLayout {
        spacing: 20
        Repeater {
            model: [0.25, 0.5]
            Rectangle {
                required property real modelData
                Layout.preferredWidth: 350
                Layout.preferredHeight: 240
                color: Skin.palette.pageBackground
                border.color: Skin.palette.separator
                clip: true
                ScanSweep {
                    anchors.fill: parent
                    stillPosition: parent.modelData
                }
            }
        }
    }
}
