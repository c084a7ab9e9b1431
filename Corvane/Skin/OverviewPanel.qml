import QtQuick
import QtQuick.Templates as T
import Corvane

// A block of overview content framed as a panel of the theme's skin, around `contentItem`;
// `hero` dresses a page's main panel (a pink stroke and side bar, an orange top bar and "01",
// a hazard strip, screws…). Under classic the frosted card, hero or not.
//
//   OverviewPanel { theme: overviewTheme; hero: true; contentItem: ColumnLayout { … } }
T.Control {
    id: panel

    property OverviewTheme theme
    property bool hero: false

    readonly property SkinStyle style: theme ? theme.style : null
    readonly property int design: style ? style.overviewDesign : SkinStyle.ThemedOverview
    readonly property bool classicLook: !(style && style.console)
    readonly property color strokeColor: design === SkinStyle.NeonOverview && hero
                                         ? SkinKit.fade(OverviewPalette.cyberpunkPink, 0.85)
                                         : theme ? theme.line : "transparent"
    // Room for the centred stroke outside the panel.
    readonly property real overflow: 2

    objectName: "overviewPanel"
    padding: 0
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    // Only the current skin's surface and dressing are built.
    // Qt 6.4's Loader refuses bound components, so these stay unbound and the lint cannot
    // follow the ids they read.
    // qmllint disable unqualified
    background: Item {
        Loader {
            anchors.fill: parent
            active: panel.classicLook
            sourceComponent: SkinCardSurface {
                cornerRadius: 15
                frostedTone: "white"
            }
        }
        Loader {
            anchors.fill: parent
            anchors.margins: -panel.overflow
            active: !panel.classicLook && panel.style !== null
            sourceComponent: SkinSurface {
                objectName: "overviewPanelSurface"
                inset: panel.overflow
                shape: panel.style ? panel.style.overviewPanelShape : SkinSurface.Rectangle
                radius: panel.style ? panel.style.overviewPanelRadius : 0
                cut: panel.style ? (panel.hero && panel.style.overviewHeroCut > 0 ? panel.style.overviewHeroCut
                                                                                 : panel.style.overviewPanelCut) : 0
                fills: panel.theme ? [{ stops: [0, panel.theme.panelBackground, 1, SkinKit.fade(panel.theme.panelBackground, 0.94)],
                                        direction: SkinSurface.Diagonal }] : []
                stroke: panel.strokeColor
                strokeWidth: panel.style ? panel.style.overviewPanelStrokeWidth : 0.8
            }
        }
    }

    // Hero dressing, over the content and out of the way of clicks.
    Loader {
        anchors.fill: parent
        z: 1
        enabled: false
        active: panel.hero && !panel.classicLook
        source: "OverviewHeroDressing.qml"
        onLoaded: item.theme = Qt.binding(() => panel.theme)
    }
    // qmllint enable unqualified
}
