import QtQuick
import QtQuick.Layouts
import Corvane

// The overview theme of the skin, and the fixed overview palette.
GalleryPageFrame {
    id: page

    readonly property string skinName: Skin.skin
    readonly property string scheme: Skin.colorScheme

    OverviewTheme {
        id: overviewTheme
        skin: page.skinName
        colorScheme: page.scheme
    }

    component Swatch: ColumnLayout {
        property color swatch
        property string name
        spacing: 4
        Rectangle {
            Layout.preferredWidth: 78
            Layout.preferredHeight: 34
            color: parent.swatch
            border.color: Skin.palette.separator
        }
        Text {
            text: parent.name
            font.family: Fonts.mono
            font.pixelSize: 9
            color: Skin.palette.secondaryLabel
        }
    }

    GalleryCaption { text: "OverviewTheme · accent, primaryText, secondaryText, panelBackground, line, signal" }
    RowLayout {
        spacing: 10
        Swatch { swatch: overviewTheme.accent; name: "accent" }
        Swatch { swatch: overviewTheme.primaryText; name: "primaryText" }
        Swatch { swatch: overviewTheme.secondaryText; name: "secondaryText" }
        Swatch { swatch: overviewTheme.panelBackground; name: "panel" }
        Swatch { swatch: overviewTheme.line; name: "line" }
        Swatch { swatch: overviewTheme.signal; name: "signal" }
    }

    GalleryCaption { text: "texts on the theme's panel" }
    Rectangle {
        Layout.preferredWidth: 500
        Layout.preferredHeight: 64
        color: overviewTheme.panelBackground
        border.color: overviewTheme.line
        Column {
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Text { text: "可清理空间 12.4 GB"; font.pixelSize: 15; font.bold: true; color: overviewTheme.primaryText }
            Text { text: "上次扫描 · 3 分钟前"; font.pixelSize: 11; color: overviewTheme.secondaryText }
        }
        Text {
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            text: "HISTORY ›"
            font.family: Fonts.mono
            font.pixelSize: 12
            color: overviewTheme.signal
        }
    }

    GalleryCaption { text: "OverviewPalette (fixed)" }
    GridLayout {
        columns: 5
        columnSpacing: 10
        rowSpacing: 8
        Swatch { swatch: OverviewPalette.cyberpunkPink; name: "cyberpunkPink" }
        Swatch { swatch: OverviewPalette.cyberpunkYellow; name: "cyberpunkYellow" }
        Swatch { swatch: OverviewPalette.cyberpunkCyan; name: "cyberpunkCyan" }
        Swatch { swatch: OverviewPalette.cyberpunkBackground; name: "cyberpunkBg" }
        Swatch { swatch: OverviewPalette.cyberpunkPanel; name: "cyberpunkPanel" }
        Swatch { swatch: OverviewPalette.evaOrange; name: "evaOrange" }
        Swatch { swatch: OverviewPalette.evaGreen; name: "evaGreen" }
        Swatch { swatch: OverviewPalette.evaRed; name: "evaRed" }
        Swatch { swatch: OverviewPalette.evaBackground; name: "evaBg" }
        Swatch { swatch: OverviewPalette.evaPanel; name: "evaPanel" }
    }
}
