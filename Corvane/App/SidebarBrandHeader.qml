import QtQuick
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

    // Only the current skin's plate is built, from its file (so that its types load only then).
    Loader {
        id: cyberpunk
        active: header.design === SkinStyle.NeonSidebar
        x: 16
        y: 16
        width: header.width - 32
        source: "SidebarNeonPlate.qml"
    }

    Loader {
        id: eva
        active: header.design === SkinStyle.SyncTerminalSidebar
        x: 16
        y: 16
        width: header.width - 32
        source: "SidebarSyncTerminalPlate.qml"
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: header.design === SkinStyle.NeonSidebar ? 1 : 2
        color: header.design === SkinStyle.NeonSidebar ? SkinKit.fade(OverviewPalette.cyberpunkPink, 0.4) : OverviewPalette.evaRed
    }
}
