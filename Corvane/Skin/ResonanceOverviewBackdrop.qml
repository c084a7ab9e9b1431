pragma ComponentBehavior: Bound

import QtQuick
import Corvane

// A ready backdrop for resonance pages: two faint rings and a row of level bars in the
// bottom-trailing corner and the "RESONANCE / PROTOCOL" lettering at the bottom-leading edge,
// in `gold`, clipped to its area.
Item {
    id: backdrop

    property color gold: Qt.rgba(0.84, 0.76, 0.54, 1)

    objectName: "resonanceOverviewBackdrop"
    clip: true
    enabled: false
    Accessible.ignored: true

    OverviewDecoration {
        anchors.fill: parent
        design: OverviewDecoration.ResonanceRings
        color: backdrop.gold
    }

    Column {
        x: 0
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 12
        spacing: 6

        component Lettering: Text {
            Accessible.ignored: true
            textFormat: Text.PlainText
            font.family: Fonts.mono
            font.pixelSize: Skin.style.size.small
            font.letterSpacing: 3
        }

        Lettering { text: SkinKit.localized("RESONANCE"); color: SkinKit.fade(backdrop.gold, 0.4) }
        Lettering { text: SkinKit.localized("PROTOCOL"); color: SkinKit.fade(backdrop.gold, 0.4) }
    }
}
