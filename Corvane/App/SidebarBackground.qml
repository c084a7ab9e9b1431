import QtQuick
import Corvane

// Behind the whole sidebar column: the panel colour under cyberpunk, the page ground under
// eva, elsewhere a material with the skin's surface gradient over it.
Item {
    id: background

    readonly property int design: Skin.style.sidebarDesign

    enabled: false

    Rectangle {
        anchors.fill: parent
        visible: background.design === SkinStyle.NeonSidebar || background.design === SkinStyle.SyncTerminalSidebar
        color: background.design === SkinStyle.NeonSidebar ? OverviewPalette.cyberpunkPanel : OverviewPalette.evaBackground
    }
    Rectangle {
        anchors.fill: parent
        visible: background.design !== SkinStyle.NeonSidebar && background.design !== SkinStyle.SyncTerminalSidebar
        color: Skin.palette.pageBackground
        Rectangle {
            anchors.fill: parent
            color: Skin.palette.regularMaterial
        }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: Skin.palette.gradientTop }
                GradientStop { position: 1; color: Skin.palette.gradientBottom }
            }
        }
    }
}
