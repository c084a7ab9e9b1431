import QtQuick
import QtQuick.Layouts
import Corvane

// The brand plate above the sidebar list under cyberpunk and eva; nothing elsewhere.
Item {
    id: header

    readonly property int design: Skin.style.sidebarDesign
    readonly property bool shown: design === SkinStyle.NeonSidebar || design === SkinStyle.SyncTerminalSidebar

    visible: shown
    implicitHeight: shown ? (design === SkinStyle.NeonSidebar ? cyberpunk.implicitHeight : eva.implicitHeight) + 28 : 0
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        color: header.design === SkinStyle.NeonSidebar ? OverviewPalette.cyberpunkPanel : OverviewPalette.evaPanel
    }

    // Only the current skin's plate is built.
    Loader {
        id: cyberpunk
        active: header.design === SkinStyle.NeonSidebar
        x: 16
        y: 16
        width: header.width - 32
        sourceComponent: RowLayout {
            spacing: 8
            Text {
                text: "Corvane"
                font.family: Fonts.mono
                font.pixelSize: Skin.style.size.title
                font.weight: Font.DemiBold
                font.italic: true
                color: OverviewPalette.cyberpunkYellow
                Layout.alignment: Qt.AlignBaseline
            }
            Item { Layout.fillWidth: true; Layout.minimumWidth: 4 }
            Text {
                text: "2026"
                font.family: Fonts.mono
                font.pixelSize: Skin.style.size.caption
                color: OverviewPalette.cyberpunkPink
                Layout.alignment: Qt.AlignBaseline
            }
        }
    }

    Loader {
        id: eva
        active: header.design === SkinStyle.SyncTerminalSidebar
        x: 16
        y: 16
        width: header.width - 32
        sourceComponent: ColumnLayout {
            spacing: 5
            RowLayout {
                spacing: 8
                Layout.fillWidth: true
                Text {
                    text: "CORVANE"
                    font.family: Fonts.serif
                    font.pixelSize: Skin.style.size.title
                    font.weight: Font.Medium
                    font.letterSpacing: 1.5
                    color: OverviewPalette.evaOrange
                    Layout.alignment: Qt.AlignBaseline
                }
                Item { Layout.fillWidth: true; Layout.minimumWidth: 4 }
                Text {
                    text: "NODE-01"
                    font.family: Fonts.mono
                    font.pixelSize: Skin.style.size.caption
                    color: OverviewPalette.evaGreen
                    Layout.alignment: Qt.AlignBaseline
                }
            }
            Text {
                text: "CORVANE // CORE"
                font.family: Fonts.mono
                font.pixelSize: Skin.style.size.tag
                font.letterSpacing: 1.0
                color: OverviewPalette.evaGreen
            }
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: header.design === SkinStyle.NeonSidebar ? 1 : 2
        color: header.design === SkinStyle.NeonSidebar ? SkinKit.fade(OverviewPalette.cyberpunkPink, 0.4) : OverviewPalette.evaRed
    }
}
