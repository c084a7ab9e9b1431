import QtQuick
import QtQuick.Layouts
import Corvane

// The brand plate's content under eva.
ColumnLayout {
    spacing: 5
    RowLayout {
        spacing: 8
        Layout.fillWidth: true
        Text {
            Accessible.ignored: true
            text: "CORVANE"
            font.family: Fonts.serif
            font.pixelSize: Skin.style.size.pageFigure
            font.weight: Font.Medium
            font.letterSpacing: 1.5
            color: OverviewPalette.evaOrange
            Layout.alignment: Qt.AlignBaseline
        }
        Item { Layout.fillWidth: true; Layout.minimumWidth: 4 }
        Text {
            Accessible.ignored: true
            text: "NODE-01"
            font.family: Fonts.mono
            font.pixelSize: Skin.style.size.small
            color: OverviewPalette.evaGreen
            Layout.alignment: Qt.AlignBaseline
        }
    }
    Text {
        Accessible.ignored: true
        text: "CORVANE // CORE"
        font.family: Fonts.mono
        font.pixelSize: Skin.style.size.tag
        font.letterSpacing: 1.0
        color: OverviewPalette.evaGreen
    }
}
