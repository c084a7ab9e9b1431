import QtQuick
import QtQuick.Layouts
import Corvane

// The brand plate's content under cyberpunk; decoration, passed over by assistive tools.
RowLayout {
    spacing: 8
    Text {
        Accessible.ignored: true
        text: "Corvane"
        font.family: Fonts.mono
        font.pixelSize: Skin.style.size.pageFigure
        font.weight: Font.DemiBold
        font.italic: true
        color: OverviewPalette.cyberpunkYellow
        Layout.alignment: Qt.AlignBaseline
    }
    Item { Layout.fillWidth: true; Layout.minimumWidth: 4 }
    Text {
        Accessible.ignored: true
        text: "2026"
        font.family: Fonts.mono
        font.pixelSize: Skin.style.size.small
        color: OverviewPalette.cyberpunkPink
        Layout.alignment: Qt.AlignBaseline
    }
}
