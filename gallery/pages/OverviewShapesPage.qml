import QtQuick
import QtQuick.Layouts
import Corvane

// The overview kit's backgrounds, rail, strips and cut shapes. They take no skin from the
// window: every picture shows the same pieces.
GalleryPageFrame {
    id: page

    GalleryCaption { text: "CyberpunkOverviewBackground · SyncTerminalOverviewBackground" }
    RowLayout {
        spacing: 20
        CyberpunkOverviewBackground { Layout.preferredWidth: 350; Layout.preferredHeight: 120 }
        SyncTerminalOverviewBackground { Layout.preferredWidth: 350; Layout.preferredHeight: 120 }
    }

    GalleryCaption { text: "SyncTerminalHeaderRail · HazardOverviewStrip 4 high and 12 high" }
    SyncTerminalHeaderRail {
        Layout.fillWidth: true
        title: "SYS.OVERVIEW"
    }
    RowLayout {
        spacing: 20
        HazardOverviewStrip { Layout.preferredWidth: 350; Layout.preferredHeight: 4; color: Qt.rgba(1.0, 0.478, 0, 1) }
        HazardOverviewStrip { Layout.preferredWidth: 350; Layout.preferredHeight: 12; color: OverviewPalette.evaOrange }
    }

    GalleryCaption { text: "BrassEngineBase · plate · watermark (on a dark ground)" }
    BrassEngineBase {
        Layout.fillWidth: true
        Layout.preferredHeight: 110
    }
    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 110
        color: Qt.rgba(0.106, 0.082, 0.063, 1)
        BrassEngineBase {
            anchors.fill: parent
            watermark: true
        }
    }
    GalleryCaption { text: "BrassEngineBase 280 wide (one cylinder) · 220 wide (no rod)" }
    RowLayout {
        spacing: 20
        BrassEngineBase { Layout.preferredWidth: 280; Layout.preferredHeight: 90 }
        BrassEngineBase { Layout.preferredWidth: 220; Layout.preferredHeight: 90 }
    }

    GalleryCaption { text: "ResonanceOverviewBackdrop (on the resonance ground)" }
    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 200
        color: Qt.rgba(0.018, 0.028, 0.038, 1)
        ResonanceOverviewBackdrop { anchors.fill: parent }
    }

    GalleryCaption { text: "CyberpunkPanelShape cut 18 · cut 18 in 20 high · CyberpunkButtonShape" }
    RowLayout {
        spacing: 24
        Layout.bottomMargin: 6
        SkinSurface {
            Layout.preferredWidth: 200
            Layout.preferredHeight: 80
            shape: SkinSurface.CyberpunkPanel
            cut: 18
            fills: [OverviewPalette.cyberpunkPanel]
            stroke: SkinKit.fade(OverviewPalette.cyberpunkPink, 0.85)
            strokeWidth: 0.8
            strokeInside: true
        }
        SkinSurface {
            Layout.preferredWidth: 200
            Layout.preferredHeight: 20
            shape: SkinSurface.CyberpunkPanel
            cut: 18
            fills: [OverviewPalette.cyberpunkPink]
        }
        SkinSurface {
            Layout.preferredWidth: 120
            Layout.preferredHeight: 34
            shape: SkinSurface.CyberpunkButton
            fills: [OverviewPalette.cyberpunkYellow]
        }
    }
}
