import QtQuick
import Corvane

// The drop-down panel's content: 300 wide, as tall as its content up to `maxHeight`, taller
// content scrolling without scroll bars. Under the cards style a skin whose panel design has
// a panel of its own shows that; every other case shows the standard panel. Window actions go upward
// as requests; the panel's window carries them out.
Item {
    id: panel

    required property MonitorModel monitor
    required property AppSettings settings
    required property ScanController scanController
    // The screen's available height; negative without a screen.
    property real screenHeight: -1

    readonly property alias model: panelModel
    readonly property real maxHeight: panelModel.maxPanelHeight(screenHeight)
    readonly property real contentHeight: body.implicitHeight
    // The skin's own panel in effect, or null for the standard panel.
    readonly property SkinnedPanelLook skinnedLook: SkinnedPanelLooks.shown(Skin.style.panelDesign, panelModel.panelStyle)
    // The last look shown, kept while the skinned panel goes so its bindings never read null.
    property SkinnedPanelLook shownLook: skinnedLook

    onSkinnedLookChanged: if (skinnedLook) shownLook = skinnedLook

    signal openMainWindowRequested()
    signal openSettingsRequested()
    signal quitRequested()

    objectName: "menuBarPanel"
    implicitWidth: 300
    implicitHeight: Math.min(contentHeight, maxHeight)
    width: implicitWidth
    height: implicitHeight

    MenuBarPanelModel {
        id: panelModel
        monitor: panel.monitor
        settings: panel.settings
        scanModel: panel.scanController
    }

    Component.onCompleted: panelModel.start()

    Flickable {
        id: flick
        objectName: "menuBarPanel.scroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: body.implicitHeight
        interactive: panel.contentHeight > panel.maxHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Item {
            id: body
            width: flick.width
            implicitHeight: skinned.item ? skinned.implicitHeight : standard.implicitHeight

            Loader {
                id: skinned
                objectName: "menuBarPanel.skinned"
                width: parent.width
                active: panel.skinnedLook !== null
                sourceComponent: skinnedPanel
            }

            MenuBarStandardPanel {
                id: standard
                width: parent.width
                visible: !skinned.item
                monitor: panel.monitor
                settings: panel.settings
                model: panelModel
                onOpenMainWindowRequested: panel.openMainWindowRequested()
                onOpenSettingsRequested: panel.openSettingsRequested()
                onQuitRequested: panel.quitRequested()
            }
        }
    }

    // Qt 6.4's Loader refuses bound components ("Cannot instantiate bound component outside its
    // creation context"), so this one stays unbound and the lint cannot follow the id it reads.
    // qmllint disable unqualified
    Component {
        id: skinnedPanel
        SkinnedPanel {
            look: panel.shownLook
            monitor: panel.monitor
            settings: panel.settings
            scanModel: panel.scanController
            onOpenMainWindowRequested: panel.openMainWindowRequested()
            onOpenSettingsRequested: panel.openSettingsRequested()
            onQuitRequested: panel.quitRequested()
        }
    }
    // qmllint enable unqualified
}
