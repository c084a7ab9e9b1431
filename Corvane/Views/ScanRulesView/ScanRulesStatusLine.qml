import QtQuick
import QtQuick.Layouts
import Corvane

// The console closing line of the scan rules page.
RowLayout {
    spacing: 6

    component LineText: Text {
        font.family: Fonts.mono
        font.pixelSize: Skin.style.size.small
        font.bold: true
        font.letterSpacing: 0.6
    }

    LineText { text: "RULE.ENGINE"; color: Skin.palette.accent }
    LineText { text: "//"; color: SkinKit.fade(Skin.palette.secondaryLabel, 0.5) }
    LineText { text: "READY"; color: Skin.palette.green }
    Item { Layout.fillWidth: true }
    LineText { text: "LOCAL.ONLY"; color: SkinKit.fade(Skin.palette.accent, 0.7) }
}
